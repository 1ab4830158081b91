// Each shipped wall of emulated modules with the console against it, as a user starts it: typed
// addresses for the wall's first two boards (the links Set IP takes), detection, synchronisation and
// the main window with every module of those boards found; a picture of the main window and of the
// Option panel in <build>/screenshots/wall_<name>_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "console_process.h"
#include "console_run_folders.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace wall_console_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kSeenExit = 139810 & 0xFF;
constexpr int kSetIpLinks = 2;

std::vector<std::string> ShippedWalls() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(QUILLON_WALL_FOLDER))
        if (entry.path().extension() == ".wall") names.push_back(entry.path().stem().string());
    std::sort(names.begin(), names.end());
    return names;
}

struct WallGroup {
    int number;
    std::vector<std::string> members; // "ADDRESS:ID.SID"
};

// The group lines of a wall file, in their order.
std::vector<WallGroup> GroupLines(const std::string& path) {
    std::vector<WallGroup> groups;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream words(line.substr(0, line.find('#')));
        std::string kind;
        WallGroup g;
        if (!(words >> kind) || kind != "group" || !(words >> g.number)) continue;
        for (std::string m; words >> m;)
            g.members.push_back(m.find('.', m.find(':')) == std::string::npos ? m + ".0" : m);
        groups.push_back(g);
    }
    return groups;
}

// The table as the console traces it once start-up has checked it against the modules it found:
// "G <n> Tol module <count>" and "  (<ID + 1>,<sub-ID + 1>)\t" per member, sorted by ID and sub-ID.
std::vector<std::string> TracedTable(const std::vector<WallGroup>& groups) {
    std::vector<std::string> lines;
    for (const WallGroup& g : groups) {
        std::vector<std::pair<int, int>> members;
        for (const std::string& m : g.members) {
            const std::string idSid = m.substr(m.find(':') + 1);
            members.emplace_back(std::stoi(idSid), std::stoi(idSid.substr(idSid.find('.') + 1)));
        }
        std::sort(members.begin(), members.end());
        std::string line =
            "G " + std::to_string(g.number + 1) + " Tol module " + std::to_string(members.size());
        for (const auto& [id, sid] : members)
            line += "  (" + std::to_string(id + 1) + "," + std::to_string(sid + 1) + ")\t";
        lines.push_back(line);
    }
    return lines;
}

// The lines after the last "Final GInfo" head up to the closing row of stars.
std::vector<std::string> FinalTable(const std::vector<std::string>& trace) {
    std::vector<std::string> table;
    bool in = false;
    for (const std::string& line : trace) {
        if (line.find("Final GInfo.TotalGroup=") != std::string::npos) {
            table.clear();
            in = true;
        } else if (in && line.rfind("G ", 0) == 0) {
            table.push_back(line);
        } else {
            in = false;
        }
    }
    return table;
}

// Product modes 2 and 3 (a ZOL-8000 of sub-type 0x40, 0x41 or 0x78 to 0x7A) lay the panel out compact,
// under its template caption.
std::string PanelTitle(const zolemu::WallParse& wall) {
    for (const auto& b : wall.boards)
        for (const auto& m : b.modules) {
            const int subType = m.boardState & 0x7F;
            if (m.style == 17 && (subType == 0x40 || subType == 0x41 || (subType >= 0x78 && subType <= 0x7A)))
                return "Option";
        }
    return " Option";
}

// The address as the program INI keeps it: the dotted octets as one number.
std::string IniAddress(const std::string& dotted) {
    unsigned a = 0, b = 0, c = 0, d = 0;
    std::sscanf(dotted.c_str(), "%u.%u.%u.%u", &a, &b, &c, &d);
    return std::to_string(static_cast<int>(a << 24 | b << 16 | c << 8 | d));
}

// The wall's first two boards started, with keep-alives, and their addresses in the program INI as
// the typed addresses Set IP takes.
::testing::AssertionResult StartSetIpBoards(zolemu::WallParse& wall, const std::string& dataRoot,
                                            std::vector<std::unique_ptr<zolemu::Board>>* boards) {
    std::ostringstream ini;
    ini << "[AllDVI]\nS_Use_nCommMode=1\n";
    for (size_t b = 0; b < wall.boards.size() && b < kSetIpLinks; ++b) {
        wall.boards[b].keepAliveMs = 1000;
        boards->push_back(std::make_unique<zolemu::Board>(wall.boards[b]));
        if (!boards->back()->Start()) return ::testing::AssertionFailure() << wall.boards[b].address;
        ini << "S_Use_IP" << b + 1 << "=" << IniAddress(wall.boards[b].address) << "\n";
    }
    std::ofstream(dataRoot + "/Korvane_ZOL/JRPInitialdata.ini") << ini.str();
    return ::testing::AssertionSuccess();
}

