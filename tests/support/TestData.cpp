/*
 * Makes test inputs and checks them: reproducible pseudo-random bytes, percent-encoded query
 * values, and SHA-256 digests from the Windows crypto provider.
 */
#include "tests/support/TestData.h"

#include <windows.h>
#include <wincrypt.h>

#include <cctype>
#include <cstdint>

std::string SampleBytes(size_t size, unsigned seed) {
    std::string s(size, '\0');
    // The seed only changes the starting state, so the same size and seed always give the same
    // bytes.
    uint32_t x = 0x9E3779B9u ^ seed;
    for (char& c : s) {
        x = x * 1664525u + 1013904223u;
        // Each byte is the high byte of the state after one linear congruential step.
        c = char(x >> 24);
    }
    return s;
}

std::string UrlEncoded(const std::string& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        // Letters, digits and "-_." pass through unchanged. Every other byte becomes %XX in
        // uppercase hex, e.g. a space gives %20.
        if (isalnum(c) || c == '-' || c == '_' || c == '.') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string Sha256Hex(const std::string& bytes) {
    std::string out;
    HCRYPTPROV prov = 0;
    // A verify-only context needs no key container. If the context can't be had, the result is the
    // empty string.
    if (!CryptAcquireContextW(&prov, nullptr, nullptr, PROV_RSA_AES, CRYPT_VERIFYCONTEXT)) return out;
    HCRYPTHASH hash = 0;
    BYTE digest[32] = {};
    DWORD length = sizeof(digest);
    if (CryptCreateHash(prov, CALG_SHA_256, 0, 0, &hash)) {
        if (CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()), DWORD(bytes.size()), 0) &&
            CryptGetHashParam(hash, HP_HASHVAL, digest, &length, 0)) {
            static const char hex[] = "0123456789abcdef";
            for (DWORD i = 0; i < length; ++i) {
                out += hex[digest[i] >> 4];
                out += hex[digest[i] & 15];
            }
        }
        CryptDestroyHash(hash);
    }
    CryptReleaseContext(prov, 0);
    return out;
}
