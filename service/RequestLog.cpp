/*
 * Keeps the service's request log behind one mutex and renders it as JSON lines. Add stamps each
 * record with the next sequence number and appends it, so the vector stays sorted by seq; that
 * lets Update find an entry by binary search while its body is still arriving. Clear drops the
 * entries but not the counter, so seq values keep rising across resets. ToJsonLines writes one
 * object per record, and adds the upload fields only for uploads.
 */
#include "service/RequestLog.h"

#include <algorithm>
#include <cstdio>

std::string JsonQuote(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else {
            char esc[8];
            std::snprintf(esc, sizeof esc, "\\u%04x", c);
            out += esc;
        }
    }
    return out + "\"";
}

namespace {

// [["name","value"],...]
std::string JsonPairs(const std::vector<std::pair<std::string, std::string>>& pairs) {
    std::string out = "[";
    for (size_t i = 0; i < pairs.size(); ++i) {
        // The first pair opens with "[" and each later one with ",[" so no trailing comma appears.
        out += i ? ",[" : "[";
        out += JsonQuote(pairs[i].first) + "," + JsonQuote(pairs[i].second) + "]";
    }
    return out + "]";
}

}  // namespace

uint64_t CRequestLog::Add(CRequestRecord record) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The seq is assigned under the lock, starting at 1, so concurrent Adds never share a number
    // and push order matches seq order.
    record.nSeq = m_nNextSeq++;
    m_records.push_back(std::move(record));
    return m_records.back().nSeq;
}

void CRequestLog::Update(uint64_t seq, const std::function<void(CRequestRecord&)>& change) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Binary search relies on m_records being in ascending seq, which Add keeps. A seq never
    // given, or dropped by Clear, changes nothing.
    auto it = std::lower_bound(m_records.begin(), m_records.end(), seq,
                               [](const CRequestRecord& r, uint64_t s) { return r.nSeq < s; });
    if (it != m_records.end() && it->nSeq == seq) change(*it);
}

void CRequestLog::Clear() {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_records.clear();
}

std::string CRequestLog::ToJsonLines(const std::string& prefix) const {
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string out;
    for (const auto& r : m_records) {
        // Compares the path's first prefix.size() characters: an empty prefix matches every path,
        // and a path shorter than the prefix is skipped.
        if (r.strPath.compare(0, prefix.size(), prefix) != 0) continue;
        out += "{\"seq\":" + std::to_string(r.nSeq);
        out += ",\"method\":" + JsonQuote(r.strMethod);
        out += ",\"target\":" + JsonQuote(r.strTarget);
        out += ",\"path\":" + JsonQuote(r.strPath);
        out += ",\"version\":" + JsonQuote(r.strVersion);
        out += std::string(",\"tls\":") + (r.bTls ? "true" : "false");
        out += ",\"sni\":" + JsonQuote(r.strServerName);
        out += ",\"port\":" + std::to_string(r.nLocalPort);
        out += ",\"headers\":" + JsonPairs(r.headers);
        out += ",\"body_length\":" + std::to_string(r.nBodyLength);
        if (r.bUpload) {
            out += ",\"upload\":true";
            // The key is omitted when the request had no Content-Length (-1).
            if (r.nAnnounced >= 0) out += ",\"announced\":" + std::to_string(r.nAnnounced);
            out += ",\"blocks\":" + std::to_string(r.nBlocks);
            out += std::string(",\"decrypt_ok\":") + (r.bDecryptOk ? "true" : "false");
            out += ",\"stored\":" + JsonPairs(r.stored);
            out += ",\"verdict\":" + JsonQuote(r.strVerdict);
            out += ",\"result\":" + JsonQuote(r.strResult);
        }
        out += ",\"saved\":" + JsonQuote(r.strSavedBody);
        out += std::string(",\"answered\":") + (r.bAnswered ? "true" : "false");
        out += ",\"body_sent\":" + std::to_string(r.nBodySent) + "}\n";
    }
    return out;
}
