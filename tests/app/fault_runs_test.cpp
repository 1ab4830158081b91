// The console binary against a board with each named fault of the emulator (zol-emulator --help), in
// this test's network namespace: a board that falls silent or answers late leaves the windows painted
// (screenshots of a real X server taken during the waits), one that refuses, talks garbage or announces
// an over-long read ends start-up with the program's message and exit code, a board that closes its
// data link or is killed and started again comes back by itself, and one whose keep-alive stops leaves
// the link as it was.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/temp_dir.h"
#include "console_process.h"
#include "console_run_folders.h"
#include "ctrl_zol/command_frame.h"
#include "trace_viewer.h"
#include "x_server.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace fault_runs_tests {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int kSeenExit = 139810 & 0xFF;
const char* const kControlWindowPoint = "W_ControlWnd Start";
const std::string kStart = "dialog 270 1\ndialog 271 1\ndialog 136 1\n";
const std::string kClose = "window \" Korvane Quillon-G - \" close\n";
const std::string kGroupReset = "window \" Korvane Quillon-G - \" command 33105\n";
const std::string kModuleReset = "window \" Korvane Quillon-G - \" command 32828\n";
// Waits for the panel's caption to show the link's state; command 0 does nothing.
const std::string kOffline = "window \" Option - Offline\" command 0\n";
const std::string kOnline = "window \" Option - Online\" command 0\n";
// The reconnect's release datagram to 127.0.0.2, sent twice.
const std::vector<std::vector<uint8_t>> kRelease(2, {'R', 'I', 'P', 127, 0, 0, 2});
// The frame of an image window on the canvas.
constexpr uint32_t kImageFrame = 0x0000FF;
// The colour of the window another program puts over the console.
constexpr uint32_t kCover = 0xFF00FF;

// The default wall's first board: a family-13 module at ID 0 behind its network board.
zolemu::BoardSetup Family13(const zolemu::FaultOptions& faults,
                            const std::string& version = "N5.00.01 01/15/2009 M1.00.00 01/15/2009 ") {
    zolemu::BoardSetup setup;
    setup.address = "127.0.0.2";
    zolemu::BoardModule module;
    module.id = 0;
    module.style = 13;
    module.versionText = version;
    setup.modules = {module};
    setup.faults = faults;
    return setup;
}

// A binary PPM (P6) as 0xRRGGBB pixels; empty when it cannot be read.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    int Count(const std::function<bool(uint32_t)>& is) const {
        int n = 0;
        for (uint32_t p : pixels)
            n += is(p);
        return n;
    }
};

Picture ReadPpm(const std::string& path) {
    Picture pic;
    std::ifstream f(path, std::ios::binary);
    std::string magic;
    int maxValue = 0;
    f >> magic >> pic.width >> pic.height >> maxValue;
    f.get();
    if (magic != "P6" || maxValue != 255 || pic.width <= 0 || pic.height <= 0) return {};
    std::vector<unsigned char> bytes(static_cast<size_t>(pic.width) * static_cast<size_t>(pic.height) * 3);
    f.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!f) return {};
    for (size_t i = 0; i < bytes.size(); i += 3)
        pic.pixels.push_back(uint32_t(bytes[i]) << 16 | uint32_t(bytes[i + 1]) << 8 | bytes[i + 2]);
    return pic;
}

// The whole screen of `display` as another process sees it, kept as a PNG beside the test's other
// screenshots too.
Picture Screen(const std::string& display, const std::string& name) {
    const std::string dir = QUILLON_SCREENSHOT_DIR;
    fs::create_directories(dir);
    const std::string ppm = dir + "/" + name + ".ppm";
    for (const std::string& out : {ppm, dir + "/" + name + ".png"}) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execlp("import", "import", "-display", display.c_str(), "-window", "root", "-depth", "8",
                     out.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "import " << out;
    }
    Picture pic = ReadPpm(ppm);
    fs::remove(ppm);
    return pic;
}

