/*
 * Varnex.h - the functions exported by Varnex.dll, for host programs in C or C++.
 *
 * Link with the import library (libVarnex.dll.a for mingw, Varnex.lib for other linkers), or
 * load the library with LoadLibraryA and look each function up by its plain name with
 * GetProcAddress into the PFN_ types below.
 *
 * Conventions of every export:
 *   - Calling convention __cdecl (the caller removes the arguments); plain, undecorated names.
 *   - Texts are NUL-terminated narrow strings in code page 949 (Korean). The library's own
 *     messages are CP949 too, so the system's ANSI code page should be 949.
 *   - Results are 1 (success) or 0 (failure) unless stated. The library tells the user about
 *     every failure itself in a message box; the host only learns 1 or 0.
 *   - Call the exports on the thread that owns the window given to XF_SetCallerHwnd. The
 *     download and upload exports run a modal dialog and return only when the transfer has
 *     ended; the other exports return at once (unless they show a box).
 *   - Message boxes raised before or after a transfer are owned by the caller window
 *     (XF_SetCallerHwnd); boxes raised during a transfer are owned by the transfer dialog.
 *   - Buffers handed out through char** come from the security module and belong to the host
 *     from then on: release each exactly once with XF_FreeDLL, never with free().
 *
 * This header compiles as C89 and as C++.
 */
#ifndef VARNEX_H
#define VARNEX_H

#include <windows.h>

