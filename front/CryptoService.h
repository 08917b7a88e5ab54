// Record encryption and decryption for the transfer workers, with the shared CMS handle.
// On success the output buffer belongs to the caller, who releases it with XF_FreeDLL. On
// failure the module's error text is shown in a box owned by hOwner (the transfer dialog), a
// buffer the module may have returned is released, and *ppOut / *pnOutLen are null / 0.
#pragma once

#include <windows.h>

BOOL DecryptData(HWND hOwner, const char* pIn, int nLength, char** ppOut, int* pnOutLen);
BOOL EncryptData(HWND hOwner, const char* pIn, int nLength, char** ppOut, int* pnOutLen);
