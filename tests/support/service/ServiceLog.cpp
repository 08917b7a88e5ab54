/*
 * Reads the service's request log text into CRecordedRequest records and answers header lookups on
 * them. ParseRequestLog cuts the text at each newline, skips blank lines, and hands every other
 * line to a fresh CLineParser. Parse walks one flat JSON object and sends each key through Value
 * to the matching field. The parser only borrows the line it reads, so it must not outlive that
 * string. The first line that fails stops the whole read with false, and the records appended
 * before it stay in out.
 */
#include "ServiceLog.h"

#include <cctype>
#include <cstdlib>

namespace {

// Compares byte by byte through std::tolower, so "content-length" matches "Content-Length"; names
// of different lengths never match.
bool SameName(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i])) return false;
    return true;
}

// Just enough JSON for the service's records: strings (\u00XX stands for one raw byte),
// unsigned numbers, true/false, and arrays of [name, value] string pairs.
class CLineParser {
public:
    explicit CLineParser(const std::string& line) : m_s(line) {}

    // Accepts exactly one object with at least one key: "{}" fails because String needs a key, and
    // anything but whitespace after the closing brace fails AtEnd.
    bool Parse(CRecordedRequest& r) {
        if (!Take('{')) return false;
        do {
            std::string key;
            if (!String(key) || !Take(':') || !Value(key, r)) return false;
        } while (Take(','));
        return Take('}') && AtEnd();
    }

private:
    void Skip() {
        while (m_n < m_s.size() && std::isspace((unsigned char)m_s[m_n])) ++m_n;
    }
    bool Take(char c) {
        Skip();
        if (m_n < m_s.size() && m_s[m_n] == c) {
            ++m_n;
            return true;
        }
        return false;
    }
    // Skip treats '\r' as whitespace, so a line that still ends in '\r' from a "\r\n" ending
    // passes here.
    bool AtEnd() {
        Skip();
        return m_n == m_s.size();
    }
    bool String(std::string& out) {
        if (!Take('"')) return false;
        out.clear();
        while (m_n < m_s.size() && m_s[m_n] != '"') {
            char c = m_s[m_n++];
            if (c == '\\') {
                if (m_n >= m_s.size()) return false;
                c = m_s[m_n++];
                if (c == 'u') {
                    if (m_n + 4 > m_s.size()) return false;
                    const long code = std::strtol(m_s.substr(m_n, 4).c_str(), nullptr, 16);
                    m_n += 4;
                    if (code > 0xFF) return false;
                    c = static_cast<char>(code);
                } else if (c == 'n') {
                    c = '\n';
                } else if (c == 'r') {
                    c = '\r';
                } else if (c == 't') {
                    c = '\t';
                }
            }
            out += c;
        }
        return Take('"');
    }
    // Digits only: there is no sign, fraction or exponent, so a value such as -1 makes the whole
    // record fail.
    bool Number(uint64_t& out) {
        Skip();
        size_t start = m_n;
        while (m_n < m_s.size() && std::isdigit((unsigned char)m_s[m_n])) ++m_n;
        if (start == m_n) return false;
        out = std::strtoull(m_s.substr(start, m_n - start).c_str(), nullptr, 10);
        return true;
    }
    bool Bool(bool& out) {
        Skip();
        for (const char* word : {"true", "false"}) {
            // compare at m_n is valid even at the end of the line, since m_n never passes the
            // size. A word followed by more letters leaves them for the next Take to reject.
            if (m_s.compare(m_n, std::char_traits<char>::length(word), word) == 0) {
                m_n += std::char_traits<char>::length(word);
                out = word[0] == 't';
                return true;
            }
        }
        return false;
    }
    bool Pairs(std::vector<std::pair<std::string, std::string>>& out) {
        if (!Take('[')) return false;
        // An empty array is accepted. Otherwise each element must be a two-string array, appended
        // to out in order, so a repeated key adds to the earlier pairs.
        if (Take(']')) return true;
        do {
            std::pair<std::string, std::string> p;
            if (!Take('[') || !String(p.first) || !Take(',') || !String(p.second) || !Take(']')) return false;
            out.push_back(std::move(p));
        } while (Take(','));
        return Take(']');
    }
    // An unknown key returns false and rejects the whole line. A repeated scalar key overwrites
    // the earlier value.
    bool Value(const std::string& key, CRecordedRequest& r) {
        uint64_t n = 0;
        if (key == "seq") return Number(r.nSeq);
        if (key == "method") return String(r.strMethod);
        if (key == "target") return String(r.strTarget);
        if (key == "path") return String(r.strPath);
        if (key == "version") return String(r.strVersion);
        if (key == "tls") return Bool(r.bTls);
        if (key == "sni") return String(r.strServerName);
        // port and announced are read into a uint64_t and then narrowed. Because Number has no
        // sign, nAnnounced keeps its -1 only when the key is absent.
        if (key == "port") return Number(n) && (r.nPort = static_cast<int>(n), true);
        if (key == "headers") return Pairs(r.headers);
        if (key == "body_length") return Number(r.nBodyLength);
        if (key == "saved") return String(r.strSaved);
        if (key == "answered") return Bool(r.bAnswered);
        if (key == "body_sent") return Number(r.nBodySent);
        if (key == "upload") return Bool(r.bUpload);
        if (key == "announced") return Number(n) && (r.nAnnounced = static_cast<int64_t>(n), true);
        if (key == "blocks") return Number(r.nBlocks);
        if (key == "decrypt_ok") return Bool(r.bDecryptOk);
        if (key == "stored") return Pairs(r.stored);
        if (key == "verdict") return String(r.strVerdict);
        if (key == "result") return String(r.strResult);
        return false;
    }

    // A reference to the caller's line. ParseRequestLog keeps the line in a local that lives for
    // the whole call.
    const std::string& m_s;
    size_t m_n = 0;
};

}  // namespace

// The first matching pair wins. An absent header and an empty value both give "", and HasHeader
// tells the two apart.
std::string CRecordedRequest::Header(const std::string& name) const {
    for (const auto& h : headers)
        if (SameName(h.first, name)) return h.second;
    return {};
}

bool CRecordedRequest::HasHeader(const std::string& name) const {
    for (const auto& h : headers)
        if (SameName(h.first, name)) return true;
    return false;
}

// out is only appended to, never cleared. Empty text returns true and leaves out unchanged.
bool ParseRequestLog(const std::string& text, std::vector<CRecordedRequest>& out) {
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        const std::string line = text.substr(start, end - start);
        // After the last line, end + 1 can pass the size, and that ends the loop.
        start = end + 1;
        // A line of only spaces, tabs or '\r' is skipped, so "\n\n" or a trailing "\r\n" adds no
        // record.
        if (line.find_first_not_of(" \r\t") == std::string::npos) continue;
        CRecordedRequest r;
        if (!CLineParser(line).Parse(r)) return false;
        out.push_back(std::move(r));
    }
    return true;
}