// The screen of `display`, taken again until `done` holds of it (at most `limit`: the bound only ends
// a hung run); the last one taken.
Picture ScreenOnce(const std::string& display, const std::string& name,
                   const std::function<bool(const Picture&)>& done, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    Picture screen = Screen(display, name);
    while (!done(screen) && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(200ms);
        screen = Screen(display, name);
    }
    return screen;
}

// Another program's window over the whole screen of `display` (seen there), then closed.
void Cover(const std::string& display) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::execlp("display", "display", "-display", display.c_str(), "-size", "1280x1024", "-geometry", "+0+0",
                 "xc:#FF00FF", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    const auto covered = [](const Picture& p) {
        return p.Count([](uint32_t c) { return c == kCover; }) > 1000 * 800;
    };
    EXPECT_TRUE(covered(ScreenOnce(display, "fault_cover", covered)));
    ::kill(pid, SIGTERM);
    ::waitpid(pid, nullptr, 0);
}

class FaultRun : public ::testing::Test, public ConsoleRunFolders {
  protected:
    void SetUp() override {
        PrepareFolders();
        std::ofstream(data.path() + "/Korvane_ZOL/JRPInitialdata.ini") << "[AllDVI]\nS_Use_nCommMode=1\n";
    }
    void TearDown() override { Kill(); }

    // Starts the console with the script against 127.0.0.2, offscreen or on `display`.
    void Start(const std::string& script, const std::string& display = {}) {
        viewer.reset(); // the old one goes first: its socket path is the new one's
        viewer = std::make_unique<TraceViewer>();
        std::ofstream(program.file("script.txt")) << script;
        ::unlink(program.file("ui.log").c_str());
        const std::string placed = ConsoleIn(program.path());
        ASSERT_FALSE(placed.empty());
        std::vector<ConsoleEnv> env = {
            {"QUILLON_DATA_ROOT", data.path()},
            {"QT_QPA_PLATFORM", display.empty() ? "offscreen" : "xcb"},
            {"QUILLON_UI_SCRIPT", program.file("script.txt")},
            {"QUILLON_UI_LOG", program.file("ui.log")},
            {"QUILLON_DEFAULT_MODULE_IP", "127.0.0.2"},
        };
        if (!display.empty()) env.push_back({"DISPLAY", display});
        for (int n = 1; n <= 10; ++n)
            env.push_back({"QUILLON_COM" + std::to_string(n), "/nonexistent/quillon-com"});
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            if (::chdir(program.path().c_str()) != 0) ::_exit(120);
            for (const auto& e : env)
                setenv(e.key.c_str(), e.value.c_str(), 1);
            ::execl(placed.c_str(), placed.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setpgid(pid_, pid_);
    }
    // The exit status once the console ended by itself (at most `limit`), -1 when it had to be killed.
    int Finish(std::chrono::seconds limit) {
        int result = -1;
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == 0 && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(20ms);
        if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) != 0) {
            result = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            pid_ = -1;
        }
        Kill();
        ReadLog();
        return result;
    }
    void Kill() {
        if (pid_ <= 0) return;
        ::kill(-pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }
    void ReadLog() {
        std::ifstream f(program.file("ui.log"));
        std::stringstream s;
        s << f.rdbuf();
        log = s.str();
    }
    bool WaitTrace(const std::string& line, std::chrono::seconds limit) {
        for (const auto end = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(50ms))
            if (viewer->Has(line)) return true;
        return false;
    }
    // How many frames the board answered by the time the control window is made, in a run without
    // faults (closed at once): the count a fault that starts "after N" uses to begin there.
    size_t FramesBeforeTheControlWindow() {
        zolemu::Board board(Family13({}));
        EXPECT_TRUE(board.Start());
        Start(kStart + kClose);
        EXPECT_TRUE(WaitTrace(kControlWindowPoint, 90s));
        const size_t n = board.Emu().Frames().size();
        EXPECT_EQ(Finish(60s), kSeenExit) << log;
        return n;
    }
    static int SetModes(zolemu::Emulator& emu) {
        int n = 0;
        for (const auto& f : emu.Frames())
            n += f.valid && f.id == 0 && f.group == ctrl_zol::kGroupShortVideo && !f.data.empty() &&
                 f.data[0] == 2;
        return n;
    }
    // The part of the log from the first line that begins with `from`.
    std::string LogFrom(const std::string& from) const {
        const size_t at = log.find(from);
        return at == std::string::npos ? std::string() : log.substr(at);
    }

    std::string log;
    pid_t pid_ = -1;
};

