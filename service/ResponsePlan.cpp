/*
 * Turns a request's query into a CResponsePlan. MakeResponsePlan reads each key through CQuery,
 * which parses numbers within ranges and keeps only the first problem in plan.strError, then
 * builds the body source and the extra headers. A bad key yields its range's low value and the
 * plan is still filled in, so the caller decides from strError alone whether to answer 400. The
 * body comes from size, else body, else file, and a file request may set the status to 404 or 501.
 */
#include "service/ResponsePlan.h"

#include <cerrno>
#include <cstdlib>

#include "service/Base64Encode.h"

namespace {

class CQuery {
public:
    // Holds references to the query and to the error string, so both must outlive it; here it
    // lives only inside MakeResponsePlan.
    CQuery(const httplib::Params& params, std::string& error) : m_params(params), m_strError(error) {}

    bool Has(const char* key) const { return m_params.count(key) != 0; }
    std::string Text(const char* key) const {
        auto it = m_params.find(key);
        return it == m_params.end() ? std::string() : it->second;
    }
    std::vector<std::string> All(const char* key) const {
        std::vector<std::string> values;
        auto range = m_params.equal_range(key);
        for (auto it = range.first; it != range.second; ++it) values.push_back(it->second);
        return values;
    }
    int64_t Number(const char* key, int64_t fallback, int64_t low, int64_t high) const {
        return Has(key) ? ParseNumber(key, Text(key), low, high) : fallback;
    }
    int64_t ParseNumber(const std::string& what, const std::string& text, int64_t low, int64_t high) const {
        char* end = nullptr;
        errno = 0;
        // Rejected when the text is empty, characters remain after the number (for "12x", end
        // points at 'x'), errno reports overflow, or the value lies outside low..high. The range
        // is named in the error and low is returned so the plan stays usable.
        long long v = std::strtoll(text.c_str(), &end, 10);
        if (text.empty() || *end || errno || v < low || v > high) {
            Fail(what + ": not a number in " + std::to_string(low) + ".." + std::to_string(high));
            return low;
        }
        return v;
    }
    // "Name:Value" of the header keys.
    bool SplitHeader(const std::string& text, std::string& name, std::string& value) const {
        // Splits at the first colon, so "X:a:b" gives name "X" and value "a:b". A space after the
        // colon stays in the value; no colon, or a colon at the start, fails.
        size_t colon = text.find(':');
        if (colon == 0 || colon == std::string::npos) {
            Fail("header: expected Name:Value, got " + text);
            return false;
        }
        name = text.substr(0, colon);
        value = text.substr(colon + 1);
        return true;
    }
    void Fail(const std::string& why) const {
        // Only the first failure is kept, so the 400 answer names the earliest problem found.
        if (m_strError.empty()) m_strError = why;
    }

private:
    const httplib::Params& m_params;
    std::string& m_strError;
};

// Value of the header of key, given raw (key) or to be Base64-encoded here (key_b64).
bool RawOrEncoded(const CQuery& q, const std::string& key, std::string& value) {
    // key_b64 wins when both keys are present, and its text is Base64-encoded here before it
    // becomes the header value.
    const std::string encoded = key + "_b64";
    if (q.Has(encoded.c_str())) {
        value = Base64Encode(q.Text(encoded.c_str()));
        return true;
    }
    if (q.Has(key.c_str())) {
        value = q.Text(key.c_str());
        return true;
    }
    return false;
}

std::string LengthFiller(size_t n) {
    std::string s(n, '0');
    // Repeating digits make the length readable: n = 12 gives "012345678901".
    for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>('0' + i % 10);
    return s;
}

bool SafeName(const std::string& name) {
    // Refuses an empty name, an absolute path and any "..", even inside a name like "a..b", before
    // the name is joined to the root folder.
    return !name.empty() && name[0] != '/' && name.find("..") == std::string::npos;
}

std::unique_ptr<CBodySource> MakeBody(const CQuery& q, const CServiceConfig& config, int& status) {
    // A bad size records an error and yields a body of 0 bytes, since Number then returns the low
    // bound.
    if (q.Has("size")) return MakePatternBody(static_cast<uint64_t>(q.Number("size", 0, 0, INT64_MAX)));
    if (q.Has("body")) return MakeTextBody(q.Text("body"));
    if (!q.Has("file")) return nullptr;
    const std::string name = q.Text("file");
    if (config.strRootDir.empty() || !SafeName(name)) {
        q.Fail("file: no --root given, or not a plain relative name: " + name);
        return nullptr;
    }
    const std::string path = config.strRootDir + "/" + name;
    if (q.Text("records") == "1") {
        if (!config.pCipher) {
            // The query is valid but the service has no cipher, so the answer is 501 with an
            // explanatory body instead of a 400.
            status = 501;
            return MakeTextBody("this service runs without the record cipher (--cipher-config)");
        }
        // Absent garble gives 0; a given garble must be at least 1.
        const uint64_t garble = static_cast<uint64_t>(q.Number("garble", 0, 1, INT64_MAX));
        auto body = MakeRecordFileBody(path, config.pCipher, garble);
        // A null body from the maker means the file could not be opened: status 404, empty body.
        if (!body) status = 404;
        return body;
    }
    auto body = MakeFileBody(path);
    if (!body) status = 404;
    return body;
}

}  // namespace