#ifdef __cplusplus
extern "C" {
#endif

#ifndef XFAPI
#define XFAPI __cdecl
#endif

/* Save modes of the download exports. */
#define XF_SAVE_ASK 0              /* the Save As dialog; a name ending in "xls" becomes an Excel file */
#define XF_SAVE_PICK_FOLDER 1      /* a folder picker, starting at the preferred folder */
#define XF_SAVE_LAST_FOLDER 2      /* no question: the folder of the previous download (any other value too) */
#define XF_SAVE_LAST_FOLDER_TELL 3 /* as 2, then the completion message */
#define XF_SAVE_WORK_FOLDER 11     /* no question: the library's work folder {Windows}\Temp\tavel_temp\ */

/* Wait seconds: the length of the waiting bar while the service builds the file. */
#define XF_WAIT_DEFAULT (-1) /* 180 seconds */

/* Line-end options of XF_getRemoteFileByLine (NULL or "" equal "LF"). */
#define XF_LINE_END_LF "LF"     /* the text as sent */
#define XF_LINE_END_CRLF "CRLF" /* every line feed becomes CR LF */
#define XF_LINE_END_NONE "NONE" /* line feeds are dropped */

/* Room for any path the library writes into a host buffer: a path below MAX_PATH characters,
 * each at most two bytes in CP949, and the terminator. */
#define XF_PATH_BUFFER_SIZE 520

/* Largest file XF_SendEncFile accepts: 500 MB. */
#define XF_UPLOAD_MAX_BYTES 524288000UL

/* ---- Caller window and download folder ---------------------------------------------------- */

/* Makes hWnd the owner of the message boxes the exports show on the calling thread (and of the
 * file broker's creation messages). Returns hWnd. Nothing tests the handle. */
HWND XFAPI XF_SetCallerHwnd(HWND hWnd);

/* The folder where the next download's folder picker (save mode 1) starts, for that download
 * only; path macros such as {WINDOWS}\rcv are expanded. NULL or "" clears it. Without it the
 * picker starts at C:\pemu_client\rcv\. */
void XFAPI XF_SetInitDownPath(const char* pszPath);

/* ---- Downloads ----------------------------------------------------------------------------- */

/* Downloads pszURL through the download dialog and stores the file as pszFileName according to
 * nSaveMode (XF_SAVE_*). pszParam is accepted and has no effect. nWaitSecs is the length of the
 * waiting bar (XF_WAIT_DEFAULT: 180 s). pszLineEnd: XF_LINE_END_* or NULL.
 * Returns 1 when the file was stored (read its path with XF_GetSavedFileName), 0 when the
 * download failed or the user cancelled. Blocks in the modal dialog; shows the completion
 * message for modes 0 and 3 and every failure itself. */
int XFAPI XF_getRemoteFileByLine(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode,
                                 int nWaitSecs, const char* pszLineEnd);
/* As XF_getRemoteFileByLine with nWaitSecs = XF_WAIT_DEFAULT and no line-end option. */
int XFAPI XF_getRemoteFile(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode);
/* As XF_getRemoteFileByLine with no line-end option. */
int XFAPI XF_getRemoteFileByWait(const char* pszURL, const char* pszFileName, const char* pszParam, int nSaveMode,
                                 int nWaitSecs);

/* Copies the full path of the file the last download stored, with its terminator, into
 * pszBuffer (XF_PATH_BUFFER_SIZE bytes suffice). Returns the bytes written including the
 * terminator, or 0 with an empty string when the last download stored nothing. */
int XFAPI XF_GetSavedFileName(char* pszBuffer);

/* The system's Open dialog: copies the chosen file's full path into pszBuffer (260 bytes
 * suffice), or "" when the user cancels. A confirmed choice makes that file's folder the
 * process's current directory. */
void XFAPI XF_LocalFileSelect(char* pszBuffer);

/* ---- Upload -------------------------------------------------------------------------------- */

/* Sends the file pszPath to pszURL encrypted, by one HTTP POST, through the upload dialog. The
 * POST never uses TLS: give an http:// URL.
 * nCompress 1 zips the file first (any other value sends it as it is). A non-zero nHead + nTail
 * sends only the file's first nHead and last nTail bytes (a check upload, which shows no success
 * message). Files above XF_UPLOAD_MAX_BYTES are refused. Returns 1 when the service accepted the
 * file, 0 otherwise. Blocks in the modal dialog; shows the service's answer itself. */
int XFAPI XF_SendEncFile(const char* pszPath, const char* pszURL, int nCompress, int nHead, int nTail);

/* ---- Cryptographic services (return at once; a failure shows one error box owned by the
 * caller window) ------------------------------------------------------------------------------ */

/* Decrypts nLength bytes. *ppOut receives the plaintext, *pnOutLen its length. */
int XFAPI XF_Decrypt(const char* pIn, int nLength, char** ppOut, int* pnOutLen);
/* Encrypts the text without its terminator (it stops at the first NUL byte). */
int XFAPI XF_Encrypt(const char* pszText, char** ppOut, int* pnOutLen);
/* Encrypts nLength bytes, NUL bytes included. */
int XFAPI XF_EncryptEx(const char* pIn, int nLength, char** ppOut, int* pnOutLen);
/* Envelopes the text for the server certificate given to XF_PutOtherCert. */
int XFAPI XF_Envelop(const char* pszText, char** ppOut, int* pnOutLen);
/* Makes the service's certificate text the recipient of later envelopes (the stand-in security
 * module takes PEM or Base64 of the DER). */
int XFAPI XF_PutOtherCert(const char* pszCertificate);
/* Signs the text with the user's credential; *ppOut receives the signed data. */
int XFAPI XF_SignData(const char* pszText, char** ppOut, int* pnOutLen);
/* Signs the text (converted to UTF-16LE by the security module); *ppSignerCert receives the
 * signer's certificate as NUL-terminated text. No box when the module gives no reason. */
int XFAPI XFW_SignData(const char* pszText, char** ppOut, int* pnOutLen, char** ppSignerCert);
/* Verifies signed data; *ppContent receives the signed content. */
int XFAPI XF_VerifySignature(const char* pSigned, int nLength, char** ppContent, int* pnContentLen);

/* Releases a buffer that one of the exports above handed out. Returns the security module's
 * result (0 when released). Shows nothing. */
int XFAPI XF_FreeDLL(void* pBuffer);

/* ---- Pointer types, for hosts that use GetProcAddress --------------------------------------- */

typedef HWND(XFAPI* PFN_XF_SetCallerHwnd)(HWND hWnd);
typedef void(XFAPI* PFN_XF_SetInitDownPath)(const char* pszPath);
typedef int(XFAPI* PFN_XF_getRemoteFile)(const char* pszURL, const char* pszFileName, const char* pszParam,
                                         int nSaveMode);
typedef int(XFAPI* PFN_XF_getRemoteFileByWait)(const char* pszURL, const char* pszFileName, const char* pszParam,
                                               int nSaveMode, int nWaitSecs);
typedef int(XFAPI* PFN_XF_getRemoteFileByLine)(const char* pszURL, const char* pszFileName, const char* pszParam,
                                               int nSaveMode, int nWaitSecs, const char* pszLineEnd);
typedef int(XFAPI* PFN_XF_GetSavedFileName)(char* pszBuffer);
typedef void(XFAPI* PFN_XF_LocalFileSelect)(char* pszBuffer);
typedef int(XFAPI* PFN_XF_SendEncFile)(const char* pszPath, const char* pszURL, int nCompress, int nHead, int nTail);
typedef int(XFAPI* PFN_XF_Decrypt)(const char* pIn, int nLength, char** ppOut, int* pnOutLen);
typedef int(XFAPI* PFN_XF_Encrypt)(const char* pszText, char** ppOut, int* pnOutLen);
typedef int(XFAPI* PFN_XF_EncryptEx)(const char* pIn, int nLength, char** ppOut, int* pnOutLen);
typedef int(XFAPI* PFN_XF_Envelop)(const char* pszText, char** ppOut, int* pnOutLen);
typedef int(XFAPI* PFN_XF_PutOtherCert)(const char* pszCertificate);
typedef int(XFAPI* PFN_XF_SignData)(const char* pszText, char** ppOut, int* pnOutLen);
typedef int(XFAPI* PFN_XFW_SignData)(const char* pszText, char** ppOut, int* pnOutLen, char** ppSignerCert);
typedef int(XFAPI* PFN_XF_VerifySignature)(const char* pSigned, int nLength, char** ppContent, int* pnContentLen);
typedef int(XFAPI* PFN_XF_FreeDLL)(void* pBuffer);

#ifdef __cplusplus
}
#endif

#endif /* VARNEX_H */
