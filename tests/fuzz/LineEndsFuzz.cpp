// Line-end conversion of decrypted records, with the option text fuzzed as well. CRLF grows the
// output by one byte per line feed and NONE shrinks it by one, every other byte (CRs and zeros
// included) stays in order, the output is appended after what was there, and a body converts the
// same whole or cut into records anywhere.
#include <algorithm>
#include <cstdint>
#include <string>

#include "download/LineEnds.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

std::string Convert(const std::string& bytes, LineEndMode mode, const std::string& before = std::string()) {
    std::string out = before;
    AppendWithLineEnds(bytes.data(), bytes.size(), mode, out);
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const std::string option = in.Text(6);
    const size_t cut = in.U32();
    const std::string body = in.Rest();

    const LineEndMode mode = LineEndModeOf(option.c_str());
    const std::string exact = option.c_str();
    FUZZ_CHECK(mode == (exact == "CRLF"   ? LineEndMode::CrLf
                        : exact == "NONE" ? LineEndMode::Drop
                                          : LineEndMode::Unchanged));
    FUZZ_CHECK(UsesLineWriter(option.c_str()) == (!exact.empty() && exact != "LF"));

    const size_t feeds = size_t(std::count(body.begin(), body.end(), '\n'));
    const std::string crlf = Convert(body, LineEndMode::CrLf);
    const std::string none = Convert(body, LineEndMode::Drop);
    FUZZ_CHECK(Convert(body, LineEndMode::Unchanged) == body);
    FUZZ_CHECK(crlf.size() == body.size() + feeds);
    FUZZ_CHECK(none.size() == body.size() - feeds);
    FUZZ_CHECK(none.find('\n') == std::string::npos);

    // Walking the input: CRLF has CR LF where it had LF, NONE nothing; the rest is copied.
    size_t c = 0, d = 0;
    for (char b : body) {
        if (b == '\n') {
            FUZZ_CHECK(crlf.compare(c, 2, "\r\n") == 0);
            c += 2;
        } else {
            FUZZ_CHECK(crlf[c++] == b && none[d++] == b);
        }
    }

    const std::string converted = Convert(body, mode);
    FUZZ_CHECK(Convert(body, mode, "kept") == "kept" + converted);
    const size_t at = body.empty() ? 0 : cut % (body.size() + 1);
    FUZZ_CHECK(Convert(body.substr(at), mode, Convert(body.substr(0, at), mode)) == converted);
    return 0;
}
