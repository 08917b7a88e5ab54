// The URL splitter. Any text: a split result is well formed, does not depend on blanks around the
// text or on the scheme's case, and splitting the URL put back together from it gives it again;
// a failure leaves the outputs alone. A URL put together from fuzzed parts splits into them.
#include <cstdint>
#include <string>

#include "framework/UrlSplit.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

struct Split {
    bool ok = false;
    UrlService service = UrlService::Unknown;
    CString server{"untouched"}, object{"untouched"};
    unsigned short port = 7;

    bool operator==(const Split& o) const {
        return ok == o.ok && service == o.service && server == o.server && object == o.object && port == o.port;
    }
};

Split SplitUrl(const std::string& url) {
    Split s;
    s.ok = AfxParseURL(url.c_str(), s.service, s.server, s.object, s.port);
    return s;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string SchemeOf(UrlService service) { return service == UrlService::Https ? "https" : "http"; }

void CheckWellFormed(const Split& s) {
    if (!s.ok) {
        FUZZ_CHECK(s.server == "untouched" && s.object == "untouched" && s.port == 7);
        return;
    }
    FUZZ_CHECK(s.service == UrlService::Http || s.service == UrlService::Https);
    FUZZ_CHECK(s.port != 0);
    const std::string& server = s.server.str();
    FUZZ_CHECK(!server.empty() && server.find_first_of("/?#@") == std::string::npos);
    const std::string& object = s.object.str();
    FUZZ_CHECK(!object.empty() && object[0] == '/');
    // Spaces of the path go out encoded; those of the query or fragment as they are.
    FUZZ_CHECK(object.substr(0, object.find_first_of("?#")).find(' ') == std::string::npos);
}

void CheckAnyText(const std::string& input) {
    const std::string text = input.c_str();  // a C string: up to the first zero
    const Split s = SplitUrl(text);
    CheckWellFormed(s);
    FUZZ_CHECK(SplitUrl(" \t\r\n" + text + "\n ") == s);

    size_t b = 0;
    while (b < text.size() && IsBlank(text[b])) ++b;
    std::string flipped = text;
    for (size_t i = b; i < flipped.size() && flipped[i] != ':'; ++i) {
        char& c = flipped[i];
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
        else if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    }
    FUZZ_CHECK(SplitUrl(flipped) == s);

    if (!s.ok) return;
    const std::string again =
        SchemeOf(s.service) + "://" + s.server.str() + ":" + std::to_string(s.port) + s.object.str();
    FUZZ_CHECK(SplitUrl(again) == s);
}

// A part without the bytes that would end it early (or zeros, which end the C string).
std::string PartWithout(FuzzInput& in, size_t maxBytes, const char* forbidden) {
    std::string part;
    for (char c : in.Text(maxBytes)) {
        if (c != '\0' && std::string(forbidden).find(c) == std::string::npos) part += c;
    }
    return part;
}

void CheckFromParts(FuzzInput& in) {
    static const char* const kSchemes[] = {"http", "https", "HTTP", "hTtPs"};
    const uint8_t scheme = in.Byte() % 4;
    const bool https = scheme % 2 == 1;
    std::string url = std::string(kSchemes[scheme]) + "://";
    if (in.Bit()) url += PartWithout(in, 16, "/?#@") + "@";
    const std::string host = PartWithout(in, 32, "/?#@:[] \t\r\n");
    if (host.empty()) return;
    url += host;
    unsigned port = https ? 443 : 80;
    if (in.Bit()) {
        port = in.Below(65535) + 1;
        const std::string digits = std::to_string(port);
        url += ":" + std::string(in.Below(6 - digits.size()), '0') + digits;  // leading zeros within five digits
    }
    const std::string rest = PartWithout(in, 64, "");
    if (!rest.empty() && std::string("/?#").find(rest[0]) == std::string::npos) return;
    if (!rest.empty() && IsBlank(rest.back())) return;  // trimmed with the whole text
    url += rest;

    std::string object = rest.empty() || rest[0] != '/' ? "/" : "";
    bool inPath = true;
    for (char c : rest) {
        if (c == '?' || c == '#') inPath = false;
        object += inPath && c == ' ' ? "%20" : std::string(1, c);
    }

    const Split s = SplitUrl(url);
    FUZZ_CHECK(s.ok);
    FUZZ_CHECK(s.service == (https ? UrlService::Https : UrlService::Http));
    FUZZ_CHECK(s.server == host.c_str());
    FUZZ_CHECK(s.port == port);
    FUZZ_CHECK(s.object == object.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    CheckAnyText(std::string(reinterpret_cast<const char*>(data), size));
    FuzzInput in(data, size);
    CheckFromParts(in);
    return 0;
}
