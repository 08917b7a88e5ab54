// Gathers the bytes of consecutive writes into pieces of at most a fixed size, handed on one
// piece per call. Every write through the file broker is a cross-process round trip (about a
// millisecond under load, whatever its size up to some KB), so one call per record or per line
// would cap a download far below the network; a piece of a few hundred KB costs one call.
// Platform-neutral: the sink is a parameter.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

class CWriteGatherer {
public:
    // sink(data, length) -> false when the piece could not be written.
    using Sink = std::function<bool(const char*, size_t)>;

    CWriteGatherer(size_t nPieceSize, Sink sink) : m_nPieceSize(nPieceSize), m_sink(std::move(sink)) {
        m_buffer.reserve(nPieceSize);
    }

    // Adds data; hands on the gathered piece first when data would not fit beside it. False when a
    // piece could not be written (the gathered bytes are then dropped).
    bool Add(const char* pData, size_t nLength) {
        if (m_buffer.size() + nLength > m_nPieceSize && !Flush()) return false;
        if (nLength >= m_nPieceSize) return m_sink(pData, nLength);
        m_buffer.append(pData, nLength);
        return true;
    }

    // Hands on what is gathered (nothing to do when empty).
    bool Flush() {
        if (m_buffer.empty()) return true;
        const bool written = m_sink(m_buffer.data(), m_buffer.size());
        m_buffer.clear();
        return written;
    }

    // Forgets what is gathered (the file is being discarded).
    void Drop() { m_buffer.clear(); }

    size_t Pending() const { return m_buffer.size(); }

private:
    const size_t m_nPieceSize;
    Sink m_sink;
    std::string m_buffer;
};