// The window names of `display` that xdotool finds for the pattern (empty: none).
std::string WindowNames(const std::string& display, const std::string& pattern) {
    const std::string command =
        "DISPLAY=" + display + " xdotool search --name '" + pattern + "' getwindowname %@ 2>/dev/null";
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    return out;
}

// --silent-after N, N the frames of start-up up to the control window: Group Reset's commands wait
// out their time-outs. Meanwhile another program's window covers the screen and goes: the console's
// windows show again at once, painted (not what the covering window left, nor black); after 5 s the
// control window's title on the screen and in the caption the layer draws says " (Not Responding)"
// (the desktop's sign of a program that takes no input).
TEST_F(FaultRun, SilentAfterStartUpTheControlWindowIsPaintedThroughTheWaits) {
    zolemu::FaultOptions faults;
    faults.silentAfter = static_cast<int>(FramesBeforeTheControlWindow());
    ASSERT_GT(faults.silentAfter, 0);
    zolemu::Board board(Family13(faults));
    ASSERT_TRUE(board.Start());
    XServer x(24);
    ASSERT_FALSE(x.display().empty());
    Start(kStart + kGroupReset, x.display());
    ASSERT_TRUE(WaitTrace(kControlWindowPoint, 90s));
    ASSERT_TRUE(board.Emu().WaitFrames(size_t(faults.silentAfter) + 1, 10000))
        << "Group Reset's first command";
    std::this_thread::sleep_for(1s); // inside its wait
    Cover(x.display());
    const auto left = [](const Picture& p) { return p.Count([](uint32_t c) { return c == kCover; }); };
    const auto frames = [](const Picture& p) { return p.Count([](uint32_t c) { return c == kImageFrame; }); };
    const auto light = [](const Picture& p) {
        return p.Count(
            [](uint32_t c) { return (c >> 16) > 200 && (c >> 8 & 0xFF) > 200 && (c & 0xFF) > 200; });
    };
    // Painted again through the waits: the screen is taken until it shows the windows.
    const Picture screen =
        ScreenOnce(x.display(), "fault_silent_after_control_window", [&](const Picture& p) {
            return left(p) < 1000 && frames(p) > 5000 && light(p) > 300 * 200;
        });
    ASSERT_FALSE(screen.pixels.empty());
    EXPECT_LT(left(screen), 1000) << "what the cover left";
    EXPECT_GT(frames(screen), 5000) << "the image windows' frames";
    EXPECT_GT(light(screen), 300 * 200) << "the panel and the menu bar";
    // Group Reset's waits outlast this bound many times over: it only ends a hung run.
    std::string names;
    for (int n = 0; n < 900 && names.empty(); ++n, std::this_thread::sleep_for(100ms))
        names = WindowNames(x.display(), "Not Responding");
    EXPECT_NE(names.find("Korvane Quillon-G - "), std::string::npos) << names;
    EXPECT_NE(names.find(" (Not Responding)"), std::string::npos) << names;
    Screen(x.display(), "fault_silent_not_responding");
    bool timedOut = false;
    for (const auto end = std::chrono::steady_clock::now() + 180s;
         !timedOut && std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(100ms)) {
        const std::vector<std::string> lines = viewer->Lines();
        timedOut = std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.find("Check Return Time Out") != std::string::npos;
        });
    }
    EXPECT_TRUE(timedOut) << "the commands time out";
}

