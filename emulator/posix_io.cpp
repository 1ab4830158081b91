/*
 * Creates and tunes the descriptors that the emulator's event loops work on: TCP listeners and
 * connections, pseudo-terminal masters and eventfds. The creating functions hand over an open
 * descriptor, which the caller then owns, or -1, and they close a half-prepared one before
 * reporting failure. What they return is non-blocking, so a loop can poll it and a read with
 * nothing waiting comes back at once.
 */
#include "posix_io.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

namespace zolemu {

int ListenTcp(const std::string& address, int port, bool onLoopbackDevice) {
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<uint16_t>(port));
    // Loopback only: the emulator is never reachable from the network. An address of another range
    // (one a test put on the loopback of its own namespace) is taken only from the loopback device.
    const bool parsed = inet_pton(AF_INET, address.c_str(), &sa.sin_addr) == 1;
    const bool loopbackRange = parsed && (ntohl(sa.sin_addr.s_addr) >> 24) == 127;
    if (!parsed || (!loopbackRange && (!onLoopbackDevice || sa.sin_addr.s_addr == htonl(INADDR_ANY)))) {
        errno = EINVAL;
        return -1;
    }
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    static const char kLoopbackDevice[] = "lo";
    if (!loopbackRange &&
        setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, kLoopbackDevice, sizeof kLoopbackDevice - 1) != 0) {
        close(fd);
        errno = EINVAL;
        return -1;
    }
    const int one = 1;
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, 8) != 0) {
        // close() may overwrite errno, so the cause, such as EADDRINUSE, is kept for the caller.
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string RandomLoopbackAddress(std::mt19937& rng) {
    std::uniform_int_distribution<int> byte(0, 255), host(2, 254);
    int x = 0, y = 0;
    while (x == 0 && y == 0) {
        x = byte(rng);
        y = byte(rng);
    }
    return "127." + std::to_string(x) + "." + std::to_string(y) + "." + std::to_string(host(rng));
}

int AcceptTcp(int listener) {
    const int fd = accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return -1;
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

void CloseWithReset(int fd) {
    linger lg{};
    lg.l_onoff = 1;
    // A linger time of 0 makes close() drop unsent data and send RST rather than FIN.
    lg.l_linger = 0;
    setsockopt(fd, SOL_SOCKET, SO_LINGER, &lg, sizeof lg);
    close(fd);
}

int OpenPtyMaster(std::string& slavePath) {
    const int fd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return -1;
    char name[128];
    termios tio{};
    // Settings made through the master apply to the slave: raw, so nothing is echoed back to us.
    if (grantpt(fd) != 0 || unlockpt(fd) != 0 || ptsname_r(fd, name, sizeof name) != 0 ||
        tcgetattr(fd, &tio) != 0) {
        close(fd);
        return -1;
    }
    cfmakeraw(&tio);
    if (tcsetattr(fd, TCSANOW, &tio) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) {
        close(fd);
        return -1;
    }
    slavePath = name;
    return fd;
}

int MakeWakeFd() {
    return eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

void Wake(int fd) {
    // An eventfd takes 8 bytes and adds them to its counter: three wakes before a drain leave 3,
    // and the one read in DrainWake returns that and sets it back to 0.
    const uint64_t one = 1;
    [[maybe_unused]] const auto n = write(fd, &one, sizeof one);
}

void DrainWake(int fd) {
    uint64_t value = 0;
    [[maybe_unused]] const auto n = read(fd, &value, sizeof value);
}

} // namespace zolemu
