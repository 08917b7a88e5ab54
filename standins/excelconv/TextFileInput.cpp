/*
 * Reads a whole file into a string with the Win32 file API, refusing files above kMaxTextFileBytes
 * before any allocation. Each failure fills *pError with a CP949 message from FileError, which
 * carries the Win32 error code and ends with the path.
 */
#include "standins/excelconv/TextFileInput.h"

#include "framework/Owners.h"

#include <algorithm>
#include <cstdio>

namespace {

std::string FileError(const char* pszWhat, DWORD dwError, const char* pszPath) {
    // The path comes last: a text clipped to the caller's buffer loses the end of the path.
    char szHead[128];
    std::snprintf(szHead, sizeof(szHead), "%s [%lu]: ", pszWhat, static_cast<unsigned long>(dwError));
    return std::string(szHead) + pszPath;
}

}  // namespace

bool ReadTextFile(const char* pszPath, std::string* pBytes, std::string* pError) {
    // FILE_SHARE_WRITE lets the open succeed while another process still has the file open for
    // writing.
    CKernelHandle hFile(CreateFileA(pszPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
    if (!hFile.IsValid()) {
        *pError = FileError("텍스트 파일을 열 수 없습니다", GetLastError(), pszPath);
        return false;
    }
    LARGE_INTEGER size = {};
    if (!GetFileSizeEx(hFile, &size)) {
        *pError = FileError("텍스트 파일을 읽지 못했습니다", GetLastError(), pszPath);
        return false;
    }
    // Checked before the resize, so an oversized file never gets a buffer allocated for it.
    if (static_cast<unsigned long long>(size.QuadPart) > kMaxTextFileBytes) {
        *pError = std::string("텍스트 파일이 256MB를 넘어 엑셀 파일로 바꿀 수 없습니다: ") + pszPath;
        return false;
    }
    pBytes->resize(static_cast<size_t>(size.QuadPart));
    size_t nDone = 0;
    while (nDone < pBytes->size()) {
        DWORD dwRead = 0;
        // At most 1 MiB per call, so the count always fits a DWORD; a 2.5 MiB file takes three
        // reads of 1, 1 and 0.5 MiB.
        const DWORD dwWanted = static_cast<DWORD>(std::min<size_t>(pBytes->size() - nDone, 1u << 20));
        if (!ReadFile(hFile, &(*pBytes)[nDone], dwWanted, &dwRead, nullptr)) {
            *pError = FileError("텍스트 파일을 읽지 못했습니다", GetLastError(), pszPath);
            return false;
        }
        if (dwRead == 0) break;  // the file got shorter while being read
        nDone += dwRead;
    }
    // Drops the unread tail when the loop stopped early on a zero-byte read.
    pBytes->resize(nDone);
    return true;
}
