// The cryptographic exports of the real Varnex.dll over the real security module: results,
// data, buffer ownership (the module counts its live buffers: every test ends with none held
// and none released twice), and the exact failure boxes owned by the host's window.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tests/front/ModuleTestAids.h"
#include "tests/front/VarnexLibrary.h"
#include "tests/support/BoxWatcher.h"

namespace {

using Bytes = std::string;

class CryptoExportTest : public ::testing::Test {
protected:
    // Loads the library with the build's configuration plus these switches; owner window set.
    void Load(const std::string& switches = "") {
        Unload();  // the hooks run again only when the last reference is gone
        m_pConfig = std::make_unique<CModuleConfig>(switches);
        m_pLibrary = std::make_unique<CVarnexLibrary>(*m_pConfig);
        ASSERT_TRUE(m_pLibrary->IsLoaded());
        ASSERT_EQ(m_host.Handle(), m_pLibrary->XF_SetCallerHwnd(m_host.Handle()));
        // The module came with the library: its counts start afresh.
        m_aids = LoadedModuleTestAids();
        ASSERT_NE(nullptr, m_aids.LiveBuffers);
        m_nLiveAtLoad = m_aids.LiveBuffers();
        m_nStrayAtLoad = m_aids.StrayFrees();
    }
    void Unload() {
        if (m_pLibrary) {
            EXPECT_EQ(m_nLiveAtLoad, m_aids.LiveBuffers()) << "a buffer of the module was not released";
            EXPECT_EQ(m_nStrayAtLoad, m_aids.StrayFrees()) << "a buffer was released twice";
        }
        m_pLibrary.reset();
    }
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Load()); }
    void TearDown() override {
        Unload();
        EXPECT_EQ(m_nBoxesChecked, m_watcher.Boxes().size()) << "unexpected boxes: " << m_watcher.Describe();
    }

    CVarnexLibrary& Lib() { return *m_pLibrary; }

    // Copies a module buffer and releases it with XF_FreeDLL.
    Bytes Take(char* p, int n) {
        EXPECT_NE(nullptr, p);
        Bytes b = p ? Bytes(p, size_t(n)) : Bytes();
        EXPECT_EQ(0, Lib().XF_FreeDLL(p));
        return b;
    }
    Bytes EncryptEx(const Bytes& plain) {
        char* out = nullptr;
        int outLen = -1;
        EXPECT_EQ(1, Lib().XF_EncryptEx(plain.data(), int(plain.size()), &out, &outLen));
        return Take(out, outLen);
    }
    Bytes Decrypt(const Bytes& cipher) {
        char* out = nullptr;
        int outLen = -1;
        EXPECT_EQ(1, Lib().XF_Decrypt(cipher.data(), int(cipher.size()), &out, &outLen));
        return Take(out, outLen);
    }

    // The next box must be the library's failure box with exactly this text.
    void ExpectFailureBox(const std::wstring& text) {
        const std::vector<WatchedWindow> boxes = m_watcher.Boxes();
        ASSERT_LT(m_nBoxesChecked, boxes.size()) << "no box for: " << ToUtf8(text);
        const WatchedWindow& box = boxes[m_nBoxesChecked++];
        EXPECT_EQ(ToUtf8(text), ToUtf8(box.text));
        EXPECT_EQ(L"에러", box.caption);
        EXPECT_EQ(BoxIcon::Error, box.icon);
        EXPECT_EQ(OkButtonOnly(), box.buttons);
        EXPECT_EQ(m_host.Handle(), box.owner);
    }
    void ExpectNoNewBox() { EXPECT_EQ(m_nBoxesChecked, m_watcher.Boxes().size()) << m_watcher.Describe(); }

    BoxWatcher m_watcher;
    CHostWindow m_host;
    std::unique_ptr<CModuleConfig> m_pConfig;
    std::unique_ptr<CVarnexLibrary> m_pLibrary;
    ModuleTestAids m_aids;
    int m_nLiveAtLoad = 0;
    int m_nStrayAtLoad = 0;
    size_t m_nBoxesChecked = 0;
};

