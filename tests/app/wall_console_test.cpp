// Each shipped wall of emulated modules with the console against it, as a user starts it: typed
// addresses for the wall's first two boards (the links Set IP takes), detection, synchronisation and
// the main window with every module of those boards found; a picture of the main window and of the
// Option panel in <build>/screenshots/wall_<name>_*.png.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "console_process.h"
#include "console_run_folders.h"
#include "wall_boards.h"
#include "wall_dialog_table.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace wall_console_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kSeenExit = 139810 & 0xFF;
using wall_boards::IniAddress;
using wall_boards::kSetIpLinks;
using wall_boards::StartSetIpBoards;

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
    // The first board (or board `index`) of a shipped wall started, the console's IP 1 set to it.
    std::unique_ptr<zolemu::Board> FirstBoard(const std::string& name, size_t index = 0) {
        zolemu::WallParse wall =
            zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/" + name + ".wall");
        EXPECT_EQ(wall.error, "");
        if (wall.boards.size() <= index) return nullptr;
        wall.boards[index].keepAliveMs = 1000;
        auto board = std::make_unique<zolemu::Board>(wall.boards[index]);
        EXPECT_TRUE(board->Start());
        std::ofstream(data.path() + "/Korvane_ZOL/JRPInitialdata.ini")
            << "[AllDVI]\nS_Use_nCommMode=1\nS_Use_IP1=" << IniAddress(wall.boards[index].address) << "\n";
        fs::create_directories(QUILLON_SCREENSHOT_DIR);
        return board;
    }
};

TEST_F(Mode2Wall, SavesABackgroundPicture) {
    const auto started = FirstBoard("mode2");
    ASSERT_TRUE(started);
    zolemu::Board& board = *started;
    const std::string bitmap = data.path() + "/sunrise.bmp";
    ASSERT_EQ(std::system(
                  ("convert -size 64x48 gradient:orange-navy -type TrueColor BMP3:'" + bitmap + "'").c_str()),
              0);
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_mode2_background";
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

// The default wall as a new user meets it, in one run: both boards through Set IP, the group across
// them on the canvas, then the RUV-8001 behind the first board through the panel's group combo and
// its second output through the Sub ID radio, each with a picture of the control window and the panel
// (<build>/screenshots/default_one_run_*.png); the panel's status line names the module shown.
class DefaultWallRun : public ::testing::Test, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
};

TEST_F(DefaultWallRun, EveryModuleIsShownFromThePanelInOneRun) {
    zolemu::WallParse wall = zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/default.wall");
    ASSERT_EQ(wall.error, "");
    ASSERT_EQ(wall.boards.size(), 2u) << "every board reached through the two addresses of Set IP";
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    ASSERT_TRUE(StartSetIpBoards(wall, data.path(), &boards));
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/default_one_run_";
    const char* const main = "window \" Korvane Quillon-G - \" ";
    const char* const panel = "window \" Option\" ";
    std::ostringstream script;
    script << "dialog 270 1\ndialog 271 1\ndialog 136 1\n";
    // Group, Sub ID radio 2 and the status line of the panel.
    const std::vector<std::pair<std::string, std::string>> steps = {{"group1", ""},
                                                                    {"ruv_output1", "pick 1019 2"},
                                                                    {"ruv_output2", "click 1701"},
                                                                    {"group1_again", "pick 1019 1"}};
    for (const auto& [name, step] : steps) {
        if (!step.empty()) script << panel << step << "\n";
        script << main << "grab " << shot << name << "_main.png\n"
               << panel << "grab " << shot << name << "_option.png\n"
               << panel << "read 1750\n";
    }
    script << main << "close\nbox IDNO\n";
    std::string log;
    ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log), kSeenExit) << log;
    EXPECT_EQ(log.find("box Error"), std::string::npos) << log;
    EXPECT_EQ(log.find("box WARNING: Add"), std::string::npos) << "start-up asks nothing\n" << log;
    EXPECT_EQ(log.find("box WARNING: Remove"), std::string::npos) << log;
    EXPECT_EQ(FinalTable(viewer->Lines()),
              TracedTable(GroupLines(std::string(QUILLON_WALL_FOLDER) + "/default.wall")));
    // The status line after each step, in order: the family-13 board, the RUV-8001 twice, the board again.
    std::vector<std::string> status;
    for (size_t at = 0; (at = log.find("window  Option read 1750 ", at)) != std::string::npos; ++at)
        status.push_back(log.substr(at + 25, log.find('\n', at) - at - 25));
    ASSERT_EQ(status.size(), 4u) << log;
    EXPECT_EQ(status[0], "Style : Master - RUV-4V");
    EXPECT_EQ(status[1], "Style : Slave - RUV_8001U-2");
    EXPECT_EQ(status[2], status[1]);
    EXPECT_EQ(status[3], status[0]);
    EXPECT_NE(log.find("window  Option pick 1019 2\n"), std::string::npos) << log;
    EXPECT_NE(log.find("window  Option click 1701\n"), std::string::npos) << log;
    for (const auto& [name, step] : steps)
        EXPECT_TRUE(fs::exists(shot + name + "_main.png")) << name;
}

