/*
 * Routes the bytes and pulses of a line to whichever device is selected. OnBytes and OnPulse fetch
 * it through Current and call it with the mutex released, so a slow device does not hold up
 * Select.
 */
#include "zolemu/chip_switch.h"

namespace zolemu {

void ChipSwitch::Select(int chip) {
    std::lock_guard lk(m_mu);
    // An index outside the list deselects: with three chips, 3 gives -1, yet m_selections keeps
    // the 3.
    m_selected = chip >= 0 && chip < static_cast<int>(m_chips.size()) ? chip : -1;
    m_selections.push_back(chip);
}

int ChipSwitch::Selected() const {
    std::lock_guard lk(m_mu);
    return m_selected;
}

std::vector<int> ChipSwitch::Selections() const {
    std::lock_guard lk(m_mu);
    return m_selections;
}

std::shared_ptr<LineDevice> ChipSwitch::Current() const {
    std::lock_guard lk(m_mu);
    return m_selected < 0 ? nullptr : m_chips[static_cast<size_t>(m_selected)];
}

std::vector<uint8_t> ChipSwitch::OnBytes(const uint8_t* bytes, size_t count, int baud, int dataBits) {
    const auto chip = Current();
    return chip ? chip->OnBytes(bytes, count, baud, dataBits) : std::vector<uint8_t>{};
}

void ChipSwitch::OnPulse() {
    if (const auto chip = Current()) chip->OnPulse();
}

} // namespace zolemu
