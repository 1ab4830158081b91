// The console binary against a wall of emulated boards, each on its own loopback address, as
// `./quillon run` starts it: a group across two links, and a two-output RUV-8001 alone on its board.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "ctrl_zol/command_frame.h"
#include "scripted_console.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace wall_run_tests {

namespace {

namespace fs = std::filesystem;
using namespace scripted_console;
const char* const kFoundAndReported = "dialog 270 1\ndialog 271 1\ndialog 136 1\n";

class WallRun : public ::testing::Test {
  protected:
    void SetUp() override {
        ::chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        fs::create_directories(data.path() + "/Korvane_ZOL");
    }
    // Starts the boards of the wall text as the zol-emulator program does.
    // `withoutLatest`: the wall's modules hold no "Latest" (a wall gives every kind that needs one its own).
    void StartWall(const std::string& text, bool withoutLatest = false) {
        zolemu::WallParse wall = zolemu::ParseWall(text, ".");
        ASSERT_EQ(wall.error, "");
        for (auto& setup : wall.boards) {
            if (withoutLatest)
                for (auto& m : setup.modules)
                    m.files.erase("Latest");
            zolemu::GiveFactoryLatest(setup);
            boards.push_back(std::make_unique<zolemu::Board>(setup));
            ASSERT_TRUE(boards.back()->Start()) << setup.address;
        }
    }
    // The program INI with the typed-IP mode and these addresses as IP 1 and IP 2 (none: no key).
    void Ini(const std::string& ip1, const std::string& ip2 = "") {
        std::ofstream ini(IniPath());
        ini << "[AllDVI]\nS_Use_nCommMode=1\n";
        if (!ip1.empty()) ini << "S_Use_IP1=" << IniAddress(ip1) << "\n";
        if (!ip2.empty()) ini << "S_Use_IP2=" << IniAddress(ip2) << "\n";
    }
    std::string IniPath() const { return data.path() + "/Korvane_ZOL/JRPInitialdata.ini"; }
    // Runs the console with the script until it ends (at most 150 s); the exit status, -1 if killed.
    int Run(const std::string& script, const std::vector<std::pair<std::string, std::string>>& env = {}) {
        return RunScripted(program.path(), data.path(), script, env, &log, std::chrono::seconds(150));
    }
    zolemu::Board& BoardAt(const std::string& address) {
        for (auto& b : boards)
            if (b->Setup().address == address) return *b;
        throw std::runtime_error("no board " + address);
    }

    TempDir program, data, runtime;
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    std::string log;
};

// The first two boards of the default wall: a family-13 module on 127.0.0.2 and a family-9 module on
// 127.0.0.3, one group across them.
const char* const kTwoLinkGroup = "board 127.0.0.2\nmodule 0 13\n"
                                  "board 127.0.0.3\nmodule 0 9\n"
                                  "group 0 127.0.0.2:0.0 127.0.0.3:0.0\n";

// A group preset saved from the Option panel on a group across two links: each member's preset goes
// to its own board and into its own link's mirror, and the load finds both members' files and loads
// each on its own board, the older family-9 member's file read in the layout its board wrote.
TEST_F(WallRun, AGroupPresetAcrossTwoLinksGoesToEachMembersOwnBoard) {
    StartWall(kTwoLinkGroup);
    Ini("127.0.0.2", "127.0.0.3");
    const std::string save = "window \" Option\" command 1036\ndialog 332 text 1272 walk2\ndialog 332 1\n";
    const std::string load =
        "window \" Option\" command 1035\ndialog 332 pick 1448 walk2.GP1\ndialog 332 1\n";
    ASSERT_EQ(Run(std::string(kFoundAndReported) + save + load + kCloseControlWindow), kSeenExit) << log;
    EXPECT_NE(log.find("window  Option command 1035\ndialog 332"), std::string::npos) << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(log.find("losing"), std::string::npos) << log;
    EXPECT_EQ(log.find("CRC 16 failure"), std::string::npos) << log;
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        SCOPED_TRACE(address);
        const std::vector<std::string> ops = FileOps(BoardAt(address).Emu(), 0);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "0 walk2.GP1"), 1) << "its own preset written once";
        EXPECT_TRUE(BoardAt(address).Store().File(0, "walk2.GP1").has_value());
        const auto stored = std::find(ops.begin(), ops.end(), "0 walk2.GP1");
        EXPECT_EQ(std::count(stored, ops.end(), "1 walk2.GP1"), 1) << "then loaded by its module";
    }
}

// The group load commands ("zp ... l "name"") a board received.
int GroupLoads(zolemu::Emulator& emu, const std::string& name) {
    int n = 0;
    for (const auto& f : emu.Frames()) {
        const std::string text(f.data.begin(), f.data.end());
        if (text.find("zp ") != std::string::npos && text.find("\"" + name + "\"") != std::string::npos) ++n;
    }
    return n;
}

