/*
 * Maps the option text to a mode, and rewrites line feeds in a single memchr scan per call.
 */
#include "download/LineEnds.h"

#include <cstring>

LineEndMode LineEndModeOf(const char* pszOption) {
    if (!pszOption) return LineEndMode::Unchanged;
    if (std::strcmp(pszOption, "CRLF") == 0) return LineEndMode::CrLf;
    if (std::strcmp(pszOption, "NONE") == 0) return LineEndMode::Drop;
    return LineEndMode::Unchanged;
}

// Null, empty and "LF" bypass the line writer; every other option goes through it, even one that
// LineEndModeOf maps to Unchanged.
bool UsesLineWriter(const char* pszOption) { return pszOption && *pszOption && std::strcmp(pszOption, "LF") != 0; }

void AppendWithLineEnds(const char* pData, size_t nLength, LineEndMode mode, std::string& out) {
    if (mode == LineEndMode::Unchanged) {
        out.append(pData, nLength);
        return;
    }
    size_t start = 0;
    for (;;) {
        // Copies the span before each line feed, then CR LF or nothing. For example, "a\nb"
        // becomes "a\r\nb" in CrLf and "ab" in Drop.
        const void* hit = std::memchr(pData + start, '\n', nLength - start);
        if (!hit) break;
        const size_t at = size_t(static_cast<const char*>(hit) - pData);
        out.append(pData + start, at - start);
        if (mode == LineEndMode::CrLf) out.append("\r\n", 2);
        start = at + 1;
    }
    out.append(pData + start, nLength - start);
}
