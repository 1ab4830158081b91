// RUV_Clock frames (sub-command 0x81 to address (ID << 4) | 0x0F) as an emulated module received them,
// decoded field by field; the label text as bytes and, for a bitmap label, as UTF-16.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zolemu/emulator.h"

namespace clock_frames {

struct ClockFrame {
    int id = 0;
    int timeSet = 0; // the clock byte: 1 = the module takes the time
    int hour = 0, minute = 0, second = 0;
    int left = 0, top = 0, width = 0, height = 0; // u16 each, low byte first
    int state = 0, count = 0, length = 0, textFlags = 0, size = 0, extend = 0, border = 0;
    std::vector<uint8_t> clockColours, labelColours; // font then background, R G B each
    std::vector<uint8_t> text;                       // `length` bytes

    std::string Ascii() const { return std::string(text.begin(), text.end()); }
    // The UTF-16LE text up to its zero word, at most 17 characters.
    std::u16string Utf16() const {
        std::u16string out;
        for (std::size_t i = 0; i < text.size() && out.size() < 17; i += 2) {
            const char16_t u = char16_t(text[i] | (i + 1 < text.size() ? text[i + 1] << 8 : 0));
            if (u == 0) break;
            out.push_back(u);
        }
        return out;
    }
};

inline std::vector<ClockFrame> ClockFrames(zolemu::Emulator& emu) {
    std::vector<ClockFrame> out;
    for (const auto& f : emu.Frames()) {
        const auto& d = f.data;
        if (!f.valid || f.rawData || f.group != 0x0F || d.size() < 25 || d[0] != 0x81) continue;
        const auto le = [&](std::size_t i) { return d[i] | (d[i + 1] << 8); };
        ClockFrame c;
        c.id = f.id;
        c.timeSet = d[1];
        c.hour = d[2];
        c.minute = d[3];
        c.second = d[4];
        c.left = le(5);
        c.top = le(7);
        c.width = le(9);
        c.height = le(11);
        c.state = d[13];
        c.count = d[14];
        c.clockColours.assign(d.begin() + 15, d.begin() + 21);
        c.length = d[21];
        c.textFlags = d[22];
        c.size = d[23];
        c.extend = d[24];
        const std::size_t end = 25 + std::size_t(c.length);
        if (d.size() < end + 7) continue;
        c.text.assign(d.begin() + 25, d.begin() + std::ptrdiff_t(end));
        c.labelColours.assign(d.begin() + std::ptrdiff_t(end), d.begin() + std::ptrdiff_t(end + 6));
        c.border = d[end + 6];
        out.push_back(c);
    }
    return out;
}

} // namespace clock_frames
