// CCOM queries: signal presence and types, the state and board-state bytes, the module information
// block, the BIOS text, the busy state and the network address of an IP board. Replies are read
// straight from the port.
#include <cstring>
#include <string>

#include "../commands/command_helpers.h"
#include "ccom_support.h"
#include "ctrl_zol/ccom.h"
#include "ctrl_zol/port/clock.h"

using ctrl_zol::FrameDataSum;
using ctrl_zol::ccom::Family;
using ctrl_zol::ccom::IdPrefix;
using ctrl_zol::ccom::ModuleId;
using ctrl_zol::ccom::Window;
using ctrl_zol::commands::Format;
using ctrl_zol::commands::Frame;
using ctrl_zol::port::SleepMs;

namespace {

// Length of the block behind the six head bytes: RUV_CheckState reads 6 + 12 = 18 bytes, and its
// caller's buffer must hold all 12.
constexpr int kStateBlock = 12;
constexpr int kReadPolls = 500;
// The last byte of each text gives way to a terminating zero, so at most 19 or 39 characters reach
// the caller.
constexpr int kBiosTextPlox = 20;
constexpr int kBiosTextLong = 40;

// Family drops bit 0x80 first, so style 0x89 counts as family 9.
bool IsPloxFamily(uint8_t style) {
    const int f = Family(style);
    return f == 8 || f == 9 || f == 11;
}

// 55 AA A ~A N ~N with A = (id << 4) | 0x0B.
bool IsGroupBHead(const unsigned char* r, int id) {
    // Each value travels with its complement and the pair adds up to 0xFF: N = 0x05 needs 0xFA
    // beside it. The ID sits in the upper nibble, so a reply from another ID fails. Several
    // kGroupExtended queries below test their replies with this head too.
    const auto a = static_cast<unsigned char>(((id & 0x0F) << 4) | ctrl_zol::kGroupQuery);
    return r[0] == 0x55 && r[1] == 0xAA && r[2] == a && static_cast<unsigned char>(r[2] + r[3]) == 0xFF &&
           static_cast<unsigned char>(r[4] + r[5]) == 0xFF;
}

} // namespace

// Returns 0 when nothing came, 6 when head and checksum hold, and 12 for any other reply. The
// buffer must have room for 13 bytes.
int CCOM::QueryGroupB(int id, const unsigned char* four, unsigned char* reply) {
    const auto frame =
        Frame(id, ctrl_zol::kGroupQuery, {four[0], four[1], four[2], four[3]}, FrameDataSum(four, 4));
    SendData(frame.data(), static_cast<int>(frame.size()));
    SleepMs(50);
    std::memset(reply, 0, 12);
    reply[12] = 0xFF;
    if (ReadData(reply, 13) <= 0) return 0;
    // The five data bytes at 6-10 must add up, modulo 256, to byte 11.
    const bool valid = IsGroupBHead(reply, id) && FrameDataSum(reply + 6, 5) == reply[11];
    return valid ? 6 : 12;
}

// A refused call (m_SendState of 1, ID outside 0-14, window outside 0-3, families 8, 9 and 11)
// gives the same 0 as silence on the port.
int CCOM::Tessel_Check_Signal(int id, int window) {
    if (m_SendState == 1 || !ModuleId(id) || !Window(window) || IsPloxFamily(m_Style[id])) return 0;
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "Tessel_Check_Signal");
    const unsigned char ask[4] = {0x1F, 0x1F, 0x1F, 0x1F};
    unsigned char reply[13];
    const int answer = QueryGroupB(id, ask, reply);
    if (answer == 0) return 0; // no module answered
    return ctrl_zol::commands::SignalOfAnswer(reply, id, Family(m_Style[id]), window);
}

