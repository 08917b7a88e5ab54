// The downloaded text file, read whole by the converter itself.
#pragma once

#include <string>

// Maximum size of a text file: the text, its cells and the workbook must fit a 32-bit process
// together, and 65,536 rows of 256 cells never need more.
constexpr unsigned long long kMaxTextFileBytes = 256ull * 1024 * 1024;

// The file's bytes in *pBytes; false with the reason (CP949) in *pError.
bool ReadTextFile(const char* pszPath, std::string* pBytes, std::string* pError);
