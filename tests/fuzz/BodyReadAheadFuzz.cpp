// The download body's read-ahead between a connection whose reads the input scripts (any length,
// a failed read, the end of the body) and a reader asking any sizes, with a clock the input
// moves. What comes out is exactly the connection's bytes in order, never more than asked; a
// failed read hands out nothing; the connection is never asked for more than the read size,
// which stays between one record and the maximum.
#include <cstdint>
#include <cstring>
#include <string>

#include "download/BodyReadAhead.h"
#include "tests/fuzz/FuzzInput.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    std::string sent, received;
    uint32_t tick = 0;
    bool ended = false;
    const ReadFunction connection = [&](char* dst, uint32_t want, uint32_t* got) {
        FUZZ_CHECK(want >= kRecordSize && want <= kMaxReadAhead);
        const uint8_t how = in.Byte();
        tick += in.Byte() * 4u;  // the read takes 0 to about a second
        if (how == 0xFF) {
            *got = 7;  // what a failed read leaves there is never used
            return false;
        }
        const uint32_t n = ended || in.Left() == 0 ? 0 : (uint32_t(how) * 257u + in.Byte()) % (want + 1);
        for (uint32_t i = 0; i < n; ++i) dst[i] = char('a' + (sent.size() + i) % 26);
        sent.append(dst, n);
        if (n == 0) ended = true;  // the end of a body stays the end
        *got = n;
        return true;
    };
    CBodyReadAhead ahead(connection, [&] { return tick; });
    char out[kRecordSize + 1];
    for (int asks = 0; asks < 10000 && in.Left() > 0; ++asks) {
        const uint32_t want = 1 + in.Below(kRecordSize);
        uint32_t got = 12345;
        out[want] = 'Z';
        const bool ok = ahead.Read(out, want, &got);
        FUZZ_CHECK(out[want] == 'Z');
        FUZZ_CHECK(ok ? got <= want : got == 0);
        received.append(out, got);
        FUZZ_CHECK(ahead.ReadSize() >= kRecordSize && ahead.ReadSize() <= kMaxReadAhead);
    }
    FUZZ_CHECK(sent.compare(0, received.size(), received) == 0);
    return 0;
}