// The four type bytes are copied before the head is tested, so out may have changed although the
// result is 0.
int CCOM::RUV_Check_SignalType(int id, unsigned char* out) {
    if (!ModuleId(id) || !out || IsPloxFamily(m_Style[id])) return 0;
    const unsigned char ask[4] = {0x1F, 0x1F, 0x1F, 0x1F};
    const auto frame = Frame(id, ctrl_zol::kGroupQuery, {0x1F, 0x1F, 0x1F, 0x1F}, FrameDataSum(ask, 4));
    SendData(frame.data(), static_cast<int>(frame.size()));
    // The board class sets the reply length, so it must be known before this call;
    // PLOX_Get_BIOSVersion sets it to 2 for a text whose second character is '5'.
    const int want = m_BoardClass[id] == 2 ? 16 : 11;
    unsigned char reply[16] = {};
    if (!ReadDataEx(reinterpret_cast<char*>(reply), want)) return 0;
    std::memcpy(out, reply + 6, 4);
    TraceLine(Format("COM:%d ID:%2d ---Image1:%d Image2:%d Image3:%d Image4:%d", m_ComPort, id, out[0],
                     out[1], out[2], out[3])
                  .c_str(),
              "---RUV_Check_SignalType");
    return IsGroupBHead(reply, id) ? 1 : 0;
}

