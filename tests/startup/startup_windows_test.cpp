// The real start-up over two typed IP addresses against emulated boards with modules of the families
// 8, 15, 17, 18 and 19, up to the control window: its image and clock windows, and the Option panel
// as the message target of every link. Each run is a child process of its own.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <tuple>

#include "common/temp_dir.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/private_messages.h"
#include "detection_fixture.h"
#include "guikit/gui_kit.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/data_root.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"
#include "startup/glimmerly_app.h"
#include "startup/startup_state.h"

namespace startup_windows_tests {

namespace {

using detection_test::EmulatedBoard;
using detection_test::Entry;

constexpr int kSeenExit = kProgramExitCode & 0xFF;

void Report(const std::string& line) {
    std::fprintf(stderr, "[seen] %s\n", line.c_str());
    std::fflush(stderr);
}

// Version text of one date; `mb` at byte 27 (the main board style of a ZOL-8000's parameter block).
std::string Version(const std::string& mdy, char mb = ' ') {
    std::string t = detection_test::VersionText(mdy);
    t[27] = mb;
    return t;
}

void AddModule(EmulatedBoard& b, uint8_t id, uint8_t style, uint8_t state, const std::string& version) {
    zolemu::ModuleSetup m;
    m.style = style;
    m.boardState = state;
    m.versionText = version;
    b.model->SetModule(id, m);
    b.store->SetStyle(id, style);
    const std::vector<uint8_t> block(version.begin(), version.end());
    b.model->SetMemory(id, 0xFF, 0, 0, block); // the ZOL-8000 version block
}

// The family's default "Latest" as the simulated start-up builds it, for a module's flash.
std::vector<uint8_t> DefaultLatest(const std::string& root, int type, BYTE id, BYTE subType) {
    G_DataRoot = G_SoftwareDir = root;
    G_TempFolder = "/Korvane_ZOL/Temporary/COM_1";
    G_V.G_nCom = 1;
    G_ZOLNet[1].SendState(1);
    ResetGroupTable();
    G_Module[1][id] = tmodule{};
    G_Module[1][id].I_Style = type;
    G_Module[1][id].B_SubType = subType;
    G_Module[1][id].B_ImageCount[0] = 4;
    SetGroupMember(0, id, 0, 1);
    std::string folder;
    GetModuleTempFolder(static_cast<BYTE>(type), id, 0, &folder);
    std::filesystem::create_directories(folder);
    CGlimmerlyApp().LoadSimulatedModuleFiles(id, 0, 0, 0, id);
    G_ZOLNet[1].SendState(0);
    std::ifstream in(folder + "Latest", std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::atomic<HWND> g_optionWnd{nullptr};
std::atomic<int> g_linkEvents{0};
ctrl_zol::PostMessageHook g_hostPost = nullptr;

void CountingPost(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (wnd && wnd == g_optionWnd.load() && msg == ctrl_zol::kMsgLinkEvent) ++g_linkEvents;
    if (g_hostPost) g_hostPost(wnd, msg, wParam, lParam);
}

bool WaitLinkEvents(int n) {
    for (int i = 0; i < 100 && g_linkEvents.load() < n; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return g_linkEvents.load() >= n;
}

// Starts the console against the two boards, up to its control window; false when it did not get there.
bool StartConsole(EmulatedBoard& a, EmulatedBoard& b, const std::string& folder) {
    if (!a.Start() || !b.Start()) {
        Report("boards did not start");
        return false;
    }
    const std::string program = folder + "/program", data = folder + "/data", runtime = folder + "/run";
    for (const std::string& f : {program, data + "/Korvane_ZOL", runtime})
        std::filesystem::create_directories(f);
    ::chmod(runtime.c_str(), 0700);
    ::chdir(program.c_str());
    setenv("QUILLON_DATA_ROOT", data.c_str(), 1);
    SetDataRoot(data);
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const std::string ini = data + "/Korvane_ZOL/JRPInitialdata.ini";
    WritePrivateProfileString("AllDVI", "S_Use_nCommMode", "1", ini.c_str());
    WritePrivateProfileString("AllDVI", "S_Use_IP1", std::to_string(static_cast<int>(a.Address())).c_str(),
                              ini.c_str());
    WritePrivateProfileString("AllDVI", "S_Use_IP2", std::to_string(static_cast<int>(b.Address())).c_str(),
                              ini.c_str());
    SetUserDialogAnswerer([](const UserDialogRequest& r) {
        Report("box " + r.caption + ": " + r.text);
        UserDialogAnswer answer;
        answer.result = IDOK;
        return answer;
    });
    CDialog::SetModalObserver([](CDialog& d) {
        Report("dialog " + std::to_string(d.GetTemplateId()));
        guikit::Click(&d, IDOK);
    });
    static CGlimmerlyApp app;
    app.m_ProgramFolder = program;
    if (!app.InitInstance() || !G_pControlWnd) {
        Report("no control window");
        return false;
    }
    return true;
}

// One line per found module: its image windows (output.image), whether they are those of the outputs in
// use, and its clock windows.
void ReportModules() {
    for (int link = 1; link <= 2; ++link)
        for (int k = 0; k < G_FoundCount[link]; ++k) {
            const int id = G_FoundID[link][k];
            const tmodule& m = G_Module[link][id];
            std::string images;
            for (int s = 0; s < kOutputs; ++s)
                for (int i = 0; i < kImagesPerOutput; ++i)
                    if (G_pImageWnd[link][id][s][i])
                        images += " " + std::to_string(s) + "." + std::to_string(i);
            int clocks = 0;
            for (W_ClockWnd* c : G_pClockWnd[link][id])
                clocks += c != nullptr;
            std::string expected;
            if (m.I_Style != 19)
                for (int s = 0; s < m.B_SubIdCount && (m.B_SubIdMask >> s & 1); ++s)
                    for (int i = 0; i < m.B_ImageCount[s]; ++i)
                        expected += " " + std::to_string(s) + "." + std::to_string(i);
            Report("module " + std::to_string(link) + ":" + std::to_string(id) + " style " +
                   std::to_string(m.I_Style) + " mask " + std::to_string(m.B_SubIdMask) + " images" + images +
                   (images == expected ? " as used" : " not as used" + expected) + " clocks " +
                   std::to_string(clocks));
        }
}

// Link 1: a ZOL-8000 board with ZOL-8000 modules on both sides of the clock dates, a family-15 and a family-8
// module. Link 2: a ZOL-8000 board, a family-18 and a TEQ (units 0 and 2).
void RunTwoLinks() {
    EmulatedBoard a, b;
    a.Board(0, 17, 0, {}, {});
    a.model->SetModule(0, [] {
        zolemu::ModuleSetup m;
        m.style = 17;
        m.versionText = Version("01/15/2009");
        m.subModules = {{1, 17}, {2, 17}, {4, 0x8F}, {5, 8}};
        return m;
    }());
    AddModule(a, 1, 17, 0, Version("05/14/2007", 'z'));
    AddModule(a, 2, 17, 0, Version("05/15/2007", 'z'));
    AddModule(a, 4, 0x8F, 0, Version("01/15/2009"));
    AddModule(a, 5, 8, 0, Entry("N5.00.01", "01/15/2009"));
    b.Board(0, 17, 0, {{1, 18}, {2, 19}}, {0, 0});
    b.model->SetMemory(2, 8, 255, 0x2C, {0x05});
    {
        TempDir scratch;
        for (const auto& [board, id, type] : {std::tuple{&a, 0, 17},
                                              {&a, 1, 17},
                                              {&a, 2, 17},
                                              {&a, 4, 0x8F},
                                              {&b, 0, 17},
                                              {&b, 1, 18},
                                              {&b, 2, 19}}) {
            const auto bytes = DefaultLatest(scratch.path(), type, static_cast<BYTE>(id), 0);
            board->File(id, "Latest", bytes);
        }
    }
    TempDir folder;
    if (!StartConsole(a, b, folder.path())) return;
    ReportModules();

    // A link whose board goes away tells the Option panel: each link has it as its target.
    g_optionWnd = G_pControlWnd->m_pOption->GetSafeHwnd();
    ctrl_zol::HostHooks hooks = ctrl_zol::GetHostHooks();
    g_hostPost = hooks.postMessage;
    hooks.postMessage = CountingPost;
    ctrl_zol::SetHostHooks(hooks);
    b.emu.Stop();
    Report(std::string("link 2 event ") + (WaitLinkEvents(1) ? "posted" : "missing"));
    a.emu.Stop();
    Report(std::string("link 1 event ") + (WaitLinkEvents(2) ? "posted" : "missing"));
    std::error_code ignored;
    std::filesystem::remove_all(folder.path(), ignored); // no destructor runs past _Exit
    std::_Exit(kSeenExit);
}

TEST(StartupWindows, EveryFoundModuleGetsItsImageAndClockWindowsAndEveryLinkThePanel) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunTwoLinks(), ::testing::ExitedWithCode(kSeenExit),
                "module 1:0 style 17 mask 1 images 0\\.0[ .0-9]* as used clocks 0\n"
                ".*module 1:1 style 17 mask 1 images[ .0-9]+ as used clocks 0\n"
                ".*module 1:2 style 17 mask 1 images[ .0-9]+ as used clocks 1\n"
                ".*module 1:4 style 143 mask 1 images[ .0-9]+ as used clocks 1\n"
                ".*module 1:5 style 8 mask 1 images[ .0-9]+ as used clocks 0\n"
                ".*module 2:0 style 17 mask 1 images[ .0-9]* as used clocks 0\n"
                ".*module 2:1 style 18 mask 1 images[ .0-9]+ as used clocks 0\n"
                ".*module 2:2 style 19 mask 5 images as used clocks 0\n"
                ".*link 2 event posted.*link 1 event posted");
}

// Product mode 2: boards of sub-types 0x40 and 0x41 each have a clock window.
void RunProductModeTwo() {
    EmulatedBoard a, b;
    a.Board(0, 17, 0x40, {}, {});
    b.Board(0, 17, 0x41, {}, {});
    {
        TempDir scratch;
        a.File(0, "Latest", DefaultLatest(scratch.path(), 17, 0, 0x40));
        b.File(0, "Latest", DefaultLatest(scratch.path(), 17, 0, 0x41));
    }
    TempDir folder;
    if (!StartConsole(a, b, folder.path())) return;
    ReportModules();
    Report("product mode " + std::to_string(G_ProductMode));
    std::error_code ignored;
    std::filesystem::remove_all(folder.path(), ignored); // no destructor runs past _Exit
    std::_Exit(kSeenExit);
}

TEST(StartupWindows, SubTypes40And41HaveAClockWindow) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(RunProductModeTwo(), ::testing::ExitedWithCode(kSeenExit),
                "module 1:0 style 17 mask 1 images[ .0-9]* as used clocks 1\n"
                ".*module 2:0 style 17 mask 1 images[ .0-9]* as used clocks 1\n.*product mode 2");
}

} // namespace

} // namespace startup_windows_tests
