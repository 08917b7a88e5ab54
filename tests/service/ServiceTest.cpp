// The reference service honours each behaviour a test can ask for, and records what it got.
#include <gtest/gtest.h>
#include <httplib.h>
#include <openssl/ssl.h>

#include <chrono>
#include <fstream>

#include "ServiceFixture.h"
#ifdef VX_MXSHIM_CONFIG
#include "MxConfig.h"
#include "MxRecordCipher.h"
#endif

namespace {

// Holds the CA certificate that the TLS test verifies against.
const std::string kCerts = VX_TEST_CERT_DIR;

using ServiceTest = ServiceFixture;

TEST_F(ServiceTest, AnswersWithTheStatusAndHeadersTheQueryAsksFor) {
    struct Case {
        const char* query;
        int status;
        const char* header;
        // "<absent>" is a marker value rather than real header text.
        std::string value;  // expected; "<absent>" when the header must be missing
    } cases[] = {
        {"status=404", 404, "PEMU-Error-Code", "<absent>"},
        {"status=206&error_code=[00]%20ok", 206, "PEMU-Error-Code", "[00] ok"},
        {"error_code_b64=[00]%20ok&encrypt=BASE64", 200, "PEMU-Error-Code", "WzAwXSBvaw=="},
        {"error_code_b64=[00]%20ok&encrypt=BASE64", 200, "PEMU_HEADER_ENCRYPT", "BASE64"},
        {"encrypt=", 200, "PEMU_HEADER_ENCRYPT", ""},
        {"file_length=12345", 200, "PEMU-File-Length", "12345"},
        {"size=3232&file_length=auto", 200, "PEMU-File-Length", "3232"},
        {"size=3232&file_length_delta=-16", 200, "PEMU-File-Length", "3216"},      // body longer
        {"size=3232&file_length_delta=%2B1616", 200, "PEMU-File-Length", "4848"},  // body shorter
        {"header=X-Extra:a%20b", 200, "X-Extra", "a b"},
        {"header=X-Text:%C7%D1", 200, "X-Text", "\xC7\xD1"},  // raw CP949 bytes pass through
        {"header_b64=X-Enc:%C7%D1", 200, "X-Enc", "x9E="},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        // Each case uses a fresh client and its own query on the same path.
        auto res = Plain().Get((std::string("/status/x?") + c.query).c_str());
        ASSERT_TRUE(res);
        EXPECT_EQ(c.status, res->status);
        if (c.value == "<absent>")
            EXPECT_FALSE(res->has_header(c.header));
        else
            EXPECT_EQ(c.value, res->get_header_value(c.header));
    }
    // Values of any length, for the 255/256-byte limits of the client: "0123456789" repeated.
    auto res = Plain().Get("/status/long?header_len=PEMU-Error-Code:256");
    ASSERT_TRUE(res);
    const std::string value = res->get_header_value("PEMU-Error-Code");
    ASSERT_EQ(256u, value.size());
    // Offset 240 is a multiple of ten, so if the value really repeats "0123456789" from its start,
    // a full copy begins there.
    EXPECT_EQ("0123456789", value.substr(250 - 10, 10));

    // Each query is malformed: a non-numeric status, a length delta that would make 10 bytes into
    // -1, and garble on a body that is not records.
    for (const char* query : {"status=abc", "size=10&file_length_delta=-11", "size=10&garble=1"}) {
        auto bad = Plain().Get((std::string("/status/bad?") + query).c_str());
        ASSERT_TRUE(bad);
        EXPECT_EQ(400, bad->status) << query;
    }
}

TEST_F(ServiceTest, DelaysTheAnswerAndPacesTheBody) {
    using Clock = std::chrono::steady_clock;
    auto t0 = Clock::now();
    auto res = Plain().Get("/pace/delay?delay_ms=400");
    ASSERT_TRUE(res);
    // The delay applies before the answer, so the whole request takes at least 400 ms.
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(400));

