#include <shlobj.h>

#include <memory>

#include "platform/PlatformUtils.h"

namespace {

// The item list the picker hands back, freed with the shell's task allocator.
struct TaskMemFree {
    void operator()(void* p) const { CoTaskMemFree(p); }
};
using CItemIdList = std::unique_ptr<ITEMIDLIST, TaskMemFree>;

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
    const CItemIdList chosen(SHBrowseForFolderA(&info));
    if (!chosen) return CString();

    CString path;
    if (!SHGetPathFromIDListA(chosen.get(), path.GetBuffer(kPathBufferBytes))) return CString();
    path.ReleaseBuffer(-1);
    SetCurrentDirectoryA(path);
    return path;
}
