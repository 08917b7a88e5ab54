#include "tests/download/DialogAnswers.h"

#include "host/support/LibraryDialogs.h"

void AnswerSaveAs(BoxWatcher& watcher, const std::wstring& typed) {
    watcher.OnWindow(
        IsBrokerSaveAsDialog,
        [typed](HWND dialog) {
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
    if (wcscmp(text, L"저장할 폴더 선택") == 0) *reinterpret_cast<std::wstring*>(param) = text;
    return TRUE;
}

void AnswerPicker(BoxWatcher& watcher, const std::string& select, int button, std::wstring* pTitleSeen) {
    watcher.OnWindow(IsFolderPicker, [select, button, pTitleSeen](HWND picker) {
        EnumChildWindows(picker, &NoteTitle, reinterpret_cast<LPARAM>(pTitleSeen));
        SelectFolderAndPress(picker, select, button);
    });
}
