#include "standins/excelconv/RkNumber.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

namespace {

constexpr uint32_t kDividedBy100 = 0x1;
constexpr uint32_t kInteger = 0x2;
constexpr double kMinInteger = -536870912.0;  // 30-bit two's complement
constexpr double kMaxInteger = 536870911.0;

uint64_t BitsOf(double d) {
    uint64_t n = 0;
    std::memcpy(&n, &d, sizeof(n));
    return n;
}

double DoubleOf(uint64_t n) {
    double d = 0;
    std::memcpy(&d, &n, sizeof(d));
    return d;
}

// The candidate for one of the two forms (integer or truncated double) of dScaled.
bool Candidate(double dScaled, bool bInteger, uint32_t* pnRk) {
    if (bInteger) {
        if (dScaled != std::floor(dScaled) || dScaled < kMinInteger || dScaled > kMaxInteger) return false;
        const int32_t n = static_cast<int32_t>(dScaled);
        *pnRk = (static_cast<uint32_t>(n) << 2) | kInteger;
        return true;
    }
    const uint64_t nBits = BitsOf(dScaled);
    if ((nBits & 0x3FFFFFFFFull) != 0)  // only the upper 30 bits may be set
        return false;
    *pnRk = static_cast<uint32_t>(nBits >> 32);
    return true;
}

}  // namespace

double DecodeRk(uint32_t nRk) {
    double d = 0;
    if (nRk & kInteger)
        d = static_cast<double>(static_cast<int32_t>(nRk & ~3u) / 4);
    else
        d = DoubleOf(static_cast<uint64_t>(nRk & ~3u) << 32);
    return (nRk & kDividedBy100) ? d / 100 : d;
}

bool EncodeRk(double dValue, uint32_t* pnRk) {
    if (!std::isfinite(dValue)) return false;
    for (const bool bInteger : {true, false}) {
        for (const bool bDivided : {false, true}) {
            uint32_t nRk = 0;
            if (!Candidate(bDivided ? dValue * 100 : dValue, bInteger, &nRk)) continue;
            if (bDivided) nRk |= kDividedBy100;
            // Only a form that a reader turns back into exactly this value is used.
            if (DecodeRk(nRk) == dValue) {
                *pnRk = nRk;
                return true;
            }
        }
    }
    return false;
}
