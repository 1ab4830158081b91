/*
 * Sends and receives IPv4 datagrams through one owned descriptor, m_fd, which is -1 while closed.
 * Open comes first; Bind is needed to receive on a chosen port, and SetBroadcast before sending to
 * a broadcast address.
 */
#include "ctrl_zol/port/udp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include "inet_address.h"

namespace ctrl_zol::port {

UdpSocket::~UdpSocket() {
    Close();
}

bool UdpSocket::Open() {
    Close();
    m_fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    return m_fd >= 0;
}

bool UdpSocket::Bind(const std::string& address, int port) {
    sockaddr_in sa;
    if (m_fd < 0 || !MakeAddress(address, port, sa)) return false;
    int one = 1;
    // Takes effect only if set before bind; on Linux it lets several sockets that all set it share
    // the port.
    setsockopt(m_fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    return bind(m_fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
}

bool UdpSocket::SetBroadcast(bool on) {
    int v = on ? 1 : 0;
    return m_fd >= 0 && setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &v, sizeof v) == 0;
}

// Returns -1 for a closed socket, a malformed address or a failed send; 0 is the normal result for
// an empty datagram.
int UdpSocket::SendTo(const std::string& address, int port, const void* data, std::size_t count) {
    sockaddr_in sa;
    if (m_fd < 0 || !MakeAddress(address, port, sa)) return -1;
    ssize_t n = sendto(m_fd, data, count, MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    return n < 0 ? -1 : static_cast<int>(n);
}

int UdpSocket::ReceiveFrom(void* data, std::size_t maxCount, int timeoutMs, std::string* fromAddress,
                           int* fromPort) {
    if (m_fd < 0) return -1;
    pollfd p{m_fd, POLLIN, 0};
    int r;
    while ((r = poll(&p, 1, timeoutMs)) < 0 && errno == EINTR) {
    }
    // A timeout is -2, apart from -1 for failures and 0 for an empty datagram.
    if (r == 0) return -2;
    if (r < 0) return -1;
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    // A datagram longer than maxCount is cut to fit and its remainder is lost.
    ssize_t n = recvfrom(m_fd, data, maxCount, 0, reinterpret_cast<sockaddr*>(&sa), &len);
    if (n < 0) return -1;
    if (fromAddress) {
        char text[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &sa.sin_addr, text, sizeof text);
        *fromAddress = text;
    }
    if (fromPort) *fromPort = ntohs(sa.sin_port);
    return static_cast<int>(n);
}

// An unbound socket gets its port from the kernel at its first send, so this can be non-zero
// without Bind.
int UdpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (m_fd < 0 || getsockname(m_fd, reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

void UdpSocket::Close() {
    if (m_fd >= 0) close(m_fd);
    m_fd = -1;
}

} // namespace ctrl_zol::port
