// The folders to check, outermost first, when every missing folder of a path has to be made
// one at a time: "C:\a\b\" gives "C:\a", "C:\a\b". The drive ("C:") is never in the list.
#pragma once

#include <vector>

#include "framework/CString.h"

// False for a path shorter than three characters. Splitting at "\" is safe in CP949, whose
// trail bytes are never 0x5C.
bool DirectoryChain(const CString& strPath, std::vector<CString>& chain);
