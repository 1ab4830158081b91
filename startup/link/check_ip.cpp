// CZOL_Net::CheckIP: a quick reachability check of a network board on its data port.
//
// One thread does the whole check: the connection attempt is bounded by the 5 s the closer thread
// of the older design allowed, and every read by the socket's 1 s receive time-out.
#include <sys/socket.h>
#include <sys/time.h>

#include <cstring>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/trace.h"
#include "startup/net_wrappers.h"

using ctrl_zol::TraceLinef;
using ctrl_zol::port::SleepMs;

namespace {

constexpr int kConnectLimitMs = 5000;
constexpr int kReceiveTimeoutMs = 1000;

// Reads until `want` bytes are in, a read fails (error or time-out) or `maxReads` reads are made,
// `pauseMs` apart. An orderly close reads 0 bytes and does not end the loop.
int ReadUpTo(NET_SOCKET s, unsigned char* buffer, int want, int maxReads, int pauseMs) {
    int held = 0;
    for (int reads = 0; reads < maxReads && held < want; ++reads) {
        if (reads > 0) SleepMs(pauseMs);
        const int n = NET_Recv(s, buffer + held, want - held);
        if (n < 0) break;
        held += n;
    }
    return held;
}

} // namespace

int CZOL_Net::CheckIP(const char* address, int waitAfter) {
    TraceLinef("Ping");
    m_LinkMode = kLinkNetwork;
    m_IsOnline = 0;
    G_PingSocket = -1;

    G_PingSocket = NET_CreateSocket();
    if (G_PingSocket < 0) return 0;
    const NET_SOCKET s = G_PingSocket;
    auto fail = [&] {
        NET_CloseSocket(s);
        G_PingSocket = -1;
        return 0;
    };

    timeval tv{kReceiveTimeoutMs / 1000, (kReceiveTimeoutMs % 1000) * 1000};
    if (::setsockopt(s, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) return fail();
    TraceLinef("setsockopt");

    if (!NET_ConnectWithin(s, address, ctrl_zol::kDataPort, kConnectLimitMs)) {
        TraceLinef("ClosePingThread -- NET_CloseSocket ( Pingwaitsock )");
        return fail();
    }
    TraceLinef("Client_Connect2Server");
    m_IsOnline = 1;

    unsigned char buffer[512];
    std::memset(buffer, 0, sizeof buffer);
    ReadUpTo(s, buffer, 7, 201, 10);
    TraceLinef("NET_ReceiveData 1");

    // A style-17 board announces itself with an acknowledgement: ask it to identify.
    static const unsigned char kAnnounce[6] = {0x11, 0x00, 0xFF, 0x5A, 0xA5, 0x01};
    if (std::memcmp(buffer + 1, kAnnounce, sizeof kAnnounce) == 0) {
        const unsigned char data[] = {0x17};
        const auto frame =
            ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(buffer[0] & 0x0F, 0x0F), data, sizeof data, 0);
        NET_Send(s, frame.data(), static_cast<int>(frame.size()));
        SleepMs(1500);
        std::memset(buffer, 0, sizeof buffer);
        ReadUpTo(s, buffer, 5, 101, 10);
        TraceLinef("Check IP Buffer %x %x %x %x %x", buffer[0], buffer[1], buffer[2], buffer[3], buffer[4]);
    }

    NET_CloseSocket(s);
    G_PingSocket = -1;
    // The check's own connection is gone: the link is not online through it.
    m_IsOnline = 0;
    if (waitAfter) SleepMs(3000);
    TraceLinef("Check IP OK");
    return 1;
}