// --late 800: start-up takes half a minute; 10 s in, its progress window is on the screen with its text.
TEST_F(FaultRun, LateAnswersLeaveTheStartUpProgressWindowPainted) {
    zolemu::FaultOptions faults;
    faults.lateMs = 800;
    zolemu::Board board(Family13(faults));
    ASSERT_TRUE(board.Start());
    XServer x(24);
    ASSERT_FALSE(x.display().empty());
    Start(kStart + kClose, x.display());
    // A window painted with its face and its dark text, not a black or blank one.
    const auto face = [](const Picture& screen) {
        return screen.Count([](uint32_t p) {
            const int r = int(p >> 16), g = int(p >> 8 & 0xFF), b = int(p & 0xFF);
            return r > 180 && g > 180 && b > 180;
        });
    };
    const auto text = [](const Picture& screen) {
        return screen.Count([](uint32_t p) { return p != 0 && (p >> 16) < 0x40 && (p & 0xFF) < 0x40; });
    };
    // 10 s in, and taken again until the window shows, while start-up still waits on the late answers.
    std::this_thread::sleep_for(10s);
    const Picture screen = ScreenOnce(x.display(), "fault_late_800_progress", [&](const Picture& p) {
        return viewer->Has(kControlWindowPoint) || (face(p) > 100 * 40 && text(p) > 20);
    });
    ASSERT_FALSE(screen.pixels.empty());
    ASSERT_FALSE(viewer->Has(kControlWindowPoint)) << "still starting up";
    EXPECT_GT(face(screen), 100 * 40);
    EXPECT_GT(text(screen), 20);
    EXPECT_TRUE(WaitTrace(kControlWindowPoint, 120s)) << "start-up ends in the control window";
    EXPECT_EQ(Finish(120s), kSeenExit) << log;
}

// Refused acknowledgements, garbage and an over-long read length each end start-up with the program's
// message box and the exit code of every end (34 to this parent), no control window.
struct EndingFault {
    const char* name;
    zolemu::FaultOptions faults;
    std::vector<const char*> boxes; // the messages the run shows
};

void PrintTo(const EndingFault& f, std::ostream* os) {
    *os << f.name;
}

zolemu::FaultOptions Refusing() {
    zolemu::FaultOptions f;
    f.refuseAcks = true;
    return f;
}
zolemu::FaultOptions Garbage() {
    zolemu::FaultOptions f;
    f.garbage = true;
    return f;
}
zolemu::FaultOptions LongLength() {
    zolemu::FaultOptions f;
    f.longLength = true;
    return f;
}

class EndingFaultRun : public FaultRun, public ::testing::WithParamInterface<EndingFault> {};

TEST_P(EndingFaultRun, StartUpEndsWithTheMessageAndTheExitCode) {
    zolemu::Board board(Family13(GetParam().faults));
    ASSERT_TRUE(board.Start());
    Start(kStart + kClose);
    EXPECT_EQ(Finish(180s), kSeenExit) << log;
    EXPECT_FALSE(viewer->Has(kControlWindowPoint));
    for (const char* box : GetParam().boxes)
        EXPECT_NE(log.find(std::string("box ") + box + "\n"), std::string::npos) << box << "\n" << log;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, EndingFaultRun,
    ::testing::Values(
        // The module refuses its output mode: initialisation fails.
        EndingFault{"RefuseAcks", Refusing(), {"Error: Initialing ZOL(IP 127.0.0.2 ID1) Error!!"}},
        // No identification: the connect fails and no module is found.
        EndingFault{
            "Garbage", Garbage(), {"Error: Cannot Connect to 127.0.0.2", "Error: Didn't Find Any Module!!"}},
        // The link's framing error, and the detection's failed state read ends it.
        EndingFault{"LongLength",
                    LongLength(),
                    {"ERROR: Read module ID1 style failure!!", "Error: Read Data Error Length>2048",
                     "Error: Didn't Find Any Module!!"}}),
    [](const auto& run) { return std::string(run.param.name); });

