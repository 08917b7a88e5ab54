// DecryptData and EncryptData, the transfer workers' calls, linked from the library's Windows
// layer with a CMS handle of the test's own: results, the failure box owned by the given
// window (not the host's), and the output released exactly once (the module counts its live
// buffers and the releases of pointers that were not live).
#include <gtest/gtest.h>

#include <string>

#include "front/CryptoService.h"
#include "front/GlobalState.h"
#include "tests/front/ModuleConfig.h"
#include "tests/front/ModuleTestAids.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"
#include "tests/support/RunPumping.h"

namespace {

using Bytes = std::string;

class CryptoServiceTest : public ::testing::Test {
protected:
    void Start(const std::string& switches) {
        m_pConfig = std::make_unique<CModuleConfig>(switches);
        m_pConfig->Use();
        g_hSecApi = CL_InitAPI("tavel", "");
        g_hCms = CL_InitCMSHandle(g_hSecApi);
        ASSERT_NE(nullptr, g_hCms) << CL_GetErrorMsg(g_hSecApi);
        g_hCallerWnd = m_host.Handle();
        ASSERT_NE(nullptr, m_aids.LiveBuffers);
        m_nLiveAtStart = m_aids.LiveBuffers();
        m_nStrayAtStart = m_aids.StrayFrees();
    }
    // Every buffer the module handed out since Start was released, and none twice.
    void ExpectBuffersReleasedOnce() {
        EXPECT_EQ(m_nLiveAtStart, m_aids.LiveBuffers()) << "a buffer of the module was not released";
        EXPECT_EQ(m_nStrayAtStart, m_aids.StrayFrees()) << "a buffer was released twice";
    }
    void TearDown() override {
        CL_FinishAPI(g_hSecApi);
        g_hSecApi = g_hCms = nullptr;
        g_hCallerWnd = nullptr;
    }

    // Runs the call on a worker thread, as a transfer does, while this thread (the dialog's)
    // keeps its windows answering.
    template <class F>
    void OnWorker(F f) {
        RunPumping(f);
    }

    const ModuleTestAids m_aids = LoadedModuleTestAids();
    int m_nLiveAtStart = 0;
    int m_nStrayAtStart = 0;
    BoxWatcher m_watcher;
    CHostWindow m_host;    // g_hCallerWnd: must not own the workers' boxes
    CHostWindow m_dialog;  // the transfer dialog
    std::unique_ptr<CModuleConfig> m_pConfig;
};

TEST_F(CryptoServiceTest, RecordsRoundTripWithoutMessages) {
    ASSERT_NO_FATAL_FAILURE(Start(""));
    const Bytes block(1055, '\0');
    char* cipher = nullptr;
    int cipherLen = 0;
    ASSERT_TRUE(EncryptData(m_dialog.Handle(), block.data(), int(block.size()), &cipher, &cipherLen));
    EXPECT_EQ(1056, cipherLen);
    char* plain = nullptr;
    int plainLen = 0;
    ASSERT_TRUE(DecryptData(m_dialog.Handle(), cipher, cipherLen, &plain, &plainLen));
    EXPECT_EQ(block, Bytes(plain, size_t(plainLen)));
    CL_Free(plain);
    CL_Free(cipher);
    ExpectBuffersReleasedOnce();
    EXPECT_TRUE(m_watcher.Boxes().empty()) << m_watcher.Describe();
}

struct ServiceFailure {
    const char* name;
    const char* switches;
    bool bDecrypt;
    const char* input;
    int length;
    std::wstring text;  // empty: the module's own reason after the prefix, whatever it says
};

TEST_F(CryptoServiceTest, FailureShowsTheReasonInTheDialogsBoxAndReleasesTheOutput) {
    const std::wstring forced = FromAnsi(kForcedFailureText);
    const ServiceFailure cases[] = {
        {"forced decryption", "fail_call = CL_Decrypt", true, "0123456789abcdef", 16, L"복호화 실패.\r\n - " + forced},
        {"forced encryption", "fail_call = CL_Encrypt", false, "block", 5, L"암호화 실패.\r\n - " + forced},
        {"silent decryption", "fail_call_silent = CL_Decrypt", true, "0123456789abcdef", 16, L"복호화 실패.\r\n - "},
        // The module hands back a buffer and fails all the same: the worker's call releases it.
        {"decryption with a buffer", "fail_call_with_buffer = CL_Decrypt", true, "0123456789abcdef", 16,
         L"복호화 실패.\r\n - " + forced},
        {"encryption with a buffer", "fail_call_with_buffer = CL_Encrypt", false, "block", 5,
         L"암호화 실패.\r\n - " + forced},
        // A record that is not a whole number of cipher blocks: the module says why.
        {"damaged record", "", true, "12345", 5, L""},
    };
    for (const ServiceFailure& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(Start(c.switches));
        const size_t before = m_watcher.Boxes().size();
        BOOL bResult = TRUE;
        char* out = reinterpret_cast<char*>(1);
        int outLen = -1;
        OnWorker([&] {
            bResult = (c.bDecrypt ? DecryptData : EncryptData)(m_dialog.Handle(), c.input, c.length, &out, &outLen);
        });
        EXPECT_FALSE(bResult);
        EXPECT_EQ(nullptr, out);
        EXPECT_EQ(0, outLen);
        ExpectBuffersReleasedOnce();
        const std::vector<WatchedWindow> boxes = m_watcher.Boxes();
        ASSERT_EQ(before + 1, boxes.size()) << m_watcher.Describe();
        const WatchedWindow& box = boxes.back();
        if (!c.text.empty()) {
            EXPECT_EQ(ToUtf8(c.text), ToUtf8(box.text));
        } else {
            const std::wstring prefix = L"복호화 실패.\r\n - ";
            EXPECT_EQ(0u, box.text.rfind(prefix, 0)) << ToUtf8(box.text);
            EXPECT_GT(box.text.size(), prefix.size()) << "the module's reason is missing";
        }
        EXPECT_EQ(L"에러", box.caption);
        EXPECT_EQ(BoxIcon::Error, box.icon);
        EXPECT_EQ(OkButtonOnly(), box.buttons);
        EXPECT_EQ(m_dialog.Handle(), box.owner);
        TearDown();
    }
}

}  // namespace
