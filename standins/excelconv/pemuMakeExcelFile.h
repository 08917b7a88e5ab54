/* pemuMakeExcelFile.dll: the Excel converter. Turns a downloaded tab-separated text file into an
 * Excel 97-2003 workbook that it writes through the caller's file broker. Plain C functions,
 * caller-cleans (__cdecl), exported undecorated; strings are NUL-terminated CP949. The text
 * format and the limits are in README.md. */
#ifndef PEMU_MAKE_EXCEL_FILE_H
#define PEMU_MAKE_EXCEL_FILE_H

#include <unknwn.h>

#ifdef __cplusplus
extern "C" {
#endif

/* Reads the text file pszTextPath and writes the workbook to pszExcelPath through pBroker (the
 * file broker's IFileBroker, called on the calling thread). 1 on success; 0 on failure, with the
 * reason kept for ME_GetLastError. */
int __cdecl ConvertToExcelFile(IUnknown* pBroker, const char* pszTextPath, const char* pszExcelPath);

/* Copies the reason of the last failed conversion into a buffer of 256 bytes: at most 255 bytes
 * of CP949 text and a terminator; the empty string after a successful conversion. */
void __cdecl ME_GetLastError(char* pszBuffer);

typedef int(__cdecl* ConvertToExcelFileProc)(IUnknown*, const char*, const char*);
typedef void(__cdecl* MeGetLastErrorProc)(char*);

#ifdef __cplusplus
}
#endif

#endif /* PEMU_MAKE_EXCEL_FILE_H */
