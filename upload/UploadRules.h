// The upload's arithmetic and texts that need no system: the announced body length, the size
// limit, the check extract's lengths, the request description and the result decision.
// Platform-neutral.
#pragma once

#include <cstdint>
#include <string>

constexpr uint32_t kUploadBlockSize = 1055;
constexpr uint64_t kUploadSizeLimit = 524288000;  // 500 MB

// Ciphertext bytes of a block of n plaintext bytes: n rounded down to a multiple of 16, plus 16.
inline uint32_t EncryptedBlockLength(uint32_t n) { return (n & ~uint32_t(15)) + 16; }

// The body length announced for a file of size bytes: every full block gives 1056, a last short
// block its encrypted length, and an empty last block nothing.
uint32_t AnnouncedBodyLength(uint32_t size);

// Whether a file of this size may be uploaded (sizes past 4 GiB included).
inline bool WithinUploadLimit(uint64_t size) { return size <= kUploadSizeLimit; }

// A check upload sends head bytes from the start and tail bytes from the end; it is asked for by
// a non-zero 32-bit sum of the two.
inline bool IsCheckUpload(int32_t head, int32_t tail) { return uint32_t(head) + uint32_t(tail) != 0; }
// The lengths fit the file: neither is negative and together they are not longer than it.
bool CheckExtractFits(int32_t head, int32_t tail, uint64_t fileSize);

// "FILE_NAME:<name>\nCOMPRESS_YN:<Y|N>", the request description sent as extra headers.
std::string RequestDescription(const std::string& fileName, bool compress);

// A result text that begins with "[00]" is an accepted upload.
bool IsAcceptedResult(const std::string& result);
// The message shown for an accepted whole-file upload: the text after "[00]" and one separator.
std::string AcceptedMessage(const std::string& result);
