// Module settings and status queries: EEPROM defaults, frame store, clock phase, frame lock,
// underscan, auto-scan, DVI mode, the OSD top board, state block, signal checks, GPIO, clock size.
#include "command_helpers.h"
#include "ctrl_zol/czol_net.h"

#include <cstring>

using namespace ctrl_zol;
using namespace ctrl_zol::commands;

namespace {

constexpr int kSettingWaitMs = 10000;

// The count is tested first so that bytes 0 to 5 are present before they are read. Address and
// length must each add up to 0xFF with the byte after them, as 0x12 and 0xED do.
bool HeaderValid(const uint8_t* r, int count, int id, int group) {
    return count >= 6 && r[0] == 0x55 && r[1] == 0xAA && r[2] == FrameAddress(id, group) &&
           static_cast<uint8_t>(r[2] + r[3]) == 0xFF && static_cast<uint8_t>(r[4] + r[5]) == 0xFF;
}

// A chip read through the parameter block counts when the module answered with a status other
// than error or refusal.
bool ReadOk(int result) {
    // Masking the low byte makes -1 and 255 count alike as a refusal.
    return result != 0 && (result & 0xFF) != 0xFF;
}

// Setting frame of group 0xF with its acknowledgement.
int SettingFrame(CZOL_Net& net, int id, std::initializer_list<uint8_t> data) {
    // The frame is sent with SendAcked, so the setting functions below return its result
    // unchanged.
    return SendAcked(net, Frame(id, kGroupExtended, data, 0), id, kSettingWaitMs);
}

} // namespace

// A flag of 1 changes the stored style to 20 before the frame is chosen. The change outlasts this
// call and affects later commands to the same id. Styles 17 and 20 send the sid after the code;
// others send the code alone.
int CZOL_Net::RUV_SetEEPROM_SetDefault(int id, int sid, unsigned char flag) {
    if (id < 0 || id > 15) return 0;
    const std::string name = Format("RUV_SetEEPROM_SetDefault Id %d Sid %d ", id, sid);
    m_CommandName = name;
    TraceLinef("%s", name.c_str());
    TraceLine(*this, Format("COM:%d ID:%2d ---", m_ComPort, id), "RUV_SetEEPROM_SetDefault");
    if (flag == 1) m_Style[id] = 20;
    if (m_Style[id] == 17 || m_Style[id] == 20)
        return SettingFrame(*this, id, {0x75, static_cast<uint8_t>(sid)});
    return SettingFrame(*this, id, {0x75});
}

int CZOL_Net::RUV_OSD_TopBoard_FPGA(int id, char address, char value, unsigned char) {
    TraceLine(*this,
              Format("IP:%s ID%2d  add:%x val:%.2x---", m_IP.c_str(), id, HexOf(address), HexOf(value)),
              "RUV_OSD_TopBoard");
    const auto frame =
        Frame(id, kGroupExtended, {0x77, static_cast<uint8_t>(address), static_cast<uint8_t>(value)}, 0);
    // Id 255 does not wait for an acknowledgement, so the 1 returned here does not show that a
    // module accepted the value.
    if (id == 255) {
        SendAnnounced(*this, frame);
        return 1;
    }
    return SendAcked(*this, frame, id, kSettingWaitMs);
}

int CZOL_Net::RUV_FrameMemByPass(int id, unsigned char mode) {
    uint8_t x = 0, y = 0;
    const char* prefix = nullptr;
    // An unknown mode ends the call before anything is sent.
    if (!FrameMemByPassMode(mode, x, y, prefix)) return 0;
    // The prefix serves as the format string, so each one that FrameMemByPassMode supplies must
    // take the port and the id, in that order.
    TraceLine(*this, Format(prefix, m_ComPort, id), "RUV_FrameMemByPass");
    return SettingFrame(*this, id, {0x67, x, y});
}

