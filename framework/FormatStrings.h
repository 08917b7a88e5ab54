// The framework's "%1".."%9" substitution, on a template already loaded from the string table.
#pragma once

#include "framework/CString.h"

// Replaces each "%1".."%9" with the matching argument (a null argument gives nothing) and a
// reference past the given arguments with "?". Any other "%" stays as it is, so " %1% 완료됨"
// keeps its percent sign. Both bytes of a CP949 double-byte character are copied untouched.
CString FormatStrings(const char* pszTemplate, const char* const* args, int nArgs);
