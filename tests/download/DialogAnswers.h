// Answers to the dialogs a download opens, for the test watcher: the broker's Save As dialog
// (another process's window owned by the download dialog) and the folder picker.
#pragma once

#include <functional>
#include <string>

#include "tests/support/BoxWatcher.h"

// Runs on a location dialog before it is answered.
using BeforeAnswer = std::function<void(HWND)>;

// Types typed into the Save As dialog's name field and confirms; an empty text cancels.
void AnswerSaveAs(BoxWatcher& watcher, const std::wstring& typed, BeforeAnswer first = nullptr);
// Selects the folder (when given) in the picker and presses button; the picker's title, if it
// reads "저장할 폴더 선택", is stored in *pTitleSeen.
void AnswerPicker(BoxWatcher& watcher, const std::string& select, int button, std::wstring* pTitleSeen,
                  BeforeAnswer first = nullptr);
