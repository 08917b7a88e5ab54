// Record cipher of the module: every record is one AES-256-CBC message with PKCS#7 padding under
// the session key and IV, so n plaintext bytes become (n rounded down to a multiple of 16) + 16
// bytes. The DLL's CL_Encrypt/CL_Decrypt and the reference service both use these functions.
// Thread safe: every call works on its own cipher context.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace mxshim {

struct CSessionKey {
    uint8_t m_byKey[32] = {};
    uint8_t m_byIv[16] = {};
};

// Sets up the cryptographic library once per process; later calls return the first result.
bool InitCrypto(std::string* pError);

// Fresh random key and IV from the library's strong generator.
void MakeRandomSessionKey(CSessionKey& key);

// Length of the ciphertext of plainLen bytes.
inline size_t EncryptedRecordLength(size_t plainLen) { return plainLen / 16 * 16 + 16; }

// Encrypts len bytes into out, which must hold EncryptedRecordLength(len) bytes.
bool EncryptRecordTo(const CSessionKey& key, const void* in, size_t len, uint8_t* out, std::string* pError);

// Decrypts len bytes into out (room for len bytes); *pOutLen receives the plaintext length.
// Fails, with nothing written past len bytes, when len is not a positive multiple of 16 or the
// padding is wrong.
bool DecryptRecordTo(const CSessionKey& key, const void* in, size_t len, uint8_t* out, size_t* pOutLen,
                     std::string* pError);

// Vector forms for the service.
bool EncryptRecord(const CSessionKey& key, const void* in, size_t len, std::vector<uint8_t>& out,
                   std::string* pError = nullptr);
bool DecryptRecord(const CSessionKey& key, const void* in, size_t len, std::vector<uint8_t>& out,
                   std::string* pError = nullptr);

}  // namespace mxshim
