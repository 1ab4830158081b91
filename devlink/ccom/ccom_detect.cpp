// CCOM probes and detection: identify, per-ID probe, switch boxes, echo check, the baud-rate search,
// the baud-rate change with its rollback, the RGBHV switch box and the sub-ID styles.
#include <cstdio>
#include <cstring>

#include "../commands/command_helpers.h"
#include "../serial_link.h"
#include "ctrl_zol/ccom.h"
#include "ctrl_zol/port/clock.h"

using ctrl_zol::port::kBaudTable;
using ctrl_zol::port::SleepMs;

namespace {

// Finds out which modules hang on a serial port and at which rate. PLOX_AutoDetectZOL opens the
// port at one table rate after another and asks for the connected board; if none answers, it scans
// the IDs one by one. Whatever is found fills m_Style, where 0xFF means unknown, and
// m_ConnectToPcID, which PLOX_SetBaudRate later uses to decide whether the port must change its
// rate too. Reply buffers are mostly preset to 0xFF, so a missing answer fails the checks.
constexpr int kSubIdStyleMax = 60;
constexpr int kIndex9600 = 6;

std::string Prefix(int port, int id) {
    return ctrl_zol::commands::Format("COM:%d ID:%2d ---", port, id);
}

} // namespace

// The reply holds ID, style and a four-byte acknowledge mark. ID and style are copied out even
// when the mark is wrong, so the caller must look at the result first.
int CCOM::PLOX_Device(unsigned char* out) {
    TraceLine("", "ZOL_device");
    SendData(ctrl_zol::kMasterIdentifyFrame, sizeof ctrl_zol::kMasterIdentifyFrame);
    unsigned char r[7];
    std::memset(r, 0xFF, sizeof r);
    ReadDeviceReply(r, 7);
    if (out) {
        out[0] = r[0];
        out[1] = r[1];
    }
    return ctrl_zol::IsAckMark(r + 2, 4) ? 1 : 0;
}

// Returns the style byte, or 255 for a bad ID, no answer or an invalid one. The value matches the
// 0xFF that marks an unknown style, so it can be stored directly.
int CCOM::ZOL_device(int id) {
    if (id < 0 || id > 14) return 255;
    TraceLine(Prefix(m_ComPort, id).c_str(), "ZOL_device");
    // The serial class asks with one data byte 00 (8 bytes); CZOL_Net sends the 7-byte form without data.
    const auto probe = ctrl_zol::commands::Frame(id, ctrl_zol::kGroupProbe, {0x00}, 0x00);
    SendData(probe.data(), static_cast<int>(probe.size()));
    SleepMs(80);
    unsigned char r[13];
    std::memset(r, 0xFF, sizeof r);
    ReadData(r, sizeof r);
    return ctrl_zol::ValidProbeAnswer(r, ctrl_zol::FrameAddress(id, ctrl_zol::kGroupProbe)) ? r[6] : 255;
}

namespace {

int BoxProbe(CCOM& c, unsigned char kind, int box, unsigned char mark) {
    const auto n = static_cast<unsigned char>(box);
    const unsigned char probe[6] = {0x33, 0xCC, kind, kind, n, static_cast<unsigned char>(~n)};
    c.SendData(probe, sizeof probe);
    SleepMs(30);
    unsigned char r[6];
    std::memset(r, 0xFF, sizeof r);
    c.ReadData(r, sizeof r);
    // Bytes travel with their complement: 0x01 and 0xFE add up to 0xFF. A silent box leaves 0xFF
    // twice, whose sum cut to a byte is 0xFE, and is rejected. The casts are needed because the
    // sum is formed as int.
    return (static_cast<unsigned char>(r[2] + r[3]) == 0xFF && r[4] == mark &&
            static_cast<unsigned char>(r[4] + r[5]) == 0xFF)
               ? 1
               : 0;
}

} // namespace

int CCOM::DVISwitcher_device(int box) {
    return BoxProbe(*this, 0x00, box, 0x00);
}

int CCOM::RS485Switcher_device(int box) {
    return BoxProbe(*this, 0x01, box, 0x01);
}

// The result is inverted compared with the other probes: 0 when the first two bytes come back as
// sent, 1 when they do not.
int CCOM::ZOL_Checkdevice() {
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "COM:%d", m_ComPort);
    TraceLine(prefix, "ZOL_Checkdevice");
    const unsigned char probe[3] = {0x13, 0x23, 0x00};
    SendData(probe, sizeof probe);
    SleepMs(60);
    unsigned char r[3];
    std::memset(r, 0xFF, sizeof r);
    ReadData(r, sizeof r);
    return (r[0] == 0x13 && r[1] == 0x23) ? 0 : 1;
}

