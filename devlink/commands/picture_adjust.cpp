// Picture adjustment: Tessel video adjustment, PLOX registers, auto gain, 8000-series register
// lists, video black, phase, Y delay, gamma, VGA gain and the manual source position.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"
#include "placement_support.h"

#include <chrono>
#include <cmath>
#include <thread>

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

// Turns picture settings into register frames and sends them to one board or, for some commands,
// to a whole group. The usual path is a range or style check, a trace line, packing the values
// into a frame and SendAcked, whose result goes back to the caller. Board style and board code
// decide the frame layout, so the same call can produce different bytes on different boards.
// Tessel_Set_VideoAdj also keeps its values in m_AdjA, m_AdjB and m_AdjC, and the window position
// frame later sends the first two again.
constexpr int kAdjustWaitMs = 10000;

void Pause(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

// The top bit of the board code is masked off, so 0x78 and 0xF8 both match. Style 17 is part of
// the test, which matters to callers that test for style 17 afterwards.
bool IsBrennic(uint8_t style, uint8_t board) {
    return style == 17 && ((board & 0x7F) == 0x78 || (board & 0x7F) == 0x79);
}
bool IsHalvard(uint8_t style, uint8_t board) {
    return style == 17 && ((board & 0x7F) == 0x40 || (board & 0x7F) == 0x41);
}

} // namespace

int CZOL_Net::Tessel_Set_VideoAdj(int ID, int P, int source, int standard, int brightness, int contrast,
                                  int saturation, int hue, char fullHeight, int height, unsigned char) {
    m_CommandName = Format("Tessel_Set_VideoAdj Id %d P %d", ID, P);
    if (!ValidId(ID) || P < 0 || P > 7) return 0;
    const uint8_t style = m_Style[ID];
    // PLOX boards, style 17 and any standard other than 0 or 1 are refused here, before any stored
    // value changes.
    if (IsPlox(style) || style == 17 || (standard != 0 && standard != 1)) return 0;
    const std::string label = ProcessLabel(*this, ID, P);
    TraceLine(*this, label, "Tessel_Set_VideoAdj");
    // Stored before sending and before scaling, so the raw values remain even when both attempts
    // below fail.
    m_AdjC[ID][P] = height;
    m_AdjA[ID][P] = contrast;
    m_AdjB[ID][P] = saturation;

    // Heights below 16 count as 32 lines and heights up to 480 are doubled, so 240 becomes 480 and
    // 300 becomes 600. The result is at least 32 for any height, which keeps the division below
    // away from zero.
    int lines = height;
    if (fullHeight == 1)
        lines = 960;
    else if (height < 16)
        lines = 32;
    else if (height <= 480)
        lines = 2 * height;
    int c = contrast;
    int s = saturation;
    // Small windows get reduced contrast and saturation, except on family 15. With standard 0 and
    // height 120, lines is 240 and the divisor 480 / 240 = 2, so contrast 100 is sent as 50. With
    // standard 1 the divisor is 576 / 240 = 2.4 and 100 is cut to 41.
    if ((style & 0x7F) != 15 && lines <= 480) {
        const double divisor = 2.0 * (standard == 1 ? 288 : 240) / lines;
        c = static_cast<int>(std::trunc(contrast / divisor));
        s = static_cast<int>(std::trunc(saturation / divisor));
    }
    const auto frame = ctrl_zol::placement::VideoAdjFrame(ID, P, brightness, c, s, hue, source);
    // The same frame gets one second attempt. A refusal (-1) counts as a failure like 0, so the
    // caller sees only 1 or 0.
    if (placement::Acked(SendAcked(*this, frame, ID, 2500))) return 1;
    TraceLine(*this, label, "Tessel_Set_VideoAdj");
    return placement::Acked(SendAcked(*this, frame, ID, 2500)) ? 1 : 0;
}

