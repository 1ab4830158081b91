/*
 * Lays out and checks the raw bytes of the protocol: a payload is wrapped by BuildCommandFrame
 * with a trailing byte that may come from FrameDataSum, and IsAckMark tests the start of a reply.
 */
#include "ctrl_zol/command_frame.h"

namespace ctrl_zol {

uint8_t FrameDataSum(const uint8_t* data, std::size_t count) {
    // Wraps modulo 256: 0xF0 and 0x20 give 0x10.
    uint8_t sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum = static_cast<uint8_t>(sum + data[i]);
    return sum;
}

std::vector<uint8_t> BuildCommandFrame(uint8_t address, const uint8_t* data, std::size_t count,
                                       uint8_t trailing) {
    std::vector<uint8_t> frame;
    frame.reserve(count + kFrameOverhead);
    // The length field is one byte, so count must not exceed 255.
    const auto n = static_cast<uint8_t>(count);
    frame.push_back(kFrameSync1);
    frame.push_back(kFrameSync2);
    frame.push_back(address);
    frame.push_back(static_cast<uint8_t>(0xFF - address));
    frame.push_back(n);
    frame.push_back(static_cast<uint8_t>(0xFF - n));
    frame.insert(frame.end(), data, data + count);
    frame.push_back(trailing);
    return frame;
}

bool IsAckMark(const uint8_t* bytes, std::size_t count) {
    return count >= 4 && bytes[0] == kAckMark[0] && bytes[1] == kAckMark[1] && bytes[2] == kAckMark[2] &&
           bytes[3] == kAckMark[3];
}

} // namespace ctrl_zol
