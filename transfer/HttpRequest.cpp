// The WinINet client layer of the transfer dialogs: URL split, session and connection, GET and
// POST requests, response status and headers, status-line notifications, handle closing.
// Every call is synchronous; a cancel closes the handles from the dialog thread.
#include "framework/Module.h"
#include "framework/UrlSplit.h"
#include "resources/resource.h"
#include "transfer/Base64.h"
#include "transfer/HttpFileTransfer.h"
#include "transfer/TraceText.h"

namespace {

constexpr DWORD kQueryBufferSize = 256;
constexpr char kHeaderEncryptMarker[] = "PEMU_HEADER_ENCRYPT";
constexpr char kBase64Marker[] = "BASE64";

// The secure flags depend on the port number alone: 443 means TLS, whatever the scheme, and a
// certificate whose name or date does not match is accepted. No request is ever cached.
constexpr DWORD kGetFlagsPlain =
    INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE | INTERNET_FLAG_KEEP_CONNECTION | INTERNET_FLAG_PRAGMA_NOCACHE;
constexpr DWORD kGetFlagsSecure = kGetFlagsPlain | INTERNET_FLAG_SECURE | INTERNET_FLAG_IGNORE_CERT_CN_INVALID |
                                  INTERNET_FLAG_IGNORE_CERT_DATE_INVALID;
static_assert(kGetFlagsPlain == 0x84400100, "GET flags");
static_assert(kGetFlagsSecure == 0x84C03100, "secure GET flags");

}  // namespace

BOOL CHttpFileTransfer::ParseUrl() {
    UrlService service;
    if (AfxParseURL(m_strURL, service, m_strServer, m_strObject, m_nPort)) return TRUE;
    m_strURL = "http://" + m_strURL;
    if (AfxParseURL(m_strURL, service, m_strServer, m_strObject, m_nPort)) return TRUE;
    MessageBoxA(m_hWnd, "잘못된 요청 URL입니다.", "에러", MB_OK | MB_ICONERROR);
    EndDialog(IDCANCEL);
    return FALSE;
}

