// Serial detection of CZOL_Net: the baud rate and the modules of a chain, the firmware-update and Winbond
// loader searches, and the read that waits for a rebooting network board.
#include <cstdio>
#include <cstring>

#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/serial_port.h"
#include "ctrl_zol/trace.h"
#include "serial_link.h"

using ctrl_zol::TraceLinef;
using ctrl_zol::port::kBaudTable;
using ctrl_zol::port::SleepMs;

namespace {

// These are indexes into kBaudTable, not rates; the same numbers travel through baudIndex and
// m_BaudIndex.
constexpr int k9600 = 6;
constexpr int k38400 = 8;
constexpr int k115200 = 10;
constexpr int kFourRates[4] = {10, 9, 7, 0};
// Index 0 has to stay first: Older opens the port there for the echo test and scans on that same
// opening.
constexpr int kOlderRates[5] = {0, 6, 8, 9, 10};
constexpr int kUpBiosRates[8] = {0, 4, 5, 6, 7, 8, 9, 10};
constexpr int kSubStyleBuffer = 60;

constexpr const char* kTimeLine = "PLOX_AutoDetectZOL Time =================== %d:%d:%d ";
constexpr const char* kTslTimeLine = "PLOX_AutoDetectZOL TSL mode Time =================== %d:%d:%d ";
constexpr const char* kUpBiosTslTimeLine = "TSL Mode PLOX_AutoDetectZOL Time =================== %d:%d:%d ";

// A style with bit 0x80 counts as not found here: 18 passes, while 0x92 and 0xFF do not.
bool FoundStyle(int style) {
    return style != 0xFF && !(style & 0x80);
}

// Which found modules get their firmware text read during a module scan.
enum class BiosRule {
    Tsl,    // every style; a failure is forgiven for style 13
    Older,  // styles 13, 18 and 20 (13 and 18 at 9600)
    UpBios, // style 18
};

// NotFound lets the caller go on to the next rate; Failed ends the whole detection.
enum class ScanResult { NotFound, Found, Failed };

// The working state of one detection call. It borrows the CZOL_Net and the caller's output
// pointers, so it must not outlive that call. OpenAt prepares the port for one rate, then either
// MasterAt asks for a master or Scan walks the IDs; Tsl and Older decide which rates are tried.
// Results go straight into the CZOL_Net, and out holds 0xFF twice whenever a rate has yielded
// nothing.
struct Detection {
    CZOL_Net& net;
    int port;
    char* baudIndex;
    unsigned char* out;
    HWND wnd;
    bool reconnect = false; // re-contact the known modules of a TSL link, store nothing
    BYTE known[16] = {};    // their styles

    void SetOut(unsigned char a, unsigned char b) {
        if (out) {
            out[0] = a;
            out[1] = b;
        }
    }

    // Opens the port at the rate of `index` (closing what is open); false when it cannot be opened.
    bool OpenAt(int index) {
        // The port must be closed before it is reopened at another rate. This also clears
        // m_bComOpen, so a failed open below leaves the link marked as closed.
        if (net.m_hComm.IsOpen()) net.PLOX_InsideCloseCom();
        if (!ctrl_zol::OpenSerialLink(net, port, kBaudTable[index])) return false;
        // Each rate starts from a fresh table, so no style from the previous rate lingers. A
        // reconnect puts the remembered styles back instead.
        if (reconnect)
            std::memcpy(net.m_Style, known, sizeof known);
        else
            std::memset(net.m_Style, 0xFF, sizeof net.m_Style);
        net.m_bComOpen = 1;
        net.m_LinkMode = kLinkSerial;
        net.m_BaudIndex = index;
        SetOut(0xFF, 0xFF);
        return true;
    }

    void Close() {
        if (net.m_hComm.IsOpen()) net.PLOX_InsideCloseCom();
        net.m_bComOpen = 0;
    }

    void Progress(int index, int id) {
        if (!wnd) return;
        char text[128];
        std::snprintf(text, sizeof text, "Detecting Module Baudrate %dbps -- Check Module ID %d",
                      kBaudTable[index], id);
        ctrl_zol::SendWindowText(wnd, ctrl_zol::kMsgDetectText, text);
    }