CResponsePlan MakeResponsePlan(const httplib::Params& query, const CServiceConfig& config) {
    CResponsePlan plan;
    CQuery q(query, plan.strError);

    plan.strRedirect = q.Text("redirect");
    // Defaults to 302 when a redirect is asked and to 200 otherwise; an explicit status wins in
    // both cases.
    plan.nStatus = static_cast<int>(q.Number("status", plan.strRedirect.empty() ? 200 : 302, 100, 999));
    plan.nDelayMs = static_cast<int>(q.Number("delay_ms", 0, 0, 3600000));
    // 64 << 20 is 67108864 bytes, the largest chunk per write.
    plan.nChunk = static_cast<size_t>(q.Number("chunk", 65536, 1, 64 << 20));
    plan.nPauseMs = static_cast<int>(q.Number("pause_ms", 0, 0, 3600000));
    plan.nBodyDelayMs = static_cast<int>(q.Number("body_delay_ms", 0, 0, 3600000));
    plan.bChunked = q.Text("chunked") == "1";
    plan.nCutAt = q.Number("cut_at", -1, 0, INT64_MAX);
    plan.bNoAnswer = q.Text("no_answer") == "1";
    plan.bSaveBody = q.Text("save") == "1";
    plan.post.nCheckMs = static_cast<int>(q.Number("check_ms", 0, 0, 3600000));
    plan.post.nReadPauseMs = static_cast<int>(q.Number("read_pause_ms", 0, 0, 3600000));
    plan.post.nDropAfter = q.Number("drop_after", -1, 0, INT64_MAX);
    plan.post.bNoResult = q.Text("no_result") == "1";
    plan.post.bResultBase64 = q.Has("result_b64");
    // When both result and result_b64 are given, the result_b64 text is used and marked for
    // Base64.
    plan.post.bResultGiven = plan.post.bResultBase64 || q.Has("result");
    plan.post.strResult = q.Text(plan.post.bResultBase64 ? "result_b64" : "result");

    // Only records an error; the plan is still built in full.
    if (q.Has("garble") && (!q.Has("file") || q.Text("records") != "1"))
        q.Fail("garble: needs a record body (file=NAME&records=1)");
    int fileStatus = 0;
    plan.pBody = MakeBody(q, config, fileStatus);
    // A 404 or 501 from the body overrides even an explicit status.
    if (fileStatus) plan.nStatus = fileStatus;

    std::string value;
    if (RawOrEncoded(q, "error_code", value)) plan.headers.emplace_back("PEMU-Error-Code", value);
    if (q.Text("file_length") == "auto" || q.Has("file_length_delta")) {
        const int64_t size = plan.pBody ? static_cast<int64_t>(plan.pBody->Size()) : 0;
        // The delta is bounded so the length stays in 0..INT64_MAX. With size 100, delta -30 gives
        // 70, while delta -101 fails and falls back to -100, giving 0. A null body counts as size
        // 0.
        const int64_t length = size + q.Number("file_length_delta", 0, -size, INT64_MAX - size);
        plan.headers.emplace_back("PEMU-File-Length", std::to_string(length));
    } else if (RawOrEncoded(q, "file_length", value))
        plan.headers.emplace_back("PEMU-File-Length", value);
    // The header name goes out exactly as written, with underscores.
    if (q.Has("encrypt")) plan.headers.emplace_back("PEMU_HEADER_ENCRYPT", q.Text("encrypt"));

    std::string name;
    for (const auto& h : q.All("header"))
        if (q.SplitHeader(h, name, value)) plan.headers.emplace_back(name, value);
    for (const auto& h : q.All("header_b64"))
        if (q.SplitHeader(h, name, value)) plan.headers.emplace_back(name, Base64Encode(value));
    // The value is parsed as a length of 0..1048576 and replaced by that many filler digits, so
    // header_len=X-Big:5 sends "X-Big: 01234".
    for (const auto& h : q.All("header_len"))
        if (q.SplitHeader(h, name, value))
            plan.headers.emplace_back(
                name, LengthFiller(static_cast<size_t>(q.ParseNumber("header_len", value, 0, 1 << 20))));
    return plan;
}