// The index picks a register from the table. The first four are the ones VideoAdjFrame uses for
// brightness, contrast, saturation and hue, here written one at a time. Only the low byte of the
// value is sent.
int CZOL_Net::PLOX_Adjustment(int ID, int P, int index, int value) {
    static const uint8_t kRegisters[7] = {0xA4, 0xA5, 0xA6, 0x0D, 0xFF, 0xFE, 0xFD};
    TraceLine(*this, Format("IP:%s ID%2d Process%2d REG:%d Val:%d---", m_IP.c_str(), ID, P, index, value),
              "PLOX_Adjustment");
    // The index limits match the seven table entries. The trace line is already written by now, so
    // refused calls show up in the trace too.
    if (!ValidId(ID) || !IsPlox(m_Style[ID]) || index < 0 || index > 6) return 0;
    return SendAcked(*this, Frame(ID, P, {kRegisters[index], Lo(value)}, 0), ID, 20000);
}

int CZOL_Net::PLOX_AdjustmentItem(int ID, int P, int item, int value) {
    TraceLine(*this, Format("IP:%s ID%2d Process%2d Item:%d Val:%d---", m_IP.c_str(), ID, P, item, value),
              "PLOX_AdjustmentItem");
    // Accepts windows 0 to 3 and items 0 to 14. The result of SendAcked is passed on unchanged, so
    // a refusal can come back as -1 and callers should test for a value above 0.
    if (!ValidId(ID) || !IsPlox(m_Style[ID]) || P < 0 || P > 3 || item < 0 || item > 14) return 0;
    return SendAcked(*this, AdjustmentFrame(ID, P, item, value), ID, 20000);
}

int CZOL_Net::PLOX_AdjustmentToFlash(int ID) {
    TraceLine(*this, IdLabel(*this, ID), "PLOX_AdjustmentToFlash");
    if (!ValidId(ID) || !IsPlox(m_Style[ID])) return 0;
    return SendAcked(*this, AdjustmentToFlashFrame(ID), ID, 20000);
}

int CZOL_Net::PLOX_AutoGainImageAdjustment(int ID, int P, char mode, unsigned char*) {
    if (!ValidId(ID)) return 0;
    const uint8_t style = m_Style[ID];
    // Styles 17 and 18 receive the mode as given. Other styles know two codes here: 0x11 for mode
    // 0 and 0x12 for any other mode.
    const uint8_t modeByte =
        (style == 17 || style == 18) ? static_cast<uint8_t>(mode) : (mode == 0 ? 0x11 : 0x12);
    TraceLine(*this, ProcessLabel(*this, ID, P), "PLOX_AutoGainImageAdjustment");
    if (!placement::Acked(SendAcked(*this, Frame(ID, kGroupAutoGain, {Lo(P), modeByte}, 0), ID, 20000)))
        return 0;
    // After the acknowledgement the call blocks its thread: on board class 0 for 1.5 s in mode 1
    // and 4.5 s otherwise, on other classes for 3.5 s if the style is 17. Nothing is waited for
    // while m_SendState is set.
    if (!m_SendState) {
        if (m_BoardClass[ID] == 0)
            Pause(mode == 1 ? 1500 : 4500);
        else if (style == 17)
            Pause(3500);
    }
    return 1;
}

