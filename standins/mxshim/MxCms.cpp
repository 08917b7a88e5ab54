/*
 * Builds and checks CMS messages, using libksba for the structure and libgcrypt for the
 * cryptography. Certificates and RSA private keys are loaded from DER, PEM, Base64 or files.
 * MakeEnvelope encrypts data for one recipient, MakeSignedData signs it with one signer, and
 * VerifySignedData checks each signer of a SignedData and returns its content. Each build or parse
 * runs in a CCmsJob, whose memory writer collects the output, and loops on the library's stop
 * reasons, supplying digests, signatures or hash callbacks when asked. Outside input is first
 * parsed with ParseBer before libksba sees it, and built output passes through NormaliseToDer.
 */
#include "MxCms.h"

#include <gcrypt.h>
#include <ksba.h>

#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

namespace mxshim {

namespace {

// Compared with the inner content OID of a parsed SignedData; no other inner content type is
// accepted.
const char kOidData[] = "1.2.840.113549.1.7.1";
// Passed, together with the session key's IV, as the envelope's content encryption algorithm.
const char kOidAes256Cbc[] = "2.16.840.1.101.3.4.1.42";
// The only digest algorithm MakeSignedData declares; it matches the SHA-256 digest that
// MakeSignedData computes.
const char kOidSha256[] = "2.16.840.1.101.3.4.2.1";
// Content bytes of an OID, compared in LoadPem with the first element of a PrivateKeyInfo's
// AlgorithmIdentifier.
const uint8_t kOidRsaEncryptionDer[] = {0x2A, 0x86, 0x48, 0x86, 0xF7, 0x0D, 0x01, 0x01, 0x01};

// Stores the text when the caller asked for it and returns false, so each failure path is a single
// return statement.
bool Fail(std::string* pError, const std::string& text) {
    if (pError) *pError = text;
    return false;
}

std::string ErrText(const char* what, gpg_error_t err) { return std::string(what) + ": " + gpg_strerror(err); }

// Deleters pair each library handle with its own release call, so early returns free whatever was
// obtained so far.
struct CSexpDeleter {
    void operator()(gcry_sexp* p) const { gcry_sexp_release(p); }
};
typedef std::unique_ptr<gcry_sexp, CSexpDeleter> CSexpPtr;
struct CMpiDeleter {
    void operator()(gcry_mpi* p) const { gcry_mpi_release(p); }
};
typedef std::unique_ptr<gcry_mpi, CMpiDeleter> CMpiPtr;
struct CKsbaFree {
    void operator()(void* p) const { ksba_free(p); }
};
struct CCmsDeleter {
    void operator()(ksba_cms_s* p) const { ksba_cms_release(p); }
};
struct CReaderDeleter {
    void operator()(ksba_reader_s* p) const { ksba_reader_release(p); }
};
struct CWriterDeleter {
    void operator()(ksba_writer_s* p) const { ksba_writer_release(p); }
};
struct CCertDeleter {
    void operator()(ksba_cert_s* p) const { ksba_cert_release(p); }
};
struct CMdDeleter {
    void operator()(gcry_md_handle* p) const { gcry_md_close(p); }
};
typedef std::unique_ptr<gcry_md_handle, CMdDeleter> CMdPtr;

// A canonical S-expression from the CMS library turned into the cryptographic library's form.
CSexpPtr SexpFromCanon(const unsigned char* canon) {
    if (!canon) return nullptr;
    // gcry_sexp_canon_len yields 0 for an invalid canonical expression, and that case is treated
    // like a failed scan.
    size_t n = gcry_sexp_canon_len(canon, 0, nullptr, nullptr);
    gcry_sexp_t s = nullptr;
    if (!n || gcry_sexp_sscan(&s, nullptr, (const char*)canon, n)) return nullptr;
    return CSexpPtr(s);
}

std::unique_ptr<unsigned char[]> CanonFromSexp(gcry_sexp_t s) {
    // The first call, with no buffer, returns the needed length; the second call writes into a
    // buffer of that size. A zero length still allocates one byte.
    size_t n = gcry_sexp_sprint(s, GCRYSEXP_FMT_CANON, nullptr, 0);
    std::unique_ptr<unsigned char[]> buf(new unsigned char[n ? n : 1]);
    gcry_sexp_sprint(s, GCRYSEXP_FMT_CANON, buf.get(), n);
    return buf;
}

CSexpPtr PublicKeyOf(const CCertificate& cert) {
    // The CMS library allocates the canonical key; the holder frees it with ksba_free once the
    // conversion is done.
    std::unique_ptr<unsigned char, CKsbaFree> canon(ksba_cert_get_public_key(cert.Get()));
    return SexpFromCanon(canon.get());
}

// Handed to the CMS library as its hash callback: each chunk it produces is fed to the libgcrypt
// digest passed as arg.
void HashWrite(void* arg, const void* data, size_t len) { gcry_md_write((gcry_md_hd_t)arg, data, len); }

// Current UTC time in the CMS library's "YYYYMMDDTHHMMSS" form.
void NowIsoTime(ksba_isotime_t out) {
    time_t now = time(nullptr);
    struct tm t;
#ifdef _WIN32
    gmtime_s(&t, &now);
#else
    gmtime_r(&now, &t);
#endif
    // The pattern gives four year digits, two each for month and day, a T, then two each for hour,
    // minute and second: 15 characters plus the terminator.
    strftime(out, sizeof(ksba_isotime_t), "%Y%m%dT%H%M%S", &t);
}

// The memory writer and the CMS object of one build or parse.
struct CCmsJob {
    // Members are destroyed in reverse order: the writer first, then the reader, then the CMS
    // object.
    std::unique_ptr<ksba_cms_s, CCmsDeleter> m_pCms;
    std::unique_ptr<ksba_reader_s, CReaderDeleter> m_pReader;
    std::unique_ptr<ksba_writer_s, CWriterDeleter> m_pWriter;