    // Probes one ID; on a reconnect only the known modules, and their answers are not kept.
    int Probe(int id, bool progress, int index) {
        // Skipped IDs report 0xFF, the same as no answer, so Scan needs no special case for a
        // reconnect.
        if (reconnect && (known[id] == 0xFF || (known[id] & 0x80))) return 0xFF;
        if (progress) Progress(index, id);
        const int style = net.ZOL_device(id);
        if (reconnect)
            net.m_Style[id] = known[id];
        else
            net.m_Style[id] = static_cast<BYTE>(style);
        return style;
    }

    bool NeedsBios(BiosRule rule, int style, int index) const {
        switch (rule) {
        case BiosRule::Tsl:
            return true;
        case BiosRule::Older:
            return style == 13 || style == 18 || (style == 20 && index != k9600);
        case BiosRule::UpBios:
            return style == 18;
        }
        return false;
    }

    // Module scan of IDs 0-14 at the rate the port is open at.
    ScanResult Scan(int index, bool progress, const char* timeLine, BiosRule rule) {
        for (int id = 0; id <= 14; ++id) {
            const int style = Probe(id, progress, index);
            if (!FoundStyle(style)) continue;
            ctrl_zol::TraceTimeLine(timeLine);
            if (baudIndex) *baudIndex = static_cast<char>(index);
            net.m_ComPort = port;
            net.m_ConnectToPcID = id;
            net.m_ToPCStyle = style;
            SetOut(static_cast<unsigned char>(id), static_cast<unsigned char>(style));
            if (NeedsBios(rule, style, index)) {
                unsigned char text[100];
                const bool read = net.PLOX_Get_BIOSVersion(id, 0, text) != 0;
                // A failed read normally ends the detection even though a module answered. out is
                // reset, but the rate already written to baudIndex stays, so callers must go by
                // the result.
                if (!read && !(rule == BiosRule::Tsl && style == 13)) {
                    TraceLinef("PLOX_Get_BIOSVersion ID%d Error", id);
                    SetOut(0xFF, 0xFF);
                    Close();
                    return ScanResult::Failed;
                }
            }
            // The return values are not needed: Probe itself records the remaining styles in
            // m_Style.
            for (int next = id + 1; next <= 14; ++next)
                Probe(next, progress, index);
            net.m_IsOnline = 1;
            return ScanResult::Found;
        }
        Close();
        return ScanResult::NotFound;
    }

    // One TSL phase at one rate; the 38400 phase first wakes the modules with 18 bytes of 0xFF.
    ScanResult TslPhase(int index, bool progress, const char* timeLine) {
        // A port that cannot be opened gives Failed, not NotFound, so no further rates are tried
        // on it.
        if (!OpenAt(index)) return ScanResult::Failed;
        if (index == k38400) {
            unsigned char wake[18];
            std::memset(wake, 0xFF, sizeof wake);
            net.ComWrite(wake, sizeof wake);
        }
        return Scan(index, progress, timeLine, BiosRule::Tsl);
    }

    // The TSL-mode detection: the phases the mode byte selects, in order 9600, 38400, the four rates.
    bool Tsl(unsigned char mode, bool progress, const char* tsl38400Line, int boundIndex) {
        // Bit 0 is the TSL flag and bit 0x80 asks for every phase, so both are masked off. Mode
        // 0x05 gives 4 and runs only 9600, 0x07 gives 6 and runs only 38400, 0x03 gives 2 and runs
        // the four rates, while 0x01 and 0x85 run all phases.
        const int selection = mode & 0x7E;
        const bool all = (mode & 0x80) || selection == 0;
        // A negative boundIndex sets no limit. Otherwise a phase also has to match that rate: mode
        // 0x01 with bound 8 runs the 38400 phase alone, and a bound that belongs to no phase
        // returns false without opening the port.
        auto runs = [&](int phaseSelection, int phaseIndex) {
            return (all || selection == phaseSelection) && (boundIndex < 0 || boundIndex == phaseIndex);
        };
        // Reached for Found and Failed alike, so a failure stops the remaining phases.
        auto finish = [](ScanResult r) { return r == ScanResult::Found; };
        if (runs(4, k9600)) {
            const ScanResult r = TslPhase(k9600, progress, kTimeLine);
            if (r != ScanResult::NotFound) return finish(r);
        }
        if (runs(6, k38400)) {
            const ScanResult r = TslPhase(k38400, progress, tsl38400Line);
            if (r != ScanResult::NotFound) return finish(r);
        }
        if (all || selection == 2) {
            for (int index : kFourRates) {
                if (boundIndex >= 0 && boundIndex != index) continue;
                const ScanResult r = TslPhase(index, progress, kTimeLine);
                if (r != ScanResult::NotFound) return finish(r);
            }
        }
        return false;
    }

