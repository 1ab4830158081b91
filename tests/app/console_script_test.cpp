// The console binary started as a user starts it, on the offscreen platform and on an X server
// (Xvfb at 16 and 24 bits per pixel): its questions answered from a script file, what it asked
// read back from its log, and every end of the program seen by this parent as exit code 34
// (139810 & 0xFF).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "common/solid_bmp.h"
#include "common/temp_dir.h"
#include "console_process.h"
#include "trace_viewer.h"
#include "x_server.h"

namespace console_script_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kSeenExit = 139810 & 0xFF;

std::string ReadFile(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// One run of the console in a program folder and a data root of its own.
class ConsoleScript : public ::testing::Test {
  protected:
    void SetUp() override {
        ::chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        viewer = std::make_unique<TraceViewer>();
    }

    void Script(const std::string& text) { std::ofstream(program.file("script.txt")) << text; }
    // The program INI with one [AllDVI] section.
    void SeedAllDvi(const std::string& keys) {
        fs::create_directories(data.path() + "/Korvane_ZOL");
        std::ofstream(data.path() + "/Korvane_ZOL/JRPInitialdata.ini") << "[AllDVI]\n" << keys;
    }
    // The buttons the log shows checked in the dialog's line.
    std::string CheckedIn(const std::string& dialog) const {
        const size_t at = log.find("dialog " + dialog + " checked");
        if (at == std::string::npos) return "(not opened)";
        const size_t from = at + dialog.size() + 15, to = log.find(" lists", from);
        return log.substr(from, to - from);
    }

    // Runs the console to its end on the platform, started from its program folder or from workDir;
    // returns the exit status seen, -1 when it did not end by itself. The bound only ends a hung run:
    // a start on a busy machine has taken over 60 s.
    int Run(const std::string& platform, const std::string& display = {}, const std::string& workDir = {}) {
        ::unlink(program.file("ui.log").c_str());
        std::vector<ConsoleEnv> env = {
            {"QUILLON_DATA_ROOT", data.path()},
            {"QT_QPA_PLATFORM", platform},
            {"QUILLON_UI_SCRIPT", program.file("script.txt")},
            {"QUILLON_UI_LOG", program.file("ui.log")},
            // The typed address defaults to a loopback address where nothing listens.
            {"QUILLON_DEFAULT_MODULE_IP", "127.0.0.254", false},
        };
        if (!display.empty()) env.push_back({"DISPLAY", display});
        const int status = RunConsoleProcess(program.path(), workDir.empty() ? program.path() : workDir, env,
                                             std::chrono::seconds(180));
        log = ReadFile(program.file("ui.log"));
        return status;
    }
    bool Traced(const std::string& prefix) { return viewer->HasPrefix(prefix); }
    // Where the text stands in the log, npos when it does not.
    size_t Asked(const std::string& text) const { return log.find(text); }

    TempDir program, data, runtime;
    std::string log;
    std::unique_ptr<TraceViewer> viewer;
};

const std::string kDepthWarning =
    "box Quillon-G: Display device \"Bits per pixel\" not equal 32bit(True Color).";

} // namespace

