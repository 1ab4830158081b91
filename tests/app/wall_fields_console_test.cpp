// The console against a shipped wall, opening a dialog whose half depends on what the module reports
// of itself (its board state, registers and Module.sys): the half is live, and its frames reach the
// emulated module. Pictures in <build>/screenshots/wall_<wall>_<dialog>.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console_process.h"
#include "console_run_folders.h"
#include "wall_boards.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace wall_fields_console_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kSeenExit = 139810 & 0xFF;
const char* const kMain = "window \" Korvane Quillon-G - \" ";
const char* const kStart = "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n";

// Frames module `id` of a board received whose data starts with `head`.
int FramesStarting(zolemu::Board& board, int id, const std::vector<uint8_t>& head) {
    int n = 0;
    for (const auto& f : board.Emu().Frames())
        if (f.valid && f.id == id && f.data.size() >= head.size() &&
            std::equal(head.begin(), head.end(), f.data.begin()))
            ++n;
    return n;
}

class WallFields : public ::testing::Test, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
    // The wall's boards (at most the two of Set IP) started, their addresses in the program INI.
    void Start(const std::string& name) {
        zolemu::WallParse wall =
            zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/" + name + ".wall");
        ASSERT_EQ(wall.error, "");
        ASSERT_TRUE(wall_boards::StartSetIpBoards(wall, data.path(), &boards));
        fs::create_directories(QUILLON_SCREENSHOT_DIR);
    }
    std::string Shot(const std::string& wall, const std::string& dialog) const {
        return std::string(QUILLON_SCREENSHOT_DIR) + "/wall_" + wall + "_" + dialog + ".png";
    }
    // The console through start-up, the script's steps, the close without saving.
    void Run(const std::string& steps) {
        const std::string script = kStart + steps + kMain + "close\nbox IDNO\n";
        ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), script, {}, &log), kSeenExit) << log;
    }
    bool Logged(const std::string& line) const { return log.find(line + "\n") != std::string::npos; }
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    std::string log;
};

// audio.wall: the TEQ-8000 reports 16 analogue inputs (its board state and bank register), so TEQ
// Setting lists "1" to "16" as input sources and offers the three ballistics of one bank.
TEST_F(WallFields, TEQSettingListsTheInputsTheModuleReports) {
    ASSERT_NO_FATAL_FAILURE(Start("audio"));
    const std::string shot = Shot("audio", "teq_setting");
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kMain) + "command 33129\n" + "dialog 369 grab " + shot + "\n" +
                                "dialog 369 pick 1820 16\n" + "dialog 369 pick 2042 EBU-D\n" +
                                "dialog 369 2\n"));
    EXPECT_TRUE(Logged("dialog 369 grab " + shot)) << log;
    EXPECT_TRUE(Logged("dialog 369 pick 1820 16")) << log;
    EXPECT_TRUE(Logged("dialog 369 pick 2042 EBU-D")) << log;
}

// mode1.wall: the Halvard 2-series module is a HYD model (bit 7 of its board state): OK sends the
// setting block (type 24) and keeps it, so the dialog opens again with the change.
TEST_F(WallFields, HalvardPropertiesSendsAndKeepsTheBlock) {
    ASSERT_NO_FATAL_FAILURE(Start("mode1"));
    const std::string shot = Shot("mode1", "halvard_properties");
    ASSERT_NO_FATAL_FAILURE(Run(std::string(kMain) + "command 33314\n" + "dialog 449 press 2137 6 6\n" +
                                "dialog 449 1\n" + kMain + "command 33314\n" + "dialog 449 grab " + shot +
                                "\n" + "dialog 449 2\n"));
    std::vector<std::string> openings;
    for (size_t at = 0; (at = log.find("dialog 449 checked", at)) != std::string::npos; ++at)
        openings.push_back(log.substr(at, log.find('\n', at) - at));
    ASSERT_EQ(openings.size(), 2u) << log;
    EXPECT_EQ(openings[0].find(" 2137"), std::string::npos) << openings[0];
    EXPECT_NE(openings[1].find(" 2137"), std::string::npos) << "the switched mouse buttons kept\n" << log;
    EXPECT_EQ(FramesStarting(*boards[0], 0, {0x82, 24}), 1) << "the block sent once, by OK";
}

// ruv.wall: the RUV-8004's upper board has the HD set (bit 7 of its state byte): Image Adjustment asks
// the kinds of its windows and an HD slider writes its HD register.
TEST_F(WallFields, ImageAdjustmentHasTheHDGroupOfTheHDBoard) {
    ASSERT_NO_FATAL_FAILURE(Start("ruv"));
    const std::string shot = Shot("ruv", "image_adjustment");
    ASSERT_NO_FATAL_FAILURE(Run("window \" Option\" command 1018\ndialog 138 grab " + shot +
                                "\ndialog 138 press 1034 40 8\ndialog 138 2\n"));
    EXPECT_TRUE(Logged("dialog 138 grab " + shot)) << log;
    // The kinds: the controller's signal block (chip 8, sub-ID 255, address 41).
    EXPECT_GE(FramesStarting(*boards[0], 0, {0x83, 0x52, 8, 0xFF, 41}), 1) << "the kinds query";
    EXPECT_GE(FramesStarting(*boards[0], 0, {0x74}), 1) << "an HD register\n" << log;
}

} // namespace
} // namespace wall_fields_console_tests
