// zol-emulator: emulated network boards on loopback and, on request, a pseudo-terminal.
#include "zolemu/board.h"
#include "zolemu/flash_programmer.h"
#include "zolemu/isp_monitor.h"
#include "zolemu/mcu_boot_loader.h"
#include "zolemu/rom_loader.h"
#include "zolemu/ruv8668_module.h"
#include "zolemu/serial_module.h"
#include "zolemu/wall.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <pthread.h>
#include <string>
#include <vector>

namespace {

constexpr int kKeepAlivePeriodMs = 1000;
constexpr int kChipRestartMs = 15000; // an 8668 chip's text after its reset, past the console's first wait

// ZOL_WALL_FOLDER is joined to the neighbouring literals, so it has to be defined as a string
// literal. The text goes to stdout for --help and to stderr after a wrong argument.
void Usage(FILE* to) {
    std::fprintf(
        to,
        "usage: zol-emulator [--address A|auto] [--ack-status N] [--keep-alive ID,STYLE] [--serial [ROLE]]\n"
        "                    [--module ID,STYLE] [--quiet] [FAULT...]\n"
        "       zol-emulator --wall FILE [--quiet] [FAULT...]\n"
        "       zol-emulator --list-walls\n"
        "  --address A            loopback address (127.x.y.z) to listen on, or auto (default 127.0.0.2)\n"
        "  --ack-status N         status byte of the acknowledgement (1 done, 0 error, 255 refused)\n"
        "  --keep-alive ID,STYLE  send the watchdog keep-alive every second; the modules of --module\n"
        "                         then answer firmware \"N4...\": the PC opens the watchdog link (port\n"
        "                         20037) to a board of N4 firmware only, not to the default \"N5...\"\n"
        "  --serial               also open a pseudo-terminal and print its path\n"
        "  --serial ROLE          the pseudo-terminal is a device instead, at any rate; what it saw is\n"
        "                         printed at the end. rom-loader: a control board's ROM loader (a carriage\n"
        "                         return after a pause resets it); isp-monitor: a control board's ISP\n"
        "                         monitor; mcu-boot-loader: an MCU's boot loader of HEX records;\n"
        "                         ruv8001u-8668: an RUV8001U module (ID 2, 57600 baud) that routes its\n"
        "                         port to its four 8668 chips' ISP monitors; flash-programmer: a\n"
        "                         network board's flash programming interface (115200 baud, a 64 KB NOR\n"
        "                         flash, summed up at the end)\n"
        "  --module ID,STYLE      a network board that identifies itself as module ID of STYLE\n"
        "  --wall FILE            the boards of a wall file, each on its own address (see the default wall)\n"
        "  --list-walls           the walls shipped in " ZOL_WALL_FOLDER " with their boards\n"
        "  --quiet                do not print the frames received\n"
        "faults:\n"
        "  --silent-after N       answer N frames, then none\n"
        "  --late MS              answer every frame MS milliseconds late\n"
        "  --refuse-acks          every acknowledgement refuses (status 255)\n"
        "  --garbage              answer every frame with bytes that are no reply\n"
        "  --long-length          a file read announces 65535 bytes, over the limit the PC takes\n"
        "  --drop-after N         close the data link after every N-th answer\n"
        "  --watchdog-stops-after N  the keep-alive stops after N (with --keep-alive, or --wall for its\n"
        "                         boards of N4 firmware)\n");
}

// A byte value in decimal or 0x hex; false when the text is not one.
bool ParseByte(const char* text, char stop, const char** rest, uint8_t& value) {
    char* end = nullptr;
    // strtol() sets errno on overflow but does not clear it, so an older error would otherwise
    // reject a good number.
    errno = 0;
    const long v = std::strtol(text, &end, 0);
    // stop is the character that must follow the number: for "2,17" with a comma, the value is 2
    // and *rest points at the comma. On failure neither value nor *rest is written.
    if (end == text || *end != stop || errno != 0 || v < 0 || v > 255) return false;
    value = static_cast<uint8_t>(v);
    *rest = end;
    return true;
}

// The whole text must be a decimal number from 0 to 1000000; "0x10" fails because base 10 stops at
// the x. On failure value keeps what it held.
bool ParseCount(const char* text, int& value) {
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || errno != 0 || v < 0 || v > 1000000) return false;
    value = static_cast<int>(v);
    return true;
}

std::string Hex(const std::vector<uint8_t>& bytes) {
    std::string text;
    char b[4];
    for (uint8_t v : bytes) {
        std::snprintf(b, sizeof b, "%02X ", v);
        text += b;
    }
    // Drops the space after the last byte, so 0A and FF give "0A FF"; pop_back() on an empty
    // string would be undefined.
    if (!text.empty()) text.pop_back();
    return text;
}