    // Master identify at one rate; 1 found, 0 no answer, -1 detection over (failed).
    int MasterAt(int index) {
        if (!OpenAt(index)) return -1;
        unsigned char master[2] = {0xFF, 0xFF};
        if (!net.PLOX_Device(master, 2)) {
            TraceLinef("PLOX_Device port%d Error", port);
            net.m_CommandName = "PLOX_AutoDetectZOL";
            // 99 stands for "no rate". The port itself is still open here; the next OpenAt closes
            // it and sets the serial mode again.
            net.m_BaudIndex = 99;
            net.m_LinkMode = kLinkNoIo;
            return 0;
        }
        SleepMs(1200);
        ctrl_zol::TraceTimeLine(kTimeLine);
        if (baudIndex) *baudIndex = static_cast<char>(index);
        const int id = master[0];
        const int style = master[1];
        net.m_ComPort = port;
        net.m_ConnectToPcID = id;
        net.m_ToPCStyle = style;
        if (id <= 15) net.m_Style[id] = static_cast<BYTE>(style);
        SetOut(master[0], master[1]);
        // Only IDs 0 to 14 are accepted as a master. An answer of 15 or above ends the detection
        // with -1, so neither other rates nor the older modules are tried.
        if (id >= 15) {
            TraceLinef("Get ID == 15 ");
            SetOut(0xFF, 0xFF);
            Close();
            return -1;
        }
        TraceLinef("PLOX_Device port%d OK", port);
        unsigned char text[100];
        if (!net.PLOX_Get_BIOSVersion(id, 0, text)) {
            TraceLinef("PLOX_Get_BIOSVersion ID%d Error", id);
            SetOut(0xFF, 0xFF);
            Close();
            return -1;
        }
        // The results of the queries from here to the sub-module list are neither checked nor
        // handed to the caller, so a failure in one of them does not undo the detection.
        unsigned char state = 0;
        if (style == 18) net.RUV_GetAudioBoardState(id, &state, 0);
        char block[100];
        // m_IsIPBoard was zeroed by StartDetection, so the length of 60 applies only if the board
        // has been marked since then.
        const unsigned length = (style == 18 && net.m_IsIPBoard[id]) ? 60 : 100;
        net.RUV_8000_Parameter(id, 0, 1, static_cast<char>(0xFF), 0, length, block, 0);
        TraceLinef("PLOX_Get_BIOSVersion ID%d OK", id);
        // The mask ignores the sub-ID bit, so 15 and 0x8F both qualify.
        if ((style & 0x7F) == 15) net.RUV_GetAudioBoardState(id, &state, 0);
        unsigned char pairs[kSubStyleBuffer];
        std::memset(pairs, 0xFF, sizeof pairs);
        net.PLOX_Get_SubIDStyle(id, pairs);
        net.m_IsOnline = 1;
        return 1;
    }

