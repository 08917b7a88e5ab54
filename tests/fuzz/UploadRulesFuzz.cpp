// The upload's rules on fuzzed sizes, lengths, names and server result texts. The announced body
// length is what the blocks' ciphertexts add up to (a short block rounds up to whole cipher
// blocks, each further 1055 bytes add 1056); the size limit, the check extract's fit and the
// result decision hold on every value; the request description gives back its name and flag.
#include <cstdint>
#include <string>

#include "tests/fuzz/FuzzInput.h"
#include "upload/UploadRules.h"

namespace {

void CheckBodyLength(uint32_t size) {
    const uint32_t length = AnnouncedBodyLength(size);
    if (size == 0) FUZZ_CHECK(length == 0);
    if (size > 0 && size <= kUploadBlockSize) {
        FUZZ_CHECK(length % 16 == 0 && length > size && length <= size + 16);
        FUZZ_CHECK(length == EncryptedBlockLength(size));
    }
    if (size <= kUploadSizeLimit - kUploadBlockSize) {
        FUZZ_CHECK(AnnouncedBodyLength(size + kUploadBlockSize) == length + EncryptedBlockLength(kUploadBlockSize));
    }
    if (size < kUploadSizeLimit) FUZZ_CHECK(AnnouncedBodyLength(size + 1) >= length);
}

void CheckExtract(int32_t head, int32_t tail, uint64_t fileSize) {
    const bool fits = CheckExtractFits(head, tail, fileSize);
    FUZZ_CHECK(fits == (head >= 0 && tail >= 0 && int64_t(head) + int64_t(tail) <= int64_t(fileSize)));
    FUZZ_CHECK(IsCheckUpload(head, tail) == (uint32_t(head) + uint32_t(tail) != 0));
}

void CheckDescription(const std::string& name, bool compress) {
    const std::string text = RequestDescription(name, compress);
    const std::string prefix = "FILE_NAME:", marker = "\nCOMPRESS_YN:";
    FUZZ_CHECK(text.compare(0, prefix.size(), prefix) == 0);
    const size_t at = text.rfind(marker);
    FUZZ_CHECK(at != std::string::npos && text.substr(prefix.size(), at - prefix.size()) == name);
    FUZZ_CHECK(text.substr(at + marker.size()) == (compress ? "Y" : "N"));
}

void CheckResult(const std::string& result) {
    const bool accepted = result.size() >= 4 && result.compare(0, 4, "[00]") == 0;
    FUZZ_CHECK(IsAcceptedResult(result) == accepted);
    const std::string message = AcceptedMessage(result);
    FUZZ_CHECK(message.size() == (result.size() > 5 ? result.size() - 5 : 0));
    FUZZ_CHECK(result.compare(result.size() - message.size(), message.size(), message) == 0);
    // "[00]", one separator, the server's message.
    FUZZ_CHECK(AcceptedMessage("[00] " + result) == result && IsAcceptedResult("[00]" + result));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzInput in(data, size);
    const uint32_t fileSize = in.U32();
    CheckBodyLength(fileSize);
    CheckBodyLength(fileSize % (kUploadSizeLimit + 1));

    const uint64_t wideSize = uint64_t(in.U32()) << 8 | in.Byte();  // up to 1 TiB
    FUZZ_CHECK(WithinUploadLimit(wideSize) == (wideSize <= kUploadSizeLimit));
    const int32_t head = int32_t(in.U32()), tail = int32_t(in.U32());
    CheckExtract(head, tail, wideSize);
    CheckExtract(head, tail, fileSize);

    const bool compress = in.Bit();
    CheckDescription(in.Text(64), compress);
    CheckResult(in.Rest());
    return 0;
}
