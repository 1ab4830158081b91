// zol-emulator: a module emulator on loopback and, on request, a pseudo-terminal.
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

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

constexpr int kKeepAlivePeriodMs = 1000;

void Usage(FILE* to) {
    std::fprintf(
        to,
        "usage: zol-emulator [--address A|auto] [--ack-status N] [--keep-alive ID,STYLE] [--serial] "
        "[--module ID,STYLE] [--quiet]\n"
        "  --address A            loopback address (127.x.y.z) to listen on, or auto (default 127.0.0.2)\n"
        "  --ack-status N         status byte of the acknowledgement (1 done, 0 error, 255 refused)\n"
        "  --keep-alive ID,STYLE  send the watchdog keep-alive every second\n"
        "  --serial               also open a pseudo-terminal and print its path\n"
        "  --module ID,STYLE      a network board that identifies itself as module ID of STYLE\n"
        "  --quiet                do not print the frames received\n");
}

// A byte value in decimal or 0x hex; false when the text is not one.
bool ParseByte(const char* text, char stop, const char** rest, uint8_t& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 0);
    if (end == text || *end != stop || errno != 0 || v < 0 || v > 255) return false;
    value = static_cast<uint8_t>(v);
    *rest = end;
    return true;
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
    uint8_t ackStatus = 1, keepAliveId = 0, keepAliveStyle = 0;
    bool serial = false, quiet = false, keepAlive = false;
    std::optional<std::pair<uint8_t, uint8_t>> board;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        const char* rest = nullptr;
        bool ok = true;
        if (arg == "--help") {
            Usage(stdout);
            return 0;
        } else if (arg == "--address" && hasValue) {
            options.address = argv[++i];
        } else if (arg == "--ack-status" && hasValue) {
            ok = ParseByte(argv[++i], '\0', &rest, ackStatus);
        } else if (arg == "--keep-alive" && hasValue) {
            ok = ParseByte(argv[++i], ',', &rest, keepAliveId) &&
                 ParseByte(rest + 1, '\0', &rest, keepAliveStyle);
            keepAlive = true;
        } else if (arg == "--module" && hasValue) {
            uint8_t id = 0, style = 0;
            ok = ParseByte(argv[++i], ',', &rest, id) && ParseByte(rest + 1, '\0', &rest, style);
            board = {id, style};
        } else if (arg == "--serial") {
            serial = true;
        } else if (arg == "--quiet") {
            quiet = true;
        } else {
            ok = false;
        }
        if (!ok) {
            Usage(stderr);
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
    emulator.SetAckStatus(ackStatus);
    if (keepAlive) emulator.SetAutoKeepAlive(keepAliveId, keepAliveStyle, kKeepAlivePeriodMs);
    std::optional<zolemu::ModuleModel> model;
    if (board) {
        model.emplace(emulator);
        zolemu::ModuleSetup setup;
        setup.style = board->second;
        model->SetModule(board->first, setup);
        model->SetBoard(board->first, board->second);
    }
    if (!quiet) {
        emulator.SetHandler([&model](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
            std::printf("%s frame ID %d group %X: %s\n",
                        f.channel == zolemu::kChannelSerial ? "serial" : "data", f.id, f.group,
                        Hex(f.raw).c_str());
            std::fflush(stdout);
            return model ? model->Answer(f) : std::nullopt;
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
