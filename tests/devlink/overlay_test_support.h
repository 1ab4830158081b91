// Shared values of the overlay, audio and tally command tables: distinct bytes per argument, so a
// byte in the wrong place shows on the wire.
#pragma once

#include "command_table.h"

#include <string>

namespace devlink_test {

// 0x10, 0x11, ... : `count` bytes starting at `first`.
inline Bytes Seq(uint8_t first, size_t count) {
    Bytes b(count);
    for (size_t i = 0; i < count; ++i)
        b[i] = static_cast<uint8_t>(first + i);
    return b;
}

// Concatenation of byte pieces.
inline Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

inline Bytes Text(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// A UTF-16LE string of ASCII characters, with its 16-bit zero.
inline std::string Wide(const std::string& s) {
    std::string w;
    for (char c : s) {
        w.push_back(c);
        w.push_back('\0');
    }
    w.push_back('\0');
    w.push_back('\0');
    return w;
}

inline Board On(uint8_t style, uint32_t bios = 0, uint8_t boardState = 0) {
    return {2, style, bios, boardState, 1};
}

// Group 0xF frame to module 2.
inline Bytes X(const Bytes& data) {
    return F(2, 0xF, data, 0);
}

} // namespace devlink_test
