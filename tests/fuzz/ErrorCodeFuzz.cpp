// The check of the download's result code, on the header value as it arrives and as the Base64
// decoding of an encoded header hands it on. The verdict follows the value's positions (counted
// from 1: 2-3 the code, 5-9 the "ERROR" marker), and nothing after the ninth byte changes it.
#include <cstdint>
#include <cstring>
#include <string>

#include "download/ErrorCodeCheck.h"
#include "tests/fuzz/FuzzInput.h"
#include "transfer/Base64.h"

namespace {

ErrorCodeVerdict Expected(const std::string& value) {
    if (value.size() < 4) return ErrorCodeVerdict::RejectedSilently;
    if (value[1] == '0' && value[2] == '0') return ErrorCodeVerdict::Accepted;
    if (value.size() < 9) return ErrorCodeVerdict::RejectedSilently;
    return value.compare(4, 5, "ERROR") == 0 ? ErrorCodeVerdict::RejectedShowValue
                                             : ErrorCodeVerdict::RejectedShowGeneric;
}

void CheckValue(const std::string& input, const std::string& tail) {
    const std::string value = input.c_str();  // the header value is a C string
    const ErrorCodeVerdict verdict = JudgeErrorCode(value.c_str());
    FUZZ_CHECK(verdict == Expected(value));
    if (value.size() >= 9) FUZZ_CHECK(JudgeErrorCode((value + tail).c_str()) == verdict);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const std::string tail = in.Text(16);
    const std::string value = in.Rest();
    CheckValue(value, tail);

    CString decoded;
    FUZZ_CHECK(TryBase64DecodeText(value.c_str(), decoded));
    CheckValue(decoded.str(), tail);
    return 0;
}
