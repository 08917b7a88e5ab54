// A broker process that dies in the middle of a transfer: the worker's calls fail and the host
// process lives on. Runs alone: it ends the broker process that other tests share.
#include <gtest/gtest.h>

#include <windows.h>

#include "tests/support/Processes.h"
#include "tests/transfer/BrokerAccessFixture.h"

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
