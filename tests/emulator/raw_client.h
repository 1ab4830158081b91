// A raw byte client for the emulator tests: a TCP connection or the slave side of a pty.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace zolemu_test {

using Bytes = std::vector<uint8_t>;

class RawClient {
  public:
    RawClient() = default;
    ~RawClient();
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool ConnectTcp(const std::string& address, int port);
    bool OpenTty(const std::string& path); // raw mode, as the library sets it
    void Close();
    bool Send(const Bytes& bytes);
    // Reads until `count` bytes are held or the time is up; returns what came.
    Bytes Read(size_t count, int timeoutMs);
    // One read() of whatever arrives within the time; empty on time-out.
    Bytes ReadSome(int timeoutMs);
    // Waits for the end of the stream: 0 for an orderly end, the errno of a failed read, -1 on time-out.
    int WaitEnd(int timeoutMs);
    int fd() const { return fd_; }

  private:
    int fd_ = -1;
};

// A valid command frame with the given address and data.
Bytes Frame(uint8_t address, const Bytes& data, uint8_t trailing = 0);

} // namespace zolemu_test
