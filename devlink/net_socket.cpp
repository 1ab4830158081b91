// NetSocket: connecting, sending and closing one TCP link of a CZOL_Net.
#include "ctrl_zol/net_socket.h"

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"

NetSocket::~NetSocket() {
    StopAndClose(kSilent);
}

int NetSocket::Connect(const char* address, int port) {
    StopAndClose(kSilent); // a link still open ends quietly before the new one
    m_DataPort = 0;
    m_CheckPort = 0;
    if (!Create()) return 0;
    m_Closing.store(kOpen, std::memory_order_release);
    m_EndReported.store(false, std::memory_order_release);
    if (!address || !TcpSocket::Connect(address, port, kConnectTimeoutMs)) {
        ShutDown();
        return 0;
    }
    m_PeerIP = address;
    if (port == ctrl_zol::kCheckPort)
        m_CheckPort = ctrl_zol::kCheckPort;
    else
        m_DataPort = port;
    return 1;
}

void NetSocket::StartThread(CZOL_Net* owner) {
    std::lock_guard lock(m_LifeMutex);
    if (m_Worker.joinable()) {
        if (IsOpen() && !Closing()) return; // one worker per connection
        m_Worker.join();
    }
    m_pOwner = owner;
    m_ReplyType.store(kReceiveFixed, std::memory_order_release);
    if (!owner || !IsOpen()) return;
    // Any port but the watchdog's carries replies: the data port, and a serial-to-IP converter's.
    if (m_CheckPort == ctrl_zol::kCheckPort)
        m_Worker = std::thread([this] { CheckThread(); });
    else if (m_DataPort != 0)
        m_Worker = std::thread([this] { RecvThread(); });
}

void NetSocket::SetReplyType(int type, int length) {
    m_Received.store(0, std::memory_order_release);
    m_Remaining.store(length, std::memory_order_release);
    m_ReplyType.store(type, std::memory_order_release);
}

void NetSocket::Send(const void* bytes, int count) {
    if (!bytes || count <= 0) return;
    int sent;
    {
        std::lock_guard lock(m_SendMutex);
        sent = TcpSocket::Send(bytes, static_cast<std::size_t>(count));
    }
    // A data link that takes no more bytes has ended: offline, its event, and the receive thread woken.
    if (sent == count || Closing() || m_DataPort == 0 || !m_pOwner) return;
    m_pOwner->SetOffline();
    DataLinkEnded(2);
    std::lock_guard lock(m_SendMutex);
    ShutdownBoth();
}

void NetSocket::DataLinkEnded(int wParam) {
    if (m_EndReported.exchange(true, std::memory_order_acq_rel)) return;
    m_pOwner->PostLinkEvent(static_cast<WPARAM>(wParam));
}

void NetSocket::ShutDown() {
    ctrl_zol::TraceLinef("ShutDown");
    int expected = kOpen;
    m_Closing.compare_exchange_strong(expected, kShuttingDown, std::memory_order_acq_rel);
    ctrl_zol::port::SleepMs(1000);
    const bool ok = ShutdownSend();
    ctrl_zol::port::SleepMs(1000);
    ctrl_zol::TraceLinef("CloseEx , Shutdown %d", ok ? 1 : 0);
    StopAndClose(kShuttingDown);
}

void NetSocket::StopAndClose(int how) {
    std::lock_guard lock(m_LifeMutex);
    if (how == kSilent)
        m_Closing.store(kSilent, std::memory_order_release);
    else {
        int expected = kOpen;
        m_Closing.compare_exchange_strong(expected, how, std::memory_order_acq_rel);
    }
    {
        std::lock_guard sendLock(m_SendMutex); // the descriptor may be closing on the worker
        ShutdownBoth();                        // wakes a worker blocked in its receive
    }
    if (m_Worker.joinable()) {
        if (m_Worker.get_id() == std::this_thread::get_id())
            return; // the worker closing its own link: the descriptor goes with the next connect
        m_Worker.join();
    }
    std::lock_guard sendLock(m_SendMutex);
    Close();
}

void NetSocket::CloseAfterPeer() {
    std::lock_guard sendLock(m_SendMutex);
    Close();
}
