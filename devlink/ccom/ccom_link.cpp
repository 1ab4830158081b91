// CCOM: object state, opening and closing the port, writes, reads, the DTR reset and the trace line.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "../dallas_reset.h"
#include "../serial_poll.h"
#include "ctrl_zol/ccom.h"
#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"

using ctrl_zol::DataPoll;
using ctrl_zol::PollRead;
using ctrl_zol::port::SleepMs;

namespace {

// Opens and closes the serial port, finds the modules behind it and carries the bytes for the
// other commands. Opening resets the known styles and then, in OpenCOM, searches for modules;
// closing uses those styles to choose who gets the disconnect. SendData drops old input before it
// writes, and the reads poll the queue through ReadData. A nonzero m_SendState turns SendData and
// ReadData into calls that report 1 without touching the port.
constexpr int kWriteWaitMs = 10000;
constexpr int kByteWriteWaitMs = 1000;
constexpr int kClearBufferMax = 512;
constexpr int kReadDataExPolls = 500;
constexpr const char* kReadTimeOutText = "***************ReadDataEx Time Out**************";

} // namespace

// A style of 0xFF marks an ID with no known board. 9999 lies outside 0 to 15, so ClosePort sends
// no disconnect for it.
CCOM::CCOM()
    : m_SerialReply{}, m_bTimeOut(0), m_WndWidth{}, m_WndHeight{}, m_AckStatus(0), m_bComOpen(0),
      m_SendState(0), m_BoardClass{}, m_AdjA{}, m_AdjB{}, m_ConnectToPcID(9999), m_hTraceWnd(nullptr),
      m_ComPort(0), m_AudioBit7A{}, m_InsideVals{}, m_CropA{}, m_CropB{}, m_CropC{}, m_CropD{},
      m_Register74{}, m_BaudIndex(0), m_InsideInts{} {
    for (auto& row : m_AdjA)
        std::fill(std::begin(row), std::end(row), 68);
    for (auto& row : m_AdjB)
        std::fill(std::begin(row), std::end(row), 68);
    std::memset(m_Style, 0xFF, sizeof m_Style);
    std::memset(m_SubStyle, 0xFF, sizeof m_SubStyle);
    std::fill(std::begin(m_InsideInts), std::end(m_InsideInts), 1);
}

// Destroying an object whose port is open can still send a disconnect and wait for its reply.
CCOM::~CCOM() {
    CloseCOM();
}

void CCOM::SendState(char state) {
    m_SendState = static_cast<signed char>(state);
}

void CCOM::SetTrace_m_hWnd(HWND wnd) {
    m_hTraceWnd = wnd;
}

int CCOM::IsOpened() {
    return m_bComOpen;
}

// 0xFF stands for a bad ID as well as for an unknown board.
int CCOM::PLOX_GetZOLStyle(int id) {
    if (id < 0 || id > 15) return 0xFF;
    return m_Style[id];
}

void CCOM::SetStyle_OnSimulation(int id, int style, unsigned char substyle) {
    if (id < 0 || id > 15) return;
    m_Style[id] = static_cast<BYTE>(style);
    // 141 is 13 with bit 7 set; the substyle is kept for these two styles only.
    if (style == 13 || style == 141) m_SubStyle[id] = substyle;
    if (style == 141) m_BoardClass[id] = 2;
}

// Returns 1 even when the ID, window or type is out of range and nothing is stored. A stored type
// 0 value of 1 makes Tessel_Set_Pos use the caller's crop instead of its default.
int CCOM::RUV_Insidevari(int id, int window, unsigned int type, int value) {
    if (id < 0 || id > 15) return 1;
    if (type == 0 && window >= 0 && window <= 3) m_InsideVals[id][window] = value;
    if (type == 1) m_InsideInts[id] = value;
    return 1;
}

// Does nothing without both a trace window and a host hook. Null texts count as empty.
void CCOM::TraceLine(const char* prefix, const char* text) {
    if (!m_hTraceWnd) return;
    auto hook = ctrl_zol::GetHostHooks().traceLine;
    if (!hook) return;
    std::string line(prefix ? prefix : "");
    line += text ? text : "";
    hook(m_hTraceWnd, ctrl_zol::kMsgComTraceLine, std::move(line));
}

