/*
 * Registers watcher handlers that answer the two location dialogs a download opens, the broker's
 * Save As dialog and the folder picker. Each handler runs the optional BeforeAnswer callback on
 * the window first, then answers it.
 */
#include "tests/download/DialogAnswers.h"

#include "host/support/LibraryDialogs.h"

void AnswerSaveAs(BoxWatcher& watcher, const std::wstring& typed, BeforeAnswer first) {
    watcher.OnWindow(
        IsBrokerSaveAsDialog,
        [typed, first](HWND dialog) {
            if (first) first(dialog);
            // An empty name is the signal to cancel, so no name is ever typed in that case.
            if (typed.empty())
                ClickButton(dialog, IDCANCEL);
            else
                TypeFileNameAndConfirm(dialog, typed);
        },
        true);
}

static BOOL CALLBACK NoteTitle(HWND child, LPARAM param) {
    wchar_t text[256] = {};
    GetWindowTextW(child, text, 256);
    // Only an exact match overwrites *param, so otherwise it keeps its earlier value; returning
    // TRUE lets every child be visited.
    if (wcscmp(text, L"저장할 폴더 선택") == 0) *reinterpret_cast<std::wstring*>(param) = text;
    return TRUE;
}

void AnswerPicker(BoxWatcher& watcher, const std::string& select, int button, std::wstring* pTitleSeen,
                  BeforeAnswer first) {
    watcher.OnWindow(IsFolderPicker, [select, button, pTitleSeen, first](HWND picker) {
        if (first) first(picker);
        EnumChildWindows(picker, &NoteTitle, reinterpret_cast<LPARAM>(pTitleSeen));
        SelectFolderAndPress(picker, select, button);
    });
}