// Menu items of the main window that a wall's module settings enable for its first module (by
// firmware date, label word, board state and kind), each the opener of a dialog that wall serves.
const std::map<std::string, std::vector<unsigned>> kEnabledItems = {
    // Flip Image (from 2012-06-22), label export as Unicode and ANSI text (0x6730), HYD Properties
    // (bit 7 of the board state), VGA to Background.
    {"zol8000", {33374, 33071, 33070, 33314, 33113}},
    // The GPI items of family 15 from 2006-07-26, VGA to Background, the board with sub-IDs (0x8F).
    {"ruv", {33127, 33128, 33113, 33069}},
    // The TEQ-8000's own items.
    {"audio", {33129, 33132}},
    // The Ostrell's display resolution detection and, with five images (bit 7), its DVI full screen.
    {"ostrell", {33167, 33168}},
};

class ShippedWall : public ::testing::TestWithParam<std::string>, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
};

TEST_P(ShippedWall, ReachesTheMainWindowWithEveryModuleFound) {
    const std::string path = std::string(QUILLON_WALL_FOLDER) + "/" + GetParam() + ".wall";
    zolemu::WallParse wall = zolemu::ReadWallFile(path);
    ASSERT_EQ(wall.error, "");
    // The wall's groups name every module (every output of a TEQ-8000 or RUV-8001) of the boards the
    // console reaches: the table the console keeps after start-up then shows that it found them all.
    const std::vector<WallGroup> groups = GroupLines(path);
    for (size_t b = 0; b < wall.boards.size() && b < kSetIpLinks; ++b)
        for (const auto& m : wall.boards[b].modules)
            for (int sid = 0; sid < (m.style == 19 || m.style == 20 ? m.outputs : 1); ++sid) {
                const std::string name =
                    wall.boards[b].address + ":" + std::to_string(m.id) + "." + std::to_string(sid);
                EXPECT_TRUE(std::any_of(groups.begin(), groups.end(),
                                        [&](const WallGroup& g) {
                                            return std::find(g.members.begin(), g.members.end(), name) !=
                                                   g.members.end();
                                        }))
                    << name << " is in no group";
            }
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    ASSERT_TRUE(StartSetIpBoards(wall, data.path(), &boards));

    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_" + GetParam();
    std::ostringstream script;
    const auto items = kEnabledItems.find(GetParam());
    script << "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n";
    if (items != kEnabledItems.end())
        for (unsigned id : items->second)
            script << "window \" Korvane Quillon-G - \" menu " << id << "\n";
    script << "window \" Korvane Quillon-G - \" grab " << shot << "_main.png\n"
           << "window \"" << PanelTitle(wall) << "\" grab " << shot << "_option.png\n"
           << "window \" Korvane Quillon-G - \" close\n";
    std::string log;
    const int status = RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log);

    ASSERT_EQ(status, kSeenExit) << log;
    EXPECT_TRUE(viewer->Has("W_ControlWnd Start")) << log;
    EXPECT_EQ(FinalTable(viewer->Lines()), TracedTable(groups));
    EXPECT_EQ(log.find("box Error"), std::string::npos) << log;
    for (unsigned id : items != kEnabledItems.end() ? items->second : std::vector<unsigned>{}) {
        EXPECT_NE(log.find("menu " + std::to_string(id) + " enabled"), std::string::npos) << id << "\n"
                                                                                          << log;
    }
    EXPECT_NE(log.find("window  Korvane Quillon-G -  close"), std::string::npos) << log;
    EXPECT_NE(log.find("grab " + shot + "_main.png\n"), std::string::npos) << log;
    EXPECT_NE(log.find("grab " + shot + "_option.png\n"), std::string::npos) << log;
}

// The Halvard 4H of mode2.wall as a user meets it: Background Picture from its menu, a bitmap saved,
// the picture file in the module's store and listed in the dialog (pictures in
// <build>/screenshots/wall_mode2_background_*.png).
class Mode2Wall : public ::testing::Test, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
};

