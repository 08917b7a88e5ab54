#include <shlobj.h>

#include "framework/Owners.h"
#include "platform/PlatformUtils.h"

namespace {

// The process's current directory, or the fallback when it cannot be read into a path buffer.
CString CurrentDirectoryOr(const char* pszFallback) {
    CString dir;
    const DWORD n = GetCurrentDirectoryA(kPathBufferBytes, dir.GetBuffer(kPathBufferBytes));
    if (n == 0 || n >= DWORD(kPathBufferBytes)) return pszFallback;
    dir.ReleaseBuffer(int(n));
    return dir;
}

// The picker cannot be told its first selection before it is up; BrowseForFolder leaves the
// initial folder as the current directory, and this selects it once the dialog exists.
int CALLBACK SelectCurrentDirectory(HWND hwnd, UINT uMsg, LPARAM, LPARAM) {
    if (uMsg == BFFM_INITIALIZED) {
        const CString dir = CurrentDirectoryOr("");
        if (!dir.IsEmpty()) SendMessageA(hwnd, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(dir.GetString()));
    }
    return 0;
}

}  // namespace

CString BrowseForFolder(HWND hwndOwner, const CString& strInitialFolder, const CString& strTitle) {
    const CString initial = strInitialFolder.IsEmpty() ? CurrentDirectoryOr("C:\\") : strInitialFolder;
    SetCurrentDirectoryA(initial);

    BROWSEINFOA info = {};
    info.hwndOwner = hwndOwner;
    info.lpszTitle = strTitle;
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = &SelectCurrentDirectory;
    // The item list the picker hands back belongs to the shell's task allocator.
    CTaskMemory<ITEMIDLIST> chosen;
    chosen.Attach(SHBrowseForFolderA(&info));
    if (!chosen.Get()) return CString();

    CString path;
    if (!SHGetPathFromIDListA(chosen.Get(), path.GetBuffer(kPathBufferBytes))) return CString();
    path.ReleaseBuffer(-1);
    SetCurrentDirectoryA(path);
    return path;
}
