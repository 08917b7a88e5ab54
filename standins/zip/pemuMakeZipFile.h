/* pemuMakeZipFile.dll: the zip library. Compresses one file into a new zip archive. Plain C
 * functions, caller-cleans (__cdecl), exported undecorated; paths and texts are NUL-terminated
 * strings in the ANSI code page (CP949). Format and texts: README.md. */
#ifndef PEMU_MAKE_ZIP_FILE_H
#define PEMU_MAKE_ZIP_FILE_H

#ifdef __cplusplus
extern "C" {
#endif

/* Compresses the file pszSource into an archive at pszArchive (an existing file there is
 * replaced) holding one deflated entry named after the part of pszSource after its last
 * backslash. 1 on success; 0 on failure, with the reason kept for MZ_GetLastError and no
 * archive left at pszArchive. */
int __cdecl MZ_MakeZipFile(const char* pszSource, const char* pszArchive);

/* Copies the reason of the last failed MZ_MakeZipFile into a buffer of 256 bytes: at most 255
 * bytes of CP949 text and a terminator; the empty string after a successful call. */
void __cdecl MZ_GetLastError(char* pszBuffer);

typedef int(__cdecl* MzMakeZipFileProc)(const char*, const char*);
typedef void(__cdecl* MzGetLastErrorProc)(char*);

#ifdef __cplusplus
}
#endif

#endif /* PEMU_MAKE_ZIP_FILE_H */
