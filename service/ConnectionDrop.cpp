#include "service/ConnectionDrop.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <openssl/ssl.h>
#include <sys/socket.h>

#include <cstdlib>
#include <memory>

namespace {

int PortOf(const sockaddr_storage& address) {
    if (address.ss_family == AF_INET) return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6) return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return -1;
}

// httplib does not hand the socket to a handler; a plain connection's socket is the one whose
// two ends have the request's port numbers.
int FindSocket(int localPort, int remotePort) {
    std::unique_ptr<DIR, int (*)(DIR*)> dir(opendir("/proc/self/fd"), closedir);
    if (!dir) return -1;
    while (const dirent* entry = readdir(dir.get())) {
        const int fd = std::atoi(entry->d_name);
        sockaddr_storage local{}, remote{};
        socklen_t localLength = sizeof local, remoteLength = sizeof remote;
        if (fd > 2 && getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localLength) == 0 &&
            getpeername(fd, reinterpret_cast<sockaddr*>(&remote), &remoteLength) == 0 && PortOf(local) == localPort &&
            PortOf(remote) == remotePort)
            return fd;
    }
    return -1;
}

}  // namespace

void DropConnection(const httplib::Request& req) {
    const int fd = req.ssl ? SSL_get_fd(req.ssl) : FindSocket(req.local_port, req.remote_port);
    if (fd < 0) return;
    // No lingering: when httplib closes the socket, the client gets a reset, not a clean end.
    const linger abort{1, 0};
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    shutdown(fd, SHUT_RDWR);
}
