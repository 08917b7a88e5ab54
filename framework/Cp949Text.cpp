/*
 * Steps one character at a time, two bytes after a lead byte, and stops before the first one that
 * would exceed nMaxBytes.
 */
#include "framework/Cp949Text.h"

#include "framework/CString.h"

std::string ClipCp949(const std::string& text, size_t nMaxBytes) {
    size_t kept = 0;
    while (kept < text.size()) {
        const bool twoBytes = IsCp949LeadByte(static_cast<unsigned char>(text[kept])) && kept + 1 < text.size();
        const size_t step = twoBytes ? 2 : 1;
        if (kept + step > nMaxBytes) break;
        kept += step;
    }
    return text.substr(0, kept);
}
