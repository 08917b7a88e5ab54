// WinINet under Wine reaches the reference service over plain HTTP and over TLS on port 443,
// with the test CA trusted in the prefix, and uploads to it as the upload dialog does: the
// ground the transfer tests stand on.
#include <gtest/gtest.h>
#include <windows.h>
#include <wininet.h>

#include <algorithm>
#include <string>

#include "ServiceClient.h"
#include "mxshim.h"
#include "tests/support/TestData.h"

namespace {

// The request flags of the transfer engine: plain, and TLS accepting a wrong name or date.
const DWORD kPlainFlags = 0x84400100;
const DWORD kSecureLenientFlags = 0x84C03100;
const DWORD kSecureStrictFlags = INTERNET_FLAG_SECURE | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;

class CHandle {
public:
    explicit CHandle(HINTERNET h = nullptr) : m_h(h) {}
    ~CHandle() {
        if (m_h) InternetCloseHandle(m_h);
    }
    CHandle& operator=(HINTERNET h) {
        if (m_h) InternetCloseHandle(m_h);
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

    CGet(const char* host, INTERNET_PORT port, const std::string& object, DWORD flags) {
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
        while (InternetReadFile(request, buf, sizeof buf, &n) && n > 0) strBody.append(buf, n);
    }

    // The custom header as the library reads it (256-byte buffer); error code in *error.
    std::string Custom(const char* name, DWORD* error = nullptr) {
        char buf[256] = {};
        lstrcpynA(buf, name, sizeof buf);
        DWORD len = sizeof buf;
        const BOOL ok = HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, buf, &len, nullptr);
        if (error) *error = ok ? 0 : GetLastError();
        return ok ? std::string(buf, len) : std::string();
    }
};

INTERNET_PORT HttpPort() {
    return static_cast<INTERNET_PORT>(atoi(getenv("VX_SERVICE_HTTP_PORT") ? getenv("VX_SERVICE_HTTP_PORT") : "0"));
}

class WinInetService : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_NE(0, HttpPort()) << "run through ctest: the service fixture gives the port"; }
};

TEST_F(WinInetService, ReachesTheServiceOverPlainHttp) {
    CGet get("localhost", HttpPort(), "/smoke/plain?size=5000&error_code=[00]%20ok", kPlainFlags);
    ASSERT_EQ(0u, get.dwError);
    EXPECT_EQ(200u, get.dwStatus);
    EXPECT_EQ("[00] ok", get.Custom("PEMU-Error-Code"));
    ASSERT_EQ(5000u, get.strBody.size());
    for (size_t i = 0; i < get.strBody.size(); ++i) ASSERT_EQ(static_cast<char>(i % 251), get.strBody[i]) << "at " << i;

    auto log = ServiceRequests("/smoke/plain");
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("GET", log[0].strMethod);
    EXPECT_EQ("HTTP/1.1", log[0].strVersion);
    EXPECT_EQ("*/*", log[0].Header("Accept"));
    EXPECT_FALSE(log[0].bTls);
    EXPECT_TRUE(log[0].bAnswered);
}

