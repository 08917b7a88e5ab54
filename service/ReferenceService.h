#pragma once
#include <httplib.h>

#include "service/RequestLog.h"
#include "service/ResponsePlan.h"

// The routes of the service, installed on its plain and its TLS server alike:
//   GET  /__requests[?prefix=/p]  the request log as JSON lines (not logged itself)
//   POST /__reset                 empties the log
//   GET  /__ping                  "pong", for start-up checks
//   GET  any other path           answered as the query asks (CResponsePlan)
//   POST /upload[/...]            an encrypted upload: body read, decrypted and checked block by
//                                 block, the file kept under the data folder, the result in
//                                 "PEMU-Error-Code" (CUploadReceiver)
//   POST any other path           body read to its end and counted (optionally kept), then
//                                 answered as the query asks
class CReferenceService {
public:
    explicit CReferenceService(CServiceConfig config) : m_config(std::move(config)) {}
    void Install(httplib::Server& server);

private:
    uint64_t Record(const httplib::Request& req, uint64_t bodyLength, const std::string& saved);
    void Answer(const httplib::Request& req, httplib::Response& res, uint64_t seq, CResponsePlan plan);
    void OnGet(const httplib::Request& req, httplib::Response& res);
    void OnPost(const httplib::Request& req, httplib::Response& res, const httplib::ContentReader& reader);

    CServiceConfig m_config;
    CRequestLog m_log;
};
