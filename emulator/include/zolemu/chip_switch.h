// A module's serial path switched to one of its chips: the bytes go to the selected chip's device and
// its answers come back; with no chip selected the line is silent. The module selects the chip when
// the PC tells it to over the network (ModuleModel::OnChipProgram). Thread-safe.
#pragma once

#include <memory>
#include <mutex>
#include <vector>

#include "zolemu/line_device.h"

namespace zolemu {

class ChipSwitch : public LineDevice {
  public:
    explicit ChipSwitch(std::vector<std::shared_ptr<LineDevice>> chips) : m_chips(std::move(chips)) {}

    // Chip index from 0; outside the chips: none.
    void Select(int chip);
    int Selected() const;
    // The chips selected, in order.
    std::vector<int> Selections() const;

    std::vector<uint8_t> OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) override;
    void OnPulse() override;

  private:
    std::shared_ptr<LineDevice> Current() const;

    mutable std::mutex m_mu;
    std::vector<std::shared_ptr<LineDevice>> m_chips;
    int m_selected = -1;
    std::vector<int> m_selections;
};

} // namespace zolemu