// --drop-after N, N a few answers past start-up: the board closes the data link during Group Reset;
// the panel shows the link offline, the watchdog reconnects by itself and resets the group (its
// frames at the board), the panel shows it online again and the program ends normally.
TEST_F(FaultRun, DropAfterTheBoardClosesTheDataLinkAndTheConsoleReconnects) {
    zolemu::FaultOptions faults;
    faults.dropAfter = static_cast<int>(FramesBeforeTheControlWindow()) + 3;
    zolemu::Board board(Family13(faults));
    ASSERT_TRUE(board.Start());
    ASSERT_TRUE(board.Model().ListenForRelease());
    Start(kStart + kGroupReset + kOffline + kOnline + kClose);
    ASSERT_TRUE(WaitTrace(kControlWindowPoint, 90s));
    const size_t before = board.Emu().Frames().size();
    EXPECT_EQ(Finish(150s), kSeenExit) << log;
    const std::string after = LogFrom("window  Option - Offline command 0");
    EXPECT_NE(after.find("window  Option - Online command 0"), std::string::npos) << log;
    EXPECT_TRUE(viewer->Has("ReConnect OK"));
    EXPECT_TRUE(viewer->HasPrefix("ReConnect IP - 127.0.0.2 "));
    EXPECT_EQ(board.Model().ReleaseDatagrams(), kRelease) << "the reconnect released the board's session";
    EXPECT_GT(board.Emu().Frames().size(), before + 3) << "the reconnect's group reset";
    EXPECT_EQ(log.find("dialog 290"), std::string::npos) << "no connection-lost notice";
}

// The board killed and started again while the console runs: the console goes offline, reconnects by
// itself to the new board (which gets the group reset's frames) and is online again.
TEST_F(FaultRun, ABoardKilledAndStartedAgainComesBackByItself) {
    auto board = std::make_unique<zolemu::Board>(Family13({}));
    ASSERT_TRUE(board->Start());
    Start(kStart + kOffline + kOnline + kClose);
    ASSERT_TRUE(WaitTrace(kControlWindowPoint, 90s));
    std::this_thread::sleep_for(4s);
    board.reset(); // its sockets close as a killed process's do
    // Back once the panel shows the link offline (the script's step is in its log).
    for (const auto end = std::chrono::steady_clock::now() + 90s;
         log.find("window  Option - Offline command 0") == std::string::npos &&
         std::chrono::steady_clock::now() < end;
         std::this_thread::sleep_for(100ms))
        ReadLog();
    EXPECT_NE(log.find("window  Option - Offline command 0"), std::string::npos) << "the console saw it gone";
    auto again = std::make_unique<zolemu::Board>(Family13({}));
    ASSERT_TRUE(again->Start());
    ASSERT_TRUE(again->Model().ListenForRelease());
    EXPECT_EQ(Finish(120s), kSeenExit) << log;
    const std::string after = LogFrom("window  Option - Offline command 0");
    EXPECT_NE(after.find("window  Option - Online command 0"), std::string::npos) << log;
    EXPECT_TRUE(viewer->Has("ReConnect OK"));
    EXPECT_EQ(again->Model().ReleaseDatagrams(), kRelease) << "the reconnect released the board's session";
    EXPECT_GE(SetModes(again->Emu()), 1) << "the group reset after the reconnect reaches the new board";
    EXPECT_EQ(log.find("dialog 290"), std::string::npos) << "no connection-lost notice";
}

