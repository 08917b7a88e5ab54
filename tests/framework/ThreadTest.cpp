/*
 * Tests worker threads made by AfxBeginThread with a function that counts its runs in a shared
 * atomic and returns the value its parameter points to as the exit code.
 */
#include <gtest/gtest.h>

#include <windows.h>

#include <atomic>

#include "framework/Thread.h"

namespace {
std::atomic<int> g_runs{0};
UINT CountRun(LPVOID param) {
    ++g_runs;
    return *static_cast<UINT*>(param);
}
}  // namespace

TEST(WorkerThread, SuspendedUntilResumedThenJoinedByItsOwner) {
    g_runs = 0;
    UINT code = 17;
    CWinThread* thread = AfxBeginThread(CountRun, &code, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    // Kept so the object and its handle outlive the thread; the test reads the exit code and
    // deletes it itself.
    thread->m_bAutoDelete = FALSE;
    // A timeout here shows the suspended thread has not started.
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 100), DWORD(WAIT_TIMEOUT));
    EXPECT_EQ(g_runs, 0);
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    DWORD exitCode = 0;
    GetExitCodeThread(thread->m_hThread, &exitCode);
    EXPECT_EQ(exitCode, 17u);
    EXPECT_EQ(g_runs, 1);
    delete thread;
}

TEST(WorkerThread, AutoDeleteThreadCleansUpAfterItself) {
    g_runs = 0;
    UINT code = 0;
    CWinThread* thread = AfxBeginThread(CountRun, &code);
    ASSERT_NE(thread, nullptr);
    // The auto-deleting object may already be gone, so the test polls the counter instead of
    // waiting on the handle.
    for (int i = 0; i < 500 && g_runs == 0; ++i) Sleep(10);
    EXPECT_EQ(g_runs, 1);
}
