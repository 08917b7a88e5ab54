// The reference service takes encrypted uploads: it decrypts the body block by block, keeps the
// file (unpacked when it is an archive), answers its result text, and misbehaves as asked.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <httplib.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <sys/socket.h>
#include <unistd.h>
#include <zip.h>

#include <chrono>
#include <fstream>
#include <iterator>

#include "MxConfig.h"
#include "MxRecordCipher.h"
#include "ServiceFixture.h"

namespace {

std::string Pattern(size_t n, int seed) {
    std::string s(n, '\0');
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>((i * 31 + i / 1055 + seed) & 0xFF);
    return s;
}

std::string Sha256Hex(const std::string& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &n, EVP_sha256(), nullptr);
    std::string hex;
    char two[3];
    for (unsigned int i = 0; i < n; ++i) {
        std::snprintf(two, sizeof two, "%02x", digest[i]);
        hex += two;
    }
    return hex;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
}

// The client's body: the file in plaintext blocks (1055 bytes), each encrypted on its own with the
// security module's session key. A file of an exact multiple of the block sends no empty block.
std::string EncryptBlocks(const std::string& plain, size_t block = 1055) {
    mxshim::CMxConfig config;
    EXPECT_TRUE(mxshim::LoadConfig(VX_MXSHIM_CONFIG, config, nullptr));
    std::string body;
    for (size_t at = 0; at < plain.size(); at += block) {
        std::vector<uint8_t> out;
        EXPECT_TRUE(
            mxshim::EncryptRecord(config.m_sessionKey, plain.data() + at, std::min(block, plain.size() - at), out));
        body.append(out.begin(), out.end());
    }
    return body;
}

// A zip archive of one file, as the client's zip step makes it.
std::string ZipOf(const std::string& name, const std::string& content) {
    const std::string path = "/tmp/vx-upload-test-" + std::to_string(getpid()) + ".zip";
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    EXPECT_TRUE(zip);
    zip_fileinfo info{};
    EXPECT_EQ(ZIP_OK, zipOpenNewFileInZip(zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                          Z_DEFAULT_COMPRESSION));
    EXPECT_EQ(ZIP_OK, zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())));
    zipCloseFileInZip(zip);
    zipClose(zip, nullptr);
    std::string archive = ReadAll(path);
    std::remove(path.c_str());
    return archive;
}

class UploadTest : public ServiceFixture {
protected:
    // POSTs body with the request description's headers (an empty value leaves a header out).
    static httplib::Result Upload(const std::string& target, const std::string& name, const std::string& compress,
                                  const std::string& body) {
        httplib::Headers headers;
        if (!name.empty()) headers.emplace("FILE_NAME", name);
        if (!compress.empty()) headers.emplace("COMPRESS_YN", compress);
        return Plain().Post(target.c_str(), headers, body, "application/octet-stream");
    }
    static CRecordedRequest OnlyRecord(const std::string& path) {
        auto log = Log(path);
        EXPECT_EQ(1u, log.size()) << path;
        return log.empty() ? CRecordedRequest() : log[0];
    }
};

