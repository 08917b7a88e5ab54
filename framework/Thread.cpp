#include "framework/Thread.h"

#include <process.h>

#include <new>

CWinThread::CWinThread(ThreadProcFn pfnThreadProc, LPVOID pParam)
    : m_pfnThreadProc(pfnThreadProc), m_pThreadParams(pParam) {}

CWinThread::~CWinThread() {
    if (m_hThread) CloseHandle(m_hThread);
}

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
    thread->m_hThread = reinterpret_cast<HANDLE>(h);
    thread->m_nThreadID = id;
    thread->SetThreadPriority(nPriority);
    if (!(dwCreateFlags & CREATE_SUSPENDED)) thread->ResumeThread();
    return thread;
}
