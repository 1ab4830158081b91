// Windows of other processes found by their title: a per-user local socket named after the title.
// One message is a 32-bit code plus data; the listener answers with a 32-bit result.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace ctrl_zol {

// $XDG_RUNTIME_DIR/quillon-g when set, else /tmp/quillon-g-<uid>.
std::string OutsideWindowFolder();
// Socket path of a title: every character outside [A-Za-z0-9] becomes '_', plus ".sock".
std::string OutsideWindowPath(const std::string& title);

bool OutsideWindowExists(const std::string& title);

// Sends one message and returns the listener's result; 0 when it is absent, refuses or fails
// (the answer is awaited for at most 1000 ms).
int SendCopyData(const std::string& title, uint32_t code, const void* data, size_t size);

class OutsideWindowListener {
  public:
    using Handler = std::function<int32_t(uint32_t code, const std::vector<uint8_t>& data)>;

    // Listens under the title until destroyed; the handler runs on the listener's own thread.
    OutsideWindowListener(const std::string& title, Handler handler);
    ~OutsideWindowListener();
    OutsideWindowListener(const OutsideWindowListener&) = delete;
    OutsideWindowListener& operator=(const OutsideWindowListener&) = delete;

    bool IsListening() const { return m_fd >= 0; }

  private:
    void Run();
    void Serve(int connection);

    std::string m_path;
    Handler m_handler;
    int m_fd = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace ctrl_zol
