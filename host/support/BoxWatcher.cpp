#include "host/support/BoxWatcher.h"

#include <algorithm>
#include <chrono>
#include <sstream>

namespace {

constexpr int kMessageTextId = 0xFFFF;
constexpr DWORD kScanIntervalMs = 5;

std::wstring ClassOf(HWND hwnd) {
    wchar_t name[256] = {};
    GetClassNameW(hwnd, name, 256);
    return name;
}

// The caption as the window system holds it, without a message to the window: the watcher looks
// at every visible window of the prefix, and a window whose thread is busy or blocked (another
// test's, another process's) must not stop it.
std::wstring TextOf(HWND hwnd) {
    wchar_t text[1024] = {};
    const int n = InternalGetWindowText(hwnd, text, 1024);
    return std::wstring(text, size_t(n > 0 ? n : 0));
}

// A message box is a dialog whose only controls are its text, its icon and its answer
// buttons. (Our own dialogs' unnamed statics also have the id 0xFFFF, but they have further
// controls, and the message box's window carries no module handle to tell it by.)
bool IsMessageBox(HWND hwnd) {
    if (!GetDlgItem(hwnd, kMessageTextId)) return false;
    for (HWND child = GetWindow(hwnd, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        const bool answerButton = id >= IDOK && id <= 11;
        const bool textOrIcon = id == kMessageTextId || id == 0x14 || id == 0x440;
        if (!answerButton && !textOrIcon) return false;
    }
    return true;
}

struct KnownIcon {
    HICON handle;
    BoxIcon icon;
};

// The system's shared icons, loaded once by the constructor before the watcher thread runs:
// loading a resource takes the loader lock in Wine, and a box shown from a library's entry
// point holds that lock until it is answered.
const std::vector<KnownIcon>& KnownIcons() {
    static const std::vector<KnownIcon> icons = {{LoadIconW(nullptr, MAKEINTRESOURCEW(32513)), BoxIcon::Error},
                                                 {LoadIconW(nullptr, MAKEINTRESOURCEW(32515)), BoxIcon::Warning},
                                                 {LoadIconW(nullptr, MAKEINTRESOURCEW(32516)), BoxIcon::Information},
                                                 {LoadIconW(nullptr, MAKEINTRESOURCEW(32514)), BoxIcon::Question}};
    return icons;
}

BoxIcon IconOf(HWND box) {
    struct Search {
        static BOOL CALLBACK Child(HWND child, LPARAM param) {
            if ((GetWindowLongW(child, GWL_STYLE) & SS_TYPEMASK) != SS_ICON) return TRUE;
            const HICON icon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0));
            if (!icon) return TRUE;
            for (const KnownIcon& k : KnownIcons()) {
                if (icon == k.handle) {
                    *reinterpret_cast<BoxIcon*>(param) = k.icon;
                    return FALSE;
                }
            }
            return TRUE;
        }
    };
    BoxIcon found = BoxIcon::None;
    EnumChildWindows(box, &Search::Child, reinterpret_cast<LPARAM>(&found));
    return found;
}

BOOL CALLBACK CollectVisible(HWND hwnd, LPARAM param) {
    if (IsWindowVisible(hwnd)) reinterpret_cast<std::vector<HWND>*>(param)->push_back(hwnd);
    return TRUE;
}

// A message box keeps the buttons of every type as children and hides those its type does not
// show: only the shown ones count.
std::vector<int> ShownButtons(HWND box) {
    std::vector<int> ids;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        const int id = GetDlgCtrlID(child);
        if (id >= IDOK && id <= 11 && (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE)) ids.push_back(id);
    }
    std::sort(ids.begin(), ids.end());
    return ids;
}

int PickButton(const std::vector<int>& shown, int wanted) {
    // Answer with the wanted button when the box shows it; otherwise with what it offers.
    for (int id : {wanted, IDOK, IDCANCEL, IDYES, IDNO}) {
        if (std::find(shown.begin(), shown.end(), id) != shown.end()) return id;
    }
    return wanted;
}

const char* ButtonName(int id) {
    switch (id) {
        case IDOK: return "OK";
        case IDCANCEL: return "Cancel";
        case IDABORT: return "Abort";
        case IDRETRY: return "Retry";
        case IDIGNORE: return "Ignore";
        case IDYES: return "Yes";
        case IDNO: return "No";
        default: return "other";
    }
}

const char* IconName(BoxIcon icon) {
    switch (icon) {
        case BoxIcon::Error: return "error";
        case BoxIcon::Warning: return "warning";
        case BoxIcon::Information: return "information";
        case BoxIcon::Question: return "question";
        default: return "none";
    }
}

}  // namespace

std::string ToUtf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), nullptr, 0, nullptr, nullptr);
    std::string s(size_t(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), int(text.size()), &s[0], n, nullptr, nullptr);
    return s;
}

