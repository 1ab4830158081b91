// The module commands of CCOM. Each applies its gate, traces its prefix and name, sends its frame and
// waits with Check_Return given the module's style. Frames are built as CZOL_Net builds its twins.
#include <cstdio>
#include <string>

#include "../commands/command_helpers.h"
#include "ccom_support.h"
#include "ctrl_zol/ccom.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"

using namespace ctrl_zol;
using namespace ctrl_zol::ccom;
using ctrl_zol::commands::AdjustmentFrame;
using ctrl_zol::commands::AdjustmentToFlashFrame;
using ctrl_zol::commands::Format;
using ctrl_zol::commands::Frame;
using ctrl_zol::commands::IsPlox;
using ctrl_zol::port::SleepMs;

namespace {

using Bytes = std::vector<uint8_t>;

// Turns each module command into one or more frames for the serial line. A typical command checks
// ID, window and board family, writes a trace line, builds the frame and returns what the wait for
// the acknowledgement gave, so 0 covers both a refused argument and a failed exchange. SendFrame's
// last argument chooses between one resend and a single wait. Slow flash and auto gain commands
// call SendData and Check_longtime_Return themselves. Most settings without a board check go
// through Setting, many PLOX ones through PloxExtended.
constexpr uint8_t kAutoGainCode[2] = {0x11, 0x12};

} // namespace

// Shared by the PLOX_SelectSource steps. It checks nothing itself, so the caller must have
// validated the ID, and it closes the frame with the sum of the two data bytes.
int CCOM::SendTwoBytes(int id, int group, unsigned char b, unsigned char c) {
    const uint8_t data[2] = {b, c};
    const auto frame = Frame(id, group, {b, c}, FrameDataSum(data, 2));
    return SendFrame(*this, frame, id, true);
}

int CCOM::RUVHD_Adjustment(int id, int group, int address, int value) {
    if (!AnyId(id)) return 0;
    // The trace text is formatted only when a trace window exists.
    if (m_hTraceWnd)
        TraceLine(
            Format("COM:%d ID:%2d ---process:%d Address:%d Value:%d  ", m_ComPort, id, group, address, value)
                .c_str(),
            "RUVHD_Adjustment");
    const auto frame = Frame(id, group, {B(address), B(value)}, 0);
    return SendFrame(*this, frame, id, false);
}

int CCOM::PLOX_Adjustment(int id, int window, int type, int value) {
    if (!ModuleId(id) || !Window(window) || !IsPlox(m_Style[id]) || type < 0 || type > 14) return 0;
    // Built before the trace line because the trace shows frame[6], the type as it stands in the
    // frame, rather than the argument.
    const auto frame = AdjustmentFrame(id, window, type, value);
    TraceLine(Format("COM:%d ID:%2d ---process:%d Type:%d Value:%d  ", m_ComPort, id, window, frame[6], value)
                  .c_str(),
              "PLOX_Adjustment");
    return SendFrame(*this, frame, id, true);
}

// Takes no window or value: the frame depends on the ID alone, and it is waited for once, unlike
// PLOX_Adjustment, which may resend.
int CCOM::PLOX_AdjustmentToFlash(int id) {
    if (!ModuleId(id) || !IsPlox(m_Style[id])) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "PLOX_AdjustmentToFlash");
    return SendFrame(*this, AdjustmentToFlashFrame(id), id, false);
}

int CCOM::Tessel_Set_FullScreen(int id, int window) {
    if (!ModuleId(id)) return 0;
    TraceLine(Format("COM:%d ID:%d process:%d------", m_ComPort, id, window).c_str(),
              "Tessel_Set_FullScreen");
    // The same two bytes are listed twice, once for the sum and once for the frame. Change both
    // together or the sum no longer fits the data.
    const uint8_t data[2] = {0x84, B(window)};
    const auto frame = Frame(id, kGroupShortVideo, {0x84, B(window)}, FrameDataSum(data, 2));
    return SendFrame(*this, frame, id, false);
}

// Accepts even windows only, and mode 0 or 1, which picks the entry of kAutoGainCode.
int CCOM::PLOX_AutoGainImageAdjustment(int id, int window, int mode) {
    if (!ModuleId(id) || !Window(window) || !IsPlox(m_Style[id]) || (window & 1) || mode < 0 || mode > 1)
        return 0;
    TraceLine(Format("COM:%d ID:%2d Process%2d---", m_ComPort, id, window).c_str(),
              "PLOX_AutoGainImageAdjustment");
    const auto frame = Frame(id, kGroupAutoGain, {B(window), kAutoGainCode[mode]}, 0);
    // Sent without SendFrame because the acknowledgement is awaited with the long wait.
    SendData(frame.data(), static_cast<int>(frame.size()));
    const int status = Check_longtime_Return(m_Style[id]);
    // On boards of class 0 a successful command is followed by a fixed pause, 4.5 s for mode 0 and
    // 1.5 s for mode 1, so the caller is blocked for that time. With m_SendState set there is no
    // pause.
    if (status != 0 && m_BoardClass[id] == 0 && !m_SendState) SleepMs(mode == 0 ? 4500 : 1500);
    return status;
}

