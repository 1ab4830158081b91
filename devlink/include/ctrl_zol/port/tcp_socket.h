// Blocking TCP stream socket with poll() time-outs.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>

namespace ctrl_zol::port {

// Receive and send results below zero.
constexpr int kSocketError = -1;   // see LastError()
constexpr int kSocketTimeout = -2; // nothing within the time-out

class TcpSocket {
  public:
    TcpSocket() = default;
    explicit TcpSocket(int fd) : m_fd(fd) {}
    virtual ~TcpSocket();
    TcpSocket(const TcpSocket&) = delete;
    TcpSocket& operator=(const TcpSocket&) = delete;

    bool Create(); // a fresh stream socket (closes one still open)
    // Non-blocking connect bounded by `timeoutMs`, then blocking mode; false on failure.
    bool Connect(const std::string& address, int port, int timeoutMs);
    // Writes every byte unless the peer fails or `timeoutMs` passes without progress; bytes written or -1.
    int Send(const void* data, std::size_t count, int timeoutMs = 10000);
    // Bytes received (> 0), 0 when the peer closed, kSocketError or kSocketTimeout; timeoutMs < 0 blocks.
    int Receive(void* data, std::size_t maxCount, int timeoutMs = -1);
    bool ShutdownSend();
    bool ShutdownBoth();
    void Close();
    bool IsOpen() const { return m_fd.load(std::memory_order_acquire) >= 0; }
    int Handle() const { return m_fd.load(std::memory_order_acquire); }
    int LastError() const { return m_lastError.load(std::memory_order_relaxed); }

    // Listening side (tests, emulator-like peers): bind address:port (0 = any free port).
    bool Listen(const std::string& address, int port, int backlog = 4);
    int LocalPort() const;
    // Accepted connection's descriptor, or -1 after `timeoutMs`.
    int Accept(int timeoutMs);

  private:
    std::atomic<int> m_fd{-1};
    std::atomic<int> m_lastError{0};
};

// Waits until `fd` is readable (or hung up); true when it is, false after `timeoutMs`.
bool WaitReadable(int fd, int timeoutMs);

} // namespace ctrl_zol::port
