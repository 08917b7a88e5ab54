// The converter's two exports and the text of the last failure.
#include "standins/excelconv/pemuMakeExcelFile.h"

#include "framework/Owners.h"
#include "standins/excelconv/ErrorText.h"
#include "standins/excelconv/ExcelConversion.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// One text for the process, as its callers use it: convert, and on failure ask why.
CCriticalSectionOwner g_csLastError;
std::string g_strLastError;

void KeepLastError(const std::string& text) {
    const std::string clipped = ClipCp949(text, kMaxErrorTextBytes);
    CSectionLock lock(g_csLastError);
    g_strLastError = clipped;
}

}  // namespace

extern "C" int __cdecl ConvertToExcelFile(IUnknown* pBroker, const char* pszTextPath, const char* pszExcelPath) {
    std::string strError;
    bool bDone = false;
    // No exception may reach the caller, which knows only 1 and 0.
    try {
        bDone = ConvertTextToExcel(pBroker, pszTextPath, pszExcelPath, &strError);
    } catch (const std::bad_alloc&) {
        strError = "메모리가 부족하여 엑셀 파일을 만들지 못했습니다.";
    } catch (...) {
        strError = "엑셀 파일을 만드는 중에 알 수 없는 오류가 발생했습니다.";
    }
    try {
        KeepLastError(bDone ? std::string() : strError);
    } catch (...) {
        // Without memory for the text the caller still gets the result.
    }
    return bDone ? 1 : 0;
}

extern "C" void __cdecl ME_GetLastError(char* pszBuffer) {
    if (pszBuffer == nullptr) return;
    CSectionLock lock(g_csLastError);
    std::memcpy(pszBuffer, g_strLastError.c_str(), g_strLastError.size() + 1);
}
