// Window placement on the Tessel family, the 8000 series and the Cadrane boards: Tessel_Set_VideoPos with
// its group-7 window worker, ZOL_HideVideo and Cadrane_Pos.
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/output_mode.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"
#include "placement_support.h"

using namespace ctrl_zol::placement;

namespace {

// The extension of the window frame: value, the two points' low bytes and the pair behind the pointer.
struct WindowExtension {
    int value = 0;
    int e1 = 0, e2 = 0, e3 = 0, e4 = 0;
    // Any non-zero value selects an extended form for most styles, but style 17 wants exactly 1.
    // The default 0 is what ZOL_HideVideo relies on to send no extension points.
    int flag = 0;
    // Sent in the Extended8000 form only, and only the low byte of each.
    int pair[2] = {0, 0};
};

bool OneOf(int v, std::initializer_list<int> set) {
    for (int s : set)
        if (v == s) return true;
    return false;
}

// s = trunc(value / M + 0.5)
int RoundedScale(int value, double M) {
    // Rounds a non-negative value to the nearest integer, halves upward: 45 at M = 2 gives 22.5 +
    // 0.5 = 23.
    return static_cast<int>(value / M + 0.5);
}

// Frame form of the group-7 window frame for the module's style.
enum class WindowForm { Basic, Short8000, Extended8000, Extended, Style20, Style20Extended };

// The tests run from the special styles to the general case. Styles 17 and 20 are settled at once,
// and what matches nothing gets Basic. Style 17 with flag 1 but a BIOS of 0x20100119 still gets
// Short8000.
WindowForm FormOf(uint8_t style, uint32_t bios, int audioBit6, const WindowExtension& ext) {
    if (style == 17)
        return bios >= 0x20100120 && ext.flag == 1 ? WindowForm::Extended8000 : WindowForm::Short8000;
    if (style == 20) return ext.flag ? WindowForm::Style20Extended : WindowForm::Style20;
    if (Family(style) == 15 && ext.flag) return WindowForm::Extended;
    if (style == 18 && ext.flag && audioBit6) return WindowForm::Extended;
    return WindowForm::Basic;
}

// Appends to the common position data in a fixed order: the four point bytes, then the pair, then
// the value byte. Extended adds 4 bytes, Extended8000 adds 6, Style20 adds 1 and Style20Extended
// adds 5.
FrameBytes WindowFrameData(WindowForm form, int P, int X, int Y, int W, int H, int s1, int s2,
                           const WindowExtension& ext) {
    FrameBytes d = WindowPositionData(P, X, Y, W, H, s1, s2);
    if (form == WindowForm::Short8000) {
        d.resize(d.size() - 2); // no adjustment bytes
        return d;
    }
    const bool extended = form == WindowForm::Extended8000 || form == WindowForm::Extended ||
                          form == WindowForm::Style20Extended;
    if (extended)
        for (int e : {ext.e1, ext.e2, ext.e3, ext.e4})
            d.push_back(static_cast<uint8_t>(e));
    if (form == WindowForm::Extended8000) {
        d.push_back(static_cast<uint8_t>(ext.pair[0]));
        d.push_back(static_cast<uint8_t>(ext.pair[1]));
    }
    if (form == WindowForm::Style20 || form == WindowForm::Style20Extended)
        d.push_back(static_cast<uint8_t>(ext.value));
    return d;
}

// The window-position worker: scale bytes, height corrections, the frame of the module's form, the
// acknowledgement with one retry and the PAL line adjustment. L and W2 are only traced.
int Tessel_Set_Pos(CZOL_Net& net, int ID, int P, int standard, int X, int Y, int W, int H, int L, int W2,
                   const WindowExtension& ext) {
    net.m_CommandName = Format("Tessel_Set_Pos Id %d P %d", ID, P);
    ctrl_zol::TraceLinef("Tessel_Set_Pos Id %d P %d   X %d Y %d W %d H %d -  L:%d  W:%d--", ID, P, X, Y, W, H,
                         L, W2);
    const std::string label = IdLabel(net, ID);
    const std::string text =
        "Tessel_Set_Pos" + Format("X %d Y %d W %d H %d -  L:%d  W:%d--", X, Y, W, H, L, W2);
    net.SendTraceLine(label.c_str(), text.c_str());

    // A size outside the limits shrinks to 2 by 1 instead of being refused, so a width of 2048
    // becomes 2. This is also the size used for hiding a window.
    if (W < 3 || W > 2047) W = 2;
    if (H < 2 || H > 2047) H = 1;
    // Heights up to 480 count double: 240 gives 480 lines, while 600 stays 600. The floor of 32
    // keeps the later division by lines well above zero.
    const int lines = H < 16 ? 32 : (H <= 480 ? 2 * H : H);

    const uint8_t style = net.m_Style[ID];
    const uint8_t family = Family(style);
    int s1 = net.m_AdjA[ID][P];
    int s2 = net.m_AdjB[ID][P];
    // Styles 18 and 20 and family 15 send the stored adjustment bytes unscaled.
    if (style != 18 && style != 20 && family != 15) {
        if ((family == 13 || family == 18) && (W < 336 || H < 288) && AudioBit6Of(net, ID) == 0 && W > 2 &&
            H > 1) {
            unsigned char types[4] = {0, 0, 0, 0};
            // For a small window the signal type the module reports overrides the caller's
            // standard: 1 or 14 means 0, and 2 or 15 means 1. Other types, or a failed query, keep
            // the caller's value. The P test protects the four-entry array.
            if (net.RUV_Check_SignalType(ID, types, 0) && P < 4) {
                if (types[P] == 1 || types[P] == 14)
                    standard = 0;
                else if (types[P] == 2 || types[P] == 15)
                    standard = 1;
            }
            ctrl_zol::port::SleepMs(3);
        }
        const int fieldLines = standard == 0 ? 242 : (OneOf(standard, {1, 3, 5, 7, 9}) ? 288 : 240);
        // With standard 1 and a height of 144, M is 576 / 288 = 2, so a stored adjustment of 64 is
        // sent as 32.
        const double M = 2.0 * fieldLines / lines;
        if (family == 13 && AudioBit7AOf(net, ID) && (W < 336 || H < 288) && AudioBit6Of(net, ID) == 0) {
            // Here the scale starts from a fixed 64, and the stored adjustment values are not
            // used.
            s1 = s2 = lines > 480 ? 64 : RoundedScale(64, M);
            if (lines <= 480 && W > 10 && H > 10) {
                const auto s = static_cast<uint8_t>(s1);
                const auto source = static_cast<uint8_t>(net.m_SourceMap[P] - 0x40);
                const FrameBytes adj =
                    Frame(ID, P, {0xA4, 0x80, 0xA5, s, 0xA6, s, 0x0D, 0x00, 0x02, source}, 0);
                SendAnnounced(net, adj);
                net.SendTraceLine(label.c_str(), "Default Adj");
                // The reply is waited for but not judged, so a missing acknowledgement here does
                // not stop the placement.
                net.Check_Return(kReplyAck, ID, 20000);
            }
        } else if (lines <= 480) {
            // Only the local copies are scaled. The stored values stay as they are, so repeated
            // placements do not shrink them further.
            s1 = RoundedScale(net.m_AdjA[ID][P], M);
            s2 = RoundedScale(net.m_AdjB[ID][P], M);
        }
    }

    // Certain heights are moved by one line, for example 78 to 79 and 108 to 107. This comes after
    // the scaling, so the adjustment bytes still follow from the height before the move.
    if (OneOf(H, {78, 89, 92, 95, 97, 99, 102, 105, 109}))
        H += 1;
    else if (H == 108)
        H = 107;
    else if (style == 17 && W == 480 && H == 234)
        H = 233;

    const WindowForm form = FormOf(style, BiosOf(net, ID), AudioBit6Of(net, ID), ext);
    const FrameBytes frame =
        Frame(ID, ctrl_zol::kGroupWindowPosition, WindowFrameData(form, P, X, Y, W, H, s1, s2, ext), 0);
    SendAnnounced(net, frame);
    // Id 15 is not waited for: a fixed pause takes the place of the acknowledgement, and the
    // result is 1.
    if (ID == 15) {
        ctrl_zol::port::SleepMs(500);
        return 1;
    }
    if (!Acked(net.Check_Return(kReplyAck, ID, 30000))) {
        SendAnnounced(net, frame);
        if (!Acked(net.Check_Return(kReplyAck, ID, 30000))) return 0;
    }
    // These families need a second command for standard 1, and its acknowledgement decides the
    // result of the whole call.
    if (standard == 1 && (family == 4 || family == 7)) {
        const FrameBytes pal = Frame(ID, P, {0x9A, 0x1E}, 0);
        return SendAcked(net, pal, ID, 4000);
    }
    if (!net.m_SendState && family != 15) ctrl_zol::port::SleepMs(100);
    return 1;
}

} // namespace

