#include "transfer/Base64.h"

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// 7-bit code -> 6-bit value; -1 for everything outside the alphabet, "=" included.
struct DecodeTable {
    signed char value[128];
    constexpr DecodeTable() : value() {
        for (int i = 0; i < 128; ++i) value[i] = -1;
        for (int i = 0; i < 26; ++i) {
            value['A' + i] = static_cast<signed char>(i);
            value['a' + i] = static_cast<signed char>(26 + i);
        }
        for (int i = 0; i < 10; ++i) value['0' + i] = static_cast<signed char>(52 + i);
        value[int('+')] = 62;
        value[int('/')] = 63;
    }
};
constexpr DecodeTable kTable;

int Lookup(char c) { return kTable.value[static_cast<unsigned char>(c) & 0x7F]; }

// The decoder's arithmetic works on values that may be -1: shifts are done on the two's
// complement bit pattern (left) and sign-extending (right), and only the low byte is kept.
char Byte(int v) { return static_cast<char>(static_cast<unsigned>(v) & 0xFFu); }
int Shl(int v, int n) { return static_cast<int>(static_cast<unsigned>(v) << n); }
int Sar(int v, int n) { return v >= 0 ? v >> n : ~(~v >> n); }

}  // namespace

int Base64DecodeLine(const char* pszLine, char** ppOut, int* pnOutLen) {
    if (!pszLine) return -1;
    const size_t len = std::strlen(pszLine);
    char* out = static_cast<char*>(std::calloc(len + 1, 1));
    *ppOut = out;
    if (!out) return -1;

    const size_t groups = len / 4;
    size_t n = 0;
    for (size_t g = 0; g < groups; ++g) {
        const char* q = pszLine + 4 * g;
        const int a = Lookup(q[0]), b = Lookup(q[1]), c = Lookup(q[2]), d = Lookup(q[3]);
        // Only the last group is read by its padding; "=" elsewhere decodes as -1.
        const bool last = g + 1 == groups;
        const int count = !last ? 3 : q[2] == '=' ? 1 : q[3] == '=' ? 2 : 3;
        out[n++] = Byte(Shl(a, 2) | Sar(b, 4));
        if (count > 1) out[n++] = Byte(Shl(b, 4) | Sar(c, 2));
        if (count > 2) out[n++] = Byte(Shl(c, 6) | d);
    }

    *pnOutLen = static_cast<int>(n);
    if (char* shrunk = static_cast<char*>(std::realloc(out, n + 1))) *ppOut = shrunk;
    return 0;
}

bool TryBase64DecodeText(const char* pszText, CString& strOut) {
    strOut.Empty();
    if (!pszText) return false;
    CString result;
    std::string line;
    const char* p = pszText;
    for (;;) {
        const char* end = std::strchr(p, '\n');
        const size_t n = end ? size_t(end - p) : std::strlen(p);
        line.assign(p, n);

        char* decoded = nullptr;
        int decodedLen = 0;
        if (Base64DecodeLine(line.c_str(), &decoded, &decodedLen) < 0) {
            std::free(decoded);
            return false;
        }
        result.Append(decoded, decodedLen);
        std::free(decoded);

        if (!end) break;
        p = end + 1;
    }
    strOut = result;
    return true;
}
