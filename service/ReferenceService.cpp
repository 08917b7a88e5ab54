/*
 * Implements a test HTTP service on httplib that logs every request and answers it according to a
 * CResponsePlan built from the query parameters and the service configuration. Helper paths
 * (/__requests, /__reset, /__ping) are registered before the catch-all GET and POST handlers.
 * OnPost reads the whole body first. Along the way it optionally keeps a copy of the body and
 * feeds an upload receiver, then it drops the connection or hands over to Answer. Answer applies
 * the delay, status, headers and body. The body is streamed by a shared CBodyStream whose release
 * callback marks the log record answered.
 */
#include "service/ReferenceService.h"

#include <openssl/ssl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "service/Base64Encode.h"
#include "service/ConnectionDrop.h"
#include "service/UploadReceiver.h"

namespace {

void SleepMs(int ms) {
    // Zero or negative durations do not pause.
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

std::string ServerNameOf(const httplib::Request& req) {
    // Empty for plain connections and when the client sent no server name.
    if (!req.ssl) return {};
    const char* name = SSL_get_servername(req.ssl, TLSEXT_NAMETYPE_host_name);
    return name ? name : "";
}

// The body of a planned response, written chunk by chunk at the planned pace; lives as long as
// httplib keeps the provider.
struct CBodyStream {
    std::unique_ptr<CBodySource> pBody;
    size_t nChunk;
    int nPauseMs, nBodyDelayMs;
    int64_t nCutAt;
    uint64_t nSeq;
    CRequestLog* pLog;
    uint64_t nSent = 0;

    // Writes the chunk at offset; false ends the response (and with it the connection).
    bool WriteChunk(uint64_t offset, httplib::DataSink& sink) {
        // Only the first chunk, at offset 0, waits nBodyDelayMs; every later chunk waits nPauseMs.
        SleepMs(offset == 0 ? nBodyDelayMs : nPauseMs);
        uint64_t want = std::min<uint64_t>(nChunk, pBody->Size() - offset);
        // With chunk 1000 and nCutAt 2500, offsets 0 and 1000 write 1000 bytes each and offset
        // 2000 writes 500. At 2500, want becomes 0 and the response ends short.
        if (nCutAt >= 0)
            want = std::min<uint64_t>(want, static_cast<uint64_t>(nCutAt) - std::min<uint64_t>(offset, nCutAt));
        if (want == 0) return false;  // cut here
        std::string buf(static_cast<size_t>(want), '\0');
        const size_t n = pBody->Read(offset, &buf[0], buf.size());
        // A short read from the source or a failing sink also ends the response.
        if (n == 0 || !sink.write(buf.data(), n)) return false;
        nSent = offset + n;
        // Records progress so that a test can watch the body go out.
        pLog->Update(nSeq, [&](CRequestRecord& r) { r.nBodySent = nSent; });
        return true;
    }
};

// The result header of an upload: the given text replaces any "PEMU-Error-Code" the query
// asked for; Base64 goes with the marker header unless the query chose the marker itself.
void SetUploadResult(CResponsePlan& plan, const std::string& text) {
    auto& headers = plan.headers;
    // Removes every existing PEMU-Error-Code header so that exactly one remains.
    headers.erase(
        std::remove_if(headers.begin(), headers.end(), [](const auto& h) { return h.first == "PEMU-Error-Code"; }),
        headers.end());
    if (!plan.post.bResultBase64) {
        headers.emplace_back("PEMU-Error-Code", text);
        return;
    }
    headers.emplace_back("PEMU-Error-Code", Base64Encode(text));
    // For example, "OK" is sent as "T0s=" and gets PEMU_HEADER_ENCRYPT: BASE64, unless a marker
    // header is already present.
    const bool marked =
        std::any_of(headers.begin(), headers.end(), [](const auto& h) { return h.first == "PEMU_HEADER_ENCRYPT"; });
    if (!marked) headers.emplace_back("PEMU_HEADER_ENCRYPT", "BASE64");
}

}  // namespace

void CReferenceService::Install(httplib::Server& server) {
    server.Get("/__requests", [this](const httplib::Request& req, httplib::Response& res) {
        // The query's prefix parameter is passed on to the log's JSON-lines output.
        res.set_content(m_log.ToJsonLines(req.get_param_value("prefix")), "application/x-ndjson");
    });
    // Same handler kind as the catch-all POST below: httplib tries those first.
    server.Post("/__reset", [this](const httplib::Request&, httplib::Response& res, const httplib::ContentReader&) {
        m_log.Clear();
        res.set_content("ok\n", "text/plain");
    });
    server.Get("/__ping",
               [](const httplib::Request&, httplib::Response& res) { res.set_content("pong\n", "text/plain"); });
    server.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { OnGet(req, res); });
    server.Post(".*", [this](const httplib::Request& req, httplib::Response& res,
                             const httplib::ContentReader& reader) { OnPost(req, res, reader); });
}

