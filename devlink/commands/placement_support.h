// Shared pieces of the window placement families: style tests, bounds, frame words.
#pragma once

#include <cstdint>
#include <vector>

#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"

namespace ctrl_zol::placement {

using namespace ctrl_zol::commands;

using FrameBytes = std::vector<uint8_t>;

inline uint8_t Family(uint8_t style) {
    return style & 0x7F;
}

inline bool IsTableId(int id) {
    return id >= 0 && id <= 15;
} // module IDs and the every-module entry
inline bool IsWindow(int P) {
    return P >= 0 && P <= 7;
}

// even(v) = 2 x trunc(v / 2)
inline int Even(int v) {
    return v / 2 * 2;
}

// A refused acknowledgement (-1) is no success.
inline bool Acked(int result) {
    return result > 0;
}

// Appends a 16-bit value, low byte first.
inline void PutWord(FrameBytes& data, int value) {
    data.push_back(static_cast<uint8_t>(value & 0xFF));
    data.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

// Firmware date word of an ID; 0 for the every-module entry and outside 0..14.
inline uint32_t BiosOf(const CZOL_Net& net, int id) {
    return ValidId(id) ? net.m_BIOSver[id] : 0;
}
inline int AudioBit6Of(const CZOL_Net& net, int id) {
    return ValidId(id) ? net.m_AudioBit6[id] : 0;
}
inline int AudioBit7AOf(const CZOL_Net& net, int id) {
    return ValidId(id) ? net.m_AudioBit7A[id] : 0;
}

// The PLOX window frame (group 7): P, X, Y, W, H and the window's two adjustment bytes; acknowledged
// within 20 s. The wait's result.
int SendPloxWindowFrame(CZOL_Net& net, int ID, int P, int X, int Y, int W, int H);

} // namespace ctrl_zol::placement
