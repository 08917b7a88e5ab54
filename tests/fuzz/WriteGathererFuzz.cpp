// The write gatherer driven by a scripted sequence of writes, flushes and drops, with or without
// its writer thread, and a sink that may fail at any piece. The sink sees exactly the pieces a
// simple model cuts from the written bytes (full pieces, then the rest at a flush; nothing of what
// a drop forgets), in order, and nothing after a failed piece; results report failures as they
// are known; the writer thread's scope is made once, on that thread, and released.
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "download/WriteGatherer.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// What the sink was handed; filled on the writer thread, read once the writer is idle.
struct RecordingSink {
    uint32_t failAt = 0;  // the call that fails; 255: none
    std::mutex mutex;
    std::vector<std::string> pieces;
    bool failed = false;
    bool calledAfterFailure = false;
    std::thread::id thread;

    bool Write(const char* pData, size_t nLength) {
        std::lock_guard<std::mutex> lock(mutex);
        if (failed) calledAfterFailure = true;
        pieces.emplace_back(pData, nLength);
        thread = std::this_thread::get_id();
        if (pieces.size() - 1 == failAt) failed = true;
        return !failed;
    }
    bool Failed() {
        std::lock_guard<std::mutex> lock(mutex);
        return failed;
    }
};

// The gatherer's contract for one piece size.
struct PieceModel {
    size_t pieceSize;
    std::string pending;
    std::vector<std::string> pieces;

    void Add(const std::string& bytes) {
        pending += bytes;
        while (pending.size() >= pieceSize) {
            pieces.push_back(pending.substr(0, pieceSize));
            pending.erase(0, pieceSize);
        }
    }
    void Flush() {
        if (!pending.empty()) pieces.push_back(pending);
        pending.clear();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const size_t pieceSize = 1 + in.Byte() % 64;
    const bool threaded = in.Bit();
    RecordingSink sink;
    sink.failAt = in.Byte();

    std::mutex scopeMutex;
    int scopesMade = 0, scopesReleased = 0;
    std::thread::id scopeThread;
    CWriteGatherer::ThreadScope scope;
    if (threaded) {
        scope = [&] {
            std::lock_guard<std::mutex> lock(scopeMutex);
            ++scopesMade;
            scopeThread = std::this_thread::get_id();
            return std::shared_ptr<void>(nullptr, [&](void*) {
                std::lock_guard<std::mutex> lock(scopeMutex);
                ++scopesReleased;
            });
        };
    }

    PieceModel model{pieceSize};
    {
        CWriteGatherer gatherer(
            pieceSize, [&](const char* p, size_t n) { return sink.Write(p, n); }, scope);
        while (in.Left() > 0) {
            const uint8_t op = in.Byte() % 8;
            if (op < 6) {
                const std::string bytes = in.Text(3 * pieceSize);
                const bool added = gatherer.Add(bytes.data(), bytes.size());
                // Without a writer thread a failure is known at once and stays; with one it is
                // known by the next piece handed on.
                FUZZ_CHECK(threaded ? added || sink.Failed() : added == !sink.Failed());
                model.Add(bytes);
            } else if (op == 6) {
                FUZZ_CHECK(gatherer.Flush() == !sink.Failed());
                model.Flush();
            } else {
                gatherer.Drop();
                model.pending.clear();
            }
        }
        FUZZ_CHECK(gatherer.Flush() == !sink.Failed());
        model.Flush();
        FUZZ_CHECK(gatherer.Pieces() == sink.pieces.size());
    }

    FUZZ_CHECK(!sink.calledAfterFailure);
    FUZZ_CHECK(sink.pieces.size() <= model.pieces.size());
    if (!sink.failed) FUZZ_CHECK(sink.pieces.size() == model.pieces.size());
    for (size_t i = 0; i < sink.pieces.size(); ++i) FUZZ_CHECK(sink.pieces[i] == model.pieces[i]);
    if (threaded) {
        FUZZ_CHECK(scopesMade == 1 && scopesReleased == 1);
        if (!sink.pieces.empty()) FUZZ_CHECK(sink.thread == scopeThread && scopeThread != std::this_thread::get_id());
    } else {
        FUZZ_CHECK(sink.pieces.empty() || sink.thread == std::this_thread::get_id());
    }
    return 0;
}
