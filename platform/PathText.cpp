/*
 * Pure text operations on CP949 byte paths; neither touches the file system.
 */
#include "platform/PathText.h"

CString StripTrailingBackslash(const CString& strPath) {
    const int n = strPath.GetLength();
    if (n > 0 && strPath[n - 1] == '\\') return strPath.Left(n - 1);
    return strPath;
}

CString GetFileNameFromPath(const CString& strPath) {
    // "C:\a\b.txt" gives "b.txt", and "C:\a\" gives an empty result.
    const int pos = strPath.ReverseFind('\\');
    if (pos < 0) return strPath;
    return strPath.Mid(pos + 1);
}
