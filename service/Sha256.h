#pragma once
#include <openssl/evp.h>

#include <cstddef>
#include <memory>
#include <string>

// SHA-256 of bytes that arrive piece by piece (an upload is hashed as it is written, never read
// back whole). Hex() ends the digest.
class CSha256 {
public:
    CSha256();
    void Update(const void* data, size_t n);
    std::string Hex();  // lower-case hex digits

private:
    std::unique_ptr<EVP_MD_CTX, void (*)(EVP_MD_CTX*)> m_ctx;
};
