// The library's exported functions: plain C names, the caller removes the arguments; texts are
// NUL-terminated CP949. Results are 1 (success) or 0 (failure) unless stated.
#pragma once

#include <windows.h>

extern "C" {

// Sets the owner window of the exports' message boxes; returns it.
HWND XF_SetCallerHwnd(HWND hWnd);

// Encryption and decryption with the library's session. *ppOut receives a buffer of the
// security module, *pnOutLen its length; the host releases it with XF_FreeDLL.
int XF_Decrypt(const char* pIn, int nLength, char** ppOut, int* pnOutLen);
int XF_Encrypt(const char* pszText, char** ppOut, int* pnOutLen);
int XF_EncryptEx(const char* pIn, int nLength, char** ppOut, int* pnOutLen);

// Envelope for the server certificate given by XF_PutOtherCert.
int XF_Envelop(const char* pszText, char** ppOut, int* pnOutLen);
int XF_PutOtherCert(const char* pszCertificate);

// Signing and verification. The arguments after the text are the security module's own and
// are handed to it unchanged.
int XF_SignData(const char* pszText, char** ppOut, int* pnOutLen);
int XFW_SignData(const char* pszText, char** ppOut, int* pnOutLen, char** ppSignerCert);
int XF_VerifySignature(const char* pSigned, int nLength, char** ppContent, int* pnContentLen);

// Releases a buffer the security module returned; the module's result.
int XF_FreeDLL(void* pBuffer);
}