bool CCOM::OpenPort(int port, int baud) {
    // Reads return at once with what is queued; the queue sizes are the driver's own here.
    if (!m_hComm.OpenCom(port) || !m_hComm.SetRate(baud)) {
        m_hComm.Close();
        return false;
    }
    m_osRead = {};
    m_osWrite = {};
    return true;
}

CCOM::OpenStep CCOM::OpenFresh(int port, int baud) {
    m_ConnectToPcID = 9999;
    // Only the value 1 skips opening, while SendData and the reads react to any nonzero value.
    if (m_SendState == 1) {
        m_bComOpen = 1;
        return OpenStep::NoIo;
    }
    // The old port must be closed before the styles are wiped, because CloseCOM picks the
    // disconnect ID from m_Style.
    if (m_bComOpen || m_hComm.IsOpen()) CloseCOM();
    if (!OpenPort(port, baud)) return OpenStep::Failed;
    std::memset(m_Style, 0xFF, sizeof m_Style);
    std::memset(m_SubStyle, 0xFF, sizeof m_SubStyle);
    m_bComOpen = 1;
    return OpenStep::Opened;
}

// Fills out only when the port was really opened; it stays untouched on failure and in the no-I/O
// state. The two bytes start as 0xFF and keep that value unless the search replaces it.
int CCOM::OpenCOM(int port, int baud, unsigned char* out) {
    const OpenStep step = OpenFresh(port, baud);
    if (step != OpenStep::Opened) return step == OpenStep::NoIo ? 1 : 0;
    unsigned char found[2] = {0xFF, 0xFF};
    unsigned char master[2] = {0xFF, 0xFF};
    // A reported master ID of 0 to 14 leads to reading the chain from there; otherwise the IDs are
    // scanned one way or the other through ScanIds.
    if (PLOX_Device(master) && master[0] <= 14)
        ReadChain(port, master[0], master[1], found);
    else
        ScanIds(port, found, true);
    if (out) {
        out[0] = found[0];
        out[1] = found[1];
    }
    return m_bComOpen;
}

// Opens without searching for modules, so the styles stay 0xFF until something else sets them. The
// no-I/O state counts as success.
int CCOM::OpenCOM_IPConverter(int port, int baud) {
    return OpenFresh(port, baud) == OpenStep::Failed ? 0 : 1;
}

void CCOM::ClosePort(int disconnectId) {
    if (!m_hComm.IsOpen()) return;
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "COM%d ", m_ComPort);
    TraceLine(prefix, "------------CloseCOM");
    // The disconnect needs the port, so it goes before Close; its result does not stop the
    // closing. An ID of -1 skips it.
    if (disconnectId >= 0 && disconnectId <= 15) PLOX_Disconnect(disconnectId);
    m_hComm.Close();
    m_bComOpen = 0;
}

int CCOM::CloseCOM() {
    // The first module that is not an RUV-8001 gets the disconnect.
    int id = 0;
    // With styles 0xFF, 20 and 11 on IDs 0 to 2 the loop stops at 2. Reaching 15 means that no
    // module qualifies.
    while (id <= 14 && (m_Style[id] == 0xFF || m_Style[id] == 20))
        ++id;
    ClosePort(id <= 14 ? id : -1);
    return 1;
}

int CCOM::CloseCOM_IPConverter() {
    ClosePort(m_ConnectToPcID);
    return 1;
}

int CCOM::PLOX_InsideCloseCom() {
    ClosePort(-1);
    return 1;
}

int CCOM::PLOX_Disconnect(int id) {
    if (id < 0 || id > 15) return 0;
    const unsigned char address = ctrl_zol::FrameAddress(id, ctrl_zol::kGroupExtended);
    // The address and the 0x01 are each followed by their complement.
    const unsigned char frame[8] = {0x55, 0xAA, address, static_cast<unsigned char>(~address),
                                    0x01, 0xFE, 0x17,    0x00};
    return SendChecked(frame, sizeof frame, id, true);
}

// Only a result of 0 triggers the one repeat; any other value is returned as it came. An ID
// outside 0 to 15 is checked with style 0xFF.
int CCOM::SendChecked(const unsigned char* frame, int len, int id, bool resend) {
    const int style = (id >= 0 && id <= 15) ? m_Style[id] : 0xFF;
    SendData(frame, len);
    int r = Check_Return(style);
    if (r == 0 && resend) {
        SendData(frame, len);
        r = Check_Return(style);
    }
    return r;
}

