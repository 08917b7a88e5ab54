// Splitting of path text: the pieces of path handling that need no system call. Paths are CP949
// byte strings with "\" as the only separator; 0x5C is never a CP949 trail byte, so a search
// for "\" byte by byte never lands inside a double-byte character.
#pragma once

#include "framework/CString.h"

// Bytes of the buffers that Windows fills with a path, the terminator included (MAX_PATH).
constexpr int kPathBufferBytes = 260;

// True when the path and its terminator fit a path buffer; a longer path is treated like the
// failure of the call it would be passed to.
inline bool FitsPathBuffer(const CString& strPath) { return strPath.GetLength() < kPathBufferBytes; }

// The path without one trailing backslash; any other path unchanged.
CString StripTrailingBackslash(const CString& strPath);

// The part after the last backslash: the whole path when it has none, empty when it ends in one.
CString GetFileNameFromPath(const CString& strPath);
