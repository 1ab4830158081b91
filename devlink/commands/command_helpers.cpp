/*
 * Turns command arguments into frames, sends them over a CZOL_Net link and interprets what comes
 * back. The frame builders all end in BuildCommandFrame; their bytes go to SendAnnounced or
 * SendAcked, which tell the socket what reply to expect before anything is sent. For data replies,
 * SignalQueryReplyLength supplies the length, ReadReply fetches the bytes and SignalOfAnswer
 * decodes them. The link kind, the simulation flag and the module tables are read from the
 * CZOL_Net passed in, and nothing is kept here between calls.
 */
#include "command_helpers.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace ctrl_zol::commands {

std::string Format(const char* fmt, ...) {
    char buf[512];
    va_list args;
    va_start(args, fmt);
    const int n = std::vsnprintf(buf, sizeof buf, fmt, args);
    va_end(args);
    // A formatting error gives an empty string.
    if (n < 0) return {};
    if (static_cast<size_t>(n) < sizeof buf) return std::string(buf, static_cast<size_t>(n));
    // Text of 512 characters or more is formatted a second time into an exact buffer. The first
    // pass used up args, so it is started again; the extra byte holds the terminator and is cut
    // off afterwards.
    std::string out(static_cast<size_t>(n) + 1, '\0');
    va_start(args, fmt);
    std::vsnprintf(out.data(), out.size(), fmt, args);
    va_end(args);
    out.resize(static_cast<size_t>(n));
    return out;
}

uint8_t FadeValue(int seconds) {
    if (seconds < 1 || seconds > 10) seconds = 3;
    // log10(1) is 0, hence the 1.5, which gives 44. Three seconds give 121, and ten give exactly
    // 255, the largest value a byte holds.
    const double s = seconds == 1 ? 1.5 : seconds;
    return static_cast<uint8_t>(std::trunc(std::log10(s) * 255.0));
}

bool FrameMemByPassMode(unsigned mode, uint8_t& x, uint8_t& y, const char*& prefixFormat) {
    static const char* const kPrefixes[] = {"COM:%d ID:%2d ---frame store-----",
                                            "COM:%d ID:%2d ---bypass In----",
                                            "COM:%d ID:%2d ---bypass Out----"};
    // On failure the three outputs are left untouched. Modes 0, 1 and 2 give x, y as 0,0, then
    // 1,0, then 1,1.
    if (mode > 2) return false;
    x = mode == 0 ? 0 : 1;
    y = mode == 2 ? 1 : 0;
    prefixFormat = kPrefixes[mode];
    return true;
}

std::vector<uint8_t> Frame(int id, int group, std::initializer_list<uint8_t> data, uint8_t trailing) {
    // The named vector selects the other overload; passing the list on as it is would call this
    // function again.
    const std::vector<uint8_t> bytes(data);
    return Frame(id, group, bytes, trailing);
}

std::vector<uint8_t> Frame(int id, int group, const std::vector<uint8_t>& data, uint8_t trailing) {
    return BuildCommandFrame(FrameAddress(id, group), data.data(), data.size(), trailing);
}

std::vector<uint8_t> AdjustmentFrame(int id, int window, int item, int value) {
    static constexpr uint8_t kRegister[15] = {0xA4, 0xA5, 0xA6, 0x0D, 0xFF, 0x05, 0x06, 0x07,
                                              0x08, 0xFE, 0xFD, 0xFC, 0xFB, 0xFA, 0xF9};
    // Checked before the table is indexed. Item 3 with value 300 sends 0x0D and 0x2C.
    if (item < 0 || item > 14) return {};
    return Frame(id, window, {kRegister[item], Lo(value)}, 0);
}

std::vector<uint8_t> AdjustmentToFlashFrame(int id) {
    return Frame(id, kGroupExtended, {0x1B}, 0);
}