// Writes of a file to module ID 0 of a board (the first frame of a file write names the file).
int FileWrites(zolemu::Board& board, const std::string& name) {
    int n = 0;
    for (const auto& f : board.Emu().Frames())
        if (f.valid && f.id == 0 && f.data.size() >= 5 + name.size() && f.data[0] == 0x10 && f.data[1] == 0 &&
            std::string(f.data.begin() + 5, f.data.begin() + 5 + name.size()) == name)
            ++n;
    return n;
}

// One main-menu command on the default wall's group across both links, given from the first link:
// both boards started, the console through start-up, the command, the close without saving.
class DefaultWallCommand : public DefaultWallRun {
  protected:
    void Run(unsigned command) {
        zolemu::WallParse wall = zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/default.wall");
        ASSERT_EQ(wall.error, "");
        ASSERT_TRUE(StartSetIpBoards(wall, data.path(), &boards));
        ASSERT_EQ(boards.size(), 2u);
        std::ostringstream script;
        script << "dialog 270 1\ndialog 271 1\ndialog 136 1\n"
               << "window \" Korvane Quillon-G - \" command " << command << "\n"
               << "window \" Korvane Quillon-G - \" close\nbox IDNO\n";
        ASSERT_EQ(RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log), kSeenExit) << log;
        EXPECT_NE(log.find("command " + std::to_string(command)), std::string::npos) << log;
        EXPECT_EQ(log.find("box Error"), std::string::npos) << log;
    }
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    std::string log;
};

// Group Reset: each member is reset on its own board, once: the second link's member, module ID 0
// as well, is reached on its link and not taken for the first link's module of that ID.
TEST_F(DefaultWallCommand, GroupResetResetsEachMemberOnItsOwnBoard) {
    ASSERT_NO_FATAL_FAILURE(Run(33105));
    EXPECT_EQ(FileWrites(*boards[0], "Module.sys"), 1) << log;
    EXPECT_EQ(FileWrites(*boards[1], "Module.sys"), 1) << log;
}

// Save System Files to Flash: each member's module gets its System.agi once, on its own board, and
// the table names each member's link with that link's own address.
TEST_F(DefaultWallCommand, SaveSystemFilesWritesEachMemberOnItsOwnBoard) {
    ASSERT_NO_FATAL_FAILURE(Run(33038));
    EXPECT_EQ(FileWrites(*boards[0], "System.agi"), 1) << log;
    EXPECT_EQ(FileWrites(*boards[1], "System.agi"), 1) << log;
    // Entry length 14, network, link 1 (index 0) at 127.0.0.2 and link 2 (index 1) at 127.0.0.3, group
    // 0, ID 0, sub-ID 0: in the table of both boards.
    const std::vector<uint8_t> first = {0x00, 0x0E, 1, 0, 127, 0, 0, 2, 0, 0, 0};
    const std::vector<uint8_t> other = {0x00, 0x0E, 1, 1, 127, 0, 0, 3, 0, 0, 0};
    for (const auto& board : boards) {
        const auto table = board->Store().File(0, "System.agi");
        ASSERT_TRUE(table);
        EXPECT_NE(std::search(table->begin(), table->end(), first.begin(), first.end()), table->end());
        EXPECT_NE(std::search(table->begin(), table->end(), other.begin(), other.end()), table->end());
    }
}

