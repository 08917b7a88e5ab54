/*
 * Runs body on a worker thread and waits for it while pumping this thread's message queue.
 */
#include "tests/support/RunPumping.h"

#include <windows.h>

#include <thread>

void RunPumping(const std::function<void()>& body) {
    HANDLE done = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread thread([&] {
        body();
        SetEvent(done);
    });
    // A result of WAIT_OBJECT_0 + 1 means input is queued: drain it all and wait again. Any other
    // result, such as done being set, ends the loop.
    while (MsgWaitForMultipleObjects(1, &done, FALSE, INFINITE, QS_ALLINPUT) == WAIT_OBJECT_0 + 1) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
    thread.join();
    CloseHandle(done);
}