Bytes ServerCertificate() { return ReadFileBytes(BinDir() + "mxshim-cred\\server.crt"); }

TEST_F(CryptoExportTest, EncryptExAndDecryptRoundTripBinaryData) {
    Bytes plain;
    for (int i = 0; i < 1055; ++i) plain += char(i % 7 == 0 ? 0 : i * 31);
    for (size_t n : {size_t(0), size_t(1), size_t(16), plain.size()}) {
        const Bytes cipher = EncryptEx(plain.substr(0, n));
        EXPECT_EQ(n / 16 * 16 + 16, cipher.size());
        EXPECT_EQ(plain.substr(0, n), Decrypt(cipher)) << n;
    }
}

TEST_F(CryptoExportTest, EncryptTakesTheTextUpToItsFirstNul) {
    const char text[] = "한글 text\0hidden";
    char* out = nullptr;
    int outLen = -1;
    ASSERT_EQ(1, Lib().XF_Encrypt(text, &out, &outLen));
    const Bytes cipher = Take(out, outLen);
    EXPECT_EQ(cipher, EncryptEx(Bytes(text)));
    EXPECT_EQ(Bytes(text), Decrypt(cipher));

    // The empty text is encrypted with length 0: one padding block.
    ASSERT_EQ(1, Lib().XF_Encrypt("", &out, &outLen));
    const Bytes empty = Take(out, outLen);
    EXPECT_EQ(16u, empty.size());
    EXPECT_EQ(Bytes(), Decrypt(empty));
}

TEST_F(CryptoExportTest, BuffersStayTheHostsUntilFreed) {
    // Several live buffers, with other calls (and their allocations) in between.
    std::vector<std::pair<char*, int>> held;
    std::vector<Bytes> copies;
    for (int i = 0; i < 8; ++i) {
        const Bytes plain(size_t(100 + i), char('a' + i));
        char* out = nullptr;
        int outLen = 0;
        ASSERT_EQ(1, Lib().XF_EncryptEx(plain.data(), int(plain.size()), &out, &outLen));
        held.emplace_back(out, outLen);
        copies.emplace_back(out, size_t(outLen));
        char* text = nullptr;
        ASSERT_EQ(1, Lib().XF_Decrypt(out, outLen, &text, &outLen));
        held.emplace_back(text, outLen);
        copies.emplace_back(text, size_t(outLen));
        EncryptEx(Bytes(300, 'z'));  // allocated and released meanwhile
    }
    for (size_t i = 0; i < held.size(); ++i) {
        EXPECT_EQ(copies[i], Bytes(held[i].first, size_t(held[i].second))) << i;
    }
    for (const auto& h : held) EXPECT_EQ(0, Lib().XF_FreeDLL(h.first));
    EXPECT_EQ(0, Lib().XF_FreeDLL(nullptr));
}

TEST_F(CryptoExportTest, CertificateEnvelopeSignatureAndVerification) {
    const Bytes cert = ServerCertificate();
    ASSERT_FALSE(cert.empty());
    ASSERT_EQ(1, Lib().XF_PutOtherCert(cert.c_str()));

    char* out = nullptr;
    int outLen = 0;
    ASSERT_EQ(1, Lib().XF_Envelop("봉투에 넣을 문장", &out, &outLen));
    const Bytes envelope = Take(out, outLen);
    ASSERT_GT(envelope.size(), 2u);
    EXPECT_EQ('\x30', envelope[0]);  // a DER structure

    const char text[] = "서명할 문장";
    ASSERT_EQ(1, Lib().XF_SignData(text, &out, &outLen));
    const Bytes signedData = Take(out, outLen);
    ASSERT_EQ(1, Lib().XF_VerifySignature(signedData.data(), int(signedData.size()), &out, &outLen));
    EXPECT_EQ(Bytes(text), Take(out, outLen));

    // The wide signature covers the text as UTF-16LE and hands back the signer's certificate.
    char* signer = nullptr;
    ASSERT_EQ(1, Lib().XFW_SignData(text, &out, &outLen, &signer));
    const Bytes wideSigned = Take(out, outLen);
    ASSERT_NE(nullptr, signer);
    EXPECT_EQ(0, Bytes(signer).rfind("-----BEGIN CERTIFICATE-----", 0));
    EXPECT_EQ(0, Lib().XF_FreeDLL(signer));
    ASSERT_EQ(1, Lib().XF_VerifySignature(wideSigned.data(), int(wideSigned.size()), &out, &outLen));
    const std::wstring wide = FromAnsi(text);
    EXPECT_EQ(Bytes(reinterpret_cast<const char*>(wide.data()), wide.size() * 2), Take(out, outLen));
    ExpectNoNewBox();
}

