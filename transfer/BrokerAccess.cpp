// The transfer dialog's calls into the file broker, made on the worker thread through the
// marshalled interface. S_FALSE means "not done"; a COM error (for example a broker process
// that has gone away) is reported the same way and never ends the host process.
#include <io.h>

#include <vector>

#include "framework/MessageBox.h"
#include "platform/DirectoryTree.h"
#include "transfer/BrokerHealth.h"
#include "transfer/HttpFileTransfer.h"

namespace {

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

CBstrText AnsiBstr(const CString& text) { return CBstrText::FromAnsi(text, text.GetLength()); }

}  // namespace

bool CHttpFileTransfer::BrokerDone(HRESULT hr) {
    if (IsBrokerGoneResult(hr)) m_bBrokerGone = true;
    return SUCCEEDED(hr) && hr != S_FALSE;
}

BOOL CHttpFileTransfer::BrokerOpenFile(CString strPath) {
    if (!m_pBroker) return FALSE;
    if (!BrokerDone(BrokerForCall()->FileOpen(AnsiBstr(strPath), &m_hFileVar))) return FALSE;
    m_bBrokerFileOpen = true;
    return TRUE;
}

BOOL CHttpFileTransfer::BrokerCloseFile() {
    if (!m_pBroker) return FALSE;
    if (m_hFileVar.vt == VT_I4 && m_hFileVar.lVal == -1) return TRUE;
    m_bBrokerFileOpen = false;
    return BrokerDone(BrokerForCall()->FileClose(&m_hFileVar));
}

BOOL CHttpFileTransfer::BrokerRemoveFile(CString strPath) {
    if (!m_pBroker) return FALSE;
    if (BrokerDone(BrokerForCall()->FileDelete(AnsiBstr(strPath)))) return TRUE;
    // A failed download leaves no file behind, even when the broker died in the middle of it.
    return m_bBrokerGone ? DeleteFileLeftByGoneBroker(strPath) : FALSE;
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

    CVariantValue data;
    if (SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, dwLength)) {
        void* bytes = nullptr;
        if (SUCCEEDED(SafeArrayAccessData(array, &bytes))) {
            if (dwLength) memcpy(bytes, pData, dwLength);
            SafeArrayUnaccessData(array);
            data.vt = VT_ARRAY | VT_UI1;
            data.parray = array;
        } else {
            SafeArrayDestroy(array);
        }
    }
    return BrokerDone(BrokerForCall()->FileWrite(&m_hFileVar, &data, LONG(dwLength)));
}

BOOL CHttpFileTransfer::BrokerSaveAsDialog(CString strFirst, CString strSecond, CString* pstrFirstOut,
                                           CString* pstrSecondOut) {
    if (!m_pBroker) return FALSE;
    const CBstrText first = AnsiBstr(strFirst), second = AnsiBstr(strSecond);
    CVariantValue firstOut, secondOut;
    const HRESULT hr = BrokerForCall()->FileSaveDialog(LONG(LONG_PTR(m_hWnd)), first, second, &firstOut, &secondOut);
    if (!BrokerDone(hr)) return FALSE;
    *pstrFirstOut = TextOfByteArray(firstOut);
    *pstrSecondOut = TextOfByteArray(secondOut);
    return TRUE;
}

BOOL CHttpFileTransfer::BrokerCreateDirectories(CString strPath) {
    std::vector<CString> chain;
    if (!DirectoryChain(strPath, chain)) return FALSE;
    for (const CString& dir : chain) {
        if (_access(dir, 0) == 0) continue;  // existing folders are never passed on
        if (!m_pBroker) return FALSE;
        if (!BrokerDone(BrokerForCall()->DirCreate(AnsiBstr(dir)))) return FALSE;
    }
    return TRUE;
}
