// Layout commands of the canvas on a shipped wall, as an operator gives them: what the module of the
// current output gets and what the canvas shows afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "console_process.h"
#include "console_run_folders.h"
#include "ctrl_zol/command_frame.h"
#include "scripted_console.h"
#include "wall_boards.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace canvas_layout_console_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kSeenExit = 139810 & 0xFF;
const char* const kMain = "window \" Korvane Quillon-G - \" ";
const char* const kStarted = "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n";

class CanvasLayout : public ::testing::Test, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
    void Start(const std::string& name) {
        wall = zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/" + name + ".wall");
        ASSERT_EQ(wall.error, "");
        ASSERT_TRUE(wall_boards::StartSetIpBoards(wall, data.path(), &boards));
        fs::create_directories(QUILLON_SCREENSHOT_DIR);
    }
    void Run(const std::string& steps) {
        const std::string script = kStarted + steps + kMain + "close\nbox IDNO\n";
        ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), script, {}, &log), kSeenExit) << log;
        EXPECT_EQ(log.find("box Error"), std::string::npos) << log;
    }
    zolemu::WallParse wall;
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    std::string log;
};

// The window numbers of the position frames module `id` of the board received.
std::set<int> PlacedWindows(zolemu::Board& board, int id) {
    std::set<int> windows;
    for (const auto& f : board.Emu().Frames())
        if (f.valid && f.id == id && f.group == ctrl_zol::kGroupWindowPosition && !f.data.empty())
            windows.insert(f.data[0]);
    return windows;
}

// zol8000.wall's board is a ZOL-8002v (sub-type 0): Layout 1 (Default 2x2) places its two windows, and
// the canvas shows those two (pictures in <build>/screenshots/zol8000_layout1_before.png and
// zol8000_layout1.png).
TEST_F(CanvasLayout, Layout1GivesTheTwoWindowModuleItsTwoWindows) {
    ASSERT_NO_FATAL_FAILURE(Start("zol8000"));
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/zol8000_layout1";
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kMain) + "grab " + shot + "_before.png\n" + kMain +
                                "command 32861\n" + kMain + "grab " + shot + ".png\n" + kMain +
                                "at 300 270 press\n" + "window \" Option\" read 1750\n"));
    EXPECT_NE(log.find("command 32861\n"), std::string::npos) << log;
    EXPECT_EQ(PlacedWindows(*boards[0], 0), (std::set<int>{0, 1})) << log;
    // Where the third window of a four-window module would lie, the canvas shows the second module.
    EXPECT_NE(log.find("window  Option read 1750 Style : Slave - ZOL-8004U\n"), std::string::npos) << log;
}

} // namespace

} // namespace canvas_layout_console_tests
