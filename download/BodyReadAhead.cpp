/*
 * Hands out bytes from a buffer that one connection read refills only when everything read ahead
 * has been given out, and sizes each refill by how long the previous one took.
 */
#include "download/BodyReadAhead.h"

#include <algorithm>
#include <cstring>
#include <utility>

CBodyReadAhead::CBodyReadAhead(ReadFunction read, Clock now)
    : m_read(std::move(read)), m_now(std::move(now)), m_buffer(kMaxReadAhead) {}

bool CBodyReadAhead::Read(char* pDest, uint32_t nWant, uint32_t* pGot) {
    *pGot = 0;
    if (m_nPos == m_nEnd) {
        const uint32_t started = m_now();
        uint32_t got = 0;
        ++m_nReads;
        if (!m_read(m_buffer.data(), m_nReadSize, &got)) {
            m_nPos = m_nEnd = 0;
            return false;
        }
        const uint32_t took = m_now() - started;
        // A 300 ms read at 16384 bytes halves the next one to 8192, never below kRecordSize. A 30
        // ms read that filled 16384 doubles it, never past kMaxReadAhead.
        if (took > kSlowReadMs)
            m_nReadSize = std::max(m_nReadSize / 2, kRecordSize);
        else if (took < kQuickReadMs && got == m_nReadSize)
            m_nReadSize = std::min(m_nReadSize * 2, kMaxReadAhead);
        m_nPos = 0;
        m_nEnd = std::min(got, uint32_t(m_buffer.size()));
        if (m_nEnd == 0) return true;
    }
    const uint32_t n = std::min(nWant, m_nEnd - m_nPos);
    std::memcpy(pDest, m_buffer.data() + m_nPos, n);
    m_nPos += n;
    *pGot = n;
    return true;
}
