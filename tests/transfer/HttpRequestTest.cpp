// The request engine against the reference service: what the server receives, TLS by port,
// response status and headers, status-line notifications, a cancel during a slow answer, the
// POST request of the upload, and every failure as the user sees it (the text the dialog shows
// when the transfer ends).
#include <gtest/gtest.h>

#include <winsock2.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>

#include "ServiceClient.h"
#include "framework/Module.h"
#include "host/support/LibraryDialogs.h"
#include "tests/support/BoxWatcher.h"
#include "tests/transfer/ProbeTransferDialog.h"

namespace {

struct Exchange {
    bool sent = false;
    CString status;
    std::vector<CString> statusTexts;
};

// Runs the download's request steps for url in a transfer dialog and reads the status code. A
// failure box would mean a step failed: it is answered (so the test fails instead of waiting for
// it) and reported.
Exchange RunRequest(const std::string& url, const std::function<void(CProbeTransferDlg&)>& afterSend = {}) {
    BoxWatcher watcher;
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
    EXPECT_TRUE(watcher.Boxes().empty()) << url << "\n" << watcher.Describe();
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

// The probe with the upload's request and the connection handles opened up as well.
class CRequestProbe : public CProbeTransferDlg {
public:
    using CHttpFileTransfer::m_hConnect;
    using CHttpFileTransfer::m_hSession;
    using CHttpFileTransfer::OpenPostRequest;
};

// Replaces one function that this program imports for the life of the object, through the
// program's import table (the library is linked into the program). It is how a platform call
// that cannot be made to fail here for real (InternetOpen, the status callback registration)
// fails for a test; everything else stays the real WinINet.
class CImportReplacement {
public:
    CImportReplacement(const char* pszDll, const char* pszFunction, void* pReplacement) {
        const auto base = reinterpret_cast<const BYTE*>(GetModuleHandleW(nullptr));
        const auto dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
        const auto nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
        const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        for (auto desc = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + dir.VirtualAddress);
             dir.VirtualAddress && desc->Name; ++desc) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + desc->Name), pszDll) != 0) continue;
            auto names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + desc->OriginalFirstThunk);
            auto slots = reinterpret_cast<IMAGE_THUNK_DATA*>(const_cast<BYTE*>(base) + desc->FirstThunk);
            for (; names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (lstrcmpA(reinterpret_cast<const char*>(byName->Name), pszFunction) != 0) continue;
                m_ppSlot = reinterpret_cast<void**>(&slots->u1.Function);
                m_pOriginal = *m_ppSlot;
                Write(pReplacement);
                return;
            }
        }
    }
    ~CImportReplacement() {
        if (m_ppSlot) Write(m_pOriginal);
    }
    CImportReplacement(const CImportReplacement&) = delete;
    CImportReplacement& operator=(const CImportReplacement&) = delete;

    bool IsActive() const { return m_ppSlot != nullptr; }
    void* Original() const { return m_pOriginal; }

private:
    void Write(void* pFunction) {
        DWORD dwOld = 0;
        VirtualProtect(m_ppSlot, sizeof(void*), PAGE_READWRITE, &dwOld);
        *m_ppSlot = pFunction;
        VirtualProtect(m_ppSlot, sizeof(void*), dwOld, &dwOld);
    }

    void** m_ppSlot = nullptr;
    void* m_pOriginal = nullptr;
};

HINTERNET WINAPI InternetOpenOutOfMemory(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
}

// Refuses a callback; taking one away (as closing the handles does) still reaches WinINet.
std::atomic<INTERNET_STATUS_CALLBACK(WINAPI*)(HINTERNET, INTERNET_STATUS_CALLBACK)> g_pRealSetStatusCallback{nullptr};
INTERNET_STATUS_CALLBACK WINAPI SetStatusCallbackRefused(HINTERNET hInternet, INTERNET_STATUS_CALLBACK pCallback) {
    if (!pCallback) return g_pRealSetStatusCallback.load()(hInternet, pCallback);
    SetLastError(ERROR_INTERNET_INTERNAL_ERROR);
    return INTERNET_INVALID_STATUS_CALLBACK;
}

// The error WinINet gives for a request opened on no connection.
std::wstring RequestWithoutConnectionError() {
    SetLastError(0);
    if (HINTERNET h = HttpOpenRequestA(nullptr, "GET", "/", nullptr, nullptr, nullptr, 0, 0)) InternetCloseHandle(h);
    return std::to_wstring(GetLastError());
}

