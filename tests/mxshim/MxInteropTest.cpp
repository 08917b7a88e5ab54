// The module's CMS output against OpenSSL as an independent peer (native build only: it runs
// the openssl command-line tool on the shared test credentials).
#include "MxTestSupport.h"

#include "MxDer.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

namespace {

// Directory of the shared test credentials, fixed at build time. The user pair signs and verifies.
// The server pair is the envelope recipient whose key openssl decrypts with.
const std::string kCredDir = MXSHIM_TEST_CRED_DIR;

// Reads the whole file as bytes. A missing file gives an empty string rather than an error, so the
// comparison that uses it fails instead.
std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The temporary stream is flushed and closed at the end of this statement, so the file is complete
// before any tool reads it.
void WriteAll(const std::string& path, const std::string& data) { std::ofstream(path, std::ios::binary) << data; }

// Appends a POSIX shell redirection that discards the tool's error output. The result is the
// std::system status, which is 0 only when the command exits with 0.
int RunTool(const std::string& command) { return std::system((command + " 2>/dev/null").c_str()); }

// Copies len bytes out of the module's buffer, then hands the buffer back with CL_Free, so out
// must not be used after this call.
std::string FromOut(char* out, int len) {
    std::string s(out, out + len);
    CL_Free(out);
    return s;
}

class MxInterop : public ::testing::Test {
protected:
    void SetUp() override {
        // Takes the shared test configuration and appends lines that name the user certificate and
        // key, so the session can sign as that user.
        m_pSession.reset(new CMxSession(ReadAll(MXSHIM_TEST_CONFIG_FILE) + "\nuser_cert = " + kCredDir +
                                        "/user.crt\nuser_key = " + kCredDir + "/user.key\n"));
        // Every test goes through Cms(), so a missing handle stops the test here and reports the
        // module's error text.
        ASSERT_NE(nullptr, m_pSession->Cms()) << CL_GetErrorMsg(nullptr);
    }
    MX_HANDLE Cms() { return m_pSession->Cms(); }

    std::string Sign(const std::string& data) {
        char* out = nullptr;
        int len = 0;
        // EXPECT rather than ASSERT, so a failed sign returns an empty string and the later verify
        // or openssl step reports the failure.
        EXPECT_EQ(0, CL_Sign(Cms(), data.data(), (int)data.size(), &out, &len, 0)) << CL_GetCMSErrorMsg(Cms());
        return out ? FromOut(out, len) : std::string();
    }
    int Verify(const std::string& signedData, std::string* pContent) {
        char* out = nullptr;
        int len = 0;
        // Returns the module's code unchanged. The content is taken only on success when the
        // caller asks for it; in every other case the buffer is released here.
        int rc = CL_Verify(Cms(), signedData.data(), (int)signedData.size(), &out, &len, 0);
        if (rc == 0 && pContent)
            *pContent = FromOut(out, len);
        else
            CL_Free(out);
        return rc;
    }
    // True when openssl re-encodes the structure to exactly the same bytes, i.e. it is DER.
    bool IsDer(const std::string& file) {
        // Writes the re-encoding to file + ".re", which callers remove afterwards. Input with any
        // non-DER encoding, such as indefinite lengths, comes back with different bytes and fails.
        return RunTool("openssl cms -cmsout -inform DER -outform DER -in " + file + " -out " + file + ".re") == 0 &&
               ReadAll(file) == ReadAll(file + ".re");
    }

