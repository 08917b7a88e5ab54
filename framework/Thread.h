// Worker thread object: created suspended by AfxBeginThread when asked, resumed by its owner,
// and, with auto-delete cleared, joined and deleted by its owner after the thread has ended.
#pragma once

#include <windows.h>

#include "framework/Owners.h"

typedef UINT (*ThreadProcFn)(LPVOID);

class CWinThread {
public:
    CWinThread(ThreadProcFn pfnThreadProc, LPVOID pParam);
    ~CWinThread();
    CWinThread(const CWinThread&) = delete;
    CWinThread& operator=(const CWinThread&) = delete;

    DWORD ResumeThread() { return ::ResumeThread(m_hThread); }
    BOOL SetThreadPriority(int nPriority) { return ::SetThreadPriority(m_hThread, nPriority); }

    CKernelHandle m_hThread;
    DWORD m_nThreadID = 0;
    // When set (the default), the object deletes itself when its thread ends.
    BOOL m_bAutoDelete = TRUE;

private:
    friend CWinThread* AfxBeginThread(ThreadProcFn, LPVOID, int, UINT, DWORD, LPSECURITY_ATTRIBUTES);
    static unsigned __stdcall Entry(void* pThis);

    ThreadProcFn m_pfnThreadProc;
    LPVOID m_pThreadParams;
};

// Starts pfnThreadProc(pParam) on a new thread; with CREATE_SUSPENDED in dwCreateFlags it waits
// for ResumeThread. Returns null when the thread cannot be created.
CWinThread* AfxBeginThread(ThreadProcFn pfnThreadProc, LPVOID pParam, int nPriority = THREAD_PRIORITY_NORMAL,
                           UINT nStackSize = 0, DWORD dwCreateFlags = 0,
                           LPSECURITY_ATTRIBUTES lpSecurityAttrs = nullptr);

// Waits without time limit for hThread to end while dispatching the messages that other threads
// send to this one. A thread that owns windows joins this way: the thread it waits for may still
// send to those windows (status texts, progress, boxes they own), and a plain wait would leave
// both threads waiting for each other. Posted messages stay queued for the modal loop.
void JoinDispatchingSentMessages(HANDLE hThread);
