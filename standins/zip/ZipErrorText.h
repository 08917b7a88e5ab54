// The zip library's error texts: a CP949 sentence, the system's error number in brackets when
// there is one, and the path concerned on the next line. Callers get at most 255 bytes.
#pragma once

#include <cstddef>
#include <string>

constexpr size_t kMaxZipErrorTextBytes = 255;  // callers pass 256-byte buffers

// "<sentence> [<code>]\n<path>".
std::string ZipErrorText(const char* pszSentence, unsigned long nCode, const std::string& strPath);
// "<sentence>\n<path>".
std::string ZipErrorText(const char* pszSentence, const std::string& strPath);

// The longest head of the CP949 text within nMaxBytes that does not cut a double-byte character.
std::string ClipCp949Text(const std::string& strText, size_t nMaxBytes);
