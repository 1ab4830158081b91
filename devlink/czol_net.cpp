// CZOL_Net construction, accessors and the outlets shared by every command.
#include "ctrl_zol/czol_net.h"

#include <cstdio>
#include <cstring>

#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/link_event_tag.h"
#include "ctrl_zol/trace.h"

namespace {

// Taking the member by reference keeps an array's full size in sizeof; a pointer would clear only
// its own width. Use it for plain data only, since memset would corrupt a std::string or an
// atomic.
template <class T> void Zero(T& member) {
    std::memset(&member, 0, sizeof member);
}

// The count is passed in because the tables differ: style tables are checked against 16 entries,
// firmware words against 15.
bool ValidId(int id, int count) {
    return id >= 0 && id < count;
}

} // namespace

// Exchanges the two bytes: 0x1234 becomes 0x3412.
unsigned short ByteSwap16(unsigned short value) {
    return static_cast<unsigned short>(((value & 0xFF) << 8) | (value >> 8));
}

// Brings the object to a known idle state without opening a link; m_LinkMode starts as kLinkNoIo.
CZOL_Net::CZOL_Net()
    : m_ReplyReady(0), m_ReplyLen(0), m_IsOnline(0), m_hOptionWnd(nullptr), m_hTraceWnd(nullptr) {
    Zero(m_ScratchText);
    Zero(m_SerialReply);
    m_ComPort = 0;
    m_bComOpen = 0;
    m_ConnectToPcID = 0;
    Zero(m_WndWidth);
    Zero(m_WndHeight);
    Zero(m_Style);
    Zero(m_SubStyle);
    Zero(m_IsSubModule);
    Zero(m_BoardClass);
    Zero(m_ReplyBuf);
    Zero(m_ReadData);
    m_SendState = 0;
    m_AckStatus = 1;
    Zero(m_AdjA);
    Zero(m_AdjB);
    Zero(m_AdjC);
    // Must follow the Zero calls, which would wipe these defaults. Only m_AdjA and m_AdjB start at
    // 68; m_AdjC stays 0.
    for (int id = 0; id < 16; ++id)
        for (int p = 0; p < 4; ++p)
            m_AdjA[id][p] = m_AdjB[id][p] = 68;
    Zero(m_OutSize);
    Zero(m_LastRect);
    Zero(m_LastCrop);
    Zero(m_ScreenSize);
    Zero(m_VideoStandard);
    Zero(m_ResIndex);
    m_ReadFileReturnlen = 0;
    m_UseCheckLink = 0;
    Zero(m_AudioBit7A);
    Zero(m_AudioBit7B);
    Zero(m_AudioBit6);
    Zero(m_AudioStateKnown);
    Zero(m_BoardState);
    m_UploadFlag = 1;
    m_ToPCStyle = 255;
    Zero(m_CropA);
    Zero(m_CropB);
    Zero(m_CropC);
    Zero(m_CropD);
    Zero(m_Register74);
    Zero(m_InsideBytes);
    m_BaudIndex = 0;
    m_LinkMode = kLinkNoIo;
    m_hParallel = nullptr;
    Zero(m_BIOSver);
    Zero(m_MBDBIOSver);
    Zero(m_MBABIOSver);
    Zero(m_OSDBIOSver);
    Zero(m_UBBIOSver);
    Zero(m_UB1601ver);
    Zero(m_IsIPBoard);
    Zero(m_MBstyle);
    Zero(m_UB1601style);
    Zero(m_BIOSText);
    Zero(m_IsNBIOS);
    TimeoutCounter = 0;
    AckErrorCounter = 0;
    m_TSLMode = 0;
    m_UpdateMode = 0;
    Zero(m_SignalTypes);
    // Each window starts on the source with its own number, so window 5 maps to source 5 until
    // Tessel_SelectVideoSource changes it.
    for (int i = 0; i < 16; ++i) {
        m_SourceMap[i] = static_cast<BYTE>(i);
        m_InsideInts[i] = 1;
    }
}

CZOL_Net::~CZOL_Net() {
    // The worker threads touch this object: end them before any member goes.
    m_CheckSocket.StopAndClose(NetSocket::kSilent);
    m_DataSocket.StopAndClose(NetSocket::kSilent);
}

// While this is nonzero, Tessel_Check_Signal returns 0 without querying the module.
void CZOL_Net::SendState(char state) {
    m_SendState = state;
}

