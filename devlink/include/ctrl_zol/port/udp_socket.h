// UDP datagram socket with poll() time-outs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace ctrl_zol::port {

class UdpSocket {
  public:
    UdpSocket() = default;
    ~UdpSocket();
    UdpSocket(const UdpSocket&) = delete;
    UdpSocket& operator=(const UdpSocket&) = delete;

    bool Open();
    // Binds to address:port (port 0 = any free port).
    bool Bind(const std::string& address, int port);
    bool SetBroadcast(bool on);
    // Bytes sent or -1.
    int SendTo(const std::string& address, int port, const void* data, std::size_t count);
    // Bytes received, -2 after `timeoutMs`, -1 on error; the sender's address and port when asked.
    int ReceiveFrom(void* data, std::size_t maxCount, int timeoutMs, std::string* fromAddress = nullptr,
                    int* fromPort = nullptr);
    int LocalPort() const;
    void Close();
    bool IsOpen() const { return m_fd >= 0; }

  private:
    int m_fd = -1;
};

} // namespace ctrl_zol::port
