// CMS operations of the module on top of the X.509/CMS library and the cryptographic library:
// certificates, the user's private key, EnvelopedData, SignedData and its verification.
#pragma once

#include "MxDer.h"
#include "MxRecordCipher.h"

#include <memory>
#include <string>

struct ksba_cert_s;
struct gcry_sexp;

namespace mxshim {

// An X.509 certificate whose public key is RSA.
class CCertificate {
public:
    bool IsLoaded() const { return m_pCert != nullptr; }
    ksba_cert_s* Get() const { return m_pCert.get(); }
    const CBytes& Der() const { return m_der; }

    // PEM ("-----BEGIN CERTIFICATE-----") or bare Base64 of the DER encoding.
    bool LoadText(const char* text, size_t len, std::string* pError);
    bool LoadDer(const uint8_t* der, size_t len, std::string* pError);
    bool LoadFile(const std::string& path, std::string* pError);

private:
    std::shared_ptr<ksba_cert_s> m_pCert;
    CBytes m_der;
};

// An RSA private key (PKCS#8 "PRIVATE KEY" or PKCS#1 "RSA PRIVATE KEY", PEM, unencrypted).
class CPrivateKey {
public:
    bool IsLoaded() const { return m_pKey != nullptr; }
    gcry_sexp* Get() const { return m_pKey.get(); }
    bool LoadFile(const std::string& path, std::string* pError);
    bool LoadPem(const char* text, size_t len, std::string* pError);
    // True when the key belongs to the certificate's public key.
    bool Matches(const CCertificate& cert) const;

private:
    std::shared_ptr<gcry_sexp> m_pKey;
};

// DER EnvelopedData: RSA PKCS#1 v1.5 key transport to the recipient, content AES-256-CBC under
// the session key and IV.
bool MakeEnvelope(const CCertificate& recipient, const CSessionKey& key, const void* data, size_t len, CBytes& out,
                  std::string* pError);

// DER SignedData with the content encapsulated, SHA-256 with RSA, signer certificate included.
bool MakeSignedData(const CCertificate& signer, const CPrivateKey& key, const void* data, size_t len, CBytes& out,
                    std::string* pError);

// Checks every signature of a SignedData with encapsulated content against the signer
// certificate found in it, including that certificate's validity period; returns the content.
bool VerifySignedData(const void* data, size_t len, CBytes& content, std::string* pError);

}  // namespace mxshim
