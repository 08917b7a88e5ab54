// libFuzzer target for the Base64 decoder: any bytes, split into lines or not, must decode
// without reading or writing out of bounds, and the results must keep their invariants.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "transfer/Base64.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);  // stops at the first zero for the C API

    char* out = nullptr;
    int outLen = -1;
    if (Base64DecodeLine(text.c_str(), &out, &outLen) != 0) std::abort();
    const size_t lineLen = std::strlen(text.c_str());
    if (outLen < 0 || size_t(outLen) > lineLen / 4 * 3 || out[outLen] != '\0') std::abort();
    std::free(out);

    CString decoded;
    if (!TryBase64DecodeText(text.c_str(), decoded)) std::abort();
    if (size_t(decoded.GetLength()) > lineLen / 4 * 3 + 1 + lineLen) std::abort();
    return 0;
}