int CZOL_Net::RUV_HD_Adjustment(int ID, int P, int address, int value, unsigned char sid) {
    m_CommandName = Format("RUV_HD_Adjustment Id %d Sid %d P %d", ID, sid, P);
    uint8_t style = 0;
    uint8_t board = 0;
    if (!BoardOf(*this, ID, style, board)) return 0;
    TraceLine(*this,
              Format("IP:%s ID%2d Sid %d Address:%.3x Value:%.2x %d---", m_IP.c_str(), ID, sid,
                     address & 0xFFF, value & 0xFFFF, value & 0xFFFF),
              "RUV_HD_Adjustment");
    const uint8_t p = Lo(P);
    std::vector<std::vector<uint8_t>> frames;
    // This test has to come before the plain style 17 test, which would also catch these boards.
    // They take a 16-bit value, low byte first, while the other layouts carry only the low byte.
    if (IsBrennic(style, board) || IsHalvard(style, board))
        frames.push_back(Frame(ID, kGroupExtended, {0x74, p, Lo(address), Lo(value), Hi(value)}, 0));
    else if (style == 17 || style == 18)
        frames.push_back(Frame(ID, kGroupExtended, {0x74, p, Lo(address), Lo(value)}, 0));
    else if (style == 20)
        frames.push_back(Frame(ID, kGroupExtended, {0x74, p, Lo(address), Lo(value), sid}, 0));
    else {
        // The remaining styles need two frames in this order: the high address byte goes to
        // register 0xFF, then the value to the low address. Address 0x1A4 gives FF 01 followed by
        // A4 and the value.
        frames.push_back(Frame(ID, kGroupExtended, {0x74, p, 0xFF, Hi(address)}, 0));
        frames.push_back(Frame(ID, kGroupExtended, {0x74, p, Lo(address), Lo(value)}, 0));
    }
    int r = 0;
    for (const auto& frame : frames) {
        // ID 255 goes through SendAnnounced, no result is examined and the method reports 1. For
        // any other ID a result of 0 ends the loop, so the value frame is not sent after an
        // unanswered address frame.
        if (ID == 255) {
            SendAnnounced(*this, frame);
            continue;
        }
        r = SendAcked(*this, frame, ID, kAdjustWaitMs);
        if (r == 0) return 0;
    }
    return ID == 255 ? 1 : r;
}

int CZOL_Net::ZOL_Adjustment(int ID, int P, unsigned char n, unsigned char* addresses, int* values,
                             unsigned char sid) {
    m_CommandName = Format("ZOL_Adjustment Id %d Sid %d P %d", ID, sid, P);
    TraceLinef("ZOL_Adjustment ID%d ", ID);
    uint8_t style = 0;
    uint8_t board = 0;
    if (!BoardOf(*this, ID, style, board)) return 0;
    TraceLine(*this, "", "ZOL_Adjustment");
    // Both arrays must be present once n is above 0, whichever layout follows.
    if (n > 0 && (addresses == nullptr || values == nullptr)) return 0;
    std::vector<uint8_t> data = {0x74, Lo(P)};
    if (IsHalvard(style, board)) {
        // 84 entries of three bytes plus the two leading bytes make 254 bytes of data.
        if (n > 84) return 0;
        for (int i = 0; i < n; ++i) {
            data.push_back(addresses[i]);
            data.push_back(Lo(values[i]));
            data.push_back(Hi(values[i]));
        }
    } else if (IsBrennic(style, board)) {
        if (n != 5) return 0; // these boards take exactly five values, without addresses
        for (int i = 0; i < 5; ++i)
            data.push_back(Lo(values[i]));
    } else {
        // 126 pairs plus the two leading bytes also make 254, and the extra byte for style 20
        // brings the data to 255 at most.
        if (n > 126) return 0;
        for (int i = 0; i < n; ++i) {
            data.push_back(addresses[i]);
            data.push_back(Lo(values[i]));
        }
        if (style == 20) data.push_back(sid);
    }
    return SendAcked(*this, Frame(ID, kGroupExtended, data, 0), ID, kAdjustWaitMs);
}

int CZOL_Net::RUV_8000_VideoBlack(int ID, int, int process, unsigned char sw, unsigned char threshold,
                                  unsigned char area) {
    TraceLine(*this,
              Format("IP:%s ID%2d process:%.3x sw %d threshold%d area%.2f---", m_IP.c_str(), ID, process, sw,
                     threshold, static_cast<double>(area)),
              "RUV_8000_VideoBlack");
    // Shares command 0x85 with RUV_8000_Phase. The third data byte tells them apart: 0 here, 1
    // there.
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x85, Lo(process), 0x00, sw, threshold, area}, 0), ID,
                     kAdjustWaitMs);
}

