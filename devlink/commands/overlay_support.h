// Helpers of the overlay, audio and tally commands: texts, caller blocks, board kinds, little-endian words.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace ctrl_zol::commands {

// Byte i of a caller's block; 0 when no block was given.
inline uint8_t At(const unsigned char* block, std::size_t i) {
    return block != nullptr ? block[i] : 0;
}
// Appends `count` bytes of a caller's block (zeros when none was given).
inline void Put(std::vector<uint8_t>& out, const void* block, std::size_t count) {
    const auto* b = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < count; ++i)
        out.push_back(At(b, i));
}
// Appends a 16-bit value, low byte first.
inline void PutLe16(std::vector<uint8_t>& out, int value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

inline bool IsBrennicBoard(uint8_t board) {
    return board == 0x78 || board == 0x79;
}

// Length of a label or clock text: the string length cut to `limit`; when `wide`, twice the count of
// 16-bit characters before a 16-bit zero within the first `wideLimit` characters, plus one (the
// single-byte length stays when no 16-bit zero comes within them). A wide text is read by 16-bit
// character up to its 16-bit zero, so the caller's buffer holds that zero or 2 x `wideLimit` bytes.
std::size_t OverlayTextLength(const char* text, std::size_t limit, bool wide, std::size_t wideLimit);

// Text bytes to send: `length` bytes of `text`; a wide length may reach the first byte of its
// 16-bit zero, which the string holds.
void PutText(std::vector<uint8_t>& out, const char* text, std::size_t length);

} // namespace ctrl_zol::commands