int CZOL_Net::RUV_DCLKShift(int id, char shift, unsigned char) {
    // A negative shift goes out in two's complement: -1 becomes 0xFF.
    return SettingFrame(*this, id, {0x68, static_cast<uint8_t>(shift)});
}

// The line number takes two bytes, low byte first: 1080, or 0x0438, is sent as 0x38 0x04. Bits
// above the sixteenth are dropped.
int CZOL_Net::RUV_FrameLock(int id, char on, int line) {
    return SettingFrame(*this, id,
                        {0x79, 0x00, static_cast<uint8_t>(on), static_cast<uint8_t>(line & 0xFF),
                         static_cast<uint8_t>((line >> 8) & 0xFF)});
}

int CZOL_Net::RUV_Adj_Underscan(int id, int P, char l, char t, char w, char h, char sw, unsigned char) {
    TraceLine(*this,
              Format("IP:%s ID%2d --- l:%d,  t:%d,  w:%d,  h:%d,  sw:%d", m_IP.c_str(), id, l, t, w, h, sw),
              "RUV_Adj_Underscan");
    // Each value gets one byte, so an l of -3 is sent as 0xFD and only the low byte of P is kept.
    return SettingFrame(*this, id,
                        {0x7A, static_cast<uint8_t>(P), static_cast<uint8_t>(l), static_cast<uint8_t>(t),
                         static_cast<uint8_t>(w), static_cast<uint8_t>(h), static_cast<uint8_t>(sw)});
}

int CZOL_Net::RUV_Monitor_AutoScan(int id, char on) {
    return SettingFrame(*this, id, {0x73, static_cast<uint8_t>(on)});
}

int CZOL_Net::RUV_Set_DVIAnalog(int id, char mode) {
    TraceLine(*this, IdLabel(*this, id), "RUV_Set_DVIAnalog");
    return SettingFrame(*this, id, {0x70, static_cast<uint8_t>(mode)});
}

// Asks for the state block and copies it without its six header bytes. The caller's block needs 28
// bytes when the style without its top bit is 15, and 12 otherwise. It is written only after a
// valid reply.
int CZOL_Net::RUV_CheckState(int id, unsigned char* block, unsigned char) {
    if (id < 0 || id > 14 || block == nullptr) return 0;
    TraceLine(*this, IdLabel(*this, id), "RUV_CheckState");
    const bool ruv8004 = (m_Style[id] & 0x7F) == 15;
    int length = m_BoardClass[id] == 2 ? 24 : 18;
    // This comes after the board class choice and overrides it. The result, 40, is also the size
    // of the reply buffer below.
    if (ruv8004) length = 40;
    const int blockSize = ruv8004 ? 28 : 12;

    const auto frame = Frame(id, kGroupExtended, {0x69}, 0);
    m_DataSocket.SetReplyType(0, length);
    SendData(frame.data(), static_cast<int>(frame.size()));
    uint8_t reply[40] = {};
    const int got = ReadReply(*this, reply, length, id, 2000);
    const std::string bytes = Format("%d %d %d %d %d ", reply[0], reply[1], reply[2], reply[3], reply[4]);
    // The test asks for the header and the block, 34 or 18 bytes, and not for the full length
    // requested. The reply is checked against kGroupQuery although the request goes out in
    // kGroupExtended.
    if (got >= 6 + blockSize && HeaderValid(reply, got, id, kGroupQuery)) {
        TraceLine(*this, bytes, "RUV_CheckState OK");
        std::memcpy(block, reply + 6, static_cast<size_t>(blockSize));
        return 1;
    }
    TraceLine(*this, bytes, "RUV_CheckState ERROR");
    return 0;
}