// Run before a write so that a late reply to an earlier command is not taken for the answer to the
// next. One call drops at most 512 bytes.
int CCOM::ClearBuffer() {
    unsigned char drop[kClearBufferMax];
    ReadData(drop, kClearBufferMax);
    if (m_bTimeOut) m_bTimeOut = 0;
    return 1;
}

int CCOM::SendData(const unsigned char* data, int len) {
    if (m_SendState) return 1;
    ClearBuffer();
    if (!m_hComm.IsOpen() || !data || len <= 0) return 0;
    const int written = m_hComm.Write(data, static_cast<std::size_t>(len), kWriteWaitMs);
    m_osWrite.Offset += static_cast<uint64_t>(written);
    // A short write is reported as 0 although some bytes have already gone out.
    return written == len ? written : 0;
}

// Writes one byte at a time and returns len whatever the single writes gave.
int CCOM::SendData_signed(char* data, int len) {
    if (m_SendState) return 1;
    ClearBuffer();
    if (!m_hComm.IsOpen() || !data || len <= 0) return 0;
    for (int i = 0; i < len; ++i)
        ComWriteByte(static_cast<unsigned char>(data[i]));
    return len;
}

int CCOM::ASCIISendData(char* data, int len) {
    return SendData_signed(data, len);
}

int CCOM::ComWriteByte(unsigned char byte) {
    if (m_hComm.IsOpen())
        m_osWrite.Offset += static_cast<uint64_t>(m_hComm.Write(&byte, 1, kByteWriteWaitMs));
    return 1;
}

// Does not look at m_SendState, so it writes to an open port even when SendData would not. An open
// port gives 1, even with no data.
int CCOM::RS232FW_SendData(const unsigned char* data, int len) {
    ClearBuffer();
    if (!m_hComm.IsOpen()) return 0;
    if (data && len > 0)
        m_osWrite.Offset +=
            static_cast<uint64_t>(m_hComm.Write(data, static_cast<std::size_t>(len), kWriteWaitMs));
    return 1;
}

int CCOM::ComInQueue() {
    if (!m_hComm.IsOpen()) return 0;
    return m_hComm.BytesWaiting();
}

// Never waits for data: with 3 bytes queued and 10 asked for, it returns 3.
int CCOM::ReadData(void* buf, int len) {
    if (m_SendState) return 1;
    const int queued = ComInQueue();
    if (queued <= 0 || !buf || len <= 0) return 0;
    const int got = m_hComm.ReadQueued(buf, static_cast<std::size_t>(std::min(queued, len)));
    if (got <= 0) return 0;
    m_osRead.Offset += static_cast<uint64_t>(got);
    return got;
}

// Returns the count received, which may be less than len; ReadDataEx turns such a short read into
// 0, though the bytes stay in buf.
int CCOM::ReadDataEx_T(char* buf, int len, int polls) {
    if (m_SendState) return 0;
    if (!buf || len <= 0) return 0;
    const int received =
        PollRead([this](unsigned char* p, int n) { return ReadData(p, n); },
                 reinterpret_cast<unsigned char*>(buf), len, 50, polls, DataPoll::ResetsIdle);
    if (received < len && m_hTraceWnd) {
        TraceLine("", kReadTimeOutText);
        // After the first timeout tracing stays off until SetTrace_m_hWnd is called again.
        m_hTraceWnd = nullptr;
    }
    return received;
}

int CCOM::ReadDataEx(char* buf, int len) {
    if (m_SendState) return 0;
    const int got = ReadDataEx_T(buf, len, kReadDataExPolls);
    return got == len ? got : 0;
}

int CCOM::ReadDeviceReply(unsigned char* buf, int len) {
    if (m_SendState || !buf || len <= 0) return 0;
    // Gives up after two empty polls in a row.
    const int got = PollRead([this](unsigned char* p, int n) { return ReadData(p, n); }, buf, len, 80, 1,
                             DataPoll::ResetsIdle);
    return got == len ? len : 0;
}

void CCOM::DallasReset() {
    ctrl_zol::DallasResetPulse(*this);
}

int CCOM::DallasReset_ReturnRead() {
    return ctrl_zol::DallasResetPrompt(*this, 250);
}

// Holds DTR low for 500 ms and waits 800 ms after raising it, so the caller is blocked for about
// 1.3 seconds.
void CCOM::DallasUnReset() {
    m_hComm.SetDTR(false);
    SleepMs(500);
    m_hComm.SetDTR(true);
    SleepMs(800);
}
