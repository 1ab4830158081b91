// Shared test equipment of the device library tests: host hook recorder, trace viewer, link fixtures.
#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"

namespace devlink_test {

using Bytes = std::vector<uint8_t>;

constexpr int kWaitMs = 3000;

// Polls `done` every millisecond for at most `timeoutMs`.
inline bool WaitUntil(const std::function<bool()>& done, int timeoutMs = kWaitMs) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

inline HWND FakeWindow(uintptr_t n) {
    return reinterpret_cast<HWND>(n);
}

// Records what the library hands to the host hooks.
class HookLog {
  public:
    struct Post {
        HWND wnd;
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
    };
    struct Box {
        std::string caption, text;
        UINT flags;
    };

    static HookLog& Get();
    void Install();   // installs all three hooks and clears the log
    void Uninstall(); // no hooks at all
    void Clear();

    std::vector<Post> Posts();
    std::vector<std::string> TraceLines();
    std::vector<Box> Boxes();
    bool WaitPost(UINT msg, WPARAM wParam, int timeoutMs = kWaitMs);
    bool HasTraceLine(const std::string& text);
    int CountTraceLine(const std::string& text);

  private:
    std::mutex m_mutex;
    std::vector<Post> m_posts;
    std::vector<std::string> m_lines;
    std::vector<Box> m_boxes;
};

// A stand-in for the outside trace viewer, recording every block it receives.
class TraceViewer {
  public:
    struct Line {
        uint32_t code;
        int32_t length;
        std::string text;
        size_t blockSize;
    };
    explicit TraceViewer(int32_t answer = 1);
    std::vector<Line> Lines();
    bool Has(const std::string& part);
    bool WaitFor(const std::string& part, int timeoutMs = kWaitMs);

  private:
    std::mutex m_mutex;
    std::vector<Line> m_lines;
    ctrl_zol::OutsideWindowListener m_listener;
};

} // namespace devlink_test
