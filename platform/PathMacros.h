// The folder macros a host may write into its preferred download folder, and their splice into
// the path. Which folder each macro stands for is the caller's (ExpandPathMacros asks Windows).
#pragma once

#include <functional>

#include "framework/CString.h"

enum class PathMacro { Windows, WindowsTemp, System, Program };

// Finds the first macro present, in the fixed order "{WINDOWS}", "{WINDOWSTEMP}", "{SYSTEM}",
// "{PROGRAM}" (exact, case-sensitive), and returns its base followed by everything after it:
// what stands before the macro is dropped and a later macro stays as text. A path without a
// macro comes back unchanged. baseOf is asked only for the macro found.
CString SpliceFirstPathMacro(const CString& strPath, const std::function<CString(PathMacro)>& baseOf);
