/*
 * Walks a snapshot of running processes and terminates each one it can open whose executable name
 * matches, ignoring case, one at a time.
 */
#include "tests/support/Processes.h"

#include <windows.h>
#include <tlhelp32.h>

void KillProcesses(const wchar_t* exeName) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName) != 0) continue;
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(p, 9);
            // Waits at most 5000 ms for the process to exit, then moves on either way.
            WaitForSingleObject(p, 5000);
            CloseHandle(p);
        }
    }
    CloseHandle(snap);
}