// Failures the module finds on its own, with its own error texts where the message carries one.
TEST_F(CryptoExportTest, RealFailuresShowTheirMessages) {
    char* out = nullptr;
    int outLen = 0;
    // No recipient certificate yet.
    EXPECT_EQ(0, Lib().XF_Envelop("text", &out, &outLen));
    ExpectFailureBox(L"암호화 실패");
    EXPECT_EQ(0, Lib().XF_Decrypt("12345", 5, &out, &outLen));
    ExpectFailureBox(L"복호화 실패");
    EXPECT_EQ(nullptr, out);

    EXPECT_EQ(0, Lib().XF_PutOtherCert("not a certificate"));
    const std::wstring prefix = L"잘못된 서버인증서 입니다.\r\n - ";
    ASSERT_LT(m_nBoxesChecked, m_watcher.Boxes().size());
    const std::wstring certText = m_watcher.Boxes()[m_nBoxesChecked].text;
    EXPECT_EQ(0u, certText.rfind(prefix, 0)) << ToUtf8(certText);
    EXPECT_GT(certText.size(), prefix.size()) << "the module's reason is missing";
    ExpectFailureBox(certText);

    ASSERT_EQ(1, Lib().XF_SignData("signed content", &out, &outLen));
    Bytes tampered = Take(out, outLen);
    const size_t content = tampered.find("signed content");
    ASSERT_NE(Bytes::npos, content);
    tampered[content] = 'S';
    EXPECT_EQ(0, Lib().XF_VerifySignature(tampered.data(), int(tampered.size()), &out, &outLen));
    ExpectFailureBox(L"서명 검증을 실패하였습니다.");
}

// Every export failing in the module, once with a reason and once without: the message table.
struct FailureCase {
    const char* name;
    std::function<int(CVarnexLibrary&)> call;
    std::wstring withReason;       // box text when the module gives its reason
    const wchar_t* withoutReason;  // box text when it gives none; null: no box
};

std::vector<FailureCase> FailureCases() {
    static char* out;
    static int outLen;
    static char* cert;
    const std::wstring forced = FromAnsi(kForcedFailureText);
    return {
        {"XF_Decrypt", [](CVarnexLibrary& l) { return l.XF_Decrypt("0123456789abcdef", 16, &out, &outLen); },
         L"복호화 실패", L"복호화 실패"},
        {"XF_Encrypt", [](CVarnexLibrary& l) { return l.XF_Encrypt("text", &out, &outLen); }, L"암호화 실패",
         L"암호화 실패"},
        {"XF_EncryptEx", [](CVarnexLibrary& l) { return l.XF_EncryptEx("te\0xt", 5, &out, &outLen); }, L"암호화 실패",
         L"암호화 실패"},
        {"XF_Envelop", [](CVarnexLibrary& l) { return l.XF_Envelop("text", &out, &outLen); }, L"암호화 실패",
         L"암호화 실패"},
        {"XF_PutOtherCert", [](CVarnexLibrary& l) { return l.XF_PutOtherCert(ServerCertificate().c_str()); },
         L"잘못된 서버인증서 입니다.\r\n - " + forced, L"잘못된 서버인증서 입니다.\r\n - "},
        {"XF_SignData", [](CVarnexLibrary& l) { return l.XF_SignData("text", &out, &outLen); },
         L" 서명실패 \r\n - " + forced, L" 서명실패 \r\n - "},
        {"XFW_SignData", [](CVarnexLibrary& l) { return l.XFW_SignData("text", &out, &outLen, &cert); },
         L" 서명실패 \r\n - " + forced, nullptr},
        {"XF_VerifySignature",
         [](CVarnexLibrary& l) { return l.XF_VerifySignature("0\x03\x02\x01", 4, &out, &outLen); },
         L"서명 검증을 실패하였습니다.", L"서명 검증을 실패하였습니다."},
    };
}

