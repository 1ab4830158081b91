// A console run on a shipped wall, scripted as an operator uses it: the wall's boards started with the
// Set IP addresses, the console through start-up, the operator's steps, then a close without saving.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console_process.h"
#include "console_run_folders.h"
#include "wall_boards.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

class WallConsoleRun : public ::testing::Test, protected ConsoleRunFolders {
  protected:
    static constexpr int kSeenExit = 139810 & 0xFF;
    static constexpr const char* kMain = "window \" Korvane Quillon-G - \" ";
    // Start-up's dialogs passed and the backup question answered No.
    static constexpr const char* kStarted = "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n";

    void SetUp() override { PrepareFolders(); }
    void Start(const std::string& name) {
        wall = zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/" + name + ".wall");
        ASSERT_EQ(wall.error, "");
        ASSERT_TRUE(wall_boards::StartSetIpBoards(wall, data.path(), &boards));
        std::filesystem::create_directories(QUILLON_SCREENSHOT_DIR);
    }
    // The steps after start-up, then the close without saving.
    void Run(const std::string& steps) {
        const std::string script = kStarted + steps + kMain + "close\nbox IDNO\n";
        ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), script, {}, &log), kSeenExit) << log;
        EXPECT_EQ(log.find("box Error"), std::string::npos) << log;
    }

    zolemu::WallParse wall;
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    std::string log;
};
