// Opening, checking, re-establishing and closing the TCP link to a module's network board.
#include <cstdio>
#include <cstring>
#include <string>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/firmware_date.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/link_event_tag.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/tcp_socket.h"
#include "ctrl_zol/port/udp_socket.h"
#include "ctrl_zol/trace.h"
#include "ctrl_zol/udp_clear_socket.h"

using ctrl_zol::TraceLinef;
using ctrl_zol::port::SleepMs;

namespace {

constexpr int kIdentifyTimeout = 10000;
constexpr int kProbeTimeoutMs = 5000;
constexpr int kPingTimeoutMs = 1000;
constexpr int kSubIdBufferSize = 60;

// Without a message box hook the text is dropped silently.
void ShowError(const std::string& text) {
    const auto hooks = ctrl_zol::GetHostHooks();
    if (hooks.messageBox != nullptr) hooks.messageBox("Error", text, ctrl_zol::kMbIconHand);
}

std::string CloseLabel(const std::string& ip) {
    return "IP" + ip + " ";
}

// Also the bounds check before the per-module tables are indexed: 0 to 14 pass, while 15, which
// addresses all modules, does not.
bool IsModuleId(int id) {
    return id >= 0 && id < 15;
}

// Board class of the board the PC talks to; an ID outside the table (no network board yet) counts as 0.
int BoardClassOf(const CZOL_Net& net, int id) {
    return id >= 0 && id < 16 ? net.m_BoardClass[id] : 0;
}

// The 0xFF fill marks pairs the board leaves unanswered. The buffer is local, so callers get
// nothing back, only the one-second pause and the query itself.
void ReadSubModuleStyles(CZOL_Net& net, int id) {
    unsigned char pairs[kSubIdBufferSize];
    std::memset(pairs, 0xFF, sizeof pairs);
    SleepMs(1000);
    net.PLOX_Get_SubIDStyle(id, pairs);
}

// A connect that fails leaves the link not connected, never half-connected.
void FailConnect(CZOL_Net& net) {
    net.m_IsOnline.store(0, std::memory_order_release);
    net.m_LinkMode = kLinkNoIo;
}

// The data link just opened: 7-byte replies, online, the receive thread started, then the board's identify
// answer awaited (Check_Return's result). `openLine` goes to the trace window first when given.
int IdentifyOnDataLink(CZOL_Net& net, const std::string& label, const char* openLine) {
    // Must come before StartThread: the thread's first receive is bounded by this 7, and
    // StartThread resets only the type, not the length.
    net.m_DataSocket.SetReplyType(kReceiveFixed, 7);
    net.m_IsOnline.store(1, std::memory_order_release);
    // RecvThread does not read while an earlier reply is still marked ready, so that mark has to
    // go before the thread starts.
    net.ReleaseReply();
    if (openLine != nullptr) net.SendTraceLine(label.c_str(), openLine);
    net.m_DataSocket.StartThread(&net);
    return net.Check_Return(kReplyIdentify, 255, kIdentifyTimeout);
}

constexpr const char* kOpenOk = "--------------Open ok";

} // namespace

// A TCP connect to the data port with a one-second limit, not an ICMP ping. Nothing is sent, and a
// null address gives 0.
int CZOL_Net::PingIP(const char* address) {
    ctrl_zol::port::TcpSocket probe;
    if (address == nullptr || !probe.Create()) return 0;
    const bool reached = probe.Connect(address, ctrl_zol::kDataPort, kPingTimeoutMs);
    probe.Close();
    return reached ? 1 : 0;
}

