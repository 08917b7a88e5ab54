/*
 * Implements the broker COM object, one per client. IUnknown uses an atomic count, and IDispatch
 * is answered from the IFileBroker type information through DispGetIDsOfNames and DispInvoke. Each
 * object holds the server from construction until destruction, so the process stays up while any
 * broker exists. The file calls run inside Guarded, read handles as VT_I4 tokens and look files up
 * in the object's own table. A failed operation or a rejected path returns S_FALSE, while a bad
 * argument returns an E_ or DISP_E_ code.
 */
#include "FileBrokerObject.h"

#include "BrokerPath.h"
#include "BrokerServer.h"
#include "SaveAsDialog.h"

#include <cstring>
#include <new>
#include <string>
#include <system_error>

namespace {

// No C++ exception may cross the COM boundary: it would end the server for every client.
template <class F>
HRESULT Guarded(F body) {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

// The token in a handle VARIANT; only VT_I4 is a handle.
HRESULT GetToken(const VARIANT* pHandle, LONG* pnToken) {
    if (pHandle == nullptr) return E_POINTER;
    // Any other type gives DISP_E_TYPEMISMATCH before the table is consulted, VT_EMPTY included.
    if (V_VT(pHandle) != VT_I4) return DISP_E_TYPEMISMATCH;
    *pnToken = V_I4(pHandle);
    return S_OK;
}

// BSTR to ANSI text; false when it does not convert or holds a NUL.
bool ToAnsi(BSTR bstrText, std::string* pstrText) {
    pstrText->clear();
    const int nChars = static_cast<int>(SysStringLen(bstrText));
    // A null BSTR has length 0 just as an empty one does, so both give an empty string and
    // succeed.
    if (nChars == 0) return true;
    // wcslen stops at the first NUL, so a shorter count reveals an embedded NUL: "a\0b" has length
    // 3 but wcslen 1.
    if (static_cast<size_t>(nChars) != wcslen(bstrText)) return false;
    // The first call only measures. The second converts into a buffer of exactly that size, and
    // because the character count is explicit no NUL is written into it.
    const int nBytes = WideCharToMultiByte(CP_ACP, 0, bstrText, nChars, nullptr, 0, nullptr, nullptr);
    if (nBytes <= 0) return false;
    pstrText->resize(nBytes);
    WideCharToMultiByte(CP_ACP, 0, bstrText, nChars, &(*pstrText)[0], nBytes, nullptr, nullptr);
    return true;
}

// ANSI text as a VT_ARRAY | VT_UI1 VARIANT holding its bytes and the terminating NUL.
HRESULT PutAnsiBytes(const std::string& strText, VARIANT* pvar) {
    // One element more than the text, so "abc" becomes a 4-byte array ending in 0.
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(strText.size() + 1));
    if (psa == nullptr) return E_OUTOFMEMORY;
    void* pvData = nullptr;
    if (FAILED(SafeArrayAccessData(psa, &pvData))) {
        SafeArrayDestroy(psa);
        return E_OUTOFMEMORY;
    }
    std::memcpy(pvData, strText.c_str(), strText.size() + 1);
    SafeArrayUnaccessData(psa);
    // Whatever the VARIANT held before is freed before it is overwritten.
    VariantClear(pvar);
    V_VT(pvar) = VT_ARRAY | VT_UI1;
    V_ARRAY(pvar) = psa;
    return S_OK;
}

}  // namespace

// The server hold taken here is returned in the destructor, so the process lives as long as any
// broker object does.
CFileBroker::CFileBroker(ITypeInfo* pTypeInfo) : m_pTypeInfo(CComRef<ITypeInfo>::Share(pTypeInfo)) { ServerAddRef(); }

CFileBroker::~CFileBroker() { ServerRelease(); }

