// CCOM window placement and video commands: output mode, window position on the video and PLOX
// families, raise, lower, hide, picture adjustment and source selection.
#include <algorithm>
#include <string>

#include "../commands/placement_support.h"
#include "ccom_support.h"
#include "ctrl_zol/ccom.h"
#include "ctrl_zol/output_mode.h"
#include "ctrl_zol/port/clock.h"

using namespace ctrl_zol::placement;
using ctrl_zol::FrameDataSum;
using ctrl_zol::ccom::ModuleId;
using ctrl_zol::ccom::Window;
using ctrl_zol::port::SleepMs;

namespace {

// Places, hides, stacks and adjusts the windows of a module, choosing the frames and the reply
// check by the family of its board style. Requested edges are clamped and aligned, the resulting
// size is kept in m_WndWidth and m_WndHeight, and a position or crop frame goes out. Picture
// adjustments are kept unscaled in m_AdjA and m_AdjB, because later position frames carry them
// again. Windows that end up hidden are routed through ZOL_HideVideo, which uses the same position
// senders with a tiny size.
bool PloxFamily(uint8_t style) {
    const int f = Family(style);
    return f == 8 || f == 9 || f == 11;
}
bool OneOf(int v, std::initializer_list<int> set) {
    return std::find(set.begin(), set.end(), v) != set.end();
}
// Adds a half and truncates, which rounds to nearest for values that are not negative: 28.3 gives
// 28 and 56.7 gives 57.
int Rounded(double v) {
    return static_cast<int>(v + 0.5);
}
// Reference height of the adjustment scaling for a window `height` lines high.
int ReferenceLines(int height) {
    // Heights of 10, 240 and 600 give 32, 480 and 600. Callers scale only up to 480, so windows
    // above 240 lines are left unscaled.
    return height < 16 ? 32 : (height <= 480 ? 2 * height : height);
}
// Input size of the serial video commands: the output mode table up to input 27.
ctrl_zol::OutputModeSize InputSize(int input) {
    // Inputs outside 0 to 27 give a size of 0 by 0.
    return input >= 0 && input <= 27 ? ctrl_zol::OutputModeOf(input) : ctrl_zol::OutputModeSize{0, 0};
}
std::string ProcessPrefix(int port, int id, int window) {
    return Format("COM:%d ID:%2d Process%2d---", port, id, window);
}

} // namespace

int CCOM::ZOL_Setmode(int id, int mode) {
    if (id < 0 || id > 15) return 0;
    TraceLine(ctrl_zol::ccom::IdPrefix(m_ComPort, id).c_str(), "ZOL_Setmode");
    const uint8_t m = Lo(mode);
    const auto frame = Frame(id, ctrl_zol::kGroupShortVideo, {m}, m);
    const int len = static_cast<int>(frame.size());
    SendData(frame.data(), len);
    // ID 15 gets a fixed pause in place of a reply, and no colour key is set.
    if (id == 15) {
        SleepMs(1500);
        return 1;
    }
    const uint8_t style = m_Style[id];
    // These families use the short reply and get one repeat; the others get a single try. The
    // result of the colour key does not count for either.
    if (PloxFamily(style)) {
        if (!Check_ShortReturn(style)) {
            SendData(frame.data(), len);
            if (!Check_ShortReturn(style)) return 0;
        }
        ZOL_SetColorKEY(id, 0, 0, 0);
        return 1;
    }
    // The frame has already gone out here, so a module of unknown style was sent the mode even
    // though the call returns 0.
    if (style == 0xFF || !Check_Return(style)) return 0;
    const int k = Family(style) == 13 ? 4 : 1;
    ZOL_SetColorKEY(id, k, k, k);
    return 1;
}

