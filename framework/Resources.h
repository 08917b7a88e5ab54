// String-table access and the framework's one- and two-argument formatters.
#pragma once

#include <windows.h>

#include "framework/CString.h"

// rString = string resource nIDS with "%1" (and "%2") replaced.
void AfxFormatString1(CString& rString, UINT nIDS, const char* lpsz1);
void AfxFormatString2(CString& rString, UINT nIDS, const char* lpsz1, const char* lpsz2);

// String resource nID as a new string ("" when missing).
CString LoadResString(UINT nID);
