// Serial links of CZOL_Net: opening and closing the COM port, DTR and the loader reset, the echo test.
#include <cstdio>
#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"
#include "dallas_reset.h"
#include "serial_link.h"

using ctrl_zol::IsAckMark;
using ctrl_zol::port::SleepMs;

namespace ctrl_zol {

const unsigned char kMasterIdentifyFrame[8] = {0x55, 0xAA, 0xFF, 0x00, 0x01, 0xFE, 0x19, 0x00};

// Leaves either a usable port or a closed one: when the port opens but the rate is refused, it is
// closed again before false is returned. The overlapped structures are reset only after both steps
// succeed. m_bComOpen and m_LinkMode are left to the caller. keepParity is passed on inverted as
// the second argument of SetRate.
bool OpenSerialLink(CZOL_Net& net, int port, int baud, bool keepParity) {
    if (!net.m_hComm.OpenCom(port) || !net.m_hComm.SetRate(baud, !keepParity)) {
        net.m_hComm.Close();
        return false;
    }
    net.m_osRead = {};
    net.m_osWrite = {};
    return true;
}

void SendWindowText(HWND wnd, UINT msg, const char* text) {
    if (!wnd) return;
    if (auto hook = GetHostHooks().traceLine) hook(wnd, msg, text);
}

} // namespace ctrl_zol

namespace {

constexpr int kSubStyleBuffer = 60;

// The sub-module list of a board with sub-IDs; the query stores each listed style and marks the ID as a
// sub-module.
void ReadSubModules(CZOL_Net& net, int id) {
    unsigned char pairs[kSubStyleBuffer];
    std::memset(pairs, 0xFF, sizeof pairs);
    net.PLOX_Get_SubIDStyle(id, pairs);
}

} // namespace

int CZOL_Net::OpenCOM(int port, int baud, unsigned char* out) {
    // With m_SendState set no port is touched: the link is only flagged as open, and out keeps
    // whatever the caller had in it.
    if (m_SendState) {
        m_bComOpen = 1;
        m_IsOnline = 1;
        m_UseCheckLink = 0;
        return 1;
    }
    m_ConnectToPcID = 9999;
    // Must run before m_Style is wiped below, because CloseCOM looks there to decide whether a
    // disconnect has to be sent.
    if (m_bComOpen || m_hComm.IsOpen()) CloseCOM();
    if (!ctrl_zol::OpenSerialLink(*this, port, baud)) return 0;
    std::memset(m_Style, 0xFF, sizeof m_Style);
    std::memset(m_SubStyle, 0xFF, sizeof m_SubStyle);
    m_bComOpen = 1;
    m_LinkMode = kLinkSerial;
    // Success means that the port is open, not that a module answered, so a caller tells "nothing
    // found" by 0xFF in out.
    if (out) out[0] = out[1] = 0xFF;

    unsigned char master[2] = {0xFF, 0xFF};
    if (PLOX_Device(master, 2) && master[0] <= 15) {
        m_ComPort = port;
        m_ConnectToPcID = master[0];
        m_ToPCStyle = master[1];
        m_Style[master[0]] = master[1];
        if (out) {
            out[0] = master[0];
            out[1] = master[1];
        }
        ReadSubModules(*this, master[0]);
        // Only IDs still at 0xFF are probed, which keeps the master's style and those the
        // sub-module query has stored.
        for (int id = 0; id <= 14; ++id)
            if (m_Style[id] == 0xFF) m_Style[id] = static_cast<BYTE>(ZOL_device(id));
    } else {
        bool found = false;
        for (int id = 0; id <= 14; ++id) {
            const int style = ZOL_device(id);
            m_Style[id] = static_cast<BYTE>(style);
            // The first ID that answers becomes the connected one; later answers only fill
            // m_Style.
            if (found || style == 0xFF) continue;
            m_ConnectToPcID = id;
            m_ComPort = port;
            m_ToPCStyle = style;
            if (out) {
                out[0] = static_cast<unsigned char>(id);
                out[1] = static_cast<unsigned char>(style);
            }
            found = true;
            // Bit 0x80 marks a board with sub-IDs, whose own list replaces the rest of the scan.
            // If ID 3 is first and answers 0x92, out becomes {3, 0x92} and IDs 4 to 14 are not
            // probed.
            if (style & 0x80) {
                ReadSubModules(*this, id);
                break;
            }
        }
    }
    m_LinkMode = kLinkSerial;
    return m_bComOpen;
}

