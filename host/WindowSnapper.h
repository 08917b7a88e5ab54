// The pictures a command asked for (--snap): a thread looks at the windows of this process and
// takes each picture the first time a window shows its text (and, when asked, a progress bar at
// the given percentage). Message boxes are handed in by the box watcher before it answers them,
// so that a box is taken while it is still there.
#pragma once

#include <windows.h>

#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/HostCommandLine.h"

class CWindowSnapper {
public:
    explicit CWindowSnapper(const std::vector<HostSnap>& snaps);
    ~CWindowSnapper();
    CWindowSnapper(const CWindowSnapper&) = delete;
    CWindowSnapper& operator=(const CWindowSnapper&) = delete;

    // Takes every picture still wanted that this window shows now. Any thread.
    void Consider(HWND hwnd);

    struct Outcome {
        HostSnap snap;
        bool taken = false;
        std::string problem;  // when taken is false: empty (never seen) or why it failed
    };
    std::vector<Outcome> Outcomes() const;

private:
    void Loop();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<Outcome> m_outcomes;
    std::vector<std::wstring> m_texts;  // each snap's text, as window texts are read
    bool m_stop = false;
    std::thread m_thread;
};