// Gets its answer from RUV_CheckState, so the same ids are refused. Mode 0 looks at one byte for
// each process, while other modes use two bits of byte 3.
char CZOL_Net::RUV_Check_Signal(int id, int process, char mode, unsigned char) {
    if (id < 0 || id > 14 || process < 0 || process > 3) return 0;
    TraceLine(*this, Format("IP:%s ID%2d process:%d ---", m_IP.c_str(), id, process), "RUV_Check_Signal");
    // Sized for the larger of the two blocks that RUV_CheckState can copy.
    uint8_t state[28] = {};
    if (!RUV_CheckState(id, state, 0)) return m_SendState ? 1 : 0; // an unanswered query is no signal
    // The bit is inverted: a set 0x40 gives 0 and a clear one gives 1.
    if (mode == 0) return (state[process] & 0x40) == 0 ? 1 : 0;
    const uint8_t s = state[3];
    // The high half of the byte decides whether the result is nonzero, and the low half decides
    // which value it takes. For process 2, 0x40 returns 1, 0x44 returns 0xFF as a char, and 0x04
    // returns 0.
    if ((s & (0x10 << process)) == 0) return 0;
    return (s & (1 << process)) ? static_cast<char>(0xFF) : 1;
}

// Fills four type bytes by one of two routes: a chip read for family 15 with newer BIOS versions,
// or a query frame for the rest. What types holds after a 0 depends on the cause: refused styles
// and silence leave it unchanged, while a failed chip read or a malformed reply sets the four
// bytes to 0x10.
int CZOL_Net::RUV_Check_SignalType(int id, unsigned char* types, unsigned char style20Byte) {
    if (id < 0 || id > 14 || types == nullptr) return 0;
    const uint8_t style = m_Style[id];
    // Dropping the top bit lets the family tests match a style with or without it; the tests for
    // 17 and 20 use the full value.
    const uint8_t family = style & 0x7F;
    if (family == 8 || family == 9 || family == 11 || family == 19 || style == 17) return 0;
    if (style == 20 && m_BIOSver[id] < 0x20080101u) return 0;
    TraceLinef("RUV_Check_SignalType ID %d ", id);

    const auto simulatedTypes = [types] {
        const uint8_t simulated[4] = {64, 64, 1, 1};
        std::memcpy(types, simulated, 4);
    };
    const auto traceTypes = [types] {
        TraceLinef("RUV_Check_SignalType %x %x %x %x", types[0], types[1], types[2], types[3]);
    };

    if (family == 15 && m_BIOSver[id] > 0x20060206u) {
        char block[30] = {};
        // The read starts at offset 41, where RUV_GetGPIOStatus traces its ISignal bytes, and only
        // the first four of the 30 bytes are used.
        if (!ReadOk(RUV_8000_Parameter(id, 255, 1, 8, 41, 30, block, 0))) {
            std::memset(types, 0x10, 4);
            return 0;
        }
        if (m_SendState == 1)
            simulatedTypes();
        else
            std::memcpy(types, block, 4);
        return 1;
    }

    TraceLine(*this, IdLabel(*this, id), "RUV_Check_SignalType");
    std::vector<uint8_t> data = {0x1F, 0x1F, 0x1F, 0x1F};
    if (style == 20) data.push_back(style20Byte);
    const auto frame = Frame(id, kGroupQuery, data, 0x7C);

    const int length = SignalQueryReplyLength(*this, id);
    m_DataSocket.SetReplyType(0, length);
    SendData(frame.data(), static_cast<int>(frame.size()));
    // SignalQueryReplyLength must not return more than 17, the size of this buffer.
    uint8_t reply[17] = {};
    const int got = m_SendState ? 0 : ReadReply(*this, reply, length, id, 3000);
    if (got <= 0) {
        if (m_SendState == 1) {
            simulatedTypes();
            return 1;
        }
        traceTypes();
        return 0;
    }
    if (got < 10 || !HeaderValid(reply, got, id, kGroupQuery)) {
        std::memset(types, 0x10, 4);
        return 0;
    }
    std::memcpy(types, reply + 6, 4);
    traceTypes();
    // Only a valid query reply updates the stored types; the chip read and the simulated values
    // leave them as they were.
    std::memcpy(m_SignalTypes[id], types, 4);
    return 1;
}

