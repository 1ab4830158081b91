// The second board of the shipped walls with groups on both boards, as an operator reaches it: a
// module of board 2 made current from the panel (its group in the Group combo, or a click on its
// window on the canvas), a dialog of it opened, and its frame at that board only; the group commands
// of a group across both boards on each member's own board.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "console_process.h"
#include "console_run_folders.h"
#include "ctrl_zol/command_frame.h"
#include "scripted_console.h"
#include "wall_boards.h"
#include "wall_console_run.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace two_board_console_tests {

namespace {

namespace fs = std::filesystem;
const char* const kPanel = "window \" Option\" ";

// The state block read of the check state dialog (group 0xF, code 0x69) the board received.
int StateReads(zolemu::Board& board) {
    const auto frames = board.Emu().Frames();
    return static_cast<int>(std::count_if(frames.begin(), frames.end(), [](const zolemu::ReceivedFrame& f) {
        return f.valid && f.group == ctrl_zol::kGroupExtended && f.data == std::vector<uint8_t>{0x69};
    }));
}

class TwoBoards : public WallConsoleRun {
  protected:
    void Start(const std::string& name) {
        ASSERT_NO_FATAL_FAILURE(WallConsoleRun::Start(name));
        ASSERT_EQ(boards.size(), 2u);
    }
    // The factory test's Check State on the current module.
    static std::string CheckState() {
        return std::string(kPanel) + "command 1425\nwindow \"KORVANE Test\" command 1385\ndialog 313 2\n" +
               "window \"KORVANE Test\" close\n";
    }
};

struct SecondBoardCase {
    const char* wall;
    const char* reach; // the operator's steps that make board 2's module current
};

class SecondBoard : public TwoBoards, public ::testing::WithParamInterface<SecondBoardCase> {};

// The module of board 2 made current from the panel: the check state dialog reads that board's
// module, and board 1's module of the same ID is not asked.
TEST_P(SecondBoard, ItsDialogReachesBoardTwoOnly) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().wall));
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/two_boards_" + GetParam().wall;
    ASSERT_NO_FATAL_FAILURE(Run(std::string(GetParam().reach) + kMain + "grab " + shot + "_main.png\n" +
                                kPanel + "grab " + shot + "_option.png\n" + CheckState()));
    EXPECT_NE(log.find("dialog 313"), std::string::npos) << log;
    EXPECT_EQ(StateReads(*boards[1]), 1) << log;
    EXPECT_EQ(StateReads(*boards[0]), 0) << log;
}

// Board 2's module in its own group: the Group combo; in the group across both boards: the group
// grid puts its windows beside board 1's, and a click on one of them.
const SecondBoardCase kSecondBoard[] = {
    {"ruv", "window \" Option\" pick 1019 2\n"},
    {"older", "window \" Option\" pick 1019 2\n"},
    {"audio", "window \" Option\" pick 1019 2\n"},
    {"ostrell", "window \" Korvane Quillon-G - \" command 33174\n"
                "window \" Korvane Quillon-G - \" at 100 230 press\n"},
    {"default", "window \" Korvane Quillon-G - \" command 33104\n"
                "window \" Korvane Quillon-G - \" at 200 180 press\n"},
};

// Writes of `name` to module ID 0 of a board (op 0 of the file command).
int Writes(zolemu::Board& board, const std::string& name) {
    const auto ops = scripted_console::FileOps(board.Emu(), 0);
    return static_cast<int>(std::count(ops.begin(), ops.end(), "0 " + name));
}

// default.wall's group 1 across both boards: the group grid places both members' windows side by
// side, each on its own board (picture in <build>/screenshots/two_boards_default_grid.png).
TEST_F(TwoBoards, TheGroupGridPlacesEachMemberOnItsOwnBoard) {
    ASSERT_NO_FATAL_FAILURE(Start("default"));
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/two_boards_default_grid.png";
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kMain) + "command 33104\n" + kMain + "grab " + shot + "\n"));
    EXPECT_NE(log.find("grab " + shot + "\n"), std::string::npos) << log;
}

// ostrell.wall's group across both boards closed with "Yes": each Ostrell keeps its "Latest" and
// its Software.inf on its own board.
TEST_F(TwoBoards, ACloseWithYesSavesEachMemberOnItsOwnBoard) {
    ASSERT_NO_FATAL_FAILURE(Start("ostrell"));
    const std::string script = std::string(kStarted) + kMain + "close\nbox IDYES\n";
    ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), script, {}, &log), kSeenExit) << log;
    EXPECT_NE(log.find("box WARNING: Save changes to the flash memory of the module?"), std::string::npos)
        << log;
    for (size_t b = 0; b < boards.size(); ++b) {
        EXPECT_EQ(Writes(*boards[b], "Software.inf"), 1) << "board " << b + 1 << "\n" << log;
        EXPECT_GE(Writes(*boards[b], "Latest"), 1) << "board " << b + 1 << "\n" << log;
    }
}

