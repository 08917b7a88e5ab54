/*
 * Reads the service's location from the environment and makes one-off WinINet requests to it,
 * mainly to fetch its request log. Each request owns its session, connection and request handles,
 * which close in reverse order when the call returns.
 */
#include "ServiceClient.h"

#include <windows.h>
#include <wininet.h>

#include <cstdlib>

namespace {

// Owns one handle and closes it at scope exit. Copies are deleted so no handle is closed twice.
struct CInternetHandle {
    HINTERNET h;
    explicit CInternetHandle(HINTERNET handle) : h(handle) {}
    ~CInternetHandle() {
        if (h) InternetCloseHandle(h);
    }
    CInternetHandle(const CInternetHandle&) = delete;
    CInternetHandle& operator=(const CInternetHandle&) = delete;
};

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

}  // namespace

std::string ServiceHttpUrl() { return Env("VX_SERVICE_HTTP"); }

std::string ServiceHttpsUrl() { return Env("VX_SERVICE_HTTPS"); }

std::string ServiceRootDir() {
    // Maps the Unix folder onto Wine's Z: drive, e.g. /srv/vx becomes Z:\srv\vx. An unset root
    // gives Z: alone.
    std::string path = "Z:" + Env("VX_SERVICE_ROOT");
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
    return path;
}

bool ServiceRequest(const char* verb, const std::string& url, std::string& body, unsigned long* status) {
    URL_COMPONENTSA parts = {};
    char host[256] = {}, path[2048] = {};
    parts.dwStructSize = sizeof parts;
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof host;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = sizeof path;
    if (!InternetCrackUrlA(url.c_str(), 0, 0, &parts)) return false;
    CInternetHandle session(InternetOpenA("varnex-test", INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    CInternetHandle connect(
        session.h ? InternetConnectA(session.h, host, parts.nPort, nullptr, nullptr, INTERNET_SERVICE_HTTP, 0, 0)
                  : nullptr);
    DWORD flags = INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE;
    // An https URL adds the secure flag. The port is the one in the URL, or the scheme's default.
    if (parts.nScheme == INTERNET_SCHEME_HTTPS) flags |= INTERNET_FLAG_SECURE;
    CInternetHandle request(connect.h ? HttpOpenRequestA(connect.h, verb, path, nullptr, nullptr, nullptr, flags, 0)
                                      : nullptr);
    if (!request.h || !HttpSendRequestA(request.h, nullptr, 0, nullptr, 0)) return false;
    if (status) {
        DWORD code = 0, size = sizeof code;
        // A failed query leaves code at 0, which is then the status reported.
        HttpQueryInfoA(request.h, HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &code, &size, nullptr);
        *status = code;
    }
    body.clear();
    char buf[4096];
    DWORD n = 0;
    while (InternetReadFile(request.h, buf, sizeof buf, &n) && n > 0) body.append(buf, n);
    return true;
}

std::vector<CRecordedRequest> ServiceRequests(const std::string& prefix) {
    std::vector<CRecordedRequest> out;
    std::string text;
    // A failed request gives an empty list, the same as a log with no matching entries.
    if (ServiceRequest("GET", ServiceHttpUrl() + "/__requests?prefix=" + prefix, text)) ParseRequestLog(text, out);
    return out;
}