// A wall's frames name the board that received them first.
void PrintFrame(const std::string& board, const zolemu::ReceivedFrame& f) {
    std::printf("%s%s frame ID %d group %X: %s\n", board.c_str(),
                f.channel == zolemu::kChannelSerial ? "serial" : "data", f.id, f.group, Hex(f.raw).c_str());
    // Flushed per frame, because stdout to a pipe or file is buffered and the line would show up
    // late.
    std::fflush(stdout);
}

// Each shipped wall: its file name, the first line of its head, and its boards with their modules.
int ListWalls() {
    std::vector<std::filesystem::path> walls;
    // With ec the iterator does not throw for a missing folder: it starts at its end, the loop
    // does nothing, and the error is reported below.
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(ZOL_WALL_FOLDER, ec))
        if (entry.path().extension() == ".wall") walls.push_back(entry.path());
    if (ec) {
        std::fprintf(stderr, "zol-emulator: cannot list %s: %s\n", ZOL_WALL_FOLDER, ec.message().c_str());
        return 1;
    }
    // Directory entries come in no particular order.
    std::sort(walls.begin(), walls.end());
    for (const auto& path : walls) {
        std::string head;
        std::getline(std::ifstream(path), head);
        // "# Two boards" becomes "Two boards". With nothing but # and spaces, the search yields
        // npos and the whole line goes.
        head.erase(0, head.find_first_not_of("# "));
        std::printf("%s: %s\n", path.filename().c_str(), head.c_str());
        const zolemu::WallParse wall = zolemu::ReadWallFile(path.string());
        // A wall that does not parse is noted and the listing goes on; the exit status stays 0.
        if (!wall.error.empty()) std::printf("  %s\n", wall.error.c_str());
        for (const auto& b : wall.boards) {
            std::printf("  %s:", b.address.c_str());
            for (const auto& m : b.modules)
                std::printf(" module %d style %d", m.id, m.style);
            std::printf("\n");
        }
    }
    return 0;
}

} // namespace