// Save System Files to Flash on default.wall: group 1 is current again with its own windows only
// (picture in <build>/screenshots/two_boards_default_saved.png).
TEST_F(TwoBoards, SaveSystemFilesLeavesTheCurrentGroupsWindows) {
    ASSERT_NO_FATAL_FAILURE(Start("default"));
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/two_boards_default_saved.png";
    ASSERT_NO_FATAL_FAILURE(
        Run(std::string(kMain) + "command 33038\n" + kMain + "grab " + shot + "\n" + kPanel + "read 1750\n"));
    EXPECT_NE(log.find("grab " + shot + "\n"), std::string::npos) << log;
    // The module the command started from: board 1's family-13 module.
    EXPECT_NE(log.find("window  Option read 1750 Style : Master - RUV-4V\n"), std::string::npos) << log;
}

// A group preset saved and loaded on default.wall's group across both boards: the load makes its
// first member current, and "Save System Files to Flash" and "Return Group Index to Default" stay
// enabled, as the group state has them.
TEST_F(TwoBoards, AGroupPresetLeavesTheGroupItemsEnabled) {
    ASSERT_NO_FATAL_FAILURE(Start("default"));
    const std::string save = std::string(kPanel) + "command 1036\ndialog 332 text 1272 walk2\ndialog 332 1\n";
    const std::string load =
        std::string(kPanel) + "command 1035\ndialog 332 pick 1448 walk2.GP1\ndialog 332 1\n";
    ASSERT_NO_FATAL_FAILURE(Run(save + load + kMain + "menu 33038\n" + kMain + "menu 33032\n"));
    EXPECT_NE(log.find("menu 33038 enabled"), std::string::npos) << log;
    EXPECT_NE(log.find("menu 33032 enabled"), std::string::npos) << log;
}

// A group preset saved with default.wall's group in the 3x3 grid and loaded after Set Default Layout:
// both members' windows go back to the preset's places, board 2's as well, where a click reaches board
// 2's module (picture in <build>/screenshots/two_boards_default_preset.png).
TEST_F(TwoBoards, AGroupPresetLoadPlacesBothMembersWindows) {
    ASSERT_NO_FATAL_FAILURE(Start("default"));
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/two_boards_default_preset.png";
    const std::string save = std::string(kPanel) + "command 1036\ndialog 332 text 1272 grid\ndialog 332 1\n";
    const std::string load =
        std::string(kPanel) + "command 1035\ndialog 332 pick 1448 grid.GP1\ndialog 332 1\n";
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kMain) + "command 33104\n" + save + kMain + "command 33174\n" +
                                load + kMain + "grab " + shot + "\n" + kMain + "at 200 180 press\n" + kPanel +
                                "read 1750\n"));
    EXPECT_NE(log.find("window  Option read 1750 Style : Master - 4-Tarn/ZOL-Cirrel\n"), std::string::npos)
        << log;
}

// Deletes of `name` on module ID 0 of a board (op 2 of the file command).
int Deletes(zolemu::Board& board, const std::string& name) {
    const auto ops = scripted_console::FileOps(board.Emu(), 0);
    return static_cast<int>(std::count(ops.begin(), ops.end(), "2 " + name));
}

// Return Group Index to Default on default.wall, whose group 1 spans both boards: each member's old
// System.agi is deleted on its own board, once, and the new group 1 holds both boards' modules, each
// entry with its own link.
TEST_F(TwoBoards, ReturnGroupIndexToDefaultReachesEachMemberOnItsOwnBoard) {
    ASSERT_NO_FATAL_FAILURE(Start("default"));
    // The boxes in the order asked: the warning, then the close's question.
    const std::string script = "dialog 270 1\ndialog 271 1\ndialog 136 1\n" + std::string(kMain) +
                               "command 33032\nbox IDOK\n" + kMain + "close\nbox IDNO\n";
    ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), script, {}, &log), kSeenExit) << log;
    EXPECT_NE(log.find("All Modules will belong to Group 1!"), std::string::npos) << log;
    for (size_t b = 0; b < boards.size(); ++b)
        EXPECT_EQ(Deletes(*boards[b], "System.agi"), 1) << "board " << b + 1 << "\n" << log;
    // The new table uploaded to board 1's module (the older-family module of board 2 is sent none, as
    // on one board): group 0 holds board 1's module, both outputs of its RUV-8001 and board 2's
    // module, each entry with its own link and address (length 14, network, link index, address,
    // group, ID, sub-ID).
    const std::vector<std::vector<uint8_t>> entries = {{0x00, 0x0E, 1, 0, 127, 0, 0, 2, 0, 0, 0},
                                                       {0x00, 0x0E, 1, 0, 127, 0, 0, 2, 0, 1, 1},
                                                       {0x00, 0x0E, 1, 1, 127, 0, 0, 3, 0, 0, 0}};
    const auto table = boards[0]->Store().File(0, "System.agi");
    ASSERT_TRUE(table) << log;
    for (const auto& entry : entries)
        EXPECT_NE(std::search(table->begin(), table->end(), entry.begin(), entry.end()), table->end())
            << "entry of link " << int(entry[3]) + 1 << " ID " << int(entry[9]) + 1 << " sub-ID "
            << int(entry[10]) + 1;
}