int CZOL_Net::RUV_8000_Phase(int ID, int, int process, char low, char high) {
    TraceLine(*this,
              Format("IP:%s ID%2d process:%.3x Low:%.2d High:%.2d---", m_IP.c_str(), ID, process, low, high),
              "RUV_8000_Phase");
    // The high part is sent before the low part, the reverse of the parameter order.
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x85, Lo(process), 0x01, Byte(high), Byte(low)}, 0),
                     ID, kAdjustWaitMs);
}

int CZOL_Net::RUV_YDelay(int ID, int type, int value) {
    TraceLine(*this, Format("IP:%s ID%2d type:%d Value:%d---", m_IP.c_str(), ID, type, value), "RUV_YDelay");
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x7E, Lo(type), Lo(value)}, 0), ID, kAdjustWaitMs);
}

int CZOL_Net::RUV_Gamma(int ID, char* rgb, char) {
    m_CommandName = Format("RUV_Gamma Id %d", ID);
    // Has to precede the trace line, which already reads the three colour values.
    if (rgb == nullptr) return 0;
    TraceLine(*this, Format("IP:%s ID%2d R:%d G:%d B:%d ---", m_IP.c_str(), ID, rgb[0], rgb[1], rgb[2]),
              "RUV_Gamma");
    return SendAcked(*this, Frame(ID, kGroupExtended, {0x80, Byte(rgb[0]), Byte(rgb[1]), Byte(rgb[2])}, 0),
                     ID, kAdjustWaitMs);
}

int CZOL_Net::RUV_VGA_Gain(int ID, int process, unsigned char* rgb, unsigned char bit) {
    // The bit limit applies only to process 255, where 1 << bit must fit in one byte.
    if (rgb == nullptr || (process == 255 && bit > 7)) return 0;
    TraceLine(*this,
              Format("IP:%s ID%2d type:%d R:%d G:%d B:%d---", m_IP.c_str(), ID, 4, rgb[0], rgb[1], rgb[2]),
              "RUV_VGA_Gain");
    // Both forms are six bytes long but ordered differently. For process 255 the colours come
    // first and a one-bit mask ends the data, bit 3 giving 0x08. Otherwise the process number
    // precedes the colours.
    const auto data = process == 255 ? std::vector<uint8_t>{0x82,   0x04,   rgb[0],
                                                            rgb[1], rgb[2], static_cast<uint8_t>(1u << bit)}
                                     : std::vector<uint8_t>{0x82, 0x04, Lo(process), rgb[0], rgb[1], rgb[2]};
    return SendAcked(*this, Frame(ID, kGroupExtended, data, 0), ID, kAdjustWaitMs);
}

int CZOL_Net::ZOL_Manual_AdjSourcePos(int ID, int process, RECT rect, unsigned char) {
    // The rectangle carries left, top, width and height.
    const int l = static_cast<int>(rect.left);
    const int t = static_cast<int>(rect.top);
    const int w = static_cast<int>(rect.right);
    const int h = static_cast<int>(rect.bottom);
    TraceLine(*this,
              Format("IP:%s ID%2d process:%d type:%d l:%d t:%d w:%d h:%d---", m_IP.c_str(), ID, process, 4, l,
                     t, w, h),
              "ZOL_Manual_AdjSourcePos");
    // Each of the four numbers takes two bytes, low byte first, so a left of 300 is sent as 2C 01.
    return SendAcked(*this,
                     Frame(ID, kGroupExtended,
                           {0x82, 0x09, Lo(process), Lo(l), Hi(l), Lo(t), Hi(t), Lo(w), Hi(w), Lo(h), Hi(h)},
                           0),
                     ID, kAdjustWaitMs);
}
