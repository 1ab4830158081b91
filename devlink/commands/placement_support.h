// Shared pieces of the window placement families: style tests, bounds, frame words.
#pragma once

#include <cstdint>
#include <vector>

#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/win_types.h"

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

// The edges of a window to place: true when it is to be hidden (no width, or at most 5 lines); then a
// bottom above the top becomes `outHeight` and a right edge left of the left one becomes `outWidth`.
inline bool ClampWindowEdges(int left, int top, int& right, int& bottom, int outWidth, int outHeight) {
    const bool hidden = left >= right || top + 5 >= bottom;
    if (bottom < top) bottom = outHeight;
    if (right < left) right = outWidth;
    return hidden;
}

// Data of the window-position frame (group 7): window, X, Y, W, H low byte first, two adjustment bytes.
inline FrameBytes WindowPositionData(int P, int X, int Y, int W, int H, int adjA, int adjB) {
    FrameBytes d{static_cast<uint8_t>(P)};
    PutWord(d, X);
    PutWord(d, Y);
    PutWord(d, W);
    PutWord(d, H);
    d.push_back(static_cast<uint8_t>(adjA));
    d.push_back(static_cast<uint8_t>(adjB));
    return d;
}

// The window-adjust frame: addressed with the window as its group, register and value pairs of
// brightness, contrast, saturation and hue, then the source less 64.
inline FrameBytes VideoAdjFrame(int ID, int P, int brightness, int contrast, int saturation, int hue,
                                int source) {
    return Frame(ID, P,
                 {0xA4, Lo(brightness), 0xA5, Lo(contrast), 0xA6, Lo(saturation), 0x0D, Lo(hue), 0x02,
                  Lo(source - 0x40)},
                 0);
}

// The PLOX crop and position frame (group F, N 18): source rectangle and window rectangle.
inline FrameBytes PloxCropFrame(int ID, int P, int sourceLeft, int sourceTop, int sourceRight,
                                int sourceBottom, int destLeft, int destTop, int destRight, int destBottom) {
    FrameBytes data{static_cast<uint8_t>(P / 2), static_cast<uint8_t>(P % 2)};
    PutWord(data, Even(sourceLeft));
    PutWord(data, sourceTop);
    PutWord(data, Even(sourceRight - sourceLeft));
    PutWord(data, sourceBottom - sourceTop);
    PutWord(data, Even(destLeft));
    PutWord(data, destTop);
    PutWord(data, Even(destRight - destLeft));
    PutWord(data, destBottom - destTop);
    return Frame(ID, kGroupExtended, data, 0);
}

// Geometry of PLOX_Set_PosCrop: the window's stored size, the source and window rectangles sent, and
// whether the window is hidden instead.
struct PosCrop {
    bool hidden;
    int wndWidth, wndHeight;
    int sl, st, sr, sb;
    int X, Y, Xend, Yend;
    int H;
};
inline PosCrop PosCropOf(POINT outSize, RECT source, RECT window, RECT windowOffsets, RECT sourceOffsets) {
    PosCrop g{};
    int right = window.right, bottom = window.bottom;
    g.hidden = ClampWindowEdges(window.left, window.top, right, bottom, outSize.x, outSize.y);
    g.wndWidth = Even(right) - Even(window.left);
    g.wndHeight = bottom - window.top;
    g.X = Even(window.left) + 2 * windowOffsets.left;
    g.Y = window.top + windowOffsets.top;
    g.Xend = Even(right) + 2 * windowOffsets.left + 2 * windowOffsets.right;
    g.H = bottom - window.top + windowOffsets.bottom;
    g.Yend = g.Y + g.H;
    if (outSize.x == 1920 && outSize.y == 1080) {
        g.X = Even(4 + g.X * 1912 / 1920);
        g.Xend = Even(4 + g.Xend * 1912 / 1920);
    }
    g.sl = Even(source.left) + 2 * sourceOffsets.left;
    g.st = source.top + sourceOffsets.top;
    g.sr = Even(source.right) - 2 * sourceOffsets.right;
    g.sb = source.bottom - sourceOffsets.bottom;
    return g;
}

// Remembers the last placement request of an ID (rectangle and offsets) in the link object.
inline void RememberPlacement(CZOL_Net& net, int ID, int left, int top, int right, int bottom, int dx, int dy,
                              int dw, int dh) {
    const int rect[4] = {left, top, right, bottom};
    const int crop[4] = {dx, dy, dw, dh};
    for (int i = 0; i < 4; ++i) {
        net.m_LastRect[ID][i] = rect[i];
        net.m_LastCrop[ID][i] = crop[i];
    }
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