// Resets the per-module state, probes the port, opens the data link, identifies the board, reads
// its BIOS text and, where the board calls for it, starts the watchdog link. Returns 1 when
// connected; the failures go through FailConnect and return 0. The caller's out needs room for
// three bytes: id, style and a 0.
int CZOL_Net::NetConnect(unsigned long, const char* address, unsigned char* out) {
    const std::string target = address != nullptr ? address : "";
    m_CommandName.clear();
    AckErrorCounter = 0;
    TimeoutCounter = 0;
    std::memset(m_IsNBIOS, 0, sizeof m_IsNBIOS);
    m_LinkMode = kLinkNetwork;
    m_IP = target;
    ReleaseReply();
    out[0] = out[1] = 0xFF;
    // 0xFF in both bytes stands for no answer; the identify check further down relies on finding
    // it unchanged.
    m_ReadData[0] = m_ReadData[1] = 0xFF;
    std::memset(m_MBstyle, 0xFF, sizeof m_MBstyle);
    std::memset(m_IsIPBoard, 0, sizeof m_IsIPBoard);
    const std::string label = CloseLabel(m_IP);
    SendTraceLine(label.c_str(), "--------------NetConnect");
    for (int id = 0; id < 16; ++id) {
        for (int w = 0; w < 4; ++w)
            m_AdjA[id][w] = m_AdjB[id][w] = 68;
        std::memset(m_OutSize[id], 0, sizeof m_OutSize[id]);
        std::memset(m_LastRect[id], 0, sizeof m_LastRect[id]);
        std::memset(m_LastCrop[id], 0, sizeof m_LastCrop[id]);
        m_ScreenSize[id][0] = m_ScreenSize[id][1] = 0;
        m_VideoStandard[id] = 0;
        m_ResIndex[id] = 9;
    }
    // In this mode no socket is opened: the link counts as online, out keeps its 0xFF bytes and
    // the watchdog is off.
    if (m_SendState) {
        m_bComOpen = 1;
        m_IsOnline.store(1, std::memory_order_release);
        m_UseCheckLink = 0;
        return 1;
    }

    // Is the board there at all? No answer is no message.
    {
        ctrl_zol::port::TcpSocket probe;
        const bool reached = probe.Create() && probe.Connect(target, ctrl_zol::kDataPort, kProbeTimeoutMs);
        probe.Close();
        if (!reached) {
            FailConnect(*this);
            return 0;
        }
    }
    m_ToPCStyle = 0;
    m_DataSocket.SetReplyType(kReceiveFixed, 7);
    ctrl_zol::TraceTimeLine("NetConnect Time =================== %d:%d:%d ");

    if (!m_DataSocket.Connect(target.c_str(), ctrl_zol::kDataPort)) {
        ShowError("Cannot Connect to " + target);
        FailConnect(*this);
        return 0;
    }
    const int identified = IdentifyOnDataLink(*this, label, kOpenOk);

    // ShutDown waits for the receive thread to finish, so nothing is still reading the link when
    // the message appears and the state is reset.
    auto refuse = [&](const char* line) {
        TraceLinef("%s", line);
        m_DataSocket.ShutDown();
        SleepMs(100);
        ShowError("Cannot Connect to " + target);
        FailConnect(*this);
        return 0;
    };
    if (identified == 0) return refuse("CloseEx 0");
    if (m_ReadFileReturnlen == 0) return refuse("CloseEx 1");
    if (m_ReadData[0] == 0xFF && m_ReadData[1] == 0xFF) return refuse("CloseEx 2");
    const int id = m_ReadData[0];
    const unsigned char style = m_ReadData[1];
    // Noted before the range check, so LastReconnectIdentity also reports an answer that is
    // refused, such as id 15.
    ctrl_zol::NoteReconnectIdentity(*this, id, style);
    if (!IsModuleId(id)) {
        // 15 addresses every module: no board answers with it.
        m_ConnectToPcID = id;
        m_ToPCStyle = style;
        return refuse("CloseEx 3");
    }

    // 0xFF means no module known at that id. Only the board just identified is filled in here.
    std::memset(m_Style, 0xFF, 15);
    m_ConnectToPcID = id;
    m_ToPCStyle = style;
    m_Style[id] = style;
    m_IsIPBoard[id] = 1;
    TraceLinef("OK m_ConnectToPcID %d m_ToPCStyle %d", m_ConnectToPcID, m_ToPCStyle);
    out[0] = static_cast<unsigned char>(id);
    out[1] = style;
    out[2] = 0;

    unsigned char state = 0;
    if (style == 17) {
        SleepMs(1500);
        RUV_GetAudioBoardState(id, &state, 0);
    }
    unsigned char text[128] = {};
    // Also proves that the board answers commands, not just the identify request. No text means
    // the connection is given up, and style 17 is sent its disconnect first, while the data link
    // can still carry it.
    if (PLOX_Get_BIOSVersion(id, 0, text) == 0) {
        TraceLinef("CloseEx 4");
        if (style == 17) PLOX_Disconnect(id);
        m_DataSocket.ShutDown();
        SleepMs(100);
        if (style != 17) ShowError("Cannot Connect to " + target);
        FailConnect(*this);
        return 0;
    }
    // Bit 0x80 is masked off, so 0x0F and 0x8F both match; 18 is compared whole.
    if ((style & 0x7F) == 15 || style == 18) RUV_GetAudioBoardState(id, &state, 0);

    // The BIOS text decides whether this board gets a watchdog. With m_UseCheckLink at 0, CloseNet
    // and ReConnect leave the check socket alone as well.
    if (!ctrl_zol::WatchdogAllowedByBIOSText(reinterpret_cast<const char*>(text))) {
        m_UseCheckLink = 0;
        for (int i = 0; i < 15; ++i) {
            // 0xFF has bit 0x80 set too, so it must be excluded first: 0x83 qualifies, 0xFF does
            // not. Only the first match is read.
            if (m_Style[i] != 0xFF && (m_Style[i] & 0x80)) {
                ReadSubModuleStyles(*this, i);
                break;
            }
        }
        return 1;
    }

    m_UseCheckLink = 1;
    SendTraceLine(label.c_str(), "------------Check Thread");
    // Boards of class 2 and up, or with a masked style of 15 and up, get no check thread although
    // m_UseCheckLink stays 1.
    if (BoardClassOf(*this, id) < 2 && (style & 0x7F) < 15) {
        if (!m_CheckSocket.Connect(target.c_str(), ctrl_zol::kCheckPort)) {
            TraceLinef("CloseEx 7");
            m_CheckSocket.ShutDown();
            SleepMs(100);
            ShowError("ReConnect to " + target + " / port: 20037 Error!!");
            FailConnect(*this);
            return 0;
        }
        m_CheckSocket.SetReplyType(kReceiveFixed, 2);
        m_CheckSocket.StartThread(this);
    }

    for (int i = 0; i < 15; ++i) {
        const unsigned char st = m_Style[i];
        // Wider than the test in the branch without a watchdog: styles 17 and 19 count without bit
        // 0x80, and 18 counts when its m_AudioBit6 is 1.
        if ((st != 0xFF && (st & 0x80)) || st == 17 || st == 19 || (st == 18 && m_AudioBit6[i] == 1)) {
            ReadSubModuleStyles(*this, i);
            break;
        }
    }

    SleepMs(100);
    // Either worker may have taken the link offline meanwhile, for instance after a keep-alive
    // from another board, so success is decided only now.
    if (m_IsOnline.load(std::memory_order_acquire) == 1) return 1;
    TraceLinef("CloseEx 5");
    m_CheckSocket.ShutDown();
    SleepMs(100);
    ShowError("Cannot Connect to " + target);
    FailConnect(*this);
    return 0;
}