TEST_F(UploadTest, KeepsWhatTheBlocksDecryptTo) {
    struct Case {
        size_t size;
        size_t announced;  // encrypted length, as the client computes it in advance
        uint64_t blocks;
        const char* name;
    } cases[] = {
        {0, 0, 0, "empty.txt"},
        {100, 112, 1, "a.txt"},
        {1055, 1056, 1, "a.txt"},
        {1056, 1072, 2, "a.txt"},
        {2110, 2112, 2, "\xC7\xD1\xB1\xDB.txt"},  // a CP949 name (two Hangul syllables) stays as sent
        {5000, 5008, 5, "report.txt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string plain = Pattern(c.size, static_cast<int>(c.size));
        const std::string body = EncryptBlocks(plain);
        ASSERT_EQ(c.announced, body.size());
        const std::string path = "/upload/sizes/" + std::to_string(c.size);
        auto res = Upload(path, c.name, "N", body);
        ASSERT_TRUE(res);
        EXPECT_EQ(200, res->status);
        EXPECT_EQ("[00] upload checked, " + std::to_string(c.size) + " bytes",
                  res->get_header_value("PEMU-Error-Code"));
        EXPECT_FALSE(res->has_header("PEMU_HEADER_ENCRYPT"));

        const CRecordedRequest r = OnlyRecord(path);
        EXPECT_TRUE(r.bUpload);
        EXPECT_EQ(static_cast<int64_t>(c.announced), r.nAnnounced);
        EXPECT_EQ(c.announced, r.nBodyLength);
        EXPECT_EQ(c.blocks, r.nBlocks);
        EXPECT_TRUE(r.bDecryptOk);
        EXPECT_EQ(res->get_header_value("PEMU-Error-Code"), r.strResult);
        EXPECT_EQ(r.strResult, r.strVerdict);
        ASSERT_EQ(1u, r.stored.size());
        EXPECT_EQ("/" + std::string(c.name), r.stored[0].first.substr(r.stored[0].first.rfind('/')));
        EXPECT_EQ(plain, ReadAll(r.stored[0].first));
        EXPECT_EQ(Sha256Hex(plain), r.stored[0].second);
    }
}

TEST_F(UploadTest, UnpacksACompressedUpload) {
    const std::string content = Pattern(70000, 7);
    const std::string archive = ZipOf("report.txt", content);
    auto res = Upload("/upload/zip/good", "report.txt", "Y", EncryptBlocks(archive));
    ASSERT_TRUE(res);
    EXPECT_EQ("[00] upload checked, " + std::to_string(archive.size()) + " bytes",
              res->get_header_value("PEMU-Error-Code"));
    CRecordedRequest r = OnlyRecord("/upload/zip/good");
    ASSERT_EQ(2u, r.stored.size());
    const std::string folder = r.stored[0].first.substr(0, r.stored[0].first.rfind('/'));
    EXPECT_EQ(folder + "/report.txt.zip", r.stored[0].first);
    EXPECT_EQ(Sha256Hex(archive), r.stored[0].second);
    EXPECT_EQ(archive, ReadAll(r.stored[0].first));
    EXPECT_EQ(folder + "/unzipped/report.txt", r.stored[1].first);
    EXPECT_EQ(Sha256Hex(content), r.stored[1].second);
    EXPECT_EQ(content, ReadAll(r.stored[1].first));

    // Announced as an archive but not one: the archive is kept, the result is an error.
    res = Upload("/upload/zip/bad", "report.txt", "Y", EncryptBlocks(content));
    ASSERT_TRUE(res);
    EXPECT_EQ("[40]ERROR not a zip archive", res->get_header_value("PEMU-Error-Code"));
    r = OnlyRecord("/upload/zip/bad");
    EXPECT_TRUE(r.bDecryptOk);
    ASSERT_EQ(1u, r.stored.size());
    EXPECT_EQ(Sha256Hex(content), r.stored[0].second);
}

// Sends raw request bytes and returns the answer's head (the service's answers to uploads have
// no body). endSending: the client then ends its side of the connection, as one that gives up.
std::string RawExchange(int port, const std::string& request, bool endSending) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        send(fd, request.data(), request.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(request.size())) {
        if (endSending) shutdown(fd, SHUT_WR);
        char buf[4096];
        ssize_t n = 0;
        while (answer.find("\r\n\r\n") == std::string::npos && (n = recv(fd, buf, sizeof buf, 0)) > 0)
            answer.append(buf, static_cast<size_t>(n));
    }
    close(fd);
    return answer;
}

