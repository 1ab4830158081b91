// Records the datagrams that arrive on one UDP address and port.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace zolemu {

class ReleaseListener {
  public:
    ReleaseListener() = default;
    ~ReleaseListener();
    ReleaseListener(const ReleaseListener&) = delete;
    ReleaseListener& operator=(const ReleaseListener&) = delete;

    bool Start(const std::string& address, int port);
    void Stop();
    std::vector<std::vector<uint8_t>> Datagrams();
    bool Wait(size_t n, int timeoutMs);

  private:
    void Run();

    int fd_ = -1;
    int wake_[2] = {-1, -1};
    std::thread thread_;
    std::mutex mu_;
    std::condition_variable cv_;
    std::vector<std::vector<uint8_t>> datagrams_;
};

} // namespace zolemu
