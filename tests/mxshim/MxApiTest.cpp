// The module's CL_ functions, built and run in both trees (natively under the sanitizers, and
// against the real mxshim.dll under Wine).
#include "MxTestAids.h"
#include "MxTestSupport.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#endif

#include <atomic>
#include <cstring>
#include <iterator>
#include <random>
#include <thread>

namespace {

// Checks that the call succeeds, copies outLen bytes, then releases the library's buffer so
// callers can compare plain vectors; a failed call with a null buffer gives an empty vector.
std::vector<unsigned char> Encrypt(MX_HANDLE cms, const void* data, int len) {
    char* out = nullptr;
    int outLen = -1;
    EXPECT_EQ(0, CL_Encrypt(cms, (const char*)data, len, &out, &outLen)) << CL_GetCMSErrorMsg(cms);
    std::vector<unsigned char> v(out, out + (out ? outLen : 0));
    CL_Free(out);
    return v;
}

// The configured key makes the ciphertext predictable, so the exact known bytes are compared, and
// decryption must give the plaintext back.
TEST(MxCipher, KnownAnswerAes256Cbc) {
    CMxSession s(MxKatConfig());
    ASSERT_NE(nullptr, s.Cms()) << CL_GetErrorMsg(s.Api());
    std::vector<unsigned char> plain = MxHex(kKatPlain);
    EXPECT_EQ(MxHex(kKatCipher), Encrypt(s.Cms(), plain.data(), (int)plain.size()));

    std::vector<unsigned char> cipher = MxHex(kKatCipher);
    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(0, CL_Decrypt(s.Cms(), (const char*)cipher.data(), (int)cipher.size(), &out, &outLen));
    EXPECT_EQ(plain, std::vector<unsigned char>(out, out + outLen));
    CL_Free(out);
}

// The cases show that the output is always the next multiple of 16 strictly above the input, so 0
// grows to 16, 16 to 32 and 1056 to 1072: a full block is added when the input is already aligned.
TEST(MxCipher, PaddedLengths) {
    CMxSession s("");
    ASSERT_NE(nullptr, s.Cms());
    const struct {
        int plain, cipher;
    } cases[] = {{0, 16}, {1, 16}, {15, 16}, {16, 32}, {17, 32}, {1055, 1056}, {1056, 1072}, {1600, 1616}};
    std::vector<char> data(2000, 'x');
    for (const auto& c : cases) {
        char* out = nullptr;
        int outLen = -1;
        ASSERT_EQ(0, CL_Encrypt(s.Cms(), data.data(), c.plain, &out, &outLen)) << c.plain;
        EXPECT_EQ(c.cipher, outLen) << c.plain;
        ASSERT_NE(nullptr, out);
        char* back = nullptr;
        int backLen = -1;
        ASSERT_EQ(0, CL_Decrypt(s.Cms(), out, outLen, &back, &backLen)) << c.plain;
        EXPECT_EQ(c.plain, backLen);
        EXPECT_NE(nullptr, back);  // even for empty plaintext: a buffer to release
        CL_Free(back);
        CL_Free(out);
    }
}

TEST(MxCipher, RandomRoundTripsAndIndependentRecords) {
    CMxSession s("");
    ASSERT_NE(nullptr, s.Cms());
    // A fixed seed makes the random lengths, and any failure, repeat on every run.
    std::mt19937 rng(4711);
    std::vector<unsigned char> data(5000);
    for (auto& b : data) b = (unsigned char)rng();
    for (int round = 0; round < 300; ++round) {
        // Round 0 tries the empty input, round 1 the whole 5000 bytes, and later rounds any length
        // from 0 to 5000.
        int len = round == 0 ? 0 : round == 1 ? 5000 : (int)(rng() % 5001);
        std::vector<unsigned char> cipher = Encrypt(s.Cms(), data.data(), len);
        // Example: len 1055 gives 65*16+16 = 1056, and len 16 gives 32.
        ASSERT_EQ((size_t)(len / 16 * 16 + 16), cipher.size());
        char* back = nullptr;
        int backLen = -1;
        ASSERT_EQ(0, CL_Decrypt(s.Cms(), (const char*)cipher.data(), (int)cipher.size(), &back, &backLen));
        ASSERT_EQ(len, backLen);
        EXPECT_EQ(0, memcmp(back, data.data(), len));
        CL_Free(back);
    }
    // Each call is a message of its own: the same record encrypts the same way every time.
    EXPECT_EQ(Encrypt(s.Cms(), data.data(), 1055), Encrypt(s.Cms(), data.data(), 1055));
}

// Sessions with the same configuration share its key, so they encrypt alike; with an empty
// configuration each handle gets its own key, so the records differ.
TEST(MxCipher, KeysComeFromTheConfigurationOrAreFreshPerHandle) {
    const char text[] = "same text";
    CMxSession a(MxKatConfig(), "a"), b(MxKatConfig(), "b");
    EXPECT_EQ(Encrypt(a.Cms(), text, 9), Encrypt(b.Cms(), text, 9));
    CMxSession c("", "c"), d("", "d");
    EXPECT_NE(Encrypt(c.Cms(), text, 9), Encrypt(d.Cms(), text, 9));
    // Another handle's records do not decrypt (wrong padding almost always; never a crash).
    std::vector<unsigned char> cipher = Encrypt(c.Cms(), text, 9);
    char* out = nullptr;
    int outLen = 0;
    // A foreign key can still leave padding that happens to look valid, so when decryption
    // succeeds the test only requires that the text comes out different.
    if (CL_Decrypt(d.Cms(), (const char*)cipher.data(), (int)cipher.size(), &out, &outLen) == 0) {
        EXPECT_NE(std::string(text), std::string(out, outLen));
    }
    CL_Free(out);
}

TEST(MxCipher, DecryptRejectsBadInputWithAText) {
    CMxSession s(MxKatConfig());
    std::vector<unsigned char> good = MxHex(kKatCipher);
    std::vector<unsigned char> badPad = good;
    // Changing the last ciphertext byte garbles the last decrypted block, which carries the
    // padding.
    badPad.back() ^= 0x01;  // last block decrypts to garbage padding
    const struct {
        const char* name;
        const unsigned char* data;
        int len;
    } cases[] = {
        {"empty", good.data(), 0},           {"not a multiple of 16", good.data(), 17},
        {"one byte short", good.data(), 79}, {"negative length", good.data(), -16},
        {"null input", nullptr, 32},         {"bad padding", badPad.data(), (int)badPad.size()},
    };
    for (const auto& c : cases) {
        // out and outLen start as values a failing call must overwrite, so the test can see that a
        // failure sets them to null and 0.
        char* out = (char*)"untouched";
        int outLen = 12345;
        EXPECT_NE(0, CL_Decrypt(s.Cms(), (const char*)c.data, c.len, &out, &outLen)) << c.name;
        EXPECT_EQ(nullptr, out) << c.name;
        EXPECT_EQ(0, outLen) << c.name;
        EXPECT_STRNE("", CL_GetCMSErrorMsg(s.Cms())) << c.name;
        EXPECT_EQ(0, CL_Free(out));  // releasing the null result is harmless
    }
    char* out = nullptr;
    // A null length pointer is refused, and so is a negative length on encryption.
    EXPECT_NE(0, CL_Decrypt(s.Cms(), (const char*)good.data(), 16, &out, nullptr));
    EXPECT_NE(0, CL_Encrypt(s.Cms(), "abc", -1, &out, nullptr));
}

TEST(MxCipher, NullAndStaleHandlesFailWithoutCrashing) {
    char* out = nullptr;
    int outLen = 0;
    // A null handle has to be refused by every entry point, with a text still readable through the
    // null handle.
    EXPECT_NE(0, CL_Encrypt(nullptr, "abc", 3, &out, &outLen));
    EXPECT_NE(0, CL_Decrypt(nullptr, "0123456789abcdef", 16, &out, &outLen));
    EXPECT_NE(0, CL_Envelop(nullptr, "abc", 3, &out, &outLen));
    EXPECT_NE(0, CL_Sign(nullptr, "abc", 3, &out, &outLen, 0));
    EXPECT_NE(0, CL_Verify(nullptr, "abc", 3, &out, &outLen, 0));
    EXPECT_NE(0, CL_PutRecipientKmCert(nullptr, "abc", 3));
    EXPECT_STRNE("", CL_GetCMSErrorMsg(nullptr));
    EXPECT_EQ(nullptr, CL_InitCMSHandle(nullptr));
    EXPECT_STRNE("", CL_GetErrorMsg(nullptr));
    EXPECT_NE(0, CL_FinishAPI(nullptr));

    MX_HANDLE api = CL_InitAPI("tavel", "");
    ASSERT_NE(nullptr, api);
    MX_HANDLE cms = CL_InitCMSHandle(api);
    ASSERT_NE(nullptr, cms);
    // Finishing the API handle also invalidates the CMS handle made from it.
    EXPECT_EQ(0, CL_FinishAPI(api));
    // Finishing the API ended the CMS handle as well.
    EXPECT_NE(0, CL_Encrypt(cms, "abc", 3, &out, &outLen));
    // A second finish on the same handle fails instead of running twice.
    EXPECT_NE(0, CL_FinishAPI(api));
    int local = 0;
    // The address of a local int was never issued as a handle, so the call has to refuse it.
    EXPECT_NE(0, CL_Encrypt(&local, "abc", 3, &out, &outLen));
}

// Four threads share one handle for 500 rounds each: odd threads mix failing decrypts and read
// back their own error text, while even threads decrypt valid records at the same moments.
TEST(MxCipher, ConcurrentCallsOnOneHandle) {
    CMxSession s(MxKatConfig());
    std::vector<unsigned char> plain = MxHex(kKatPlain);
    std::vector<unsigned char> expected = MxHex(kKatCipher);
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 500; ++i) {
                char* out = nullptr;
                int outLen = 0;
                // 64 bytes of plaintext encrypt to 64/16*16+16 = 80 bytes, the length of the known
                // ciphertext.
                if (CL_Encrypt(s.Cms(), (const char*)plain.data(), 64, &out, &outLen) != 0 ||
                    std::vector<unsigned char>(out, out + outLen) != expected)
                    ++failures;
                CL_Free(out);
                // Failing calls on other threads do not disturb this thread's text.
                if (t % 2 && CL_Decrypt(s.Cms(), "short", 5, &out, &outLen) == 0) ++failures;
                // The error text must still be this thread's own failure even while even threads
                // succeed, so a concurrent success must not clear it.
                if (t % 2 && strstr(CL_GetCMSErrorMsg(s.Cms()), "multiple of 16") == nullptr) ++failures;
                if (t % 2 == 0 && CL_Decrypt(s.Cms(), (const char*)expected.data(), 80, &out, &outLen) != 0) ++failures;
                // Releases the buffer from an even thread's decrypt; after an odd thread's failing
                // decrypt, out is null.
                CL_Free(out);
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(0, failures.load());
}

TEST(MxTestAids, ConfiguredFailures) {
    {
        CMxSession s("fail_init_api = 1\n");
        EXPECT_EQ(nullptr, s.Api());
        // A failed init leaves no handle, so the message is read through the null handle.
        EXPECT_NE(nullptr, strstr(CL_GetErrorMsg(nullptr), "forced failure"));
    }
    {
        CMxSession s("fail_cms_handle = 1\n");
        ASSERT_NE(nullptr, s.Api());
        EXPECT_EQ(nullptr, s.Cms());
        EXPECT_NE(nullptr, strstr(CL_GetErrorMsg(s.Api()), "forced failure"));
    }
    {
        // fail_call fails with a text, fail_call_silent fails with an empty text, and fail_after 2
        // lets each listed function succeed twice before it fails.
        CMxSession s("fail_call = CL_Decrypt\nfail_call_silent = CL_Encrypt CLW_Sign\nfail_after = 2\n");
        ASSERT_NE(nullptr, s.Cms());
        std::vector<unsigned char> cipher;
        for (int i = 0; i < 2; ++i)  // the first two calls of each listed function succeed
        {
            cipher = Encrypt(s.Cms(), "abc", 3);
            char* out = nullptr;
            int outLen = 0;
            // 16 bytes because encrypting 3 bytes gives a single block.
            EXPECT_EQ(0, CL_Decrypt(s.Cms(), (const char*)cipher.data(), 16, &out, &outLen));
            CL_Free(out);
        }
        char* out = nullptr;
        int outLen = 0;
        EXPECT_NE(0, CL_Decrypt(s.Cms(), (const char*)cipher.data(), 16, &out, &outLen));
        EXPECT_NE(nullptr, strstr(CL_GetCMSErrorMsg(s.Cms()), "forced failure"));
        EXPECT_NE(0, CL_Encrypt(s.Cms(), "abc", 3, &out, &outLen));
        // A silent failure leaves the error text empty.
        EXPECT_STREQ("", CL_GetCMSErrorMsg(s.Cms()));
    }
    {
        // The configuration is named through the environment only around the init, and the file is
        // removed straight after, so the forced finish failure shows that the settings were read
        // at init.
        MxSetConfigEnv(MxTestFile("finish.cfg"));
        std::ofstream(MxTestFile("finish.cfg")) << "fail_finish_api = yes\n";
        MX_HANDLE api = CL_InitAPI("tavel", "");
        MxSetConfigEnv("");
        std::remove(MxTestFile("finish.cfg").c_str());
        ASSERT_NE(nullptr, api);
        EXPECT_NE(0, CL_FinishAPI(api));
        EXPECT_NE(nullptr, strstr(CL_GetErrorMsg(api), "forced failure"));
    }
    {
        // An unknown setting makes init fail, and the message names that setting.
        CMxSession s("no_such_setting = 1\n");
        EXPECT_EQ(nullptr, s.Api());
        EXPECT_NE(nullptr, strstr(CL_GetErrorMsg(nullptr), "no_such_setting"));
    }
}

// The counts a caller's tests rely on: every buffer handed out is live until its one release;
// a second release is refused and counted; a failure can hand back a buffer all the same.
TEST(MxTestAids, LiveBuffersStrayFreesAndFailuresThatHandBackABuffer) {
    // After one allowed call each, these failures still hand out a 16-byte buffer that has to be
    // released.
    CMxSession s("fail_call_with_buffer = CL_Decrypt CL_Encrypt\nfail_after = 1\n");
    ASSERT_NE(nullptr, s.Cms());
    // The counters may already hold other tests' buffers and releases, so everything is checked
    // against these starting values.
    const int live = MXT_LiveBuffers(), stray = MXT_StrayFrees();
    char* cipher = nullptr;
    int cipherLen = 0;
    ASSERT_EQ(0, CL_Encrypt(s.Cms(), "abc", 3, &cipher, &cipherLen));  // the allowed calls
    EXPECT_EQ(live + 1, MXT_LiveBuffers());
    char* plain = nullptr;
    int plainLen = 0;
    ASSERT_EQ(0, CL_Decrypt(s.Cms(), cipher, cipherLen, &plain, &plainLen));
    EXPECT_EQ(live + 2, MXT_LiveBuffers());
    // Releasing the plaintext leaves one live buffer, the ciphertext.
    EXPECT_EQ(0, CL_Free(plain));

    const bool decrypt[] = {false, true};
    for (bool bDecrypt : decrypt) {
        char* out = nullptr;
        int outLen = 0;
        const int result = bDecrypt ? CL_Decrypt(s.Cms(), cipher, cipherLen, &out, &outLen)
                                    : CL_Encrypt(s.Cms(), "abc", 3, &out, &outLen);
        EXPECT_NE(0, result);
        EXPECT_NE(nullptr, strstr(CL_GetCMSErrorMsg(s.Cms()), "forced failure"));
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(16, outLen);
        // The buffer from the failing call counts as live just like a successful one, so the count
        // is two.
        EXPECT_EQ(live + 2, MXT_LiveBuffers());
        EXPECT_EQ(0, CL_Free(out));
        EXPECT_EQ(live + 1, MXT_LiveBuffers());
        EXPECT_EQ(1, CL_Free(out));  // the second release is refused, not a heap corruption
        // Each pass adds one refused release, so the count is stray+1 after the first pass and
        // stray+2 after the second.
        EXPECT_EQ(stray + (bDecrypt ? 2 : 1), MXT_StrayFrees());
    }
    EXPECT_EQ(0, CL_Free(cipher));
    // Releasing null returns 0 and is not counted as a stray release, as the final stray+2 shows.
    EXPECT_EQ(0, CL_Free(nullptr));
    EXPECT_EQ(live, MXT_LiveBuffers());
    EXPECT_EQ(stray + 2, MXT_StrayFrees());
}

TEST(MxTestAids, TheArgumentsOfTheLastInitAreRecorded) {
    MX_HANDLE api = CL_InitAPI("app id", "opt=1$x");
    EXPECT_STREQ("app id", MXT_InitAppId());
    EXPECT_STREQ("opt=1$x", MXT_InitOptions());
    CL_FinishAPI(api);
    // An init with null arguments fails and clears the recorded values.
    EXPECT_EQ(nullptr, CL_InitAPI(nullptr, nullptr));
    EXPECT_EQ(nullptr, MXT_InitAppId());
    EXPECT_EQ(nullptr, MXT_InitOptions());
}

TEST(MxCms, FailuresCarryATextAndNeverCrash) {
    // A fresh session with no credential and no recipient makes signing and enveloping fail for
    // those reasons.
    CMxSession s("");  // no credential, no recipient yet
    ASSERT_NE(nullptr, s.Cms());
    char* out = nullptr;
    int outLen = 0;
    char* cert = nullptr;
    EXPECT_NE(0, CL_Sign(s.Cms(), "abc", 3, &out, &outLen, 0));
    EXPECT_NE(nullptr, strstr(CL_GetCMSErrorMsg(s.Cms()), "credential"));
    EXPECT_NE(0, CL_Envelop(s.Cms(), "abc", 3, &out, &outLen));
    EXPECT_NE(nullptr, strstr(CL_GetCMSErrorMsg(s.Cms()), "recipient"));
    EXPECT_NE(0, CLW_Sign(s.Cms(), "abc", 3, &out, &outLen, &cert, 0x0A200A04, 0, 0));
    EXPECT_EQ(nullptr, cert);
    // Empty text, plain text, a certificate frame around a short body, unframed text, and a frame
    // around a body that is not base64.
    const char* garbage[] = {"", "garbage", "-----BEGIN CERTIFICATE-----\nAAAA\n-----END CERTIFICATE-----\n",
                             "TUlJQ2Fq", "-----BEGIN CERTIFICATE-----\nnot base64!\n-----END CERTIFICATE-----"};
    for (const char* g : garbage) {
        EXPECT_NE(0, CL_PutRecipientKmCert(s.Cms(), g, (int)strlen(g))) << g;
        EXPECT_STRNE("", CL_GetCMSErrorMsg(s.Cms())) << g;
    }
    EXPECT_NE(0, CL_PutRecipientKmCert(s.Cms(), nullptr, 10));
    // Each row is padded with zeros to 12 bytes, and the whole row is passed.
    const unsigned char notCms[][12] = {
        {0x30, 0x80}, {0x30, 0x03, 0x02, 0x01, 0x01}, {0x30, 0x84, 0xff, 0xff, 0xff, 0xff, 0x00}};
    for (const auto& bad : notCms) EXPECT_NE(0, CL_Verify(s.Cms(), (const char*)bad, sizeof bad, &out, &outLen, 0));
    // None of the failing calls above set out.
    EXPECT_EQ(nullptr, out);
}

#ifdef _WIN32
// Without MXSHIM_CONFIG the DLL reads mxshim.cfg beside itself: the build puts the shared test
// configuration there (fixed session key, user credential by relative paths).
TEST(MxConfigBesideDll, FixedKeyAndCredentialFromTheBinFolder) {
    CMxSession a("", "", true), b("", "", true);
    ASSERT_NE(nullptr, a.Cms()) << CL_GetErrorMsg(nullptr);
    const char text[] = "records agree";
    // Both handles read the same key from the configuration beside the DLL, so the records are
    // identical.
    EXPECT_EQ(Encrypt(a.Cms(), text, 13), Encrypt(b.Cms(), text, 13));
    char* out = nullptr;
    int outLen = 0;
    EXPECT_EQ(0, CL_Sign(a.Cms(), text, 13, &out, &outLen, 0)) << CL_GetCMSErrorMsg(a.Cms());
    char* content = nullptr;
    int contentLen = 0;
    // A signature made by one handle must verify on another.
    EXPECT_EQ(0, CL_Verify(b.Cms(), out, outLen, &content, &contentLen, 0)) << CL_GetCMSErrorMsg(b.Cms());
    EXPECT_EQ(std::string(text), std::string(content, contentLen));
    CL_Free(content);
    CL_Free(out);

    // CLW_Sign converts CP949 through the system's code page tables.
    const char hangul[] = "\xC7\xD1\xB1\xB9\xBE\xEE A";  // "한국어 A"
    char* certPem = nullptr;
    ASSERT_EQ(0, CLW_Sign(a.Cms(), hangul, (int)strlen(hangul), &out, &outLen, &certPem, 0x0A200A05, 0, 0))
        << CL_GetCMSErrorMsg(a.Cms());
    ASSERT_EQ(0, CL_Verify(a.Cms(), out, outLen, &content, &contentLen, 0)) << CL_GetCMSErrorMsg(a.Cms());
    // The verified content is the converted text, not the CP949 bytes given to CLW_Sign.
    EXPECT_EQ(std::string("\x5C\xD5\x6D\xAD\xB4\xC5\x20\x00\x41\x00", 10), std::string(content, contentLen));
    ASSERT_NE(nullptr, certPem);
    // 28 is the length of the header line including its newline.
    EXPECT_EQ(0, strncmp(certPem, "-----BEGIN CERTIFICATE-----\n", 28));
    CL_Free(certPem);
    CL_Free(content);
    CL_Free(out);

    // An envelope for the server certificate of the same set-up.
    char exe[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, exe, MAX_PATH);
    // server.crt is looked up in mxshim-cred beside the test program.
    std::string certPath =
        std::string(exe).substr(0, std::string(exe).find_last_of('\\') + 1) + "mxshim-cred\\server.crt";
    std::ifstream certFile(certPath, std::ios::binary);
    std::string cert((std::istreambuf_iterator<char>(certFile)), std::istreambuf_iterator<char>());
    ASSERT_FALSE(cert.empty()) << certPath;
    ASSERT_EQ(0, CL_PutRecipientKmCert(a.Cms(), cert.c_str(), (int)cert.size())) << CL_GetCMSErrorMsg(a.Cms());
    ASSERT_EQ(0, CL_Envelop(a.Cms(), text, 13, &out, &outLen)) << CL_GetCMSErrorMsg(a.Cms());
    EXPECT_GT(outLen, 256 + 16);
    // The envelope starts with a DER SEQUENCE tag.
    EXPECT_EQ(0x30, (unsigned char)out[0]);
    CL_Free(out);
}
#endif

}  // namespace
