// The start-up sequence as the console runs it, each run in a child process of its own (every end
// of the program is the exit code 139810, which a POSIX parent sees as 34).
#include <QGuiApplication>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

#include "common/solid_bmp.h"
#include "common/temp_dir.h"
#include "ctrl_zol/outside_window.h"
#include "ctrl_zol/trace.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"
#include "startup/glimmerly_app.h"
#include "startup/splash.h"
#include "startup/startup_state.h"

namespace startup_sequence_tests {

namespace {

constexpr int kSeenExit = kProgramExitCode & 0xFF; // 34

// What the child saw, for the parent to match on the child's error output.
void Report(const std::string& line) {
    std::fprintf(stderr, "[seen] %s\n", line.c_str());
    std::fflush(stderr);
}

// Prints every trace line of the child as "[trace] ...".
std::unique_ptr<ctrl_zol::OutsideWindowListener> TraceToStderr() {
    return std::make_unique<ctrl_zol::OutsideWindowListener>(
        ctrl_zol::kTraceViewerTitle, [](uint32_t, const std::vector<uint8_t>& block) -> int32_t {
            if (block.size() < 4) return 0;
            int32_t length = 0;
            std::memcpy(&length, block.data(), 4);
            length = std::max(0, std::min<int32_t>(length, static_cast<int32_t>(block.size() - 4)));
            std::fprintf(stderr, "[trace] %.*s\n", length, reinterpret_cast<const char*>(block.data() + 4));
            return 1;
        });
}

// A program folder (also the current directory) and a data root of the test's own.
class StartupRun : public ::testing::Test {
  protected:
    void SetUp() override {
        GTEST_FLAG_SET(death_test_style, "threadsafe");
        // The child of a death test runs this again: it takes the parent's folders from the
        // environment instead of making its own.
        const std::string key =
            std::string("QG_STARTUP_TEST_") + ::testing::UnitTest::GetInstance()->current_test_info()->name();
        if (const char* paths = std::getenv(key.c_str())) {
            std::string p = paths;
            const size_t a = p.find('|'), b = p.rfind('|');
            program = p.substr(0, a);
            data = p.substr(a + 1, b - a - 1);
            runtime = p.substr(b + 1);
            return;
        }
        for (std::string* path : {&program, &data, &runtime}) {
            owned.push_back(std::make_unique<TempDir>());
            *path = owned.back()->path();
        }
        ::chmod(runtime.c_str(), 0700);
        setenv(key.c_str(), (program + "|" + data + "|" + runtime).c_str(), 1);
    }
    std::string Ini() const { return data + "/Korvane_ZOL/JRPInitialdata.ini"; }
    void SeedIni(const char* section, const char* key, const char* value) {
        std::filesystem::create_directories(data + "/Korvane_ZOL");
        WritePrivateProfileString(section, key, value, Ini().c_str());
    }

    // Runs the program in this (child) process: answers, a script for modal dialogs by template.
    void RunProgram(const std::function<void(CDialog&)>& onModal, const std::vector<int>& boxAnswers = {}) {
        ::chdir(program.c_str());
        setenv("QUILLON_DATA_ROOT", data.c_str(), 1);
        SetDataRoot(data);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        auto trace = TraceToStderr();
        pending = boxAnswers;
        // Message boxes answer from the list, then OK to an OK box and Cancel to the rest.
        SetUserDialogAnswerer([](const UserDialogRequest& r) {
            Report("box " + r.caption + ": " + r.text);
            UserDialogAnswer a;
            a.result = (r.flags & MB_TYPEMASK) == MB_OK ? IDOK : IDCANCEL;
            if (!pending.empty()) {
                a.result = pending.front();
                pending.erase(pending.begin());
            }
            return a;
        });
        CDialog::SetModalObserver([onModal](CDialog& d) {
            Report("dialog " + std::to_string(d.GetTemplateId()));
            onModal(d);
            if (d.GetSafeHwnd() && d.IsWindowVisible()) d.EndDialog(IDCANCEL);
        });
        CGlimmerlyApp app;
        app.m_ProgramFolder = program;
        if (app.InitInstance()) app.Run();
        app.ExitInstance();
    }

