/*
 * Cuts text to at most nMaxBytes without splitting a CP949 double-byte character.
 */
#include "standins/excelconv/ErrorText.h"

#include "framework/CString.h"

std::string ClipCp949(const std::string& text, size_t nMaxBytes)
{
    size_t nKept = 0;
    while (nKept < text.size()) {
        // A lead byte in the last position counts as a single byte.
        const bool bDouble = IsCp949LeadByte(static_cast<unsigned char>(text[nKept])) && nKept + 1 < text.size();
        const size_t nStep = bDouble ? 2 : 1;
        if (nKept + nStep > nMaxBytes)
            break;
        nKept += nStep;
    }
    return text.substr(0, nKept);
}
