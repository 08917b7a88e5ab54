// varnex-service: the reference web service that the tests, the demo and the benchmarks talk
// to. Loopback only. See README.md for the command line and the query keys.
#include <httplib.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>

#include "service/ReferenceService.h"
#include "service/TlsContext.h"

namespace {

const char* const kHost = "127.0.0.1";

struct COptions {
    std::string strState;
    int nHttpPort = 0;
    int nHttpsPort = -1;  // -1: no TLS listener
    CTlsFiles tls;
    CServiceConfig config;
    int nWaitPortSec = 0;
    std::string strCipherConfig;
};

[[noreturn]] void Usage(const char* why) {
    std::fprintf(stderr,
                 "varnex-service: %s\n"
                 "usage: varnex-service --state FILE [--http-port N] [--https-port N --cert PEM "
                 "--key PEM [--other-cert PEM --other-key PEM]] [--root DIR] [--data-dir DIR] "
                 "[--wait-port SECONDS] [--cipher-config FILE]\n",
                 why);
    std::exit(2);
}

COptions ParseOptions(int argc, char** argv) {
    COptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string key = argv[i];
        if (i + 1 >= argc) Usage(("missing value of " + key).c_str());
        const std::string value = argv[++i];
        if (key == "--state")
            o.strState = value;
        else if (key == "--http-port")
            o.nHttpPort = std::atoi(value.c_str());
        else if (key == "--https-port")
            o.nHttpsPort = std::atoi(value.c_str());
        else if (key == "--cert")
            o.tls.strCert = value;
        else if (key == "--key")
            o.tls.strKey = value;
        else if (key == "--other-cert")
            o.tls.strOtherCert = value;
        else if (key == "--other-key")
            o.tls.strOtherKey = value;
        else if (key == "--root")
            o.config.strRootDir = value;
        else if (key == "--data-dir")
            o.config.strDataDir = value;
        else if (key == "--wait-port")
            o.nWaitPortSec = std::atoi(value.c_str());
        else if (key == "--cipher-config")
            o.strCipherConfig = value;
        else
            Usage(("unknown option " + key).c_str());
    }
    if (o.strState.empty()) Usage("--state is required");
    if (o.nHttpsPort >= 0 && (o.tls.strCert.empty() || o.tls.strKey.empty()))
        Usage("--https-port needs --cert and --key");
    if (o.config.strDataDir.empty()) {
        const size_t slash = o.strState.rfind('/');
        o.config.strDataDir = slash == std::string::npos ? "." : o.strState.substr(0, slash);
    }
    return o;
}

// httplib binds with SO_REUSEPORT (needed here to bind past connections in TIME_WAIT), which
// would also let a second service bind the same port and take half of its connections. So a
// fixed port is first claimed with a lock file shared by every service on this machine; the
// lock goes with the process, however it ends.
bool ClaimPort(int port) {
    const std::string path = "/tmp/varnex-service-port-" + std::to_string(port) + ".lock";
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;  // kept open for the life of the process
    close(fd);
    return false;
}

// Binds the port; a busy fixed port is retried for waitSec seconds (another test run on this
// machine may be holding 443 and will release it when it ends). Returns the bound port or -1.
int Bind(httplib::Server& server, int port, int waitSec) {
    if (port == 0) return server.bind_to_any_port(kHost);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(waitSec);
    bool told = false, claimed = false;
    while (!(claimed = claimed || ClaimPort(port)) || !server.bind_to_port(kHost, port)) {
        if (std::chrono::steady_clock::now() >= deadline) return -1;
        if (!told) {
            std::fprintf(stderr, "varnex-service: port %d is busy, waiting up to %d s\n", port, waitSec);
            told = true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    return port;
}

void Configure(httplib::Server& server, CReferenceService& service) {
    // Paced bodies must leave in the chunks the test asked for, and parked keep-alive
    // connections of many test programs must not starve the others.
    server.set_tcp_nodelay(true);
    server.new_task_queue = [] { return new httplib::ThreadPool(32); };
    service.Install(server);
}

void WaitRunning(const httplib::Server& server) {
    while (!server.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

bool WriteState(const std::string& path, int httpPort, int httpsPort) {
    const std::string temp = path + ".tmp";
    {
        std::ofstream f(temp, std::ios::trunc);
        f << "pid=" << getpid() << "\nhttp_port=" << httpPort << "\nhttps_port=" << httpsPort << "\n";
        if (!f) return false;
    }
    return std::rename(temp.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    COptions o = ParseOptions(argc, argv);
    if (!o.strCipherConfig.empty()) {
        std::string error;
        o.config.pCipher = CreateRecordCipher(o.strCipherConfig, error);
        if (!o.config.pCipher) {
            std::fprintf(stderr, "varnex-service: no record cipher: %s\n", error.c_str());
            return 1;
        }
    }

    // Signals are taken by this thread alone (sigwait below), not by the server threads.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    signal(SIGPIPE, SIG_IGN);

    CReferenceService service(o.config);
    httplib::Server plain;
    Configure(plain, service);
    const int httpPort = Bind(plain, o.nHttpPort, o.nWaitPortSec);
    if (httpPort < 0) {
        std::fprintf(stderr, "varnex-service: cannot listen on %s:%d\n", kHost, o.nHttpPort);
        return 1;
    }

    std::unique_ptr<httplib::SSLServer> secure;
    int httpsPort = -1;
    if (o.nHttpsPort >= 0) {
        secure = std::make_unique<httplib::SSLServer>([&](SSL_CTX& ctx) { return SetUpTlsContext(ctx, o.tls); });
        if (!secure->is_valid()) return 1;
        Configure(*secure, service);
        httpsPort = Bind(*secure, o.nHttpsPort, o.nWaitPortSec);
        if (httpsPort < 0) {
            std::fprintf(stderr, "varnex-service: cannot listen on %s:%d\n", kHost, o.nHttpsPort);
            return 1;
        }
    }

    std::thread plainThread([&] { plain.listen_after_bind(); });
    std::thread secureThread([&] {
        if (secure) secure->listen_after_bind();
    });
    WaitRunning(plain);
    if (secure) WaitRunning(*secure);
    if (!WriteState(o.strState, httpPort, httpsPort)) {
        std::fprintf(stderr, "varnex-service: cannot write %s\n", o.strState.c_str());
        std::_Exit(1);
    }
    std::printf("varnex-service: pid %d, http 127.0.0.1:%d, https 127.0.0.1:%d\n", (int)getpid(), httpPort, httpsPort);
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    // A handler may be sleeping through a long delay; nothing needs an orderly shutdown.
    std::remove(o.strState.c_str());
    std::_Exit(0);
}
