// WinINet under Wine reaches the reference service over plain HTTP and over TLS on port 443,
// with the test CA trusted in the prefix: the ground the transfer tests stand on.
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <string>

#include "ServiceClient.h"

namespace {

// The request flags of the transfer engine: plain, and TLS accepting a wrong name or date.
const DWORD kPlainFlags = 0x84400100;
const DWORD kSecureLenientFlags = 0x84C03100;
const DWORD kSecureStrictFlags = INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

class CHandle {
public:
    explicit CHandle(HINTERNET h = nullptr) : m_h(h) {}
    ~CHandle()
    {
        if (m_h)
            InternetCloseHandle(m_h);
    }
    CHandle& operator=(HINTERNET h)
    {
        if (m_h)
            InternetCloseHandle(m_h);
        m_h = h;
        return *this;
    }
    operator HINTERNET() const { return m_h; }

private:
    HINTERNET m_h;
};

// One GET made the way the library makes it; keeps the request open for header queries.
struct CGet {
    CHandle session, connect, request;
    DWORD dwError = 0;
    DWORD dwStatus = 0;
    std::string strBody;

    CGet(const char* host, INTERNET_PORT port, const std::string& object, DWORD flags)
    {
        static const char* accept[] = {"*/*", nullptr};
        session = InternetOpenA("service_wine_tests", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
        connect = InternetConnectA(session, host, port, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 1);
        request = HttpOpenRequestA(connect, nullptr, object.c_str(), "HTTP/1.1", nullptr, accept, flags, 1);
        if (!request || !HttpSendRequestA(request, nullptr, 0, nullptr, 0)) {
            dwError = GetLastError();
            return;
        }
        DWORD size = sizeof dwStatus;
        HttpQueryInfoA(request, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &dwStatus, &size, nullptr);
        char buf[1616];
        DWORD n = 0;
        while (InternetReadFile(request, buf, sizeof buf, &n) && n > 0)
            strBody.append(buf, n);
    }

    // The custom header as the library reads it (256-byte buffer); error code in *error.
    std::string Custom(const char* name, DWORD* error = nullptr)
    {
        char buf[256] = {};
        lstrcpynA(buf, name, sizeof buf);
        DWORD len = sizeof buf;
        const BOOL ok = HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, buf, &len, nullptr);
        if (error)
            *error = ok ? 0 : GetLastError();
        return ok ? std::string(buf, len) : std::string();
    }
};

INTERNET_PORT HttpPort()
{
    return static_cast<INTERNET_PORT>(atoi(getenv("VX_SERVICE_HTTP_PORT") ? getenv("VX_SERVICE_HTTP_PORT") : "0"));
}

class WinInetService : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(0, HttpPort()) << "run through ctest: the service fixture gives the port"; }
};

TEST_F(WinInetService, ReachesTheServiceOverPlainHttp)
{
    CGet get("localhost", HttpPort(), "/smoke/plain?size=5000&error_code=[00]%20ok", kPlainFlags);
    ASSERT_EQ(0u, get.dwError);
    EXPECT_EQ(200u, get.dwStatus);
    EXPECT_EQ("[00] ok", get.Custom("PEMU-Error-Code"));
    ASSERT_EQ(5000u, get.strBody.size());
    for (size_t i = 0; i < get.strBody.size(); ++i)
        ASSERT_EQ(static_cast<char>(i % 251), get.strBody[i]) << "at " << i;

    auto log = ServiceRequests("/smoke/plain");
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("GET", log[0].strMethod);
    EXPECT_EQ("HTTP/1.1", log[0].strVersion);
    EXPECT_EQ("*/*", log[0].Header("Accept"));
    EXPECT_FALSE(log[0].bTls);
    EXPECT_TRUE(log[0].bAnswered);
}

TEST_F(WinInetService, ReachesTheServiceOverTlsOn443WithTheTestCaTrusted)
{
    struct Case {
        const char* host;
        DWORD flags;
        DWORD error;     // of HttpSendRequest
        const char* sni;  // server name the service saw
    } cases[] = {
        {"localhost", kSecureStrictFlags, 0, "localhost"},  // CA trusted, name matches
        {"localhost", kSecureLenientFlags, 0, "localhost"},
        // Any other name (Wine sends the address as the name): the service presents its
        // certificate for "wrong.example", refused by strict flags, accepted by the library's.
        {"127.0.0.1", kSecureStrictFlags, ERROR_INTERNET_SEC_CERT_CN_INVALID, ""},
        {"127.0.0.1", kSecureLenientFlags, 0, "127.0.0.1"},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string path = "/smoke/tls/" + std::to_string(++n);
        SCOPED_TRACE(path + " " + c.host);
        CGet get(c.host, INTERNET_DEFAULT_HTTPS_PORT, path + "?error_code=tls", c.flags);
        ASSERT_EQ(c.error, get.dwError);
        auto log = ServiceRequests(path);
        if (c.error) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        EXPECT_EQ("tls", get.Custom("PEMU-Error-Code"));
        ASSERT_EQ(1u, log.size());
        EXPECT_TRUE(log[0].bTls);
        EXPECT_EQ(443, log[0].nPort);
        EXPECT_EQ(c.sni, log[0].strServerName);
    }
}

TEST_F(WinInetService, CustomHeaderOf256BytesDoesNotFitTheClientBuffer)
{
    CGet get("localhost", HttpPort(), "/smoke/long?header_len=X-A:255&header_len=X-B:256", kPlainFlags);
    ASSERT_EQ(0u, get.dwError);
    DWORD error = 0;
    EXPECT_EQ(255u, get.Custom("X-A", &error).size());
    EXPECT_EQ(0u, error);
    EXPECT_EQ("", get.Custom("X-B", &error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), error);
}

}  // namespace
