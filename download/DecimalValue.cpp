#include "download/DecimalValue.h"

#include <climits>

long LeadingDecimal(const char* pszText) {
    if (!pszText) return 0;
    const char* p = pszText;
    while (*p == ' ' || *p == '\t' || *p == '\n' || *p == '\r' || *p == '\v' || *p == '\f') ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        if (value > (long long)LONG_MAX + 1) value = (long long)LONG_MAX + 1;
    }
    if (negative) return value > LONG_MAX ? LONG_MIN : -long(value);
    return value > LONG_MAX ? LONG_MAX : long(value);
}
