// The engineering tools of the factory test against a shipped wall, as an engineer opens them from the
// panel's hidden command: what they open at and the first frames they send (pictures in
// <build>/screenshots/wall_zol8000_dclk_shift.png).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console_process.h"
#include "console_run_folders.h"
#include "wall_boards.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace wall_engineering_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kSeenExit = 139810 & 0xFF;
constexpr int kDCLKShiftDialog = 315, kDCLKShiftButton = 1032, kShiftBar = 1396;
constexpr uint8_t kDCLKShiftCommand = 0x68;

class EngineeringTools : public ::testing::Test, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
};

// On zol8000.wall the DCLK Shift tool opens at 19, the start-up's shift of every output mode: one step
// left sends 18 to the ZOL-8000 (from 0 it would send nothing).
TEST_F(EngineeringTools, DCLKShiftOpensAt19OnAZol8000) {
    zolemu::WallParse wall = zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/zol8000.wall");
    ASSERT_EQ(wall.error, "");
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    ASSERT_TRUE(wall_boards::StartSetIpBoards(wall, data.path(), &boards));
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_zol8000_dclk_shift.png";
    std::ostringstream script;
    script << "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n"
           << "window \" Option\" command 1425\n"
           << "window \"KORVANE Test\" command " << kDCLKShiftButton << "\n"
           << "dialog " << kDCLKShiftDialog << " grab " << shot << "\n"
           << "dialog " << kDCLKShiftDialog << " press " << kShiftBar << " 4 4\n" // the left arrow
           << "dialog " << kDCLKShiftDialog << " " << 2 << "\n"
           << "window \" Korvane Quillon-G - \" close\n";
    std::string log;
    const int status = RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log);
    ASSERT_EQ(status, kSeenExit) << log;
    EXPECT_NE(log.find("grab " + shot), std::string::npos) << log;
    std::vector<std::vector<uint8_t>> shifts;
    for (const auto& f : boards[0]->Emu().Frames())
        if (f.valid && f.id == 0 && !f.data.empty() && f.data[0] == kDCLKShiftCommand)
            shifts.push_back(f.data);
    EXPECT_EQ(shifts, (std::vector<std::vector<uint8_t>>{{kDCLKShiftCommand, 18}})) << log;
}

} // namespace

} // namespace wall_engineering_tests
