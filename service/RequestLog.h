#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

// What the service received, one entry per request, for tests to assert on.
struct CRequestRecord {
    uint64_t nSeq = 0;
    std::string strMethod;
    std::string strTarget;  // path and query as sent
    std::string strPath;    // decoded path
    std::string strVersion;
    bool bTls = false;
    std::string strServerName;  // TLS server name indication, "" when none
    int nLocalPort = 0;
    std::vector<std::pair<std::string, std::string>> headers;
    uint64_t nBodyLength = 0;  // request body bytes read
    std::string strSavedBody;  // file the request body was kept in, if asked
    bool bAnswered = false;    // the whole response went out
    uint64_t nBodySent = 0;    // response body bytes handed to the connection

    // Uploads only (POST to an upload path); nBodyLength is the received length.
    bool bUpload = false;
    int64_t nAnnounced = -1;  // Content-Length, -1 when the request had none
    uint64_t nBlocks = 0;     // encrypted blocks received, a partial last one included
    bool bDecryptOk = false;
    std::vector<std::pair<std::string, std::string>> stored;  // path and SHA-256 of each kept file
    std::string strVerdict;                                   // the service's own check of the upload
    std::string strResult;  // "PEMU-Error-Code" as answered (before Base64), "" when none
};

class CRequestLog {
public:
    uint64_t Add(CRequestRecord record);
    // Cheap enough to call for every piece of a large body.
    void Update(uint64_t seq, const std::function<void(CRequestRecord&)>& change);
    void Clear();
    // One JSON object per line, in arrival order; only paths starting with prefix.
    std::string ToJsonLines(const std::string& prefix) const;

private:
    mutable std::mutex m_mutex;
    std::vector<CRequestRecord> m_records;  // in ascending seq
    uint64_t m_nNextSeq = 1;
};

// JSON string literal of raw bytes: ASCII stays, every other byte becomes \u00XX, so a line is
// pure ASCII and a reader gets the original bytes back by taking each code point as one byte.
std::string JsonQuote(const std::string& bytes);