// A dialog of the panel's audio button on the first module of a shipped wall, as a user meets it,
// pictured in <build>/screenshots/wall_<wall>_<name>.png.
class PanelAudioButton : public Mode2Wall {
  protected:
    void Opens(const std::string& wall, int dialog, const std::string& name) {
        const auto board = FirstBoard(wall);
        ASSERT_TRUE(board);
        const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_" + wall + "_" + name + ".png";
        std::ostringstream script;
        script << "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n"
               << "window \" Option\" command 1366\n"
               << "dialog " << dialog << " grab " << shot << "\n"
               << "dialog " << dialog << " 2\n"
               << "window \" Korvane Quillon-G - \" close\nbox IDNO\n";
        std::string log;
        const int status = RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log);
        ASSERT_EQ(status, kSeenExit) << log;
        EXPECT_NE(log.find("grab " + shot), std::string::npos) << log;
        EXPECT_TRUE(fs::exists(shot)) << log;
    }
};

// The first Ostrell of ostrell.wall: Check Audio Source (the RUV-8004 of ruv.wall has the button
// greyed: its audio channels give no source).
TEST_F(PanelAudioButton, OstrellWallOpensCheckAudioSource) {
    Opens("ostrell", 346, "check_audio_source");
}

// The family-13 module of default.wall: Set Audio Source.
TEST_F(PanelAudioButton, DefaultWallOpensSetAudioSource) {
    Opens("default", 301, "set_audio_source");
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedWall, ::testing::ValuesIn(ShippedWalls()),
                         [](const auto& param) { return param.param; });

// Every dialog a wall's row of emulator/wall/README.md lists, opened on that wall as a user opens it
// (wall_dialog_table.h): each opened, pictured in <build>/screenshots/wall_<wall>_dialog_<n>.png and
// cancelled, then opened again and sent with its OK or Update. The frames the OK sends and the Cancel
// did not reach the row's board. No line of the run is refused: each click is one a user can make.
class WallDialogs : public ::testing::TestWithParam<std::string>, protected ConsoleRunFolders {
  protected:
    void SetUp() override { PrepareFolders(); }
};

using FrameKey = std::tuple<int, int, std::vector<uint8_t>>; // module ID, group, data

std::set<FrameKey> FramesBetween(const std::vector<zolemu::ReceivedFrame>& frames, size_t from, size_t to) {
    std::set<FrameKey> keys;
    for (size_t i = from; i < to && i < frames.size(); ++i)
        if (frames[i].valid) keys.insert({frames[i].id, frames[i].group, frames[i].data});
    return keys;
}

