// Numbers in response texts (status code, declared length) read as the Windows C runtime's atol
// does, into its 32-bit long: leading blanks, an optional sign, then the digits up to the first
// other character; 0 when there are none. Out-of-range values saturate instead of wrapping.
// Platform-neutral.
#pragma once

#include <cstdint>

int32_t LeadingDecimal(const char* pszText);