TEST_F(UploadTest, RefusesAnUploadThatDoesNotCheckOut) {
    const std::string good = EncryptBlocks(Pattern(2000, 3));
    struct Case {
        const char* path;
        const char* name;
        const char* compress;
        std::string body;
        const char* verdict;
        bool decryptOk;
    } cases[] = {
        {"/upload/refused/garbage", "a.txt", "N", std::string(2112, 'x'),
         "[20]ERROR block 1: wrong key or damaged data (bad padding)", false},
        {"/upload/refused/stray", "a.txt", "N", good + "12345",
         "[20]ERROR block 2: encrypted data must be a positive multiple of 16 bytes long", false},
        // Blocks of 1040 bytes encrypt to 1056 too, but only the last block may be short.
        {"/upload/refused/short-block", "a.txt", "N", EncryptBlocks(Pattern(2000, 3), 1040),
         "[20]ERROR block 2: follows a block of less than 1055 bytes", false},
        {"/upload/refused/no-name", "", "N", good, "[30]ERROR the request has no FILE_NAME", true},
        {"/upload/refused/no-compress", "a.txt", "", good, "[30]ERROR the request has no COMPRESS_YN", true},
        {"/upload/refused/path-name", "../a.txt", "N", good, "[30]ERROR FILE_NAME is not a plain file name: ../a.txt",
         true},
        {"/upload/refused/compress", "a.txt", "X", good, "[30]ERROR COMPRESS_YN is neither Y nor N: X", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto res = Upload(c.path, c.name, c.compress, c.body);
        ASSERT_TRUE(res);
        EXPECT_EQ(c.verdict, res->get_header_value("PEMU-Error-Code"));
        const CRecordedRequest r = OnlyRecord(c.path);
        EXPECT_EQ(c.verdict, r.strVerdict);
        EXPECT_EQ(c.decryptOk, r.bDecryptOk);
        EXPECT_TRUE(r.stored.empty());
    }

    // Fewer bytes than announced: the client gives up after 1000 of 2112. The service cannot answer
    // a client that has gone (the connection ends), but its log says what arrived.
    RawExchange(s_service->m_nHttpPort,
                "POST /upload/refused/short-body HTTP/1.1\r\nHost: localhost\r\nFILE_NAME:a.txt\r\n"
                "COMPRESS_YN:N\r\nContent-Length: 2112\r\n\r\n" +
                    good.substr(0, 1000),
                true);
    const CRecordedRequest r = OnlyRecord("/upload/refused/short-body");
    EXPECT_EQ("[10]ERROR received 1000 of the announced 2112 bytes", r.strVerdict);
    EXPECT_EQ(2112, r.nAnnounced);
    EXPECT_EQ(1000u, r.nBodyLength);
    EXPECT_EQ(1u, r.nBlocks);
    EXPECT_TRUE(r.stored.empty());
}

TEST_F(UploadTest, AnswersTheResultTheQueryAsksFor) {
    const std::string body = EncryptBlocks(Pattern(300, 5));
    struct Case {
        const char* query;
        int status;
        const char* header;  // "PEMU-Error-Code" as received; nullptr when it must be missing
        const char* marker;  // "PEMU_HEADER_ENCRYPT"; nullptr when it must be missing
        const char* logged;  // the result text the log names
    } cases[] = {
        {"result=[00]%20done", 200, "[00] done", nullptr, "[00] done"},
        {"result_b64=[00]%20%C7%D1", 200, "WzAwXSDH0Q==", "BASE64", "[00] \xC7\xD1"},
        {"result_b64=[01]%20no&encrypt=base64", 200, "WzAxXSBubw==", "base64", "[01] no"},
        {"no_result=1", 200, nullptr, nullptr, ""},
        {"status=500", 500, "[00] upload checked, 300 bytes", nullptr, "[00] upload checked, 300 bytes"},
        {"status=403&result=[99]%20refused", 403, "[99] refused", nullptr, "[99] refused"},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        const std::string path = "/upload/result/" + std::to_string(++n);
        auto res = Upload(path + "?" + c.query, "a.txt", "N", body);
        ASSERT_TRUE(res);
        EXPECT_EQ(c.status, res->status);
        EXPECT_EQ(c.header != nullptr, res->has_header("PEMU-Error-Code"));
        if (c.header) {
            EXPECT_EQ(c.header, res->get_header_value("PEMU-Error-Code"));
        }
        EXPECT_EQ(c.marker != nullptr, res->has_header("PEMU_HEADER_ENCRYPT"));
        if (c.marker) {
            EXPECT_EQ(c.marker, res->get_header_value("PEMU_HEADER_ENCRYPT"));
        }
        const CRecordedRequest r = OnlyRecord(path);
        EXPECT_EQ(c.logged, r.strResult);
        EXPECT_EQ("[00] upload checked, 300 bytes", r.strVerdict);  // the check is made all the same
        EXPECT_EQ(1u, r.stored.size());
    }

    // An empty result is sent as an empty header (which httplib's own client would drop).
    const std::string answer =
        RawExchange(s_service->m_nHttpPort,
                    "POST /upload/result/empty?result= HTTP/1.1\r\nHost: localhost\r\nFILE_NAME:a.txt\r\n"
                    "COMPRESS_YN:N\r\nContent-Length: " +
                        std::to_string(body.size()) + "\r\n\r\n" + body,
                    false);
    EXPECT_EQ(0u, answer.find("HTTP/1.1 200 OK\r\n")) << answer;
    EXPECT_NE(std::string::npos, answer.find("\r\nPEMU-Error-Code: \r\n")) << answer;
}

TEST_F(UploadTest, TakesItsTimeOrDropsTheConnectionAsAsked) {
    using Clock = std::chrono::steady_clock;
    const std::string body = EncryptBlocks(Pattern(40000, 9));

    // The server's check of the file: the answer comes after the body, check_ms later.
    auto t0 = Clock::now();
    auto res = Upload("/upload/time/check?check_ms=400", "a.txt", "N", body);
    ASSERT_TRUE(res);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(400));
    EXPECT_TRUE(OnlyRecord("/upload/time/check").bAnswered);

    // A slow reader: reads of at most 4 KiB, 60 ms apart, so 40 KB take at least 9 pauses.
    t0 = Clock::now();
    res = Upload("/upload/time/slow?read_pause_ms=60", "a.txt", "N", body);
    ASSERT_TRUE(res);
    EXPECT_GE(Clock::now() - t0, std::chrono::milliseconds(9 * 60));
    EXPECT_EQ(body.size(), OnlyRecord("/upload/time/slow").nBodyLength);

    // A disconnect in the middle of the body: no answer, and the log says how far it got.
    res = Upload("/upload/time/drop?drop_after=3000", "a.txt", "N", body);
    EXPECT_FALSE(res);
    const CRecordedRequest r = OnlyRecord("/upload/time/drop");
    EXPECT_EQ(3000u, r.nBodyLength);
    EXPECT_EQ(static_cast<int64_t>(body.size()), r.nAnnounced);
    EXPECT_FALSE(r.bAnswered);
    EXPECT_EQ("", r.strResult);
    EXPECT_EQ("[10]ERROR received 3000 of the announced " + std::to_string(body.size()) + " bytes", r.strVerdict);
}

}  // namespace
