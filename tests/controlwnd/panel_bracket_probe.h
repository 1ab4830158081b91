// The panel bracket seen from inside an operation: every trace line this process writes while the
// probe exists, with the panel's m_PanelBusy as it stood when the line was written (the writer
// waits for the probe's answer, so the value is the one of that moment).
#pragma once

#include <sys/stat.h>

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
#include "optionpanel/option_panel.h"

class PanelBracketProbe {
  public:
    // `panel` names the panel of the moment (it may not exist yet when the probe is made).
    explicit PanelBracketProbe(std::function<const D_Option*()> panel) : m_panel(std::move(panel)) {
        ::chmod(m_runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", m_runtime.path().c_str(), 1);
        m_listener = std::make_unique<ctrl_zol::OutsideWindowListener>(
            ctrl_zol::kTraceViewerTitle, [this](uint32_t, const std::vector<uint8_t>& block) -> int32_t {
                if (block.size() < 4) return 0;
                int32_t length = 0;
                std::memcpy(&length, block.data(), 4);
                length = std::max(0, std::min<int32_t>(length, static_cast<int32_t>(block.size() - 4)));
                std::lock_guard lock(m_mutex);
                const D_Option* p = m_panel();
                m_lines.emplace_back(
                    std::string(reinterpret_cast<const char*>(block.data() + 4), size_t(length)),
                    p ? p->m_PanelBusy : -1);
                return 1;
            });
    }
    // m_PanelBusy when the first line starting with `prefix` was written; -1 when none was.
    int BusyAt(const std::string& prefix) {
        std::lock_guard lock(m_mutex);
        for (const auto& [line, busy] : m_lines)
            if (line.rfind(prefix, 0) == 0) return busy;
        return -1;
    }

  private:
    std::function<const D_Option*()> m_panel;
    TempDir m_runtime;
    std::mutex m_mutex;
    std::vector<std::pair<std::string, int>> m_lines;
    std::unique_ptr<ctrl_zol::OutsideWindowListener> m_listener;
};
