// While the library runs a modal loop, a watcher thread finds the message boxes of this process,
// records caption, text and icon of each in order of appearance, and answers them (or leaves
// them to a person). Other top-level dialogs (the library's own, the system's Save As dialog,
// also in other processes) are handed to the rules registered with OnWindow. The Wine tests and
// the command-line host both drive the library through it.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>
#include <deque>

enum class BoxIcon { None, Error, Warning, Information, Question };

struct WatchedWindow {
    HWND hwnd = nullptr;
    HWND owner = nullptr;
    DWORD processId = 0;
    bool isMessageBox = false;
    std::wstring className;
    std::wstring caption;
    std::wstring text;  // the message of a message box
    BoxIcon icon = BoxIcon::None;
    std::vector<int> buttons;  // the answer buttons a message box shows (IDOK, IDCANCEL, IDYES ...), by id
    int answer = 0;            // the button a message box was answered with (0: left to a person)
};

// The buttons of a box with MB_OK.
inline std::vector<int> OkButtonOnly() { return {IDOK}; }

// A default answer that answers nothing: boxes are recorded and wait for a person.
constexpr int kLeaveBoxesToUser = 0;

class BoxWatcher {
public:
    // Message boxes of this process are answered with defaultAnswer unless a queued answer is
    // waiting (kLeaveBoxesToUser: not answered). Watching starts at once and ends with the object.
    explicit BoxWatcher(int defaultAnswer = IDOK);
    ~BoxWatcher();
    BoxWatcher(const BoxWatcher&) = delete;
    BoxWatcher& operator=(const BoxWatcher&) = delete;

    // The next message boxes are answered with these buttons, in order.
    void QueueBoxAnswers(std::initializer_list<int> answers);

    // Runs on the watcher thread for each message box when it is found, before it is answered.
    void OnBox(std::function<void(const WatchedWindow&)> seen);

    // For a visible top-level window that is not one of our message boxes: the first rule whose
    // predicate accepts it runs its action once, on the watcher thread. With anyProcess the
    // rule also sees windows of other processes (for example a COM server's dialog).
    using Match = std::function<bool(const WatchedWindow&)>;
    using Action = std::function<void(HWND)>;
    void OnWindow(Match match, Action action, bool anyProcess = false);

    // Message boxes found so far, in order of appearance.
    std::vector<WatchedWindow> Boxes() const;
    // Windows handed to a rule so far, in order of appearance.
    std::vector<WatchedWindow> Windows() const;

    // Waits until at least n message boxes have been found (or n rule windows were seen).
    bool WaitForBoxes(size_t n, DWORD timeoutMs = 15000) const;
    bool WaitForWindows(size_t n, DWORD timeoutMs = 15000) const;

    // Readable dump of everything seen, for assertion messages.
    std::string Describe() const;

private:
    struct Rule {
        Match match;
        Action action;
        bool anyProcess;
    };

    void Loop();
    void Scan();
    void Handle(HWND hwnd);

    const int m_defaultAnswer;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    std::deque<int> m_queued;
    std::vector<Rule> m_rules;
    std::function<void(const WatchedWindow&)> m_boxSeen;
    std::vector<WatchedWindow> m_boxes;
    std::vector<WatchedWindow> m_windows;
    std::set<HWND> m_handled;
    bool m_stop = false;
    bool m_started = false;
    std::thread m_thread;
};

// UTF-16 text as UTF-8, for messages.
std::string ToUtf8(const std::wstring& text);
// CP949 (ANSI) bytes as UTF-16.
std::wstring FromAnsi(const char* text);

// Predicates for OnWindow.
BoxWatcher::Match WindowWithCaption(const std::wstring& caption);
BoxWatcher::Match WindowOfClass(const std::wstring& className);

// Actions for OnWindow.
void ClickButton(HWND dialog, int id);
