// The transfer dialog's calls into the file broker, made on the worker thread through the
// marshalled interface. S_FALSE means "not done"; a COM error (for example a broker process
// that has gone away) is reported the same way and never ends the host process.
#include <io.h>

#include <vector>

#include "framework/MessageBox.h"
#include "transfer/DirectoryChain.h"
#include "transfer/HttpFileTransfer.h"

namespace {

// A BSTR made from ANSI (CP949) text, freed with the object.
class CAnsiBstr {
public:
    explicit CAnsiBstr(const CString& text) {
        const int n = MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), nullptr, 0);
        m_bstr = SysAllocStringLen(nullptr, UINT(n));
        if (m_bstr && n > 0) MultiByteToWideChar(CP_ACP, 0, text, text.GetLength(), m_bstr, n);
    }
    ~CAnsiBstr() { SysFreeString(m_bstr); }
    CAnsiBstr(const CAnsiBstr&) = delete;
    CAnsiBstr& operator=(const CAnsiBstr&) = delete;
    operator BSTR() const { return m_bstr; }

private:
    BSTR m_bstr = nullptr;
};

// A VARIANT cleared with the object.
class CVariant {
public:
    CVariant() { VariantInit(&m_v); }
    ~CVariant() { VariantClear(&m_v); }
    CVariant(const CVariant&) = delete;
    CVariant& operator=(const CVariant&) = delete;
    VARIANT* operator&() { return &m_v; }
    VARIANT& get() { return m_v; }

private:
    VARIANT m_v;
};

bool Done(HRESULT hr) { return SUCCEEDED(hr) && hr != S_FALSE; }

// The text in a byte-array VARIANT: its bytes up to the first zero, never past the array.
CString TextOfByteArray(const VARIANT& v) {
    if (v.vt != (VT_ARRAY | VT_UI1) || !v.parray || SafeArrayGetDim(v.parray) != 1) return CString();
    LONG lower = 0, upper = -1;
    SafeArrayGetLBound(v.parray, 1, &lower);
    SafeArrayGetUBound(v.parray, 1, &upper);
    void* data = nullptr;
    if (upper < lower || FAILED(SafeArrayAccessData(v.parray, &data))) return CString();
    const char* bytes = static_cast<const char*>(data);
    const size_t count = size_t(upper - lower) + 1;
    size_t n = 0;
    while (n < count && bytes[n]) ++n;
    CString text(bytes, int(n));
    SafeArrayUnaccessData(v.parray);
    return text;
}

}  // namespace

BOOL CHttpFileTransfer::BrokerOpenFile(CString strPath) {
    if (!m_pBroker) return FALSE;
    CAnsiBstr path(strPath);
    return Done(m_pBroker->FileOpen(path, &m_hFileVar));
}

BOOL CHttpFileTransfer::BrokerCloseFile() {
    if (m_hFileVar.vt == VT_I4 && m_hFileVar.lVal == -1) return TRUE;
    if (!m_pBroker) return FALSE;
    return Done(m_pBroker->FileClose(&m_hFileVar));
}

BOOL CHttpFileTransfer::BrokerRemoveFile(CString strPath) {
    if (!m_pBroker) return FALSE;
    CAnsiBstr path(strPath);
    return Done(m_pBroker->FileDelete(path));
}

void CHttpFileTransfer::BrokerDiscardFile(CString strPath) {
    if (!m_pBroker) return;
    BrokerCloseFile();
    BrokerRemoveFile(strPath);
}

BOOL CHttpFileTransfer::BrokerWrite(const char* pData, DWORD dwLength) {
    if (m_hFileVar.lVal < 0) {
        AfxMessageBox("m_hFileVar.lVal is INVALID_HANDLE_VALUE", MB_OK);
        return FALSE;
    }
    if (!m_pBroker) return FALSE;

    CVariant data;
    if (SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, dwLength)) {
        void* bytes = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, &bytes))) {
            if (dwLength) memcpy(bytes, pData, dwLength);
            SafeArrayUnaccessData(array);
            data.get().vt = VT_ARRAY | VT_UI1;
            data.get().parray = array;
        } else {
            SafeArrayDestroy(array);
        }
    }
    return Done(m_pBroker->FileWrite(&m_hFileVar, &data, LONG(dwLength)));
}

BOOL CHttpFileTransfer::BrokerSaveAsDialog(CString strFirst, CString strSecond, CString* pstrFirstOut,
                                           CString* pstrSecondOut) {
    if (!m_pBroker) return FALSE;
    CAnsiBstr first(strFirst), second(strSecond);
    CVariant firstOut, secondOut;
    const HRESULT hr = m_pBroker->FileSaveDialog(LONG(LONG_PTR(m_hWnd)), first, second, &firstOut, &secondOut);
    if (!Done(hr)) return FALSE;
    *pstrFirstOut = TextOfByteArray(firstOut.get());
    *pstrSecondOut = TextOfByteArray(secondOut.get());
    return TRUE;
}

BOOL CHttpFileTransfer::BrokerCreateDirectories(CString strPath) {
    std::vector<CString> chain;
    if (!DirectoryChain(strPath, chain)) return FALSE;
    for (const CString& dir : chain) {
        if (_access(dir, 0) == 0) continue;  // existing folders are never passed on
        if (!m_pBroker) return FALSE;
        CAnsiBstr path(dir);
        if (!Done(m_pBroker->DirCreate(path))) return FALSE;
    }
    return TRUE;
}