TEST_F(WinInetService, ReachesTheServiceOverTlsOn443WithTheTestCaTrusted) {
    struct Case {
        const char* host;
        DWORD flags;
        DWORD error;      // of HttpSendRequest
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

TEST_F(WinInetService, CustomHeaderOf256BytesDoesNotFitTheClientBuffer) {
    CGet get("localhost", HttpPort(), "/smoke/long?header_len=X-A:255&header_len=X-B:256", kPlainFlags);
    ASSERT_EQ(0u, get.dwError);
    DWORD error = 0;
    EXPECT_EQ(255u, get.Custom("X-A", &error).size());
    EXPECT_EQ(0u, error);
    EXPECT_EQ("", get.Custom("X-B", &error));
    EXPECT_EQ(static_cast<DWORD>(ERROR_INSUFFICIENT_BUFFER), error);
}

// The upload body as the client makes it: 1055-byte blocks, each encrypted on its own by the
// security module (with the test configuration's key, which the service shares).
std::string EncryptBlocks(const std::string& plain) {
    MX_HANDLE api = CL_InitAPI("service_wine_tests", nullptr);
    MX_HANDLE cms = api ? CL_InitCMSHandle(api) : nullptr;
    EXPECT_TRUE(cms);
    std::string body;
    for (size_t at = 0; cms && at < plain.size(); at += 1055) {
        char* out = nullptr;
        int outLen = 0;
        const int n = static_cast<int>(std::min<size_t>(1055, plain.size() - at));
        EXPECT_EQ(0, CL_Encrypt(cms, plain.data() + at, n, &out, &outLen));
        body.append(out, outLen);
        CL_Free(out);
    }
    if (api) CL_FinishAPI(api);
    return body;
}

TEST_F(WinInetService, UploadsAsTheUploadDialogDoes) {
    std::string plain(2500, '\0');
    for (size_t i = 0; i < plain.size(); ++i) plain[i] = static_cast<char>(i * 13 + i / 1055);
    const std::string body = EncryptBlocks(plain);
    ASSERT_EQ(2 * 1056 + 400u, body.size());

    // The request description as extra headers, the announced length, one write per block.
    const std::string description = "FILE_NAME:한글.txt\nCOMPRESS_YN:N";
    CHandle session(InternetOpenA("service_wine_tests", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    CHandle connect(InternetConnectA(session, "localhost", HttpPort(), nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0));
    CHandle request(HttpOpenRequestA(connect, "POST", "/upload/smoke?check_ms=100", nullptr, nullptr, nullptr,
                                     INTERNET_FLAG_NO_CACHE_WRITE, 0));
    ASSERT_TRUE(request);
    INTERNET_BUFFERSA buffers = {};
    buffers.dwStructSize = sizeof buffers;
    buffers.lpcszHeader = description.c_str();
    buffers.dwHeadersLength = static_cast<DWORD>(description.size());
    buffers.dwBufferTotal = static_cast<DWORD>(body.size());
    ASSERT_TRUE(HttpSendRequestExA(request, &buffers, nullptr, 0, 0)) << GetLastError();
    for (size_t at = 0; at < body.size(); at += 1056) {
        DWORD written = 0;
        const DWORD n = static_cast<DWORD>(std::min<size_t>(1056, body.size() - at));
        ASSERT_TRUE(InternetWriteFile(request, body.data() + at, n, &written)) << GetLastError();
        ASSERT_EQ(n, written);
    }
    ASSERT_TRUE(HttpEndRequestA(request, nullptr, 0, 0)) << GetLastError();
    char result[256] = "PEMU-Error-Code";
    DWORD length = sizeof result;
    ASSERT_TRUE(HttpQueryInfoA(request, HTTP_QUERY_CUSTOM, result, &length, nullptr)) << GetLastError();
    EXPECT_EQ("[00] upload checked, 2500 bytes", std::string(result, length));

    auto log = ServiceRequests("/upload/smoke");
    ASSERT_EQ(1u, log.size());
    EXPECT_EQ("한글.txt", log[0].Header("FILE_NAME"));  // CP949 bytes, as the host's code page has them
    EXPECT_EQ("N", log[0].Header("COMPRESS_YN"));
    EXPECT_EQ(static_cast<int64_t>(body.size()), log[0].nAnnounced);
    EXPECT_EQ(body.size(), log[0].nBodyLength);
    EXPECT_EQ(3u, log[0].nBlocks);
    EXPECT_TRUE(log[0].bDecryptOk);
    ASSERT_EQ(1u, log[0].stored.size());
    // The file keeps the name's CP949 bytes, which Wine cannot open by name under a UTF-8 locale:
    // its digest tells what was stored.
    const std::string stored = log[0].stored[0].first;
    EXPECT_EQ("/한글.txt", stored.substr(stored.rfind('/')));
    EXPECT_EQ(Sha256Hex(plain), log[0].stored[0].second);
}

}  // namespace
