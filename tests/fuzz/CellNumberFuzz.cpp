// The converter's number rule on any cell text. A cell is a number exactly when it has the plain
// decimal form (checked here with a regular expression) with at most 15 significant digits and a
// value a double holds (neither overflowing nor underflowing to 0); the value is the C library's strtod of the text
// ("-0" as 0); and a number stored in the compact RK form reads back exactly, which every integer of 30 bits has.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>
#include <string_view>

#include "standins/excelconv/CellNumber.h"
#include "standins/excelconv/RkNumber.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

// Longer cells are still parsed; only the regular expression, which recurses per character in
// the standard library, is kept to short ones.
constexpr size_t kRegexMaxBytes = 256;

size_t SignificantDigits(const std::string& text) {
    size_t n = 0;
    bool seenNonZero = false;
    for (char c : text.substr(0, text.find_first_of("eE"))) {
        if (c < '0' || c > '9') continue;
        if (c != '0') seenNonZero = true;
        if (seenNonZero) ++n;
    }
    return n;
}

uint64_t BitsOf(double d) {
    uint64_t n;
    std::memcpy(&n, &d, sizeof n);
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    double value = 12345;
    const bool number = ParseCellNumber(std::string_view(text), &value);

    static const std::regex kPlainDecimal("-?(0|[1-9][0-9]*)(\\.[0-9]+)?([eE][+-]?[0-9]+)?");
    if (text.size() <= kRegexMaxBytes) {
        const bool plain = std::regex_match(text, kPlainDecimal);
        // A value too small for a double is no more a number than one too large: "1e-400"
        // stays text rather than becoming 0.
        const double read = std::strtod(text.c_str(), nullptr);
        const bool representable = std::isfinite(read) && (read != 0 || SignificantDigits(text) == 0);
        FUZZ_CHECK(number == (plain && SignificantDigits(text) <= 15 && representable));
    }
    if (!number) {
        FUZZ_CHECK(value == 12345);
        return 0;
    }

    FUZZ_CHECK(text.find_first_not_of("0123456789.eE+-") == std::string::npos);
    const double reference = std::strtod(text.c_str(), nullptr);
    FUZZ_CHECK(std::isfinite(value) && (value == 0 ? BitsOf(value) == 0 : BitsOf(value) == BitsOf(reference)));

    uint32_t rk = 0;
    const bool compact = EncodeRk(value, &rk);
    if (compact) FUZZ_CHECK(BitsOf(DecodeRk(rk)) == BitsOf(value));
    if (value == std::floor(value) && value >= -536870912.0 && value <= 536870911.0) FUZZ_CHECK(compact);
    return 0;
}
