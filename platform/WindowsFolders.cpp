#include "front/PathConstants.h"
#include "platform/PlatformUtils.h"

namespace {

// A folder as GetWindowsDirectoryA or GetSystemDirectoryA reports it, or the fallback when the
// call fails or the folder does not fit the buffer (the call then reports the size it needs).
CString FolderFromWindows(UINT(WINAPI* ask)(LPSTR, UINT), const char* pszFallback) {
    CString folder;
    const UINT n = ask(folder.GetBuffer(kPathBufferBytes), kPathBufferBytes);
    if (n == 0 || n >= UINT(kPathBufferBytes)) return pszFallback;
    folder.ReleaseBuffer(int(n));
    return folder;
}

}  // namespace

CString GetWindowsDir() { return FolderFromWindows(&GetWindowsDirectoryA, "C:\\WINDOWS"); }

CString GetSystemDir() { return FolderFromWindows(&GetSystemDirectoryA, "C:\\WINDOWS\\system32"); }

CString GetTempRootDir() { return GetWindowsDir() + "\\" + g_strTempDirName + "\\"; }

CString GetWorkTempDir() { return GetTempRootDir() + g_strWorkDirName + "\\"; }
