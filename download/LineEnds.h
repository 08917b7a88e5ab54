// Line-end conversion of a download's plaintext. The option is compared exactly: "CRLF" writes
// every line feed as CR LF, "NONE" drops it, anything else leaves the bytes as they are. A CR is
// never touched. Each record converts on its own: a line feed is one byte, so no state crosses
// a record boundary. Platform-neutral.
#pragma once

#include <cstddef>
#include <string>

enum class LineEndMode { Unchanged, CrLf, Drop };

LineEndMode LineEndModeOf(const char* pszOption);
// The download hands a record to the line-end writer only for an option that is neither empty
// nor "LF"; the others write the plaintext as it is.
bool UsesLineWriter(const char* pszOption);
// Appends data converted by mode to out (at most twice its size).
void AppendWithLineEnds(const char* pData, size_t nLength, LineEndMode mode, std::string& out);
