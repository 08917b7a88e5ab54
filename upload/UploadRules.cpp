/*
 * Implements the header's upload rules: body length from full and short blocks, bounds on the
 * check extract, the request description text and the reading of the result text.
 */
#include "upload/UploadRules.h"

uint32_t AnnouncedBodyLength(uint32_t size) {
    // Worked example: size 2200 gives 2 full blocks of 1056 and a 90-byte rest of 96, so 2208.
    const uint32_t blocks = size / kUploadBlockSize, rest = size % kUploadBlockSize;
    return blocks * EncryptedBlockLength(kUploadBlockSize) + (rest ? EncryptedBlockLength(rest) : 0);
}

bool CheckExtractFits(int32_t head, int32_t tail, uint64_t fileSize) {
    // Negative lengths would make a sum that looks small while a single length is huge.
    if (head < 0 || tail < 0) return false;
    // Both lengths are widened to 64 bits so their sum cannot wrap.
    return uint64_t(head) + uint64_t(tail) <= fileSize;
}

std::string RequestDescription(const std::string& fileName, bool compress) {
    return "FILE_NAME:" + fileName + "\nCOMPRESS_YN:" + (compress ? "Y" : "N");
}

bool IsAcceptedResult(const std::string& result) { return result.compare(0, 4, "[00]") == 0 && result.size() >= 4; }

// Position 5 skips "[00]" and one separator, and any text of five characters or fewer gives an
// empty message.
std::string AcceptedMessage(const std::string& result) { return result.size() > 5 ? result.substr(5) : std::string(); }