TEST_F(CryptoExportTest, ForcedFailuresWithAndWithoutTheModulesReason) {
    for (const bool bSilent : {false, true}) {
        SCOPED_TRACE(bSilent ? "without reason" : "with reason");
        ASSERT_NO_FATAL_FAILURE(Load(bSilent ? "fail_call_silent = *" : "fail_call = *"));
        for (const FailureCase& c : FailureCases()) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(0, c.call(Lib()));
            if (!bSilent) {
                ExpectFailureBox(c.withReason);
            } else if (c.withoutReason) {
                ExpectFailureBox(c.withoutReason);
            } else {
                ExpectNoNewBox();
            }
        }
    }
}

// A module that fails after handing back a buffer: the export releases nothing, the buffer is
// the host's, and the host's one XF_FreeDLL releases it (Unload checks nothing is left).
TEST_F(CryptoExportTest, FailureWithABufferLeavesItToTheHost) {
    ASSERT_NO_FATAL_FAILURE(Load("fail_call_with_buffer = CL_Decrypt CL_Encrypt"));
    struct Case {
        const char* name;
        std::function<int(CVarnexLibrary&, char**, int*)> call;
        const wchar_t* box;
    } cases[] = {
        {"XF_Decrypt", [](CVarnexLibrary& l, char** o, int* n) { return l.XF_Decrypt("0123456789abcdef", 16, o, n); },
         L"복호화 실패"},
        {"XF_Encrypt", [](CVarnexLibrary& l, char** o, int* n) { return l.XF_Encrypt("text", o, n); }, L"암호화 실패"},
        {"XF_EncryptEx", [](CVarnexLibrary& l, char** o, int* n) { return l.XF_EncryptEx("te\0xt", 5, o, n); },
         L"암호화 실패"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char* out = nullptr;
        int outLen = 0;
        EXPECT_EQ(0, c.call(Lib(), &out, &outLen));
        ExpectFailureBox(c.box);
        ASSERT_NE(nullptr, out);
        EXPECT_EQ(m_nLiveAtLoad + 1, m_aids.LiveBuffers()) << "the export released the host's buffer";
        EXPECT_EQ(0, Lib().XF_FreeDLL(out));
    }
}

// A null text fails without reaching the module: the export's message without a reason, and
// the host process goes on.
TEST_F(CryptoExportTest, NullTextIsRefused) {
    char* out = nullptr;
    int outLen = 0;
    char* cert = nullptr;
    EXPECT_EQ(0, Lib().XF_Encrypt(nullptr, &out, &outLen));
    ExpectFailureBox(L"암호화 실패");
    EXPECT_EQ(0, Lib().XF_Envelop(nullptr, &out, &outLen));
    ExpectFailureBox(L"암호화 실패");
    EXPECT_EQ(0, Lib().XF_PutOtherCert(nullptr));
    ExpectFailureBox(L"잘못된 서버인증서 입니다.\r\n - ");
    EXPECT_EQ(0, Lib().XF_SignData(nullptr, &out, &outLen));
    ExpectFailureBox(L" 서명실패 \r\n - ");
    EXPECT_EQ(0, Lib().XFW_SignData(nullptr, &out, &outLen, &cert));
    ExpectNoNewBox();
    EXPECT_EQ(nullptr, out);
}

}  // namespace
