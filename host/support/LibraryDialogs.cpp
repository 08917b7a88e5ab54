/*
 * Predicates that tell the library's dialogs apart by the "#32770" dialog class, by which process
 * owns the window and its owner chain, and by the controls it contains, plus actions that fill
 * these dialogs in and confirm them through ClickButton. A dialog of this process counts as the
 * library's own unless the watcher marked it a message box. The broker's windows belong to another
 * process, but their owner chain leads back to this one.
 */
#include "host/support/LibraryDialogs.h"

#include <shlobj.h>

namespace {

constexpr int kNameCombo = 0x47c;  // cmb13 of the file dialogs
constexpr int kNameEdit = 0x480;   // edt1 of the older file dialogs

bool IsOwnDialog(const WatchedWindow& w) {
    return w.className == L"#32770" && w.processId == GetCurrentProcessId() && !w.isMessageBox;
}

DWORD ProcessOf(HWND hwnd) {
    DWORD process = 0;
    if (hwnd) GetWindowThreadProcessId(hwnd, &process);
    return process;
}

}  // namespace

// A null owner gives process 0, which never equals the current process id, so an unowned window of
// another process is never taken for the Save As dialog.
bool IsBrokerSaveAsDialog(const WatchedWindow& w) {
    return w.className == L"#32770" && w.processId != GetCurrentProcessId() &&
           ProcessOf(w.owner) == GetCurrentProcessId();
}

bool IsBrokerReplaceQuestion(const WatchedWindow& w) {
    // Two steps up the owner chain: the box's owner is a window of the broker's own process, and
    // that window's owner is ours. The visible Yes button separates the replace question from
    // other boxes the broker shows.
    return w.className == L"#32770" && w.processId != GetCurrentProcessId() && ProcessOf(w.owner) == w.processId &&
           ProcessOf(GetWindow(w.owner, GW_OWNER)) == GetCurrentProcessId() &&
           IsWindowVisible(GetDlgItem(w.hwnd, IDYES));
}

// The picker shows the folders as a tree; the library's own dialogs have none.
bool IsFolderPicker(const WatchedWindow& w) {
    return IsOwnDialog(w) && FindWindowExW(w.hwnd, nullptr, L"SysTreeView32", nullptr) != nullptr;
}

bool IsTransferDialog(const WatchedWindow& w) {
    if (!IsOwnDialog(w)) return false;
    wchar_t barClass[64] = {};
    // Control 201 must be a progress bar. When there is no such control the handle is null,
    // barClass stays empty and the test fails.
    GetClassNameW(GetDlgItem(w.hwnd, 201), barClass, 64);
    return wcscmp(barClass, L"msctls_progress32") == 0;
}

bool IsOwnFileDialog(const WatchedWindow& w) {
    return IsOwnDialog(w) && (GetDlgItem(w.hwnd, kNameCombo) || GetDlgItem(w.hwnd, kNameEdit));
}

void TypeFileNameAndConfirm(HWND dialog, const std::wstring& path) {
    if (!path.empty()) {
        HWND combo = GetDlgItem(dialog, kNameCombo);
        // Newer file dialogs keep the name in an Edit inside the combo box, while older ones have
        // the edit directly. When no edit is found, the text goes to the combo itself.
        HWND field = combo ? FindWindowExW(combo, nullptr, L"Edit", nullptr) : GetDlgItem(dialog, kNameEdit);
        SendMessageW(field ? field : combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
    }
    ClickButton(dialog, IDOK);
}

void SelectFolderAndPress(HWND picker, const std::string& folder, int button) {
    if (!folder.empty()) SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(folder.c_str()));
    ClickButton(picker, button);
}