// Returns the sequence number the log assigns, which later Update calls use to find this record.
uint64_t CReferenceService::Record(const httplib::Request& req, uint64_t bodyLength, const std::string& saved) {
    CRequestRecord r;
    r.strMethod = req.method;
    r.strTarget = req.target;
    r.strPath = req.path;
    r.strVersion = req.version;
    r.bTls = req.ssl != nullptr;
    r.strServerName = ServerNameOf(req);
    r.nLocalPort = req.local_port;
    for (const auto& h : req.headers) {
        // httplib adds these from the connection; they were not sent by the client.
        if (h.first != "REMOTE_ADDR" && h.first != "REMOTE_PORT" && h.first != "LOCAL_ADDR" && h.first != "LOCAL_PORT")
            r.headers.push_back(h);
    }
    r.nBodyLength = bodyLength;
    r.strSavedBody = saved;
    return m_log.Add(std::move(r));
}

void CReferenceService::OnGet(const httplib::Request& req, httplib::Response& res) {
    // For a GET, the body length is whatever httplib has already read.
    const uint64_t seq = Record(req, req.body.size(), "");
    Answer(req, res, seq, MakeResponsePlan(req.params, m_config));
}

void CReferenceService::OnPost(const httplib::Request& req, httplib::Response& res,
                               const httplib::ContentReader& reader) {
    // The plan is made before the body is read. Its error decides whether the body is kept and
    // whether an upload receiver exists.
    CResponsePlan plan = MakeResponsePlan(req.params, m_config);
    const CPostPlan& post = plan.post;
    // Kept bodies are named by a counter of their own: the log's seq restarts with the service.
    static std::atomic<uint64_t> s_nKept{0};
    std::string saved;
    std::ofstream keep;
    if (plan.bSaveBody && plan.strError.empty()) {
        // Bodies are kept as upload-N.body in the data directory, and only when the plan asks for
        // it and has no error.
        saved = m_config.strDataDir + "/upload-" + std::to_string(++s_nKept) + ".body";
        keep.open(saved, std::ios::binary | std::ios::trunc);
    }
    std::unique_ptr<CUploadReceiver> upload;
    if (IsUploadPath(req.path) && plan.strError.empty()) {
        std::string folder = m_config.strDataDir + "/upload-XXXXXX";
        // mkdtemp rewrites the XXXXXX in place, which is why it needs the string's writable
        // buffer.
        if (!mkdtemp(&folder[0])) folder = m_config.strDataDir;  // the receiver then reports that it cannot write
        upload = std::make_unique<CUploadReceiver>(m_config.pCipher, folder);
    }
    // -1 when the request has no Content-Length; strtoll gives 0 for text that is not numeric.
    const int64_t announced = req.has_header("Content-Length")
                                  ? std::strtoll(req.get_header_value("Content-Length").c_str(), nullptr, 10)
                                  : -1;

    // Recorded before the body is read, so that a test can watch the body arrive.
    const uint64_t seq = Record(req, 0, saved);
    if (upload)
        m_log.Update(seq, [announced](CRequestRecord& r) {
            r.bUpload = true;
            r.nAnnounced = announced;
        });

    // The whole body is read before answering, as a server that checks an upload does.
    uint64_t length = 0;
    // nDropAfter 0 drops the connection before any byte is read; a negative value never drops it.
    bool dropped = post.nDropAfter == 0;
    if (!dropped) {
        reader([&](const char* data, size_t n) {
            // With nDropAfter 1000 and 600-byte pieces, the second piece is cut to 400 bytes, so
            // length reaches exactly 1000 and reading stops.
            if (post.nDropAfter >= 0 && length + n >= static_cast<uint64_t>(post.nDropAfter)) {
                n = static_cast<size_t>(post.nDropAfter - length);
                dropped = true;
            }
            length += n;
            if (keep) keep.write(data, static_cast<std::streamsize>(n));
            if (upload) upload->Take(data, n);
            m_log.Update(seq, [length](CRequestRecord& r) { r.nBodyLength = length; });
            // Returning false stops httplib's reader.
            if (dropped) return false;
            SleepMs(post.nReadPauseMs);
            return true;
        });
    }
    keep.close();

    if (upload) {
        // Finish gets the announced and received lengths and the request's FILE_NAME and
        // COMPRESS_YN headers.
        CUploadOutcome outcome =
            upload->Finish(announced, length, req.get_header_value("FILE_NAME"), req.get_header_value("COMPRESS_YN"));
        // The result header is set only when an answer will actually go out.
        const bool answers = !dropped && !post.bNoResult && !plan.bNoAnswer;
        // A result given in the query overrides the receiver's verdict.
        const std::string result = post.bResultGiven ? post.strResult : outcome.strVerdict;
        if (answers) SetUploadResult(plan, result);
        m_log.Update(seq, [&](CRequestRecord& r) {
            r.nBlocks = outcome.nBlocks;
            r.bDecryptOk = outcome.bDecryptOk;
            r.stored = outcome.stored;
            r.strVerdict = outcome.strVerdict;
            r.strResult = answers ? result : "";
        });
    }
    // The drop happens after the outcome has been logged, so the record holds it.
    if (dropped) {
        DropConnection(req);
        return;
    }
    SleepMs(post.nCheckMs);
    Answer(req, res, seq, std::move(plan));
}

