/*
 * Copies the template, replacing "%" plus a digit 1-9 or a capital A-Z with the argument at index
 * 0-8 or 9-34; "%C" therefore takes args[11], and an index at or past nArgs gives "?".
 */
#include "framework/FormatStrings.h"

CString FormatStrings(const char* pszTemplate, const char* const* args, int nArgs) {
    CString out;
    if (!pszTemplate) return out;
    for (const char* p = pszTemplate; *p;) {
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c == '%' && ((p[1] >= '1' && p[1] <= '9') || (p[1] >= 'A' && p[1] <= 'Z'))) {
            const int index = p[1] <= '9' ? p[1] - '1' : 9 + (p[1] - 'A');
            if (index < nArgs) {
                out += args[index];
            } else {
                out += '?';
            }
            p += 2;
        } else if (IsCp949LeadByte(c) && p[1]) {
            out.Append(p, 2);
            p += 2;
        } else {
            out += *p++;
        }
    }
    return out;
}
