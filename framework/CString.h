// Byte string in the ANSI code page (CP949 at run time), with the operations the library's
// code is written against. Holds any bytes, zeros included; c_str-style access always sees a
// terminating zero after the content.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <string>

class CString {
public:
    CString() = default;
    CString(const char* psz) : m_s(psz ? psz : "") {}
    CString(const char* p, int nLength) : m_s(p ? std::string(p, nLength > 0 ? size_t(nLength) : 0) : std::string()) {}
    CString(const std::string& s) : m_s(s) {}
    CString(char ch, int nRepeat) : m_s(nRepeat > 0 ? size_t(nRepeat) : 0, ch) {}

    int GetLength() const { return int(m_s.size()); }
    bool IsEmpty() const { return m_s.empty(); }
    void Empty() { m_s.clear(); }
    char GetAt(int i) const { return m_s.at(size_t(i)); }
    char operator[](int i) const { return GetAt(i); }

    operator const char*() const { return m_s.c_str(); }
    const char* GetString() const { return m_s.c_str(); }
    const std::string& str() const { return m_s; }

    CString& operator=(const char* psz) {
        m_s = psz ? psz : "";
        return *this;
    }
    CString& operator+=(const CString& s) {
        m_s += s.m_s;
        return *this;
    }
    CString& operator+=(const char* psz) {
        if (psz) m_s += psz;
        return *this;
    }
    CString& operator+=(char ch) {
        m_s += ch;
        return *this;
    }
    void Append(const char* p, int nLength) {
        if (p && nLength > 0) m_s.append(p, size_t(nLength));
    }

    friend CString operator+(const CString& a, const CString& b) { return CString(a.m_s + b.m_s); }
    friend CString operator+(const CString& a, const char* b) {
        CString r(a);
        r += b;
        return r;
    }
    friend CString operator+(const char* a, const CString& b) {
        CString r(a);
        r += b;
        return r;
    }
    friend bool operator==(const CString& a, const CString& b) { return a.m_s == b.m_s; }
    friend bool operator==(const CString& a, const char* b) { return a.m_s == (b ? b : ""); }
    friend bool operator==(const char* a, const CString& b) { return b == a; }
    friend bool operator!=(const CString& a, const CString& b) { return !(a == b); }
    friend bool operator!=(const CString& a, const char* b) { return !(a == b); }

    // Byte-wise comparison, as strcmp: <0, 0, >0.
    int Compare(const char* psz) const;
    // ASCII letters compared without case; other bytes compared as they are.
    int CompareNoCase(const char* psz) const;

    // Counts and positions are in bytes and clamped to the string, never out of range.
    CString Left(int nCount) const;
    CString Mid(int nFirst) const;
    CString Mid(int nFirst, int nCount) const;
    CString Right(int nCount) const;
    int Find(char ch, int nStart = 0) const;
    int Find(const char* psz, int nStart = 0) const;
    int ReverseFind(char ch) const;

    // Upper-cases ASCII letters only and steps over both bytes of every CP949 double-byte
    // character, whose trail byte may look like an ASCII letter.
    void MakeUpper();
    void MakeLower();
    void TrimRight();
    void TrimLeft();

    void Format(const char* pszFormat, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 2, 3)))
#endif
        ;
    void FormatV(const char* pszFormat, va_list args);

    // Fills the string from string resource nID of the current resource module; false when the
    // resource is missing (the string is then empty). Only in the Windows build.
    bool LoadString(unsigned nID);

    // Writable buffer of at least nMinLength bytes plus a terminator, for APIs that fill one;
    // ReleaseBuffer(-1) then takes the length up to the first zero.
    char* GetBuffer(int nMinLength);
    void ReleaseBuffer(int nNewLength = -1);

private:
    std::string m_s;
};

// True for a byte that starts a CP949 double-byte character.
inline bool IsCp949LeadByte(unsigned char b) { return b >= 0x81 && b <= 0xFE; }
