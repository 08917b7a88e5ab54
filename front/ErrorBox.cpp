/*
 * A null text shows a box with an empty message.
 */
#include "front/ErrorBox.h"

void ShowErrorBox(HWND hOwner, const char* pszText) {
    MessageBoxA(hOwner, pszText ? pszText : "", "에러", MB_OK | MB_ICONERROR);
}
