// A trace viewer of the test's own: the console's trace lines, as the outside viewer receives them
// (a 4-byte length, then the text). XDG_RUNTIME_DIR must name the folder before it is made.
#pragma once

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"

class TraceViewer {
  public:
    TraceViewer()
        : listener_(std::make_unique<ctrl_zol::OutsideWindowListener>(
              ctrl_zol::kTraceViewerTitle, [this](uint32_t, const std::vector<uint8_t>& block) -> int32_t {
                  if (block.size() < 4) return 0;
                  int32_t length = 0;
                  std::memcpy(&length, block.data(), 4);
                  length = std::clamp<int32_t>(length, 0, static_cast<int32_t>(block.size() - 4));
                  std::lock_guard lk(mu_);
                  lines_.emplace_back(reinterpret_cast<const char*>(block.data() + 4),
                                      static_cast<size_t>(length));
                  return 1;
              })) {}

    bool Has(const std::string& line) {
        std::lock_guard lk(mu_);
        return std::find(lines_.begin(), lines_.end(), line) != lines_.end();
    }
    bool HasPrefix(const std::string& prefix) {
        std::lock_guard lk(mu_);
        return std::any_of(lines_.begin(), lines_.end(),
                           [&](const std::string& l) { return l.rfind(prefix, 0) == 0; });
    }

    std::vector<std::string> Lines() {
        std::lock_guard lk(mu_);
        return lines_;
    }

  private:
    std::mutex mu_;
    std::vector<std::string> lines_;
    std::unique_ptr<ctrl_zol::OutsideWindowListener> listener_;
};