// A shorter connect: no probe, no reset of the picture tables and no watchdog. It sets
// m_UpdateMode, which CloseNet clears. The quiet flag silences the message boxes of refuse; a
// failed connect or a missing version text shows none in either case.
int CZOL_Net::NetConnect_IPEPC(const char* address, unsigned char* out, unsigned char quiet) {
    const std::string target = address != nullptr ? address : "";
    std::memset(m_IsIPBoard, 0, sizeof m_IsIPBoard);
    m_CommandName = "NetConnect_IPEPC";
    m_UpdateMode = 1;
    m_LinkMode = kLinkNetwork;
    m_IP = target;
    ReleaseReply();
    out[0] = out[1] = 0xFF;
    m_ReadData[0] = m_ReadData[1] = 0xFF;
    const std::string label = CloseLabel(m_IP);
    SendTraceLine(label.c_str(), "--------------NetConnect");
    if (!m_DataSocket.Connect(target.c_str(), ctrl_zol::kDataPort)) {
        TraceLinef("Connect Error");
        FailConnect(*this);
        return 0;
    }
    const int identified = IdentifyOnDataLink(*this, label, kOpenOk);

    auto refuse = [&](const std::string& message, const char* line) {
        m_DataSocket.ShutDown();
        SleepMs(100);
        if (!quiet) ShowError(message);
        TraceLinef("%s", line);
        FailConnect(*this);
        return 0;
    };
    if (identified == 0) return refuse("Cannot Connect to " + target, "Connect Check Return Error");
    if (m_ReadFileReturnlen == 0)
        return refuse("2 Cannot Connect to " + target, "m_ReadFileReturnlen==0 Error");
    const int id = m_ReadData[0];
    const unsigned char style = m_ReadData[1];
    ctrl_zol::NoteReconnectIdentity(*this, id, style);
    if ((m_ReadData[0] == 0xFF && m_ReadData[1] == 0xFF) || !IsModuleId(id))
        return refuse("3 Cannot Connect to " + target, "ID Style Error");

    m_ConnectToPcID = id;
    m_ToPCStyle = style;
    m_Style[id] = style;
    m_IsIPBoard[id] = 1;
    out[0] = static_cast<unsigned char>(id);
    out[1] = style;
    out[2] = 0;

    unsigned char text[128] = {};
    if (PLOX_Get_BIOSVersion(id, 0, text) == 0) {
        m_DataSocket.ShutDown();
        FailConnect(*this);
        return 0;
    }
    // The date starts at offset 9 of the version text and is stored as a date word for this
    // module.
    m_BIOSver[id] = ctrl_zol::DateWordFromMDY(text + 9);
    TraceLinef("OK m_ConnectToPcID %d m_ToPCStyle %d", m_ConnectToPcID, m_ToPCStyle);
    return 1;
}