// Two ZOL-8000 boards of one group, each module on its own link under another ID: the saved preset goes
// to each board, and the load tells each link's modules, the first member's and the other's, to load it.
TEST_F(WallRun, AZOL8000GroupAcrossTwoLinksLoadsOnEachBoard) {
    StartWall("board 127.0.0.2\nmodule 0 17\nboard 127.0.0.3\nmodule 1 17\n"
              "group 0 127.0.0.2:0.0 127.0.0.3:1.0\n");
    Ini("127.0.0.2", "127.0.0.3");
    const std::string save = "window \" Option\" command 1036\ndialog 332 text 1272 walk2\ndialog 332 1\n";
    const std::string load =
        "window \" Option\" command 1035\ndialog 332 pick 1448 walk2.GP1\ndialog 332 1\n";
    ASSERT_EQ(Run(std::string(kFoundAndReported) + save + load + kCloseControlWindow + "box IDNO\n"),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Option command 1035\ndialog 332"), std::string::npos) << log;
    EXPECT_EQ(log.find("losing"), std::string::npos) << log;
    for (const auto& [address, id] : {std::pair{"127.0.0.2", 0}, std::pair{"127.0.0.3", 1}}) {
        SCOPED_TRACE(address);
        const std::vector<std::string> ops = FileOps(BoardAt(address).Emu(), id);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), "0 walk2.GP1"), 1) << "its own preset written once";
        EXPECT_EQ(GroupLoads(BoardAt(address).Emu(), "walk2.GP1"), 1) << "its link told once to load it";
    }
}

// Layout 6 (Briefing) on a group across two links: the menu greys it while the link is in group view,
// so a user's choice of it is refused and no Briefing opens (its play list is tested with the dialog).
TEST_F(WallRun, TheBriefingIsGreyedWhileTheLinkIsInGroupView) {
    StartWall(kTwoLinkGroup);
    Ini("127.0.0.2", "127.0.0.3");
    const std::string briefing = "window \" Korvane Quillon-G - \" command 32862\ndialog 235 2\n";
    ASSERT_EQ(Run(std::string(kFoundAndReported) + briefing + kCloseControlWindow), kSeenExit) << log;
    EXPECT_NE(log.find("window  Korvane Quillon-G -  command 32862 (refused: greyed)\n"), std::string::npos)
        << log;
    EXPECT_EQ(log.find("dialog 235"), std::string::npos) << log;
}

// An RUV-8001 with two outputs alone on its board. Its start-up reaches the control
// window with both outputs, and the run's mirror is gone at the end.
TEST_F(WallRun, TheTwoOutputRUV8001BoardReachesTheControlWindow) {
    StartWall("board 127.0.0.4\nmodule 0 20 outputs 2\n");
    Ini("127.0.0.4");
    // Its second output chosen in the panel, then Set Output Mode on it; No to the flash question.
    const std::string outputs =
        "window \" Option\" command 1701\nwindow \" Korvane Quillon-G - \" command 32817\n";
    ASSERT_EQ(Run(std::string(kFoundAndReported) + outputs + "box IDNO\n" + kCloseControlWindow), kSeenExit)
        << log;
    EXPECT_NE(log.find("window  Option command 1701\nwindow  Korvane Quillon-G -  command 32817"),
              std::string::npos)
        << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(log.find("box Error"), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(data.path() + "/Korvane_ZOL/Temporary/IP127.0.0.4"))
        << "the run's mirror is deleted";
}

// A first run as `./quillon run` starts it, the INI holding no address: Set IP shows the wall's first two
// addresses, OK reaches both boards and the INI keeps them.
TEST_F(WallRun, AFirstRunReachesBothLinksOfTheDefaultAddresses) {
    StartWall(kTwoLinkGroup);
    Ini("");
    ASSERT_EQ(Run(std::string(kFoundAndReported) + kCloseControlWindow,
                  {{"QUILLON_DEFAULT_MODULE_IP", "127.0.0.2"}, {"QUILLON_DEFAULT_MODULE_IP2", "127.0.0.3"}}),
              kSeenExit)
        << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    for (const char* address : {"127.0.0.2", "127.0.0.3"}) {
        const std::vector<std::string> ops = FileOps(BoardAt(address).Emu(), 0);
        EXPECT_NE(std::find(ops.begin(), ops.end(), "1 System.agi"), ops.end()) << address << " synchronised";
    }
    std::ifstream f(IniPath());
    const std::string ini((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(ini.find("S_Use_IP1=" + IniAddress("127.0.0.2")), std::string::npos) << ini;
    EXPECT_NE(ini.find("S_Use_IP2=" + IniAddress("127.0.0.3")), std::string::npos) << ini;
}

// A start-up that stops (a ZOL-8000 without "Latest") leaves no mirror of the run behind.
TEST_F(WallRun, AStoppedStartUpLeavesNoMirror) {
    StartWall("board 127.0.0.4\nmodule 0 17\n", true);
    Ini("127.0.0.4");
    ASSERT_EQ(Run(kFoundAndReported), kSeenExit) << log;
    EXPECT_NE(log.find("box Error: ID 1  Latest File not found."), std::string::npos) << log;
    EXPECT_FALSE(fs::exists(data.path() + "/Korvane_ZOL/Temporary/IP127.0.0.4"))
        << "the run's mirror is deleted";
}

} // namespace

} // namespace wall_run_tests
