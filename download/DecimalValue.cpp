/*
 * Reads a leading decimal as atol does. The magnitude is clamped to 2^31 while digits accumulate,
 * so a long run of digits cannot overflow.
 */
#include "download/DecimalValue.h"

int32_t LeadingDecimal(const char* pszText) {
    if (!pszText) return 0;
    const char* p = pszText;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    constexpr int64_t kLimit = int64_t(INT32_MAX) + 1;
    int64_t value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > kLimit) value = kLimit;
    }
    // Negating the clamp 2147483648 gives INT32_MIN exactly, while a positive 2147483648 is cut to
    // INT32_MAX.
    if (negative) return int32_t(-value);
    return value > INT32_MAX ? INT32_MAX : int32_t(value);
}
