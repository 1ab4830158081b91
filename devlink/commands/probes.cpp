// Module probes: the per-ID style probe, the master identify, the module checks and the SAA7115 register
// write.
#include <cstdio>
#include <cstring>

#include "../serial_link.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"

using ctrl_zol::BuildCommandFrame;
using ctrl_zol::FrameAddress;
using ctrl_zol::IsAckMark;
using ctrl_zol::TraceLinef;
using ctrl_zol::ValidProbeAnswer;
using ctrl_zol::port::SleepMs;

namespace {

// Asks modules for their identity or state and records the answers for other commands, such as the
// style that decides which frames a board gets. Each probe sets the expected reply length on
// m_DataSocket before it sends. The identify probes then split by link: serial replies are read
// into a local buffer, replies on other links go through Check_Return or ReadDataEx. A reply
// counts only once its marks or complement bytes fit, and several probes ask again when it does
// not arrive properly.
constexpr int kProbeReplyLength = 13;

// A reply frame 55 AA A ~A N ~N with any address.
bool ValidStateFrame(const unsigned char* r) {
    // A byte and its complement add up to FF, as 3A and C5 do, so a damaged address or length byte
    // makes the test fail.
    return r[0] == 0x55 && r[1] == 0xAA && ((r[2] + r[3]) & 0xFF) == 0xFF && ((r[4] + r[5]) & 0xFF) == 0xFF;
}

// The master's serial answer: ID, style, 00 FF 5A A5, status.
bool MasterAcknowledged(const unsigned char* r) {
    // The mark starts after the ID and style bytes, hence the offset of 2.
    return IsAckMark(r + 2, 4);
}

} // namespace

int CZOL_Net::ZOL_device(int ID) {
    // 255 is the failure value of this probe; any other result is a style.
    if (ID < 0 || ID > 14) return 255;
    char label[128];
    FormatLabel(label, sizeof label, ID);
    SendTraceLine(label, "ZOL_device");
    TraceLinef("ZOL_device Id %d", ID);
    const unsigned char address = FrameAddress(ID, ctrl_zol::kGroupProbe);
    // The repeat sends one more 00 after the same 7 bytes.
    const unsigned char probe[8] = {0x55, 0xAA, address, static_cast<unsigned char>(~address),
                                    0x00, 0xFF, 0x00,    0x00};
    m_DataSocket.SetReplyType(kReceiveFixed, kProbeReplyLength);
    SendData(probe, 7);

    if (m_LinkMode != kLinkSerial) return Check_Return(kReplyProbe, ID << 4, 10000);

    // Two bits of m_TSLMode select the timing. With both set the wait is 150 ms, without bit 0 it
    // is 80 ms. With bit 0 alone there is no fixed wait, because ReadStyleEx does its own polling.
    const bool tsl = (m_TSLMode & 0x01) != 0;
    const bool tslOnly = tsl && !(m_TSLMode & 0x80);
    if (tsl && (m_TSLMode & 0x80))
        SleepMs(150);
    else if (!tslOnly)
        SleepMs(80);

    unsigned char r[kProbeReplyLength];
    // The FF filling lets later tests tell a silent line from a bad answer: r[0] still being FF is
    // taken as no reply.
    std::memset(r, 0xFF, sizeof r);
    const int got = tslOnly ? ReadStyleEx(r, kProbeReplyLength, 36) : ReadData(r, kProbeReplyLength);
    TraceLinef("%x %x %x %x %x %x %x %x %x %x %x %x %x", r[0], r[1], r[2], r[3], r[4], r[5], r[6], r[7], r[8],
               r[9], r[10], r[11], r[12]);
    if (ValidProbeAnswer(r, address)) {
        m_Style[ID] = r[6];
        TraceLinef("ZOL_device Id %d OK", ID);
        SleepMs(50);
        return r[6];
    }
    // A second attempt is made only if some bytes arrived, so a silent ID costs no further time.
    // It comes after 2 s and allows 200 empty polls instead of 36.
    if (got > 0 && tslOnly) {
        TraceLinef("ZOL_device Id %d again", ID);
        SleepMs(2000);
        SendData(probe, 8);
        std::memset(r, 0xFF, sizeof r);
        ReadStyleEx(r, kProbeReplyLength, 200);
        if (ValidProbeAnswer(r, address)) {
            m_Style[ID] = r[6];
            return r[6];
        }
        return 255;
    }
    // The same idea for the other serial modes: a first byte other than FF shows that something
    // answered, and the probe is repeated once.
    if (r[0] != 0xFF && !tslOnly) {
        SendData(probe, 8);
        SleepMs(80);
        std::memset(r, 0xFF, sizeof r);
        ReadData(r, kProbeReplyLength);
        if (ValidProbeAnswer(r, address)) return r[6];
    }
    return 255;
}

