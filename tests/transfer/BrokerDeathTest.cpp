// A broker process that dies in the middle of a transfer: the worker's calls fail and the host
// process lives on. Runs alone: it ends the broker process that other tests share.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include "tests/transfer/BrokerAccessFixture.h"

namespace {

void KillProcesses(const wchar_t* exeName) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {sizeof(entry)};
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName) == 0) {
            if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
                TerminateProcess(p, 9);
                WaitForSingleObject(p, 5000);
                CloseHandle(p);
            }
        }
    }
    CloseHandle(snap);
}
}  // namespace

TEST_F(BrokerAccessFixture, ABrokerThatDiesMidTransferGivesFalseAndTheHostLives) {
    const std::string path = Narrow(m_dir.Path(L"dying.bin"));
    BOOL before = FALSE, after = TRUE, closeAfter = TRUE;
    OnWorker([&](CProbeTransferDlg& d) {
        d.BrokerOpenFile(path.c_str());
        before = d.BrokerWrite("first", 5);
        KillProcesses(L"FileBroker.exe");
        after = d.BrokerWrite("second", 6);
        closeAfter = d.BrokerCloseFile();
    });
    EXPECT_TRUE(before);
    EXPECT_FALSE(after);
    EXPECT_FALSE(closeAfter);
    // Wine's COM service keeps the dead server's class registration and would hand it to every
    // later client; it is started afresh on the next activation.
    KillProcesses(L"rpcss.exe");
    ComPtr<IFileBroker> fresh;
    EXPECT_EQ(CreateBroker(&fresh), S_OK);
}