// Writes out only when all 18 bytes came and the head fits the ID; after a failure the caller's
// bytes are unchanged.
int CCOM::RUV_CheckState(int id, unsigned char* out) {
    if (id < 0 || id > 15 || !out) return 0;
    const auto frame = Frame(id, ctrl_zol::kGroupExtended, {0x69}, 0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    unsigned char reply[18] = {};
    const bool got = ReadDataEx(reinterpret_cast<char*>(reply), 18) == 18;
    TraceLine(Format("COM:%d ------", m_ComPort).c_str(), "RUV_CheckState");
    if (got && IsGroupBHead(reply, id)) {
        std::memcpy(out, reply + 6, kStateBlock);
        TraceLine(Format("%d %d %d %d %d tal%d", out[0], out[1], out[2], out[3], out[4], out[11]).c_str(),
                  "RUV_CheckState OK");
        return 1;
    }
    TraceLine(Format("%d %d %d %d %d", reply[0], reply[1], reply[2], reply[3], reply[4]).c_str(),
              "RUV_CheckState ERROR");
    return 0;
}

// Mode 0 looks at bit 0x40 of the window's own byte, and a clear bit gives 1. Other modes take
// byte 3 as a mask for all four windows. A failed state query also gives 0.
int CCOM::RUV_Check_Signal(int id, int window, int mode) {
    if (!Window(window)) return 0;
    TraceLine(Format("COM:%d ID:%2d P:%2d---", m_ComPort, id, window).c_str(), "RUV_Check_Signal");
    unsigned char block[kStateBlock] = {};
    if (!RUV_CheckState(id, block)) return 0;
    if (mode == 0) return (block[window] & 0x40) ? 0 : 1;
    // With mask 0x31, window 0 has 0x10 and 0x01 set and gives -1, window 1 has 0x20 without 0x02
    // and gives 1, and window 2 lacks 0x40 and gives 0.
    const unsigned char mask = block[3];
    if (!(mask & (0x10 << window))) return 0;
    return (mask & (1 << window)) ? -1 : 1;
}

int CCOM::RUV_GetAudioBoardState(int id, unsigned char* out) {
    if (id < 0 || id > 15 || !out) return 0;
    TraceLine(Format("COM:%d ID:%d------", m_ComPort, id).c_str(), "RUV_GetAudioBoardState");
    // Nothing is sent here: sub-style 4 yields 0xCC, whose top bit makes m_AudioBit7A 1. Outside
    // 1-6 *out keeps the caller's value and the bit is taken from that, so *out must be
    // initialised.
    if (m_SendState == 1 && Family(m_Style[id]) == 13) {
        static const unsigned char kBySubStyle[7] = {0, 0x04, 0x28, 0x14, 0xCC, 0x84, 0xDC};
        if (m_SubStyle[id] >= 1 && m_SubStyle[id] <= 6) *out = kBySubStyle[m_SubStyle[id]];
        m_AudioBit7A[id] = (*out >> 7) & 1;
        return 1;
    }
    const auto frame = Frame(id, ctrl_zol::kGroupExtended, {0x6D}, 0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    const int want = m_BoardClass[id] == 2 ? 13 : 7;
    unsigned char reply[13] = {};
    const bool got = ReadDataEx(reinterpret_cast<char*>(reply), want) == want;
    const unsigned char zeros[5] = {0, 0, 0, 0, 0};
    if (got && IsGroupBHead(reply, id)) {
        *out = reply[6];
        m_AudioBit7A[id] = (reply[6] >> 7) & 1;
        TraceLine(Format("-----%x %x %x %x %x %x %x", reply[0], reply[1], reply[2], reply[3], reply[4],
                         reply[5], reply[6])
                      .c_str(),
                  "RUV_GetAudioBoardState OK");
        // Class 0 gets five zero bytes after the exchange, on this path and on the failed one; a
        // new exit after the query has to keep that.
        if (m_BoardClass[id] == 0) SendData(zeros, 5);
        return 1;
    }
    TraceLine(Format("%d %d %d %d %d", reply[0], reply[1], reply[2], reply[3], reply[4]).c_str(),
              "RUV_GetAudioBoardState ERROR");
    if (m_BoardClass[id] == 0) SendData(zeros, 5);
    return 0;
}

// *length is the buffer's capacity on entry and the number of bytes read on return. It is
// rewritten only after a fitting block was announced; earlier failures leave the capacity in it.
int CCOM::RUV_GetRUVInfo(int id, unsigned char* buffer, int* length) {
    if (id < 0 || id > 15 || !buffer || !length) return 0;
    const std::string prefix = Format("COM:%d ID:%d------", m_ComPort, id);
    const int capacity = *length;
    const auto frame = Frame(id, ctrl_zol::kGroupExtended, {0x6E}, 0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    unsigned char head[8] = {};
    if (ReadDataEx(reinterpret_cast<char*>(head), 8) == 8 && IsGroupBHead(head, id)) {
        // Low byte first: 0x34 and 0x01 announce 0x0134 = 308 bytes.
        const int announced = head[6] | (head[7] << 8);
        // The block must fit the caller's buffer; a longer one stays unread (the next send drops it).
        if (announced != 0 && announced <= capacity) {
            const int got = ReadDataEx(reinterpret_cast<char*>(buffer), announced);
            *length = got;
            // Any positive count is a success, even one below the announced length, so *length
            // tells how much of the buffer is filled.
            if (got > 0) {
                TraceLine(prefix.c_str(), "Read Data OK");
                SleepMs(200);
                return 1;
            }
        }
    }
    TraceLine(prefix.c_str(), "Read Data error");
    return 0;
}

// A result of 1 does not promise a text: families without this query, and most short replies, give
// 1 with an empty out. The buffer needs 20 bytes for families 8, 9 and 11, and 40 for 13 and 14.
int CCOM::PLOX_Get_BIOSVersion(int id, unsigned char* out) {
    if (!out) return 0;
    if (!ModuleId(id)) {
        out[0] = 0;
        return 0;
    }
    TraceLine(IdPrefix(m_ComPort, id).c_str(), "PLOX_Get_BIOSVersion");
    const int family = Family(m_Style[id]);
    const bool plox = family == 8 || family == 9 || family == 11;
    if (!plox && family != 13 && family != 14) {
        out[0] = 0;
        return 1;
    }
    const auto frame = Frame(id, ctrl_zol::kGroupExtended, {0xFF}, 0);
    char text[kBiosTextLong] = {};
    char ack[5] = {};
    // Clears the text before each read, so a shorter second reply cannot end in characters of the
    // first.
    auto ask = [&](int want) {
        SendData(frame.data(), static_cast<int>(frame.size()));
        std::memset(text, 0, sizeof text);
        return ReadDataEx_T(text, want, kReadPolls);
    };
    if (plox) {
        int got = ask(kBiosTextPlox);
        if (got == 0) {
            out[0] = 0;
            return 0;
        }
        std::memcpy(out, text, kBiosTextPlox - 1);
        out[kBiosTextPlox - 1] = 0;
        // These boards follow the text with a five-byte acknowledgement. It is read here, or it
        // would stay on the port ahead of the next reply.
        if (out[1] == '4' || out[1] == '5') {
            m_BoardClass[id] = out[1] == '4' ? 1 : 2;
            const bool acked =
                ReadDataEx(ack, 5) == 5 && ctrl_zol::IsAckMark(reinterpret_cast<uint8_t*>(ack), 4);
            // The whole request is repeated once, text included. A second failure empties out and
            // gives 0, but m_BoardClass keeps the value set above.
            if (!acked) {
                got = ask(kBiosTextPlox);
                if (got == 0 || ReadDataEx(ack, 5) != 5 ||
                    !ctrl_zol::IsAckMark(reinterpret_cast<uint8_t*>(ack), 4)) {
                    out[0] = 0;
                    return 0;
                }
                std::memcpy(out, text, kBiosTextPlox - 1);
            }
        }
        if (got < kBiosTextPlox) out[0] = 0;
        return 1;
    }
    const int got = ask(kBiosTextLong);
    if (got == 0) {
        out[0] = 0;
        return 0;
    }
    // Family 13 may send fewer than 40 bytes and keeps what came; family 14 must deliver all 40.
    if (family == 13 || got == kBiosTextLong) {
        std::memcpy(out, text, kBiosTextLong - 1);
        out[kBiosTextLong - 1] = 0;
    } else {
        out[0] = 0;
    }
    // Looks at text and not at out, so the class is set even when a short reply left out empty.
    // The five bytes read next are not checked.
    if (text[1] == '5') {
        m_BoardClass[id] = 2;
        ReadDataEx(ack, 5);
    }
    return 1;
}

// A missing acknowledgement counts as busy and gives 1.
int CCOM::RUV_CekBusy(int id) {
    if (id < 0 || id > 15) return 0;
    TraceLine(Format("COM:%d ID:%2d ---%d", m_ComPort, id, 1).c_str(), "RUV_CekBusy");
    // While m_SendState is set, Check_BusyReturn succeeds without reading; this zero then makes
    // the result 0 instead of the status of an earlier command.
    m_AckStatus = 0;
    const auto frame = Frame(id, ctrl_zol::kGroupAckControl, {0x01}, 0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (!Check_BusyReturn()) return 1;
    return m_AckStatus != 0 ? 1 : 0;
}

// Both arrays hold four raw bytes, not text. They go into the frame for a read as well, so they
// must be readable on every call.
char CCOM::PLOX_RWC2IP(int id, char rw, char* ip, char* mask) {
    if (id < 0 || id > 15 || !ip || !mask) return 0;
    auto u = [](char c) { return static_cast<uint8_t>(c); };
    const auto frame = Frame(
        id, ctrl_zol::kGroupExtended,
        {0x1C, u(rw), u(ip[0]), u(ip[1]), u(ip[2]), u(ip[3]), u(mask[0]), u(mask[1]), u(mask[2]), u(mask[3])},
        0);
    SendData(frame.data(), static_cast<int>(frame.size()));
    // The eight data bytes come ahead of the acknowledgement and must be taken first, or
    // Check_Return would fill its buffer with them and run into its time-out. A short read leaves
    // ip and mask as they were.
    if (rw == 1) {
        char reply[8];
        if (ReadDataEx(reply, 8) == 8) {
            std::memcpy(ip, reply, 4);
            std::memcpy(mask, reply + 4, 4);
        }
    }
    TraceLine(Format("COM:%d ID:%2d ---ip:%d.%d.%d.%d subnetmask:%d.%d.%d.%d  ", m_ComPort, id, u(ip[0]),
                     u(ip[1]), u(ip[2]), u(ip[3]), u(mask[0]), u(mask[1]), u(mask[2]), u(mask[3]))
                  .c_str(),
              "PLOX_RWC2IP");
    return static_cast<char>(Check_Return(m_Style[id]));
}