int CZOL_Net::PLOX_Device(unsigned char* out, unsigned char mode) {
    char label[128];
    FormatLabel(label, sizeof label, 255);
    SendTraceLine(label, "PLOX_Device");
    m_DataSocket.SetReplyType(kReceiveFixed, 7);
    SendData(ctrl_zol::kMasterIdentifyFrame, sizeof ctrl_zol::kMasterIdentifyFrame);

    if (m_LinkMode != kLinkSerial) {
        // On these links the ID and style are taken from m_ReadData, and out is written only after
        // a successful check.
        if (!Check_Return(kReplyPloxDevice, 240, 10000)) return 0;
        if (out) {
            out[0] = m_ReadData[0];
            out[1] = m_ReadData[1];
        }
        return 1;
    }

    unsigned char r[7];
    auto dump = [&] {
        TraceLinef("PLOX_Device Id %d Style %d %x %x %x %x %x", r[0], r[1], r[2], r[3], r[4], r[5], r[6]);
    };
    // Refills the buffer with FF before every read, so bytes of an earlier attempt cannot pass for
    // a new answer.
    auto ask = [&](int flag) {
        std::memset(r, 0xFF, sizeof r);
        return ReadSerialReply(r, 7, mode, flag);
    };
    // Only a read result of -1 starts the repeats. The request can then go out twice more, the
    // last time only if the second answer lacks the master's mark.
    if (ask(1) == -1) {
        dump();
        TraceLinef("PLOX_Device --------------------------------------------------- again ");
        SleepMs(100);
        SendData(ctrl_zol::kMasterIdentifyFrame, sizeof ctrl_zol::kMasterIdentifyFrame);
        ask(0);
        if (!MasterAcknowledged(r)) {
            TraceLinef("PLOX_Device --------------------------------------------------- again ");
            SleepMs(100);
            SendData(ctrl_zol::kMasterIdentifyFrame, sizeof ctrl_zol::kMasterIdentifyFrame);
            ask(0);
            dump();
        }
    }
    // On the serial link out is filled even when the call goes on to fail, with FF for bytes that
    // never came, so the return value has to be tested first.
    if (out) {
        out[0] = r[0];
        out[1] = r[1];
    }
    dump();
    // Styles 17 and 18 with an ID up to 14 are accepted on those two bytes alone, without the
    // acknowledgement mark.
    const bool newBoard = r[0] <= 14 && (r[1] == 17 || r[1] == 18);
    if (!MasterAcknowledged(r) && !newBoard) return 0;
    // The bound keeps an unanswered ID of FF from being used as an index.
    if (r[0] <= 15) m_IsIPBoard[r[0]] = 1;
    return 1;
}

// A shorter form of PLOX_Device: it asks once, has no repeats and does not mark the board in
// m_IsIPBoard. Without the mark it accepts only style 17.
int CZOL_Net::Master_Device(unsigned char* out) {
    char label[128];
    FormatLabel(label, sizeof label, 255);
    SendTraceLine(label, "Master_Device");
    m_DataSocket.SetReplyType(kReceiveFixed, 2);
    SendData(ctrl_zol::kMasterIdentifyFrame, sizeof ctrl_zol::kMasterIdentifyFrame);

    if (m_LinkMode != kLinkSerial) {
        unsigned char reply[2];
        if (!ReadDataEx(reply, 2, 15, 2000)) return 0;
        if (out) {
            out[0] = m_ReadData[0];
            out[1] = m_ReadData[1];
        }
        return 1;
    }
    unsigned char r[7];
    std::memset(r, 0xFF, sizeof r);
    ReadSerialReply(r, 7, 0, 0);
    if (out) {
        out[0] = r[0];
        out[1] = r[1];
    }
    TraceLinef("PLOX_Device Id %d Style %d ", r[0], r[1]);
    return ((r[0] <= 14 && r[1] == 17) || MasterAcknowledged(r)) ? 1 : 0;
}

// Gathers a reply that may arrive in pieces, looking every 10 ms. While m_SendState is set it
// returns 1 and leaves the buffer alone.
int CZOL_Net::ReadStyleEx(unsigned char* buffer, int length, int polls) {
    if (m_SendState) return 1;
    if (m_LinkMode != kLinkSerial || !buffer) return 0;
    const int want = length < 0 ? 0 : (length > kReplyBufSize ? kReplyBufSize : length);
    int held = 0;
    int idle = 0;
    for (;;) {
        SleepMs(10);
        const int got = held < want ? ReadData(buffer + held, want - held) : 0;
        if (got > 0) {
            held += got;
            // Each arrival restarts the count, so polls limits the silence between pieces and not
            // the total time.
            idle = 0;
            unsigned char h[12];
            std::memset(h, 0, sizeof h);
            std::memcpy(h, buffer, static_cast<std::size_t>(held < 12 ? held : 12));
            TraceLinef(
                "****************************************ReadStyleEx Getlength %d %x %x %x %x %x %x %x %x %x "
                "%x %x %x",
                held, h[0], h[1], h[2], h[3], h[4], h[5], h[6], h[7], h[8], h[9], h[10], h[11]);
            if (held >= want) {
                m_ReadFileReturnlen = want;
                return want;
            }
            continue;
        }
        // With polls at 36 the 37th empty look in a row gives up, after about 370 ms. The number
        // of bytes held so far is returned, so a partial reply can be told from none.
        if (++idle > polls) {
            constexpr const char* kText = "***************ReadStyleEx Time Out**************";
            SendTraceLine("", kText);
            m_CommandName = "ReadStyleEx Time Out";
            TraceData(0, kText, 0, nullptr, 0);
            return held;
        }
    }
}

