/*
 * Wraps OpenSSL's EVP SHA-256: the constructor starts the digest, Update feeds pieces, and Hex
 * ends it, so it is called once, last.
 */
#include "service/Sha256.h"

CSha256::CSha256() : m_ctx(EVP_MD_CTX_new(), EVP_MD_CTX_free) { EVP_DigestInit_ex(m_ctx.get(), EVP_sha256(), nullptr); }

void CSha256::Update(const void* data, size_t n) { EVP_DigestUpdate(m_ctx.get(), data, n); }

std::string CSha256::Hex() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_DigestFinal_ex(m_ctx.get(), digest, &n);
    static const char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned int i = 0; i < n; ++i) {
        // Each byte gives two lower-case digits, high nibble first.
        hex += kDigits[digest[i] >> 4];
        hex += kDigits[digest[i] & 15];
    }
    return hex;
}
