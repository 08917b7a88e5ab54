/*
 * Splits a URL, trimmed of surrounding blanks, into service, host, port and object. The scheme
 * prefix is matched case-insensitively, and the authority runs to the first '/', '?' or '#'. User
 * info is dropped, and a bracketed host keeps its brackets. The outputs are written only after
 * every check passes, so a false return leaves them as they were.
 */
#include "framework/UrlSplit.h"

#include <cstring>
#include <string>

namespace {

bool StartsWithNoCase(const std::string& s, const char* prefix) {
    const size_t n = std::strlen(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// Only spaces before the first '?' or '#' are encoded: "/a b?c d" becomes "/a%20b?c d".
std::string EncodePathSpaces(const std::string& object) {
    std::string out;
    out.reserve(object.size());
    bool inPath = true;
    for (char c : object) {
        if (c == '?' || c == '#') inPath = false;
        if (inPath && c == ' ') {
            out += "%20";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

bool AfxParseURL(const char* pszURL, UrlService& service, CString& strServer, CString& strObject,
                 unsigned short& nPort) {
    if (!pszURL) return false;
    std::string url(pszURL);
    size_t b = 0, e = url.size();
    while (b < e && IsBlank(url[b])) ++b;
    while (e > b && IsBlank(url[e - 1])) --e;
    url = url.substr(b, e - b);

    UrlService svc;
    unsigned short defaultPort;
    size_t pos;
    if (StartsWithNoCase(url, "http://")) {
        svc = UrlService::Http;
        defaultPort = kDefaultHttpPort;
        pos = 7;
    } else if (StartsWithNoCase(url, "https://")) {
        svc = UrlService::Https;
        defaultPort = kDefaultHttpsPort;
        pos = 8;
    } else {
        return false;
    }

    const size_t authorityEnd = url.find_first_of("/?#", pos);
    std::string authority = url.substr(pos, authorityEnd == std::string::npos ? std::string::npos : authorityEnd - pos);
    std::string rest = authorityEnd == std::string::npos ? std::string() : url.substr(authorityEnd);

    // rfind takes the last '@', so "u@x:p@host:81" leaves "host:81".
    const size_t at = authority.rfind('@');
    if (at != std::string::npos) authority.erase(0, at + 1);

    std::string host = authority;
    std::string portText;
    bool hasPort = false;
    // A bracketed literal such as "[::1]:8080" keeps "[::1]" as the host and "8080" as the port
    // text; any character after ']' other than ':' fails.
    if (!authority.empty() && authority[0] == '[') {
        const size_t close = authority.find(']');
        if (close == std::string::npos) return false;
        host = authority.substr(0, close + 1);
        if (close + 1 < authority.size()) {
            if (authority[close + 1] != ':') return false;
            hasPort = true;
            portText = authority.substr(close + 2);
        }
    } else {
        // Without brackets the first ':' splits host from port, so "h:1:2" gives the port text
        // "1:2", which then fails the digit check.
        const size_t colon = authority.find(':');
        if (colon != std::string::npos) {
            host = authority.substr(0, colon);
            hasPort = true;
            portText = authority.substr(colon + 1);
        }
    }
    if (host.empty()) return false;

    unsigned long port = defaultPort;
    if (hasPort) {
        // A limit of five digits keeps the sum far from overflow before the range check: "080"
        // gives 80, while "0" and "70000" fail.
        if (portText.empty() || portText.size() > 5) return false;
        port = 0;
        for (char c : portText) {
            if (c < '0' || c > '9') return false;
            port = port * 10 + unsigned(c - '0');
        }
        if (port == 0 || port > 65535) return false;
    }

    std::string object;
    if (rest.empty() || rest[0] != '/') object = "/";
    object += rest;

    service = svc;
    strServer = CString(host);
    strObject = CString(EncodePathSpaces(object));
    nPort = static_cast<unsigned short>(port);
    return true;
}
