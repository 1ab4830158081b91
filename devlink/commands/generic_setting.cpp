// RUV_ANY, the general setting command of the newer boards, and the small commands that share its frames.
#include <cstdio>
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/trace.h"

namespace {

// Builds short setting frames and waits for their acknowledgement. In RUV_ANY the type fixes how
// many bytes of `info` are sent, some types first rewrite those bytes to suit the board's style
// and firmware date, and the type also picks the wait. m_Style, m_BoardState and m_BIOSver must be
// filled before that call, because they select the layout. The remaining methods send fixed
// layouts, apart from RUV_Senddata, which passes on bytes that the caller has prepared.
constexpr unsigned char kSubRuvAny = 0x82;

// Compares all eight bits of both values, so a style of 17 with its high bit set does not match.
bool IsXYBoard(unsigned char style, unsigned char boardState) {
    return style == 17 && (boardState == 0x78 || boardState == 0x79);
}

} // namespace

int CZOL_Net::RUV_ANY(int ID, char type, unsigned char* info, unsigned char Sid) {
    const auto t = static_cast<unsigned char>(type);
    // ID 255 maps to slot 15, which keeps the style lookup in range. For IDs outside 0 to 14 the
    // board state, date and audio bit count as 0.
    const int slot = ID & 0x0F;
    const bool known = ID >= 0 && ID < 15;
    const unsigned char style = m_Style[slot];
    const unsigned char s7 = style & 0x7F;
    const unsigned char boardState = known ? m_BoardState[ID] : 0;
    const uint32_t bios = known ? m_BIOSver[ID] : 0;
    const int audioBit6 = known ? m_AudioBit6[ID] : 0;
    const bool xy = IsXYBoard(style, boardState);

    m_CommandName = "RUV_ANY";
    ctrl_zol::TraceLinef("RUV_ANY ID%d Sid%d type %d info[0] %d", ID, Sid, t, info ? info[0] : 0);

    // Payload: P bytes from `info` (after the type's rewriting), starting at `from`.
    int payload = 1;
    int from = 0;
    switch (t) {
    case 0:
        payload = xy ? 5 : 1;
        break;
    case 3:
        payload = style == 17 && !xy && bios > 0x20081201 ? 2 : 1;
        break;
    case 7:
        payload = 4;
        break;
    case 8:
    case 24:
        payload = 24;
        break;
    case 12:
        // The long form needs either style 15 with a recent enough date, or style 18 with audio
        // bit 6 set; otherwise 8 bytes are sent.
        if (bios >= 0x20061124 && s7 == 15)
            payload = 24;
        else if (audioBit6 == 1 && style == 18)
            payload = 24;
        else
            payload = 8;
        break;
    case 15:
        payload = style == 20 ? 1 : 4;
        break;
    case 16:
        payload = 0;
        break;
    case 22:
    case 42:
        payload = 2;
        break;
    case 25:
        payload = 9;
        break;
    case 26:
        payload = xy ? 1 : 2;
        break;
    case 35:
    case 46:
        payload = 3;
        break;
    case 37:
    case 39:
        payload = 4;
        break;
    case 38:
        payload = 19;
        break;
    case 41:
        // Board 0x79 gets info[1] and info[2]; other boards get info[0] alone.
        if (boardState == 0x79) {
            payload = 2;
            from = 1;
        }
        break;
    default:
        break;
    }
    if (payload > 0 && info == nullptr) return 0; // every type but 16 carries bytes of `info`

    // Rewriting in place: the bytes that are sent stand at the start of `info` afterwards.
    if (t == 7) {
        // The order depends on style and date. With info 1 2 3 4, style 19 and older style 17 send
        // 2 4; style 17 dated 0x20070501 sends 1 2 3 4, up to 0x20071001 it sends 2 4 3 and later
        // 2 4 3 1. Styles 18 and 20 send 1 2 4, and other styles send the bytes unchanged.
        const unsigned char i0 = info[0], i1 = info[1], i2 = info[2], i3 = info[3];
        unsigned char out[4] = {i0, i1, i2, i3};
        if (style == 19 || (style == 17 && bios < 0x20070501)) {
            payload = 2;
            out[0] = i1;
            out[1] = i3;
        } else if (style == 17 && bios == 0x20070501) {
            payload = 4;
        } else if (style == 17 && bios <= 0x20071001) {
            payload = 3;
            out[0] = i1;
            out[1] = i3;
            out[2] = i2;
        } else if (style == 17) {
            payload = 4;
            out[0] = i1;
            out[1] = i3;
            out[2] = i2;
            out[3] = i0;
        } else if (style == 18 || style == 20) {
            payload = 3;
            out[0] = i0;
            out[1] = i1;
            out[2] = i3;
        }
        // Overwrites the caller's buffer, so it must be filled anew before another call; reusing
        // it would reorder the bytes a second time.
        std::memcpy(info, out, static_cast<size_t>(payload));
    } else if (t == 20) {
        // Clears the two lowest bits except for styles 18 and 19: 0x47 becomes 0x44.
        if (style != 18 && style != 19) info[0] &= 0xFC;
    } else if (t == 26 && xy) {
        // Reduces the byte to the inverse of bit 5: 0x20 gives 0, and 0x00 gives 1.
        info[0] = (info[0] & 0x20) ? 0 : 1;
    }

    if (t == 12 && payload == 24 && !(bios >= 0x20061124 && s7 == 15))
        ctrl_zol::TraceLinef(
            "\r\nTSL Address Index [0]=%x [1]=%x [2]=%x [3]=%x [4]=%x [5]=%x [6]=%x [7]=%x [8]=%x "
            "[9]=%x [10]=%x [11]=%x [12]=%x [13]=%x [14]=%x [15]=%x",
            info[8], info[9], info[10], info[11], info[12], info[13], info[14], info[15], info[16], info[17],
            info[18], info[19], info[20], info[21], info[22], info[23]);
    if (t == 24)
        ctrl_zol::TraceLinef("RUV_ANY ID%d Sid%d type %d info[0] %d info[1] %d info[2] %d info[5] 0x%x", ID,
                             Sid, t, info[0], info[1], info[2], info[5]);

    // Type 16 has no payload, so its data is 82 10 and the sub-ID.
    const bool withSid = style == 19 || style == 20 || t == 16 || (style == 17 && t == 0);
    // Room for the two leading bytes, the longest payload of 24 and the sub-ID. A type with a
    // longer payload needs a larger array.
    unsigned char data[2 + 24 + 1];
    int n = 0;
    data[n++] = kSubRuvAny;
    data[n++] = t;
    for (int i = 0; i < payload; ++i)
        data[n++] = info[from + i];
    if (withSid) data[n++] = Sid;

    char label[160];
    std::snprintf(label, sizeof label, "IP:%s ID%2d type:%d onoff:%x---", m_IP.c_str(), ID, t,
                  n > 2 ? data[2] : 0);
    SendTraceLine(label, "RUV_ANY");

    const auto frame = ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(ID, ctrl_zol::kGroupExtended), data,
                                                   static_cast<size_t>(n), 0);
    const int size = static_cast<int>(frame.size());
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), size);
    // For ID 255 no acknowledgement is awaited, and 1 says only that the frame was handed to
    // SendData.
    if (ID == 255) return 1;

    // Sent a second time only when the first attempt fails. info[1] is read even if just one byte
    // was sent, so type 3 needs at least two bytes in `info`.
    if (t == 3 && info[1] == 2) {
        if (Check_Return(kReplyAck, ID, 10000) != 0) return 1;
        m_DataSocket.SetReplyType(kReceiveFixed, 5);
        SendData(frame.data(), size);
        return Check_Return(kReplyAck, ID, 10000);
    }
    if (t == 16) return Check_Return(kReplyAck, ID, 5000);
    // This type has by far the longest wait, 250 s. The three returns from 918 on pass the
    // Check_Return value through, while the last one reduces it to 0 or 1.
    if (t == 10) return Check_Return(kReplyAck, ID, 250000);
    if (t == 26) return Check_Return(kReplyAck, ID, 40000);
    return Check_Return(kReplyAck, ID, 30000) != 0 ? 1 : 0;
}