std::wstring FromAnsi(const char* text) {
    if (!text || !*text) return std::wstring();
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring s(size_t(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, &s[0], n);
    s.resize(size_t(n - 1));
    return s;
}

BoxWatcher::BoxWatcher(int defaultAnswer) : m_defaultAnswer(defaultAnswer) {
    KnownIcons();
    m_thread = std::thread([this] { Loop(); });
    // Returns only once the thread runs: a thread that is still starting needs the loader lock,
    // which code under test may hold while its box waits for an answer (a library's entry point).
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [&] { return m_started; });
}

BoxWatcher::~BoxWatcher() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

void BoxWatcher::QueueBoxAnswers(std::initializer_list<int> answers) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_queued.insert(m_queued.end(), answers.begin(), answers.end());
}

void BoxWatcher::OnBox(std::function<void(const WatchedWindow&)> seen) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_boxSeen = std::move(seen);
}

void BoxWatcher::OnWindow(Match match, Action action, bool anyProcess) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_rules.push_back(Rule{std::move(match), std::move(action), anyProcess});
}

std::vector<WatchedWindow> BoxWatcher::Boxes() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_boxes;
}

std::vector<WatchedWindow> BoxWatcher::Windows() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_windows;
}

bool BoxWatcher::WaitForBoxes(size_t n, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_boxes.size() >= n; });
}

bool BoxWatcher::WaitForWindows(size_t n, DWORD timeoutMs) const {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_windows.size() >= n; });
}

std::string BoxWatcher::Describe() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::ostringstream out;
    out << m_boxes.size() << " message box(es):";
    for (const WatchedWindow& b : m_boxes) {
        out << "\n  [" << ToUtf8(b.caption) << "] \"" << ToUtf8(b.text) << "\" icon=" << IconName(b.icon)
            << " buttons=";
        for (size_t i = 0; i < b.buttons.size(); ++i) out << (i ? "," : "") << ButtonName(b.buttons[i]);
        out << " answer=" << b.answer;
    }
    out << "\n" << m_windows.size() << " other window(s):";
    for (const WatchedWindow& w : m_windows) out << "\n  [" << ToUtf8(w.caption) << "] class " << ToUtf8(w.className);
    return out.str();
}

void BoxWatcher::Loop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    m_started = true;
    m_changed.notify_all();
    while (!m_stop) {
        lock.unlock();
        Scan();
        lock.lock();
        m_changed.wait_for(lock, std::chrono::milliseconds(kScanIntervalMs), [&] { return m_stop; });
    }
}

void BoxWatcher::Scan() {
    std::vector<HWND> windows;
    EnumWindows(&CollectVisible, reinterpret_cast<LPARAM>(&windows));

    {
        // Forget windows that are gone, so that a reused handle counts as a new window.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (auto it = m_handled.begin(); it != m_handled.end();) {
            it = IsWindow(*it) ? std::next(it) : m_handled.erase(it);
        }
    }
    for (HWND hwnd : windows) Handle(hwnd);
}

void BoxWatcher::Handle(HWND hwnd) {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_handled.count(hwnd)) return;
    }
    WatchedWindow w;
    w.hwnd = hwnd;
    GetWindowThreadProcessId(hwnd, &w.processId);
    const bool ours = w.processId == GetCurrentProcessId();
    w.className = ClassOf(hwnd);
    w.owner = GetWindow(hwnd, GW_OWNER);
    w.isMessageBox = ours && w.className == L"#32770" && IsMessageBox(hwnd);

    if (w.isMessageBox) {
        w.caption = TextOf(hwnd);
        wchar_t text[4096] = {};
        GetDlgItemTextW(hwnd, kMessageTextId, text, 4096);
        w.text = text;
        w.icon = IconOf(hwnd);
        w.buttons = ShownButtons(hwnd);
        int wanted;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wanted = m_queued.empty() ? m_defaultAnswer : m_queued.front();
            if (!m_queued.empty()) m_queued.pop_front();
        }
        w.answer = wanted == kLeaveBoxesToUser ? 0 : PickButton(w.buttons, wanted);
        std::function<void(const WatchedWindow&)> seen;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_handled.insert(hwnd);
            m_boxes.push_back(w);
            seen = m_boxSeen;
        }
        if (seen) seen(w);
        if (w.answer)
            PostMessageW(hwnd, WM_COMMAND, MAKEWPARAM(w.answer, BN_CLICKED),
                         reinterpret_cast<LPARAM>(GetDlgItem(hwnd, w.answer)));
        m_changed.notify_all();
        return;
    }

    w.caption = TextOf(hwnd);
    Action action;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Rule& rule : m_rules) {
            if ((ours || rule.anyProcess) && rule.match(w)) {
                action = rule.action;
                break;
            }
        }
        if (!action) return;
        m_handled.insert(hwnd);
        m_windows.push_back(w);
    }
    action(hwnd);
    m_changed.notify_all();
}

BoxWatcher::Match WindowWithCaption(const std::wstring& caption) {
    return [caption](const WatchedWindow& w) { return w.caption == caption; };
}

BoxWatcher::Match WindowOfClass(const std::wstring& className) {
    return [className](const WatchedWindow& w) { return w.className == className; };
}

void ClickButton(HWND dialog, int id) {
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), reinterpret_cast<LPARAM>(GetDlgItem(dialog, id)));
}
