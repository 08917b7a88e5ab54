// Shared by the fuzz targets: a reader that turns the fuzzer's bytes into choices and texts, and
// a check that names the broken property before it stops the run (libFuzzer then keeps the input).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#define FUZZ_CHECK(condition)                                                                     \
    do {                                                                                          \
        if (!(condition)) {                                                                       \
            std::fprintf(stderr, "%s:%d: property broken: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                         \
        }                                                                                         \
    } while (0)

// Reads choices from the front of the input; once it is used up every choice is 0 and every
// text is empty, so each input means something.
class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : m_p(data), m_left(size) {}

    size_t Left() const { return m_left; }

    uint8_t Byte() {
        if (m_left == 0) return 0;
        --m_left;
        return *m_p++;
    }
    uint32_t U32() {
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v = v << 8 | Byte();
        return v;
    }
    bool Bit() { return (Byte() & 1) != 0; }
    // A number in [0, n) for small n.
    uint32_t Below(uint32_t n) { return n ? U32() % n : 0; }

    // A text of up to maxBytes (at most 65535), its length taken from the input first.
    std::string Text(size_t maxBytes) {
        const size_t n = size_t(Byte()) << 8 | Byte();
        return Bytes(n % (maxBytes + 1));
    }
    std::string Bytes(size_t n) {
        if (n > m_left) n = m_left;
        std::string s(reinterpret_cast<const char*>(m_p), n);
        m_p += n;
        m_left -= n;
        return s;
    }
    std::string Rest() { return Bytes(m_left); }

private:
    const uint8_t* m_p;
    size_t m_left;
};
