#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// The service's side of the record encryption: each plaintext record of a download body is
// encrypted on its own into one body record (the client decrypts record by record), and each
// block of an upload body is decrypted on its own (the client encrypts block by block).
class CRecordCipher {
public:
    virtual ~CRecordCipher() = default;
    // Plaintext bytes that make one full body record.
    virtual size_t PlainRecordSize() const = 0;
    // Ciphertext length of a plaintext record of n bytes (lets the body length be announced).
    virtual uint64_t CipherSize(size_t n) const = 0;
    virtual bool Encrypt(const char* plain, size_t n, std::string& cipher) = 0;
    // false, with the reason in error, when the bytes are not one message under the session key.
    virtual bool Decrypt(const char* cipher, size_t n, std::string& plain, std::string& error) = 0;
};

// The security module stand-in's record cipher with the session key of its configuration file
// (the file the module itself reads, so that the client can decrypt what the service sends).
// nullptr, with the reason in error, when the file cannot be used or the service was built
// without the stand-in.
std::shared_ptr<CRecordCipher> CreateRecordCipher(const std::string& configPath, std::string& error);
