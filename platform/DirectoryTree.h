// The walk that makes every missing folder of a path one level at a time, with the test for an
// existing name and the creation of one folder supplied by the caller (the local file system in
// CreateDirectoryTree, the file broker in the transfer dialog).
#pragma once

#include <functional>
#include <vector>

#include "framework/CString.h"

// The folders to check, outermost first: "C:\a\b\" gives "C:\a", "C:\a\b". Nothing up to the
// first backslash (the drive, or the first level of a relative path) is in the list, except the
// path itself when it has no further backslash ("C:\" gives "C:"). False, with an empty list,
// for a path shorter than three bytes.
bool DirectoryChain(const CString& strPath, std::vector<CString>& chain);

using DirectoryTest = std::function<bool(const CString& strDir)>;

// Walks the chain: a level for which exists() is false is made with create(); the first
// creation that fails ends the walk with false and leaves the levels made so far. True when
// every level exists or was made; false for a path shorter than three bytes.
bool CreateMissingLevels(const CString& strPath, const DirectoryTest& exists, const DirectoryTest& create);