// Turns window edges into a position and size and hands them to Tessel_Set_Pos. The order matters:
// the edges are corrected for the mode, remembered, clamped to the screen and aligned, then the
// size is stored, and only after that are the offsets added. Returns 1 when the frame was
// acknowledged; a window that clamping marks as hidden returns the result of ZOL_HideVideo
// instead.
int CZOL_Net::Tessel_Set_VideoPos(int ID, int P, int standard, int mode, int left, int top, int right,
                                  int bottom, int dx, int dy, int dw, int dh, char sizeMode, int traced1,
                                  int traced2, int, int, unsigned char extValue, POINT point1, POINT point2,
                                  unsigned char extFlag, unsigned char* extPair) {
    if (!IsTableId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    const uint8_t family = Family(style);
    if (family == 8 || family == 9 || family == 11) return 0;
    if (style == 20 && BiosOf(*this, ID) < 0x20071127) return 0;

    const ctrl_zol::OutputModeSize size = ctrl_zol::OutputModeOf(mode);
    if (bottom == size.width) bottom = size.width - 1; // the width: a bottom on the last line stays
    if (!OneOf(family, {13, 15, 17, 18})) {
        if (mode == 2)
            bottom -= 5;
        else if (mode == 9)
            bottom -= 10;
        else if (mode == 10 && traced2 == 0)
            traced2 = 2;
    }

    // Stores the edges after the mode correction but before clamping and alignment. It runs ahead
    // of the next check, so a call refused there for its standard or window has still updated the
    // remembered placement.
    RememberPlacement(*this, ID, left, top, right, bottom, dx, dy, dw, dh);

    if (!ValidId(ID) || (standard != 0 && standard != 1) || !IsWindow(P)) return 0;

    // The result is acted on only further down, so that the stored width and height are brought up
    // to date for a hidden window too.
    const bool hidden = ClampWindowEdges(left, top, right, bottom, size.width, size.height);

    // These boards are placed to the single pixel: their edges are not aligned to 16, and dw
    // counts in steps of 1.
    const bool halvard =
        style == 17 && ((m_BoardState[ID] & 0x7F) == 0x40 || (m_BoardState[ID] & 0x7F) == 0x41);
    if (mode == 9 && OneOf(family, {0, 1, 2, 5})) {
        // Scales the vertical edges by three quarters, so 512 becomes 384, and the horizontal ones
        // by four fifths in steps of 16, so 800 becomes 640.
        top = top * 768 / 1024;
        bottom = bottom * 768 / 1024;
        left = 16 * static_cast<int>(left * 0.05);
        right = 16 * static_cast<int>(right * 0.05);
    } else if (!halvard) {
        // Rounds to a multiple of 16, with a remainder of exactly 8 going down: 24 becomes 16 and
        // 25 becomes 32.
        auto to16 = [](int v) { return v % 16 > 8 ? v - v % 16 + 16 : v - v % 16; };
        left = to16(left);
        right = to16(right);
    }

    // Other size modes skip this and reuse the size stored by an earlier call, so the window moves
    // without being resized.
    if (sizeMode == 0 || sizeMode == 2) {
        int w = right - left;
        int h = bottom - top;
        if (!OneOf(family, {8, 9, 11, 13, 15, 16, 17, 18}) && style < 255) {
            h -= 1;
            // These families are held to half the screen in each direction: 1024 wide on a 1280
            // screen is stored as 640.
            if (w > size.width / 2) w = size.width / 2;
            if (h > size.height / 2) h = size.height / 2;
        }
        m_WndWidth[ID][P] = w;
        m_WndHeight[ID][P] = h;
    }

    const int step = halvard ? 1 : 16;
    // One unit of dx moves the window by two pixels, one unit of dy by one line.
    int x = left + 2 * dx;
    int y = top + dy;
    // A local copy, so the mode offset below does not change the stored height.
    int h = m_WndHeight[ID][P];
    if (family < 13 || family == 14) {
        ctrl_zol::ModeSourceOffset offset{};
        ctrl_zol::ModeSourceOffsetOf(mode, offset);
        x += offset.x;
        y += offset.y;
        h += offset.height;
    }
    // With a step of 16, a dw of 3 widens the window by 48.
    const int W = m_WndWidth[ID][P] + dw * step;
    const int H = h + dh;

    if (hidden) return ZOL_HideVideo(ID, P, 0, 0);
    // Families 0, 1, 2 and 5 get this far so that their placement and size are stored, but no
    // position frame is sent to them.
    if (OneOf(family, {0, 1, 2, 5, 8, 9, 11})) return 0;

    WindowExtension ext;
    ext.value = extValue;
    ext.e1 = point1.x;
    ext.e2 = point1.y;
    ext.e3 = point2.x;
    ext.e4 = point2.y;
    ext.flag = extFlag;
    // The pointer must lead to two ints; a null one leaves the pair at zero.
    if (extPair) std::memcpy(ext.pair, extPair, sizeof ext.pair);
    if (!Acked(Tessel_Set_Pos(*this, ID, P, standard, x, y, W, H, traced1, traced2, ext))) return 0;
    // Updated only after the acknowledgement, so a failed placement keeps the former value. It
    // holds the height before the one-line corrections in Tessel_Set_Pos, which works on its own
    // copy.
    m_AdjC[ID][P] = H;
    return 1;
}

int CZOL_Net::ZOL_HideVideo(int ID, int P, int standard, unsigned char) {
    if (!IsTableId(ID) || !IsWindow(P)) return 0;
    m_CommandName = Format("ZOL_HideVideo Id %d P %d", ID, P);
    const uint8_t style = m_Style[ID];
    // Style 19 reports success without sending anything, even before standard is checked.
    if (style == 19) return 1;
    if (standard != 0 && standard != 1) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    SendTraceLine(label.c_str(), "ZOL_HideVideo");

    const uint8_t family = Family(style);
    const WindowExtension none;
    // The zero size is raised to 2 by 1 inside Tessel_Set_Pos, so this branch and the last one end
    // up sending the same size.
    if (OneOf(family, {3, 4, 6, 7, 10, 12}) && style < 255)
        return Tessel_Set_Pos(*this, ID, P, standard, 0, 0, 0, 0, 0, 0, none);
    if (OneOf(family, {8, 9, 11})) {
        if (!Acked(SendPloxWindowFrame(*this, ID, P, 0, 0, 0, 1))) return 0;
        // Reached only once the window frame is acknowledged; the result of the text command then
        // becomes the result of the call.
        return PLOX_Set_OSD1(ID, P, 0, 0, 3, 39, 50, nullptr, nullptr, nullptr, nullptr, 1);
    }
    if (OneOf(family, {13, 15, 17, 18}))
        return Tessel_Set_Pos(*this, ID, P, standard, 0, 0, 2, 1, 0, 0, none);
    return 0;
}

int CZOL_Net::Cadrane_Pos(int ID, int v1, int v2, int v3, int v4, int v5, int v6, int v7, int v8, int v9,
                          int v10, int v11, int v12, int v13, int v14, int v15, int v16, int v17, int v18,
                          int v19, int v20, unsigned char) {
    if (!IsTableId(ID)) return 0;
    ctrl_zol::TraceLinef("Cadrane_Pos");
    const int values[20] = {v1,  v2,  v3,  v4,  v5,  v6,  v7,  v8,  v9,  v10,
                            v11, v12, v13, v14, v15, v16, v17, v18, v19, v20};
    // Style 18 takes the first 16 values, and the last four arguments are then ignored.
    const int count = m_Style[ID] == 18 ? 16 : 20;
    FrameBytes data{0xFF};
    for (int i = 0; i < count; ++i)
        PutWord(data, values[i]);
    const FrameBytes frame = Frame(ID, ctrl_zol::kGroupWindowPosition, data, 0);
    // The same frame is sent a second time if the first is not acknowledged, with a shorter wait
    // of 2000 instead of 5000.
    if (Acked(SendAcked(*this, frame, ID, 5000))) return 1;
    return Acked(SendAcked(*this, frame, ID, 2000)) ? 1 : 0;
}
