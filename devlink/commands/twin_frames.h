// Frames that CZOL_Net and CCOM send alike: the PLOX text overlay, the older RUV overlay forms (border,
// label, meter), tally and the audio monitor. Each link class applies its own gates, trace lines and
// waits around them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <vector>

namespace ctrl_zol::commands {

using TwinFrame = std::vector<uint8_t>;

// PLOX text position on the grid of tenths of the window.
struct OsdPoint {
    int X = 0;
    int Y = 0;
};
OsdPoint PloxOsdGridPosition(int left, int top, int width, int height, int dx, int dy, int dw, int dh,
                             int column, int row);

// Text frame of PLOX window P (0-3) at X, Y; none for another window or a colour index outside 0-52.
std::optional<TwinFrame> PloxOsdTextFrame(int id, int P, int X, int Y, int attribute, int colour1,
                                          int colour2, const char* const lines[4], bool clear);
// Position frame of the text of PLOX window P.
TwinFrame PloxOsdPositionFrame(int id, int P, int X, int Y);

// Border of the older boards: sub 65, P, the border byte, three colour triples (9 bytes).
TwinFrame ShortBorderFrame(int id, int P, uint8_t border, const unsigned char* colours);

// Label: sub 64, P, text colour, background colour, the length byte, L bytes of text, then `tail`.
TwinFrame LabelFrame(int id, int P, const char* textColour, const char* backColour, uint8_t lengthByte,
                     const char* text, std::size_t L, std::initializer_list<uint8_t> tail);

// Meter of the older boards (sub 66), its 16-bit values low byte first.
struct MeterArgs {
    int P;
    uint8_t a3, a4, a5, a6, a7, W;
    int H, M0X, M0Y, M1X, M1Y;
    uint8_t a14;
};
TwinFrame MeterFrame(int id, const MeterArgs& m);

// Tally lamp: sub 6B, P, t1, t2, colour (3 bytes), and t3 when `withT3` (RUV-8004 boards).
TwinFrame TallyFrame(int id, int P, uint8_t t1, uint8_t t2, const unsigned char* colour, bool withT3,
                     uint8_t t3);

// Audio monitor: sub 6C, the packed check byte, six bytes as given, the packed channel flags.
struct AudioMonitorBits {
    uint8_t sources;  // bit i = bit 0 of source type flag i (4 flags)
    uint8_t channels; // bit i = bit 0 of channel flag i (6 flags)
};
AudioMonitorBits PackAudioMonitorFlags(const unsigned char* sourceTypes, const unsigned char* channelFlags);
TwinFrame AudioMonitorFrame(int id, uint8_t checkSource, uint8_t checkAudio, const AudioMonitorBits& bits,
                            const unsigned char* bytes);

} // namespace ctrl_zol::commands