// A port of this machine where nothing listens: taken from the system and given back at once.
unsigned short ClosedPort() {
    WSADATA wsa;
    WSAStartup(MAKEWORD(2, 2), &wsa);
    SOCKET s = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    int length = sizeof(address);
    unsigned short port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&address), &length) == 0) {
        port = ntohs(address.sin_port);
    }
    closesocket(s);
    WSACleanup();
    return port;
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
    for (const CString& t : redirected.statusTexts)
        sawRedirect |= FromAnsi(t) == FromAnsi((target + " 에 재연결중...").c_str());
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
// the send returns when the service answers; the dialog then ends silently with IDCANCEL. The
// cancel comes once the service has the request, so the worker is inside the send.
TEST(HttpRequest, CancelDuringASlowAnswerEndsSilently) {
    BoxWatcher watcher;
    CProbeTransferDlg dlg;
    const std::string path =
        "/cancel/slow-" + std::to_string(GetCurrentProcessId()) + "-" + std::to_string(GetTickCount());
    dlg.m_strURL = (ServiceHttpUrl() + path + "?delay_ms=1500").c_str();
    std::atomic<bool> received{false};
    watcher.OnWindow(IsTransferDialog, [path, &received](HWND h) {
        for (const DWORD start = GetTickCount(); !received && GetTickCount() - start < 60000; Sleep(10)) {
            received = !ServiceRequests(path).empty();
        }
        ClickButton(h, IDCANCEL);
    });
    dlg.m_body = [&](CProbeTransferDlg& d) {
        if (!d.ParseUrl() || !d.OpenConnection() || d.m_bAbort || !d.OpenRequest()) return;
        if (d.SendRequest()) d.QueryInfo(HTTP_QUERY_STATUS_CODE);
        if (d.m_bAbort) d.PostTransferDone(0);
    };
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(received) << "the service never got the request";
    EXPECT_TRUE(dlg.m_bAbort);
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
}