    // 4 chunks of 1000 bytes with 150 ms between them; the client sees them arrive apart.
    std::vector<std::pair<Clock::time_point, size_t>> arrivals;
    t0 = Clock::now();
    std::string body;
    // The receiver runs once per chunk of body read, and returning true keeps reading.
    res = Plain().Get("/pace/body?size=4000&chunk=1000&pause_ms=150", [&](const char* d, size_t n) {
        arrivals.emplace_back(Clock::now(), n);
        body.append(d, n);
        return true;
    });
    ASSERT_TRUE(res);
    ASSERT_EQ(4000u, body.size());
    // The service fills the body with byte i % 251.
    for (size_t i = 0; i < body.size(); ++i) ASSERT_EQ(static_cast<char>(i % 251), body[i]) << "at " << i;
    // Three 150 ms pauses fall between the four chunks, so the last one arrives at least 450 ms
    // after the start.
    EXPECT_GE(arrivals.back().first - t0, std::chrono::milliseconds(450));
    // Pauses keep the chunks in separate reads, and a chunk may be split further, so the count is
    // a lower bound.
    EXPECT_GE(arrivals.size(), 4u);
}

TEST_F(ServiceTest, ServesBodiesOfEachKind) {
    auto res = Plain().Get("/kinds/text?body=hello%0A");
    ASSERT_TRUE(res);
    EXPECT_EQ("hello\n", res->body);

    res = Plain().Get("/kinds/chunked?size=70000&chunked=1");
    ASSERT_TRUE(res);
    EXPECT_EQ("chunked", res->get_header_value("Transfer-Encoding"));
    EXPECT_EQ(70000u, res->body.size());

    res = Plain().Get("/kinds/file?file=plain.txt&file_length=auto");
    ASSERT_TRUE(res);
    EXPECT_EQ("file body\n", res->body);
    // 10 is the length of "file body\n" as written by SetUpTestSuite.
    EXPECT_EQ("10", res->get_header_value("PEMU-File-Length"));

    // A missing file and a path that leaves the root must both be refused.
    for (const char* q : {"file=missing.bin", "file=../etc/passwd"}) {
        res = Plain().Get((std::string("/kinds/bad?") + q).c_str());
        ASSERT_TRUE(res);
        EXPECT_NE(200, res->status) << q;
    }

    // A body cut short: the connection closes before the announced length.
    res = Plain().Get("/kinds/cut?size=10000&chunk=1000&cut_at=3000");
    // The connection closes after 3000 of the announced 10000 bytes, so httplib reports an error
    // rather than a response.
    EXPECT_FALSE(res);
    auto log = Log("/kinds/cut");
    ASSERT_EQ(1u, log.size());
    // The log shows how much was sent and that no complete answer went out.
    EXPECT_EQ(3000u, log[0].nBodySent);
    EXPECT_FALSE(log[0].bAnswered);
}

TEST_F(ServiceTest, Redirects) {
    // The encoded %3F and %3D come back decoded in the Location header.
    auto res = Plain().Get("/redirect/a?redirect=/redirect/b%3Fsize%3D5");
    ASSERT_TRUE(res);
    EXPECT_EQ(302, res->status);
    EXPECT_EQ("/redirect/b?size=5", res->get_header_value("Location"));
    res = Plain().Get("/redirect/a?redirect=/elsewhere&status=307");
    ASSERT_TRUE(res);
    EXPECT_EQ(307, res->status);
}