// The stored choice (one chosen COM port, COM 5) is shown; Cancel ends the program. The data folders
// exist and "Use Software Directory" was written back as "0".
TEST_F(ConsoleScript, OffscreenCommunicationModesShowTheStoredChoiceAndCancelEnds) {
    SeedAllDvi("S_Use_nCommMode=3\nS_Use_nCOM=4\n");
    Script("dialog 270 2\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    EXPECT_EQ(CheckedIn("270"), " 1628 1295") << log; // "User Define" of the serial port, "Fast" kept
    EXPECT_NE(Asked("lists 2006=4"), std::string::npos) << log;
    EXPECT_EQ(Asked("box "), std::string::npos) << "the offscreen screen is 32 bits deep: " << log;
    EXPECT_TRUE(fs::is_directory(data.path() + "/Korvane_ZOL/Temporary"));
    EXPECT_NE(ReadFile(program.file("LocalSystemInfo.inf")).find("Use Software Directory=0"),
              std::string::npos);
    EXPECT_FALSE(Traced("G_monitorinfo w ")) << "no splash without BMPLOGO.bmp";
}

TEST_F(ConsoleScript, OffscreenSplashAndTheSoftwareDirectory) {
    WriteSolidBmp(program.file("BMPLOGO.bmp"), 200, 100);
    std::ofstream(program.file("LocalSystemInfo.inf")) << "[Options_System]\nUse Software Directory=1\n";
    Script("dialog 270 2\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    EXPECT_TRUE(Traced("G_monitorinfo w ")) << "the splash window opened";
    EXPECT_TRUE(fs::is_directory(program.path() + "/Korvane_ZOL/Temporary"));
    EXPECT_FALSE(fs::exists(data.path() + "/Korvane_ZOL"));
    EXPECT_NE(ReadFile(program.file("LocalSystemInfo.inf")).find("Use Software Directory=1"),
              std::string::npos);
}

// Started from another folder, the console reads and writes "LocalSystemInfo.inf" beside itself:
// its setting there holds, and the current folder gets nothing.
TEST_F(ConsoleScript, OffscreenLocalSystemInfoLiesBesideTheProgram) {
    TempDir elsewhere;
    Script("dialog 270 2\n");
    ASSERT_EQ(Run("offscreen", {}, elsewhere.path()), kSeenExit) << log;
    EXPECT_NE(ReadFile(program.file("LocalSystemInfo.inf")).find("Use Software Directory=0"),
              std::string::npos);
    EXPECT_TRUE(fs::is_directory(data.path() + "/Korvane_ZOL/Temporary"));

    std::ofstream(program.file("LocalSystemInfo.inf")) << "[Options_System]\nUse Software Directory=1\n";
    ASSERT_EQ(Run("offscreen", {}, elsewhere.path()), kSeenExit) << log;
    EXPECT_TRUE(fs::is_directory(program.path() + "/Korvane_ZOL/Temporary"));
    EXPECT_TRUE(fs::is_empty(elsewhere.path())) << "nothing in the current folder";
}

// Typed IP: Cancel in Set IP ends the program; OK goes on to detection, which finds nothing here.
TEST_F(ConsoleScript, OffscreenTypedAddressCancelAndNothingFound) {
    SeedAllDvi("S_Use_nCommMode=1\n");
    Script("dialog 270 1\ndialog 271 2\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    EXPECT_EQ(CheckedIn("270"), " 1628 1294") << log; // "User Define" of the IP
    const size_t modes = Asked("dialog 270"), setIP = Asked("dialog 271");
    ASSERT_NE(setIP, std::string::npos) << log;
    EXPECT_LT(modes, setIP);

    // Detection (its dialog confirmed) finds nothing at the loopback address offered.
    Script("dialog 270 1\ndialog 271 1\ndialog 136 1\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    EXPECT_LT(Asked("dialog 271"), Asked("dialog 136")) << log;
    EXPECT_NE(Asked("box Error: Didn't Find Any Module!!"), std::string::npos) << log;
    // Cancel in the detection dialog ends the program as well.
    Script("dialog 270 1\ndialog 271 1\ndialog 136 2\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    EXPECT_NE(Asked("dialog 136"), std::string::npos) << log;
    EXPECT_EQ(Asked("Didn't Find Any Module!!"), std::string::npos) << log;
}

TEST_F(ConsoleScript, OffscreenSimulationQuestionAnsweredNo) {
    std::ofstream(program.file("simulatorcfg.csv")) << "x\n";
    Script("box IDNO\ndialog 270 2\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    const size_t question = Asked("box Quillon-G: Enters the simulation mode!!");
    ASSERT_NE(question, std::string::npos) << log;
    EXPECT_GT(Asked("dialog 270"), question);
}

// Yes: the Simulation dialog chooses the configuration. OK on the csv path it shows loads that file
// (one line, no module row); Cancel ends the program without loading anything.
TEST_F(ConsoleScript, OffscreenSimulationConfigurationChosenInTheDialog) {
    std::ofstream(program.file("simulatorcfg.csv")) << "x\n";
    std::ofstream(program.file("SimulationFolder.ini"))
        << "[SimulationFolder]\nSimulatorcsvPath=" << program.file("simulatorcfg.csv") << "\n";
    Script("box IDYES\ndialog 446 1\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    EXPECT_EQ(CheckedIn("446"), " 2083") << log; // "*.csv path : "
    EXPECT_LT(Asked("box Quillon-G: Enters the simulation mode!!"), Asked("dialog 446")) << log;
    EXPECT_GT(Asked("box Error: Didn't Find Any Module!!"), Asked("dialog 446")) << log;

    Script("box IDYES\ndialog 446 2\n");
    ASSERT_EQ(Run("offscreen"), kSeenExit) << log;
    EXPECT_NE(Asked("dialog 446"), std::string::npos) << log;
    EXPECT_EQ(Asked("Didn't Find Any Module!!"), std::string::npos) << log;
    EXPECT_EQ(Asked("dialog 270"), std::string::npos) << log;
}

// A 16-bit screen warns first: Cancel ends the program before any dialog, OK goes on. A 24-bit
// screen (32 bits per pixel) does not warn.
TEST_F(ConsoleScript, XvfbColourDepthWarning) {
    {
        XServer x16(16);
        if (x16.display().empty()) GTEST_SKIP() << "Xvfb did not start";
        Script("box IDCANCEL\n");
        ASSERT_EQ(Run("xcb", x16.display()), kSeenExit) << log;
        EXPECT_EQ(Asked(kDepthWarning), 0u) << log;
        EXPECT_EQ(Asked("dialog "), std::string::npos) << log;

        Script("box IDOK\ndialog 270 2\n");
        ASSERT_EQ(Run("xcb", x16.display()), kSeenExit) << log;
        EXPECT_EQ(Asked(kDepthWarning), 0u) << log;
        EXPECT_NE(Asked("dialog 270"), std::string::npos) << log;
    }
    XServer x24(24);
    ASSERT_FALSE(x24.display().empty());
    WriteSolidBmp(program.file("BMPLOGO.bmp"), 64, 32);
    Script("dialog 270 2\n");
    ASSERT_EQ(Run("xcb", x24.display()), kSeenExit) << log;
    EXPECT_EQ(Asked("box "), std::string::npos) << log;
    EXPECT_EQ(Asked("dialog 270"), 0u) << log;
    EXPECT_TRUE(Traced("G_monitorinfo w "));
    EXPECT_TRUE(fs::is_directory(data.path() + "/Korvane_ZOL/Temporary"));
}

} // namespace console_script_tests
