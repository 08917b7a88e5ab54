// The broker's process dies between two downloads: the transfer that finds it gone fails, and
// the next one gets a new broker instead of the dead proxy. Runs alone: it ends the broker
// process that other tests share.
#include <gtest/gtest.h>

#include <windows.h>

#include <fstream>
#include <string>

#include "ServiceClient.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/Processes.h"

namespace {

std::string ServedUrl(const std::string& bytes) {
    std::ofstream(ServiceRootDir() + "\\broker-recovery.bin", std::ios::binary)
        .write(bytes.data(), std::streamsize(bytes.size()));
    return ServiceHttpUrl() + "/recovery?file=broker-recovery.bin&records=1&file_length=auto";
}

}  // namespace

TEST(BrokerRecovery, ADeadBrokerIsReplacedForTheNextTransfer) {
    ASSERT_FALSE(ServiceHttpUrl().empty());
    CModuleConfig config;
    CVarnexLibrary lib(config);
    ASSERT_TRUE(lib.IsLoaded());
    CHostWindow host;
    lib.XF_SetCallerHwnd(host.Handle());
    const std::string url = ServedUrl(std::string(4000, 'r'));
    {
        BoxWatcher watcher;
        ASSERT_EQ(lib.XF_getRemoteFile(url.c_str(), "recovery-1.bin", "", 11), 1) << watcher.Describe();
    }
    KillProcesses(L"FileBroker.exe");
    // Wine's COM service keeps the dead server's registration; it starts afresh on the next use.
    KillProcesses(L"rpcss.exe");
    {
        BoxWatcher watcher;
        EXPECT_EQ(lib.XF_getRemoteFile(url.c_str(), "recovery-2.bin", "", 11), 0) << "the dead broker wrote a file?";
    }
    BoxWatcher watcher;
    EXPECT_EQ(lib.XF_getRemoteFile(url.c_str(), "recovery-3.bin", "", 11), 1) << watcher.Describe();
    EXPECT_TRUE(watcher.Boxes().empty()) << watcher.Describe();
}
