// Program-only commands of CZOL_Net: overlay mode, active-video start, on-board chip registers and
// raw text on a serial link.
#include <algorithm>
#include <cstring>

#include "commands/command_helpers.h"
#include "commands/reply_read.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"

using ctrl_zol::TraceLinef;
using ctrl_zol::commands::Format;
using ctrl_zol::commands::Frame;
using ctrl_zol::commands::SendAcked;
using ctrl_zol::commands::SendAnnounced;
using ctrl_zol::port::SleepMs;

namespace {

constexpr BYTE kStyleTEQ8000 = 19;
constexpr BYTE kStyle17 = 17;
constexpr int kChipDS80C400 = 8;
constexpr int kChip1601 = 7;
constexpr int kChipRecords = 0xFB;
constexpr uint32_t k1601Gate = 0x20051230;

} // namespace

// Sends the mode at most twice and returns the result of the last acknowledgement wait, 0 when
// both failed. Style 19 gets nothing sent and counts as done.
BYTE CZOL_Net::Overlay(int ID, int mode) {
    if (ID < 0 || ID > 15) return 0;
    if (m_hTraceWnd.load(std::memory_order_acquire)) {
        const std::string label = Format("IP:%s ID%2d ---%d", m_IP.c_str(), ID, mode);
        SendTraceLine(label.c_str(), "Overlay");
    }
    const BYTE style = m_Style[ID];
    if (style == kStyleTEQ8000) return 1;
    // Style 17 receives the two low bits only: mode 6 goes out as data 2, while the last argument
    // of Frame still carries 6.
    const uint8_t data = static_cast<uint8_t>(style == kStyle17 ? (mode & 0x03) : mode);
    const auto frame = Frame(ID, 0x0A, {data}, static_cast<uint8_t>(mode));
    SendAnnounced(*this, frame);
    // No acknowledgement is awaited for ID 15; a fixed pause takes its place and the result is 1.
    if (ID == 15) {
        SleepMs(800);
        return 1;
    }
    const int first = Check_Return(kReplyAck, ID, 5000);
    if (first) return static_cast<BYTE>(first);
    SendAnnounced(*this, frame);
    return static_cast<BYTE>(Check_Return(kReplyAck, ID, 5000));
}

int CZOL_Net::PLOX_Ali_ActiveStart(int ID, int x, int y) {
    // Both offsets are cut to a signed byte: an x of 200 is traced as -56 and sent as 0xC8.
    const auto sx = static_cast<signed char>(x);
    const auto sy = static_cast<signed char>(y);
    TraceLinef("PLOX_Ali_ActiveStart ID %d X %d Y %d", ID, sx, sy);
    const auto frame = Frame(ID, 0x0F, {0x0C, static_cast<uint8_t>(sx), static_cast<uint8_t>(sy)}, 0x00);
    return SendAcked(*this, frame, ID, 20000);
}

// Returns 0 when the call is refused or the reply is missing or malformed, and otherwise the
// reply's last byte. ID 255 and a set m_SendState give 1 without a reply being read.
int CZOL_Net::ZOL_1601_Version(int ID, int extra, int rw, int chip, unsigned address, int length,
                               unsigned short* buffer, unsigned char subID) {
    // A buffer that is not null must hold at least one value on entry, and length bytes for the
    // reply, since length counts bytes and not 16-bit values.
    const unsigned first = buffer ? buffer[0] : 0;
    TraceLinef("ZOL_1601_Version Id %d subid %d-- nIC=%.2x Address %4x Val %d RW %d", ID, subID, chip,
               address, first, rw);
    if (m_hTraceWnd.load(std::memory_order_acquire)) {
        const std::string label =
            Format("IP:%s ID%2d Address:%.3x Value:%.4x---", m_IP.c_str(), ID, address & 0xFFFF, first);
        SendTraceLine(label.c_str(), "RUV_8000_Parameter");
    }
    uint8_t x = static_cast<uint8_t>(extra);
    // Chip 8 has a 24-bit address, whose top byte replaces extra unless extra is 255: 0x123456
    // goes out as 0x12, then 0x56 and 0x34.
    if (extra != 255 && chip == kChipDS80C400) x = static_cast<uint8_t>((address >> 16) & 0xFF);
    if (ID == 255) return 1;
    // The reply is 20 bytes longer than its data: 15 before it, then 4 fixed bytes and the result
    // byte. All of it must fit the reply buffer.
    if (ID < 0 || ID > 14 || length < 0 || length + 20 > kReplyBufSize) return 0;

    const uint32_t date = m_BIOSver[ID];
    // The version must be above the gate, not equal to it: 0x20060101 passes, 0x20051230 does not.
    // An unknown version of 0 passes for chip 7 only.
    if (!(date > k1601Gate || (date == 0 && chip == kChip1601))) return 0;

    const auto frame =
        Frame(ID, 0x0F,
              {0x83, 0x52, static_cast<uint8_t>(chip), x, static_cast<uint8_t>(address & 0xFF),
               static_cast<uint8_t>((address >> 8) & 0xFF), static_cast<uint8_t>(length & 0xFF),
               static_cast<uint8_t>((length >> 8) & 0xFF)},
              0x00);
    // The reply type is set before the command goes out, so that the receiving side knows the
    // length when the answer comes.
    if (chip == kChipRecords)
        m_DataSocket.SetReplyType(kReceiveHeader15, 15);
    else
        m_DataSocket.SetReplyType(kReceiveFixed, length + 20);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (m_SendState) return 1;

    const int polls = m_Style[ID] == 18 ? 1000 : 20;
    if (!ctrl_zol::ReadReplyBytes(*this, ID, length + 20, polls)) return 0;
    static const BYTE kAck[4] = {0x00, 0xFF, 0x5A, 0xA5};
    // The fixed bytes sit right after the data, so a reply of another length fails here before
    // anything reaches the caller's buffer.
    if (std::memcmp(m_ReadData + length + 15, kAck, sizeof kAck) != 0) return 0;
    if (buffer) std::memcpy(buffer, m_ReadData + 15, static_cast<size_t>(length));
    return m_ReadData[length + 19];
}

// Returns 1 without writing when m_SendState is set or the link is not serial, 0 for a closed port
// or no text, and otherwise length. Old reply data is cleared before the first byte goes out.
int CZOL_Net::ASCIISendData(const char* text, int length) {
    if (m_SendState || m_LinkMode != kLinkSerial) return 1;
    // A serial link has no receive thread: the reply state is this thread's alone.
    m_ReplyReady.store(0, std::memory_order_release);
    std::memset(m_ReplyBuf, 0, sizeof m_ReplyBuf);
    PLOX_ClearBuffer();
    if (!m_bComOpen || !m_hComm.IsOpen() || length <= 0 || !text) return 0;
    for (int i = 0; i < length; ++i)
        ComWriteByte(static_cast<unsigned char>(text[i]));
    return length;
}