BOOL CHttpFileTransfer::OpenConnection() {
    m_hSession = InternetOpenA(AfxGetAppName(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0);
    if (!m_hSession) {
        FailWithCode(IDS_DOWNLOAD_START_FAILED, GetLastError());
        return FALSE;
    }
    if (m_bAbort) {
        PostTransferDone(0);
        return TRUE;
    }
    if (InternetSetStatusCallbackA(m_hSession, StatusCallback) == INTERNET_INVALID_STATUS_CALLBACK) {
        FailWithCode(IDS_DOWNLOAD_START_FAILED, GetLastError());
        return FALSE;
    }
    if (m_bAbort) {
        PostTransferDone(0);
        return TRUE;
    }
    m_trace.Line("connect server=%s port=%u", m_strServer.GetString(), unsigned(m_nPort));
    m_hConnect = InternetConnectA(m_hSession, m_strServer, m_nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0,
                                  reinterpret_cast<DWORD_PTR>(this));
    if (!m_hConnect) {
        FailWithCode(IDS_CONNECT_FAILED, GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CHttpFileTransfer::OpenRequest() {
    static LPCSTR acceptTypes[] = {"*/*", nullptr};
    const DWORD flags = m_nPort == INTERNET_DEFAULT_HTTPS_PORT ? kGetFlagsSecure : kGetFlagsPlain;
    m_hRequest = HttpOpenRequestA(m_hConnect, nullptr, m_strObject, "HTTP/1.1", nullptr, acceptTypes, flags,
                                  reinterpret_cast<DWORD_PTR>(this));
    if (!m_hRequest) {
        FailWithCode(IDS_CONNECT_FAILED, GetLastError());
        return FALSE;
    }
    return TRUE;
}

BOOL CHttpFileTransfer::SendRequest() {
    m_trace.Line("request GET %s", UrlWithoutQuery(m_strObject.str()).c_str());
    if (!HttpSendRequestA(m_hRequest, nullptr, 0, nullptr, 0)) {
        FailWithCode(IDS_CONNECT_FAILED, GetLastError());
        return FALSE;
    }
    m_trace.Line("answered");
    return TRUE;
}

BOOL CHttpFileTransfer::OpenPostRequest() {
    // The upload's request carries no secure flag, whatever the port, and no callbacks.
    m_hRequest =
        HttpOpenRequestA(m_hConnect, "POST", m_strObject, nullptr, nullptr, nullptr, INTERNET_FLAG_NO_CACHE_WRITE, 0);
    if (!m_hRequest) {
        FailWithCode(IDS_BAD_HTTP_STATUS, GetLastError());
        return FALSE;
    }
    return TRUE;
}

CString CHttpFileTransfer::QueryInfo(DWORD dwInfoLevel) {
    char buffer[kQueryBufferSize] = {};
    DWORD length = kQueryBufferSize;
    if (!HttpQueryInfoA(m_hRequest, dwInfoLevel, buffer, &length, nullptr)) {
        FailWithCode(IDS_BAD_STATUS_QUERY, GetLastError());
        return CString();
    }
    if (dwInfoLevel == HTTP_QUERY_STATUS_CODE) m_trace.Line("status %s", buffer);
    return CString(buffer, int(length < kQueryBufferSize ? length : kQueryBufferSize - 1));
}

CString CHttpFileTransfer::QueryCustomHeader(LPCSTR pszName) {
    // The name goes in and the value comes out through the same buffer; a value that does not
    // fit (256 bytes or more) fails and reads as absent.
    char buffer[kQueryBufferSize] = {};
    lstrcpynA(buffer, pszName ? pszName : "", kQueryBufferSize);
    DWORD length = kQueryBufferSize;
    if (!HttpQueryInfoA(m_hRequest, HTTP_QUERY_CUSTOM, buffer, &length, nullptr)) {
        m_trace.Line("header %s absent", pszName ? pszName : "");
        return CString();
    }
    const CString value(buffer, int(length < kQueryBufferSize ? length : kQueryBufferSize - 1));
    m_trace.Line("header %s: %s", pszName ? pszName : "", TraceSafeText(value.str()).c_str());
    return value;
}

CString CHttpFileTransfer::GetHeader(LPCSTR pszName) {
    const CString value = QueryCustomHeader(pszName);
    if (value.IsEmpty()) return CString();
    const CString marker = QueryCustomHeader(kHeaderEncryptMarker);
    if (!marker.IsEmpty() && marker.Compare(kBase64Marker) == 0) return Base64DecodeText(value);
    return value;
}

void CHttpFileTransfer::CloseHandles() {
    // No notification may reach this object once its handles are being closed: the dialog
    // object can be gone before WinINet would deliver one.
    if (HINTERNET session = m_hSession.Get()) InternetSetStatusCallbackA(session, nullptr);
    m_hRequest.Close();
    m_hConnect.Close();
    m_hSession.Close();
}

void CHttpFileTransfer::ForgetIdleConnections() {
    // A request closed before its exchange ended (a cancel in the middle of a body, an answer
    // left unread) can still go back to the process's keep-alive pool: the next request would
    // then be written into an unfinished POST body or read the rest of an old answer as its own.
    // So every transfer starts on a connection of its own; it costs a connect per transfer.
    // The option has the pool emptied (elsewhere it only re-reads the proxy settings).
    InternetSetOptionA(nullptr, INTERNET_OPTION_SETTINGS_CHANGED, nullptr, 0);
}

void CALLBACK CHttpFileTransfer::StatusCallback(HINTERNET hInternet, DWORD_PTR dwContext, DWORD dwStatus, LPVOID pInfo,
                                                DWORD dwInfoLength) {
    if (dwContext)
        reinterpret_cast<CHttpFileTransfer*>(dwContext)->OnStatusCallback(hInternet, dwStatus, pInfo, dwInfoLength);
}

void CHttpFileTransfer::OnStatusCallback(HINTERNET, DWORD dwStatus, LPVOID pInfo, DWORD dwInfoLength) {
    auto infoText = [&] {
        return pInfo ? CString(static_cast<const char*>(pInfo),
                               int(strnlen(static_cast<const char*>(pInfo), dwInfoLength)))
                     : CString();
    };
    switch (dwStatus) {
        case INTERNET_STATUS_RESOLVING_NAME: SetStatusTextFormat(IDS_RESOLVING_NAME, infoText()); break;
        case INTERNET_STATUS_NAME_RESOLVED: SetStatusTextFormat(IDS_RESOLVED_NAME, infoText()); break;
        case INTERNET_STATUS_CONNECTING_TO_SERVER: SetStatusTextId(IDS_CONNECTING); break;
        case INTERNET_STATUS_CONNECTED_TO_SERVER: SetStatusTextId(IDS_CONNECTED); break;
        case INTERNET_STATUS_REDIRECT: SetStatusTextFormat(IDS_REDIRECTING, infoText()); break;
        default: break;
    }
}
