// The system's Save As dialog, shown for a client.
#pragma once

#include <windows.h>

#include <string>

// Shows the dialog owned by hwndOwner (may be null), offering strName and the extension strExt
// (without the dot, may be empty). On OK returns true with the chosen full path and the file
// name part of it (the path ends with the name), both ANSI; false when cancelled or failed.
// The dialogs run one after the other on one thread of their own, a single-threaded apartment as
// the shell parts of the dialog expect; the calling thread waits for its turn and the answer.
bool RunSaveAsDialog(HWND hwndOwner, const std::string& strName, const std::string& strExt, std::string* pstrPath,
                     std::string* pstrFileName);
