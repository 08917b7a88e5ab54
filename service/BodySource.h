#pragma once
#include <cstdint>
#include <fstream>
#include <memory>
#include <string>

#include "service/RecordCipher.h"

// Where a response body comes from. The server asks for the bytes in order, chunk by chunk, so
// a source may produce them lazily (a large file is never held in memory).
class CBodySource {
public:
    virtual ~CBodySource() = default;
    virtual uint64_t Size() const = 0;
    // Copies up to n bytes from offset into buf; returns the count, 0 on a failure.
    virtual size_t Read(uint64_t offset, char* buf, size_t n) = 0;
};

// Byte i of the generated body is i % 251: records differ from each other, and a test can
// check any byte it received without keeping a copy.
std::unique_ptr<CBodySource> MakePatternBody(uint64_t size);
char PatternByte(uint64_t offset);

std::unique_ptr<CBodySource> MakeTextBody(std::string text);

// A file sent as it is; nullptr when it cannot be opened.
std::unique_ptr<CBodySource> MakeFileBody(const std::string& path);

// A file sent as a sequence of independently encrypted records: the file is cut into plaintext
// records of the cipher's size and each is encrypted on its own. Record garbleRecord (counted
// from 1; 0 for none) is sent as bytes of the same length that do not decrypt. nullptr when the
// file cannot be opened.
std::unique_ptr<CBodySource> MakeRecordFileBody(const std::string& path, std::shared_ptr<CRecordCipher> cipher,
                                                uint64_t garbleRecord = 0);