// Connects to a serial-to-IP converter on the caller's port. The converter does not identify
// itself, so there is no id or style to check and success means only that the TCP connection
// opened.
int CZOL_Net::NetConnect_IPConverter(const char* address, unsigned int port) {
    const std::string target = address != nullptr ? address : "";
    m_LinkMode = kLinkNetwork;
    m_IP = target;
    m_ReadData[0] = m_ReadData[1] = 0xFF;
    ReleaseReply();
    SendTraceLine(CloseLabel(m_IP).c_str(), "--------------NetConnect");
    if (m_SendState) {
        m_IsOnline.store(1, std::memory_order_release);
        m_UseCheckLink = 0;
        return 1;
    }
    if (!m_DataSocket.Connect(target.c_str(), static_cast<int>(port))) {
        ShowError("Cannot Connect to " + target);
        FailConnect(*this);
        return 0;
    }
    m_IsOnline.store(1, std::memory_order_release);
    ReleaseReply();
    m_DataSocket.StartThread(this);
    // No board has answered yet, so the style of each module is unknown.
    std::memset(m_Style, 0xFF, 15);
    m_UseCheckLink = 1;
    return 1;
}

// Sends the release datagram, the letters RIP followed by the four address octets, to the board
// itself. Returns true only if the datagram went out; UDP does not tell whether it arrived.
bool UDP_Clear_Socket(unsigned long address) {
    const auto w = static_cast<uint32_t>(address);
    // The highest byte comes first: 0x01020304 gives the octets 1, 2, 3 and 4.
    const unsigned char octets[4] = {static_cast<unsigned char>(w >> 24), static_cast<unsigned char>(w >> 16),
                                     static_cast<unsigned char>(w >> 8), static_cast<unsigned char>(w)};
    // Four octets of up to three digits, three dots and the terminator make exactly 16.
    char dotted[16];
    std::snprintf(dotted, sizeof dotted, "%u.%u.%u.%u", octets[0], octets[1], octets[2], octets[3]);
    const unsigned char datagram[7] = {'R', 'I', 'P', octets[0], octets[1], octets[2], octets[3]};

    ctrl_zol::port::UdpSocket udp;
    if (!udp.Open() || !udp.SetBroadcast(true) || !udp.Bind("0.0.0.0", 0)) return false;
    // Sent twice because a datagram can be lost; only the second result counts.
    udp.SendTo(dotted, ctrl_zol::kReleasePort, datagram, sizeof datagram);
    const bool sent =
        udp.SendTo(dotted, ctrl_zol::kReleasePort, datagram, sizeof datagram) == sizeof datagram;
    udp.Close();
    if (!sent) return false;
    SleepMs(1000);
    TraceLinef("************************************************UDP_Clear_Socket!!");
    return true;
}

