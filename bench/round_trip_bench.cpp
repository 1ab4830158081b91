// Command round trip of CZOL_Net against the emulator on loopback, beside raw TCP round trips.
//   round_trip_bench [commands]     (default 1000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/clock.h"
#include "ctrl_zol/port/tcp_socket.h"
#include "zolemu/emulator.h"

namespace {

using Clock = std::chrono::steady_clock;
using ctrl_zol::port::TcpSocket;

// Sends one fixed command frame over several paths and compares the times: a plain echo thread,
// the emulator behind a raw socket, and the emulator behind CZOL_Net with and without its release
// pause. Time collects one duration per round trip, Summarise reduces them to a Stats, and Print
// writes a line. The closing lines subtract one series from another to isolate the cost of
// CZOL_Net itself. A failed round trip ends the program with 1, so printed figures come from
// complete series.
struct Stats {
    double mean, median, p99, max;
};

// Takes the samples by value because it sorts them. It needs at least one, since it divides by the
// count and reads the last element. With 1000 samples the median is element 500 and p99 element
// 990; multiplying by 99 before dividing keeps the integer index exact enough.
Stats Summarise(std::vector<double> us) {
    std::sort(us.begin(), us.end());
    double sum = 0;
    for (double v : us)
        sum += v;
    return {sum / static_cast<double>(us.size()), us[us.size() / 2], us[us.size() * 99 / 100], us.back()};
}

void Print(const char* what, const Stats& s) {
    std::printf("%-44s mean %9.1f us  median %9.1f us  p99 %9.1f us  max %9.1f us\n", what, s.mean, s.median,
                s.p99, s.max);
}

// Calls once n times and stores each duration in microseconds. The end time is read before
// push_back runs, so storing a sample is not part of it.
template <class F> std::vector<double> Time(int n, F&& once) {
    std::vector<double> us;
    us.reserve(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const auto t0 = Clock::now();
        if (!once()) {
            std::fprintf(stderr, "round trip %d failed\n", i);
            std::exit(1);
        }
        us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    return us;
}

// TCP is a byte stream, so a reply may arrive in pieces; the loop goes on until n bytes are in. A
// closed or failing connection gives r <= 0 and ends it with false.
bool ReceiveExactly(TcpSocket& s, uint8_t* p, int n) {
    for (int got = 0; got < n;) {
        const int r = s.Receive(p + got, static_cast<size_t>(n - got), 2000);
        if (r <= 0) return false;
        got += r;
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    const int n = argc > 1 ? std::atoi(argv[1]) : 1000;
    const uint8_t data[] = {0x82, 0x07, 0x01};
    const auto frame =
        ctrl_zol::BuildCommandFrame(ctrl_zol::FrameAddress(2, ctrl_zol::kGroupExtended), data, 3, 0);
    const int frameLen = static_cast<int>(frame.size());

    // Raw TCP echo: 10 bytes out, 5 bytes back, on a loopback listener of our own.
    TcpSocket listener;
    // Port 0 lets the system choose a free port, which the client reads back through LocalPort.
    if (!listener.Listen("127.0.0.1", 0)) return 1;
    std::thread echo([&] {
        TcpSocket peer(listener.Accept(5000));
        uint8_t buf[64];
        for (int i = 0; i < n; ++i) {
            if (!ReceiveExactly(peer, buf, frameLen) || peer.Send(buf, 5) != 5) return;
        }
    });
    TcpSocket client;
    client.Create();
    if (!client.Connect("127.0.0.1", listener.LocalPort(), 2000)) return 1;
    const Stats echoStats = Summarise(Time(n, [&] {
        uint8_t back[5];
        return client.Send(frame.data(), frame.size()) == frameLen && ReceiveExactly(client, back, 5);
    }));
    // The thread uses locals of main by reference, so it must end before they go. It has answered
    // its n frames by the time the client holds n replies.
    echo.join();

    zolemu::Emulator emu;
    if (!emu.Start()) return 1;

    // The emulator answering a raw client: its own share of the round trip.
    TcpSocket raw;
    raw.Create();
    if (!raw.Connect(emu.Address(), ctrl_zol::kDataPort, 2000)) return 1;
    const Stats emuStats = Summarise(Time(n, [&] {
        uint8_t ack[5];
        return raw.Send(frame.data(), frame.size()) == frameLen && ReceiveExactly(raw, ack, 5) && ack[4] == 1;
    }));
    raw.Close();

    CZOL_Net net;
    net.m_IP = emu.Address();
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort)) return 1;
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.m_DataSocket.StartThread(&net);
    net.m_LinkMode = kLinkNetwork;
    net.m_IsOnline = 1;
    const Stats cmdStats = Summarise(Time(n, [&] {
        // Set again for each command inside the timed part, so its cost belongs to the measured
        // hand-over.
        net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
        net.SendData(frame.data(), frameLen);
        return net.Check_Return(kReplyAck, 2, 30000) == 1;
    }));

    // The same hand-over without the pause: kind 7 judges the acknowledgement (and rejects it) at once.
    const Stats noPauseStats = Summarise(Time(n, [&] {
        net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
        net.SendData(frame.data(), frameLen);
        // Success here is a rejection: the result must be 0 while TimeoutCounter is still 0, so
        // that a wait that ran out does not pass for a quick answer.
        return net.Check_Return(kReplyDviSwitcher, 2, 30000) == 0 && net.TimeoutCounter == 0;
    }));

    // The release pause as the clock gives it (a 5 ms sleep overshoots by the timer slack).
    const Stats pauseStats = Summarise(Time(std::min(n, 300), [] {
        ctrl_zol::port::SleepMs(5);
        return true;
    }));

    std::printf("%d round trips each\n", n);
    Print("raw TCP echo (loopback)", echoStats);
    Print("raw client -> emulator acknowledgement", emuStats);
    Print("CZOL_Net SendData + Check_Return kind 1", cmdStats);
    Print("the 5 ms release pause alone", pauseStats);
    Print("CZOL_Net SendData + Check_Return, no pause", noPauseStats);
    auto overhead = [](const char* what, double mean, double median) {
        std::printf("%-72s mean %7.1f us  median %7.1f us\n", what, mean, median);
    };
    overhead("overhead of the hand-over (no pause) beyond the emulator round trip:",
             noPauseStats.mean - emuStats.mean, noPauseStats.median - emuStats.median);
    // The 5000 is the 5 ms pause in microseconds. A kind 1 mean of 5400 with an emulator mean of
    // 100 would print 300.
    overhead("overhead of kind 1 beyond the mandated 5 ms and the emulator round trip:",
             cmdStats.mean - 5000.0 - emuStats.mean, cmdStats.median - 5000.0 - emuStats.median);
    overhead("overhead of kind 1 beyond the 5 ms sleep as slept and the emulator round trip:",
             cmdStats.mean - pauseStats.mean - emuStats.mean,
             cmdStats.median - pauseStats.median - emuStats.median);
    overhead("overhead of kind 1 beyond the mandated 5 ms and the raw echo:",
             cmdStats.mean - 5000.0 - echoStats.mean, cmdStats.median - 5000.0 - echoStats.median);
    return 0;
}
