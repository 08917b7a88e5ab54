/*
 * Loads one or two certificate identities into a process-wide static and installs a callback that
 * picks one per handshake by server name. SetUpTlsContext loads the localhost identity, then the
 * other one if it is configured. It then turns off session caching and tickets, so each connection
 * goes through the callback and shows its certificate again.
 */
#include "service/TlsContext.h"

#include <openssl/err.h>
#include <openssl/pem.h>

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

struct CIdentity {
    X509* pCert = nullptr;
    EVP_PKEY* pKey = nullptr;
    STACK_OF(X509) * pChain = nullptr;
};

struct CIdentities {
    CIdentity local, other;
};

bool LoadIdentity(const std::string& certPath, const std::string& keyPath, CIdentity& id) {
    FILE* f = std::fopen(certPath.c_str(), "r");
    if (!f) return false;
    id.pCert = PEM_read_X509(f, nullptr, nullptr, nullptr);
    // Every certificate after the first in the file is pushed onto the chain.
    id.pChain = sk_X509_new_null();
    while (X509* extra = PEM_read_X509(f, nullptr, nullptr, nullptr)) sk_X509_push(id.pChain, extra);
    // Reading past the last certificate leaves an error on the thread's queue; clearing it keeps
    // later OpenSSL error checks from seeing it.
    ERR_clear_error();  // the loop ends on "no start line"
    std::fclose(f);
    f = std::fopen(keyPath.c_str(), "r");
    if (!f) return false;
    id.pKey = PEM_read_PrivateKey(f, nullptr, nullptr, nullptr);
    std::fclose(f);
    return id.pCert && id.pKey;
}

int ChooseCertificate(SSL* ssl, void* arg) {
    auto* ids = static_cast<CIdentities*>(arg);
    const char* name = SSL_get_servername(ssl, TLSEXT_NAMETYPE_host_name);
    // Without a second identity every client gets the local one. Otherwise only the name
    // "localhost" does, and no name or any other name gets the other.
    const bool local = !ids->other.pCert || (name && std::strcmp(name, "localhost") == 0);
    const CIdentity& id = local ? ids->local : ids->other;
    // The final 1 replaces any certificate already set on this connection; returning 0 fails the
    // handshake.
    return SSL_use_cert_and_key(ssl, id.pCert, id.pKey, id.pChain, 1) == 1 ? 1 : 0;
}

}  // namespace

bool SetUpTlsContext(SSL_CTX& ctx, const CTlsFiles& files) {
    // Lives for the whole process, like the listener.
    static CIdentities s_ids;
    if (!LoadIdentity(files.strCert, files.strKey, s_ids.local)) {
        std::fprintf(stderr, "varnex-service: cannot load %s / %s\n", files.strCert.c_str(), files.strKey.c_str());
        return false;
    }
    if (!files.strOtherCert.empty() && !LoadIdentity(files.strOtherCert, files.strOtherKey, s_ids.other)) {
        std::fprintf(stderr, "varnex-service: cannot load %s / %s\n", files.strOtherCert.c_str(),
                     files.strOtherKey.c_str());
        return false;
    }
    SSL_CTX_set_options(&ctx, SSL_OP_NO_COMPRESSION | SSL_OP_NO_SESSION_RESUMPTION_ON_RENEGOTIATION);
    // Versions below TLS 1.2 are refused.
    SSL_CTX_set_min_proto_version(&ctx, TLS1_2_VERSION);
    // Every connection shows its certificate again (no resumed sessions).
    SSL_CTX_set_session_cache_mode(&ctx, SSL_SESS_CACHE_OFF);
    SSL_CTX_set_options(&ctx, SSL_OP_NO_TICKET);
    SSL_CTX_set_cert_cb(&ctx, ChooseCertificate, &s_ids);
    return true;
}
