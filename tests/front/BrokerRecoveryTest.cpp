// The broker's process dies between two downloads: the transfer that finds it gone fails, and
// the next one gets a new broker instead of the dead proxy. Runs alone: it ends the broker
// process that other tests share.
#include <gtest/gtest.h>

#include <windows.h>
#include <tlhelp32.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "ServiceClient.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"

namespace {

void KillProcesses(const wchar_t* exeName) {
    HANDLE snap = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snap, &entry); more; more = Process32NextW(snap, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName) != 0) continue;
        if (HANDLE p = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID)) {
            TerminateProcess(p, 9);
            WaitForSingleObject(p, 5000);
            CloseHandle(p);
        }
    }
    CloseHandle(snap);
}

std::string ServedUrl(const std::string& bytes) {
    const char* root = getenv("VX_SERVICE_ROOT");
    std::string dir = std::string("Z:") + (root ? root : "");
    for (char& c : dir) {
        if (c == '/') c = '\\';
    }
    std::ofstream(dir + "\\broker-recovery.bin", std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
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
