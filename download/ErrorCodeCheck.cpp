/*
 * Judges the result-code value by fixed character positions only.
 */
#include "download/ErrorCodeCheck.h"

#include <cstring>

ErrorCodeVerdict JudgeErrorCode(const char* pszValue) {
    const size_t length = pszValue ? std::strlen(pszValue) : 0;
    if (length < 4) return ErrorCodeVerdict::RejectedSilently;
    // Any value of four or more characters with "00" at indexes 1-2 is accepted, for example
    // "X00Y". Only values of nine or more can carry "ERROR" at index 4.
    if (pszValue[1] == '0' && pszValue[2] == '0') return ErrorCodeVerdict::Accepted;
    if (length < 9) return ErrorCodeVerdict::RejectedSilently;
    if (std::strncmp(pszValue + 4, "ERROR", 5) == 0) return ErrorCodeVerdict::RejectedShowValue;
    return ErrorCodeVerdict::RejectedShowGeneric;
}
