// The zip library's error texts: a CP949 sentence, the system's error number in brackets when
// there is one, and the path concerned on the next line. Callers get at most 255 bytes.
#pragma once

#include <cstddef>
#include <string>

#include "framework/Cp949Text.h"

constexpr size_t kMaxZipErrorTextBytes = 255;  // callers pass 256-byte buffers

// "<sentence> [<code>]\n<path>".
std::string ZipErrorText(const char* pszSentence, unsigned long nCode, const std::string& strPath);
// "<sentence>\n<path>".
std::string ZipErrorText(const char* pszSentence, const std::string& strPath);

// ClipCp949 (framework/Cp949Text.h) cuts them to what callers' buffers take.