    // Each handle is stored in its member as soon as it is created, so a later failure still
    // releases it. The writer collects output in memory, starting at 4096 bytes. A reader is made
    // only when input is given; otherwise a null reader is passed. Once err is set, later steps
    // are skipped and the first error is returned.
    gpg_error_t Open(const void* input, size_t inputLen) {
        ksba_cms_t cms = nullptr;
        ksba_writer_t w = nullptr;
        ksba_reader_t r = nullptr;
        gpg_error_t err = ksba_cms_new(&cms);
        m_pCms.reset(cms);
        if (!err) err = ksba_writer_new(&w);
        m_pWriter.reset(w);
        if (!err) err = ksba_writer_set_mem(w, 4096);
        if (!err && input) {
            err = ksba_reader_new(&r);
            m_pReader.reset(r);
            if (!err) err = ksba_reader_set_mem(r, input, inputLen);
        }
        if (!err) err = ksba_cms_set_reader_writer(cms, r, w);
        return err;
    }

    CBytes TakeOutput() {
        size_t n = 0;
        // ksba_writer_snatch_mem hands over the writer's buffer and its length; the holder frees
        // the buffer after it is copied. A null result yields an empty CBytes.
        std::unique_ptr<unsigned char, CKsbaFree> p((unsigned char*)ksba_writer_snatch_mem(m_pWriter.get(), &n));
        return p ? CBytes(p.get(), p.get() + n) : CBytes();
    }
};

// The CMS library writes indefinite lengths; re-encode as DER. For EnvelopedData the
// encryptedContent [0] IMPLICIT OCTET STRING arrives as constructed chunks and becomes one
// primitive string.
bool NormaliseToDer(const CBytes& ber, bool bEnveloped, CBytes& der, std::string* pError) {
    CBerNode root;
    size_t used = 0;
    // The whole output must parse as one element; leftover bytes mean the library wrote something
    // this function does not expect.
    if (!ParseBer(ber.data(), ber.size(), root, &used, false) || used != ber.size())
        return Fail(pError, "internal encoding error");
    if (bEnveloped) {
        CBerNode* p = &root;
        // Child indices starting from the ContentInfo: its [0] content, the EnvelopedData sequence
        // inside it, that sequence's encryptedContentInfo, and then its encryptedContent.
        const size_t path[] = {1, 0, 2, 2};
        for (size_t i : path) {
            // Each step needs a node with parsed children and enough of them. Any other shape is
            // reported as an encoding error instead of being indexed.
            if (!p->m_bSplit || p->m_children.size() <= i) return Fail(pError, "internal encoding error");
            p = &p->m_children[i];
        }
        // 0xA0 is the constructed context tag [0], which is the form the chunked encryptedContent
        // takes.
        if (p->m_byClassForm != 0xA0) return Fail(pError, "internal encoding error");
        CBytes content;
        for (const CBerNode& chunk : p->m_children) {
            // Each chunk must be a primitive OCTET STRING; the chunk values are joined in order.
            if (chunk.m_byClassForm != 0x04 || chunk.m_bSplit) return Fail(pError, "internal encoding error");
            content.insert(content.end(), chunk.m_value.begin(), chunk.m_value.end());
        }
        // The node is rewritten as a primitive [0] (tag byte 0x80) holding the joined bytes. For
        // example, chunks of 1000 and 24 bytes become one 1024-byte value.
        p->m_byClassForm = 0x80;
        p->m_tagBytes.assign(1, 0x80);
        p->m_bConstructed = false;
        p->m_bSplit = false;
        p->m_children.clear();
        p->m_value.swap(content);
    }
    der.clear();
    // Serialises the whole tree, including any rewritten node, into der.
    EncodeDer(root, der);
    return true;
}

bool ReadFile(const std::string& path, std::string& text, std::string* pError) {
    // Binary mode keeps PEM or DER bytes unchanged.
    std::ifstream file(path, std::ios::binary);
    if (!file) return Fail(pError, "cannot open " + path);
    std::stringstream s;
    s << file.rdbuf();
    text = s.str();
    return true;
}

}  // namespace

bool CCertificate::LoadDer(const uint8_t* der, size_t len, std::string* pError) {
    if (!InitCrypto(pError)) return false;
    // The X.509 library leaks on some malformed input: give it only well-formed encodings.
    CBerNode tree;
    size_t used = 0;
    // 0x30 is the SEQUENCE tag a certificate starts with. The used == len check means nothing may
    // follow it.
    if (!ParseBer(der, len, tree, &used, true) || used != len || tree.m_byClassForm != 0x30)
        return Fail(pError, "not an X.509 certificate: bad encoding");
    ksba_cert_t cert = nullptr;
    gpg_error_t err = ksba_cert_new(&cert);
    // The holder takes ownership right after creation, so the certificate is released on every
    // later failure.
    std::shared_ptr<ksba_cert_s> holder(cert, CCertDeleter());
    if (!err) err = ksba_cert_init_from_mem(cert, der, len);
    if (err) return Fail(pError, ErrText("not an X.509 certificate", err));
    size_t imageLen = 0;
    // The image length is the size of what the library parsed; if it differs from len, the library
    // ignored extra bytes.
    ksba_cert_get_image(cert, &imageLen);
    if (imageLen != len) return Fail(pError, "not an X.509 certificate: trailing data");
    // m_pCert is set before the key check because PublicKeyOf reads the certificate through this
    // object. It is reset again if the key is not RSA.
    m_pCert = holder;
    CSexpPtr pub = PublicKeyOf(*this);
    CSexpPtr rsa(pub ? gcry_sexp_find_token(pub.get(), "rsa", 0) : nullptr);
    if (!rsa) {
        m_pCert.reset();
        return Fail(pError, "the certificate's key is not an RSA key");
    }
    // The DER copy is kept only after all checks have passed.
    m_der.assign(der, der + len);
    return true;
}

bool CCertificate::LoadText(const char* text, size_t len, std::string* pError) {
    if (!text) return Fail(pError, "no certificate text");
    CBytes der;
    std::string label;
    // PEM is tried first, and only text that is not PEM is decoded as bare Base64. A PEM block
    // with another label is refused rather than falling back to Base64.
    if (DecodePem(text, len, der, &label)) {
        if (label != "CERTIFICATE") return Fail(pError, "PEM block is \"" + label + "\", not a certificate");
    } else if (!DecodeBase64(text, len, der))
        return Fail(pError, "certificate is neither PEM nor Base64");
    return LoadDer(der.data(), der.size(), pError);
}

bool CCertificate::LoadFile(const std::string& path, std::string* pError) {
    std::string text;
    return ReadFile(path, text, pError) && LoadText(text.data(), text.size(), pError);
}

bool CPrivateKey::LoadFile(const std::string& path, std::string* pError) {
    std::string text;
    return ReadFile(path, text, pError) && LoadPem(text.data(), text.size(), pError);
}

bool CPrivateKey::LoadPem(const char* text, size_t len, std::string* pError) {
    if (!InitCrypto(pError)) return false;
    CBytes der;
    std::string label;
    if (!DecodePem(text, len, der, &label)) return Fail(pError, "private key is not PEM");
    CBerNode top;
    size_t used = 0;
    // The decoded block must be exactly one complete element.
    if (!ParseBer(der.data(), der.size(), top, &used, true) || used != der.size())
        return Fail(pError, "private key: bad encoding");
    CBerNode rsaKey;
    // A PKCS#8 block must carry the kOidRsaEncryptionDer identifier and an OCTET STRING; the bytes
    // of that OCTET STRING are then parsed as the inner RSA key.
    if (label == "PRIVATE KEY") {
        // PrivateKeyInfo: version, AlgorithmIdentifier, OCTET STRING holding RSAPrivateKey.
        if (top.m_children.size() < 3 || top.m_children[1].m_children.empty() ||
            top.m_children[1].m_children[0].m_value !=
                CBytes(kOidRsaEncryptionDer, kOidRsaEncryptionDer + sizeof kOidRsaEncryptionDer) ||
            top.m_children[2].m_byClassForm != 0x04)
            return Fail(pError, "private key is not an RSA key");
        const CBytes& inner = top.m_children[2].m_value;
        if (!ParseBer(inner.data(), inner.size(), rsaKey, &used, true) || used != inner.size())
            return Fail(pError, "private key: bad encoding");
    } else if (label == "RSA PRIVATE KEY")
        rsaKey = top;
    else
        return Fail(pError, "PEM block is \"" + label + "\", not an unencrypted private key");
    // An RSAPrivateKey is a SEQUENCE of version, n, e, d, p, q, dP, dQ and qInv, so it needs at
    // least nine children. The last three are not read.
    if (rsaKey.m_byClassForm != 0x30 || rsaKey.m_children.size() < 9)
        return Fail(pError, "private key: not an RSA private key");
    CMpiPtr parts[6];  // n e d p q (then u)
    // Children 1 to 5 are n, e, d, p and q. Each must be an INTEGER (tag 0x02) and is scanned as a
    // signed big-endian number.
    for (int i = 0; i < 5; ++i) {
        const CBerNode& v = rsaKey.m_children[i + 1];
        gcry_mpi_t m = nullptr;
        if (v.m_byClassForm != 0x02 || gcry_mpi_scan(&m, GCRYMPI_FMT_STD, v.m_value.data(), v.m_value.size(), nullptr))
            return Fail(pError, "private key: bad number");
        parts[i].reset(m);
    }
    // The library wants p < q and u = p^-1 mod q.
    if (gcry_mpi_cmp(parts[3].get(), parts[4].get()) > 0) parts[3].swap(parts[4]);
    parts[5].reset(gcry_mpi_new(0));
    // gcry_mpi_invm returns 0 when no inverse exists, which happens when p and q share a factor.
    // Example: p=7 and q=11 give u=8, since 7*8 = 56 = 5*11 + 1.
    if (!gcry_mpi_invm(parts[5].get(), parts[3].get(), parts[4].get()))
        return Fail(pError, "private key: inconsistent primes");
    gcry_sexp_t key = nullptr;
    gcry_error_t err =
        gcry_sexp_build(&key, nullptr, "(private-key(rsa(n%m)(e%m)(d%m)(p%m)(q%m)(u%m)))", parts[0].get(),
                        parts[1].get(), parts[2].get(), parts[3].get(), parts[4].get(), parts[5].get());
    if (err) return Fail(pError, ErrText("private key", err));
    // Owned from here on, so the key is released if the consistency test fails.
    std::shared_ptr<gcry_sexp> holder(key, CSexpDeleter());
    // The key is stored in m_pKey only if gcry_pk_testkey accepts it.
    err = gcry_pk_testkey(key);
    if (err) return Fail(pError, ErrText("private key is not consistent", err));
    m_pKey = holder;
    return true;
}

bool CPrivateKey::Matches(const CCertificate& cert) const {
    if (!m_pKey || !cert.IsLoaded()) return false;
    CSexpPtr pub = PublicKeyOf(cert);
    if (!pub) return false;
    // Only the moduli are compared: n from the certificate's public key and n from the private
    // key, both read as unsigned numbers.
    CSexpPtr n1(gcry_sexp_find_token(pub.get(), "n", 0));
    CSexpPtr n2(gcry_sexp_find_token(m_pKey.get(), "n", 0));
    if (!n1 || !n2) return false;
    CMpiPtr m1(gcry_sexp_nth_mpi(n1.get(), 1, GCRYMPI_FMT_USG));
    CMpiPtr m2(gcry_sexp_nth_mpi(n2.get(), 1, GCRYMPI_FMT_USG));
    return m1 && m2 && gcry_mpi_cmp(m1.get(), m2.get()) == 0;
}

bool MakeEnvelope(const CCertificate& recipient, const CSessionKey& key, const void* data, size_t len, CBytes& out,
                  std::string* pError) {
    if (!recipient.IsLoaded()) return Fail(pError, "no recipient certificate");
    CBytes cipherText;
    // The content is encrypted first with the session key; only that ciphertext becomes the CMS
    // object's input.
    if (!EncryptRecord(key, data, len, cipherText, pError)) return false;

    // Key transport: the session key under the recipient's RSA key, PKCS#1 v1.5.
    CSexpPtr pub = PublicKeyOf(recipient);
    gcry_sexp_t plain = nullptr, enc = nullptr;
    gcry_error_t gerr =
        gcry_sexp_build(&plain, nullptr, "(data(flags pkcs1)(value %b))", (int)sizeof key.m_byKey, key.m_byKey);
    CSexpPtr plainHolder(plain);
    // A certificate whose key cannot be read is reported as a bad public key.
    if (!gerr) gerr = pub ? gcry_pk_encrypt(&enc, plain, pub.get()) : gcry_error(GPG_ERR_BAD_PUBKEY);
    CSexpPtr encHolder(enc);
    if (gerr) return Fail(pError, ErrText("key transport failed", gerr));
    // The encrypted key in canonical form, which is the form ksba_cms_set_enc_val takes for
    // recipient 0.
    std::unique_ptr<unsigned char[]> encCanon = CanonFromSexp(enc);

    CCmsJob job;
    // The ciphertext is the reader input, so the build writes it as the encrypted content. Content
    // type index 0 is the outer type and index 1 the inner type.
    gpg_error_t err = job.Open(cipherText.data(), cipherText.size());
    ksba_cms_t cms = job.m_pCms.get();
    if (!err) err = ksba_cms_set_content_type(cms, 0, KSBA_CT_ENVELOPED_DATA);
    if (!err) err = ksba_cms_set_content_type(cms, 1, KSBA_CT_DATA);
    // The IV is passed with the algorithm and goes into its parameters.
    if (!err) err = ksba_cms_set_content_enc_algo(cms, kOidAes256Cbc, key.m_byIv, sizeof key.m_byIv);
    if (!err) err = ksba_cms_add_recipient(cms, recipient.Get());
    if (!err) err = ksba_cms_set_enc_val(cms, 0, encCanon.get());
    ksba_stop_reason_t stop = KSBA_SR_NONE;
    while (!err && stop != KSBA_SR_READY) err = ksba_cms_build(cms, &stop);
    if (err) return Fail(pError, ErrText("building the envelope failed", err));
    // The library output is chunked; the true flag makes NormaliseToDer also merge the
    // encryptedContent chunks.
    return NormaliseToDer(job.TakeOutput(), true, out, pError);
}

bool MakeSignedData(const CCertificate& signer, const CPrivateKey& key, const void* data, size_t len, CBytes& out,
                    std::string* pError) {
    if (!signer.IsLoaded() || !key.IsLoaded()) return Fail(pError, "no signing credential");
    if (!InitCrypto(pError)) return false;
    // Null data is allowed only with zero length. In that case an empty string is hashed, giving
    // the digest of zero bytes.
    if (!data && len) return Fail(pError, "no data");
    uint8_t digest[32];
    gcry_md_hash_buffer(GCRY_MD_SHA256, digest, data ? data : "", len);

    CCmsJob job;
    // No reader is set: the content is written by hand when the build asks for it.
    gpg_error_t err = job.Open(nullptr, 0);
    ksba_cms_t cms = job.m_pCms.get();
    if (!err) err = ksba_cms_set_content_type(cms, 0, KSBA_CT_SIGNED_DATA);
    if (!err) err = ksba_cms_set_content_type(cms, 1, KSBA_CT_DATA);
    if (!err) err = ksba_cms_add_digest_algo(cms, kOidSha256);
    if (!err) err = ksba_cms_add_signer(cms, signer.Get());
    // The signer's certificate is included in the output, so FindSignerCert can locate it by
    // issuer and serial number when verifying.
    if (!err) err = ksba_cms_add_cert(cms, signer.Get());
    if (!err) {
        ksba_isotime_t now;
        NowIsoTime(now);
        err = ksba_cms_set_signing_time(cms, 0, now);
    }
    ksba_stop_reason_t stop = KSBA_SR_NONE;
    while (!err && stop != KSBA_SR_READY) {
        err = ksba_cms_build(cms, &stop);
        if (err) break;
        if (stop == KSBA_SR_BEGIN_DATA) {
            // The encapsulated content as one OCTET STRING; its digest goes into the signed
            // attributes (setting it earlier would make the signature detached).
            CBytes tl(1, 0x04);
            // Tag 0x04 and the length from AppendDerLength come before the data, so the writer
            // receives one OCTET STRING.
            AppendDerLength(tl, len);
            err = ksba_writer_write(job.m_pWriter.get(), tl.data(), tl.size());
            if (!err && len) err = ksba_writer_write(job.m_pWriter.get(), data, len);
            if (!err) err = ksba_cms_set_message_digest(cms, 0, digest, sizeof digest);
        } else if (stop == KSBA_SR_NEED_SIG) {
            // The signed attributes are hashed through HashWrite into a fresh SHA-256 context, and
            // that hash is then signed with PKCS#1 v1.5 padding.
            gcry_md_hd_t md = nullptr;
            err = gcry_md_open(&md, GCRY_MD_SHA256, 0);
            // Owned immediately, so each break below closes the digest.
            CMdPtr mdHolder(md);
            if (err) break;
            ksba_cms_set_hash_function(cms, HashWrite, md);
            err = ksba_cms_hash_signed_attrs(cms, 0);
            if (err) break;
            gcry_md_final(md);
            gcry_sexp_t hash = nullptr, sig = nullptr;
            err = gcry_sexp_build(&hash, nullptr, "(data(flags pkcs1)(hash sha256 %b))", 32,
                                  gcry_md_read(md, GCRY_MD_SHA256));
            CSexpPtr hashHolder(hash);
            if (!err) err = gcry_pk_sign(&sig, hash, key.Get());
            CSexpPtr sigHolder(sig);
            if (err) break;
            // The canonical signature becomes signer 0's signature value; the temporary buffer
            // lives until the call returns.
            err = ksba_cms_set_sig_val(cms, 0, CanonFromSexp(sig).get());
        }
    }
    if (err) return Fail(pError, ErrText("signing failed", err));
    // Only indefinite lengths are re-encoded here; SignedData has no chunked field to merge.
    return NormaliseToDer(job.TakeOutput(), false, out, pError);
}

namespace {

// The certificate in the SignedData that matches signer idx's issuer and serial number.
std::unique_ptr<ksba_cert_s, CCertDeleter> FindSignerCert(ksba_cms_t cms, int idx) {
    char* issuer = nullptr;
    ksba_sexp_t serial = nullptr;
    if (ksba_cms_get_issuer_serial(cms, idx, &issuer, &serial)) return nullptr;
    std::unique_ptr<char, CKsbaFree> issuerHolder(issuer);
    std::unique_ptr<unsigned char, CKsbaFree> serialHolder(serial);
    // Serial numbers are canonical S-expressions. Their lengths are compared before their bytes.
    size_t serialLen = serial ? gcry_sexp_canon_len(serial, 0, nullptr, nullptr) : 0;
    // Certificates are read by index until the library returns none, and then null is returned. A
    // certificate with a different issuer or serial number is skipped.
    for (int i = 0;; ++i) {
        std::unique_ptr<ksba_cert_s, CCertDeleter> cert(ksba_cms_get_cert(cms, i));
        if (!cert) return nullptr;
        std::unique_ptr<char, CKsbaFree> certIssuer(ksba_cert_get_issuer(cert.get(), 0));
        std::unique_ptr<unsigned char, CKsbaFree> certSerial(ksba_cert_get_serial(cert.get()));
        if (!issuer || !certIssuer || strcmp(issuer, certIssuer.get()) != 0 || !certSerial) continue;
        size_t n = gcry_sexp_canon_len(certSerial.get(), 0, nullptr, nullptr);
        if (n && n == serialLen && memcmp(serial, certSerial.get(), n) == 0) return cert;
    }
}

bool VerifySigner(ksba_cms_t cms, int idx, gcry_md_hd_t contentMd, std::string* pError) {
    const char* algoOid = ksba_cms_get_digest_algo(cms, idx);
    int algo = algoOid ? gcry_md_map_name(algoOid) : 0;
    // The signer's digest algorithm must have been enabled on the content digest; otherwise its
    // value cannot be read from contentMd.
    if (!algo || !gcry_md_is_enabled(contentMd, algo)) return Fail(pError, "unsupported digest algorithm");
    std::unique_ptr<ksba_cert_s, CCertDeleter> cert = FindSignerCert(cms, idx);
    if (!cert) return Fail(pError, "the signer's certificate is not in the signed data");

    ksba_isotime_t notBefore = {}, notAfter = {}, now = {};
    NowIsoTime(now);
    if (ksba_cert_get_validity(cert.get(), 0, notBefore) || ksba_cert_get_validity(cert.get(), 1, notAfter))
        return Fail(pError, "the signer's certificate has no validity period");
    // Time strings in this fixed form compare in time order with strcmp. An empty notAfter is
    // taken as no end date.
    if (strcmp(now, notBefore) < 0 || (*notAfter && strcmp(now, notAfter) > 0))
        return Fail(pError, "the signer's certificate is not valid now");

    size_t dlen = gcry_md_get_algo_dlen(algo);
    const unsigned char* contentDigest = gcry_md_read(contentMd, algo);
    char* attrDigest = nullptr;
    size_t attrDigestLen = 0;
    gpg_error_t err = ksba_cms_get_message_digest(cms, idx, &attrDigest, &attrDigestLen);
    std::unique_ptr<char, CKsbaFree> attrHolder(attrDigest);
    CBytes signedDigest;
    // Without signed attributes, the signature covers the content digest itself. With signed
    // attributes, their digest must equal the content digest, and the signature covers the hash of
    // the attributes.
    if (gpg_err_code(err) == GPG_ERR_NO_DATA)
        signedDigest.assign(contentDigest, contentDigest + dlen);  // no signed attributes
    else if (err)
        return Fail(pError, ErrText("bad signed attributes", err));
    else {
        if (attrDigestLen != dlen || memcmp(attrDigest, contentDigest, dlen) != 0)
            return Fail(pError, "the content does not match its signed digest");
        gcry_md_hd_t md = nullptr;
        if (gcry_md_open(&md, algo, 0)) return Fail(pError, "digest set-up failed");
        CMdPtr mdHolder(md);
        ksba_cms_set_hash_function(cms, HashWrite, md);
        err = ksba_cms_hash_signed_attrs(cms, idx);
        if (err) return Fail(pError, ErrText("bad signed attributes", err));
        gcry_md_final(md);
        const unsigned char* d = gcry_md_read(md, algo);
        signedDigest.assign(d, d + dlen);
    }

    std::unique_ptr<unsigned char, CKsbaFree> sigCanon(ksba_cms_get_sig_val(cms, idx));
    CSexpPtr sig = SexpFromCanon(sigCanon.get());
    std::unique_ptr<unsigned char, CKsbaFree> pubCanon(ksba_cert_get_public_key(cert.get()));
    CSexpPtr pub = SexpFromCanon(pubCanon.get());
    if (!sig || !pub) return Fail(pError, "bad signature value or public key");
    gcry_sexp_t hash = nullptr;
    // The algorithm is named in the expression, for example sha256 with a 32-byte digest, and the
    // pkcs1 flag selects PKCS#1 v1.5 verification.
    if (gcry_sexp_build(&hash, nullptr, "(data(flags pkcs1)(hash %s %b))", gcry_md_algo_name(algo), (int)dlen,
                        signedDigest.data()))
        return Fail(pError, "digest set-up failed");
    CSexpPtr hashHolder(hash);
    if (gcry_pk_verify(sig.get(), hash, pub.get())) return Fail(pError, "the signature is not valid");
    return true;
}

}  // namespace

bool VerifySignedData(const void* data, size_t len, CBytes& content, std::string* pError) {
    if (!InitCrypto(pError)) return false;
    if (!data || len == 0) return Fail(pError, "no signed data");
    // A cheap structural check first (one complete, well-formed element and nothing after it):
    // the CMS library leaks on some malformed input.
    CBerNode outer;
    size_t used = 0;
    if (!ParseBer((const uint8_t*)data, len, outer, &used, true) || used != len)
        return Fail(pError, "not a CMS structure");

    CCmsJob job;
    // The input goes straight to the reader. The parsed content is written to the memory writer
    // and later becomes the returned content.
    gpg_error_t err = job.Open(data, len);
    ksba_cms_t cms = job.m_pCms.get();
    CMdPtr md;
    ksba_stop_reason_t stop = KSBA_SR_NONE;
    while (!err && stop != KSBA_SR_READY) {
        err = ksba_cms_parse(cms, &stop);
        if (err) break;
        // The content type is checked as soon as the library reports it, before any content is
        // hashed.
        if (stop == KSBA_SR_GOT_CONTENT && ksba_cms_get_content_type(cms, 0) != KSBA_CT_SIGNED_DATA)
            return Fail(pError, "not a CMS SignedData");
        // NEED_HASH means the content is not inside the message, so there is nothing to hash here.
        if (stop == KSBA_SR_NEED_HASH) return Fail(pError, "detached signatures are not supported");
        if (stop == KSBA_SR_BEGIN_DATA) {
            gcry_md_hd_t h = nullptr;
            // The digest context opens with no algorithm. Each listed algorithm that libgcrypt
            // knows is enabled; unknown ones are skipped here and refused per signer in
            // VerifySigner.
            if (gcry_md_open(&h, 0, 0)) return Fail(pError, "digest set-up failed");
            md.reset(h);
            for (int i = 0; const char* oid = ksba_cms_get_digest_algo_list(cms, i); ++i) {
                int algo = gcry_md_map_name(oid);
                if (algo) gcry_md_enable(h, algo);
            }
            // From here on, the content passes through HashWrite as it is parsed.
            ksba_cms_set_hash_function(cms, HashWrite, h);
        }
    }
    if (err) return Fail(pError, ErrText("not a valid CMS SignedData", err));
    // md stays null if BEGIN_DATA never came, that is, if no content was seen.
    if (!md) return Fail(pError, "the signed data has no content");
    const char* inner = ksba_cms_get_content_oid(cms, 1);
    if (!inner || strcmp(inner, kOidData) != 0) return Fail(pError, "the signed content is not data");
    // Finalised once, so VerifySigner can read the digest of each enabled algorithm.
    gcry_md_final(md.get());

    int signers = 0;
    // Signers are found by probing issuer and serial number at increasing indices; -1 or NO_DATA
    // ends the list. The first signer that fails stops verification with its error.
    for (int idx = 0;; ++idx) {
        char* issuer = nullptr;
        ksba_sexp_t serial = nullptr;
        gpg_error_t e = ksba_cms_get_issuer_serial(cms, idx, &issuer, &serial);
        ksba_free(issuer);
        ksba_free(serial);
        if (e == (gpg_error_t)-1 || gpg_err_code(e) == GPG_ERR_NO_DATA) break;
        if (!VerifySigner(cms, idx, md.get(), pError)) return false;
        ++signers;
    }
    // Zero signers is an error even when parsing succeeded.
    if (!signers) return Fail(pError, "the signed data has no signer");
    content = job.TakeOutput();
    return true;
}

}  // namespace mxshim
