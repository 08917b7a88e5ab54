/*
 * Watches this process's windows on its own thread and saves each requested --snap picture as a
 * PNG. Loop lists the visible top-level windows every 20 ms and passes each one to Consider; other
 * code may call Consider from any thread. Consider works under one mutex: for each picture not yet
 * taken or failed, it checks the window's texts and progress bars, then captures the window and
 * writes the file. Outcomes copies the results under the same mutex, and the destructor stops and
 * joins the thread.
 */
#include "host/WindowSnapper.h"

#include <commctrl.h>

#include <chrono>
#include <fstream>

#include "host/PngImage.h"
#include "host/WindowPicture.h"
#include "host/support/BoxWatcher.h"

namespace {

constexpr DWORD kLookIntervalMs = 20;
// This bounds how long a progress bar's thread may take to answer, so a hung window cannot stall
// the search.
constexpr UINT kAskTimeoutMs = 500;

// The text as the window system holds it, without a message to a window that may be busy.
std::wstring HeldText(HWND hwnd) {
    // Texts longer than 1023 characters are cut, so a WHEN text lying beyond that point is never
    // found.
    wchar_t text[1024] = {};
    const int n = InternalGetWindowText(hwnd, text, 1024);
    return std::wstring(text, size_t(n > 0 ? n : 0));
}

struct Search {
    const std::wstring* text;
    int percent;
    bool textSeen;
    bool barReached;
};

BOOL CALLBACK LookAtChild(HWND child, LPARAM param) {
    Search& search = *reinterpret_cast<Search*>(param);
    if (HeldText(child).find(*search.text) != std::wstring::npos) search.textSeen = true;
    wchar_t name[64] = {};
    GetClassNameW(child, name, 64);
    // Worked example: a range of 0 to 200, a position of 60 and a percent of 30 give 60*100 = 6000
    // against 30*200 = 6000, so the bar counts as reached. The 64-bit products keep large ranges
    // from overflowing.
    if (search.percent >= 0 && lstrcmpiW(name, PROGRESS_CLASSW) == 0 && IsWindowVisible(child)) {
        DWORD_PTR position = 0;
        PBRANGE range = {};
        if (SendMessageTimeoutW(child, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range), SMTO_ABORTIFHUNG,
                                kAskTimeoutMs, nullptr) &&
            SendMessageTimeoutW(child, PBM_GETPOS, 0, 0, SMTO_ABORTIFHUNG, kAskTimeoutMs, &position) &&
            range.iHigh > range.iLow &&
            (long long)(int(position) - range.iLow) * 100 >= (long long)search.percent * (range.iHigh - range.iLow))
            search.barReached = true;
    }
    return TRUE;
}

bool Shows(HWND hwnd, const std::wstring& text, int percent) {
    // barReached starts out true when no percentage is asked for. The text may sit in the caption
    // or in any child, and the text and the bar may come from different children.
    Search search{&text, percent, HeldText(hwnd).find(text) != std::wstring::npos, percent < 0};
    EnumChildWindows(hwnd, &LookAtChild, reinterpret_cast<LPARAM>(&search));
    return search.textSeen && search.barReached;
}

std::string WritePicture(const WindowPixels& pixels, const std::string& file) {
    const std::string png = EncodePng(pixels.width, pixels.height, pixels.rgb);
    std::ofstream out(file, std::ios::binary);
    out.write(png.data(), std::streamsize(png.size()));
    // An empty PNG, from a size that did not match, also counts as a failed write.
    return out.good() && !png.empty() ? std::string() : "cannot write " + file;
}

BOOL CALLBACK CollectOwnWindows(HWND hwnd, LPARAM param) {
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    if (process == GetCurrentProcessId() && IsWindowVisible(hwnd))
        reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

}  // namespace

// m_texts runs parallel to m_outcomes, index for index. The thread starts only after both are
// filled, because Loop reads them.
CWindowSnapper::CWindowSnapper(const std::vector<HostSnap>& snaps) {
    for (const HostSnap& snap : snaps) {
        m_outcomes.push_back(Outcome{snap, false, std::string()});
        m_texts.push_back(FromAnsi(snap.text.c_str()));
    }
    if (!snaps.empty()) m_thread = std::thread([this] { Loop(); });
}

CWindowSnapper::~CWindowSnapper() {
    {
        // m_stop is set under the lock, and the thread is woken, so Loop's wait ends at once
        // instead of after its interval.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    if (m_thread.joinable()) m_thread.join();
}

void CWindowSnapper::Consider(HWND hwnd) {
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_outcomes.size(); ++i) {
        Outcome& outcome = m_outcomes[i];
        // A picture that failed to write keeps its problem and is not retried. A failed capture
        // leaves the picture wanted, so it is tried again. A single window can satisfy several
        // pictures in one call.
        if (outcome.taken || !outcome.problem.empty()) continue;
        if (!Shows(hwnd, m_texts[i], outcome.snap.percent)) continue;
        WindowPixels pixels;
        // A window that goes while it is read is tried again at its next showing.
        if (!CaptureWindow(hwnd, pixels)) continue;
        outcome.problem = WritePicture(pixels, outcome.snap.file);
        outcome.taken = outcome.problem.empty();
    }
}

std::vector<CWindowSnapper::Outcome> CWindowSnapper::Outcomes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_outcomes;
}

void CWindowSnapper::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_stop) {
        // The lock is let go before each scan because Consider takes the same non-recursive mutex
        // itself, and the box watcher's calls can run in between.
        lock.unlock();
        std::vector<HWND> windows;
        EnumWindows(&CollectOwnWindows, reinterpret_cast<LPARAM>(&windows));
        for (HWND hwnd : windows) Consider(hwnd);
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(kLookIntervalMs), [&] { return m_stop; });
    }
}