// --watchdog-stops-after 3 on a board whose firmware opens the watchdog link (board class 1: "N4"):
// the console answers the three keep-alives, then nothing changes: the link stays online, a command
// the user runs after three more periods without a keep-alive is acknowledged and no notice shows.
// The link of a class-1 board is not in group view (Settings > Group Parameter greyed), so the user
// resets the module itself: Settings > Module Parameter > Reset, whose overlay switches the board
// acknowledges.
TEST_F(FaultRun, AWatchdogThatStopsLeavesTheLinkAsItWas) {
    zolemu::FaultOptions faults;
    faults.watchdogStopsAfter = 3;
    zolemu::BoardSetup setup = Family13(faults, "N4.00.01 01/15/2009 M1.00.00 01/15/2009 ");
    setup.keepAliveMs = 1000;
    zolemu::Board board(setup);
    ASSERT_TRUE(board.Start());
    const std::string go = program.file("reset.go");
    Start(kStart + kOnline + "wait " + go + "\n" + kModuleReset + kOnline + kClose);
    ASSERT_TRUE(WaitTrace(kControlWindowPoint, 90s));
    ASSERT_TRUE(board.Emu().WaitKeepAliveAnswers(3, 30000));
    std::this_thread::sleep_for(3s); // three periods with no keep-alive
    const size_t before = board.Emu().Frames().size();
    std::ofstream{go};
    EXPECT_EQ(Finish(120s), kSeenExit) << log;
    EXPECT_EQ(board.Emu().KeepAliveAnswers().size(), 3u);
    EXPECT_NE(log.find("window  Korvane Quillon-G -  command 32828\n"), std::string::npos) << log;
    // The reset's switches: every overlay off, then on again.
    std::vector<std::vector<uint8_t>> switches;
    const auto frames = board.Emu().Frames();
    for (size_t i = before; i < frames.size(); ++i)
        if (frames[i].valid && frames[i].id == 0 && frames[i].group == ctrl_zol::kGroupExtended &&
            frames[i].data.size() == 2 && frames[i].data[0] == 0x71)
            switches.push_back(frames[i].data);
    EXPECT_EQ(switches, (std::vector<std::vector<uint8_t>>{{0x71, 0}, {0x71, 1}}))
        << "Module Reset after the keep-alive stopped";
    EXPECT_NE(LogFrom("window  Korvane Quillon-G -  command 32828").find("window  Option - Online command 0"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Option - Offline"), std::string::npos) << log;
    EXPECT_EQ(log.find("dialog 290"), std::string::npos) << "no connection-lost notice";
}

// Communication Modes > Others: the standalone Update BIOS runs a job to its end (Others with no row
// checked: its warning) and is closed; Communication Modes then takes the user's Enter (real keys on a
// real X server) and start-up goes on to the control window.
TEST_F(FaultRun, TheStandaloneUpdateBiosEndsAndCommunicationModesTakesInputAgain) {
    zolemu::Board board(Family13({}));
    ASSERT_TRUE(board.Start());
    XServer x(24);
    ASSERT_FALSE(x.display().empty());
    Start("dialog 270 press 1472 5 5\ndialog 270 wait\ndialog 283 press 1660 3 3\ndialog 283 1497\nbox IDOK\n"
          "dialog 271 1\ndialog 136 1\n" +
              kClose,
          x.display());
    for (int n = 0; n < 600 && log.find("dialog 270 wait") == std::string::npos; ++n) {
        std::this_thread::sleep_for(100ms);
        ReadLog();
    }
    ASSERT_NE(log.find("box WARNING: Check update F/W again..."), std::string::npos) << log;
    ASSERT_NE(log.find("dialog 270 wait"), std::string::npos) << log;
    EXPECT_TRUE(viewer->Has("D_UpdataBIOS.DoModal() OK...."));
    Screen(x.display(), "fault_update_bios_back_to_communication_modes");
    // A real Enter for Communication Modes. The dialog can close on the key press, so xdotool's key
    // release may meet a window that is gone: its result says nothing. Start-up going on does; the
    // key goes again while the dialog is still there.
    const std::string enter = "DISPLAY=" + x.display() +
                              " xdotool search --name '^Communication Modes$' windowfocus --sync key Return";
    bool wentOn = false;
    for (int n = 0; n < 20 && !wentOn; ++n) {
        [[maybe_unused]] const int ignored = std::system(enter.c_str());
        wentOn = WaitTrace(kControlWindowPoint, 6s);
    }
    EXPECT_TRUE(wentOn || WaitTrace(kControlWindowPoint, 120s)) << "start-up went on";
    EXPECT_EQ(Finish(60s), kSeenExit) << log;
    EXPECT_NE(log.find("dialog 270 ended by the user\ndialog 271"), std::string::npos) << log;
}

// The console on the default wall: its two boards, each on its own link (the two addresses of Set IP),
// in this test's network namespace.
class WallFaultRun : public FaultRun {
  protected:
    void SetUp() override {
        FaultRun::SetUp();
        std::ofstream(data.path() + "/Korvane_ZOL/JRPInitialdata.ini")
            << "[AllDVI]\nS_Use_nCommMode=1\nS_Use_IP1=" << IniAddress(kLinks[0])
            << "\nS_Use_IP2=" << IniAddress(kLinks[1]) << "\n";
        StartBoards();
    }
    // The wall's boards, as zol-emulator --wall starts them; again after StopBoards, as new processes.
    void StartBoards() {
        zolemu::WallParse wall = zolemu::ReadWallFile(QUILLON_WALL_FOLDER "/default.wall");
        ASSERT_EQ(wall.error, "");
        ASSERT_EQ(wall.boards.size(), 2u);
        for (auto& setup : wall.boards) {
            zolemu::GiveFactoryLatest(setup);
            boards.push_back(std::make_unique<zolemu::Board>(setup));
            ASSERT_TRUE(boards.back()->Start()) << setup.address;
            ASSERT_TRUE(boards.back()->Model().ListenForRelease());
        }
    }
    // Killed: their sockets close as a killed process's do.
    void StopBoards() { boards.clear(); }
    // Until no board received a frame for 2 s (at most a minute): the console is idle.
    void WaitIdle() {
        for (int n = 0; n < 30; ++n) {
            bool quiet = true;
            for (auto& b : boards)
                quiet = quiet && !b->Emu().WaitFrames(b->Emu().Frames().size() + 1, 2000);
            if (quiet) return;
        }
    }
    size_t Count(const std::string& line) {
        const std::vector<std::string> lines = viewer->Lines();
        return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
    }
    bool WaitCount(const std::string& line, size_t n, std::chrono::seconds limit) {
        for (const auto end = std::chrono::steady_clock::now() + limit;
             std::chrono::steady_clock::now() < end; std::this_thread::sleep_for(100ms))
            if (Count(line) >= n) return true;
        return false;
    }
    size_t LogCount(const std::string& text) {
        ReadLog();
        size_t n = 0;
        for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1))
            ++n;
        return n;
    }
    // The reconnect's release datagram to the board, twice.
    static std::vector<std::vector<uint8_t>> Release(int last) {
        return std::vector<std::vector<uint8_t>>(2, {'R', 'I', 'P', 127, 0, 0, uint8_t(last)});
    }
    static std::string IniAddress(const std::string& dotted) {
        uint32_t ip = 0;
        std::istringstream in(dotted);
        for (std::string part; std::getline(in, part, '.');)
            ip = ip << 8 | uint32_t(std::stoul(part));
        return std::to_string(ip);
    }
    // Both boards' frames after the reconnect: each gets more than the reconnect's own few.
    void ExpectBothBack(const std::vector<size_t>& before) {
        for (size_t k = 0; k < boards.size(); ++k) {
            SCOPED_TRACE(kLinks[k]);
            EXPECT_EQ(boards[k]->Model().ReleaseDatagrams(), Release(int(k) + 2))
                << "released and reconnected";
            EXPECT_TRUE(boards[k]->Emu().WaitFrames(before[k] + 4, 60000)) << "the reconnect's frames";
        }
    }
    std::vector<size_t> Frames() {
        std::vector<size_t> n;
        for (auto& b : boards)
            n.push_back(b->Emu().Frames().size());
        return n;
    }

    static constexpr const char* kLinks[2] = {"127.0.0.2", "127.0.0.3"};
    std::vector<std::unique_ptr<zolemu::Board>> boards;
};

