// What the transfer benchmark programs share: a clock, the process's peak working set, the parts
// of a URL, and a transfer dialog that counts the changes of its own caption.
#pragma once

#include <windows.h>
#include <psapi.h>
#include <wininet.h>

#include <string>

inline double Now() {
    LARGE_INTEGER f, t;
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&t);
    return double(t.QuadPart) / double(f.QuadPart);
}

inline SIZE_T PeakWorkingSet() {
    PROCESS_MEMORY_COUNTERS pmc = {};
    pmc.cb = sizeof(pmc);
    GetProcessMemoryInfo(GetCurrentProcess(), &pmc, sizeof(pmc));
    return pmc.PeakWorkingSetSize;
}

inline double FileBytes(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return double(data.nFileSizeLow) + double(data.nFileSizeHigh) * 4294967296.0;
}

struct CUrlParts {
    std::string host, object;
    INTERNET_PORT port = 0;
};

inline bool CrackUrl(const std::string& url, CUrlParts* pParts) {
    URL_COMPONENTSA parts = {};
    char host[256] = {}, object[2048] = {};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = sizeof(host);
    parts.lpszUrlPath = object;
    parts.dwUrlPathLength = sizeof(object);
    if (!InternetCrackUrlA(url.c_str(), 0, 0, &parts)) return false;
    pParts->host = host;
    pParts->object = object;  // the path with its query (no separate extra-info buffer asked for)
    pParts->port = parts.nPort;
    return true;
}

// A transfer dialog that counts the caption sets it receives: the progress display retitles the
// dialog on every change of the whole percentage, so a transfer should cause about a hundred.
template <class TDialog>
class CCaptionCounting : public TDialog {
public:
    unsigned CaptionChanges() const { return m_nCaptionChanges; }

protected:
    bool OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* pResult) override {
        if (message == WM_SETTEXT) ++m_nCaptionChanges;
        return TDialog::OnWndMsg(message, wParam, lParam, pResult);
    }

private:
    unsigned m_nCaptionChanges = 0;
};