// The values of `key`[0..3] in section [ID<id>] of a group layout file; -1 for a missing one.
std::vector<int> LayoutValues(const std::string& file, int id, const std::string& key) {
    std::ifstream in(file);
    std::vector<int> values(4, -1);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!line.empty() && line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
            continue;
        }
        if (section != "ID" + std::to_string(id)) continue;
        for (int i = 0; i < 4; ++i)
            if (line.rfind(key + "[" + std::to_string(i) + "]=", 0) == 0)
                values[i] = std::atoi(line.substr(line.find('=') + 1).c_str());
    }
    return values;
}

struct CanvasCase {
    const char* name;
    const char* steps; // after start-up, before the close without saving
    bool restart;      // a close with "Yes" and a start before the steps
};

void PrintTo(const CanvasCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowsAfter : public TwoBoards, public ::testing::WithParamInterface<CanvasCase> {};

// default.wall's group across both boards after a group preset load, a Group Reset and a restart:
// no window of either board's module is marked cropped (nobody cropped one), as the close records
// them in each link's group layout file (pictures in <build>/screenshots/two_boards_after_<name>.png).
TEST_P(WindowsAfter, NoWindowIsMarkedCropped) {
    ASSERT_NO_FATAL_FAILURE(Start("default"));
    if (GetParam().restart) {
        const std::string first = std::string(kStarted) + kMain + "close\nbox IDYES\nbox IDYES\n";
        ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), first, {}, &log), kSeenExit) << log;
    }
    const std::string shot =
        std::string(QUILLON_SCREENSHOT_DIR) + "/two_boards_after_" + GetParam().name + ".png";
    ASSERT_NO_FATAL_FAILURE(Run(std::string(GetParam().steps) + kMain + "grab " + shot + "\n"));
    for (int link = 1; link <= 2; ++link) {
        const std::string file = program.path() + "/Group" + std::to_string(link) + ".ncom";
        EXPECT_EQ(LayoutValues(file, 0, "I_IsOpen"), std::vector<int>(4, 1)) << file;
        EXPECT_EQ(LayoutValues(file, 0, "I_IsCrop"), std::vector<int>(4, 0)) << "link " << link;
    }
}

const CanvasCase kCanvasCases[] = {
    {"preset",
     "window \" Option\" command 1036\ndialog 332 text 1272 grid\ndialog 332 1\n"
     "window \" Option\" command 1035\ndialog 332 pick 1448 grid.GP1\ndialog 332 1\n",
     false},
    {"group_reset", "window \" Korvane Quillon-G - \" command 33105\n", false},
    {"restart", "", true},
};

INSTANTIATE_TEST_SUITE_P(TwoBoards, WindowsAfter, ::testing::ValuesIn(kCanvasCases),
                         [](const auto& param) { return std::string(param.param.name); });

// ruv.wall's RUV-8016 made current with Group combo "2" starts with its four images open, as its
// factory Module.sys has them: its first image window's menu opens Set Border on board 2's module,
// while the menu keeps its label item greyed for that family (picture in
// <build>/screenshots/two_boards_ruv8016_main.png and ..._border.png).
TEST_F(TwoBoards, TheRUV8016StartsWithItsImageWindowsOpen) {
    ASSERT_NO_FATAL_FAILURE(Start("ruv"));
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/two_boards_ruv8016";
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kPanel) + "pick 1019 2\n" + kMain + "grab " + shot +
                                "_main.png\n" + kMain + "at 100 60 command 32838\n" + kMain +
                                "at 100 60 command 32921\n" + "dialog 302 grab " + shot +
                                "_border.png\ndialog 302 2\n"));
    EXPECT_NE(log.find("at 100 60 command 32838 (refused: greyed)\n"), std::string::npos) << log;
    EXPECT_NE(log.find("at 100 60 command 32921\ndialog 302"), std::string::npos) << log;
}

INSTANTIATE_TEST_SUITE_P(Walls, SecondBoard, ::testing::ValuesIn(kSecondBoard),
                         [](const auto& param) { return std::string(param.param.wall); });

} // namespace

} // namespace two_board_console_tests
