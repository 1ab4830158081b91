// The text commands broadcast to every module of the link: any text, "zp" (load a file), "zm" (mode).
#include <cstdio>
#include <cstring>
#include <string>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"

using ctrl_zol::port::SleepMs;

namespace {

constexpr uint8_t kTextAddress = 0xF8; // module ID 15, group 8
constexpr unsigned char kTextMarker = 0x07;
constexpr unsigned char kHighTextMarker = 0x0A;
constexpr int kTextMax = 91; // a text command frame holds at most 100 bytes

// Whether n + 1 fits the two digits of a text command (-1 gives "00", every module).
bool FitsTwoDigits(int n) {
    return n >= -1 && n <= 98;
}

// Two decimal digits of n + 1 (FitsTwoDigits(n) holds).
std::string TwoDigits(int n) {
    char digits[16];
    std::snprintf(digits, sizeof digits, "%02d", n + 1);
    return digits;
}

// A name that would change the command text (a quote ends the name, control bytes end the line).
bool SafeFileName(const char* name, std::size_t maxLength) {
    if (!name) return false;
    const std::size_t length = std::strlen(name);
    if (length > maxLength) return false;
    for (std::size_t i = 0; i < length; ++i) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c == '"' || c < 0x20) return false;
    }
    return true;
}

} // namespace

namespace ctrl_zol {

// TextCommandFrame: 55 AA F8 07 N ~N marker text 00.
static void SendText(CZOL_Net& net, unsigned char marker, const std::string& text, bool terminated) {
    std::vector<unsigned char> data{marker};
    data.insert(data.end(), text.begin(), text.end());
    if (terminated) data.push_back(0);
    const auto frame = BuildCommandFrame(kTextAddress, data.data(), data.size(), 0);
    net.SendData(frame.data(), static_cast<int>(frame.size()));
}

} // namespace ctrl_zol

char CZOL_Net::RUV_ASCIICOMM(char* text, int len) {
    if (!text || len < 0) return 0;
    const bool high = len > 0 && (static_cast<unsigned char>(text[0]) & 0x80);
    if (len > kTextMax + (high ? 1 : 0)) return 0;
    const std::string body(text, static_cast<std::size_t>(len));
    ctrl_zol::TraceLinef("RUV_ASCIICOMM %s ", body.c_str());
    SendTraceLine("", "RUV_ASCIICOMM");
    ctrl_zol::SendText(*this, high ? kHighTextMarker : kTextMarker, body, !high);
    SleepMs(100);
    return 1;
}

char CZOL_Net::RUV_LoadFile(int id, char* name, unsigned char quoted) {
    const bool q = quoted == 1;
    if (!FitsTwoDigits(id) || !SafeFileName(name, q ? 37 : 39)) return 0;
    const std::string command =
        "zp " + TwoDigits(id) + "0000 l " + (q ? "\"" + std::string(name) + "\"" : name);
    if (q) ctrl_zol::TraceLinef("RUV_LoadFile %s ", command.c_str());
    SendTraceLine("", ("RUV_LoadFile " + std::string(name)).c_str());
    if (q) m_DataSocket.SetReplyType(kReceiveFixed, 5);
    ctrl_zol::SendText(*this, kTextMarker, command, true);
    if (!m_SendState) SleepMs(100);
    return 1;
}

char CZOL_Net::RUV_ModuleLoadFile(int module, int sub, char* name) {
    if (!FitsTwoDigits(module) || !FitsTwoDigits(sub) || !SafeFileName(name, 41)) return 0;
    const std::string command = "zp " + TwoDigits(module) + TwoDigits(sub) + "00 l \"" + name + "\"";
    ctrl_zol::TraceLinef("RUV_ModuleLoadFile %s ", name);
    ctrl_zol::TraceLinef("RUV_LoadFile %s ", command.c_str());
    SendTraceLine("", ("RUV_ModuleLoadFile " + std::string(name)).c_str());
    ctrl_zol::SendText(*this, kTextMarker, command, true);
    SleepMs(100);
    return 1;
}

char CZOL_Net::Module_Timing(int module, unsigned char, unsigned char timing) {
    if (!FitsTwoDigits(module)) return 0;
    const std::string command = "zm " + TwoDigits(module) + "0000 25" + std::to_string(timing % 10) + " NA";
    SendTraceLine("", ("Module_Timing " + std::to_string(timing)).c_str());
    ctrl_zol::SendText(*this, kTextMarker, command, false);
    SleepMs(100);
    return 1;
}

char CZOL_Net::RUV_SetMode(int module, unsigned char mode, int kind) {
    if (!FitsTwoDigits(module)) return 0;
    const std::string command = "zm " + TwoDigits(module) + "0000 " + std::to_string(mode) + " NA";
    SendTraceLine("", ("RUV_SetMode mode " + std::to_string(mode)).c_str());
    ctrl_zol::SendText(*this, kTextMarker, command, true);
    if (!m_SendState) SleepMs(kind == 17 ? 5000 : 100);
    return 1;
}
