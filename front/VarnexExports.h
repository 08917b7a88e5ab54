// The library's exported functions: plain C names, the caller removes the arguments; texts are
// NUL-terminated CP949. Results are 1 (success) or 0 (failure) unless stated.
#pragma once

#include <windows.h>

// Diagnostic trace for host developers: when the environment variable VARNEX_TRACE names a file
// (a Windows path, read when each transfer dialog is made), every download and upload appends one
// line per step to it: "<date> <time> +<ms> download|upload <step>", with the URL without its
// query, the status, the service's headers, declared and received lengths, record and block
// counts, broker calls, the outcome and the box shown. It never holds keys, certificates,
// plaintext or ciphertext; a trace that cannot be written changes nothing.

extern "C" {

// Sets the owner window of the exports' message boxes; returns it.
HWND XF_SetCallerHwnd(HWND hWnd);

// Downloads URL through the download dialog and stores it by nSaveMode (0 Save As dialog, 1
// folder picker, 11 work folder, other: the previous folder). nWaitSecs is the expected build
// time of the file (-1: 180 s); pszLineEnd "CRLF", "NONE", "LF" or null. pszParam has no effect.
int XF_getRemoteFile(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode);
int XF_getRemoteFileByWait(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode,
                           int nWaitSecs);
int XF_getRemoteFileByLine(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode,
                           int nWaitSecs, const char* pszLineEnd);
// Copies the full path of the last stored download with its terminator; returns the bytes
// written, or 0 (and an empty string) when there is none.
int XF_GetSavedFileName(char* pszBuffer);
// The folder (path macros allowed) for the next download only; null or "" clears it.
void XF_SetInitDownPath(const char* pszPath);
// The system's Open dialog; the chosen path, or "" when cancelled (260 bytes suffice).
void XF_LocalFileSelect(char* pszBuffer);

// Uploads the file at pszPath to pszURL encrypted, through the upload dialog. nCompress 1 zips
// it first; a non-zero nHead + nTail sends only the first nHead and last nTail bytes (a check
// upload). 1 when the service accepted the file.
int XF_SendEncFile(const char* pszPath, const char* pszURL, int nCompress, int nHead, int nTail);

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
