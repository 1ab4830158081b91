/*
 * Wraps one IPv4 stream socket whose descriptor sits in the atomic m_fd, with -1 for none. A
 * client calls Create and then Connect; a server calls Listen, which creates the socket itself,
 * and then Accept, which hands out plain descriptors. Time limits are kept with poll, and a
 * connect waits in short slices so that the host's blocking step keeps running.
 */
#include "ctrl_zol/port/tcp_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>

#include "ctrl_zol/host_hooks.h"
#include "inet_address.h"

namespace ctrl_zol::port {

namespace {

bool SetNonBlocking(int fd, bool on) {
    int flags = fcntl(fd, F_GETFL, 0);
    if (flags < 0) return false;
    flags = on ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(fd, F_SETFL, flags) == 0;
}

// Returns poll's own result: positive when ready, 0 on timeout, negative on error. A signal starts
// the wait over.
int PollOne(int fd, short events, int timeoutMs) {
    pollfd p{fd, events, 0};
    for (;;) {
        int r = poll(&p, 1, timeoutMs);
        if (r < 0 && errno == EINTR) continue;
        return r;
    }
}

// As PollOne, in slices between which the host's blocking step runs (a connect can take seconds).
int PollSliced(int fd, short events, int timeoutMs) {
    constexpr int kSliceMs = 10;
    using Clock = std::chrono::steady_clock;
    const auto end = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now()).count();
        // A limit of 25 ms is waited as about 10, 10 and 5 ms. The lower clamp matters because
        // poll takes a negative timeout as endless.
        const int r = PollOne(fd, events, static_cast<int>(std::clamp<long long>(left, 0, kSliceMs)));
        // When no more than one slice was left, the wait just done was the last one, so its 0 is
        // reported as the timeout.
        if (r != 0 || left <= kSliceMs) return r;
        BlockingStep();
    }
}

} // namespace

// Also true when the peer has closed, because poll reports the end of the stream as readable.
bool WaitReadable(int fd, int timeoutMs) {
    return fd >= 0 && PollOne(fd, POLLIN, timeoutMs) > 0;
}

TcpSocket::~TcpSocket() {
    Close();
}

bool TcpSocket::Create() {
    Close();
    int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        m_lastError = errno;
        return false;
    }
    m_fd.store(fd, std::memory_order_release);
    return true;
}

bool TcpSocket::Connect(const std::string& address, int port, int timeoutMs) {
    int fd = Handle();
    sockaddr_in sa;
    if (fd < 0 || !MakeAddress(address, port, sa)) {
        m_lastError = EINVAL;
        return false;
    }
    // In non-blocking mode connect returns at once with EINPROGRESS, which lets timeoutMs limit
    // the attempt instead of the kernel's own retry time.
    if (!SetNonBlocking(fd, true)) {
        m_lastError = errno;
        return false;
    }
    int r = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa);
    if (r != 0) {
        if (errno != EINPROGRESS) {
            m_lastError = errno;
            return false;
        }
        if (PollSliced(fd, POLLOUT, timeoutMs) <= 0) {
            m_lastError = ETIMEDOUT;
            return false;
        }
        int err = 0;
        socklen_t len = sizeof err;
        // Becoming writable only shows that the attempt has ended; SO_ERROR tells whether it
        // succeeded or, for example, was refused.
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) {
            m_lastError = err ? err : errno;
            return false;
        }
    }
    int one = 1;
    // Turns off Nagle's algorithm so that small frames leave without waiting for earlier data to
    // be acknowledged.
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    // Receive with a negative timeout relies on recv blocking, so blocking mode is restored.
    return SetNonBlocking(fd, false);
}

// Returns the bytes handed to the kernel, fewer than count after a timeout or an error partway,
// and kSocketError if an error came before any byte. timeoutMs limits each wait for buffer space,
// not the whole call.
int TcpSocket::Send(const void* data, std::size_t count, int timeoutMs) {
    int fd = Handle();
    if (fd < 0) return kSocketError;
    auto p = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < count) {
        // MSG_NOSIGNAL turns a send to a closed peer into an EPIPE error instead of a
        // process-ending signal; MSG_DONTWAIT leaves the waiting to PollOne.
        ssize_t n = send(fd, p + done, count - done, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (PollOne(fd, POLLOUT, timeoutMs) > 0) continue;
            m_lastError = ETIMEDOUT;
            return static_cast<int>(done);
        }
        m_lastError = errno;
        return done ? static_cast<int>(done) : kSocketError;
    }
    return static_cast<int>(done);
}

int TcpSocket::Receive(void* data, std::size_t maxCount, int timeoutMs) {
    int fd = Handle();
    if (fd < 0) {
        m_lastError = EBADF;
        return kSocketError;
    }
    // A negative timeout skips the poll and lets recv block until something arrives.
    if (timeoutMs >= 0) {
        int r = PollOne(fd, POLLIN, timeoutMs);
        if (r == 0) return kSocketTimeout;
        if (r < 0) {
            m_lastError = errno;
            return kSocketError;
        }
    }
    for (;;) {
        ssize_t n = recv(fd, data, maxCount, 0);
        // For a non-empty buffer, 0 means that the peer has finished sending.
        if (n >= 0) return static_cast<int>(n);
        if (errno == EINTR) continue;
        m_lastError = errno;
        return kSocketError;
    }
}

bool TcpSocket::ShutdownSend() {
    return IsOpen() && shutdown(Handle(), SHUT_WR) == 0;
}

// Ends both directions but keeps the descriptor, so a thread blocked in recv on it wakes up while
// the number cannot yet be reused.
bool TcpSocket::ShutdownBoth() {
    return IsOpen() && shutdown(Handle(), SHUT_RDWR) == 0;
}

void TcpSocket::Close() {
    // The exchange gives the descriptor to just one caller, so two threads closing at once do not
    // close the same number twice.
    int fd = m_fd.exchange(-1, std::memory_order_acq_rel);
    if (fd >= 0) close(fd);
}

bool TcpSocket::Listen(const std::string& address, int port, int backlog) {
    sockaddr_in sa;
    if (!Create() || !MakeAddress(address, port, sa)) return false;
    int fd = Handle();
    int one = 1;
    // Set before bind, so a restarted server can take the port while old connections are still in
    // TIME_WAIT.
    setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || listen(fd, backlog) != 0) {
        m_lastError = errno;
        Close();
        return false;
    }
    return true;
}

// Reports the port the kernel chose when Listen was given port 0; returns 0 on failure.
int TcpSocket::LocalPort() const {
    sockaddr_in sa{};
    socklen_t len = sizeof sa;
    if (getsockname(Handle(), reinterpret_cast<sockaddr*>(&sa), &len) != 0) return 0;
    return ntohs(sa.sin_port);
}

// The caller owns the returned descriptor and must close it. A timeout, a closed socket and a
// failure all give -1.
int TcpSocket::Accept(int timeoutMs) {
    int fd = Handle();
    if (fd < 0 || PollOne(fd, POLLIN, timeoutMs) <= 0) return -1;
    int c = accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (c >= 0) {
        int one = 1;
        setsockopt(c, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    }
    return c;
}

} // namespace ctrl_zol::port
