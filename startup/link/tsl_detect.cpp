// CZOL_Net::PLOX_AutoDetectZOL_TSL: one module ID on a COM port when the module answers in TSL mode.
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/serial_port.h"
#include "ctrl_zol/trace.h"
#include "serial_link.h"

using ctrl_zol::TraceLinef;
using ctrl_zol::port::kBaudTable;

namespace {

// These are indexes into kBaudTable, not rates; the index is also what the caller gets back.
constexpr int k9600 = 6;
constexpr int k38400 = 8;
constexpr int kLaterRates[4] = {10, 9, 7, 0};

} // namespace

// Probes one ID at up to six rates and stops at the first that answers. Success leaves the port
// open and the link fields filled in. Both output pointers may be null; out needs two bytes, as
// the style goes to out[1].
bool CZOL_Net::PLOX_AutoDetectZOL_TSL(int port, char* baudIndex, unsigned char* out, unsigned char ID) {
    if (m_SendState) {
        m_bComOpen = 1;
        return true;
    }
    m_ConnectToPcID = 9999;
    m_IsOnline = 0;
    m_TSLMode = 1;
    if (ID > 14) return false;

    auto close = [this] {
        if (m_hComm.IsOpen()) PLOX_InsideCloseCom();
        m_bComOpen = 0;
    };
    // Opens the port at a rate of the table and probes the ID once; -1 when the port fails.
    auto probeAt = [&](int index, bool wake) -> int {
        // The rate is fixed when the port is opened, so each probe closes it first.
        close();
        if (!ctrl_zol::OpenSerialLink(*this, port, kBaudTable[index])) return -1;
        // Forgets the styles of all IDs, so that only the one probed here can count as present.
        std::memset(m_Style, 0xFF, sizeof m_Style);
        m_bComOpen = 1;
        m_LinkMode = kLinkSerial;
        // The run of 0xFF bytes goes out right before the probe, and only on the second attempt.
        if (wake) {
            unsigned char bytes[18];
            std::memset(bytes, 0xFF, sizeof bytes);
            ComWrite(bytes, sizeof bytes);
        }
        const int style = ZOL_device(ID);
        m_Style[ID] = static_cast<BYTE>(style);
        return style;
    };
    // Rejects a port failure (-1), 0xFF and any style with the top bit set: 0x12 is accepted, 0x8D
    // is not.
    auto found = [](int style) { return style >= 0 && style != 0xFF && !(style & 0x80); };

    int index = -1;
    int style = probeAt(k9600, false);
    // A port that will not open ends the search at once; a mere lack of an answer moves on to the
    // next rate.
    if (style < 0) {
        close();
        return false;
    }
    if (found(style)) {
        ctrl_zol::TraceTimeLine("PLOX_AutoDetectZOL Time =================== %d:%d:%d ");
        index = k9600;
    } else {
        style = probeAt(k38400, true);
        if (style < 0) {
            close();
            return false;
        }
        if (found(style)) {
            ctrl_zol::TraceTimeLine("TSL Mode PLOX_AutoDetectZOL Time =================== %d:%d:%d ");
            index = k38400;
        }
    }
    for (int i = 0; index < 0 && i < 4; ++i) {
        style = probeAt(kLaterRates[i], false);
        if (style < 0) {
            close();
            return false;
        }
        if (found(style)) {
            ctrl_zol::TraceTimeLine("PLOX_AutoDetectZOL Time =================== %d:%d:%d ");
            index = kLaterRates[i];
        }
    }
    if (index < 0) {
        close();
        return false;
    }

    if (baudIndex) *baudIndex = static_cast<char>(index);
    m_BaudIndex = index;
    m_ComPort = port;
    m_ConnectToPcID = ID;
    m_ToPCStyle = style;
    if (out) out[1] = static_cast<unsigned char>(style);
    unsigned char text[100];
    // The version read confirms the module: if it fails, the port is closed again and the result
    // is false. ID 13 is exempt.
    if (!PLOX_Get_BIOSVersion(ID, 0, text) && ID != 13) {
        TraceLinef("PLOX_Get_BIOSVersion ID%d Error", ID);
        close();
        return false;
    }
    m_IsOnline = 1;
    return true;
}
