/*
 * Encrypts and decrypts records with AES-256-CBC and PKCS#7 padding through the cryptographic
 * library. InitCrypto sets the library up once, and every entry point calls it before any cipher
 * work. Each record then gets a fresh CCbcContext keyed with the session key and IV, so every
 * record starts from the same IV and no cipher state is shared between calls. The vector forms
 * size their buffer and then call the pointer forms.
 */
#include "MxRecordCipher.h"

#include <gcrypt.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace mxshim {

namespace {

void SetError(std::string* pError, const std::string& text) {
    if (pError) *pError = text;
}

std::string GcryText(const char* what, gcry_error_t err) { return std::string(what) + ": " + gcry_strerror(err); }

// One CBC context for one message; closed on scope exit.
class CCbcContext {
public:
    // Closing here covers every return from Open, including a setkey or setiv failure after the
    // handle was opened.
    ~CCbcContext() {
        if (m_hCipher) gcry_cipher_close(m_hCipher);
    }
    bool Open(const CSessionKey& key, std::string* pError) {
        gcry_error_t err = gcry_cipher_open(&m_hCipher, GCRY_CIPHER_AES256, GCRY_CIPHER_MODE_CBC, 0);
        if (!err) err = gcry_cipher_setkey(m_hCipher, key.m_byKey, sizeof key.m_byKey);
        if (!err) err = gcry_cipher_setiv(m_hCipher, key.m_byIv, sizeof key.m_byIv);
        if (err) {
            SetError(pError, GcryText("cipher set-up failed", err));
            return false;
        }
        return true;
    }
    gcry_cipher_hd_t Get() const { return m_hCipher; }

private:
    gcry_cipher_hd_t m_hCipher = nullptr;
};

// The library's informational notes (e.g. about Windows disk statistics while gathering
// entropy) would land on the host's stderr; keep only real errors.
void QuietLog(void*, int level, const char* format, va_list args) {
    if (level >= GCRY_LOG_ERROR) vfprintf(stderr, format, args);
}

}  // namespace

bool InitCrypto(std::string* pError) {
    static std::once_flag s_once;
    static bool s_bOk = false;
    static std::string s_strError;
    // Runs once per process, even when first calls come in at the same time. The outcome and error
    // text stay in statics and are returned to every later call.
    std::call_once(s_once, [] {
        if (!gcry_check_version(GCRYPT_VERSION)) {
            s_strError = "the cryptographic library is older than required";
            return;
        }
        gcry_set_log_handler(QuietLog, nullptr);
        // Secure memory is switched off, and INITIALIZATION_FINISHED must come last, before the
        // library is used.
        gcry_control(GCRYCTL_DISABLE_SECMEM, 0);
        gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
        s_bOk = true;
    });
    if (!s_bOk) SetError(pError, s_strError);
    return s_bOk;
}

void MakeRandomSessionKey(CSessionKey& key) {
    gcry_randomize(key.m_byKey, sizeof key.m_byKey, GCRY_STRONG_RANDOM);
    gcry_randomize(key.m_byIv, sizeof key.m_byIv, GCRY_STRONG_RANDOM);
}

bool EncryptRecordTo(const CSessionKey& key, const void* in, size_t len, uint8_t* out, std::string* pError) {
    if (!InitCrypto(pError)) return false;
    if (!in && len) {
        SetError(pError, "no input data");
        return false;
    }
    // Padding always adds 1 to 16 bytes. len 20 gives outLen 32 with twelve bytes of 0x0C; len 16
    // or 0 adds a whole block of 0x10.
    size_t outLen = EncryptedRecordLength(len);
    uint8_t pad = (uint8_t)(outLen - len);
    if (len) memcpy(out, in, len);
    memset(out + len, pad, pad);
    CCbcContext ctx;
    if (!ctx.Open(key, pError)) return false;
    // Encrypts out in place; a null input with length 0 selects the library's in-place mode.
    gcry_error_t err = gcry_cipher_encrypt(ctx.Get(), out, outLen, nullptr, 0);
    if (err) {
        SetError(pError, GcryText("encryption failed", err));
        return false;
    }
    return true;
}

bool DecryptRecordTo(const CSessionKey& key, const void* in, size_t len, uint8_t* out, size_t* pOutLen,
                     std::string* pError) {
    if (!InitCrypto(pError)) return false;
    if (!in || len == 0 || len % 16 != 0) {
        SetError(pError, "encrypted data must be a positive multiple of 16 bytes long");
        return false;
    }
    CCbcContext ctx;
    if (!ctx.Open(key, pError)) return false;
    gcry_error_t err = gcry_cipher_decrypt(ctx.Get(), out, len, in, len);
    if (err) {
        SetError(pError, GcryText("decryption failed", err));
        return false;
    }
    // The last byte names the pad length, which must be 1 to 16, and every pad byte must equal it;
    // otherwise the data is refused.
    uint8_t pad = out[len - 1];
    bool bGood = pad >= 1 && pad <= 16;
    for (size_t i = 0; bGood && i < pad; ++i) bGood = out[len - 1 - i] == pad;
    if (!bGood) {
        SetError(pError, "wrong key or damaged data (bad padding)");
        return false;
    }
    *pOutLen = len - pad;
    return true;
}

bool EncryptRecord(const CSessionKey& key, const void* in, size_t len, std::vector<uint8_t>& out, std::string* pError) {
    out.resize(EncryptedRecordLength(len));
    if (!EncryptRecordTo(key, in, len, out.data(), pError)) {
        out.clear();
        return false;
    }
    return true;
}

bool DecryptRecord(const CSessionKey& key, const void* in, size_t len, std::vector<uint8_t>& out, std::string* pError) {
    // Allocates at least one byte so data() is valid even for len 0, which DecryptRecordTo then
    // rejects.
    out.resize(len ? len : 1);
    size_t outLen = 0;
    if (!DecryptRecordTo(key, in, len, out.data(), &outLen, pError)) {
        out.clear();
        return false;
    }
    out.resize(outLen);
    return true;
}

}  // namespace mxshim
