// Gathers the bytes of consecutive writes into pieces of at most a fixed size, handed on one
// piece per call. Every write through the file broker is a cross-process round trip whose cost
// grows with its size (about a millisecond per call plus the bytes), so one call per record or
// per line would cap a download far below the network. With a writer thread, a full piece is
// written while the next one is gathered, so the network and the broker work side by side.
// Platform-neutral: the sink is a parameter.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

class CWriteGatherer {
public:
    // sink(data, length) -> false when the piece could not be written.
    using Sink = std::function<bool(const char*, size_t)>;
    // Made on the writer thread before its first piece and released when it ends (for example
    // the thread's COM apartment).
    using ThreadScope = std::function<std::shared_ptr<void>()>;

    // Without a scope factory the pieces are written on the calling thread.
    CWriteGatherer(size_t nPieceSize, Sink sink, ThreadScope writerScope = nullptr);
    ~CWriteGatherer();
    CWriteGatherer(const CWriteGatherer&) = delete;
    CWriteGatherer& operator=(const CWriteGatherer&) = delete;

    // Adds data; a full piece is handed on first. False once a piece could not be written
    // (everything gathered after it is dropped).
    bool Add(const char* pData, size_t nLength);
    // Hands on what is gathered and waits until every piece is written; false if one failed.
    bool Flush();
    // Waits for a piece being written, then forgets what is gathered (the file is being
    // discarded): nothing gathered is written afterwards.
    void Drop();

    // Pieces handed to the sink so far.
    unsigned Pieces() const { return m_nPieces; }

private:
    bool HandOn();
    void WriterLoop();
    void WaitIdle(std::unique_lock<std::mutex>& lock);

    const size_t m_nPieceSize;
    const Sink m_sink;
    std::string m_filling;  // the caller's side

    // Writer thread: a piece in m_writing while m_busy.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::string m_writing;
    bool m_busy = false;
    bool m_failed = false;
    bool m_stop = false;
    unsigned m_nPieces = 0;
    std::thread m_writer;
};