// Opens the port without asking for any module, so m_Style stays at 0xFF and a CloseCOM straight
// afterwards sends no disconnect.
int CZOL_Net::OpenCOM_IPConverter(int port, int baud) {
    if (m_SendState) {
        m_bComOpen = 1;
        return 1;
    }
    m_ConnectToPcID = 9999;
    if (m_bComOpen || m_hComm.IsOpen()) CloseCOM();
    std::memset(m_Style, 0xFF, sizeof m_Style);
    if (!ctrl_zol::OpenSerialLink(*this, port, baud)) return 0;
    m_LinkMode = kLinkSerial;
    m_bComOpen = 1;
    m_ComPort = port;
    m_IsOnline = 1;
    return 1;
}

int CZOL_Net::OpenCOM_IPConverter1(int port, int baud, unsigned char* out) {
    if (m_bComOpen || m_hComm.IsOpen()) CloseCOM();
    if (!ctrl_zol::OpenSerialLink(*this, port, baud, true)) return 0;
    m_LinkMode = kLinkSerial;
    m_bComOpen = 1;
    // The fixed reply length of 7 is set before the frame goes out, so it is in force when the
    // answer arrives.
    m_DataSocket.SetReplyType(kReceiveFixed, 7);
    SendData(ctrl_zol::kMasterIdentifyFrame, sizeof ctrl_zol::kMasterIdentifyFrame);
    SleepMs(2000);
    unsigned char r[7];
    // A short or absent reply leaves 0xFF here instead of stray stack bytes that the mark test
    // could misread.
    std::memset(r, 0xFF, sizeof r);
    ReadSerialReply(r, 7, 0, 0);
    if (!IsAckMark(r + 2, 4)) {
        CloseCOM();
        return 0;
    }
    if (r[0] <= 15) m_Style[r[0]] = r[1];
    if (out) {
        out[0] = r[0];
        out[1] = r[1];
    }
    return 1;
}

void CZOL_Net::Net_SETDTR() {
    m_hComm.SetDTR(true);
}

void CZOL_Net::Net_CLRDTR() {
    m_hComm.SetDTR(false);
}

void CZOL_Net::DallasReset() {
    ctrl_zol::DallasResetPulse(*this);
}

int CZOL_Net::DallasReset_ReturnRead() {
    return ctrl_zol::DallasResetPrompt(*this, 200);
}

int CZOL_Net::CloseCOM() {
    m_UpdateMode = 0;
    char label[64];
    std::snprintf(label, sizeof label, "COM%d ", m_ComPort);
    if (m_hComm.IsOpen()) {
        SendTraceLine(label, "------------CloseCOM");
        bool known = false;
        for (int id = 0; id <= 14; ++id)
            known = known || m_Style[id] != 0xFF;
        if (known) {
            PLOX_Disconnect(15);
            SleepMs(1500);
        }
        m_hComm.Close();
    }
    m_bComOpen = 0;
    m_LinkMode = kLinkNoIo;
    m_TSLMode = 0;
    m_IsOnline = 0;
    return 1;
}

// The quick close used between detection rates. Unlike CloseCOM it sends no disconnect and keeps
// m_TSLMode, m_LinkMode and m_IsOnline, so a running detection does not lose its mode.
int CZOL_Net::PLOX_InsideCloseCom() {
    char label[64];
    std::snprintf(label, sizeof label, "COM%d ", m_ComPort);
    if (m_hComm.IsOpen()) SendTraceLine(label, "------------CloseCOM");
    m_hComm.Close();
    m_bComOpen = 0;
    SleepMs(200);
    return 1;
}

// Returns 0 when the probe comes back and 1 when it does not, so zero means an echoing line. Only
// the first two bytes are compared; silence leaves back at zero and gives 1.
int CZOL_Net::EchoCheck() {
    const unsigned char probe[3] = {0x13, 0x23, 0x00};
    ComWrite(probe, sizeof probe);
    SleepMs(60);
    unsigned char back[3] = {0, 0, 0};
    ReadData(back, sizeof back);
    return (back[0] == 0x13 && back[1] == 0x23) ? 0 : 1;
}