void CCOM::ReadSubIdStyles(int id) {
    unsigned char list[1 + kSubIdStyleMax];
    std::memset(list, 0xFF, sizeof list);
    if (!PLOX_Get_SubIDStyle(id, list)) return;
    // The list is a length byte followed by pairs of ID and style. A length of 6 gives 3 pairs, of
    // which the second and third are read from list[3] to list[6].
    const int pairs = list[0] / 2;
    for (int k = 1; k < pairs; ++k) { // the first pair is the board itself
        const int sub = list[1 + 2 * k];
        // An ID above 15 is ignored, as it would index outside the styles in use.
        if (sub <= 15) m_Style[sub] = list[2 + 2 * k];
    }
}

// The sub-ID list is read first because it gives many styles in one exchange; only IDs still at
// 0xFF are then probed singly. That relies on m_Style having been reset when the port was opened.
void CCOM::ReadChain(int port, int id, int style, unsigned char* out) {
    m_ComPort = port;
    m_ConnectToPcID = id;
    out[0] = static_cast<unsigned char>(id);
    out[1] = static_cast<unsigned char>(style);
    m_Style[id] = static_cast<BYTE>(style);
    ReadSubIdStyles(id);
    for (int other = 0; other <= 14; ++other)
        if (m_Style[other] == 0xFF) m_Style[other] = static_cast<BYTE>(ZOL_device(other));
}

bool CCOM::ScanIds(int port, unsigned char* out, bool subIdBoardsEnd) {
    bool found = false;
    for (int id = 0; id <= 14; ++id) {
        const int style = ZOL_device(id);
        m_Style[id] = static_cast<BYTE>(style);
        // The style is recorded before this test, so scanning goes on to fill m_Style after the
        // first find. Boards with the top style bit set are not accepted as the connected one
        // unless subIdBoardsEnd is true.
        if (found || style == 0xFF || (!subIdBoardsEnd && (style & 0x80))) continue;
        found = true;
        m_ConnectToPcID = id;
        m_ComPort = port;
        out[0] = static_cast<unsigned char>(id);
        out[1] = static_cast<unsigned char>(style);
        if (style & 0x80) {
            ReadSubIdStyles(id);
            break;
        }
    }
    return found;
}

char CCOM::PLOX_AutoDetectZOL(int port, char* rateIndex, unsigned char* out) {
    // Lies outside the valid IDs, so no module counts as the connected one until the search finds
    // it.
    m_ConnectToPcID = 9999;
    // In this state the port is not touched: success is reported, and rateIndex and out keep their
    // values.
    if (m_SendState == 1) {
        m_bComOpen = 1;
        return 1;
    }
    unsigned char found[2] = {0xFF, 0xFF};
    auto report = [&](char result) {
        if (out) {
            out[0] = found[0];
            out[1] = found[1];
        }
        return result;
    };
    // Opens at a table rate with every style unknown; false (port closed) when it cannot be set up.
    auto reopen = [&](int index) {
        if (m_hComm.IsOpen()) PLOX_InsideCloseCom();
        if (!OpenPort(port, kBaudTable[index])) {
            m_bComOpen = 0;
            return false;
        }
        // Styles learnt at another rate are dropped, so each attempt starts with every ID unknown.
        std::memset(m_Style, 0xFF, sizeof m_Style);
        m_bComOpen = 1;
        found[0] = found[1] = 0xFF;
        return true;
    };

    // The search begins at the caller's index and does not wrap around to lower ones. A null
    // pointer or a negative index starts at 0.
    const int first = rateIndex ? (*rateIndex < 0 ? 0 : *rateIndex) : 0;
    for (int i = first; i <= 10; ++i) {
        if (i >= 1 && i <= 3) continue; // 300, 600 and 1200 baud are never tried
        // A port that cannot be opened ends the whole search; the remaining rates are not tried.
        if (!reopen(i)) return report(0);
        m_BaudIndex = i;
        unsigned char master[2] = {0xFF, 0xFF};
        // The ID is checked as well as the acknowledge mark, because ReadChain uses it to index
        // m_Style.
        if (PLOX_Device(master) && master[0] <= 14) {
            if (rateIndex) *rateIndex = static_cast<char>(i);
            ReadChain(port, master[0], master[1], found);
            return report(1);
        }
        m_BaudIndex = 99;
    }
    // Older modules do not answer the identify: scan their IDs at 14400, then at 9600.
    for (int index : {0, kIndex9600}) {
        if (!reopen(index)) return report(0);
        if (ScanIds(port, found, false)) {
            if (rateIndex) *rateIndex = static_cast<char>(index);
            return report(1);
        }
    }
    PLOX_InsideCloseCom(); // nothing found: the port is not left open
    return report(0);
}

