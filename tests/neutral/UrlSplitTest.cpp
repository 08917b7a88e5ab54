/*
 * Checks AfxParseURL against a table of URLs, each giving the expected result and, on success, the
 * server, object, port and service. The outputs start at marker values, so a field the parser
 * never wrote shows up as a mismatch. A failing parse must leave the server untouched. The cases
 * cover default and explicit ports, user info, surrounding blanks, and rejected schemes, hosts and
 * ports, plus a null URL.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/UrlSplit.h"

namespace {

struct UrlCase {
    const char* url;
    bool ok;
    const char* server;
    const char* object;
    unsigned short port;
    UrlService service;
};

// Lets gtest name a failing case by its URL instead of dumping the struct's bytes.
void PrintTo(const UrlCase& c, std::ostream* os) { *os << '"' << c.url << '"'; }

class UrlSplit : public ::testing::TestWithParam<UrlCase> {};

TEST_P(UrlSplit, GivesServerObjectAndPort) {
    const UrlCase& c = GetParam();
    UrlService service = UrlService::Unknown;
    // The "unchanged" marker is what a failed parse is checked against.
    CString server("unchanged"), object("unchanged");
    // No case expects port 1, so a port left unwritten can't pass.
    unsigned short port = 1;
    ASSERT_EQ(AfxParseURL(c.url, service, server, object, port), c.ok) << c.url;
    if (!c.ok) {
        EXPECT_EQ(server, "unchanged");
        return;
    }
    EXPECT_EQ(server, c.server) << c.url;
    EXPECT_EQ(object, c.object) << c.url;
    EXPECT_EQ(port, c.port) << c.url;
    EXPECT_EQ(service, c.service) << c.url;
}

// One-letter aliases keep each table row on one line.
constexpr auto H = UrlService::Http;
constexpr auto S = UrlService::Https;
constexpr auto U = UrlService::Unknown;

INSTANTIATE_TEST_SUITE_P(
    Urls, UrlSplit,
    ::testing::Values(UrlCase{"http://host/path/f.txt", true, "host", "/path/f.txt", 80, H},
                      UrlCase{"https://host/a?b=1&c=/d", true, "host", "/a?b=1&c=/d", 443, S},
                      UrlCase{"http://host", true, "host", "/", 80, H},
                      UrlCase{"http://host?q=1", true, "host", "/?q=1", 80, H},
                      UrlCase{"HTTP://Host.Example:8080/X", true, "Host.Example", "/X", 8080, H},
                      UrlCase{"https://localhost:8443/f", true, "localhost", "/f", 8443, S},
                      UrlCase{"http://localhost:443/f", true, "localhost", "/f", 443, H},
                      UrlCase{"http://user:pw@host:81/x", true, "host", "/x", 81, H},
                      UrlCase{"http://127.0.0.1:65535/", true, "127.0.0.1", "/", 65535, H},
                      UrlCase{"  http://host/a b?c d  ", true, "host", "/a%20b?c d", 80, H},
                      UrlCase{"host/path", false, "", "", 0, U}, UrlCase{"ftp://host/x", false, "", "", 0, U},
                      UrlCase{"http://", false, "", "", 0, U}, UrlCase{"http:///x", false, "", "", 0, U},
                      UrlCase{"http://:80/x", false, "", "", 0, U}, UrlCase{"http://host:/x", false, "", "", 0, U},
                      UrlCase{"http://host:0/x", false, "", "", 0, U},
                      UrlCase{"http://host:65536/x", false, "", "", 0, U},
                      UrlCase{"http://host:8a/x", false, "", "", 0, U}, UrlCase{"", false, "", "", 0, U}));

// Only the result is checked, so the outputs need no starting values.
TEST(UrlSplitNull, NullFails) {
    UrlService service;
    CString server, object;
    unsigned short port;
    EXPECT_FALSE(AfxParseURL(nullptr, service, server, object, port));
}

}  // namespace
