#pragma once
#include <openssl/ssl.h>

#include <string>

// Certificate choice of the TLS listener: a client that names "localhost" (server name
// indication) gets the certificate for localhost; any other client (a URL with 127.0.0.1: Wine
// then sends the address as the name, other clients send none) gets the certificate for
// "wrong.example", so a test can show that a name mismatch is accepted. Each file holds the certificate followed by its
// chain; the keys are PEM.
struct CTlsFiles {
    std::string strCert, strKey;            // for localhost
    std::string strOtherCert, strOtherKey;  // for another name; optional
};

// Sets up ctx; false (with a message on stderr) when a file cannot be loaded.
bool SetUpTlsContext(SSL_CTX& ctx, const CTlsFiles& files);
