// NetSocket: one TCP link of a CZOL_Net (data link 20036 or watchdog link 20037) and its worker thread.
#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "ctrl_zol/port/tcp_socket.h"

class CZOL_Net;

// ReceiveType: how the reply announced before a send is framed.
enum ReceiveType : int {
    kReceiveFixed = 0,     // a fixed number of bytes (an acknowledgement ends it early)
    kReceiveLength1 = 1,   // length byte n, n data bytes, AckReply
    kReceiveLength2 = 2,   // two-byte length n (low byte first), n data bytes, AckReply
    kReceiveSwitchBox = 3, // switch-box text ("E0"/"E1" answers end it at 3 bytes)
    kReceiveHeader15 = 7,  // 15-byte header with the length at bytes 12-13, (n + 20) bytes in all
    kReceiveIdle = 99,     // nothing expected
};

class NetSocket : public ctrl_zol::port::TcpSocket {
  public:
    NetSocket() = default;
    ~NetSocket() override;

    // Connects to address:port (time-out kConnectTimeoutMs); 1 or 0.
    int Connect(const char* address, int port);
    // Starts the receive thread (data link) or the watchdog thread (watchdog link) for `owner`.
    void StartThread(CZOL_Net* owner);
    void SetReplyType(int type, int length);
    void Send(const void* bytes, int count);
    // Traced, slow (about 2 s) close that ends the worker thread through its error path.
    void ShutDown();

    // The thread block handed to the worker: the socket itself with these three members.
    std::atomic<int> m_ReplyType{0};
    std::atomic<int> m_Remaining{0};
    CZOL_Net* m_pOwner = nullptr;
    std::string m_PeerIP;
    int m_DataPort = 0;
    int m_CheckPort = 0;
    std::atomic<int> m_Received{0};

    static constexpr int kConnectTimeoutMs = 5000;

  private:
    friend class CZOL_Net;
    enum Closing : int { kOpen = 0, kShuttingDown = 1, kSilent = 2 };

    void RecvThread();
    void CheckThread();
    // Ends the worker (quietly for kSilent) and closes the socket; safe from any thread.
    void StopAndClose(int how);
    // The worker's own end of a link the peer closed or reset: the descriptor is closed at once, so no
    // half-closed socket stays behind until the next connect.
    void CloseAfterPeer();
    bool Closing() const { return m_Closing.load(std::memory_order_acquire) != kOpen; }
    // The one link event of this connection's end, whichever of the receive and the send saw it first.
    void DataLinkEnded(int wParam);

    std::atomic<int> m_Closing{kOpen};
    std::atomic<bool> m_EndReported{false};
    std::mutex m_LifeMutex; // thread start/join and closing
    std::mutex m_SendMutex; // descriptor lifetime against Send
    std::thread m_Worker;
};
