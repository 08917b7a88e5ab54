/*
 * Implements the string operations on the std::string member: comparisons, clamped substrings and
 * searches, CP949-aware case mapping, whitespace trimming, printf-style formatting and a fill-in
 * buffer. Positions and counts are clamped so none reaches past either end, and the case mapping
 * walks the bytes with IsCp949LeadByte so a trail byte is never changed.
 */
#include "framework/CString.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
char AsciiUpper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; }
bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
}  // namespace

// A null argument compares as the empty string.
int CString::Compare(const char* psz) const { return std::strcmp(m_s.c_str(), psz ? psz : ""); }

int CString::CompareNoCase(const char* psz) const {
    const unsigned char* a = reinterpret_cast<const unsigned char*>(m_s.c_str());
    const unsigned char* b = reinterpret_cast<const unsigned char*>(psz ? psz : "");
    for (;; ++a, ++b) {
        const int ca = static_cast<unsigned char>(AsciiUpper(char(*a)));
        const int cb = static_cast<unsigned char>(AsciiUpper(char(*b)));
        // Stops at the first difference or at this string's end; when psz is shorter its zero
        // differs, so "abc" against "AB" returns 'C' minus 0, a positive value.
        if (ca != cb || ca == 0) return ca - cb;
    }
}

CString CString::Left(int nCount) const {
    const size_t n = nCount <= 0 ? 0 : std::min(size_t(nCount), m_s.size());
    return CString(m_s.substr(0, n));
}

CString CString::Mid(int nFirst) const { return Mid(nFirst, GetLength()); }

CString CString::Mid(int nFirst, int nCount) const {
    // first is clamped before count, so m_s.size() - first cannot wrap; Mid(5, 3) on "abc" gives
    // first 3, count 0 and an empty string.
    const size_t first = nFirst <= 0 ? 0 : std::min(size_t(nFirst), m_s.size());
    const size_t count = nCount <= 0 ? 0 : std::min(size_t(nCount), m_s.size() - first);
    return CString(m_s.substr(first, count));
}

CString CString::Right(int nCount) const {
    const size_t n = nCount <= 0 ? 0 : std::min(size_t(nCount), m_s.size());
    return CString(m_s.substr(m_s.size() - n));
}

int CString::Find(char ch, int nStart) const {
    if (nStart < 0 || size_t(nStart) > m_s.size()) return -1;
    const size_t pos = m_s.find(ch, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::Find(const char* psz, int nStart) const {
    if (!psz || nStart < 0 || size_t(nStart) > m_s.size()) return -1;
    const size_t pos = m_s.find(psz, size_t(nStart));
    return pos == std::string::npos ? -1 : int(pos);
}

int CString::ReverseFind(char ch) const {
    const size_t pos = m_s.rfind(ch);
    return pos == std::string::npos ? -1 : int(pos);
}

namespace {
// Maps the single-byte characters and steps over both bytes of every CP949 double-byte
// character, whose trail byte may look like an ASCII letter.
void MapSingleBytes(std::string& s, char (*map)(char)) {
    for (size_t i = 0; i < s.size(); ++i) {
        // A lead byte that is the last byte has no trail to skip and goes through map, which
        // leaves bytes at or above 0x81 unchanged.
        if (IsCp949LeadByte(static_cast<unsigned char>(s[i])) && i + 1 < s.size()) {
            ++i;
            continue;
        }
        s[i] = map(s[i]);
    }
}
}  // namespace

void CString::MakeUpper() { MapSingleBytes(m_s, AsciiUpper); }

void CString::MakeLower() { MapSingleBytes(m_s, AsciiLower); }

void CString::TrimRight() {
    while (!m_s.empty() && IsSpace(m_s.back())) m_s.pop_back();
}

void CString::TrimLeft() {
    size_t n = 0;
    while (n < m_s.size() && IsSpace(m_s[n])) ++n;
    m_s.erase(0, n);
}

void CString::Format(const char* pszFormat, ...) {
    va_list args;
    va_start(args, pszFormat);
    FormatV(pszFormat, args);
    va_end(args);
}

void CString::FormatV(const char* pszFormat, va_list args) {
    if (!pszFormat) {
        m_s.clear();
        return;
    }
    va_list copy;
    // vsnprintf consumes the va_list, so the sizing pass runs on a copy and the writing pass on
    // args.
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, pszFormat, copy);
    va_end(copy);
    // A negative count (an encoding error) or an empty result both leave the string empty.
    if (n <= 0) {
        m_s.clear();
        return;
    }
    std::vector<char> buf(size_t(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), pszFormat, args);
    m_s.assign(buf.data(), size_t(n));
}

char* CString::GetBuffer(int nMinLength) {
    const size_t want = nMinLength > 0 ? size_t(nMinLength) : 0;
    // Never shrinks: a longer string keeps its content and length.
    if (m_s.size() < want) m_s.resize(want);
    return &m_s[0];
}

void CString::ReleaseBuffer(int nNewLength) {
    if (nNewLength < 0) {
        m_s.resize(std::strlen(m_s.c_str()));
    } else {
        m_s.resize(std::min(size_t(nNewLength), m_s.size()));
    }
}
