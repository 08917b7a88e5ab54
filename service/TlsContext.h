#pragma once
#include <openssl/ssl.h>

#include <string>

// Certificate choice of the TLS listener: a client that names "localhost" (server name
// indication) gets the certificate for localhost; any other client (an address in the URL sends
// no name) gets the certificate for another name, so a test can show that a name mismatch is
// accepted. Each file holds the certificate followed by its chain; the keys are PEM.
struct CTlsFiles {
    std::string strCert, strKey;                // for localhost
    std::string strOtherCert, strOtherKey;      // for another name; optional
};

// Sets up ctx; false (with a message on stderr) when a file cannot be loaded.
bool SetUpTlsContext(SSL_CTX& ctx, const CTlsFiles& files);
