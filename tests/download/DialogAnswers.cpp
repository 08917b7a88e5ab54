#include "tests/download/DialogAnswers.h"

#include <windows.h>
#include <shlobj.h>

// The broker's Save As dialog: another process's window, owned by our download dialog. Types
// the answer into its name field and confirms, or cancels when the answer is empty.
void AnswerSaveAs(BoxWatcher& watcher, const std::wstring& typed) {
    watcher.OnWindow(
        [](const WatchedWindow& w) {
            DWORD ownerProcess = 0;
            if (w.owner) GetWindowThreadProcessId(w.owner, &ownerProcess);
            return w.className == L"#32770" && w.processId != GetCurrentProcessId() &&
                   ownerProcess == GetCurrentProcessId();
        },
        [typed](HWND dialog) {
            if (typed.empty()) {
                ClickButton(dialog, IDCANCEL);
                return;
            }
            HWND combo = GetDlgItem(dialog, 0x47c /* cmb13 */);
            HWND field = combo ? FindWindowExW(combo, nullptr, L"Edit", nullptr) : GetDlgItem(dialog, 0x480 /* edt1 */);
            SendMessageW(field ? field : combo, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(typed.c_str()));
            ClickButton(dialog, IDOK);
        },
        true);
}

static BOOL CALLBACK NoteTitle(HWND child, LPARAM param) {
    wchar_t text[256] = {};
    GetWindowTextW(child, text, 256);
    if (wcscmp(text, L"저장할 폴더 선택") == 0) *reinterpret_cast<std::wstring*>(param) = text;
    return TRUE;
}

// The folder picker: our process's dialog owned by the download dialog. Selects the folder (when
// given) and confirms, or cancels.
void AnswerPicker(BoxWatcher& watcher, const std::string& select, int button, std::wstring* pTitleSeen) {
    watcher.OnWindow(
        [](const WatchedWindow& w) {
            return w.className == L"#32770" && w.processId == GetCurrentProcessId() && w.caption != L"파일 암호화 다운로드" &&
                   !w.isMessageBox;
        },
        [select, button, pTitleSeen](HWND picker) {
            EnumChildWindows(picker, &NoteTitle, reinterpret_cast<LPARAM>(pTitleSeen));
            if (!select.empty()) SendMessageA(picker, BFFM_SETSELECTIONA, TRUE, reinterpret_cast<LPARAM>(select.c_str()));
            ClickButton(picker, button);
        });
}