int CZOL_Net::NewCheckModule(int ID, unsigned char subID, int) {
    TraceLinef("NewCheckModule ID %d:subid %d ", ID, subID);
    char label[64];
    std::snprintf(label, sizeof label, "ID%2d --", ID);
    SendTraceLine(label, "NewCheckModule ");
    // The ID is tested before m_Style is read. Style 20 gets the sixth byte with subID, other
    // boards a frame of five data bytes.
    const bool style20 = ID >= 0 && ID < 16 && m_Style[ID] == 20;
    const unsigned char data[6] = {0x10, 0x04, 0x00, 0x00, 0x00, subID};
    const auto frame =
        BuildCommandFrame(FrameAddress(ID, ctrl_zol::kGroupExtended), data, style20 ? 6 : 5, 0);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    // The reply is a four-byte mark and one value. A result of 0 can mean a failed exchange or a
    // value of 0.
    if (!ReadDataEx(m_ReadData, 5, ID, 200) || !IsAckMark(m_ReadData, 4)) return 0;
    return m_ReadData[4];
}

bool CZOL_Net::NewCheckZOL8000Module(int ID, unsigned char* out, unsigned char, int polls) {
    // Reports success without asking, and out is not written in that case.
    if (m_SendState) return true;
    if (ID < 0 || ID > 14) return false;
    char name[64];
    std::snprintf(name, sizeof name, "NewCheckZOL8000Module Id %d", ID << 4);
    m_CommandName = name;
    char label[128];
    FormatLabel(label, sizeof label, ID);
    SendTraceLine(label, "NewCheckZOL8000Module");
    TraceLinef("---------------------------------------NewCheckZOL8000Module ID%d ", ID);

    const BYTE style = m_Style[ID];
    // The state is the seventh byte of the reply, so even the short form of 7 bytes just contains
    // it.
    const int length =
        (m_BoardClass[ID] == 2 || (style >= 17 && style <= 20) || (style & 0x7F) == 15) ? 13 : 7;
    const unsigned char data[1] = {0x6D};
    const auto frame = BuildCommandFrame(FrameAddress(ID, ctrl_zol::kGroupExtended), data, 1, 0);
    auto ask = [&] {
        m_DataSocket.SetReplyType(kReceiveFixed, length);
        SendData(frame.data(), static_cast<int>(frame.size()));
        return ReadDataEx(m_ReadData, length, ID, polls) > 0;
    };
    auto traceBytes = [&](const char* text) {
        char line[160];
        std::snprintf(line, sizeof line, "%s %d %d %d %d %d", text, m_ReadData[0], m_ReadData[1],
                      m_ReadData[2], m_ReadData[3], m_ReadData[4]);
        SendTraceLine(label, line);
    };
    // Keeps the top two bits of the state as separate flags: 0x80 sets m_AudioBit7A and clears
    // m_AudioBit6, 0xC0 sets both.
    auto store = [&] {
        const BYTE state = m_ReadData[6];
        if (out) *out = state;
        m_AudioStateKnown[ID] = 1;
        m_AudioBit7A[ID] = (state >> 7) & 1;
        m_AudioBit6[ID] = (state >> 6) & 1;
        return state;
    };

    // A malformed first reply ends the check at once. Only a missing reply leads to the second
    // request below.
    if (ask()) {
        if (!ValidStateFrame(m_ReadData)) return false;
        traceBytes("NewCheckZOL8000Module OK");
        const BYTE state = store();
        TraceLinef("---------------------------------------NewCheckZOL8000Module ID%d  %s", ID,
                   state ? "OK" : "Error");
        return true;
    }
    m_DataSocket.SetReplyType(kReceiveFixed, length);
    TraceLinef("NewCheckZOL8000Module ID%d ", ID);
    SendData(frame.data(), static_cast<int>(frame.size()));
    if (ReadDataEx(m_ReadData, length, ID, polls) <= 0) return false;
    if (!ValidStateFrame(m_ReadData)) {
        traceBytes("NewCheckZOL8000Module ERROR");
        return false;
    }
    traceBytes("Re RUV_GetAudioBoardState OK");
    store();
    return true;
}

// Writes one register through a group chosen by the caller, so the same call reaches whatever that
// group addresses. Success depends on an acknowledgement, for which Check_Return is given 20000.
int CZOL_Net::SAA7115_Reg(unsigned char ID, unsigned char group, unsigned char reg, unsigned char value) {
    char label[128];
    FormatLabel(label, sizeof label, ID);
    SendTraceLine(label, "SAA7115_Reg");
    const unsigned char data[2] = {reg, value};
    const auto frame = BuildCommandFrame(FrameAddress(ID, group), data, 2, 0);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, ID, 20000);
}
