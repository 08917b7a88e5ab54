// The request engine against the reference service: what the server receives, TLS by port,
// response status and headers, status-line notifications, and a cancel during a slow answer.
#include <gtest/gtest.h>

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "ServiceClient.h"
#include "framework/Module.h"
#include "tests/support/BoxWatcher.h"
#include "tests/transfer/ProbeTransferDialog.h"

namespace {

struct Exchange {
    bool sent = false;
    CString status;
    std::vector<CString> statusTexts;
};

// Runs the download's request steps for url in a transfer dialog and reads the status code.
Exchange RunRequest(const std::string& url, const std::function<void(CProbeTransferDlg&)>& afterSend = {}) {
    CProbeTransferDlg dlg;
    dlg.m_strURL = url.c_str();
    Exchange result;
    dlg.m_body = [&](CProbeTransferDlg& d) {
        result.sent = d.RequestLikeTheDownload();
        if (result.sent) {
            result.status = d.QueryInfo(HTTP_QUERY_STATUS_CODE);
            if (afterSend) afterSend(d);
        }
        d.PostTransferDone(0);
    };
    EXPECT_EQ(dlg.DoModal(), IDOK) << url;
    result.statusTexts = dlg.StatusTexts();
    return result;
}

std::string ServiceHttpPortText() {
    const char* port = getenv("VX_SERVICE_HTTP_PORT");
    return port ? port : "";
}

CRecordedRequest OnlyRequest(const std::string& prefix) {
    const auto requests = ServiceRequests(prefix);
    EXPECT_EQ(requests.size(), 1u) << prefix;
    return requests.empty() ? CRecordedRequest() : requests.front();
}

}  // namespace

TEST(HttpRequest, GetIsHttp11AcceptsAnythingAndBypassesCaches) {
    ASSERT_FALSE(ServiceHttpUrl().empty());
    const Exchange ex = RunRequest(ServiceHttpUrl() + "/get/plain?status=200");
    ASSERT_TRUE(ex.sent);
    EXPECT_EQ(ex.status, "200");
    const CRecordedRequest r = OnlyRequest("/get/plain");
    EXPECT_EQ(r.strMethod, "GET");
    EXPECT_EQ(r.strVersion, "HTTP/1.1");
    EXPECT_EQ(r.strTarget, "/get/plain?status=200");
    EXPECT_EQ(r.Header("Accept"), "*/*");
    EXPECT_EQ(r.Header("Pragma"), "no-cache");
    EXPECT_EQ(r.Header("User-Agent"), AfxGetAppName());
    EXPECT_FALSE(r.bTls);
}

// The secure flags follow the port number, not the scheme.
TEST(HttpRequest, TlsExactlyOnPort443) {
    const std::string httpPort = ServiceHttpPortText();
    struct Case {
        std::string url;
        bool tls;
    } cases[] = {
        {"https://localhost/tls/https-default", true},
        {"http://localhost:443/tls/http-443", true},
        {"https://localhost:" + httpPort + "/tls/https-other-port", false},
        // Wine sends the address as the name: the service answers with a certificate for
        // another name, which the flags accept.
        {"https://127.0.0.1/tls/name-mismatch", true},
    };
    for (const Case& c : cases) {
        const Exchange ex = RunRequest(c.url);
        ASSERT_TRUE(ex.sent) << c.url;
        EXPECT_EQ(ex.status, "200") << c.url;
        const std::string path = c.url.substr(c.url.find("/tls/"));
        EXPECT_EQ(OnlyRequest(path).bTls, c.tls) << c.url;
    }
}

TEST(HttpRequest, StatusCodeOfAnyAnswerIsRead) {
    EXPECT_EQ(RunRequest(ServiceHttpUrl() + "/status/404?status=404").status, "404");
    EXPECT_EQ(RunRequest(ServiceHttpUrl() + "/status/206?status=206").status, "206");
}