// The last parameter is unnamed and has no effect on the frame.
int CZOL_Net::RUV_IsCrop(int ID, char process, char onoff, unsigned char) {
    char label[160];
    std::snprintf(label, sizeof label, "IP:%s ID%2d process:%d onoff:%d---", m_IP.c_str(), ID, process,
                  onoff);
    SendTraceLine(label, "RUV_IsCrop");
    const unsigned char data[3] = {0x7F, static_cast<unsigned char>(process),
                                   static_cast<unsigned char>(onoff)};
    const auto frame =
        ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(ID, ctrl_zol::kGroupExtended), data, 3, 0);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, ID, 10000);
}

int CZOL_Net::RUV_IsCekReturn(int ID, char flag) {
    char label[160];
    std::snprintf(label, sizeof label, "IP:%s  ID:%2d ---%d", m_IP.c_str(), ID, flag);
    SendTraceLine(label, "RUV_IsCekReturn");
    const unsigned char data[2] = {0x00, static_cast<unsigned char>(flag)};
    // Goes out in the acknowledgement-control group, not in the extended group used by the other
    // frames here.
    const auto frame =
        ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(ID, ctrl_zol::kGroupAckControl), data, 2, 0);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, ID, 10000);
}

void CZOL_Net::RUV_Senddata(int, unsigned char* bytes, unsigned count) {
    // Adds no frame, sets no reply form and waits for nothing; the ID is ignored. The caller must
    // supply complete bytes and deal with any answer.
    SendData(bytes, static_cast<int>(count));
}
