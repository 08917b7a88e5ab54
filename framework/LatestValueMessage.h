// A value that a thread hands to a window's thread with a message when only the newest one counts
// (a bar position, the percentage in a caption). The sender never waits for the window's thread
// to repaint, and a value handed on while an earlier one still waits there replaces it without
// another message: however fast the values come, the window repaints at most once per message
// it gets. Messages the sender sends to that window afterwards still come after it
// (SendNotifyMessage keeps the order of sent messages); on the window's own thread the handler
// runs at once.
#pragma once

#include <windows.h>

#include <atomic>

class CLatestValueMessage {
public:
    explicit CLatestValueMessage(UINT nMessage) : m_nMessage(nMessage) {}
    CLatestValueMessage(const CLatestValueMessage&) = delete;
    CLatestValueMessage& operator=(const CLatestValueMessage&) = delete;

    void Hand(HWND hWnd, int nValue) {
        m_nValue.store(nValue);
        if (m_bQueued.exchange(true)) return;  // the waiting message will take this value
        if (!::SendNotifyMessageA(hWnd, m_nMessage, 0, 0)) m_bQueued.store(false);
    }
    // In the message's handler, on the window's thread: the newest value.
    int Take() {
        m_bQueued.store(false);
        return m_nValue.load();
    }

private:
    const UINT m_nMessage;
    std::atomic<int> m_nValue{0};
    std::atomic<bool> m_bQueued{false};
};