// Both routes deliver the byte at offset 72. The first reads it alone, and the second reads 243
// bytes from offset 0 and traces several others. Styles or versions that fit neither route return
// 0 with *flag unchanged.
int CZOL_Net::RUV_GetGPIOStatus(int id, unsigned char* flag, unsigned char) {
    if (id < 0 || id > 14 || flag == nullptr) return 0;
    const uint8_t style = m_Style[id];
    if ((style & 0x7F) == 15 && m_BIOSver[id] > 0x20060206u) {
        // The read works on a local byte, so a failure leaves the caller's flag untouched.
        char value = static_cast<char>(*flag);
        if (!ReadOk(RUV_8000_Parameter(id, 255, 1, 8, 72, 1, &value, 0))) return 0;
        *flag = static_cast<uint8_t>(value);
        return 1;
    }
    if (style == 20 && m_BIOSver[id] > 0x20080501u) {
        char raw[243] = {};
        if (!ReadOk(RUV_8000_Parameter(id, 255, 1, 8, 0, sizeof raw, raw, 0))) return 0;
        const auto* g = reinterpret_cast<const uint8_t*>(raw);
        TraceLinef("struct ISignal[0] %x ISignal[1] %x ISignal[2] %x ISignal[3] %x ", g[41], g[42], g[43],
                   g[44]);
        TraceLinef("struct VideoStatus[0] %x VideoStatus[1] %x VideoStatus[2] %x VideoStatus[3] %x ", g[45],
                   g[46], g[47], g[48]);
        TraceLinef("struct GPIOInput %x  ", g[69]);
        TraceLinef("struct GPIOOutput %x ", g[57]);
        TraceLinef("struct flag %x ", g[72]);
        *flag = g[72];
        return 1;
    }
    return 0;
}

// Two reads are needed because the first byte gives the position of the sizes. The outputs are
// written only after both succeed.
int CZOL_Net::RUV_GetAnalogClockSize(int id, int* width, int* height, unsigned char) {
    if (width == nullptr || height == nullptr) return 0;
    char k = 0;
    if (!ReadOk(RUV_8000_Parameter(id, 0x38, 1, 6, 4, 1, &k, 0))) return 0;
    char size[8] = {};
    // A first byte of 0 gives address 5, and 3 gives 4 * 3 + 5 = 17.
    const auto address = static_cast<unsigned>(4 * static_cast<int>(k) + 5);
    if (!ReadOk(RUV_8000_Parameter(id, 0x38, 1, 6, address, sizeof size, size, 0))) return 0;
    // The unsigned view keeps bytes of 0x80 and above from being sign-extended when they are
    // combined.
    const auto* b = reinterpret_cast<const uint8_t*>(size);
    *width = static_cast<int>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24));
    *height = static_cast<int>(b[4] | (b[5] << 8) | (b[6] << 16) | (static_cast<uint32_t>(b[7]) << 24));
    return 1;
}

// The type picks the table and with it the index that matters: type 0 uses id and pos, type 1 only
// id, type 2 only pos. Types 0 and 2 keep the low byte of value, so 300 is stored as 44.
int CZOL_Net::RUV_Insidevari(int id, int pos, unsigned int type, int value) {
    switch (type) {
    case 0:
        if (id < 0 || id > 15 || pos < 0 || pos > 7) return 0;
        m_InsideBytes[id][pos] = static_cast<uint8_t>(value);
        break;
    case 1:
        if (id < 0 || id > 15) return 0;
        m_InsideInts[id] = value;
        break;
    case 2:
        if (pos < 0 || pos > 15) return 0;
        m_SourceMap[pos] = static_cast<uint8_t>(value);
        break;
    // An unknown type stores nothing but still returns 1.
    default:
        break;
    }
    return 1;
}
