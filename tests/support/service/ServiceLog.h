#pragma once
// Reading the reference service's request log ("GET /__requests": one JSON object per line).
// Platform-neutral: used by the native tests of the service and by the Wine tests.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CRecordedRequest {
    uint64_t nSeq = 0;
    std::string strMethod, strTarget, strPath, strVersion;
    bool bTls = false;
    std::string strServerName;                                 // TLS server name the client sent, "" when none
    int nPort = 0;                                             // the service port it arrived on
    std::vector<std::pair<std::string, std::string>> headers;  // as received, raw bytes
    uint64_t nBodyLength = 0;
    std::string strSaved;  // file holding the request body, when the query asked to keep it
    bool bAnswered = false;
    uint64_t nBodySent = 0;

    // Uploads only (POST to /upload or below); nBodyLength is the received length.
    bool bUpload = false;
    int64_t nAnnounced = -1;  // Content-Length, -1 when the request had none
    uint64_t nBlocks = 0;     // encrypted blocks received, a partial last one included
    bool bDecryptOk = false;
    std::vector<std::pair<std::string, std::string>> stored;  // service-side path, SHA-256 (hex)
    std::string strVerdict;                                   // the service's own check: "[00] ..." or "[NN]ERROR ..."
    std::string strResult;  // "PEMU-Error-Code" as answered, before Base64; "" when none

    // Value of the first header named name (case-insensitive); "" when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// Parses the log text; false when a line is not a request record (what stays in out is what
// parsed before it).
bool ParseRequestLog(const std::string& text, std::vector<CRecordedRequest>& out);