TEST(HttpRequest, StatusLineFollowsTheConnectionNotifications) {
    const Exchange ex = RunRequest(ServiceHttpUrl() + "/notify/plain");
    ASSERT_TRUE(ex.sent);
    std::vector<std::wstring> texts;
    for (const CString& t : ex.statusTexts) texts.push_back(FromAnsi(t));
    const std::wstring connecting = L"요청하신 파일을 작성중입니다. 잠시만 기다리세요...";
    ASSERT_GE(texts.size(), 4u);
    EXPECT_EQ(texts[0], L"Resolving name: localhost");
    EXPECT_EQ(texts[1].rfind(L"Resolved name to ", 0), 0u) << ToUtf8(texts[1]);
    EXPECT_NE(std::find(texts.begin(), texts.end(), connecting), texts.end());

    const std::string target = ServiceHttpUrl() + "/notify/target";
    const Exchange redirected = RunRequest(ServiceHttpUrl() + "/notify/redirect?redirect=" + target);
    ASSERT_TRUE(redirected.sent);
    EXPECT_EQ(redirected.status, "200");
    bool sawRedirect = false;
    for (const CString& t : redirected.statusTexts) sawRedirect |= FromAnsi(t) == FromAnsi((target + " 에 재연결중...").c_str());
    EXPECT_TRUE(sawRedirect);
}

TEST(HttpRequest, GetHeaderDecodesOnlyUnderTheExactMarker) {
    struct Case {
        const char* query;
        const char* expected;
    } cases[] = {
        {"error_code_b64=%5B00%5D%20OK&encrypt=BASE64", "[00] OK"},
        {"error_code=W10wMF0%3D&encrypt=base64", "W10wMF0="},
        {"error_code=W10wMF0%3D&encrypt=", "W10wMF0="},
        {"error_code=W10wMF0%3D", "W10wMF0="},
    };
    int n = 0;
    for (const Case& c : cases) {
        CString value;
        const std::string url = ServiceHttpUrl() + "/header/" + std::to_string(n++) + "?" + c.query;
        RunRequest(url, [&](CProbeTransferDlg& d) { value = d.GetHeader("PEMU-Error-Code"); });
        EXPECT_EQ(value.str(), std::string(c.expected)) << c.query;
    }
}

TEST(HttpRequest, DecodedHeaderKeepsItsZeroBytes) {
    CString value;
    RunRequest(ServiceHttpUrl() + "/header/zero?error_code_b64=%C7%D1%00x&encrypt=BASE64",
               [&](CProbeTransferDlg& d) { value = d.GetHeader("PEMU-Error-Code"); });
    EXPECT_EQ(value.str(), std::string("\xC7\xD1\0x", 4));
}

TEST(HttpRequest, MissingHeaderIsEmptyWithoutLookingAtTheMarker) {
    CProbeTransferDlg dlg;
    dlg.m_strURL = (ServiceHttpUrl() + "/header/missing?encrypt=BASE64").c_str();
    CString value("unset");
    dlg.m_body = [&](CProbeTransferDlg& d) {
        if (d.RequestLikeTheDownload()) value = d.GetHeader("PEMU-Error-Code");
        d.PostTransferDone(0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(value.IsEmpty());
    const auto queried = dlg.QueriedHeaders();
    ASSERT_EQ(queried.size(), 1u);
    EXPECT_EQ(queried[0], "PEMU-Error-Code");
}

TEST(HttpRequest, CustomHeaderOf256BytesReadsAsAbsent) {
    CString v255, v256;
    RunRequest(ServiceHttpUrl() + "/header/long?header_len=X-Long-A:255&header_len=X-Long-B:256",
               [&](CProbeTransferDlg& d) {
                   v255 = d.QueryCustomHeader("X-Long-A");
                   v256 = d.QueryCustomHeader("X-Long-B");
               });
    EXPECT_EQ(v255.GetLength(), 255);
    EXPECT_TRUE(v256.IsEmpty());
}

// Under Wine, closing the handles does not interrupt a call that is waiting for the server:
// the send returns when the service answers; the dialog then ends silently with IDCANCEL.
TEST(HttpRequest, CancelDuringASlowAnswerEndsSilently) {
    BoxWatcher watcher;
    CProbeTransferDlg dlg;
    dlg.m_strURL = (ServiceHttpUrl() + "/cancel/slow?delay_ms=1500").c_str();
    HANDLE sending = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    watcher.OnWindow(WindowWithCaption(L"파일 암호화 다운로드"), [sending](HWND h) {
        WaitForSingleObject(sending, 10000);
        Sleep(200);  // let the worker enter the send
        ClickButton(h, IDCANCEL);
    });
    dlg.m_body = [&](CProbeTransferDlg& d) {
        if (!d.ParseUrl() || !d.OpenConnection() || d.m_bAbort || !d.OpenRequest()) return;
        SetEvent(sending);
        if (d.SendRequest()) d.QueryInfo(HTTP_QUERY_STATUS_CODE);
        if (d.m_bAbort) d.PostTransferDone(0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(dlg.m_bAbort);
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
    CloseHandle(sending);
}