TEST_F(ServiceTest, RecordsEveryRequestAndForgetsThemOnReset) {
    httplib::Headers headers = {{"Accept", "*/*"}, {"X-Probe", "\xC7\xD1 1"}};
    ASSERT_TRUE(Plain().Get("/record/get?size=10", headers));
    std::string upload(100000, 'u');
    auto res = Plain().Post("/record/post?save=1&error_code=[00]%20done", httplib::Headers{{"FILE_NAME", "a.txt"}},
                            upload, "application/octet-stream");
    ASSERT_TRUE(res);
    EXPECT_EQ("[00] done", res->get_header_value("PEMU-Error-Code"));

    // The prefix keeps out requests from other tests, which share the suite's service.
    auto log = Log("/record/");
    ASSERT_EQ(2u, log.size());
    EXPECT_EQ("GET", log[0].strMethod);
    EXPECT_EQ("/record/get?size=10", log[0].strTarget);
    EXPECT_EQ("/record/get", log[0].strPath);
    EXPECT_EQ("HTTP/1.1", log[0].strVersion);
    EXPECT_FALSE(log[0].bTls);
    // The lowercase lookup expects header names to match regardless of case.
    EXPECT_EQ("*/*", log[0].Header("accept"));
    EXPECT_EQ("\xC7\xD1 1", log[0].Header("X-Probe"));
    EXPECT_TRUE(log[0].bAnswered);
    EXPECT_EQ(10u, log[0].nBodySent);

    EXPECT_EQ("POST", log[1].strMethod);
    EXPECT_EQ(100000u, log[1].nBodyLength);
    EXPECT_EQ("a.txt", log[1].Header("FILE_NAME"));
    // strSaved names the file where save=1 stored the upload body.
    std::ifstream kept(log[1].strSaved, std::ios::binary);
    std::string keptBody((std::istreambuf_iterator<char>(kept)), std::istreambuf_iterator<char>());
    EXPECT_EQ(upload, keptBody);
    std::remove(log[1].strSaved.c_str());

    // Requests to the log routes themselves leave no entries.
    EXPECT_EQ(0u, Log("/__").size());  // the log's own routes are not recorded
    ASSERT_TRUE(Plain().Post("/__reset", "", "text/plain"));
    // After the reset, no prefix finds any entry.
    EXPECT_TRUE(Log("/").empty());
}

// Handshake with an optional server name; returns the common name the service presented.
std::string PresentedName(int port, const char* serverName) {
    // Each call makes its own context and performs no certificate verification, so whichever
    // certificate the service presents is accepted.
    SSL_CTX* ctx = SSL_CTX_new(TLS_client_method());
    BIO* bio = BIO_new_ssl_connect(ctx);
    BIO_set_conn_hostname(bio, ("127.0.0.1:" + std::to_string(port)).c_str());
    SSL* ssl = nullptr;
    BIO_get_ssl(bio, &ssl);
    // The server name is sent only when one is given, so a null serverName tests the handshake
    // without one.
    if (serverName) SSL_set_tlsext_host_name(ssl, serverName);
    std::string cn;
    // If the handshake fails, the result stays empty.
    if (BIO_do_handshake(bio) == 1) {
        // The get1 call takes a reference, which X509_free releases.
        X509* cert = SSL_get1_peer_certificate(ssl);
        char buf[256] = {};
        X509_NAME_get_text_by_NID(X509_get_subject_name(cert), NID_commonName, buf, sizeof buf);
        cn = buf;
        X509_free(cert);
    }
    BIO_free_all(bio);
    SSL_CTX_free(ctx);
    return cn;
}

TEST_F(ServiceTest, ServesTlsWithTheLocalhostCertificateOnlyToClientsNamingLocalhost) {
    // Verification against ca.pem under the name localhost must succeed.
    httplib::SSLClient tls("localhost", s_service->m_nHttpsPort);
    tls.set_ca_cert_path((kCerts + "/ca.pem").c_str());
    tls.enable_server_certificate_verification(true);
    auto res = tls.Get("/tls/get?error_code=x");
    ASSERT_TRUE(res) << httplib::to_string(res.error());
    EXPECT_EQ("x", res->get_header_value("PEMU-Error-Code"));
    auto log = Log("/tls/");
    ASSERT_EQ(1u, log.size());
    EXPECT_TRUE(log[0].bTls);
    EXPECT_EQ("localhost", log[0].strServerName);
    EXPECT_EQ(s_service->m_nHttpsPort, log[0].nPort);

    EXPECT_EQ("localhost", PresentedName(s_service->m_nHttpsPort, "localhost"));
    // Without a server name, the service presents its other certificate.
    EXPECT_EQ("wrong.example", PresentedName(s_service->m_nHttpsPort, nullptr));
}

