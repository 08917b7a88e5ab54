#include "service/RecordCipher.h"

#ifdef VX_SERVICE_HAVE_MXSHIM
#include <vector>

#include "MxConfig.h"
#include "MxRecordCipher.h"

namespace {

// A full record of the body is 1616 bytes: 1600 plaintext bytes and one block of padding.
const size_t kPlainRecord = 1600;

class CMxRecordCipher : public CRecordCipher {
public:
    explicit CMxRecordCipher(const mxshim::CSessionKey& key) : m_key(key) {}
    size_t PlainRecordSize() const override { return kPlainRecord; }
    uint64_t CipherSize(size_t n) const override { return mxshim::EncryptedRecordLength(n); }
    bool Encrypt(const char* plain, size_t n, std::string& cipher) override {
        std::vector<uint8_t> out;
        if (!mxshim::EncryptRecord(m_key, plain, n, out)) return false;
        cipher.assign(out.begin(), out.end());
        return true;
    }
    bool Decrypt(const char* cipher, size_t n, std::string& plain, std::string& error) override {
        std::vector<uint8_t> out;
        if (!mxshim::DecryptRecord(m_key, cipher, n, out, &error)) return false;
        plain.assign(out.begin(), out.end());
        return true;
    }

private:
    mxshim::CSessionKey m_key;
};

}  // namespace

std::shared_ptr<CRecordCipher> CreateRecordCipher(const std::string& configPath, std::string& error) {
    mxshim::CMxConfig config;
    // Crypto is initialised before the configuration is loaded. Either failure leaves its reason
    // in error.
    if (!mxshim::InitCrypto(&error) || !mxshim::LoadConfig(configPath, config, &error)) return nullptr;
    // A configuration without a session key is refused.
    if (!config.m_bHasSessionKey) {
        error = configPath + " has no session key";
        return nullptr;
    }
    return std::make_shared<CMxRecordCipher>(config.m_sessionKey);
}

#else

// Always fails in this build, so callers must handle nullptr.
std::shared_ptr<CRecordCipher> CreateRecordCipher(const std::string&, std::string& error) {
    error = "this service was built without the security module stand-in";
    return nullptr;
}

#endif
