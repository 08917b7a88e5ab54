#include "standins/excelconv/BrokerOutput.h"

#include "standins/excelconv/CompoundFile.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

// The reason for a step that the broker did not do; the path comes last, so a text clipped to
// the caller's buffer loses the end of the path.
std::string StepError(const char* pszStep, HRESULT hr, const char* pszPath) {
    char szHead[160];
    if (hr == S_FALSE)
        std::snprintf(szHead, sizeof(szHead), "파일 브로커가 엑셀 파일 %s를 거부했습니다: ", pszStep);
    else
        std::snprintf(szHead, sizeof(szHead), "파일 브로커의 엑셀 파일 %s가 실패했습니다 [0x%08lX]: ", pszStep,
                      static_cast<unsigned long>(hr));
    return std::string(szHead) + pszPath;
}

// VT_ARRAY | VT_UI1 holding the next nLength bytes of the file from nOffset.
HRESULT ReadPiece(ILockBytes* pBytes, ULONGLONG nOffset, ULONG nLength, CVariantValue* pData) {
    pData->Clear();
    SAFEARRAY* psa = SafeArrayCreateVector(VT_UI1, 0, nLength);
    if (psa == nullptr) return E_OUTOFMEMORY;
    // The VARIANT owns the array from here on.
    V_VT(pData) = VT_ARRAY | VT_UI1;
    V_ARRAY(pData) = psa;
    void* pv = nullptr;
    HRESULT hr = SafeArrayAccessData(psa, &pv);
    if (FAILED(hr)) return hr;
    ULARGE_INTEGER offset;
    offset.QuadPart = nOffset;
    ULONG nRead = 0;
    hr = pBytes->ReadAt(offset, pv, nLength, &nRead);
    SafeArrayUnaccessData(psa);
    if (SUCCEEDED(hr) && nRead != nLength) hr = STG_E_READFAULT;
    return hr;
}

// S_FALSE is the broker's "not done"; a failure code means the call itself went wrong.
bool Refused(HRESULT hr) { return hr == S_FALSE || FAILED(hr); }

}  // namespace

bool WriteThroughBroker(IFileBroker* pBroker, const char* pszPath, ILockBytes* pBytes, ULONGLONG nSize,
                        std::string* pError) {
    CBstrText path = CBstrText::FromAnsi(pszPath, static_cast<int>(std::strlen(pszPath)));
    if (static_cast<BSTR>(path) == nullptr) {
        *pError = StepError("열기", E_OUTOFMEMORY, pszPath);
        return false;
    }
    CVariantValue handle;  // the broker's token for the open file (VT_I4), 0 before the open
    V_VT(&handle) = VT_I4;
    V_I4(&handle) = 0;
    HRESULT hr = pBroker->FileOpen(path, &handle);
    if (Refused(hr)) {
        *pError = StepError("열기", hr, pszPath);
        return false;
    }

    CVariantValue data;
    for (ULONGLONG nOffset = 0; nOffset < nSize; nOffset += kBrokerPieceBytes) {
        const ULONG nLength = static_cast<ULONG>(std::min<ULONGLONG>(kBrokerPieceBytes, nSize - nOffset));
        hr = ReadPiece(pBytes, nOffset, nLength, &data);
        if (FAILED(hr)) {
            *pError = WorkbookFileError(hr);
        } else {
            hr = pBroker->FileWrite(&handle, &data, static_cast<long>(nLength));
            if (Refused(hr)) *pError = StepError("쓰기", hr, pszPath);
        }
        if (Refused(hr)) {
            // A partly written workbook is of no use: take it away again.
            pBroker->FileClose(&handle);
            pBroker->FileDelete(path);
            return false;
        }
    }

    hr = pBroker->FileClose(&handle);
    if (Refused(hr)) {
        *pError = StepError("닫기", hr, pszPath);
        pBroker->FileDelete(path);
        return false;
    }
    return true;
}