void CReferenceService::Answer(const httplib::Request& req, httplib::Response& res, uint64_t seq, CResponsePlan plan) {
    // A plan error answers 400 with its message at once, skipping the delay and any drop.
    if (!plan.strError.empty()) {
        res.status = 400;
        res.set_content(plan.strError + "\n", "text/plain");
        m_log.Update(seq, [](CRequestRecord& r) { r.bAnswered = true; });
        return;
    }
    SleepMs(plan.nDelayMs);
    // After the delay, the connection is reset instead of answered.
    if (plan.bNoAnswer) {
        DropConnection(req);
        return;
    }
    res.status = plan.nStatus;
    for (const auto& h : plan.headers) res.set_header(h.first.c_str(), h.second);
    if (!plan.strRedirect.empty()) res.set_header("Location", plan.strRedirect);

    // A missing body, or an empty one that is not chunked, is answered with empty content at once.
    // An empty chunked body still goes through the provider, which ends it at offset 0.
    if (!plan.pBody || (plan.pBody->Size() == 0 && !plan.bChunked)) {
        res.set_content("", "application/octet-stream");
        m_log.Update(seq, [](CRequestRecord& r) { r.bAnswered = true; });
        return;
    }
    // A shared_ptr is used because httplib copies the provider lambda, and every copy must use the
    // same stream.
    auto stream = std::make_shared<CBodyStream>(
        CBodyStream{std::move(plan.pBody), plan.nChunk, plan.nPauseMs, plan.nBodyDelayMs, plan.nCutAt, seq, &m_log});
    // Marks the record answered only when httplib reports that the response was completed.
    auto released = [this, seq](bool success) {
        m_log.Update(seq, [success](CRequestRecord& r) { r.bAnswered = success; });
    };
    if (plan.bChunked) {
        res.set_chunked_content_provider(
            "application/octet-stream",
            [stream](size_t offset, httplib::DataSink& sink) {
                // Calls sink.done() only once every byte is out. A cut in WriteChunk ends the
                // response without it.
                if (offset >= stream->pBody->Size()) {
                    sink.done();
                    return true;
                }
                return stream->WriteChunk(offset, sink);
            },
            released);
    } else {
        // The length is announced as Size(), so a cut body arrives shorter than announced.
        res.set_content_provider(
            static_cast<size_t>(stream->pBody->Size()), "application/octet-stream",
            [stream](size_t offset, size_t, httplib::DataSink& sink) { return stream->WriteChunk(offset, sink); },
            released);
    }
}
