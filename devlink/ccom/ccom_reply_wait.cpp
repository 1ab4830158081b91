// The acknowledgement waits of CCOM: the reply is read byte by byte from the port on the caller's thread.
#include <cstdio>
#include <cstring>

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/port/clock.h"

using ctrl_zol::port::SleepMs;
using ctrl_zol::port::TickCount;
using ctrl_zol::port::TickDistance;

namespace {

constexpr const char* kTimeOutText = "***************Time Out**************";

struct AckWait {
    int want;            // bytes of the acknowledgement to read
    uint32_t limitMs;    // elapsed time before giving up
    int idlePolls;       // empty polls in a row that end a reading pass
    bool storeStatus;    // the status byte goes to m_AckStatus
    const char* prefix;  // time-out trace prefix; null: no time-out line
    bool forgetTraceWnd; // the time-out also forgets the trace window
};

// Reads the acknowledgement; true when its four marks came in. Between passes the wait sleeps on the
// port (1 ms at most), so an absent reply does not keep a processor busy.
bool WaitAck(CCOM& c, const AckWait& w) {
    std::memset(c.m_SerialReply, 0x77, 5);
    const uint32_t start = TickCount();
    int held = 0;
    for (;;) {
        if (held < w.want && c.ComInQueue() > 0) {
            for (int empty = 0; held < w.want && empty < w.idlePolls;) {
                unsigned char b = 0;
                if (c.ComInQueue() == 0 || c.m_hComm.ReadQueued(&b, 1) != 1) {
                    ++empty;
                    continue;
                }
                c.m_SerialReply[held++] = b;
                empty = 0;
                SleepMs(1);
            }
        }
        const int needed = w.want < 5 ? w.want : 5;
        if (held >= needed && ctrl_zol::IsAckMark(c.m_SerialReply, 4)) {
            if (w.storeStatus) c.m_AckStatus = c.m_SerialReply[4];
            return true;
        }
        if (TickDistance(TickCount(), start) > w.limitMs) {
            if (w.prefix && c.m_hTraceWnd) {
                c.TraceLine(w.prefix, kTimeOutText);
                if (w.forgetTraceWnd) c.m_hTraceWnd = nullptr;
            }
            c.m_bTimeOut = 1;
            return false;
        }
        if (held >= w.want)
            SleepMs(1); // a full buffer that is no acknowledgement: only the time-out ends it
        else
            c.m_hComm.WaitInput(1);
    }
}

} // namespace

int CCOM::Check_Return(int style) {
    if (m_SendState) return 1;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "COM:%d ", m_ComPort);
    TraceLine(prefix, "-----------Check_Return");
    return WaitAck(*this, {(style & 0x80) ? 6 : 5, 10000, 100, true, prefix, false}) ? 1 : 0;
}

int CCOM::Check_longtime_Return(int style) {
    if (m_SendState) return 1;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "COM:%d ---", m_ComPort);
    TraceLine(prefix, "-----------Check_longtime_Return");
    const bool six = (style & 0x80) || (style & 0x7F) == 13;
    if (!WaitAck(*this, {six ? 6 : 5, 15000, 100, true, prefix, false})) return 0;
    return m_AckStatus;
}

int CCOM::Check_ShortReturn(int style) {
    if (m_SendState) return 1;
    return WaitAck(*this, {(style & 0x80) ? 5 : 4, 6000, 100, false, nullptr, false}) ? 1 : 0;
}

int CCOM::Check_BusyReturn() {
    if (m_SendState) return 1;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "COM:%d ", m_ComPort);
    TraceLine(prefix, "-----------Check_BusyReturn");
    return WaitAck(*this, {5, 5000, 300, true, prefix, true}) ? 1 : 0;
}
