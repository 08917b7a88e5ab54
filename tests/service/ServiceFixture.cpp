/*
 * Runs one reference service per test suite. SetUpTestSuite makes a per-process root folder
 * holding a known file, then starts the service with the test certificates and that root.
 * TearDownTestSuite deletes the process object, which stops the service, and then removes the
 * root. Plain builds a client for the plain HTTP port, and Log fetches the service's request log
 * for a path prefix and parses it.
 */
#include "ServiceFixture.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

CServiceProcess* ServiceFixture::s_service = nullptr;
std::string ServiceFixture::s_root;

void ServiceFixture::SetUpTestSuite() {
    const std::string certs = VX_TEST_CERT_DIR;
    // The pid in the name keeps test binaries that run at the same time from sharing a root.
    s_root = "/tmp/vx-service-root-" + std::to_string(getpid());
    mkdir(s_root.c_str(), 0700);
    // This 10-byte body is what ServesBodiesOfEachKind expects from "file=plain.txt".
    std::ofstream(s_root + "/plain.txt") << "file body\n";
    s_service = new CServiceProcess;
    // Port 0 lets the service pick a free port; Start then reads the chosen ports back from the
    // state file.
    std::vector<std::string> args = {"--https-port", "0",
                                     "--cert",       certs + "/localhost.pem",
                                     "--key",        certs + "/localhost.key",
                                     "--other-cert", certs + "/other.pem",
                                     "--other-key",  certs + "/other.key",
                                     "--root",       s_root};
#ifdef VX_MXSHIM_CONFIG
    args.insert(args.end(), {"--cipher-config", VX_MXSHIM_CONFIG});
#endif
    // An assertion failure here only returns from this function; SetUp then fails every test
    // because the HTTP port is still -1.
    ASSERT_TRUE(s_service->Start(args));
}

void ServiceFixture::TearDownTestSuite() {
    // The destructor stops the child and removes its temporary folder.
    delete s_service;
    s_service = nullptr;
    std::filesystem::remove_all(s_root);
}

httplib::Client ServiceFixture::Plain() {
    httplib::Client c("127.0.0.1", s_service->m_nHttpPort);
    // A 30-second read timeout leaves room for delayed and paced answers.
    c.set_read_timeout(30, 0);
    return c;
}

std::vector<CRecordedRequest> ServiceFixture::Log(const std::string& prefix) {
    auto res = Plain().Get(("/__requests?prefix=" + prefix).c_str());
    std::vector<CRecordedRequest> out;
    // A failed request or an unparsable body fails the calling test, which then gets whatever was
    // parsed.
    EXPECT_TRUE(res && ParseRequestLog(res->body, out));
    return out;
}
