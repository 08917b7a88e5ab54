// The dialogs the library opens, as the box watcher meets them: recognised by what they are and
// answered as a user would. The file broker's Save As dialog is another process's window owned
// by a window of ours; the folder picker and the Open dialog are windows of this process.
#pragma once

#include <windows.h>

#include <string>

#include "host/support/BoxWatcher.h"

// Predicates for BoxWatcher::OnWindow (the Save As dialog needs anyProcess).
bool IsBrokerSaveAsDialog(const WatchedWindow& w);
bool IsFolderPicker(const WatchedWindow& w);
bool IsOwnFileDialog(const WatchedWindow& w);
// A transfer dialog (download or upload), told by its progress bar: its caption turns into the
// percentage once the body flows, possibly before a watcher first sees it.
bool IsTransferDialog(const WatchedWindow& w);
// The Save As dialog's question whether to replace a file that exists: a box of the broker's
// process owned by its Save As dialog (answer IDYES to replace).
bool IsBrokerReplaceQuestion(const WatchedWindow& w);

// Types path into a file dialog's name field and confirms; an empty path confirms the name the
// dialog proposes.
void TypeFileNameAndConfirm(HWND dialog, const std::wstring& path);
// Selects the folder in the picker (when one is given) and presses button.
void SelectFolderAndPress(HWND picker, const std::string& folder, int button);
