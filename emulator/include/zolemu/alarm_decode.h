// What a module reads from a received alarm command (sub-command 0x7D), by the form its length names.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zolemu {

// The fields of one alarm command, named as the library's arguments; a field the form does not carry stays 0.
struct Alarm8000 {
    std::size_t form = 0; // the data length: 7, 15, 21, 24, 34, 37, 41, 51, 55, 56 or 64
    uint16_t Switch = 0;
    uint8_t NVSwitch = 0, NASwitch = 0, VCSwitch = 0, CCSwitch = 0;
    std::array<uint8_t, 32> reactiontime{};
    std::array<uint8_t, 4> B8{}, B9{}, B10{};
    uint8_t A11 = 0;
    std::array<uint8_t, 14> B12{};
    std::array<uint8_t, 14> B13{};
    std::array<uint8_t, 28> B14{};
    uint8_t A15 = 0;
};

// The alarm command in data (sub-command byte first); nothing when data is not one of the forms.
std::optional<Alarm8000> DecodeAlarm8000(const std::vector<uint8_t>& data);

} // namespace zolemu
