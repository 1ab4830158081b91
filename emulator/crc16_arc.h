// CRC-16/ARC (reflected 0xA001, initial 0): the check of the firmware files and of the ROM loader's
// read-back, computed by the emulator apart from the library.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zolemu {

inline uint16_t Crc16Arc(const uint8_t* data, size_t n) {
    uint16_t crc = 0;
    for (size_t i = 0; i < n; ++i) {
        crc ^= data[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<uint16_t>((crc >> 1) ^ 0xA001) : static_cast<uint16_t>(crc >> 1);
    }
    return crc;
}

} // namespace zolemu