#ifdef VX_MXSHIM_CONFIG
// Each 1616-byte record of body, decrypted on its own: its plaintext, or "<fails>".
std::vector<std::string> DecryptRecords(const std::string& body) {
    mxshim::CMxConfig config;
    EXPECT_TRUE(mxshim::LoadConfig(VX_MXSHIM_CONFIG, config, nullptr));
    std::vector<std::string> records;
    // The body is cut into 1616-byte pieces, with a shorter last piece, and each is decrypted with
    // the session key independently of the others.
    for (size_t at = 0; at < body.size(); at += 1616) {
        std::vector<uint8_t> out;
        const size_t n = std::min<size_t>(1616, body.size() - at);
        const bool ok = mxshim::DecryptRecord(config.m_sessionKey, body.data() + at, n, out);
        records.push_back(ok ? std::string(out.begin(), out.end()) : "<fails>");
    }
    return records;
}

TEST_F(ServiceTest, SendsAFileAsIndependentlyEncryptedRecords) {
    // 5000 bytes: three full records of 1600 plaintext bytes and a last one of 200.
    std::string plain;
    // The pattern varies across the file, so no two records carry the same plaintext.
    for (int i = 0; i < 5000; ++i) plain += static_cast<char>((i * 7 + i / 300) & 0xFF);
    std::ofstream(s_root + "/records.bin", std::ios::binary) << plain;
    const std::vector<std::string> pieces = {plain.substr(0, 1600), plain.substr(1600, 1600), plain.substr(3200, 1600),
                                             plain.substr(4800)};

    auto res = Plain().Get("/records/whole?file=records.bin&records=1&file_length=auto");
    ASSERT_TRUE(res);
    ASSERT_EQ(200, res->status);
    // 5000 bytes make three 1600-byte records plus one of 200; encrypted, that is 3 x 1616 + 208 =
    // 5056 bytes, which matches the file-length header.
    ASSERT_EQ(3 * 1616 + 208u, res->body.size());
    EXPECT_EQ("5056", res->get_header_value("PEMU-File-Length"));
    EXPECT_EQ(pieces, DecryptRecords(res->body));

    // Garbage in place of one record, the full one of two blocks and more and the short last one
    // alike; the others still decrypt.
    for (int garbled : {2, 4}) {
        SCOPED_TRACE(garbled);
        res = Plain().Get(("/records/garbled?file=records.bin&records=1&garble=" + std::to_string(garbled)).c_str());
        ASSERT_TRUE(res);
        ASSERT_EQ(3 * 1616 + 208u, res->body.size());
        std::vector<std::string> expected = pieces;
        expected[garbled - 1] = "<fails>";
        EXPECT_EQ(expected, DecryptRecords(res->body));
    }

    // A disconnect at a record boundary: two whole records, then the connection closes.
    std::string received;
    // 3232 is 2 x 1616, so exactly two whole records arrive before the connection closes.
    res = Plain().Get("/records/cut?file=records.bin&records=1&cut_at=3232", [&](const char* d, size_t n) {
        received.append(d, n);
        return true;
    });
    EXPECT_FALSE(res);
    EXPECT_EQ(std::vector<std::string>(pieces.begin(), pieces.begin() + 2), DecryptRecords(received));
    std::remove((s_root + "/records.bin").c_str());
}
#endif

TEST(ServiceLifecycle, WritesItsStateAndLeavesOnTerm) {
    // This service is not shared with the fixture and gets no certificates, so it has no HTTPS
    // port.
    CServiceProcess service;
    ASSERT_TRUE(service.Start({}));
    std::ifstream state(service.m_strState);
    std::string first;
    std::getline(state, first);
    // The state file's first line names the child's pid.
    EXPECT_EQ("pid=" + std::to_string(service.m_nPid), first);
    EXPECT_EQ(-1, service.m_nHttpsPort);
    // Without a cipher configuration, record bodies are refused.
    httplib::Client c("127.0.0.1", service.m_nHttpPort);
    auto res = c.Get("/records?file=x&records=1");
    ASSERT_TRUE(res);
    EXPECT_NE(200, res->status);
    EXPECT_EQ(0, service.Stop());
    // The service removes its state file when it exits.
    EXPECT_FALSE(std::ifstream(service.m_strState).good());
}

}  // namespace
