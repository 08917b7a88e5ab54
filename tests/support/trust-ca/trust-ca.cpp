// trust-ca CA.der: makes the test CA a trusted root inside this Wine prefix (the current user's
// "Root" store), so that the WinINet client accepts the reference service's certificates.
// Adding a certificate that is already there is harmless.
#include <windows.h>
#include <wincrypt.h>

#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: trust-ca CA.der\n");
        return 2;
    }
    std::FILE* f = std::fopen(argv[1], "rb");
    if (!f) {
        std::fprintf(stderr, "trust-ca: cannot open %s\n", argv[1]);
        return 1;
    }
    std::vector<BYTE> der(16384);
    const size_t n = std::fread(der.data(), 1, der.size(), f);
    std::fclose(f);
    if (n == 0 || n == der.size()) {
        std::fprintf(stderr, "trust-ca: %s is not a DER certificate\n", argv[1]);
        return 1;
    }
    if (!CertAddEncodedCertificateToSystemStoreA("Root", der.data(), static_cast<DWORD>(n))) {
        std::fprintf(stderr, "trust-ca: cannot add the certificate (error %lu)\n", GetLastError());
        return 1;
    }
    return 0;
}
