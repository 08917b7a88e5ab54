// Lenient Base64 decoding of response header values (RFC 4648 alphabet, "=" padding).
// It never rejects a character: unknown ones decode through the arithmetic as -1.
#pragma once

#include "framework/CString.h"

// Decodes one line into a new zero-terminated buffer (calloc/realloc; the caller frees it).
// Returns 0 with *ppOut and *pnOutLen set, or -1 when pszLine is null or memory runs out.
// A line shorter than four characters has no whole group and decodes to no bytes.
int Base64DecodeLine(const char* pszLine, char** ppOut, int* pnOutLen);

// Decodes every "\n"-separated line and concatenates the bytes (zeros included). Returns false,
// with strOut empty, when a line cannot be decoded; no partial result is kept.
bool TryBase64DecodeText(const char* pszText, CString& strOut);

// The library's entry: as TryBase64DecodeText, but a failure is shown to the user as
// "Base64 Decode Error." and yields "". Only in the Windows build.
CString Base64DecodeText(const char* pszText);