void SendAnnounced(CZOL_Net& net, const std::vector<uint8_t>& frame) {
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.SendData(frame.data(), static_cast<int>(frame.size()));
}

int SendAcked(CZOL_Net& net, const std::vector<uint8_t>& frame, int id, int timeoutMs) {
    SendAnnounced(net, frame);
    return net.Check_Return(kReplyAck, id, timeoutMs);
}

int ReadReply(CZOL_Net& net, uint8_t* out, int length, int id, int polls) {
    const int r = net.ReadDataEx(out, length, id, polls);
    // In simulation no data counts as received, whatever the read returned.
    if (net.m_SendState || r <= 0) return 0;
    if (net.m_LinkMode == kLinkSerial)
        return r == length ? length : 0; // anything else is an acknowledgement in place of the data
    // The network read keeps the reply in m_ReadData.
    const int count = std::clamp(net.m_ReadFileReturnlen, 0, length);
    std::memcpy(out, net.m_ReadData, static_cast<size_t>(count));
    return count;
}

// The buffer must hold at least 12 bytes, because the sum of bytes 6 to 10 is compared with byte
// 11.
int SignalOfAnswer(const uint8_t* r, int id, int family, int window) {
    const auto a = static_cast<uint8_t>(((id & 0x0F) << 4) | kGroupQuery);
    const bool valid = r[0] == 0x55 && r[1] == 0xAA && r[2] == a &&
                       static_cast<uint8_t>(r[2] + r[3]) == 0xFF &&
                       static_cast<uint8_t>(r[4] + r[5]) == 0xFF && FrameDataSum(r + 6, 5) == r[11];
    if (!valid || window < 0 || window > 3) return 1;
    // Families 0 and 3 have one status byte per window, in which bit 6 means no signal.
    if (family == 0 || family == 3) return (r[6 + window] & 0x40) ? 0 : 1;
    // Other families share one byte: the high nibble marks windows not checked, the low nibble
    // windows without signal. With 0x21, window 0 gives 0, window 1 gives -1 and window 2 gives 1.
    const uint8_t mask = r[10];
    if (mask & (0x10 << window)) return -1;
    return (mask & (1 << window)) ? 0 : 1;
}

int SignalQueryReplyLength(const CZOL_Net& net, int id) {
    // The ID indexes the tables unchecked, so it must be valid. Later tests override earlier ones:
    // style 20 starts at 17 bytes and drops to 16 when the module at m_ConnectToPcID is of family
    // 15 or style 17.
    const uint8_t style = net.m_Style[id], family = style & 0x7F;
    int length = net.m_BoardClass[id] == 2 ? 17 : kSignalAnswerLength;
    if (family == 15 || family == 17 || family == 19 || style == 20) length = 17;
    if (style == 18) length = 16;
    if (style == 20 && net.m_ConnectToPcID >= 0 && net.m_ConnectToPcID <= 15) {
        const uint8_t pcStyle = net.m_Style[net.m_ConnectToPcID];
        if ((pcStyle & 0x7F) == 15 || pcStyle == 17) length = 16;
    }
    return length;
}

void TraceLine(CZOL_Net& net, const std::string& label, const char* name) {
    net.SendTraceLine(label.c_str(), name);
}

std::string ProcessLabel(const CZOL_Net& net, int id, int P) {
    return Format("IP:%s ID%2d Process%2d---", net.m_IP.c_str(), id, P);
}

std::string IdLabel(const CZOL_Net& net, int id) {
    return Format("IP:%s ID%2d ---", net.m_IP.c_str(), id);
}

bool BoardOf(const CZOL_Net& net, int id, uint8_t& style, uint8_t& boardState) {
    const int index = id == 255 ? 15 : id;
    if (index < 0 || index > 15) return false;
    style = net.m_Style[index];
    // Entry 15 has no board state to read here, so a broadcast reports 0.
    boardState = index < 15 ? net.m_BoardState[index] : 0;
    return true;
}

} // namespace ctrl_zol::commands
