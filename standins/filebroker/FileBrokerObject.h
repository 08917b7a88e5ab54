// One broker object: the IFileBroker of one client. Its open files live in its own table, so a
// client can reach only the files it opened itself; the calls of the client's threads arrive
// concurrently and the table is locked.
#pragma once

#include "BrokerFileTable.h"
#include "FileBroker.h"

#include "framework/Owners.h"

#include <atomic>

class CFileBroker final : public IFileBroker {
public:
    explicit CFileBroker(ITypeInfo* pTypeInfo);
    ~CFileBroker();
    CFileBroker(const CFileBroker&) = delete;
    CFileBroker& operator=(const CFileBroker&) = delete;

    // IUnknown
    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override;
    STDMETHODIMP_(ULONG) Release() override;

    // IDispatch, answered from the type library
    STDMETHODIMP GetTypeInfoCount(UINT* pctinfo) override;
    STDMETHODIMP GetTypeInfo(UINT iTInfo, LCID lcid, ITypeInfo** ppTInfo) override;
    STDMETHODIMP GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID lcid, DISPID* rgDispId) override;
    STDMETHODIMP Invoke(DISPID dispIdMember, REFIID riid, LCID lcid, WORD wFlags, DISPPARAMS* pDispParams,
                        VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) override;

    // IFileBroker
    STDMETHODIMP FileClose(VARIANT* pHandle) override;
    STDMETHODIMP FileOpen(BSTR bstrPath, VARIANT* pHandle) override;
    STDMETHODIMP FileDelete(BSTR bstrPath) override;
    STDMETHODIMP FileWrite(VARIANT* pHandle, VARIANT* pData, LONG nLength) override;
    STDMETHODIMP FileSaveDialog(LONG hwndOwner, BSTR bstrName, BSTR bstrExt, VARIANT* pPathOut,
                                VARIANT* pNameOut) override;
    STDMETHODIMP DirCreate(BSTR bstrPath) override;

private:
    std::atomic<ULONG> m_nRefs{1};
    CComRef<ITypeInfo> m_pTypeInfo;
    CBrokerFileTable m_files;
};
