// File write and read throughput of CZOL_Net against the emulator's flash store on loopback, beside raw
// loopback TCP throughput measured in the same run.
//   file_transfer_bench [rounds]     (default 50)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "ctrl_zol/command_frame.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/port/tcp_socket.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace {

using Clock = std::chrono::steady_clock;
using ctrl_zol::port::TcpSocket;

// Times three kinds of transfer over loopback: a raw TCP exchange as a yardstick, then file writes
// and file reads through CZOL_Net against the emulator. All go through Seconds, which repeats one
// transfer and ends the program at the first failure, so a broken transfer never shows up as a
// speed. The raw part finishes and joins its thread before the emulator starts, so the
// measurements do not overlap.
constexpr size_t kFileSize = 30 * 1024;
constexpr size_t kNetReadSize = 9998; // the two-byte-length framing of the data link takes no more

// 50 blocks of 30720 bytes in one second, for example, are 1536000 bytes, or about 1.46 MiB/s.
double MiBps(size_t bytes, double seconds) {
    return static_cast<double>(bytes) / seconds / (1024.0 * 1024.0);
}

template <class F> double Seconds(int n, F&& once) {
    const auto t0 = Clock::now();
    for (int i = 0; i < n; ++i)
        if (!once()) {
            std::fprintf(stderr, "transfer %d failed\n", i);
            std::exit(1);
        }
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

std::vector<uint8_t> File(size_t size) {
    std::vector<uint8_t> f(size);
    // 31 is odd, so the bytes run through all 256 values before repeating: 7, 38, 69 and so on.
    for (size_t i = 0; i < size; ++i)
        f[i] = static_cast<uint8_t>(i * 31 + 7);
    return f;
}

} // namespace

int main(int argc, char** argv) {
    const int rounds = argc > 1 ? std::atoi(argv[1]) : 50;
    std::vector<uint8_t> file = File(kFileSize);

    // Raw TCP: the 30 KB block one way, 5 bytes back, on a loopback listener of our own.
    TcpSocket listener;
    // Port 0 lets the system pick a free port, which the client gets from LocalPort().
    if (!listener.Listen("127.0.0.1", 0)) return 1;
    std::thread sink([&] {
        TcpSocket peer(listener.Accept(5000));
        std::vector<uint8_t> buf(kFileSize);
        for (int i = 0; i < rounds; ++i) {
            // TCP may deliver a block in pieces, so the loop collects until all of it has arrived
            // and only then answers.
            for (size_t got = 0; got < kFileSize;) {
                const int r = peer.Receive(buf.data() + got, kFileSize - got, 2000);
                if (r <= 0) return;
                got += static_cast<size_t>(r);
            }
            const uint8_t ack[5] = {0x00, 0xFF, 0x5A, 0xA5, 0x01};
            if (peer.Send(ack, 5) != 5) return;
        }
    });
    TcpSocket client;
    client.Create();
    if (!client.Connect("127.0.0.1", listener.LocalPort(), 2000)) return 1;
    const double rawSeconds = Seconds(rounds, [&] {
        uint8_t ack[5];
        if (client.Send(file.data(), file.size()) != static_cast<int>(file.size())) return false;
        // Only the number of answer bytes is checked, not their values. Waiting for them makes
        // each round a full exchange.
        for (int got = 0; got < 5;) {
            const int r = client.Receive(ack + got, static_cast<size_t>(5 - got), 2000);
            if (r <= 0) return false;
            got += r;
        }
        return true;
    });
    sink.join();

    zolemu::Emulator emu;
    if (!emu.Start()) return 1;
    zolemu::ModuleModel model(emu);
    zolemu::FlashStore store(emu, model);
    CZOL_Net net;
    net.m_IP = emu.Address();
    if (!net.m_DataSocket.Connect(net.m_IP.c_str(), ctrl_zol::kDataPort)) return 1;
    net.m_DataSocket.SetReplyType(kReceiveFixed, 5);
    net.m_DataSocket.StartThread(&net);
    // The link state, and the style and firmware date of module 2, are filled in by hand, as no
    // detection runs here.
    net.m_LinkMode = kLinkNetwork;
    net.m_IsOnline = 1;
    net.m_Style[2] = 17;
    net.m_BIOSver[2] = 0x20090101;

    std::string name = "Latest";
    const double writeSeconds = Seconds(rounds, [&] {
        // Set afresh in each round because the call receives a pointer to it.
        int len = static_cast<int>(file.size());
        return net.PLOX_ReadWriteFile(2, 0, name.data(), reinterpret_cast<char*>(file.data()), &len, 0) == 1;
    });
    std::vector<uint8_t> back(kReplyBufSize);
    // Placed straight into the store, so the read test does not depend on the file written above.
    store.SetFile(2, "Small", File(kNetReadSize));
    std::string small = "Small";
    const double readSeconds = Seconds(rounds, [&] {
        int len = 0;
        // A read counts only if the full 9998 bytes are reported; a shorter one ends the program.
        return net.PLOX_ReadWriteFile(2, 1, small.data(), reinterpret_cast<char*>(back.data()), &len, 0) ==
                   1 &&
               len == static_cast<int>(kNetReadSize);
    });

    std::printf("raw loopback TCP, 30 KB + 5-byte answer     %8.2f MiB/s  %8.3f ms per block\n",
                MiBps(kFileSize * rounds, rawSeconds), rawSeconds * 1000 / rounds);
    std::printf("PLOX_ReadWriteFile write, 30 KB file         %8.2f MiB/s  %8.3f ms per file\n",
                MiBps(kFileSize * rounds, writeSeconds), writeSeconds * 1000 / rounds);
    std::printf("PLOX_ReadWriteFile read, %zu-byte file      %8.2f MiB/s  %8.3f ms per file\n", kNetReadSize,
                MiBps(kNetReadSize * rounds, readSeconds), readSeconds * 1000 / rounds);
    return 0;
}
