/*
 * Shortens URLs and header values for the trace, working on raw bytes without any system call.
 */
#include "transfer/TraceText.h"

std::string UrlWithoutQuery(const std::string& url) {
    const size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut);
}

std::string TraceSafeText(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    // Input is cut at 255 bytes before escaping, so output can reach 1020 bytes when every byte is
    // a control byte.
    for (size_t i = 0; i < text.size() && i < 255; ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 || c == 0x7F) {
            out += "\\x";
            out += hex[c >> 4];
            out += hex[c & 15];
        } else {
            out += char(c);
        }
    }
    return out;
}