// Both data links aborted on the PC's side ("ss -K", as an administrator or a dying network does) with
// the console idle: each link's watchdog reconnects it and resets its group within 40 s.
TEST_F(WallFaultRun, BothDataLinksAbortedOnThePCsSideComeBack) {
    Start(kStart);
    ASSERT_TRUE(WaitTrace(kControlWindowPoint, 120s));
    WaitIdle();
    const std::vector<size_t> before = Frames();
    for (const char* address : kLinks)
        ASSERT_EQ(std::system(("ss -K dst " + std::string(address) + " dport = 20036 >/dev/null").c_str()),
                  0);
    EXPECT_TRUE(WaitCount("ReConnect OK", 2, 40s)) << "both links reconnected";
    for (const char* address : kLinks)
        EXPECT_TRUE(viewer->HasPrefix("ReConnect IP - " + std::string(address) + " ")) << address;
    ExpectBothBack(before);
    EXPECT_EQ(LogCount("dialog 290 checked"), 0u) << "no connection-lost notice";
}

// Both boards gone for 10 s: each link comes back by itself, no notice.
TEST_F(WallFaultRun, ATenSecondOutageOfBothBoardsEndsWithBothBack) {
    Start(kStart);
    ASSERT_TRUE(WaitTrace(kControlWindowPoint, 120s));
    WaitIdle();
    StopBoards();
    std::this_thread::sleep_for(10s); // the outage
    StartBoards();
    EXPECT_TRUE(WaitCount("ReConnect OK", 2, 60s)) << "both links reconnected";
    ExpectBothBack({0, 0});
    EXPECT_EQ(LogCount("dialog 290 checked"), 0u) << "no connection-lost notice";
}