// The standard is translated for the board family before it is sent, and the trace shows the
// translated value. Families without a case here get the number unchanged.
int CCOM::ZOL_SetVideoStandard(int id, int standard) {
    if (!ModuleId(id)) return 0;
    const int family = Family(m_Style[id]);
    int value = standard;
    if (family == 8 || family == 9 || family == 11) {
        // Standards 0, 1 and 2 go out as 1, 2 and 0. The range test below must stay ahead of the
        // table lookup.
        static const int kPloxStandard[3] = {1, 2, 0};
        if (standard < 0 || standard > 2) return 0; // these boards know standards 0 to 2 only
        value = kPloxStandard[standard];
    } else if (family == 10) {
        // Standard 2 is sent as 12, for example.
        value = standard + 10;
    }
    TraceLine(Format("COM:%d ID:%2d VideoStandard%d---", m_ComPort, id, value).c_str(),
              "ZOL_SetVideoStandard");
    const auto frame = Frame(id, kGroupShortVideo, {0x89, B(value)}, 0);
    return SendFrame(*this, frame, id, true);
}

int CCOM::ZOL_SetColorKEY(int id, int r, int g, int b) {
    if (!ModuleId(id)) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "ZOL_SetColorKEY");
    const auto frame = Frame(id, kGroupShortVideo, {0x85, B(r), B(g), B(b)}, 0);
    return SendFrame(*this, frame, id, true);
}

// Family 11 only. The result is 1 only when every step needed for the board class succeeded; a
// failure stops the sequence where it is, without undoing earlier steps.
int CCOM::PLOX_Mcto_VGASelectSource(int id, int window, int value) {
    if (!ModuleId(id) || !Window(window) || Family(m_Style[id]) != 11) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "PLOX_Mcto_VGASelectSource");
    const auto frame = Frame(id, kGroupExtended, {0x0D, B(window / 2), B(value)}, 0);
    if (!SendFrame(*this, frame, id, true)) return 0;
    // Boards of another class than 0 are done after this one frame.
    if (m_BoardClass[id] != 0) return 1;
    // Class 0 boards are switched to source 1 and back to source 0, so the window ends on source 0
    // whatever it showed before.
    if (!PLOX_SelectSource(id, window, 1)) return 0;
    return PLOX_SelectSource(id, window, 0);
}

// Odd windows take the source number in a single frame. Even windows take one frame for source 1
// and two for sources 0, 2 and 3.
int CCOM::PLOX_SelectSource(int id, int window, int source) {
    if (!ModuleId(id) || !Window(window) || !IsPlox(m_Style[id])) return 0;
    // An unknown source is treated as source 0, not refused.
    if (source < 0 || source > 4) source = 0;
    TraceLine(Format("COM:%d ID:%2d Process%2d---", m_ComPort, id, window).c_str(), "PLOX_SelectSource");
    if (window & 1) return SendTwoBytes(id, window, 0x02, B(source));
    if (source == 1) return SendTwoBytes(id, window, 0x02, 0x01);
    // Source 4 exists only for odd windows; here nothing is sent, though the trace line has
    // already been written.
    if (source == 4) return 0;
    if (!SendTwoBytes(id, window, 0x02, 0x00)) return 0;
    // The second frame numbers the remaining sources without a gap: 0 stays 0, 2 becomes 1 and 3
    // becomes 2. Source 3 on window 2 therefore sends 0x0E, 2, 1.
    const uint8_t k = source == 0 ? 0 : (source == 2 ? 1 : 2);
    const auto frame = Frame(id, kGroupExtended, {0x0E, k, B(window / 2)}, 0);
    return SendFrame(*this, frame, id, true);
}

namespace {

// A group 0xF command of the PLOX boards: gate, trace line, frame and wait with one resend.
int PloxExtended(CCOM& c, int id, bool gate, const char* name, const Bytes& data, bool trace = true) {
    // The gate is worked out by the caller, so it is already evaluated when this ID test runs.
    if (!ModuleId(id) || !gate) return 0;
    if (trace) c.TraceLine(IdPrefix(c.m_ComPort, id).c_str(), name);
    const auto frame = Frame(id, kGroupExtended, data, 0);
    return SendFrame(c, frame, id, true);
}

// A group 0xF setting for any ID 0-15, waited once.
int Setting(CCOM& c, int id, const std::string& prefix, const char* name, const Bytes& data,
            int group = 0xF) {
    if (!AnyId(id)) return 0;
    // A null name suppresses the trace line; the prefix is then unused.
    if (name) c.TraceLine(prefix.c_str(), name);
    const auto frame = Frame(id, group, data, 0);
    return SendFrame(c, frame, id, false);
}

} // namespace

