// Records the datagrams that arrive on one UDP address and port, on its own I/O loop.
#pragma once

#include "io_loop.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace zolemu {

class ReleaseListener : IoLoop::Client {
  public:
    ReleaseListener() = default;
    ~ReleaseListener() override;
    ReleaseListener(const ReleaseListener&) = delete;
    ReleaseListener& operator=(const ReleaseListener&) = delete;

    bool Start(const std::string& address, int port);
    void Stop();
    std::vector<std::vector<uint8_t>> Datagrams();
    bool Wait(size_t n, int timeoutMs);

  private:
    void Watches(std::vector<IoLoop::Watch>& watches, Clock::time_point& next) override;
    void AfterPass(Clock::time_point) override {}
    void Closing() override {}
    void Receive();

    int fd_ = -1;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::vector<uint8_t>> datagrams_;
    IoLoop loop_{*this}; // last: it stops before the state above goes
};

} // namespace zolemu