    // The older modules: the port must not echo, then a module scan at each rate in turn.
    bool Older() {
        if (!OpenAt(0)) return false;
        // Zero means that the probe came back; an echoing line is given up before any scan.
        if (net.EchoCheck() == 0) {
            Close();
            return false;
        }
        for (int index : kOlderRates) {
            // Index 0 is already open from the echo test. Each scan that finds nothing closes the
            // port, so the later rates have to open it again.
            if (index != 0 && !OpenAt(index)) return false;
            const ScanResult r = Scan(index, false, kTimeLine, BiosRule::Older);
            if (r != ScanResult::NotFound) return r == ScanResult::Found;
        }
        net.m_BaudIndex = 99;
        net.m_LinkMode = kLinkNoIo;
        return false;
    }
};

// The common start of the detections.
void StartDetection(CZOL_Net& net, unsigned char mode) {
    net.m_UpdateMode = 0;
    net.m_TSLMode = mode;
    std::memset(net.m_IsNBIOS, 0, sizeof net.m_IsNBIOS);
    net.m_ConnectToPcID = 9999;
    net.m_IsOnline = 0;
    std::memset(net.m_IsIPBoard, 0, sizeof net.m_IsIPBoard);
    std::memset(net.m_MBstyle, 0xFF, sizeof net.m_MBstyle);
    if (net.m_hComm.IsOpen()) net.PLOX_InsideCloseCom();
}

// A null pointer or a negative value starts at index 0. There is no upper limit, so callers
// compare the result with k115200 themselves.
int StartIndex(const char* baudIndex) {
    const int b = baudIndex ? *baudIndex : 0;
    return b < 0 ? 0 : b;
}

} // namespace

bool CZOL_Net::PLOX_AutoDetectZOL(int port, char* baudIndex, unsigned char* out, unsigned char mode,
                                  HWND wnd) {
    if (m_SendState) {
        m_bComOpen = 1;
        return true;
    }
    StartDetection(*this, mode);
    Detection d{*this, port, baudIndex, out, wnd};
    if (mode & 0x01) return d.Tsl(mode, true, kTslTimeLine, -1);
    // Starts at the caller's rate and goes up, leaving out 1 to 5: start 0 tries 0, 6, 7, 8, 9 and
    // 10, and start 3 begins at 6. A start above 10, such as 99, goes straight to the older
    // modules.
    for (int index = StartIndex(baudIndex); index <= k115200; ++index) {
        if (index >= 1 && index <= 5) continue;
        const int r = d.MasterAt(index);
        // Only 0, no answer, moves on to the next rate; -1 returns false without trying Older.
        if (r != 0) return r > 0;
    }
    return d.Older();
}

bool CZOL_Net::ReconnectZOL(int port, char* baudIndex, unsigned char* out, unsigned char mode, HWND wnd) {
    if (m_SendState) {
        m_bComOpen = 1;
        return true;
    }
    const int bound = StartIndex(baudIndex);
    Detection d{*this, port, baudIndex, out, wnd};
    if (mode & 0x01) {
        d.reconnect = true;
        // The styles have to be saved now, because OpenAt rewrites m_Style from this copy.
        std::memcpy(d.known, m_Style, sizeof d.known);
    }
    StartDetection(*this, mode);
    if (mode & 0x01) return d.Tsl(mode, true, kTslTimeLine, bound);
    // The remembered rate limits the master query only. If no master answers there, Older still
    // goes through its own list of rates.
    if (bound <= k115200) {
        const int r = d.MasterAt(bound);
        if (r != 0) return r > 0;
    }
    return d.Older();
}

bool CZOL_Net::PLOX_AutoDetect_UpBIOS(int port, char* baudIndex, unsigned char* out, unsigned char mode) {
    // Set here because StartDetection, which this search does not use, would clear the update
    // mode.
    m_UpdateMode = 1;
    m_ConnectToPcID = 9999;
    m_IsOnline = 0;
    if (m_SendState) {
        m_bComOpen = 1;
        return true;
    }
    Detection d{*this, port, baudIndex, out, nullptr};
    // The whole byte is compared, not bit 0 as in the other detections. Any other value is passed
    // on to PLOX_Device as its second argument.
    if (mode == 1) {
        m_TSLMode = 1;
        return d.Tsl(0x01, false, kUpBiosTslTimeLine, -1);
    }
    for (int index : kUpBiosRates) {
        if (!d.OpenAt(index)) return false;
        unsigned char master[2] = {0xFF, 0xFF};
        if (!PLOX_Device(master, mode)) {
            m_BaudIndex = 99;
            m_LinkMode = kLinkNoIo;
            continue;
        }
        SleepMs(1000);
        if (baudIndex) *baudIndex = static_cast<char>(index);
        m_ComPort = port;
        m_IsOnline = 1;
        m_ToPCStyle = master[1];
        m_ConnectToPcID = master[0];
        d.SetOut(master[0], master[1]);
        if (master[0] >= 15) {
            TraceLinef("Get ID == 15 ");
            d.Close();
            return false;
        }
        m_Style[master[0]] = master[1];
        unsigned char text[100];
        // The first master that answers decides the search: if its version cannot be read, the
        // result is false and no other rate is tried.
        if (PLOX_Get_BIOSVersion(master[0], 0, text)) {
            TraceLinef("PLOX_Get_BIOSVersion ID%d OK", master[0]);
            return true;
        }
        TraceLinef("PLOX_Get_BIOSVersion ID%d Error", master[0]);
        d.Close();
        return false;
    }
    // Reached only when no rate produced a master. This last scan runs at 115200 alone and needs a
    // readable version just for style 18.
    if (!d.OpenAt(k115200)) return false;
    if (d.Scan(k115200, false, kTimeLine, BiosRule::UpBios) == ScanResult::Found) return true;
    m_BaudIndex = 99;
    m_LinkMode = kLinkNoIo;
    d.Close();
    return false;
}

