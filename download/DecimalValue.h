// Numbers in response texts (status code, declared length) read as the C runtime's atol does:
// leading blanks, an optional sign, then the digits up to the first other character; 0 when there
// are none. Out-of-range values saturate instead of wrapping. Platform-neutral.
#pragma once

long LeadingDecimal(const char* pszText);