int CCOM::PLOX_SetBaudRate(int id, int index) {
    if (id < 0 || id > 14) return 0;
    const int style = m_Style[id];
    const int family = style & 0x7F;
    // An unknown style is let through, so the rate can be changed before the module has been
    // identified.
    if (!(family == 8 || family == 9 || family == 11 || style == 141 || style == 0xFF)) return 0;
    TraceLine(Prefix(m_ComPort, id).c_str(), "PLOX_SetBaudRate");
    // An index outside the table is replaced by 0, not refused.
    if (index < 0 || index > 10) index = 0;
    const auto frame =
        ctrl_zol::commands::Frame(id, ctrl_zol::kGroupExtended, {0x1A, static_cast<uint8_t>(index)}, 0x00);
    if (m_SendState) return 1;
    if (SendData(frame.data(), static_cast<int>(frame.size())) != static_cast<int>(frame.size())) return 0;
    const int former = m_hComm.GetRate();
    if (former == 2400 || former == 4800) SleepMs(10);
    if (id != m_ConnectToPcID)
        return Check_Return(style); // a module behind the board: the port keeps its rate

    auto closePort = [&] {
        m_hComm.Close();
        m_bComOpen = 0;
        return 0;
    };
    // The port changes its rate before the acknowledgement is read, so that answer is expected at
    // the new rate, after a pause of 800 ms.
    if (!m_hComm.SetRate(kBaudTable[index])) return closePort();
    m_bComOpen = 1;
    SleepMs(800);
    unsigned char master[2];
    if (Check_Return(style) && PLOX_Device(master)) return 1;
    // Not acknowledged, or not identified at the new rate: back to the former rate.
    if (former <= 0 || !m_hComm.SetRate(former)) return closePort();
    // Reports failure, but the port stays open at its former rate.
    return 0;
}

int CCOM::RGBHV_Switcher(unsigned char input, unsigned char output, unsigned char command, char* out) {
    // Two digits each at most: the longest text, such as 99*99 plus the command character, takes 7
    // bytes with its terminator and fits the buffer.
    if (input > 99 || output > 99 || !out) return 0;
    char text[8];
    const int n = std::snprintf(text, sizeof text, "%d*%d%c", input, output, static_cast<char>(command));
    SendData(reinterpret_cast<const unsigned char*>(text), n);
    SleepMs(100);
    // The reply grows by one for each two-digit number: input 5 and output 12 give 15. The maximum
    // of 16 just fills the reply buffer.
    const int length = 14 + (input > 9 ? 1 : 0) + (output > 9 ? 1 : 0);
    char reply[16] = {};
    const int got = ReadData(reply, length);
    if (got <= 0 && !m_SendState) {
        out[0] = 0; // the box did not answer
        return 0;
    }
    // An error reply is handed back as a three-character string, although the result is 0.
    if (reply[0] == 'E' && (reply[1] == '0' || reply[1] == '1')) {
        std::memcpy(out, reply, 3);
        out[3] = 0;
        return 0;
    }
    std::memcpy(out, reply, static_cast<std::size_t>(length));
    // The first byte is cleared on success too, so out reads as a non-empty string only after an
    // error reply. The caller must supply room for 16 bytes.
    out[0] = 0;
    return 1;
}

// On success out holds the byte count and then the pairs, so it needs room for 61 bytes.
int CCOM::PLOX_Get_SubIDStyle(int id, unsigned char* out) {
    if (id < 0 || id > 15 || !out) return 0;
    TraceLine(Prefix(m_ComPort, id).c_str(), "Get_SubIDStyle");
    const auto frame = ctrl_zol::commands::Frame(id, ctrl_zol::kGroupExtended, {0x15}, 0x00);
    SendData(frame.data(), static_cast<int>(frame.size()));
    const int style = m_Style[id];
    char length = 0;
    if (ReadDataEx(&length, 1) != 1) {
        out[0] = 0;
        return 0;
    }
    const int count = static_cast<unsigned char>(length);
    // Cleared before the data is read, so each failure below leaves an empty list.
    out[0] = 0;
    // An empty list is still followed by an acknowledgement, which becomes the result.
    if (count == 0) return Check_Return(style);
    if (count > kSubIdStyleMax) return 0;
    if (ReadDataEx(reinterpret_cast<char*>(out + 1), count) != count) return 0;
    // The count is set for the final check and withdrawn again if the acknowledgement fails.
    out[0] = static_cast<unsigned char>(count);
    if (Check_Return(style)) return 1;
    out[0] = 0;
    return 0;
}