    std::unique_ptr<CMxSession> m_pSession;
};

TEST_F(MxInterop, OpensslOpensTheEnvelopeAndItsKeyIsTheSessionKey) {
    std::string cert = ReadAll(kCredDir + "/server.crt");
    ASSERT_EQ(0, CL_PutRecipientKmCert(Cms(), cert.c_str(), (int)cert.size())) << CL_GetCMSErrorMsg(Cms());
    // Three payloads: short text, empty content, and 9000 bytes that span many cipher blocks.
    for (std::string data : {std::string("hello envelope"), std::string(), std::string(9000, '\x5a')}) {
        char* out = nullptr;
        int len = 0;
        ASSERT_EQ(0, CL_Envelop(Cms(), data.data(), (int)data.size(), &out, &len)) << CL_GetCMSErrorMsg(Cms());
        std::string envelope = FromOut(out, len);
        std::string file = MxTestFile("env.der");
        WriteAll(file, envelope);
        // openssl decrypts with the server's key. This shows the envelope's recipient info is
        // usable by an independent implementation.
        ASSERT_EQ(0, RunTool("openssl cms -decrypt -inform DER -binary -in " + file + " -recip " + kCredDir +
                             "/server.crt -inkey " + kCredDir + "/server.key -out " + file + ".out"));
        EXPECT_EQ(data, ReadAll(file + ".out"));
        EXPECT_TRUE(IsDer(file));

        // The encrypted content is exactly the session's record encryption of the data.
        mxshim::CBerNode root;
        size_t used = 0;
        ASSERT_TRUE(mxshim::ParseBer((const uint8_t*)envelope.data(), envelope.size(), root, &used, true));
        // ContentInfo, then its explicit content, then EnvelopedData's third field, which is the
        // EncryptedContentInfo. .at throws on any other shape, and that fails the test.
        const mxshim::CBerNode& eci = root.m_children.at(1).m_children.at(0).m_children.at(2);
        // The third child of EncryptedContentInfo is the encrypted content itself.
        const mxshim::CBytes& encrypted = eci.m_children.at(2).m_value;
        // Encrypting the same data with the session directly must give the same bytes. This shows
        // the envelope's content key and IV are the session's own.
        ASSERT_EQ(0, CL_Encrypt(Cms(), data.data(), (int)data.size(), &out, &len));
        EXPECT_EQ(FromOut(out, len), std::string(encrypted.begin(), encrypted.end()));
        // Removes the envelope, the decrypted output and the re-encoding made by IsDer.
        for (const char* ext : {"", ".out", ".re"}) std::remove((file + ext).c_str());
    }
}

TEST_F(MxInterop, OpensslVerifiesTheModulesSignatures) {
    std::string data = "sign me\r\n\x00\xff binary";
    std::string file = MxTestFile("sig.der");
    WriteAll(file, Sign(data));
    // -binary keeps the content bytes without MIME line-end conversion, so the output must equal
    // the signed data exactly.
    ASSERT_EQ(0, RunTool("openssl cms -verify -inform DER -binary -in " + file + " -CAfile " + kCredDir +
                         "/user.crt -out " + file + ".out"));
    EXPECT_EQ(data, ReadAll(file + ".out"));
    EXPECT_TRUE(IsDer(file));

    // CLW_Sign signs the UTF-16LE form of CP949 text and hands out the signer certificate.
    const char hangul[] = "\xC7\xD1\xB1\xB9\xBE\xEE A";  // "한국어 A" in CP949
    char* out = nullptr;
    int len = 0;
    char* certPem = nullptr;
    ASSERT_EQ(0, CLW_Sign(Cms(), hangul, (int)strlen(hangul), &out, &len, &certPem, 0x0A200A05, 0, 0))
        << CL_GetCMSErrorMsg(Cms());
    WriteAll(file, FromOut(out, len));
    ASSERT_EQ(0, RunTool("openssl cms -verify -inform DER -binary -in " + file + " -CAfile " + kCredDir +
                         "/user.crt -out " + file + ".out"));
    // The signed content is the UTF-16LE form, not the eight CP949 input bytes: ten bytes, two for
    // each of the five characters.
    EXPECT_EQ(std::string("\x5C\xD5\x6D\xAD\xB4\xC5\x20\x00\x41\x00", 10), ReadAll(file + ".out"));
    ASSERT_NE(nullptr, certPem);
    WriteAll(file + ".pem", certPem);
    CL_Free(certPem);
    // The returned PEM must parse as a certificate and match user.crt byte for byte.
    EXPECT_EQ(0, RunTool("openssl x509 -in " + file + ".pem -noout"));
    EXPECT_EQ(0, RunTool("cmp -s " + file + ".pem " + kCredDir + "/user.crt"));
    for (const char* ext : {"", ".out", ".re", ".pem"}) std::remove((file + ext).c_str());
}

TEST_F(MxInterop, ModuleVerifiesOpensslSignaturesAndRejectsChanges) {
    std::string data = "content signed by openssl";
    std::string file = MxTestFile("ossl.der");
    WriteAll(file + ".in", data);
    // openssl signs with attached content and SHA-256, giving the module a signature it did not
    // produce itself.
    ASSERT_EQ(0, RunTool("openssl cms -sign -nodetach -binary -md sha256 -outform DER -in " + file + ".in -signer " +
                         kCredDir + "/user.crt -inkey " + kCredDir + "/user.key -out " + file));
    std::string signedData = ReadAll(file);
    std::string content;
    ASSERT_EQ(0, Verify(signedData, &content)) << CL_GetCMSErrorMsg(Cms());
    EXPECT_EQ(data, content);

    // One changed byte in the content, in the signed attributes' digest, or in the signature.
    size_t contentAt = signedData.find(data);
    // The last OCTET STRING header of length 32 (tag 04, length 20 hex) is taken as the message
    // digest attribute. The +5 points three bytes into its value.
    size_t digestAt = signedData.rfind(std::string("\x04\x20", 2)) + 5;
    // Three bytes before the end falls in the signature value, which closes the encoding.
    size_t sigAt = signedData.size() - 3;
    ASSERT_NE(std::string::npos, contentAt);
    for (size_t at : {contentAt + 3, digestAt, sigAt}) {
        std::string tampered = signedData;
        tampered[at] ^= 0x01;
        // Each single-bit change must fail verification and leave a non-empty error message.
        EXPECT_NE(0, Verify(tampered, nullptr)) << "byte " << at;
        EXPECT_STRNE("", CL_GetCMSErrorMsg(Cms()));
    }
    std::remove(file.c_str());
    std::remove((file + ".in").c_str());
}

TEST_F(MxInterop, OwnSignaturesVerifyAndDamagedOnesNeverCrash) {
    std::string data(3000, 'q');
    std::string signedData = Sign(data);
    std::string content;
    ASSERT_EQ(0, Verify(signedData, &content)) << CL_GetCMSErrorMsg(Cms());
    EXPECT_EQ(data, content);
    // An empty content signs and verifies, and the verified content comes back empty.
    ASSERT_EQ(0, Verify(Sign(""), &content));
    EXPECT_EQ("", content);

    // Every truncation and a flip of every byte: a result either way, never a crash; a flip in
    // the content is always caught.
    std::string small = Sign("tiny");
    // Every strict prefix, the empty one included, must be rejected.
    for (size_t n = 0; n < small.size(); ++n) EXPECT_NE(0, Verify(small.substr(0, n), nullptr)) << n;
    size_t contentAt = small.find("tiny");
    for (size_t i = 0; i < small.size(); ++i) {
        std::string t = small;
        t[i] ^= 0x80;
        int rc = Verify(t, nullptr);
        // Only flips inside the four content bytes must fail. Flips elsewhere only have to return
        // without crashing.
        if (i >= contentAt && i < contentAt + 4) {
            EXPECT_NE(0, rc) << i;
        }
    }
}

}  // namespace