int CCOM::PLOX_Open_Close_Image(int id, int window, int on) {
    if (!Window(window)) return 0;
    // ModuleId has to stand before the m_Style lookup. Arguments are evaluated before PloxExtended
    // is entered, so its own ID test would come too late to protect the index.
    return PloxExtended(*this, id, ModuleId(id) && IsPlox(m_Style[id]), "PLOX_Open_Close_Image",
                        {0x0F, B(window), B(on)});
}

int CCOM::PLOX_Ali_FadeTime(int id, int seconds) {
    // The seconds are not sent as they are: FadeValue turns them into the byte for the frame.
    return PloxExtended(*this, id, ModuleId(id) && IsPlox(m_Style[id]), "PLOX_Ali_FadeTime",
                        {0x05, commands::FadeValue(seconds)});
}

int CCOM::PLOX_Ali_FadeLevel(int id, int level) {
    return PloxExtended(*this, id, ModuleId(id) && IsPlox(m_Style[id]), "PLOX_Ali_FadeLevel",
                        {0x13, B(level)});
}

int CCOM::PLOX_Set_SerialComA(int id, int value) {
    // Style 141 is accepted besides the PLOX boards, as in PLOX_ClearFlash. The final false leaves
    // this command out of the trace.
    const bool gate = ModuleId(id) && (IsPlox(m_Style[id]) || m_Style[id] == 141);
    return PloxExtended(*this, id, gate, "PLOX_Set_SerialComA", {0x14, B(value)}, false);
}

// Written out instead of using PloxExtended because family 13 is admitted too and the trace line
// also shows the on/off value.
int CCOM::PLOX_OpenCloseAllImage(int id, int on) {
    if (!ModuleId(id) || !(IsPlox(m_Style[id]) || Family(m_Style[id]) == 13)) return 0;
    TraceLine(Format("COM:%d ID:%2d OnOff:%d---", m_ComPort, id, on).c_str(), "PLOX_OpenCloseAllImage");
    const auto frame = Frame(id, kGroupExtended, {0x06, B(on)}, 0);
    return SendFrame(*this, frame, id, true);
}

int CCOM::Chip_Gm5020(int id, int reg, int value) {
    // One of the settings that override the default group 0xF.
    return Setting(*this, id, IdPrefix(m_ComPort, id), "Chip_Gm5020", {0x88, B(reg), B(value)},
                   kGroupShortVideo);
}

// Open to any ID that AnyId admits, without a look at the board family. The style is still read,
// since the long wait depends on it.
int CCOM::PLOX_WriteTempFileToFlash(int id, int type) {
    if (!AnyId(id)) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "WriteFileToFlash");
    const auto frame = Frame(id, kGroupExtended, {0x16, B(type)}, 0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_longtime_Return(m_Style[id]);
}

int CCOM::PLOX_ResetZol(int id) {
    return Setting(*this, id, IdPrefix(m_ComPort, id), "PLOX_ResetZol", {0x11});
}

// Uses the long wait like PLOX_WriteTempFileToFlash, but is limited to PLOX boards and style 141.
int CCOM::PLOX_ClearFlash(int id, int type) {
    if (!ModuleId(id) || !(IsPlox(m_Style[id]) || m_Style[id] == 141)) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "PLOX_ClearFlash");
    const auto frame = Frame(id, kGroupExtended, {0x18, B(type)}, 0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_longtime_Return(m_Style[id]);
}

int CCOM::RUV_FrameMemByPass(int id, int mode) {
    uint8_t x = 0, y = 0;
    const char* prefix = nullptr;
    // The negative test comes first because the cast would turn -1 into a huge mode number. The
    // helper supplies both data bytes and the trace format, which takes the port and the ID.
    if (mode < 0 || !commands::FrameMemByPassMode(static_cast<unsigned>(mode), x, y, prefix)) return 0;
    return Setting(*this, id, Format(prefix, m_ComPort, id), "RUV_FrameMemByPass", {0x67, x, y});
}

int CCOM::RUV_DCLKShift(int id, int value) {
    return Setting(*this, id, IdPrefix(m_ComPort, id), "RUV_DCLKShift", {0x68, B(value)});
}

