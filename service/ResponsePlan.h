#pragma once
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "service/BodySource.h"
#include "service/RecordCipher.h"

// How the service reads a POST body, and what an upload answers (upload paths only).
struct CPostPlan {
    int nCheckMs = 0;         // the check of an upload: after the body was read, before the answer
    int nReadPauseMs = 0;     // between two reads of the body
    int64_t nDropAfter = -1;  // close the connection, unanswered, after this many body bytes
    // "PEMU-Error-Code" of an upload: the service's own verdict unless the query gives a text.
    bool bNoResult = false;
    bool bResultGiven = false;
    std::string strResult;
    bool bResultBase64 = false;  // sent Base64-encoded, with the marker header
};

// How the service answers one request, read from the request's query (the keys are listed in
// service/README.md). A test chooses the behaviour per request, so one running service serves
// every test.
struct CResponsePlan {
    int nStatus = 200;
    int nDelayMs = 0;  // before the answer (for a POST: after its body was read)
    std::vector<std::pair<std::string, std::string>> headers;
    std::string strRedirect;
    std::unique_ptr<CBodySource> pBody;  // null: empty body
    size_t nChunk = 65536;               // body bytes per write
    int nPauseMs = 0;                    // between two chunks
    int nBodyDelayMs = 0;                // after the headers, before the first chunk
    bool bChunked = false;               // Transfer-Encoding: chunked instead of Content-Length
    int64_t nCutAt = -1;                 // close the connection after this many body bytes
    bool bNoAnswer = false;              // close the connection without a status line or header
    bool bSaveBody = false;              // keep a POST body in a file
    CPostPlan post;
    std::string strError;  // the query itself is wrong: answer 400 with this
};

struct CServiceConfig {
    std::string strRootDir;                  // files a test may ask for by name ("file=")
    std::string strDataDir;                  // where kept request bodies go
    std::shared_ptr<CRecordCipher> pCipher;  // for "records=1"; null: refused with 501
};

CResponsePlan MakeResponsePlan(const httplib::Params& query, const CServiceConfig& config);
