// The framework's application message box: caption is the application title.
#pragma once

#include <windows.h>

// Owned by the calling thread's active window, if it has one.
int AfxMessageBox(const char* lpszText, UINT nType = MB_OK);