// Uses id and window as table indexes without checking them, so callers must pass 0 to 15 and 0 to
// 3.
int CCOM::Tessel_Set_Pos(int id, int window, int type, int x, int y, int width, int height, int cropA,
                         int cropB, int cropC, int cropD) {
    // Sizes out of range shrink to 2 by 1, the size ZOL_HideVideo asks for. A width of 2048
    // therefore hides the window rather than filling the screen.
    if (width < 3 || width > 2047) width = 2;
    if (height < 2 || height > 2047) height = 1;
    const int reference = ReferenceLines(height);
    const uint8_t style = m_Style[id];
    const int family = Family(style);

    // A small window on a family-13 board with bit 7 set takes its line standard from the signal.
    const bool small = family == 13 && m_AudioBit7A[id] && (width < 336 || height < 226);
    if (small) {
        unsigned char types[4] = {0, 0, 0, 0};
        // If the query fails or reports another signal type, the caller's type stands.
        if (RUV_Check_SignalType(id, types)) {
            if (types[window] == 1 || types[window] == 14)
                type = 0;
            else if (types[window] == 2 || types[window] == 15)
                type = 1;
        }
    }
    const int lines = OneOf(type, {1, 3, 5, 7, 9}) ? 288 : 240;
    // For 240 lines and a height of 120 the reference is 240 and the scale 2, so a stored 68 is
    // sent as 34. At a height of 240 the scale is 1 and 68 stays 68.
    const double scale = static_cast<double>(lines) / reference * 2;
    int adjA = m_AdjA[id][window];
    int adjB = m_AdjB[id][window];
    if (small) {
        // A small window ignores the stored adjustments and starts from 64 for both.
        adjA = adjB = reference > 480 ? 64 : Rounded(64 / scale);
    } else if (reference <= 480) {
        adjA = Rounded(adjA / scale);
        adjB = Rounded(adjB / scale);
    }

    TraceLine(Format("COM:%d ID:%2d X:%d Y:%d W:%d H:%d---", m_ComPort, id, x, y, width, height).c_str(),
              "Tessel_Set_Pos");
    // Done after the scaling, which still works with 95; the frame and the new crop get 96.
    if (height == 95) height = 96;
    const auto frame = Frame(id, ctrl_zol::kGroupWindowPosition,
                             WindowPositionData(window, x, y, width, height, adjA, adjB), 0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (id == 15) {
        SleepMs(500);
        return 1;
    }
    if (!Check_Return(style)) return 0;
    // These boards need two more bytes for type 1. The reply to them is the result, and no crop
    // follows.
    if (type == 1 && (family == 4 || family == 7)) {
        const auto pal = Frame(id, window, {0x9A, 0x1E}, 0);
        SendData(pal.data(), static_cast<int>(pal.size()));
        return Check_Return(style);
    }
    // The decoder crop goes out again for the new size; its result does not count.
    if (m_InsideVals[id][window] == 1)
        re_crop(id, window, cropA, static_cast<float>(cropB), width, static_cast<float>(lines), height, cropC,
                cropD, 0);
    else
        re_crop(id, window, 0, 0.0f, width, static_cast<float>(lines), height, 4, 4, 0);
    return 1;
}

// Works in a fixed order: clamp the edges, align them, store the size, add the offsets, then hide
// or send. PLOX families are refused at the start.
int CCOM::Tessel_Set_VideoPos(int id, int window, int type, int input, int left, int top, int right,
                              int bottom, int xOffset, int yOffset, int widthAdd, int heightAdd, int mode,
                              int cropA, int cropB, int cropC, int cropD) {
    if (id < 0 || id > 15 || PloxFamily(m_Style[id])) return 0;
    TraceLine(ProcessPrefix(m_ComPort, id, window).c_str(), "Tessel_Set_VideoPos");
    const ctrl_zol::OutputModeSize size = InputSize(input);
    if (bottom == size.width) bottom = size.width - 1;
    const int family = Family(m_Style[id]);
    if (family != 13) {
        if (input == 2)
            bottom -= 5;
        else if (input == 9)
            bottom -= 10;
    }
    if (input == 10 && cropD == 0) cropD = 2;
    if (!ModuleId(id) || (type != 0 && type != 1) || !Window(window)) return 0;

    const bool hidden = ClampWindowEdges(left, top, right, bottom, size.width, size.height);
    int x0 = 0, x1 = 0;
    // Here left and right go in steps of 20 to multiples of 16, so 100 becomes 80, and top and
    // bottom shrink by 768/1024, so 512 becomes 384.
    if (input == 9 && OneOf(family, {0, 1, 2, 5})) {
        top = top * 768 / 1024;
        bottom = bottom * 768 / 1024;
        x0 = static_cast<int>(left * 0.05) * 16;
        x1 = static_cast<int>(right * 0.05) * 16;
    } else {
        // Goes to the nearest multiple of 16, with a remainder of 8 going down: 24 gives 16 and 25
        // gives 32.
        auto to16 = [](int v) { return (v % 16 > 8 ? v + 7 : v) / 16 * 16; };
        x0 = to16(left);
        x1 = to16(right);
    }
    // Other modes keep the stored size and only move the window, so they rely on an earlier call
    // with mode 0 or 2.
    if (mode == 0 || mode == 2) {
        int w = x1 - x0;
        int h = bottom - top;
        // For the remaining families the window loses one line and is limited to half the input
        // size each way.
        if (!OneOf(family, {8, 9, 11, 13})) {
            h -= 1;
            w = std::min(w, size.width / 2);
            h = std::min(h, size.height / 2);
        }
        m_WndWidth[id][window] = w;
        m_WndHeight[id][window] = h;
    }
    // The horizontal offset counts in steps of 2 and widthAdd in steps of 16: an xOffset of 3
    // moves by 6, a widthAdd of 1 widens by 16.
    int x = x0 + 2 * xOffset;
    int y = yOffset + top;
    int w = m_WndWidth[id][window];
    int h = m_WndHeight[id][window];
    if (family != 13) {
        ctrl_zol::ModeSourceOffset offset{};
        ctrl_zol::ModeSourceOffsetOf(input, offset);
        x += offset.x;
        y += offset.y;
        h += offset.height;
    }
    w += 16 * widthAdd;
    h += heightAdd;

    // Checked only now, so that modes 0 and 2 have stored the size even for a hidden window.
    if (hidden) return ZOL_HideVideo(id, window, 0);
    // No position frame is sent for these families; the call gives 0 but the stored size remains.
    if (OneOf(family, {0, 1, 2, 5})) return 0;
    return Tessel_Set_Pos(id, window, type, x, y, w, h, cropA, cropB, cropC, cropD) ? 1 : 0;
}

// Sends the stored adjustments unscaled, unlike Tessel_Set_Pos, and does not check or limit its
// arguments. An unanswered frame is repeated once.
int CCOM::PLOX_SendPosition(int id, int window, int x, int y, int width, int height) {
    const auto frame =
        Frame(id, ctrl_zol::kGroupWindowPosition,
              WindowPositionData(window, x, y, width, height, m_AdjA[id][window], m_AdjB[id][window]), 0);
    return ctrl_zol::ccom::SendFrame(*this, frame, id, true);
}

int CCOM::PLOX_Set_Position(int id, int window, int outWidth, int outHeight, int left, int top, int right,
                            int bottom, int xOffset, int yOffset, int widthAdd, int heightAdd, int raise) {
    if (!ModuleId(id) || !Window(window)) return 0;
    const uint8_t style = m_Style[id];
    // An unknown style is let through; a known one must be family 11.
    if (style != 0xFF && Family(style) != 11) return 0; // the Mcto boards only
    if (raise == 1) ZOL_BringToTop(id, 0, window);

    const bool hidden = ClampWindowEdges(left, top, right, bottom, outWidth, outHeight);
    const int x0 = Even(left);
    const int width = Even(right) - x0;
    const int height = bottom - top;
    // Stores the size before widthAdd and heightAdd, so those additions do not build up over
    // repeated calls.
    m_WndWidth[id][window] = width;
    m_WndHeight[id][window] = height;
    // widthAdd counts in steps of 2, and neither side may exceed the output. Anything under 10 is
    // hidden instead of sent.
    const int w = std::min(width + 2 * widthAdd, outWidth);
    const int h = std::min(height + heightAdd, outHeight);
    if (w < 10 || h < 10 || hidden) return ZOL_HideVideo(id, window, 0);
    return PLOX_SendPosition(id, window, x0 + 2 * static_cast<unsigned short>(xOffset), yOffset + top, w, h);
}

// The two unnamed parameters have no effect. The window size is stored even when the window turns
// out hidden.
int CCOM::PLOX_Set_PosCrop(int id, int window, int, POINT outSize, RECT source, RECT windowRect,
                           RECT windowOffsets, RECT sourceOffsets, int) {
    if (!ctrl_zol::ccom::PloxGate(*this, id) || !Window(window)) return 0;
    TraceLine(ProcessPrefix(m_ComPort, id, window).c_str(), "PLOX_Set_PosCrop");
    const PosCrop g = PosCropOf(outSize, source, windowRect, windowOffsets, sourceOffsets);
    m_WndWidth[id][window] = g.wndWidth;
    m_WndHeight[id][window] = g.wndHeight;
    if (g.hidden) {
        ZOL_HideVideo(id, window, 0);
        // A hidden window gives 0 even if hiding it worked.
        return 0;
    }
    return PLOX_Set_Crop(id, window, g.sl, g.st, g.sr, g.sb, g.X, g.Y, g.Xend, g.Yend);
}

// Takes edges, not sizes, for source and destination; only the trace line shows the destination as
// width and height.
int CCOM::PLOX_Set_Crop(int id, int window, int sourceLeft, int sourceTop, int sourceRight, int sourceBottom,
                        int destLeft, int destTop, int destRight, int destBottom) {
    if (!ctrl_zol::ccom::PloxGate(*this, id) || !Window(window)) return 0;
    TraceLine(Format("COM:%d ID:%2d Process%2d---sl%d st%d sr%d sb%d gl%2d gt%2d "
                     "gw%2d gh%2d",
                     m_ComPort, id, window, sourceLeft, sourceTop, sourceRight, sourceBottom, destLeft,
                     destTop, destRight - destLeft, destBottom - destTop)
                  .c_str(),
              "PLOX_Set_Crop");
    const auto frame = PloxCropFrame(id, window, sourceLeft, sourceTop, sourceRight, sourceBottom, destLeft,
                                     destTop, destRight, destBottom);
    return ctrl_zol::ccom::SendFrame(*this, frame, id, true);
}

int CCOM::ZOL_BringToTop(int id, int flag, int window) {
    if (!ModuleId(id) || !Window(window)) return 0;
    TraceLine(ProcessPrefix(m_ComPort, id, window).c_str(), "ZOL_BringToTop");
    // Window 2 gives 34 with flag 3 and 66 with any other flag.
    const uint8_t value = Lo(window + (flag == 3 ? 32 : 64));
    const uint8_t data[2] = {0x45, value};
    const auto frame = Frame(id, ctrl_zol::kGroupRegister, {0x45, value}, FrameDataSum(data, 2));
    const uint8_t style = m_Style[id];
    // Only styles with bit 7 set get a second try.
    if (!ctrl_zol::ccom::SendFrame(*this, frame, id, (style & 0x80) != 0)) return 0;
    if (Family(style) == 13) return 0;
    // Raising window 0 or 1 sets the fade level to 32, raising 2 or 3 sets it to 0;
    // PLOX_BringToBottom uses the opposite choice.
    return PLOX_Ali_FadeLevel(id, window <= 1 ? 32 : 0);
}

// Hides by sending a tiny window at 0, 0, in the form the board family takes. Unknown styles and
// families without such a frame give 0.
int CCOM::ZOL_HideVideo(int id, int window, int type) {
    if ((type != 0 && type != 1) || !Window(window) || id < 0 || id > 15) return 0;
    TraceLine(ProcessPrefix(m_ComPort, id, window).c_str(), "ZOL_HideVideo");
    if (id == 15)
        return Tessel_Set_Pos(15, window, type, 0, 0, 2, 1, m_CropA[15], m_CropB[15], m_CropC[15],
                              m_CropD[15]);
    const uint8_t style = m_Style[id];
    const int family = Family(style);
    if (OneOf(family, {0, 1, 2, 5}) || family >= 14 || style == 0xFF) return 0;
    if (family == 13)
        return Tessel_Set_Pos(id, window, type, 0, 0, 2, 1, m_CropA[id], m_CropB[id], m_CropC[id],
                              m_CropD[id]);
    if (PloxFamily(style)) {
        // PLOX_SendPosition already repeats once by itself, so up to four frames can go out. The
        // result is then that of the empty text, which is sent with the clear flag in either case.
        if (!PLOX_SendPosition(id, window, 0, 0, 0, 1)) PLOX_SendPosition(id, window, 0, 0, 0, 1);
        char none[1] = {0};
        return PLOX_Set_OSD1(id, window, 0, 0, 3, 39, 50, none, none, none, none, 1);
    }
    // Tessel_Set_Pos turns the 0 by 0 into 2 by 1.
    return Tessel_Set_Pos(id, window, type, 0, 0, 0, 0, m_CropA[id], m_CropB[id], m_CropC[id], m_CropD[id]);
}

int CCOM::PLOX_BringToBottom(int id, int window, int value) {
    if (!ctrl_zol::ccom::PloxGate(*this, id) || !Window(window)) return 0;
    // The fade level comes first; if it is refused, the bottom frame is not sent.
    if (!PLOX_Ali_FadeLevel(id, window > 1 ? 32 : 0)) return 0;
    TraceLine(ProcessPrefix(m_ComPort, id, window).c_str(), "PLOX_BringToBottom");
    const auto frame = Frame(id, ctrl_zol::kGroupBottom, {Lo(window), Lo(value)}, 0);
    return ctrl_zol::ccom::SendFrame(*this, frame, id, true);
}

int CCOM::Tessel_Set_VideoAdj(int id, int window, int third, int type, int brightness, int contrast,
                              int saturation, int hue, int mode, int lines) {
    if (!ModuleId(id) || (type != 0 && type != 1) || !Window(window) || PloxFamily(m_Style[id])) return 0;
    TraceLine(Format("COM:%d ID:%2d ---process:%d Brightness:%d Contrast:%d "
                     "Saturation:%d Hue:%d ",
                     m_ComPort, id, window, brightness, contrast, saturation, hue)
                  .c_str(),
              "Tessel_Set_VideoAdj");
    // Kept before scaling, so that Tessel_Set_Pos can scale them afresh for each window size. They
    // stay stored even if the module does not answer.
    m_AdjA[id][window] = contrast;
    m_AdjB[id][window] = saturation;
    // Mode 1 sets the reference above 480 and so switches the scaling off. Otherwise type 0 with
    // 120 lines gives a scale of 2, and a contrast of 68 goes out as 34.
    const int reference = mode == 1 ? 960 : ReferenceLines(lines);
    if (reference <= 480) {
        const double scale = static_cast<double>(type == 1 ? 288 : 240) / reference * 2;
        contrast = Rounded(contrast / scale);
        saturation = Rounded(saturation / scale);
    }
    const auto frame = VideoAdjFrame(id, window, brightness, contrast, saturation, hue, third);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(m_Style[id]);
}

int CCOM::Tessel_SelectVideoSource(int id, int window, int source) {
    // Unlike Tessel_Set_VideoAdj, this also refuses a module whose style is still unknown.
    if (!ModuleId(id) || !Window(window) || PloxFamily(m_Style[id]) || m_Style[id] == 0xFF) return 0;
    TraceLine(Format("COM:%d ID:%2d ---process:%d source:%d  ", m_ComPort, id, window, source).c_str(),
              "Tessel_SelectVideoSource");
    // The source number is carried on top of 0xC0, so source 3 is sent as 0xC3.
    return SendTwoBytes(id, window, 0x02, Lo(source + 0xC0));
}
