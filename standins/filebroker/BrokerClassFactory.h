// The class object of the broker: creates one broker object per request. It lives on the main
// thread's stack for the whole run and does not itself hold the server.
#pragma once

#include <windows.h>
#include <unknwn.h>
#include <oaidl.h>

#include "framework/Owners.h"

class CBrokerClassFactory : public IClassFactory {
public:
    explicit CBrokerClassFactory(ITypeInfo* pTypeInfo) : m_pTypeInfo(CComRef<ITypeInfo>::Share(pTypeInfo)) {}

    STDMETHODIMP QueryInterface(REFIID riid, void** ppv) override;
    STDMETHODIMP_(ULONG) AddRef() override { return 2; }
    STDMETHODIMP_(ULONG) Release() override { return 1; }
    STDMETHODIMP CreateInstance(IUnknown* pOuter, REFIID riid, void** ppv) override;
    STDMETHODIMP LockServer(BOOL bLock) override;

private:
    CComRef<ITypeInfo> m_pTypeInfo;
};
