/*
 * Gathers the caller's bytes in m_filling and hands each full piece to the sink, either directly
 * on the calling thread or, when a scope factory was given, by swapping it into m_writing for a
 * writer thread. The caller and the writer share m_busy, m_failed and m_stop under m_mutex, and
 * m_changed wakes either side. HandOn waits for the previous piece first, so at most one piece is
 * written while the next is gathered.
 */
#include "download/WriteGatherer.h"

CWriteGatherer::CWriteGatherer(size_t nPieceSize, Sink sink, ThreadScope writerScope)
    : m_nPieceSize(nPieceSize), m_sink(std::move(sink)) {
    m_filling.reserve(nPieceSize);
    if (writerScope) {
        m_writing.reserve(nPieceSize);
        m_writer = std::thread([this, writerScope] {
            // The scope object lives on the writer thread's stack, so it is made before the first
            // piece and released on that same thread after WriterLoop returns.
            const std::shared_ptr<void> scope = writerScope();
            WriterLoop();
        });
    }
}

CWriteGatherer::~CWriteGatherer() {
    if (!m_writer.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_changed.notify_all();
    m_writer.join();
}

void CWriteGatherer::WriterLoop() {
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        // Busy is tested before stop, so a piece handed on before the destructor sets m_stop is
        // still written.
        m_changed.wait(lock, [this] { return m_busy || m_stop; });
        if (m_busy) {
            // The lock is released during the sink call so the caller can keep gathering; the
            // caller does not touch m_writing while m_busy.
            lock.unlock();
            const bool written = m_sink(m_writing.data(), m_writing.size());
            lock.lock();
            if (!written) m_failed = true;
            m_writing.clear();
            m_busy = false;
            m_changed.notify_all();
        } else if (m_stop) {
            return;
        }
    }
}

void CWriteGatherer::WaitIdle(std::unique_lock<std::mutex>& lock) {
    m_changed.wait(lock, [this] { return !m_busy; });
}

bool CWriteGatherer::HandOn() {
    if (m_filling.empty()) return true;
    if (!m_writer.joinable()) {
        ++m_nPieces;
        const bool written = m_sink(m_filling.data(), m_filling.size());
        m_filling.clear();
        if (!written) m_failed = true;
        return written;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitIdle(lock);
    if (m_failed) {
        m_filling.clear();
        return false;
    }
    // The buffers change places: the writer takes the full one, the caller fills the other.
    m_writing.swap(m_filling);
    m_busy = true;
    ++m_nPieces;
    m_changed.notify_all();
    return true;
}

bool CWriteGatherer::Add(const char* pData, size_t nLength) {
    // Only without a writer thread does an earlier failure stop Add at once; with one, HandOn
    // reports it when the next piece is handed on.
    if (m_failed && !m_writer.joinable()) return false;
    while (nLength > 0) {
        if (m_filling.size() == m_nPieceSize && !HandOn()) return false;
        const size_t room = m_nPieceSize - m_filling.size();
        const size_t take = nLength < room ? nLength : room;
        m_filling.append(pData, take);
        pData += take;
        nLength -= take;
    }
    if (m_filling.size() == m_nPieceSize) return HandOn();
    return true;
}

bool CWriteGatherer::Flush() {
    if (!HandOn()) return false;
    if (!m_writer.joinable()) return !m_failed;
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitIdle(lock);
    return !m_failed;
}

void CWriteGatherer::Drop() {
    m_filling.clear();
    if (!m_writer.joinable()) return;
    std::unique_lock<std::mutex> lock(m_mutex);
    WaitIdle(lock);
}
