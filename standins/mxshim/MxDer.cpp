/*
 * Reads BER elements into CBerNode trees, writes them back as DER, and converts between bytes and
 * Base64 or PEM text. ParseBer starts a recursive ParseAt, which reads identifier and length
 * octets and hands constructed contents to ParseIndefinite or ParseDefiniteChildren; those call
 * ParseAt again one level deeper, and the shared depth count stops runaway nesting. EncodeDer
 * walks the same tree, rebuilding split nodes from their children and copying the content octets
 * of the others, so indefinite lengths come out definite.
 */
#include "MxDer.h"

#include <cstring>

namespace mxshim {

namespace {

const int kMaxDepth = 32;

bool ParseAt(const uint8_t* data, size_t len, CBerNode& node, size_t* pUsed, bool bSplitAll, int depth);

// Reads the children of an indefinite-length element up to its end-of-contents octets.
bool ParseIndefinite(const uint8_t* data, size_t len, CBerNode& node, size_t* pUsed, bool bSplitAll, int depth) {
    size_t pos = 0;
    for (;;) {
        // Each pass needs at least two bytes, either for the end-of-contents pair or for a child's
        // tag and length. Running out before 00 00 fails.
        if (len - pos < 2) return false;
        if (data[pos] == 0 && data[pos + 1] == 0) {
            *pUsed = pos + 2;
            return true;
        }
        CBerNode child;
        size_t used = 0;
        if (!ParseAt(data + pos, len - pos, child, &used, bSplitAll, depth + 1)) return false;
        node.m_children.push_back(std::move(child));
        pos += used;
    }
}

// The children must fill len exactly; a child that reaches past the end makes ParseAt fail.
bool ParseDefiniteChildren(const uint8_t* data, size_t len, CBerNode& node, bool bSplitAll, int depth) {
    size_t pos = 0;
    while (pos < len) {
        CBerNode child;
        size_t used = 0;
        if (!ParseAt(data + pos, len - pos, child, &used, bSplitAll, depth + 1)) return false;
        node.m_children.push_back(std::move(child));
        pos += used;
    }
    return true;
}

bool ParseAt(const uint8_t* data, size_t len, CBerNode& node, size_t* pUsed, bool bSplitAll, int depth) {
    if (depth > kMaxDepth || len < 2) return false;
    size_t pos = 0;
    node.m_byClassForm = data[0];
    node.m_bConstructed = (data[0] & 0x20) != 0;
    node.m_tagBytes.assign(1, data[0]);
    pos = 1;
    if ((data[0] & 0x1F) == 0x1F) {
        // High tag number: base-128 octets, the last one without the top bit.
        for (;;) {
            // At most five tag octets may follow the first; a longer tag fails.
            if (pos >= len || pos > 5) return false;
            uint8_t b = data[pos++];
            node.m_tagBytes.push_back(b);
            if (!(b & 0x80)) break;
        }
    }
    if (pos >= len) return false;
    uint8_t first = data[pos++];
    // Length octet 0x80 marks an indefinite length, which is allowed only on constructed elements.
    // Such content is always split into children, and m_value stays empty.
    if (first == 0x80) {
        if (!node.m_bConstructed) return false;
        size_t used = 0;
        if (!ParseIndefinite(data + pos, len - pos, node, &used, bSplitAll, depth)) return false;
        node.m_bSplit = true;
        *pUsed = pos + used;
        return true;
    }
    size_t contentLen = 0;
    // Long form: the low seven bits count the big-endian length octets, one to four here. For
    // example, 0x81 0xC8 gives 200.
    if (first & 0x80) {
        int n = first & 0x7F;
        if (n == 0x7F || n > (int)sizeof(size_t) || n > 4) return false;
        for (int i = 0; i < n; ++i) {
            if (pos >= len) return false;
            contentLen = (contentLen << 8) | data[pos++];
        }
    } else
        contentLen = first;
    // The check is written as a subtraction so that a huge declared length cannot wrap past the
    // end of the buffer.
    if (contentLen > len - pos) return false;
    node.m_value.assign(data + pos, data + pos + contentLen);
    // Definite constructed elements keep their content octets in m_value and, when bSplitAll is
    // set, also their parsed children; EncodeDer then uses the children.
    if (node.m_bConstructed && bSplitAll) {
        if (!ParseDefiniteChildren(data + pos, contentLen, node, bSplitAll, depth)) return false;
        node.m_bSplit = true;
    }
    *pUsed = pos + contentLen;
    return true;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

bool ParseBer(const uint8_t* data, size_t len, CBerNode& node, size_t* pUsed, bool bSplitAll) {
    // Resets node so nothing from a previous parse remains. *pUsed may be less than len when more
    // data follows the element.
    node = CBerNode();
    size_t used = 0;
    if (!data || !ParseAt(data, len, node, &used, bSplitAll, 0)) return false;
    if (pUsed) *pUsed = used;
    return true;
}

// Lengths below 128 use the short form. Otherwise the first octet is 0x80 plus the count of
// big-endian length octets, so 300 becomes 0x82 0x01 0x2C.
void AppendDerLength(CBytes& out, size_t len) {
    if (len < 0x80) {
        out.push_back((uint8_t)len);
        return;
    }
    uint8_t buf[sizeof(size_t)];
    int n = 0;
    while (len) {
        buf[n++] = (uint8_t)(len & 0xFF);
        len >>= 8;
    }
    out.push_back((uint8_t)(0x80 | n));
    while (n) out.push_back(buf[--n]);
}

void EncodeDer(const CBerNode& node, CBytes& out) {
    out.insert(out.end(), node.m_tagBytes.begin(), node.m_tagBytes.end());
    if (!node.m_bSplit) {
        AppendDerLength(out, node.m_value.size());
        out.insert(out.end(), node.m_value.begin(), node.m_value.end());
        return;
    }
    CBytes content;
    for (const CBerNode& child : node.m_children) EncodeDer(child, content);
    AppendDerLength(out, content.size());
    out.insert(out.end(), content.begin(), content.end());
}

std::string EncodeBase64Lines(const uint8_t* data, size_t len) {
    std::string text;
    std::string line;
    // Every three input bytes make four characters, so a 64-character line holds 48 bytes. A final
    // group of one or two bytes ends in "==" or "=".
    for (size_t i = 0; i < len; i += 3) {
        uint32_t v = (uint32_t)data[i] << 16;
        if (i + 1 < len) v |= (uint32_t)data[i + 1] << 8;
        if (i + 2 < len) v |= data[i + 2];
        line += kAlphabet[(v >> 18) & 63];
        line += kAlphabet[(v >> 12) & 63];
        line += i + 1 < len ? kAlphabet[(v >> 6) & 63] : '=';
        line += i + 2 < len ? kAlphabet[v & 63] : '=';
        if (line.size() == 64) {
            text += line + "\n";
            line.clear();
        }
    }
    if (!line.empty()) text += line + "\n";
    return text;
}

// Collects six bits per character in acc and emits three bytes per four characters. '=' may only
// fill the third or fourth place and shifts in zero bits: "AQ==" gives acc 0x10000 and the single
// byte 0x01. Any alphabet character after '=', a leftover partial group, or empty output fails.
bool DecodeBase64(const char* text, size_t len, CBytes& out) {
    out.clear();
    uint32_t acc = 0;
    int count = 0;  // characters in the current quantum
    int pad = 0;
    for (size_t i = 0; i < len; ++i) {
        char c = text[i];
        if (IsSpace(c)) continue;
        if (c == '=') {
            if (count < 2) return false;
            ++pad;
            acc <<= 6;
            if (++count == 4) {
                out.push_back((uint8_t)(acc >> 16));
                if (pad == 1) out.push_back((uint8_t)(acc >> 8));
                acc = 0;
                count = 0;
            }
            continue;
        }
        int v = Base64Value(c);
        if (v < 0 || pad) return false;
        acc = (acc << 6) | (uint32_t)v;
        if (++count == 4) {
            out.push_back((uint8_t)(acc >> 16));
            out.push_back((uint8_t)(acc >> 8));
            out.push_back((uint8_t)acc);
            acc = 0;
            count = 0;
        }
    }
    return count == 0 && !out.empty();
}

std::string EncodePem(const char* label, const CBytes& der) {
    return std::string("-----BEGIN ") + label + "-----\n" + EncodeBase64Lines(der.data(), der.size()) + "-----END " +
           label + "-----\n";
}

// Text before the BEGIN line is ignored. The label runs from after "-----BEGIN " (11 characters)
// to the next "-----", and the END line must repeat that exact label.
bool DecodePem(const char* text, size_t len, CBytes& der, std::string* pLabel) {
    std::string s(text, len);
    size_t begin = s.find("-----BEGIN ");
    if (begin == std::string::npos) return false;
    size_t labelStart = begin + 11;
    size_t labelEnd = s.find("-----", labelStart);
    if (labelEnd == std::string::npos) return false;
    std::string label = s.substr(labelStart, labelEnd - labelStart);
    size_t bodyStart = labelEnd + 5;
    std::string endMark = "-----END " + label + "-----";
    size_t end = s.find(endMark, bodyStart);
    if (end == std::string::npos) return false;
    if (!DecodeBase64(s.data() + bodyStart, end - bodyStart, der)) return false;
    if (pLabel) *pLabel = label;
    return true;
}

}  // namespace mxshim
