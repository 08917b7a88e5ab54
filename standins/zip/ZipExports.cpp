// The library's two exports and the text of the last failure.
#include "standins/zip/pemuMakeZipFile.h"

#include "framework/Owners.h"
#include "standins/zip/ZipErrorText.h"
#include "standins/zip/ZipFileMaker.h"

#include <cstring>
#include <new>
#include <string>

namespace {

// One text for the process, as callers use it: compress, and on failure ask why.
CCriticalSectionOwner g_csLastError;
std::string g_strLastError;

void KeepLastError(const std::string& strText) {
    std::string strClipped = ClipCp949(strText, kMaxZipErrorTextBytes);
    CSectionLock lock(g_csLastError);
    g_strLastError.swap(strClipped);
}

}  // namespace

extern "C" int __cdecl MZ_MakeZipFile(const char* pszSource, const char* pszArchive) {
    std::string strError;
    bool bDone = false;
    // No exception may reach the caller, which knows only zero and non-zero.
    try {
        bDone = MakeZipFile(pszSource, pszArchive, strError);
    } catch (const std::bad_alloc&) {
        strError = "메모리가 부족하여 압축하지 못했습니다.";
    } catch (...) {
        strError = "압축하는 중에 알 수 없는 오류가 발생했습니다.";
    }
    try {
        KeepLastError(bDone ? std::string() : strError);
    } catch (...) {
        // Without memory for the text the caller still gets the result.
    }
    return bDone ? 1 : 0;
}

extern "C" void __cdecl MZ_GetLastError(char* pszBuffer) {
    if (pszBuffer == nullptr) return;
    CSectionLock lock(g_csLastError);
    std::memcpy(pszBuffer, g_strLastError.c_str(), g_strLastError.size() + 1);
}
