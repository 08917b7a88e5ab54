// Record assembly of a download body from a connection whose reads the input scripts (any short
// read, a failed read, the end of the body, a cancel at any moment). Every record is filled in
// place from at most 51 reads, never past its 1616 bytes, with a status that matches the reads;
// clipping the records to a declared length keeps exactly the body's first bytes up to it.
#include <cstdint>
#include <cstring>
#include <memory>

#include "download/RecordAssembly.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Each read takes two bytes of the script: 0xFF first fails the read, anything else gives that
// many bytes modulo what was asked. An exhausted script is the end of the body (reads of 0).
struct ScriptedConnection {
    FuzzInput& script;
    const char* block = nullptr;
    uint32_t filled = 0;  // bytes of the current record so far
    int reads = 0;
    bool lastFailed = false;
    uint32_t lastGot = 0;

    bool Read(char* dst, uint32_t want, uint32_t* got) {
        ++reads;
        FUZZ_CHECK(want > 0 && dst == block + filled && filled + want <= kRecordSize);
        lastGot = 0;
        lastFailed = false;
        if (script.Left() < 2) {
            *got = 0;
            return true;
        }
        const uint8_t hi = script.Byte(), lo = script.Byte();
        if (hi == 0xFF) {
            lastFailed = true;
            *got = 12345;  // what a failed read leaves there is never used
            return false;
        }
        lastGot = (uint32_t(hi) << 8 | lo) % (want + 1);
        std::memset(dst, 'b', lastGot);
        filled += lastGot;
        *got = lastGot;
        return true;
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint32_t cancelAt = in.Byte();  // the query after which a cancel is seen; 255: never
    const uint32_t declared = in.Below(8 * kRecordSize);
    ScriptedConnection conn{in};
    uint32_t queries = 0;
    bool cancelled = false;  // once seen, a cancel stays
    const AbortQuery aborted = [&] {
        if (cancelAt != 255 && ++queries > cancelAt) cancelled = true;
        return cancelled;
    };
    const ReadFunction read = [&](char* dst, uint32_t want, uint32_t* got) { return conn.Read(dst, want, got); };

    // An exact-size block: a write past it is caught by the address sanitizer.
    const std::unique_ptr<char[]> block(new char[kRecordSize]);
    uint32_t received = 0, kept = 0;
    for (;;) {
        conn.block = block.get();
        conn.filled = 0;
        conn.reads = 0;
        const RecordRead r = AssembleRecord(block.get(), read, aborted);
        FUZZ_CHECK(conn.reads >= 1 && conn.reads <= 1 + kMaxFurtherReads);
        FUZZ_CHECK(r.length <= kRecordSize);
        switch (r.status) {
            case RecordStatus::ReadFailed: FUZZ_CHECK(conn.lastFailed && r.length == conn.filled); break;
            case RecordStatus::Empty:
                FUZZ_CHECK(conn.reads == 1 && r.length == conn.filled);
                FUZZ_CHECK(r.length == 0 || cancelled);
                break;
            case RecordStatus::TooManyReads:
                FUZZ_CHECK(conn.reads == 1 + kMaxFurtherReads && r.length == conn.filled && r.length < kRecordSize);
                FUZZ_CHECK(conn.lastGot > 0);
                break;
            case RecordStatus::Ready:
                FUZZ_CHECK(!conn.lastFailed && r.length == conn.filled && r.length > 0);
                // Whole, or the connection gave nothing more, or a cancel stopped the filling.
                FUZZ_CHECK(r.length == kRecordSize || conn.lastGot == 0 || cancelled);
                break;
        }
        if (r.status != RecordStatus::Ready) break;

        const uint32_t n = ClipToDeclared(r.length, kept, declared);
        FUZZ_CHECK(n <= r.length && kept + n <= declared);
        FUZZ_CHECK(n == r.length || kept + n == declared);
        received += r.length;
        kept += n;
        if (n == 0 || cancelled) break;
    }
    FUZZ_CHECK(kept == (received < declared ? received : declared));
    return 0;
}
