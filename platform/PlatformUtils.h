// The library's platform utilities: Windows folders and the work folder, path macros, folder
// creation, file names and sizes, the folder picker, version tests and elevated COM creation.
// All paths are CP949 byte strings with "\" as separator; every function leaves its arguments
// unchanged and keeps no state. None shows a message, except IsWindowsNT6 when Windows cannot
// tell its version.
#pragma once

#include <windows.h>

#include "framework/CString.h"
#include "platform/PathText.h"  // StripTrailingBackslash, GetFileNameFromPath

// The Windows folder, without trailing backslash ("C:\WINDOWS" when Windows cannot tell it).
CString GetWindowsDir();
// The system folder, without trailing backslash ("C:\WINDOWS\system32" when Windows cannot tell it).
CString GetSystemDir();
// The "Temp" folder of the Windows folder, with a trailing backslash.
CString GetTempRootDir();
// The library's work folder "tavel_temp" in GetTempRootDir, with a trailing backslash. Not
// created here: callers that need it call CreateDirectoryTree.
CString GetWorkTempDir();

// Environment references ("%ProgramFiles%") expanded; undefined ones stay as written. Empty when
// the expansion fails or does not fit a path buffer.
CString ExpandEnvString(const CString& strText);
// The path with its first folder macro ("{WINDOWS}", "{WINDOWSTEMP}", "{SYSTEM}", "{PROGRAM}")
// replaced by that folder, without trailing backslash; what stood before the macro is dropped.
CString ExpandPathMacros(const CString& strPath);

// Makes the folder and every missing parent. Non-zero when the folder exists afterwards; 0 for a
// path shorter than three bytes or too long for a path buffer, or when a level cannot be made
// (the levels made before stay). A file in place of a level counts as existing and makes the
// next level fail.
BOOL CreateDirectoryTree(const CString& strPath);

// The file's size in bytes, or -1 when it cannot be opened or is 2 GiB or more.
long GetLocalFileSize(const CString& strPath);
// The file's full size; false (size untouched) when the file cannot be opened for reading.
bool GetLocalFileSize64(const CString& strPath, unsigned long long* pSize);

// The shell's folder picker over hwndOwner, opening on strInitialFolder (the current directory
// when empty). Returns the chosen folder, which also becomes the current directory, or "" when
// the user cancels or picks an item that is not a file-system folder (the current directory then
// stays at the initial folder). No trailing backslash except on a drive root.
CString BrowseForFolder(HWND hwndOwner, const CString& strInitialFolder, const CString& strTitle);

// TRUE on Windows Me, 2000 and later; FALSE on 95, 98 and NT 4, or when the version is unknown.
BOOL IsWin2000OrLater();
// TRUE when Windows reports an NT version 6.x (Vista, 7, and later ones that report 6.x to the
// process). When the version cannot be read, says so in a box and returns FALSE.
BOOL IsWindowsNT6();

// Creates the class's local server object through the administrator elevation moniker, asking
// the user for elevation over hwndOwner (null: no owner). Returns CoGetObject's result.
HRESULT CoCreateInstanceAsAdmin(HWND hwndOwner, REFCLSID rclsid, REFIID riid, void** ppv);
