// Reads a download body from the connection in large reads and hands it out in the sizes the
// record assembly asks for. Every read of the connection costs kernel round trips (two per
// WinINet call under Wine, more for the socket beneath), so one read per 1616-byte record would
// spend most of a fast download in them; the same bytes come in a handful of large reads.
//
// A synchronous read waits until it has all it asked for (or the body ends), so on a slow
// connection a large read would hold back the progress display for long. The read size
// therefore adapts: it halves when a read took long and doubles when reads come quickly, between
// one record and kMaxReadAhead. Platform-neutral: the read and the clock are parameters.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "download/RecordAssembly.h"

constexpr uint32_t kMaxReadAhead = 64 * 1024;
constexpr uint32_t kFirstReadSize = 16 * 1024;

class CBodyReadAhead {
public:
    // Milliseconds from any start (GetTickCount); only differences are used.
    using Clock = std::function<uint32_t()>;

    // A read that took longer than kSlowReadMs shrinks the next one; one under kQuickReadMs
    // grows it.
    static constexpr uint32_t kSlowReadMs = 200;
    static constexpr uint32_t kQuickReadMs = 50;

    CBodyReadAhead(ReadFunction read, Clock now);

    // The record assembly's read: up to nWant bytes, fewer only when what was read ahead ends
    // first or the body ends (0). False when the connection's read failed (nothing is handed out
    // then, and the caller finds the connection's error as the read left it).
    bool Read(char* pDest, uint32_t nWant, uint32_t* pGot);

    // The connection's reads so far and the size of the next one.
    unsigned Reads() const { return m_nReads; }
    uint32_t ReadSize() const { return m_nReadSize; }

private:
    const ReadFunction m_read;
    const Clock m_now;
    std::vector<char> m_buffer;
    uint32_t m_nReadSize = kFirstReadSize;
    uint32_t m_nPos = 0, m_nEnd = 0;
    unsigned m_nReads = 0;
};
