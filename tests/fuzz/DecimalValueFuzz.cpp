// The number reading of the status code and the declared length: on any text it agrees with the
// C library's strtoll clamped to 32 bits, and nothing after the digits changes the value.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "download/DecimalValue.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

int32_t Reference(const std::string& text) {
    const long long v = std::strtoll(text.c_str(), nullptr, 10);  // saturates at the 64-bit limits
    return v < INT32_MIN ? INT32_MIN : v > INT32_MAX ? INT32_MAX : int32_t(v);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const int32_t value = LeadingDecimal(text.c_str());
    FUZZ_CHECK(value == Reference(text));

    // What follows the digits is never read: a status line's reason phrase, a unit, a zero.
    size_t end = text.find_first_not_of(" \t\n\r\v\f");
    if (end == std::string::npos) end = text.size();
    if (end < text.size() && (text[end] == '+' || text[end] == '-')) ++end;
    while (end < text.size() && text[end] >= '0' && text[end] <= '9') ++end;
    FUZZ_CHECK(LeadingDecimal((text.substr(0, end) + " Partial").c_str()) == value);
    FUZZ_CHECK(LeadingDecimal(text.substr(0, end).c_str()) == value);
    return 0;
}
