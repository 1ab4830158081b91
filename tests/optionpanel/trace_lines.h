// The trace lines this process writes while a Traces object exists (a viewer of its own, in a runtime
// folder of its own).
#pragma once

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"

namespace optionpanel_test {

// Trace lines written while it exists.
class Traces {
  public:
    Traces() {
        ::chmod(m_runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_listener = std::make_unique<ctrl_zol::OutsideWindowListener>(
            ctrl_zol::kTraceViewerTitle, [this](uint32_t, const std::vector<uint8_t>& block) -> int32_t {
                if (block.size() < 4) return 0;
                int32_t n = 0;
                std::memcpy(&n, block.data(), 4);
                n = std::max(0, std::min<int32_t>(n, static_cast<int32_t>(block.size() - 4)));
                std::lock_guard lock(m_mutex);
                m_lines.emplace_back(reinterpret_cast<const char*>(block.data() + 4), size_t(n));
                return 1;
            });
    }
    int Count(const std::string& line) {
        std::lock_guard lock(m_mutex);
        return int(std::count(m_lines.begin(), m_lines.end(), line));
    }

    // Lines that begin with prefix, in order.
    std::vector<std::string> Starting(const std::string& prefix) {
        std::lock_guard lock(m_mutex);
        std::vector<std::string> out;
        for (const auto& l : m_lines)
            if (l.rfind(prefix, 0) == 0) out.push_back(l);
        return out;
    }

  private:
    TempDir m_runtime;
    std::mutex m_mutex;
    std::vector<std::string> m_lines;
    std::unique_ptr<ctrl_zol::OutsideWindowListener> m_listener;
};

} // namespace optionpanel_test