// Closes the link, asks the board to release its old socket, then connects and identifies again.
// m_ConnectToPcID and m_ToPCStyle keep the earlier board; the new answer goes to
// NoteReconnectIdentity, where a caller can compare the two.
int CZOL_Net::ReConnect(unsigned long address, const char* addressText) {
    const std::string target = addressText != nullptr ? addressText : "";
    // Clears the earlier answer, so a failed attempt cannot be mistaken for a board that replied.
    ctrl_zol::NoteReconnectIdentity(*this, -1, -1);
    if (m_SendState) {
        CloseNet();
        // Has to follow CloseNet, which sets the link offline as its last step.
        m_IsOnline.store(1, std::memory_order_release);
        return 1;
    }
    CloseNet();
    SleepMs(100);
    ReleaseReply();
    TraceLinef("ReConnect");
    // The result is not needed: the connect below is tried either way and shows whether the board
    // accepts it.
    UDP_Clear_Socket(address);
    const std::string label = CloseLabel(m_IP);
    SendTraceLine(label.c_str(), "------------ReConnect");

    // This failure posts an event and shows no box; the later ones show a box and post nothing.
    if (!m_DataSocket.Connect(target.c_str(), ctrl_zol::kDataPort)) {
        TraceLinef("CloseEx 10");
        m_DataSocket.ShutDown();
        FailConnect(*this);
        PostLinkEvent(0);
        TraceLinef("ReConnect Error");
        return 0;
    }
    const int identified = IdentifyOnDataLink(*this, label, nullptr);
    if (identified == 0 || m_ReadFileReturnlen == 0) {
        TraceLinef("%s", identified == 0 ? "CloseEx 8" : "CloseEx 9");
        m_DataSocket.ShutDown();
        SleepMs(100);
        ShowError("Cannot Connect to " + target);
        FailConnect(*this);
        return 0;
    }
    const int id = m_ReadData[0];
    const unsigned char style = m_ReadData[1];
    ctrl_zol::NoteReconnectIdentity(*this, id, style);

    // Judged by the board known before the reconnect, under the watchdog setting NetConnect left
    // behind.
    if (BoardClassOf(*this, m_ConnectToPcID) < 2 && m_UseCheckLink == 1) {
        SendTraceLine(label.c_str(), "------------Check Thread");
        if (!m_CheckSocket.Connect(target.c_str(), ctrl_zol::kCheckPort)) {
            TraceLinef("CloseEx 11");
            m_CheckSocket.ShutDown();
            m_DataSocket.ShutDown();
            SleepMs(100);
            ShowError("ReConnect to " + target + " / port: 20037 Error!!");
            FailConnect(*this);
            return 0;
        }
        m_CheckSocket.SetReplyType(kReceiveFixed, 2);
        m_CheckSocket.StartThread(this);
    }
    // Style 17 gets its submodule query, which starts with a one-second pause; other boards get
    // three seconds to settle.
    if (style == 17)
        ReadSubModuleStyles(*this, id);
    else
        SleepMs(3000);

    SendTraceLine(label.c_str(), "------------ReConnect OK");
    // An earlier failed attempt may have left kLinkNoIo here through FailConnect.
    m_LinkMode = kLinkNetwork;
    // Event 0 is posted on success as well as after a failed connect, so a receiver cannot tell
    // them apart by this value.
    PostLinkEvent(0);
    TraceLinef("ReConnect OK");
    return 1;
}

// Closes the watchdog link before the data link and returns 1 in any case. Each ShutDown pauses
// for two seconds, so with a watchdog the call takes over five seconds: 2 + 0.2 + 2 + 1.
int CZOL_Net::CloseNet() {
    m_UpdateMode = 0;
    const std::string label = CloseLabel(m_IP);
    // The command travels over the data link, so it has to go out before that is shut down.
    if (m_ToPCStyle == 17) PLOX_Disconnect(m_ConnectToPcID);
    SendTraceLine(label.c_str(), "------------CloseNet");
    TraceLinef("CloseEx 6");
    if (BoardClassOf(*this, m_ConnectToPcID) < 2) {
        if (m_UseCheckLink == 1) m_CheckSocket.ShutDown();
        SleepMs(200);
    }
    m_DataSocket.ShutDown();
    SleepMs(1000);
    m_IsOnline.store(0, std::memory_order_release);
    return 1;
}

// The converter has neither a disconnect command nor a watchdog link to end, so only the data link
// is closed.
int CZOL_Net::CloseNet_IPConverter() {
    m_UpdateMode = 0;
    SendTraceLine(CloseLabel(m_IP).c_str(), "------------CloseNet");
    SleepMs(200);
    m_DataSocket.ShutDown();
    SleepMs(1000);
    m_IsOnline.store(0, std::memory_order_release);
    return 1;
}

// Returns true once the module has acknowledged, or straight after sending where no answer is
// awaited: style 18 and ID 15.
bool CZOL_Net::PLOX_Disconnect(int ID) {
    char name[64];
    std::snprintf(name, sizeof name, "PLOX_Disconnect Id %d", ID);
    m_CommandName = name;
    TraceLinef("PLOX_Disconnect");
    // IsModuleId comes first because ID indexes m_Style.
    if (IsModuleId(ID) && m_Style[ID] == 18) {
        const unsigned char frame[8] = {0x55, 0xAA, 0xFF, 0x00, 0x01, 0xFE, 0x17, 0x00};
        SendData(frame, sizeof frame);
        SleepMs(100);
        return true;
    }
    const unsigned char data[1] = {0x17};
    const auto frame =
        ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(ID, ctrl_zol::kGroupExtended), data, 1, 0);
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    // ID 15 addresses all modules and none of them answers, so waiting would only time out.
    if (ID == 15) {
        SleepMs(100);
        return true;
    }
    if (Check_Return(kReplyAck, ID, 500) != 0) return true;
    // The length is announced again before the second try: after a published reply RecvThread is
    // idle and would drop the acknowledgement.
    m_DataSocket.SetReplyType(kReceiveFixed, 5);
    SendData(frame.data(), static_cast<int>(frame.size()));
    return Check_Return(kReplyAck, ID, 500) != 0;
}
