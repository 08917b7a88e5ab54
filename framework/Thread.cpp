#include "framework/Thread.h"

#include <process.h>

#include <new>

CWinThread::CWinThread(ThreadProcFn pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() = default;

unsigned __stdcall CWinThread::Entry(void* pThis) {
    CWinThread* self = static_cast<CWinThread*>(pThis);
    const UINT result = self->m_pfnThreadProc(self->m_pThreadParams);
    if (self->m_bAutoDelete) delete self;
    return result;
}

CWinThread* AfxBeginThread(ThreadProcFn pfnThreadProc, LPVOID pParam, int nPriority, UINT nStackSize,
                           DWORD dwCreateFlags, LPSECURITY_ATTRIBUTES lpSecurityAttrs) {
    CWinThread* thread = new (std::nothrow) CWinThread(pfnThreadProc, pParam);
    if (!thread) return nullptr;
    // Always start suspended, so that the object is complete before its thread can run.
    unsigned id = 0;
    const uintptr_t h = _beginthreadex(lpSecurityAttrs, nStackSize, &CWinThread::Entry, thread, CREATE_SUSPENDED, &id);
    if (!h) {
        delete thread;
        return nullptr;
    }
    thread->m_hThread.Reset(reinterpret_cast<HANDLE>(h));
    thread->m_nThreadID = id;
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}

void JoinDispatchingSentMessages(HANDLE hThread) {
    for (;;) {
        const DWORD wait = MsgWaitForMultipleObjects(1, &hThread, FALSE, INFINITE, QS_SENDMESSAGE);
        if (wait != WAIT_OBJECT_0 + 1) return;  // ended (or the handle is unusable: nothing to wait for)
        // Peeking delivers the pending sent messages; PM_NOREMOVE with only the sent-message
        // queue leaves posted and input messages where they are.
        MSG msg;
        PeekMessageA(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
    }
}
