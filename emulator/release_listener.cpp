#include "release_listener.h"

#include <arpa/inet.h>
#include <cerrno>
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
    if (fd_ >= 0) return true;
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    if (inet_pton(AF_INET, address.c_str(), &sa.sin_addr) != 1) return false;
    // Only loopback addresses: the emulator never listens on the machine's real network.
    if ((ntohl(sa.sin_addr.s_addr) >> 24) != 127) return false;
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 || pipe(wake_) != 0) {
        close(fd);
        return false;
    }
    fd_ = fd;
    thread_ = std::thread([this] { Run(); });
    return true;
}

void ReleaseListener::Stop() {
    if (fd_ < 0) return;
    const char b = 1;
    (void)!write(wake_[1], &b, 1);
    thread_.join();
    close(fd_);
    close(wake_[0]);
    close(wake_[1]);
    fd_ = -1;
    wake_[0] = wake_[1] = -1;
}

void ReleaseListener::Run() {
    for (;;) {
        pollfd fds[2] = {{fd_, POLLIN, 0}, {wake_[0], POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents) return;
        uint8_t buf[2048];
        const ssize_t n = recv(fd_, buf, sizeof buf, 0);
        if (n < 0) continue;
        std::lock_guard lk(mu_);
        datagrams_.emplace_back(buf, buf + n);
        cv_.notify_all();
    }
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
