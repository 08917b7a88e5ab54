/*
 * Opens the file only to ask its size, then narrows that 64-bit size for the long-returning
 * variant.
 */
#include <climits>

#include "framework/Owners.h"
#include "platform/PlatformUtils.h"

bool GetLocalFileSize64(const CString& strPath, unsigned long long* pSize) {
    // A path too long for a path buffer fails before any system call is made.
    if (!FitsPathBuffer(strPath)) return false;
    // Shared as the runtime's fopen(path, "r") shares: others may go on reading and writing.
    CKernelHandle file(CreateFileA(strPath, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                   nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.IsValid()) return false;
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return false;
    *pSize = static_cast<unsigned long long>(size.QuadPart);
    return true;
}

long GetLocalFileSize(const CString& strPath) {
    unsigned long long size = 0;
    // A 3 GiB file (3221225472 bytes, above LONG_MAX of 2147483647) returns -1, the same result as
    // a file that cannot be opened.
    if (!GetLocalFileSize64(strPath, &size) || size > static_cast<unsigned long long>(LONG_MAX)) return -1;
    return static_cast<long>(size);
}
