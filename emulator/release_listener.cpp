/*
 * Listens on a loopback UDP address and keeps each datagram it receives for other threads to fetch
 * or wait for. Start() opens the socket and starts the loop, which calls Receive() when data is
 * there; the mutex guards the list between the loop and the callers.
 */
#include "release_listener.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace zolemu {

ReleaseListener::~ReleaseListener() {
    Stop();
}

bool ReleaseListener::Start(const std::string& address, int port) {
    // A second start keeps the socket that is open and ignores the new address and port.
    if (fd_ >= 0) return true;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return false;
    // Only loopback addresses: the emulator never listens on the machine's real network.
    if ((ntohl(sa.sin_addr.s_addr) >> 24) != 127) return false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0) {
        close(fd);
        return false;
    }
    // Set before the loop starts, because Watches() hands this descriptor to it.
    fd_ = fd;
    if (loop_.Start()) return true;
    Stop();
    return false;
}

void ReleaseListener::Stop() {
    // The loop ends first, so that it does not poll or read a descriptor already closed.
    loop_.Stop();
    if (fd_ >= 0) close(fd_);
    fd_ = -1;
}

void ReleaseListener::Watches(std::vector<IoLoop::Watch>& watches, Clock::time_point&) {
    watches.push_back({fd_, POLLIN, [this](short) { Receive(); }});
}

void ReleaseListener::Receive() {
    uint8_t buf[2048];
    const ssize_t n = recv(fd_, buf, sizeof buf, MSG_DONTWAIT);
    if (n < 0) return;
    std::lock_guard lk(mu_);
    // An empty datagram (n is 0) is kept as an empty entry; one longer than the buffer is cut to
    // 2048 bytes.
    datagrams_.emplace_back(buf, buf + n);
    cv_.notify_all();
}

std::vector<std::vector<uint8_t>> ReleaseListener::Datagrams() {
    std::lock_guard lk(mu_);
    return datagrams_;
}

bool ReleaseListener::Wait(size_t n, int timeoutMs) {
    std::unique_lock lk(mu_);
    return cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs), [&] { return datagrams_.size() >= n; });
}

} // namespace zolemu
