// zol-emulator: a module emulator on loopback and, on request, a pseudo-terminal.
#include "zolemu/emulator.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

void Usage() {
    std::fprintf(stderr,
                 "usage: zol-emulator [--address A|auto] [--ack-status N] [--serial] [--quiet]\n"
                 "  --address A     loopback address to listen on (default 127.0.0.2)\n"
                 "  --ack-status N  status byte of the acknowledgement (1 done, 0 error, 255 refused)\n"
                 "  --serial        also open a pseudo-terminal and print its path\n"
                 "  --quiet         do not print the frames received\n");
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        text += b;
    }
    if (!text.empty()) text.pop_back();
    return text;
}

} // namespace

int main(int argc, char** argv) {
    zolemu::Emulator::Options options;
    options.address = "127.0.0.2";
    int ackStatus = 1;
    bool serial = false, quiet = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--address" && i + 1 < argc) {
            options.address = argv[++i];
        } else if (arg == "--ack-status" && i + 1 < argc) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 0);
            if (*end != '\0' || v < 0 || v > 255) {
                Usage();
                return 2;
            }
            ackStatus = static_cast<int>(v);
        } else if (arg == "--serial") {
            serial = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            Usage();
            return 2;
        }
    }

    // Signals are taken by sigwait() below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    zolemu::Emulator emulator(options);
    emulator.SetAckStatus(static_cast<uint8_t>(ackStatus));
    if (!quiet) {
        emulator.SetHandler([](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            std::printf("%s frame ID %d group %X: %s\n",
                        f.channel == zolemu::kChannelSerial ? "serial" : "data", f.id, f.group,
                        Hex(f.raw).c_str());
            std::fflush(stdout);
            return std::nullopt;
        });
    }
    if (!emulator.Start()) {
        std::fprintf(stderr, "zol-emulator: cannot listen on %s ports %d and %d: %s\n",
                     options.address.c_str(), options.dataPort, options.checkPort, std::strerror(errno));
        return 1;
    }
    std::printf("zol-emulator listening on %s ports %d (data) and %d (watchdog)\n",
                emulator.Address().c_str(), options.dataPort, options.checkPort);
    if (serial) {
        const std::string path = emulator.OpenSerial();
        if (path.empty()) {
            std::fprintf(stderr, "zol-emulator: cannot open a pseudo-terminal\n");
            return 1;
        }
        std::printf("zol-emulator serial port %s\n", path.c_str());
    }
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    emulator.Stop();
    std::printf("zol-emulator stopped\n");
    return 0;
}