// Returns the index of the rate at which the loader answered, or -1. Index 0 is a valid success,
// so test for -1 and not for zero. Rates are tried from the highest down, and the second parameter
// is ignored.
int CZOL_Net::PLOX_AutoDetect_WinbondBIOS(int port, int) {
    m_ConnectToPcID = 9999;
    m_IsOnline = 0;
    if (m_SendState) {
        m_bComOpen = 1;
        m_BaudIndex = k115200;
        return k115200;
    }
    for (int index = k115200; index >= 0; --index) {
        if (m_hComm.IsOpen()) PLOX_InsideCloseCom();
        if (!ctrl_zol::OpenSerialLink(*this, port, kBaudTable[index])) return -1;
        m_bComOpen = 1;
        m_BaudIndex = index;
        m_LinkMode = kLinkSerial;
        SleepMs(200);
        if (WinbondLoaderHandshake(index)) {
            m_IsOnline = 1;
            m_ComPort = port;
            return index;
        }
        m_BaudIndex = 99;
        m_LinkMode = kLinkNoIo;
    }
    if (m_hComm.IsOpen()) PLOX_InsideCloseCom();
    return -1;
}

// Collects up to length bytes in 100 ms polls and returns the number received, which is less than
// length after a time-out. Every arrival restarts the silence count, so the total wait can exceed
// the limit. With a null buffer or a length of zero or less nothing is read, and the call simply
// waits out the polls and returns 0.
int CZOL_Net::AX11015ReadDataEx_T(char* buffer, int length, int polls, HWND wnd) {
    if (m_SendState) return 0;
    ctrl_zol::SendWindowText(wnd, ctrl_zol::kMsgRebootText, "Reboot Ostrell4U1v......Timeout 15 seconds");
    const int want = length < 0 ? 0 : length;
    int received = 0;
    int idle = 0;
    for (;;) {
        SleepMs(100);
        const int got = (received < want && buffer)
                            ? ReadData(reinterpret_cast<unsigned char*>(buffer) + received, want - received)
                            : 0;
        if (got > 0) {
            received += got;
            idle = 0;
            if (received >= want) return received;
        } else {
            ++idle;
        }
        char text[96];
        // Ten idle polls make one second: the text first appears at idle 11, showing 14, and idle
        // 20 shows 13. The countdown is display only; polls sets the real limit.
        std::snprintf(text, sizeof text, "Reboot Ostrell4U1v......Timeout %d seconds", 15 - idle / 10);
        if (idle > 10) ctrl_zol::SendWindowText(wnd, ctrl_zol::kMsgRebootText, text);
        // With polls at 150 the wait ends on the 151st silent poll in a row, after about 15
        // seconds.
        if (idle > polls) {
            SendTraceLine("", "***************ReadDataEx Time Out**************");
            // Cleared after the time-out line has been sent, and only on this path; a complete
            // read leaves the trace window set.
            m_hTraceWnd.store(nullptr, std::memory_order_release);
            return received;
        }
    }
}
