// The wire frame of the module protocol and its acknowledgement.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ctrl_zol {

constexpr uint8_t kFrameSync1 = 0x55;
constexpr uint8_t kFrameSync2 = 0xAA;
constexpr std::size_t kFrameOverhead = 7; // sync x2, address x2, length x2, trailing byte
constexpr int kDataPort = 20036;
constexpr int kCheckPort = 20037;

// Groups seen on the wire (low nibble of the address byte).
enum FrameGroup : uint8_t {
    kGroupRegister = 0x4,
    kGroupAckControl = 0x5,
    kGroupShortVideo = 0x6,
    kGroupWindowPosition = 0x7,
    kGroupText = 0x8,
    kGroupProbe = 0x9,
    kGroupOverlay = 0xA,
    kGroupQuery = 0xB,
    kGroupAutoGain = 0xC,
    kGroupBottom = 0xD,
    kGroupExtended = 0xF,
};

// AckReply: 00 FF 5A A5 status [extra].
constexpr uint8_t kAckMark[4] = {0x00, 0xFF, 0x5A, 0xA5};
constexpr uint8_t kAckError = 0x00;
constexpr uint8_t kAckDone = 0x01;
constexpr uint8_t kAckRefused = 0xFF;

inline uint8_t FrameAddress(int id, int group) {
    return static_cast<uint8_t>(((id & 0x0F) << 4) | (group & 0x0F));
}

// Sum of the data bytes: the trailing byte of the short frames of groups 4 and 6.
uint8_t FrameDataSum(const uint8_t* data, std::size_t count);

// CommandFrame: 55 AA A ~A N ~N data... trailing. `count` must be at most 255.
std::vector<uint8_t> BuildCommandFrame(uint8_t address, const uint8_t* data, std::size_t count,
                                       uint8_t trailing);

// True when bytes[0..3] are the acknowledgement marks.
bool IsAckMark(const uint8_t* bytes, std::size_t count);

} // namespace ctrl_zol