// Each failure of the request steps ends the transfer with its own text, shown once by the
// dialog in the library's failure box; the dialog ends with IDCANCEL.
TEST(HttpRequest, FailuresEndTheTransferWithTheirText) {
    const std::string refusedUrl = "http://localhost:" + std::to_string(ClosedPort()) + "/refused";
    const std::wstring noConnection = RequestWithoutConnectionError();
    struct Case {
        const char* name;
        std::string url;
        const char* dll;  // an import replaced for the case, or null
        const char* function;
        void* replacement;
        std::function<void(CRequestProbe&)> body;
        std::wstring text;
    } cases[] = {
        {"refused connection", refusedUrl, nullptr, nullptr, nullptr,
         [](CRequestProbe& d) { d.RequestLikeTheDownload(); }, L"서버에 연결하지 못했습니다. [12029]"},
        // A response without the asked-for header: the text carries no code.
        {"status query", ServiceHttpUrl() + "/fail/query", nullptr, nullptr, nullptr,
         [](CRequestProbe& d) {
             if (d.RequestLikeTheDownload()) {
                 EXPECT_TRUE(d.QueryInfo(HTTP_QUERY_LOCATION).IsEmpty());
             }
         },
         L"서버에서 잘못된 응답코드를 반환하였습니다"},
        {"session", ServiceHttpUrl() + "/fail/session", "wininet.dll", "InternetOpenA",
         reinterpret_cast<void*>(&InternetOpenOutOfMemory), [](CRequestProbe& d) { d.RequestLikeTheDownload(); },
         L"파일 다운로드를 시도중에 에러가 발생하였습니다, Error:8"},
        {"status callback", ServiceHttpUrl() + "/fail/callback", "wininet.dll", "InternetSetStatusCallbackA",
         reinterpret_cast<void*>(&SetStatusCallbackRefused), [](CRequestProbe& d) { d.RequestLikeTheDownload(); },
         L"파일 다운로드를 시도중에 에러가 발생하였습니다, Error:12004"},
        // Requests opened without a connection: WinINet refuses the missing handle.
        {"GET request", ServiceHttpUrl() + "/fail/get", nullptr, nullptr, nullptr,
         [](CRequestProbe& d) {
             if (d.ParseUrl()) d.OpenRequest();
         },
         L"서버에 연결하지 못했습니다. [" + noConnection + L"]"},
        {"POST request", ServiceHttpUrl() + "/fail/post", nullptr, nullptr, nullptr,
         [](CRequestProbe& d) {
             if (d.ParseUrl()) d.OpenPostRequest();
         },
         L"서버에서 잘못된 HTTP 응답코드를 반환하였습니다. [" + noConnection + L"]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<CImportReplacement> pReplacement;
        if (c.dll) {
            pReplacement = std::make_unique<CImportReplacement>(c.dll, c.function, c.replacement);
            ASSERT_TRUE(pReplacement->IsActive());
            g_pRealSetStatusCallback =
                reinterpret_cast<INTERNET_STATUS_CALLBACK(WINAPI*)(HINTERNET, INTERNET_STATUS_CALLBACK)>(
                    pReplacement->Original());
        }
        BoxWatcher watcher;
        CRequestProbe dlg;
        dlg.m_strURL = c.url.c_str();
        HWND hwndDialog = nullptr;
        dlg.m_body = [&](CProbeTransferDlg& d) {
            hwndDialog = d.m_hWnd;
            c.body(static_cast<CRequestProbe&>(d));
            if (d.m_strError.IsEmpty()) d.PostTransferDone(0);  // nothing failed: end, and the test says so
        };
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        pReplacement.reset();
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
        EXPECT_EQ(ToUtf8(boxes[0].text), ToUtf8(c.text));
        EXPECT_EQ(boxes[0].caption, L"에러");
        EXPECT_EQ(boxes[0].icon, BoxIcon::Error);
        EXPECT_EQ(boxes[0].buttons, OkButtonOnly());
        EXPECT_EQ(boxes[0].owner, hwndDialog);
    }
}

// The upload's request: POST with WinINet's default version, no accept types, only "do not
// cache" (so no Pragma), never TLS whatever the port, and context 0, so that the engine hears no
// notifications for it.
TEST(HttpRequest, PostRequestShape) {
    CRequestProbe dlg;
    dlg.m_strURL = (ServiceHttpUrl() + "/post/shape?status=200").c_str();
    BOOL opened = FALSE, sent = FALSE;
    DWORD_PTR context = 1;
    DWORD contextSize = sizeof(context);
    BOOL contextRead = FALSE;
    dlg.m_body = [&](CProbeTransferDlg& probe) {
        auto& d = static_cast<CRequestProbe&>(probe);
        if (d.ParseUrl() && d.OpenConnection()) opened = d.OpenPostRequest();
        if (opened) {
            contextRead = InternetQueryOptionA(d.m_hRequest, INTERNET_OPTION_CONTEXT_VALUE, &context, &contextSize);
            sent = HttpSendRequestA(d.m_hRequest, nullptr, 0, nullptr, 0);
        }
        d.PostTransferDone(0);
    };
    ASSERT_EQ(dlg.DoModal(), IDOK);
    ASSERT_TRUE(opened);
    EXPECT_TRUE(sent) << GetLastError();
    ASSERT_TRUE(contextRead);
    EXPECT_EQ(context, 0u);
    EXPECT_TRUE(dlg.StatusTexts().empty()) << ToUtf8(FromAnsi(dlg.StatusTexts().front()));
    const CRecordedRequest r = OnlyRequest("/post/shape");
    EXPECT_EQ(r.strMethod, "POST");
    EXPECT_EQ(r.strVersion, "HTTP/1.1");
    EXPECT_EQ(r.strTarget, "/post/shape?status=200");
    EXPECT_FALSE(r.HasHeader("Pragma"));
    EXPECT_FALSE(r.HasHeader("Accept"));
    EXPECT_EQ(r.Header("User-Agent"), AfxGetAppName());
    EXPECT_FALSE(r.bTls);
}

// On port 443 the GET request is a TLS request; the POST request is not (WinINet names the
// request's URL by its secure flag).
TEST(HttpRequest, PostRequestIsNeverSecure) {
    std::string getUrl, postUrl;
    for (const bool post : {false, true}) {
        CRequestProbe dlg;
        dlg.m_strURL = (ServiceHttpsUrl() + "/secure").c_str();
        std::string& url = post ? postUrl : getUrl;
        dlg.m_body = [&](CProbeTransferDlg& probe) {
            auto& d = static_cast<CRequestProbe&>(probe);
            if (d.ParseUrl() && d.OpenConnection() && (post ? d.OpenPostRequest() : d.OpenRequest())) {
                char text[512] = {};
                DWORD size = sizeof(text);
                if (InternetQueryOptionA(d.m_hRequest, INTERNET_OPTION_URL, text, &size)) url = text;
            }
            d.PostTransferDone(0);
        };
        ASSERT_EQ(dlg.DoModal(), IDOK);
    }
    EXPECT_EQ(getUrl.rfind("https://localhost", 0), 0u) << getUrl;
    EXPECT_EQ(postUrl.rfind("http://localhost", 0), 0u) << postUrl;
}
