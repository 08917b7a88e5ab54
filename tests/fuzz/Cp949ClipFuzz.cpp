// The clipping of the stand-ins' error texts to the callers' 255 bytes (the zip library's and the
// Excel converter's share it), on any bytes and any limit. The clipped text is a head of
// the text within the limit that ends between two characters and is the longest such head: the
// next character would not fit. A lead byte as the very last byte counts as a character alone.
#include <cstdint>
#include <string>

#include "framework/CString.h"
#include "standins/excelconv/ErrorText.h"
#include "standins/zip/ZipErrorText.h"
#include "tests/fuzz/FuzzInput.h"

namespace {

void CheckClip(const std::string& text, size_t maxBytes) {
    const std::string clipped = ClipCp949(text, maxBytes);
    FUZZ_CHECK(clipped.size() <= maxBytes && text.compare(0, clipped.size(), clipped) == 0);

    // The character boundaries of the text, walked from its start.
    size_t boundary = 0;
    while (boundary < clipped.size()) {
        const bool twoBytes = IsCp949LeadByte(uint8_t(text[boundary])) && boundary + 1 < text.size();
        boundary += twoBytes ? 2 : 1;
    }
    FUZZ_CHECK(boundary == clipped.size());
    if (clipped.size() < text.size()) {
        const bool twoBytes = IsCp949LeadByte(uint8_t(text[boundary])) && boundary + 1 < text.size();
        FUZZ_CHECK(boundary + (twoBytes ? 2 : 1) > maxBytes);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const size_t limit = in.Byte() % 8 == 0 ? in.Below(600) : kMaxZipErrorTextBytes;
    const unsigned long code = in.U32();
    const bool withCode = in.Bit();
    const std::string sentence = in.Text(300), path = in.Rest();
    CheckClip(sentence, limit);
    CheckClip(path, limit);

    // A failure text as the zip library makes it: sentence, code, path; clipped as callers get it.
    const std::string full =
        withCode ? ZipErrorText(sentence.c_str(), code, path) : ZipErrorText(sentence.c_str(), path);
    const std::string expected =
        std::string(sentence.c_str()) + (withCode ? " [" + std::to_string(code) + "]" : "") + "\n" + path;
    FUZZ_CHECK(full == expected);
    CheckClip(full, kMaxZipErrorTextBytes);
    FUZZ_CHECK(kMaxErrorTextBytes == kMaxZipErrorTextBytes);
    return 0;
}
