// The library's failure box: caption "에러", error icon, OK button.
#pragma once

#include <windows.h>

void ShowErrorBox(HWND hOwner, const char* pszText);