STDMETHODIMP CFileBroker::QueryInterface(REFIID riid, void** ppv) {
    if (ppv == nullptr) return E_POINTER;
    // All three IIDs give the same pointer, because IFileBroker derives from IDispatch.
    if (riid == IID_IUnknown || riid == IID_IDispatch || riid == IID_IFileBroker) {
        *ppv = static_cast<IFileBroker*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// m_nRefs starts at 1, so the creator already owns the first reference without calling AddRef.
STDMETHODIMP_(ULONG) CFileBroker::AddRef() { return ++m_nRefs; }

STDMETHODIMP_(ULONG) CFileBroker::Release() {
    // The decrement is atomic, so only the one thread that reaches zero deletes the object.
    const ULONG nRefs = --m_nRefs;
    if (nRefs == 0) delete this;  // closes the files the client left open
    return nRefs;
}

STDMETHODIMP CFileBroker::GetTypeInfoCount(UINT* pctinfo) {
    if (pctinfo == nullptr) return E_POINTER;
    *pctinfo = 1;
    return S_OK;
}

STDMETHODIMP CFileBroker::GetTypeInfo(UINT iTInfo, LCID, ITypeInfo** ppTInfo) {
    if (ppTInfo == nullptr) return E_POINTER;
    *ppTInfo = nullptr;
    if (iTInfo != 0) return DISP_E_BADINDEX;
    return m_pTypeInfo.CopyTo(ppTInfo);
}

STDMETHODIMP CFileBroker::GetIDsOfNames(REFIID riid, LPOLESTR* rgszNames, UINT cNames, LCID, DISPID* rgDispId) {
    // IDispatch callers must pass IID_NULL here, and any other value is refused.
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    return DispGetIDsOfNames(m_pTypeInfo.Get(), rgszNames, cNames, rgDispId);
}

STDMETHODIMP CFileBroker::Invoke(DISPID dispIdMember, REFIID riid, LCID, WORD wFlags, DISPPARAMS* pDispParams,
                                 VARIANT* pVarResult, EXCEPINFO* pExcepInfo, UINT* puArgErr) {
    if (riid != IID_NULL) return DISP_E_UNKNOWNINTERFACE;
    // DispInvoke calls the IFileBroker methods below through the type information's layout, so
    // late-bound callers reach the same code as direct callers.
    return DispInvoke(static_cast<IFileBroker*>(this), m_pTypeInfo.Get(), dispIdMember, wFlags, pDispParams, pVarResult,
                      pExcepInfo, puArgErr);
}

STDMETHODIMP CFileBroker::FileClose(VARIANT* pHandle) {
    return Guarded([&]() -> HRESULT {
        LONG nToken = 0;
        const HRESULT hr = GetToken(pHandle, &nToken);
        if (hr != S_OK) return hr;
        // An unknown or already closed token gives S_FALSE and leaves the client's handle as it
        // was.
        std::shared_ptr<CBrokerFile> pFile = m_files.Remove(nToken);
        if (!pFile) return S_FALSE;
        pFile->Close();
        // A closed handle reads -1, which will not match a token the table is holding.
        V_I4(pHandle) = -1;
        return S_OK;
    });
}

// Test aid: a file whose name ends in ".vx-refuse-write" is created, but every write to it is
// refused, as a broker refuses a write it cannot make (a full disk, a lost volume). The tests
// reach a write failure through the real broker this way.
static bool RefusesWrites(const std::wstring& strPath) {
    // Example: "a.txt.vx-refuse-write" matches, but the comparison is case-sensitive, so
    // ".VX-REFUSE-WRITE" does not.
    static const std::wstring kMarker = L".vx-refuse-write";
    return strPath.size() >= kMarker.size() &&
           strPath.compare(strPath.size() - kMarker.size(), kMarker.size(), kMarker) == 0;
}

STDMETHODIMP CFileBroker::FileOpen(BSTR bstrPath, VARIANT* pHandle) {
    return Guarded([&]() -> HRESULT {
        if (pHandle == nullptr) return E_POINTER;
        std::wstring strPath;
        // A path that AcceptBrokerPath rejects answers S_FALSE, the same as a failed open.
        if (!AcceptBrokerPath(bstrPath, &strPath)) return S_FALSE;
        // CREATE_ALWAYS empties an existing file or makes a new one. Others may read it while it
        // is open, but not write to it.
        CKernelHandle hFile(CreateFileW(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                        FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!hFile.IsValid()) return S_FALSE;
        // Whether writes are refused is decided once, here, from the accepted path.
        auto pFile = std::make_shared<CBrokerFile>(std::move(hFile), RefusesWrites(strPath));
        const LONG nToken = m_files.Add(std::move(pFile));
        // The handle's earlier content is freed before the new token is stored.
        VariantClear(pHandle);
        V_VT(pHandle) = VT_I4;
        V_I4(pHandle) = nToken;
        return S_OK;
    });
}

STDMETHODIMP CFileBroker::FileDelete(BSTR bstrPath) {
    return Guarded([&]() -> HRESULT {
        std::wstring strPath;
        if (!AcceptBrokerPath(bstrPath, &strPath)) return S_FALSE;
        // A missing file, or any other failure to delete, is S_FALSE.
        return DeleteFileW(strPath.c_str()) ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CFileBroker::FileWrite(VARIANT* pHandle, VARIANT* pData, LONG nLength) {
    return Guarded([&]() -> HRESULT {
        LONG nToken = 0;
        const HRESULT hr = GetToken(pHandle, &nToken);
        if (hr != S_OK) return hr;
        if (pData == nullptr) return E_POINTER;
        // Only a byte array is data, so VT_ARRAY | VT_I2, for instance, is a type mismatch.
        if (V_VT(pData) != (VT_ARRAY | VT_UI1)) return DISP_E_TYPEMISMATCH;
        SAFEARRAY* psa = V_ARRAY(pData);
        if (psa == nullptr || SafeArrayGetDim(psa) != 1 || SafeArrayGetElemsize(psa) != 1) return E_INVALIDARG;
        LONG nLower = 0, nUpper = -1;
        if (FAILED(SafeArrayGetLBound(psa, 1, &nLower)) || FAILED(SafeArrayGetUBound(psa, 1, &nUpper)))
            return E_INVALIDARG;
        // The count is computed in 64 bits, so extreme bounds cannot overflow. Bounds 0..9 give 10
        // elements.
        const LONGLONG nCount = static_cast<LONGLONG>(nUpper) - nLower + 1;
        // The count must describe the array exactly: a shorter one would silently drop data,
        // a longer one would read past the array.
        if (nLength < 0 || nCount != nLength) return S_FALSE;
        // The handle is looked up only after the length matched.
        std::shared_ptr<CBrokerFile> pFile = m_files.Find(nToken);
        if (!pFile) return S_FALSE;
        // A zero-length write on a known handle succeeds without touching the file.
        if (nLength == 0) return S_OK;
        void* pvData = nullptr;
        // The array data stays locked for the whole write and is unlocked right after.
        if (FAILED(SafeArrayAccessData(psa, &pvData))) return E_INVALIDARG;
        const bool bWritten = pFile->Write(static_cast<const BYTE*>(pvData), static_cast<DWORD>(nLength));
        SafeArrayUnaccessData(psa);
        return bWritten ? S_OK : S_FALSE;
    });
}

STDMETHODIMP CFileBroker::FileSaveDialog(LONG hwndOwner, BSTR bstrName, BSTR bstrExt, VARIANT* pPathOut,
                                         VARIANT* pNameOut) {
    return Guarded([&]() -> HRESULT {
        if (pPathOut == nullptr || pNameOut == nullptr) return E_POINTER;
        std::string strName, strExt;
        if (!ToAnsi(bstrName, &strName) || !ToAnsi(bstrExt, &strExt)) return S_FALSE;
        // The owner arrives as a 32-bit LONG and is sign-extended to pointer width.
        HWND hwnd = reinterpret_cast<HWND>(static_cast<LONG_PTR>(hwndOwner));
        std::string strPath, strFileName;
        // An owner that is no longer a window is replaced by no owner at all.
        if (!RunSaveAsDialog(IsWindow(hwnd) ? hwnd : nullptr, strName, strExt, &strPath, &strFileName)) return S_FALSE;
        VARIANT varPath, varName;
        VariantInit(&varPath);
        VariantInit(&varName);
        HRESULT hr = PutAnsiBytes(strPath, &varPath);
        if (SUCCEEDED(hr)) hr = PutAnsiBytes(strFileName, &varName);
        // If the second conversion fails, varName was never filled, so only varPath needs freeing,
        // and the outputs keep their old content.
        if (FAILED(hr)) {
            VariantClear(&varPath);
            return hr;
        }
        // The old outputs are cleared only after both new values exist.
        VariantClear(pPathOut);
        VariantClear(pNameOut);
        *pPathOut = varPath;
        *pNameOut = varName;
        return S_OK;
    });
}

STDMETHODIMP CFileBroker::DirCreate(BSTR bstrPath) {
    return Guarded([&]() -> HRESULT {
        std::wstring strPath;
        if (!AcceptBrokerPath(bstrPath, &strPath)) return S_FALSE;
        if (CreateDirectoryW(strPath.c_str(), nullptr)) return S_OK;
        // A folder that is already there is what the client asked for.
        if (GetLastError() != ERROR_ALREADY_EXISTS) return S_FALSE;
        // ERROR_ALREADY_EXISTS is also reported for a file of that name. Only an existing
        // directory counts as success, so a file of that name gives S_FALSE.
        const DWORD dwAttributes = GetFileAttributesW(strPath.c_str());
        return (dwAttributes != INVALID_FILE_ATTRIBUTES && (dwAttributes & FILE_ATTRIBUTE_DIRECTORY)) ? S_OK : S_FALSE;
    });
}
