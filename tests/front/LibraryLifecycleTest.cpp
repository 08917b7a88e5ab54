// Loading and unloading Varnex.dll with the security module failing at each step: the library
// always loads, and the user is told about every failure with the framework's box.
#include <gtest/gtest.h>

#include <vector>

#include "tests/front/ModuleTestAids.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"

namespace {

const wchar_t kInitFailed[] = L"brimlok 보안 모듈 초기화 실패:\r\n\r\n  - ";
const wchar_t kFinishFailed[] = L"brimlok 보안 모듈 종료 실패:\r\n\r\n  - ";
// The stand-in's texts for a null API context at handle creation and at the finish.
const wchar_t kNoApiContext[] = L"no API context (CL_InitAPI failed or was not called)";
const wchar_t kNoApiToFinish[] = L"no API context to finish";

std::wstring Forced() { return FromAnsi(kForcedFailureText); }

// Expects exactly these texts, in order, in the boxes seen from index `from` on: the
// framework's box (caption = the library's title, error icon, OK).
void ExpectBoxes(const BoxWatcher& watcher, size_t from, const std::vector<std::wstring>& texts) {
    const std::vector<WatchedWindow> boxes = watcher.Boxes();
    ASSERT_EQ(from + texts.size(), boxes.size()) << watcher.Describe();
    for (size_t i = 0; i < texts.size(); ++i) {
        const WatchedWindow& box = boxes[from + i];
        EXPECT_EQ(ToUtf8(texts[i]), ToUtf8(box.text));
        EXPECT_EQ(L"Varnex", box.caption);
        EXPECT_EQ(BoxIcon::Error, box.icon);
        EXPECT_EQ(OkButtonOnly(), box.buttons);
    }
}

struct LifecycleCase {
    const char* name;
    const char* switches;  // test aids of the module configuration
    std::vector<std::wstring> atLoad;
    std::vector<std::wstring> atUnload;
};

TEST(LibraryLifecycle, StartUpAndFinishFailuresAreShownAndTheLibraryStaysLoaded) {
    const LifecycleCase cases[] = {
        {"healthy module", "", {}, {}},
        // The CMS handle is requested with the null context too, and fails again; the finish
        // is asked for the null context as well.
        {"API context fails",
         "fail_init_api = 1",
         {kInitFailed + Forced(), kInitFailed + std::wstring(kNoApiContext)},
         {kFinishFailed + std::wstring(kNoApiToFinish)}},
        {"CMS handle fails", "fail_cms_handle = 1", {kInitFailed + Forced()}, {}},
        {"finish fails", "fail_finish_api = 1", {}, {kFinishFailed + Forced()}},
    };
    // One process loads the library again for every case: each load runs the hooks afresh.
    for (const LifecycleCase& c : cases) {
        SCOPED_TRACE(c.name);
        BoxWatcher watcher;
        CModuleConfig config(c.switches);
        CVarnexLibrary library(config);
        ASSERT_TRUE(library.IsLoaded());
        ExpectBoxes(watcher, 0, c.atLoad);
        library.Unload();
        ExpectBoxes(watcher, c.atLoad.size(), c.atUnload);
    }
}

// The module is started with the library's application id and option text, whatever it makes
// of them.
TEST(LibraryLifecycle, StartsTheModuleWithTheLibrarysApplicationIdAndOptions) {
    CModuleConfig config;
    CVarnexLibrary library(config);
    ASSERT_TRUE(library.IsLoaded());
    const ModuleTestAids aids = LoadedModuleTestAids();
    ASSERT_NE(nullptr, aids.InitAppId);
    EXPECT_STREQ("tavel", aids.InitAppId());
    EXPECT_STREQ("DbxgcpdQojjbq=ZAVQ$epVxwagctsg=WEULX$fgnSmcjcIfnzuo=RDYC_Y7", aids.InitOptions());
}

// Without a CMS handle the exports still call the module, which reports the missing handle.
TEST(LibraryLifecycle, ExportsReportTheModulesFailureAfterAFailedStartUp) {
    BoxWatcher watcher;
    CModuleConfig config("fail_cms_handle = 1");
    CVarnexLibrary library(config);
    ASSERT_TRUE(library.IsLoaded());
    ASSERT_TRUE(watcher.WaitForBoxes(1));
    CHostWindow host;
    library.XF_SetCallerHwnd(host.Handle());

    char* out = reinterpret_cast<char*>(1);
    int outLen = -1;
    EXPECT_EQ(0, library.XF_EncryptEx("abc", 3, &out, &outLen));
    EXPECT_EQ(nullptr, out);
    EXPECT_EQ(0, library.XF_SignData("abc", &out, &outLen));

    const std::vector<WatchedWindow> boxes = watcher.Boxes();
    ASSERT_EQ(3u, boxes.size()) << watcher.Describe();
    EXPECT_EQ(L"암호화 실패", boxes[1].text);
    EXPECT_EQ(ToUtf8(L" 서명실패 \r\n - no CMS handle (CL_InitCMSHandle failed or the API was finished)"),
              ToUtf8(boxes[2].text));
    EXPECT_EQ(host.Handle(), boxes[2].owner);
    EXPECT_EQ(OkButtonOnly(), boxes[2].buttons);
}

}  // namespace