int CCOM::RUV_FrameLock(int id, int lock, int value) {
    // The value travels as two bytes, low one first: 0x1234 goes out as 0x34, 0x12.
    const uint8_t lo = B(value), hi = B(value >> 8);
    return Setting(*this, id,
                   Format("COM:%d ID:%2d ---islock-%d--LByte %d HByte %d---", m_ComPort, id, lock, lo, hi),
                   "RUV_FrameLock", {0x79, 0x00, B(lock), lo, hi});
}

int CCOM::RUV_Is24p(int id, int on) {
    return Setting(*this, id, Format("COM:%d ID:%2d ---is24p-%d--", m_ComPort, id, on), "RUV_Is24p",
                   {0x79, 0x01, B(on)});
}

// The last argument is remembered per ID and window even if the frame is not acknowledged.
// RUV7114_Fullscreen reads it and adds a crop when it is 1. The null name means no trace line.
int CCOM::RUV_Adj_Underscan(int id, int window, int l, int t, int w, int h, int sw) {
    if (!AnyId(id)) return 0;
    if (Window(window)) m_InsideVals[id][window] = sw;
    return Setting(*this, id, "", nullptr, {0x7A, B(window), B(l), B(t), B(w), B(h), B(sw)});
}

int CCOM::RUV_Set_DVIAnalog(int id, int value) {
    // The ID test is needed here although Setting repeats it, because m_Style is indexed first.
    if (!AnyId(id) || Family(m_Style[id]) != 13) return 0;
    return Setting(*this, id, Format("COM:%d ID:%2d ---%d", m_ComPort, id, value), "RUV_Set_DVIAnalog",
                   {0x70, B(value)});
}

int CCOM::RUV_CloseAllOSD(int id, int on) {
    if (!AnyId(id)) return 0;
    const std::string prefix = Format("COM:%d ID:%2d ---OnOff:%d", m_ComPort, id, on);
    // For ID 15 no acknowledgement is awaited: the command pauses half a second and reports
    // success, so the 1 says only that the frame was handed over.
    if (id == 15) {
        TraceLine(prefix.c_str(), "RUV_CloseAllOSD");
        const auto frame = Frame(id, kGroupExtended, {0x71, B(on)}, 0);
        SendData(frame.data(), static_cast<int>(frame.size()));
        SleepMs(500);
        return 1;
    }
    return Setting(*this, id, prefix, "RUV_CloseAllOSD", {0x71, B(on)});
}

int CCOM::RUV_Monitor_AutoScan(int id, int on) {
    if (!AnyId(id) || Family(m_Style[id]) != 13) return 0;
    return Setting(*this, id, IdPrefix(m_ComPort, id), "RUV_Monitor_AutoScan", {0x73, B(on)});
}

// Only families 13 and 14 take this command; for others nothing is sent or traced.
int CCOM::RUV_SetEEPROM_SetDefault(int id) {
    if (!AnyId(id)) return 0;
    const int family = Family(m_Style[id]);
    if (family != 13 && family != 14) return 0;
    return Setting(*this, id, IdPrefix(m_ComPort, id), "RUV_SetEEPROM_SetDefault", {0x75});
}

// Goes out in the acknowledge control group instead of the default one.
int CCOM::RUV_IsCekReturn(int id, int flag) {
    return Setting(*this, id, Format("COM:%d ID:%2d ---%d", m_ComPort, id, flag), "RUV_IsCekReturn",
                   {0x00, B(flag)}, kGroupAckControl);
}

// The group comes from the caller. The decoder link for crop and full screen sends its decoder
// writes through here.
int CCOM::SAA7114WriteByte(int id, int group, int reg, int value) {
    return Setting(*this, id, IdPrefix(m_ComPort, id), "SAA7114WriteByte", {B(reg), B(value)}, group);
}

// The decoder link treats a result above 0 as an acknowledged write.
int CCOM::ASIC_WriteByte(int id, int reg, int value) {
    if (!AnyId(id)) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "ASIC_WriteByte");
    // The serial class closes the register frame with the data sum; CZOL_Net sends F4.
    const uint8_t data[2] = {B(reg), B(value)};
    const auto frame = Frame(id, kGroupRegister, {B(reg), B(value)}, FrameDataSum(data, 2));
    return SendFrame(*this, frame, id, false);
}

int CCOM::RUV_SetSafeArea(int id, int window, int h, int v, int value) {
    if (!AnyId(id)) return 0;
    // The upper limit is inclusive: 100 is sent, 101 is refused. The hook may be unset, in which
    // case the refusal is silent.
    if (h > 100 || v > 100) {
        // Out of range: the user is told and nothing goes to the module.
        if (auto box = GetHostHooks().messageBox) box("Error", "Error", kMbIconHand);
        return 0;
    }
    return Setting(*this, id, IdPrefix(m_ComPort, id), "RUV_SetSafeArea",
                   {0x6A, B(window), B(h), B(v), B(value)});
}
