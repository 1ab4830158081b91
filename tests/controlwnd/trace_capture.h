// The trace lines this process writes while the capture exists (a viewer of its own, in a runtime
// folder of its own).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "common/temp_dir.h"
#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"

class TraceCapture {
  public:
    // `onLine` runs on the listener's thread for each line while the writer waits for the answer.
    explicit TraceCapture(std::function<void(const std::string&)> onLine = {}) : m_onLine(std::move(onLine)) {
        ::chmod(m_runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_listener = std::make_unique<ctrl_zol::OutsideWindowListener>(
            ctrl_zol::kTraceViewerTitle, [this](uint32_t, const std::vector<uint8_t>& block) -> int32_t {
                if (block.size() < 4) return 0;
                int32_t length = 0;
                std::memcpy(&length, block.data(), 4);
                length = std::max(0, std::min<int32_t>(length, static_cast<int32_t>(block.size() - 4)));
                std::lock_guard lock(m_mutex);
                m_lines.emplace_back(reinterpret_cast<const char*>(block.data() + 4), size_t(length));
                if (m_onLine) m_onLine(m_lines.back());
                return 1;
            });
    }
    std::vector<std::string> Lines() {
        std::lock_guard lock(m_mutex);
        return m_lines;
    }
    bool Has(const std::string& text) {
        std::lock_guard lock(m_mutex);
        return std::any_of(m_lines.begin(), m_lines.end(),
                           [&](const std::string& l) { return l.find(text) != std::string::npos; });
    }

  private:
    std::function<void(const std::string&)> m_onLine;
    TempDir m_runtime;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::unique_ptr<ctrl_zol::OutsideWindowListener> m_listener;
};