// Reads the options, starts the boards, opens the pseudo-terminal if asked, sleeps until SIGINT or
// SIGTERM and then prints what the serial device saw. Returns 0 after a normal stop, --help or a
// successful listing, 1 when the wall folder, a board or a pseudo-terminal cannot be opened, and 2
// for wrong arguments or a bad wall file.
int main(int argc, char** argv) {
    zolemu::BoardSetup single;
    single.address = "127.0.0.2";
    zolemu::FaultOptions faults;
    uint8_t keepAliveId = 0, keepAliveStyle = 0;
    // standalone is set by the options that shape the single board or its serial port; they
    // exclude --wall.
    bool serial = false, quiet = false, keepAlive = false, standalone = false;
    std::string wallFile, serialRole;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // An option that lacks its required value matches no branch below and ends in the usage
        // error.
        const bool hasValue = i + 1 < argc;
        const char* rest = nullptr;
        bool ok = true;
        if (arg == "--help") {
            Usage(stdout);
            return 0;
        } else if (arg == "--list-walls") {
            return ListWalls();
        } else if (arg == "--address" && hasValue) {
            single.address = argv[++i];
            standalone = true;
        } else if (arg == "--ack-status" && hasValue) {
            ok = ParseByte(argv[++i], '\0', &rest, single.ackStatus);
            standalone = true;
        } else if (arg == "--keep-alive" && hasValue) {
            // The first call leaves rest on the comma, so rest + 1 is the start of STYLE. The &&
            // skips the second call when the first fails and rest is still null.
            ok = ParseByte(argv[++i], ',', &rest, keepAliveId) &&
                 ParseByte(rest + 1, '\0', &rest, keepAliveStyle);
            keepAlive = standalone = true;
        } else if (arg == "--module" && hasValue) {
            zolemu::BoardModule m;
            ok = ParseByte(argv[++i], ',', &rest, m.id) && ParseByte(rest + 1, '\0', &rest, m.style);
            // Replaces the list, so the last --module wins.
            single.modules = {m};
            standalone = true;
        } else if (arg == "--serial") {
            serial = standalone = true;
            // The role is optional, so the next argument is taken only when it is one of the known
            // names: in "--serial --quiet" it is left for the next turn of the loop.
            if (hasValue &&
                (std::string(argv[i + 1]) == "rom-loader" || std::string(argv[i + 1]) == "isp-monitor" ||
                 std::string(argv[i + 1]) == "mcu-boot-loader" ||
                 std::string(argv[i + 1]) == "ruv8001u-8668" ||
                 std::string(argv[i + 1]) == "flash-programmer")) {
                serialRole = argv[++i];
            }
        } else if (arg == "--wall" && hasValue) {
            wallFile = argv[++i];
        } else if (arg == "--quiet") {
            quiet = true;
        } else if (arg == "--silent-after" && hasValue) {
            ok = ParseCount(argv[++i], faults.silentAfter);
        } else if (arg == "--late" && hasValue) {
            ok = ParseCount(argv[++i], faults.lateMs);
        } else if (arg == "--refuse-acks") {
            faults.refuseAcks = true;
        } else if (arg == "--garbage") {
            faults.garbage = true;
        } else if (arg == "--long-length") {
            faults.longLength = true;
        } else if (arg == "--drop-after" && hasValue) {
            // The line closes after every N-th answer, so an N of 0 has no meaning and is refused.
            ok = ParseCount(argv[++i], faults.dropAfter) && faults.dropAfter > 0;
        } else if (arg == "--watchdog-stops-after" && hasValue) {
            ok = ParseCount(argv[++i], faults.watchdogStopsAfter);
        } else {
            ok = false;
        }
        // Tested after each argument, so the clash with --wall is found whichever of the two comes
        // first.
        if (!ok || (standalone && !wallFile.empty())) {
            Usage(stderr);
            return 2;
        }
    }

    // A board that sends keep-alives runs the firmware to which the PC opens the watchdog link.
    if (keepAlive)
        for (zolemu::BoardModule& m : single.modules)
            if (m.versionText.rfind("N5", 0) == 0) m.versionText[1] = '4';

    std::vector<zolemu::BoardSetup> setups;
    if (!wallFile.empty()) {
        zolemu::WallParse wall = zolemu::ReadWallFile(wallFile);
        if (!wall.error.empty()) {
            std::fprintf(stderr, "zol-emulator: %s: %s\n", wallFile.c_str(), wall.error.c_str());
            return 2;
        }
        for (auto& b : wall.boards) {
            b.keepAliveMs = kKeepAlivePeriodMs;
            zolemu::GiveFactoryLatest(b);
        }
        setups = std::move(wall.boards);
    } else {
        // Copied at this point because the firmware version text may have been changed above.
        setups = {single};
    }

    // Signals are taken by sigwait() below; block them before any thread starts.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Threads inherit the mask of the thread that starts them. With the signals blocked, a SIGINT
    // or SIGTERM stays pending for sigwait() instead of ending the process before the reports are
    // printed.
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // Held by pointer, so that a board stays at its address while the vector grows.
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    for (auto& setup : setups) {
        setup.faults = faults;
        const std::string board = wallFile.empty() ? std::string() : setup.address + " ";
        // Captures the prefix by value: the observer outlives this turn of the loop, where board
        // is a local.
        zolemu::Board::FrameObserver print = [board](const zolemu::ReceivedFrame& f) {
            PrintFrame(board, f);
        };
        boards.push_back(
            std::make_unique<zolemu::Board>(setup, quiet ? zolemu::Board::FrameObserver{} : print));
        zolemu::Emulator& emulator = boards.back()->Emu();
        if (keepAlive)
            emulator.SetAutoKeepAlive(keepAliveId, keepAliveStyle, kKeepAlivePeriodMs,
                                      faults.watchdogStopsAfter);
        const zolemu::EmulatorOptions ports;
        // The message reads errno, so nothing that may change it belongs between the failed call
        // and the print.
        if (!boards.back()->Start()) {
            std::fprintf(stderr, "zol-emulator: cannot listen on %s ports %d and %d: %s\n",
                         setup.address.c_str(), ports.dataPort, ports.checkPort, std::strerror(errno));
            return 1;
        }
        // The emulator's own address is printed, since the setup may hold the word auto.
        std::printf("zol-emulator listening on %s ports %d (data) and %d (watchdog)",
                    emulator.Address().c_str(), ports.dataPort, ports.checkPort);
        for (const auto& m : setup.modules)
            std::printf(" module %d style %d", m.id, m.style);
        std::printf("\n");
    }
    // At most one of these is set, according to the role. They are kept here as well as handed to
    // the line, because the reports at the end read them after the line has stopped.
    std::shared_ptr<zolemu::RomLoader> loader;
    std::shared_ptr<zolemu::IspMonitor> monitor;
    std::shared_ptr<zolemu::FlashProgrammer> programmer;
    std::shared_ptr<zolemu::McuBootLoader> mcu;
    std::shared_ptr<zolemu::Ruv8668Module> ruv8668;
    zolemu::SerialModule loaderLine{zolemu::SerialModuleOptions{0, zolemu::LineRole::Device}};
    // The programmer has a line of its own for its 115200 baud; the other roles share loaderLine.
    zolemu::SerialModule programmerLine{zolemu::SerialModuleOptions{115200, zolemu::LineRole::Device}};
    if (serial && !serialRole.empty()) {
        zolemu::SerialModule* line = &loaderLine;
        if (serialRole == "rom-loader") {
            loader = std::make_shared<zolemu::RomLoader>(true);
            loaderLine.SetDevice(loader);
        } else if (serialRole == "isp-monitor") {
            monitor = std::make_shared<zolemu::IspMonitor>();
            loaderLine.SetDevice(monitor);
        } else if (serialRole == "mcu-boot-loader") {
            mcu = std::make_shared<zolemu::McuBootLoader>(true);
            loaderLine.SetDevice(mcu);
        } else if (serialRole == "ruv8001u-8668") {
            zolemu::Ruv8668Options o;
            o.restartAfterMs = kChipRestartMs;
            ruv8668 = std::make_shared<zolemu::Ruv8668Module>(o);
            loaderLine.SetDevice(ruv8668);
        } else {
            // The roles were checked when the arguments were read, so what is left here is
            // flash-programmer.
            programmer = std::make_shared<zolemu::FlashProgrammer>();
            programmerLine.SetDevice(programmer);
            line = &programmerLine;
        }
        // The device is attached first, so bytes that arrive once the path exists find it in
        // place.
        const std::string path = line->OpenSerial();
        if (path.empty()) {
            std::fprintf(stderr, "zol-emulator: cannot open a pseudo-terminal\n");
            return 1;
        }
        std::printf("zol-emulator serial port %s (%s)\n", path.c_str(), serialRole.c_str());
    } else if (serial) {
        // --serial excludes --wall, so there is exactly one board here.
        const std::string path = boards.front()->Emu().OpenSerial();
        if (path.empty()) {
            std::fprintf(stderr, "zol-emulator: cannot open a pseudo-terminal\n");
            return 1;
        }
        std::printf("zol-emulator serial port %s\n", path.c_str());
    }
    // The paths must reach a program reading through a pipe before the wait below, which may last
    // long.
    std::fflush(stdout);

    int sig = 0;
    sigwait(&stopSignals, &sig);
    // The boards and lines end before the reports, so that no more traffic changes the records
    // while they are read.
    boards.clear();
    loaderLine.Stop();
    programmerLine.Stop();
    if (loader) {
        for (const std::string& line : loader->Exchange())
            std::printf("rom-loader: %s\n", line.c_str());
        for (const auto& [bank, bytes] : loader->Banks())
            std::printf("rom-loader: bank %02X holds %zu bytes\n", bank, bytes.size());
        std::printf("rom-loader: firmware %s\n", loader->Started() ? "started" : "not started");
    }
    if (monitor) {
        for (const std::string& event : monitor->Events())
            std::printf("isp-monitor: %s\n", event.c_str());
        std::printf("isp-monitor: %zu RAM bytes, %zu flash bytes, %d bad frames\n", monitor->Ram().size(),
                    monitor->Flash().size(), monitor->BadFrames());
    }
    if (programmer) {
        const std::vector<uint8_t> flash = programmer->Image();
        // Searches from the end for the last byte that is not FF, the value of erased flash.
        const auto used = std::find_if(flash.rbegin(), flash.rend(), [](uint8_t b) { return b != 0xFF; });
        // rend() - used - 1 turns the reverse iterator into an index: with the last data at 99,
        // rend() - used is 100 and the print says 99. A flash of FF alone gives -1.
        std::printf("flash-programmer: %zu frames, %d chip erases, bytes 0 to %td hold data, %s\n",
                    programmer->Frames().size(), programmer->Erases(), flash.rend() - used - 1,
                    programmer->InReadMode() ? "in read mode" : "not in read mode");
    }
    if (mcu) {
        std::printf("mcu-boot-loader: %s, %s\n", mcu->Entered() ? "entered" : "not entered",
                    mcu->Synchronised() ? "synchronised" : "not synchronised");
        for (const std::string& record : mcu->Records())
            std::printf("mcu-boot-loader: %s\n", record.c_str());
    }
    if (ruv8668) {
        for (const std::string& event : ruv8668->Events())
            std::printf("ruv8001u-8668: %s\n", event.c_str());
        // Chips are numbered from 0 in the code and from 1 in the output.
        for (int c = 0; c < zolemu::Ruv8668Module::kChips; ++c) {
            const auto chip = ruv8668->Chip(c);
            std::printf("ruv8001u-8668: chip %d: %zu RAM bytes, %zu flash bytes, %zu events\n", c + 1,
                        chip->Ram().size(), chip->Flash().size(), chip->Events().size());
        }
    }
    std::printf("zol-emulator stopped\n");
    return 0;
}