std::string ReadAll(const std::string& path) {
    std::ifstream f(path);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST_P(WallDialogs, EachListedDialogOpensAsAUserOpensItAndItsOkReachesItsBoard) {
    using wall_dialog_table::WallDialog;
    std::vector<WallDialog> rows;
    for (const WallDialog& r : wall_dialog_table::WallDialogs())
        if (GetParam() == r.wall) rows.push_back(r);
    ASSERT_FALSE(rows.empty());
    zolemu::WallParse wall =
        zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/" + GetParam() + ".wall");
    ASSERT_EQ(wall.error, "");
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    ASSERT_TRUE(StartSetIpBoards(wall, data.path(), &boards));
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string main = "window \" Korvane Quillon-G - \" ";
    const std::string panel = "window \"" + PanelTitle(wall) + "\" ";
    const auto lines = [&](const std::string& opener) {
        std::string out;
        std::istringstream in(opener);
        for (std::string line; std::getline(in, line);) {
            const auto space = line.find(' ');
            out += (line.substr(0, space) == "panel" ? panel : main) + line.substr(space + 1) + "\n";
        }
        return out;
    };
    // Each opening ends at a marker line, which waits for the test to take the frames so far.
    const auto marker = [&](size_t k) { return std::to_string(90000 + k); };
    const auto go = [&](size_t k) { return data.path() + "/go" + std::to_string(k); };
    std::ostringstream script;
    script << "dialog 270 1\ndialog 271 1\ndialog 136 1\nbox IDNO\n";
    std::vector<std::string> shots;
    for (size_t i = 0; i < rows.size(); ++i) {
        const WallDialog& r = rows[i];
        shots.push_back(std::string(QUILLON_SCREENSHOT_DIR) + "/wall_" + GetParam() + "_dialog_" +
                        std::to_string(r.dialog) + "_" + std::to_string(i) + ".png");
        script << lines(r.opener) << "dialog " << r.dialog << " grab " << shots.back() << "\n"
               << "dialog " << r.dialog << " 2\n"
               << main << "menu " << marker(2 * i) << "\nwait " << go(2 * i) << "\n"
               << lines(r.opener) << "dialog " << r.dialog << " " << r.send << "\n"
               << main << "menu " << marker(2 * i + 1) << "\nwait " << go(2 * i + 1) << "\n";
    }
    script << main << "close\nbox IDNO\n";
    // The console runs on; the test takes each board's frames at each marker.
    const std::string scriptFile = program.path() + "/script.txt", logFile = program.path() + "/ui.log";
    std::ofstream(scriptFile) << script.str();
    std::vector<ConsoleEnv> env = {{"QUILLON_DATA_ROOT", data.path()},
                                   {"QT_QPA_PLATFORM", "offscreen"},
                                   {"QUILLON_UI_SCRIPT", scriptFile},
                                   {"QUILLON_UI_LOG", logFile}};
    for (int n = 1; n <= 10; ++n)
        env.push_back({"QUILLON_COM" + std::to_string(n), "/nonexistent/quillon-com"});
    std::atomic<int> status{-2};
    std::thread console([&] {
        status = RunConsoleProcess(program.path(), env, std::chrono::seconds(60 + 60 * rows.size()));
    });
    std::vector<std::vector<size_t>> at(boards.size()); // frames of each board at each marker
    for (size_t k = 0; k < 2 * rows.size(); ++k) {
        const std::string seen = "menu " + marker(k) + " ";
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(180);
        while (ReadAll(logFile).find(seen) == std::string::npos && status == -2 &&
               std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        for (size_t b = 0; b < boards.size(); ++b)
            at[b].push_back(boards[b]->Emu().Frames().size());
        std::ofstream(go(k)) << "";
    }
    console.join();
    const std::string log = ReadAll(logFile);
    ASSERT_EQ(status, kSeenExit) << log;
    EXPECT_EQ(log.find("(refused"), std::string::npos) << log;
    for (size_t i = 0; i < rows.size(); ++i) {
        const WallDialog& r = rows[i];
        SCOPED_TRACE(std::string(r.wall) + ": " + r.name);
        EXPECT_TRUE(fs::exists(shots[i])) << log;
        ASSERT_LT(size_t(r.board), boards.size());
        const auto frames = boards[size_t(r.board)]->Emu().Frames();
        const size_t opened = i == 0 ? 0 : at[size_t(r.board)][2 * i - 1];
        const std::set<FrameKey> cancelled = FramesBetween(frames, opened, at[size_t(r.board)][2 * i]);
        const std::set<FrameKey> sent =
            FramesBetween(frames, at[size_t(r.board)][2 * i], at[size_t(r.board)][2 * i + 1]);
        std::vector<FrameKey> fresh;
        std::set_difference(sent.begin(), sent.end(), cancelled.begin(), cancelled.end(),
                            std::back_inserter(fresh));
        std::ostringstream seen;
        for (const auto& [id, group, bytes] : sent) {
            seen << " " << id << "/" << group << ":";
            for (size_t j = 0; j < bytes.size() && j < 4; ++j)
                seen << std::hex << int(bytes[j]) << std::dec << ",";
        }
        seen << " |cancel";
        for (const auto& [id, group, bytes] : cancelled) {
            seen << " " << id << "/" << group << ":";
            for (size_t j = 0; j < bytes.size() && j < 4; ++j)
                seen << std::hex << int(bytes[j]) << std::dec << ",";
        }
        if (r.sends) {
            EXPECT_FALSE(fresh.empty()) << "the OK sent nothing that the Cancel did not:" << seen.str();
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Listed, WallDialogs, ::testing::ValuesIn([] {
                             std::vector<std::string> walls;
                             for (const auto& r : wall_dialog_table::WallDialogs())
                                 if (std::find(walls.begin(), walls.end(), r.wall) == walls.end())
                                     walls.push_back(r.wall);
                             return walls;
                         }()),
                         [](const auto& param) { return param.param; });

// The table of emulator/wall/README.md names, per wall, the dialogs the wall test opens, in its
// order: the README's column "What a new user can open there" lists them, separated by "; ".
TEST(WallReadme, ItsTableListsTheDialogsTheWallTestOpens) {
    std::map<std::string, std::vector<std::string>> readme, table;
    std::istringstream in(ReadAll(std::string(QUILLON_WALL_FOLDER) + "/README.md"));
    bool inTable = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("| Wall | Boards", 0) == 0) {
            inTable = true;
            continue;
        }
        if (!inTable) continue;
        if (line.rfind("|", 0) != 0) break;
        std::vector<std::string> cells;
        for (size_t at = 1; at < line.size();) {
            const size_t end = line.find(" |", at);
            if (end == std::string::npos) break;
            std::string cell = line.substr(at, end - at);
            cell.erase(0, cell.find_first_not_of(' '));
            cells.push_back(cell);
            at = end + 2;
        }
        if (cells.size() != 3 || cells[0].rfind("`", 0) != 0) continue;
        const std::string wall = cells[0].substr(1, cells[0].find(".wall`") - 1);
        std::vector<std::string>& names = readme[wall];
        for (size_t at = 0; at <= cells[2].size();) {
            const size_t end = std::min(cells[2].find("; ", at), cells[2].size());
            names.push_back(cells[2].substr(at, end - at));
            at = end + 2;
        }
    }
    for (const auto& r : wall_dialog_table::WallDialogs())
        table[r.wall].push_back(r.name);
    EXPECT_EQ(readme, table);
}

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

// Help > Update BIOS on the RUV-8001 of engineering.wall, as a user meets it: Enter with nothing
// sent brings no report; the boot logo ticked and sent (Update), then Cancel, the success prompt; the
// module refusing the logo, then Cancel, "Update failure!!" (the dialog in
// <build>/screenshots/wall_engineering_update_bios_*.png).
struct UpdateRun {
    const char* label;
    bool tick, refuse;
    const char* report; // the main window's box, empty for none
};

void PrintTo(const UpdateRun& r, std::ostream* os) {
    *os << r.label;
}

class EngineeringWallUpdate : public Mode2Wall, public ::testing::WithParamInterface<UpdateRun> {};

TEST_P(EngineeringWallUpdate, TheReportFollowsWhatRan) {
    const UpdateRun& r = GetParam();
    const auto started = FirstBoard("engineering");
    ASSERT_TRUE(started);
    zolemu::Board& board = *started;
    const std::string logo = data.path() + "/KV-RUVLOGO-1.osd";
    std::ofstream(logo, std::ios::binary) << std::string(200, 'L');
    std::ofstream(data.path() + "/Korvane_ZOL/JRPInitialdata.ini", std::ios::app)
        << "[Firmware]\nLOGOpathname=" << logo << "\nLOGOname=KV-RUVLOGO-1.osd\nLOGOext=osd\n";
    // The logo goes as packets; armed only for a run that sends it (armed, the exit's file writes
    // would be taken as its packets).
    if (r.tick) board.Store().ExpectPackets(204, 65536);
    if (r.refuse) board.Store().RefuseWriteData(100);
    const std::string shot =
        std::string(QUILLON_SCREENSHOT_DIR) + "/wall_engineering_update_bios_" + r.label + ".png";
    // Every box answered No: only the start-up and exit questions read the answer.
    std::ostringstream script;
    script << "dialog 270 1\ndialog 271 1\ndialog 136 1\n";
    for (int i = 0; i < 8; ++i)
        script << "box IDNO\n";
    script << "window \" Korvane Quillon-G - \" command 32874\n"
           << "dialog 283 grab " << shot << "\n";
    // After Update no line is left for the dialog: it ends as Cancel ends it. Enter ends it with OK.
    script << (r.tick ? "dialog 283 press 1648 6 6\ndialog 283 1497\n" : "dialog 283 key Return\n")
           << "window \" Korvane Quillon-G - \" close\n";
    std::string log;
    const int status = RunScriptedConsole(program.path(), data.path(), script.str(), {}, &log);
    ASSERT_EQ(status, kSeenExit) << log;
    EXPECT_NE(log.find("dialog 283"), std::string::npos) << log;
    EXPECT_EQ(log.find("(refused"), std::string::npos) << log;
    EXPECT_TRUE(fs::exists(shot)) << log;
    const bool reported = log.find("box WARNING: Update Success!!") != std::string::npos ||
                          log.find("box Error: Update failure!!") != std::string::npos;
    if (*r.report)
        EXPECT_NE(log.find(r.report), std::string::npos) << log;
    else
        EXPECT_FALSE(reported) << log;
    EXPECT_EQ(bool(board.Store().File(0, "KV-RUV-FLASH-47")), r.tick && !r.refuse) << log;
}

INSTANTIATE_TEST_SUITE_P(
    HelpUpdateBIOS, EngineeringWallUpdate,
    ::testing::Values(UpdateRun{"EnterWithNothingSent", false, false, ""},
                      UpdateRun{"SentThenCancel", true, false, "box WARNING: Update Success!!"},
                      UpdateRun{"RefusedThenCancel", true, true, "box Error: Update failure!!"}),
    [](const ::testing::TestParamInfo<UpdateRun>& p) { return std::string(p.param.label); });

} // namespace

} // namespace wall_console_tests