// Both boards gone longer than the watchdog tries: one notice per link, each naming its link's
// address (the screenshots), one at a time; the boards back, Settings > Reconnect (Network) brings
// back both links.
TEST_F(WallFaultRun, ALongOutageGivesOneNoticePerLinkAndReconnectBringsBothBack) {
    const std::string shots = QUILLON_SCREENSHOT_DIR;
    fs::create_directories(shots);
    const std::string go = program.file("boards-back");
    Start(kStart + "dialog 290 grab " + shots + "/fault_long_outage_notice_1.png\ndialog 290 1\n" +
          "dialog 290 grab " + shots + "/fault_long_outage_notice_2.png\ndialog 290 1\n" + "wait " + go +
          "\nwindow \" Korvane Quillon-G - \" command 32871\n");
    ASSERT_TRUE(WaitTrace(kControlWindowPoint, 120s));
    WaitIdle();
    StopBoards();
    for (int n = 0; n < 900 && LogCount("dialog 290 checked") < 2; ++n)
        std::this_thread::sleep_for(100ms);
    ASSERT_EQ(LogCount("dialog 290 checked"), 2u) << log;
    for (const char* address : kLinks)
        EXPECT_TRUE(viewer->HasPrefix("ReConnect Error IP - " + std::string(address) + " ")) << address;
    StartBoards();
    std::ofstream(go) << "";
    EXPECT_TRUE(WaitCount("ReConnect OK", 2, 90s)) << "Reconnect (Network) brought both back";
    ExpectBothBack({0, 0});
    EXPECT_NE(LogCount("window  Korvane Quillon-G -  command 32871"), 0u) << log;
}

} // namespace

} // namespace fault_runs_tests