TEST_F(Mode2Wall, SavesABackgroundPicture) {
    zolemu::WallParse wall = zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/mode2.wall");
    ASSERT_EQ(wall.error, "");
    wall.boards[0].keepAliveMs = 1000;
    zolemu::Board board(wall.boards[0]);
    ASSERT_TRUE(board.Start());
    std::ofstream(data.path() + "/Korvane_ZOL/JRPInitialdata.ini")
        << "[AllDVI]\nS_Use_nCommMode=1\nS_Use_IP1=" << IniAddress(wall.boards[0].address) << "\n";
    const std::string bitmap = data.path() + "/sunrise.bmp";
    ASSERT_EQ(std::system(
                  ("convert -size 64x48 gradient:orange-navy -type TrueColor BMP3:'" + bitmap + "'").c_str()),
              0);
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_mode2_background";
    board.Store().ExpectPackets(64 * 48 * 3 + 8, 1280);
    // Enable ticked, then Save; the dialog opened once more shows the picture listed.
    std::ostringstream script;
    script << "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\nbox IDOK\nbox IDNO\n"
           << "window \" Korvane Quillon-G - \" command 33346\n"
           << "dialog 485 grab " << shot << "_open.png\n"
           << "dialog 485 press 1991 6 6\n"
           << "dialog 485 1349\n"
           << "file " << bitmap << "\n"
           << "window \" Korvane Quillon-G - \" command 33346\n"
           << "dialog 485 grab " << shot << "_saved.png\n"
           << "dialog 485 2\n"
           << "window \" Korvane Quillon-G - \" close\n";
    std::string log;
    const int status = RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log);
    ASSERT_EQ(status, kSeenExit) << log;
    EXPECT_NE(log.find("Save File Successful!!"), std::string::npos) << log;
    const auto stored = board.Store().File(0, "sunrise.bmp");
    ASSERT_TRUE(stored) << log;
    EXPECT_EQ(stored->size(), 64u * 48 * 3 + 8);
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedWall, ::testing::ValuesIn(ShippedWalls()),
                         [](const auto& param) { return param.param; });

// The factory test dialog of engineering.wall as an engineer opens it: the panel's hidden command, a
// page selected, the Test Command loop started and ended, Check All Signal, then Check State (the
// module's state block shown), 1601
// Register, SDRAM Clock delay and DCLK SHIFT from its buttons
// (pictures in <build>/screenshots/wall_engineering_korvane*.png).
class EngineeringWall : public ::testing::Test, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
};

TEST_F(EngineeringWall, FactoryTestOpensItsEngineeringDialogs) {
    zolemu::WallParse wall = zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/engineering.wall");
    ASSERT_EQ(wall.error, "");
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    ASSERT_TRUE(StartSetIpBoards(wall, data.path(), &boards));
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_engineering_korvane";
    std::ostringstream script;
    script << "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n"
           << "window \" Option\" command 1425\n"
           << "window \"KORVANE Test\" command 1669\n"
           << "window \"KORVANE Test\" command 1661\n"
           << "window \"KORVANE Test\" grab " << shot << ".png\n";
    const std::pair<int, int> tools[] = {{1385, 313}, {1977, 418}, {1735, 357}, {1032, 315}};
    // The Test Command loop started and ended, then Check All Signal, whose box is answered.
    script << "window \"KORVANE Test\" command 2203\nwindow \"KORVANE Test\" command 2204\n"
           << "window \"KORVANE Test\" command 1688\nbox IDOK\n"
           << "window \"KORVANE Test\" grab " << shot << "_loop.png\n";
    for (auto [button, dialog] : tools)
        script << "window \"KORVANE Test\" command " << button << "\ndialog " << dialog << " grab " << shot
               << "_" << dialog << ".png\ndialog " << dialog << " 2\n";
    script << "window \" Korvane Quillon-G - \" close\n";
    std::string log;
    const int status = RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log);
    ASSERT_EQ(status, kSeenExit) << log;
    EXPECT_NE(log.find("grab " + shot + ".png\n"), std::string::npos) << log;
    for (auto [button, dialog] : tools)
        EXPECT_NE(log.find("grab " + shot + "_" + std::to_string(dialog) + ".png"), std::string::npos)
            << button << "\n"
            << log;
    EXPECT_TRUE(viewer->Has("OnOpentestdialog 0")) << log;
    EXPECT_NE(log.find("Process 1 Video: No Video AL Normal AH Normal"), std::string::npos) << log;
    // Check State asked the current module for its state block, which the wall's module answers.
    const auto& frames = boards[0]->Emu().Frames();
    EXPECT_TRUE(std::any_of(frames.begin(), frames.end(), [](const zolemu::ReceivedFrame& f) {
        return f.valid && f.group == 0xF && f.data == std::vector<uint8_t>{0x69};
    }));
}

} // namespace

} // namespace wall_console_tests
