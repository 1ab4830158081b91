/*
 * Small TCP and IPv4 helpers over the system's socket calls, with -1 standing for no socket. The
 * caller owns the descriptor: a failed connect, send or receive leaves it open, and the caller has
 * to close it. Connecting and closing return 1 or 0, while sending and receiving return a byte
 * count or -1, so a receive of 0 means the peer closed the connection.
 */
#include "startup/net_wrappers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

NET_SOCKET G_PingSocket = -1;

namespace {

// Takes dotted IPv4 text only; a host name or a null pointer gives false.
bool ToAddress(const char* address, int port, sockaddr_in* out) {
    *out = {};
    out->sin_family = AF_INET;
    out->sin_port = htons(static_cast<uint16_t>(port));
    return address && inet_pton(AF_INET, address, &out->sin_addr) == 1;
}

} // namespace

NET_SOCKET NET_CreateSocket() {
    return ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
}

int NET_CloseSocket(NET_SOCKET s) {
    return s >= 0 && ::close(s) == 0 ? 1 : 0;
}

int NET_Send(NET_SOCKET s, const void* data, int length) {
    if (s < 0 || length < 0) return -1;
    // Without MSG_NOSIGNAL, sending to a closed connection would raise SIGPIPE and by default end
    // the process. The count returned may be less than length.
    const ssize_t n = ::send(s, data, static_cast<size_t>(length), MSG_NOSIGNAL);
    return n < 0 ? -1 : static_cast<int>(n);
}

int NET_Recv(NET_SOCKET s, void* buffer, int size) {
    if (s < 0 || size < 0) return -1;
    ssize_t n;
    do {
        n = ::recv(s, buffer, static_cast<size_t>(size), 0);
    } while (n < 0 && errno == EINTR);
    return n < 0 ? -1 : static_cast<int>(n);
}

int NET_Connect(NET_SOCKET s, const char* address, int port) {
    sockaddr_in a;
    if (s < 0 || !ToAddress(address, port, &a)) return 0;
    return ::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0 ? 1 : 0;
}

// Makes the socket non-blocking for the attempt, so that poll can bound the wait, and restores the
// old flags afterwards; later receives then block up to their own time-out again.
int NET_ConnectWithin(NET_SOCKET s, const char* address, int port, int timeoutMs) {
    sockaddr_in a;
    if (s < 0 || !ToAddress(address, port, &a)) return 0;
    const int flags = ::fcntl(s, F_GETFL);
    if (flags < 0 || ::fcntl(s, F_SETFL, flags | O_NONBLOCK) < 0) return 0;
    int ok = 0;
    if (::connect(s, reinterpret_cast<const sockaddr*>(&a), sizeof a) == 0) {
        ok = 1;
    } else if (errno == EINPROGRESS) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                  deadline - std::chrono::steady_clock::now())
                                  .count();
            if (left <= 0) break;
            pollfd p{s, POLLOUT, 0};
            const int r = ::poll(&p, 1, static_cast<int>(left));
            if (r < 0 && errno == EINTR) continue;
            if (r > 0) {
                int error = 0;
                socklen_t len = sizeof error;
                // A socket turns writable when the attempt fails as well, so only a pending error
                // of 0 means connected.
                ok = ::getsockopt(s, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0 ? 1 : 0;
            }
            break;
        }
    }
    ::fcntl(s, F_SETFL, flags);
    return ok;
}