int CZOL_Net::IsOnline() {
    return m_IsOnline.load(std::memory_order_acquire);
}

// The release store pairs with the acquire load in PostLinkEvent, so the handle may be set from
// another thread. Null stops the posting of link events.
void CZOL_Net::SetOption_m_hWnd(HWND wnd) {
    m_hOptionWnd.store(wnd, std::memory_order_release);
}

void CZOL_Net::SetTrace_m_hWnd(HWND wnd) {
    m_hTraceWnd.store(wnd, std::memory_order_release);
}

// 255 marks an ID outside 0 to 15; an ID in range whose style was never set gives 0.
int CZOL_Net::PLOX_GetZOLStyle(int ID) {
    return ValidId(ID, 16) ? m_Style[ID] : 255;
}

namespace {

// A module ID's firmware date word into *out; an ID outside 0..14 leaves *out as it is.
void CopyFirmwareWord(const uint32_t (&words)[15], int id, unsigned long* out) {
    if (out && ValidId(id, 15)) *out = words[id];
}

} // namespace

void CZOL_Net::GetBIOSver(int ID, unsigned long* out) {
    CopyFirmwareWord(m_BIOSver, ID, out);
}

void CZOL_Net::GetMBDBIOSver(int ID, unsigned long* out) {
    CopyFirmwareWord(m_MBDBIOSver, ID, out);
}

void CZOL_Net::GetMBABIOSver(int ID, unsigned long* out) {
    CopyFirmwareWord(m_MBABIOSver, ID, out);
}

void CZOL_Net::GetOSDBIOSver(int ID, unsigned long* out) {
    CopyFirmwareWord(m_OSDBIOSver, ID, out);
}

void CZOL_Net::GetUBBIOSver(int ID, unsigned long* out) {
    CopyFirmwareWord(m_UBBIOSver, ID, out);
}

void CZOL_Net::GetUB1601ver(int ID, unsigned long* out) {
    CopyFirmwareWord(m_UB1601ver, ID, out);
}

// Like the firmware getters, this leaves *out untouched for a bad ID, so callers should give it a
// starting value.
void CZOL_Net::GetMBstyle(int ID, char* out) {
    if (out && ValidId(ID, 15)) *out = static_cast<char>(m_MBstyle[ID]);
}

void CZOL_Net::GetUB1601style(int ID, unsigned short* out) {
    if (out && ValidId(ID, 15)) *out = m_UB1601style[ID];
}

// An ID out of range reads the same as a module that is not an IP board: 0.
unsigned char CZOL_Net::IsIPBoard(int ID) {
    return ValidId(ID, 16) ? m_IsIPBoard[ID] : 0;
}

// ID 255 stands for no particular module and prints dashes in place of a number. Other IDs are
// padded to two places, so 3 prints as "ID 3". Long text is cut to size.
void CZOL_Net::FormatLabel(char* out, std::size_t size, int id) const {
    if (id == 255)
        std::snprintf(out, size, "IP:%s ---------", m_IP.c_str());
    else
        std::snprintf(out, size, "IP:%s ID%2d ---", m_IP.c_str(), id);
}

// The handle is read once, so the null check and the call use the same value even if another
// thread changes it. Without a window or hook the line is dropped; null label or text counts as
// empty.
void CZOL_Net::SendTraceLine(const char* label, const char* text) {
    HWND wnd = m_hTraceWnd.load(std::memory_order_acquire);
    if (!wnd) return;
    auto hook = ctrl_zol::GetHostHooks().traceLine;
    if (!hook) return;
    std::string line(label ? label : "");
    line += text ? text : "";
    hook(wnd, ctrl_zol::kMsgNetTraceLine, std::move(line));
}

// The event is lost without notice when the window or the hook is not set; nothing is queued for
// later.
void CZOL_Net::PostLinkEvent(WPARAM wParam) {
    HWND wnd = m_hOptionWnd.load(std::memory_order_acquire);
    auto hook = ctrl_zol::GetHostHooks().postMessage;
    if (wnd && hook) hook(wnd, ctrl_zol::kMsgLinkEvent, wParam, ctrl_zol::LinkEventTag(*this));
}

// Needs no window handle, unlike the trace and link events, only the messageBox hook.
void CZOL_Net::ShowLinkMessage(const std::string& text) {
    if (auto hook = ctrl_zol::GetHostHooks().messageBox) hook("Error", text, ctrl_zol::kMbIconHand);
}