    static inline std::vector<int> pending;
    std::string program, data, runtime;
    std::vector<std::unique_ptr<TempDir>> owned;
};

void Cancel(CDialog& d) {
    guikit::Click(&d, IDCANCEL);
}

} // namespace

TEST_F(StartupRun, CancelInCommunicationModesEndsTheProgram) {
    SeedIni("AllDVI", "S_Use_nCommMode", "3");
    SeedIni("AllDVI", "S_Use_nCOM", "4");
    EXPECT_EXIT(RunProgram([](CDialog& d) {
                    if (d.GetTemplateId() == 270) {
                        Report("user-define " + std::to_string(d.IsDlgButtonChecked(1295)) + " com index " +
                               std::to_string(d.Control<CComboBox>(2006)->GetCurSel()));
                        guikit::Click(&d, IDCANCEL);
                    }
                }),
                ::testing::ExitedWithCode(kSeenExit), "dialog 270.*user-define 1 com index 4");
    // The program's folders, and the directory setting written back as "0".
    EXPECT_TRUE(std::filesystem::is_directory(data + "/Korvane_ZOL/Temporary"));
    EXPECT_EQ(GetProfileText(program + "/LocalSystemInfo.inf", "Options_System", "Use Software Directory"),
              "0");
}

TEST_F(StartupRun, TheSoftwareDirectoryCanHoldTheData) {
    WritePrivateProfileString("Options_System", "Use Software Directory", "1",
                              (program + "/LocalSystemInfo.inf").c_str());
    EXPECT_EXIT(RunProgram(Cancel), ::testing::ExitedWithCode(kSeenExit), "dialog 270");
    EXPECT_TRUE(std::filesystem::is_directory(program + "/Korvane_ZOL/Temporary"));
    EXPECT_FALSE(std::filesystem::exists(data + "/Korvane_ZOL"));
    EXPECT_EQ(GetProfileText(program + "/LocalSystemInfo.inf", "Options_System", "Use Software Directory"),
              "1");
}

TEST_F(StartupRun, ProgramSettingsAreReadWithTheirDefaults) {
    SeedIni("Halvard-4H", "GUI_DisplayNx", "");
    SeedIni("RUV", "AutoBKInfo", "0");
    EXPECT_EXIT(RunProgram(Cancel), ::testing::ExitedWithCode(kSeenExit),
                "G_monitorinfo Tol 1 W [0-9]+ H [0-9]+.*\\*\\*\\*\\*\\*\\*\\*G_GUI_DisplayNx 4");
    SeedIni("Halvard-4H", "GUI_DisplayNx", "2");
    EXPECT_EXIT(RunProgram(Cancel), ::testing::ExitedWithCode(kSeenExit),
                "G_GUI_DisplayNx save 2.*G_GUI_DisplayNx 2");
}

TEST_F(StartupRun, SetIPCancelEndsTheProgramAndOkRunsDetection) {
    SeedIni("AllDVI", "S_Use_nCommMode", "1");
    EXPECT_EXIT(RunProgram([](CDialog& d) { guikit::Click(&d, d.GetTemplateId() == 270 ? IDOK : IDCANCEL); }),
                ::testing::ExitedWithCode(kSeenExit), "dialog 270.*dialog 271");
    // With detection finding nothing the program says so and ends. The address offered is a
    // loopback one where nothing listens: detection never reaches beyond this machine.
    setenv("QUILLON_DEFAULT_MODULE_IP", "127.0.0.254", 1);
    EXPECT_EXIT(RunProgram([](CDialog& d) { guikit::Click(&d, IDOK); }), ::testing::ExitedWithCode(kSeenExit),
                "dialog 271.*box Error: Didn't Find Any Module!!");
    unsetenv("QUILLON_DEFAULT_MODULE_IP");
    EXPECT_EQ(GetProfileText(Ini(), "AllDVI", "S_Use_IP1"), std::to_string(static_cast<int>(0x7F0000FE)));
}

TEST_F(StartupRun, TheSplashShowsWhileTheBitmapExists) {
    WriteSolidBmp(program + "/BMPLOGO.bmp", 64, 32);
    EXPECT_EXIT(RunProgram(Cancel), ::testing::ExitedWithCode(kSeenExit), "G_monitorinfo w [0-9]+ h [0-9]+");
}

TEST_F(StartupRun, ASimulatorWindowSelectsSimulationWithoutAsking) {
    std::ofstream(program + "/simulatorcfg.csv") << "x\n";
    EXPECT_EXIT(
        {
            setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
            ctrl_zol::OutsideWindowListener simulator(
                kSimulatorTitle, [](uint32_t, const std::vector<uint8_t>&) { return 1; });
            RunProgram([](CDialog& d) { Report("unexpected dialog " + std::to_string(d.GetTemplateId())); });
        },
        ::testing::ExitedWithCode(kSeenExit), "box Quillon-G: Simulation Mode!!");
}

TEST_F(StartupRun, TheSimulatorConfigurationAsksFirst) {
    std::ofstream(program + "/simulatorcfg.csv") << "x\n";
    // No: the connection choice follows.
    EXPECT_EXIT(RunProgram(Cancel, {IDNO}), ::testing::ExitedWithCode(kSeenExit),
                "box Quillon-G: Enters the simulation mode!!.*dialog 270");
    // Yes: the Simulation dialog in its load mode shows the file last browsed for; OK loads it,
    // and its one line is not a module row.
    WritePrivateProfileString("SimulationFolder", "SimulatorcsvPath", (program + "/simulatorcfg.csv").c_str(),
                              (program + "/SimulationFolder.ini").c_str());
    EXPECT_EXIT(RunProgram(
                    [](CDialog& d) {
                        Report("caption " + d.GetWindowText() + " path " + d.GetDlgItemText(2085));
                        guikit::Click(&d, IDOK);
                    },
                    {IDYES}),
                ::testing::ExitedWithCode(kSeenExit),
                "Enters the simulation mode!!.*dialog 446.*caption Simulation - Load path .*/simulatorcfg.csv"
                ".*box Error: Didn't Find Any Module!!");
}

// The program's folder is where its executable lies, whatever the current directory: there
// "LocalSystemInfo.inf" is read and written.
TEST(ProgramFolder, IsTheExecutablesFolderNotTheCurrentOne) {
    TempDir elsewhere;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(elsewhere.path());
    const std::string expected = std::filesystem::canonical(STARTUP_TESTS_FOLDER).string();
    EXPECT_EQ(ProgramFolder(), expected);
    EXPECT_EQ(CGlimmerlyApp().m_ProgramFolder, expected);
    std::filesystem::current_path(old);
}

TEST(SplashWindow, DisplayedSizes) {
    struct Case {
        int w, h, shownW, shownH;
    } cases[] = {{1920, 1080, 400, 225}, {1280, 200, 1920, 300}, {800, 300, 800, 300}, {300, 301, 400, 401}};
    for (const Case& c : cases) {
        const SIZE s = SplashDisplaySize(c.w, c.h);
        EXPECT_EQ(s.cx, c.shownW) << c.w << "x" << c.h;
        EXPECT_EQ(s.cy, c.shownH) << c.w << "x" << c.h;
    }
}

TEST(SplashWindow, TheBitmapIsShownCentredAtItsDisplayedSize) {
    TempDir dir;
    const auto old = std::filesystem::current_path();
    std::filesystem::current_path(dir.path());
    WriteSolidBmp("BMPLOGO.bmp", 1920, 1080);
    G_monitorinfo.rect[0].width = 1600;
    G_monitorinfo.rect[0].height = 1000;
    D_Splash splash(nullptr);
    ASSERT_TRUE(splash.Create());
    ASSERT_NE(splash.m_pMemDC, nullptr);
    EXPECT_EQ(splash.m_nWidth, 400);
    EXPECT_EQ(splash.m_nHeight, 225);
    RECT r;
    splash.GetWindowRect(&r);
    EXPECT_EQ(r.left, 600);
    EXPECT_EQ(r.top, 387);
    EXPECT_EQ(guikit::PixelAt(guikit::Grab(&splash), 10, 10), RGB(0x80, 0x80, 0x80));
    splash.DestroyWindow();
    std::filesystem::current_path(old);
}

// Run by the Xvfb registration on a 16-bit screen: the colour-depth warning comes first.
TEST_F(StartupRun, OnXvfbAScreenBelow32BitsWarns) {
    ASSERT_EQ(QGuiApplication::platformName().toStdString(), "xcb")
        << "run by the startup_xvfb_16bit registration";
    EXPECT_EXIT(RunProgram(Cancel, {IDCANCEL}), ::testing::ExitedWithCode(kSeenExit),
                "box Quillon-G: Display device \"Bits per pixel\" not equal 32bit\\(True Color\\)");
    EXPECT_EXIT(RunProgram(Cancel, {IDOK}), ::testing::ExitedWithCode(kSeenExit),
                "not equal 32bit.*dialog 270");
}

// Before the connection choice the tables are empty: the image-swap state reset, every record
// without a module, every link address 0.
TEST_F(StartupRun, TheTablesAreResetBeforeTheConnectionChoice) {
    EXPECT_EXIT(
        {
            G_SetSwapWndFromWnd = G_SetSwapWndToIDWnd = 1;
            for (int link = 0; link < kLinkSlots; ++link) {
                G_SwapFromModule[link] = G_SwapToModule[link] = 3;
                G_Module[link][4].I_Style = 17;
            }
            G_LinkIP[5] = 0x7F000002;
            RunProgram([](CDialog&) {
                bool clean = G_SetSwapWndFromWnd == 9 && G_SetSwapWndToIDWnd == 9;
                for (int link = 0; link < kLinkSlots; ++link)
                    for (int id = 0; id < kModuleIDs; ++id)
                        clean = clean && G_Module[link][id].I_Style == kEmptyStyle;
                for (int link = 0; link < kLinkSlots; ++link)
                    clean = clean && G_SwapFromModule[link] == 0 && G_SwapToModule[link] == 0;
                for (DWORD ip : G_LinkIP)
                    clean = clean && ip == 0;
                Report(clean ? "tables reset" : "tables left as they were");
            });
        },
        ::testing::ExitedWithCode(kSeenExit), "dialog 270.*tables reset");
}

// Before any module's own file is read, the first 40 DCLK shifts of every record are 19, the others
// as they were.
TEST_F(StartupRun, TheDCLKShiftsStartAt19) {
    EXPECT_EXIT(
        {
            for (auto& link : G_Module)
                for (tmodule& m : link)
                    std::memset(m.B_DCLKShift, 7, sizeof m.B_DCLKShift);
            RunProgram([](CDialog&) {
                bool filled = true;
                for (const auto& link : G_Module)
                    for (const tmodule& m : link)
                        for (int code = 0; code < 100; ++code)
                            filled = filled && m.B_DCLKShift[code] == (code < 40 ? 19 : 7);
                Report(filled ? "shifts filled" : "shifts left as they were");
            });
        },
        ::testing::ExitedWithCode(kSeenExit), "dialog 270.*shifts filled");
}

} // namespace startup_sequence_tests
