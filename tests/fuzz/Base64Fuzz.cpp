// The Base64 decoder of response header values. Any text decodes without reading or writing out
// of bounds, to exactly the bytes its groups and the last group's padding give; and any bytes,
// encoded in one line or in lines of any length, decode back to themselves.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "transfer/Base64.h"

namespace {

// Bytes that one line decodes to: three per group of four characters, fewer for a last group
// with "=" in its third or fourth place; a short tail is ignored.
size_t DecodedLength(const std::string& line) {
    const size_t groups = line.size() / 4;
    if (groups == 0) return 0;
    const char* last = line.data() + 4 * (groups - 1);
    return 3 * (groups - 1) + (last[2] == '=' ? 1 : last[3] == '=' ? 2 : 3);
}

std::string Encode(const std::string& bytes) {
    static const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = bytes.size() - i < 3 ? bytes.size() - i : 3;
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? uint8_t(bytes[i + k]) : 0);
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kAlphabet[(v >> (18 - 6 * k)) & 63] : '=';
    }
    return out;
}

void CheckAnyText(const std::string& input) {
    const std::string text = input.c_str();  // the decoder takes a C string: up to the first zero

    char* out = nullptr;
    int outLen = -1;
    FUZZ_CHECK(Base64DecodeLine(text.c_str(), &out, &outLen) == 0);
    FUZZ_CHECK(outLen >= 0 && size_t(outLen) == DecodedLength(text) && out[outLen] == '\0');
    std::free(out);

    size_t expected = 0;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        expected += DecodedLength(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    CString decoded;
    FUZZ_CHECK(TryBase64DecodeText(text.c_str(), decoded));
    FUZZ_CHECK(size_t(decoded.GetLength()) == expected);
}

void CheckRoundTrip(const std::string& bytes, size_t lineBytes) {
    const std::string encoded = Encode(bytes);
    char* out = nullptr;
    int outLen = -1;
    FUZZ_CHECK(Base64DecodeLine(encoded.c_str(), &out, &outLen) == 0);
    FUZZ_CHECK(std::string(out, size_t(outLen)) == bytes);
    std::free(out);

    // A header value may be split into lines, each encoded with its own padding.
    std::string lines;
    for (size_t i = 0; i < bytes.size(); i += lineBytes) {
        if (i) lines += '\n';
        lines += Encode(bytes.substr(i, lineBytes));
    }
    CString decoded;
    FUZZ_CHECK(TryBase64DecodeText(lines.c_str(), decoded));
    FUZZ_CHECK(decoded.str() == bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    CheckAnyText(input);
    if (size > 0) CheckRoundTrip(input.substr(1), size_t(uint8_t(input[0]) % 64) + 1);
    return 0;
}
