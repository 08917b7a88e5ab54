// On an NT 6 system the broker is created through the elevation moniker, which Wine does not
// have: every download export then says so, returns 0 and changes nothing, and the next call
// tries again. (Run with Wine reporting Windows 7.)
#include <gtest/gtest.h>

#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"

TEST(ElevatedBroker, FailedCreationIsShownEveryCallAndChangesNothing) {
    CModuleConfig config;
    CVarnexLibrary lib(config);
    ASSERT_TRUE(lib.IsLoaded());
    CHostWindow host;
    lib.XF_SetCallerHwnd(host.Handle());
    for (int call = 0; call < 2; ++call) {
        BoxWatcher watcher;
        EXPECT_EQ(lib.XF_getRemoteFile("http://localhost:1/never", "x.bin", "", 2), 0);
        const auto boxes = watcher.Boxes();
        ASSERT_EQ(boxes.size(), 1u) << watcher.Describe();
        EXPECT_EQ(boxes[0].text, L"CoCreateInstanceAsAdmin 획득 실패");
        EXPECT_EQ(boxes[0].caption, L"오류");
        EXPECT_EQ(boxes[0].icon, BoxIcon::Warning);
        EXPECT_EQ(boxes[0].owner, host.Handle());
        char saved[MAX_PATH] = "unchanged";
        EXPECT_EQ(lib.XF_GetSavedFileName(saved), 0);
    }
}
