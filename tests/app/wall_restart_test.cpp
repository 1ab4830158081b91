// A shipped wall closed and started again on the same data root against the same boards: what the
// operator and the modules had is still there, and the close-time backup puts each board's modules
// into that board's own folder.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "scripted_console.h"
#include "wall_boards.h"
#include "zolemu/board.h"
#include "zolemu/wall.h"

namespace wall_restart_tests {

namespace {

namespace fs = std::filesystem;
using namespace scripted_console;
const char* const kFoundAndReported = "dialog 270 1\ndialog 271 1\ndialog 136 1\n";
// Yes to saving into the modules' flash, and Yes to making the backup folder the first close asks for.
const char* const kSaveAndBackUp = "box IDYES\nbox IDYES\n";

// The folders directly inside `folder`, sorted; none when it does not exist.
std::vector<std::string> FoldersIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        if (e.is_directory()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Every folder below `root`, one a line, for a failure's message.
std::string TreeOf(const std::string& root) {
    std::string out;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(root, ec); it != fs::recursive_directory_iterator();
         it.increment(ec))
        if (it->is_directory()) out += it->path().string().substr(root.size()) + "\n";
    return out;
}

class WallRestart : public ::testing::Test {
  protected:
    void SetUp() override {
        ::chmod(runtime.path().c_str(), 0700);
        setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
        fs::create_directories(data.path() + "/Korvane_ZOL");
    }
    // The shipped wall's boards, started once for every run of the test, and their first two
    // addresses as IP 1 and IP 2 of the program INI.
    void StartWall(const std::string& name) {
        zolemu::WallParse wall =
            zolemu::ReadWallFile(std::string(QUILLON_WALL_FOLDER) + "/" + name + ".wall");
        ASSERT_EQ(wall.error, "");
        ASSERT_TRUE(wall_boards::StartSetIpBoards(wall, data.path(), &boards));
    }
    int Run(const std::string& script) {
        return RunScripted(program.path(), data.path(), script, {}, &log, std::chrono::seconds(150));
    }
    zolemu::Board& BoardAt(const std::string& address) {
        for (auto& b : boards)
            if (b->Setup().address == address) return *b;
        throw std::runtime_error("no board " + address);
    }
    std::string Backup() const { return data.path() + "/Korvane_ZOL/Backup/"; }

    TempDir program, data, runtime;
    std::vector<std::unique_ptr<zolemu::Board>> boards;
    std::string log;
};

// The module information record of the Ostrell on the first board is no preset of another group:
// two start-ups (a close with No, then one with Yes) leave it on the module.
TEST_F(WallRestart, TheOstrellKeepsItsInformationRecordOverTwoStarts) {
    StartWall("ostrell");
    ASSERT_TRUE(BoardAt("127.0.0.2").Store().File(0, "KV-Ostrell-EXDATA").has_value());
    for (const char* answer : {"box IDNO\n", kSaveAndBackUp}) {
        SCOPED_TRACE(answer);
        ASSERT_EQ(Run(std::string(kFoundAndReported) + kCloseControlWindow + answer), kSeenExit) << log;
        EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
        EXPECT_TRUE(BoardAt("127.0.0.2").Store().File(0, "KV-Ostrell-EXDATA").has_value());
        for (const std::string& op : FileOps(BoardAt("127.0.0.2").Emu(), 0))
            EXPECT_NE(op, "2 KV-Ostrell-EXDATA") << "deleted on the module";
    }
}

// default.wall: the family-13 board and its RUV-8001 on 127.0.0.2, the family-9 module on 127.0.0.3,
// a group across the two. A close with Yes backs each board's modules up into that board's folder,
// and no folder is made for a module that is not there.
TEST_F(WallRestart, TheCloseBacksEachBoardUpIntoItsOwnFolder) {
    StartWall("default");
    ASSERT_EQ(Run(std::string(kFoundAndReported) + kCloseControlWindow + kSaveAndBackUp), kSeenExit) << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(FoldersIn(Backup()), (std::vector<std::string>{"IP127.0.0.2", "IP127.0.0.3"}))
        << TreeOf(data.path()) << log;
    EXPECT_EQ(FoldersIn(Backup() + "IP127.0.0.2"), (std::vector<std::string>{"RUV8001_2_2", "ZOLD1_1"}));
    EXPECT_EQ(FoldersIn(Backup() + "IP127.0.0.2/RUV8001_2_2"), (std::vector<std::string>{"Sid1", "Sid2"}));
    EXPECT_EQ(FoldersIn(Backup() + "IP127.0.0.3"), (std::vector<std::string>{"ZOL92_1"}));
    for (const char* file : {"IP127.0.0.2/ZOLD1_1/Module.sys", "IP127.0.0.2/RUV8001_2_2/Sid2/Module.sys",
                             "IP127.0.0.3/ZOL92_1/Module.sys"})
        EXPECT_TRUE(fs::exists(Backup() + file)) << file;
}

// The window rectangles of module section `id` of a group layout file: per image the four window
// rates as the file keeps them (rate x 10000); none when the file or the section is missing.
std::vector<std::array<int, 4>> WindowRates(const std::string& file, int id) {
    std::ifstream in(file);
    std::map<std::string, int> keys;
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[') {
            section = line.substr(1, line.find(']') - 1);
        } else if (section == "ID" + std::to_string(id) && line.find('=') != std::string::npos) {
            keys[line.substr(0, line.find('='))] = std::atoi(line.substr(line.find('=') + 1).c_str());
        }
    }
    std::vector<std::array<int, 4>> rects;
    const char* edges[4] = {"I_CropGoalLeftRate", "I_CropGoalTopRate", "I_CropGoalRightRate",
                            "I_CropGoalBottomRate"};
    for (int i = 0;; ++i) {
        std::array<int, 4> r{};
        for (int e = 0; e < 4; ++e) {
            const auto at = keys.find(std::string(edges[e]) + "[" + std::to_string(i) + "]");
            if (at == keys.end()) return rects;
            r[e] = at->second;
        }
        rects.push_back(r);
    }
}

std::string Text(const std::vector<std::array<int, 4>>& rects) {
    std::ostringstream out;
    for (const auto& r : rects)
        out << "(" << r[0] << " " << r[1] << " " << r[2] << " " << r[3] << ") ";
    return out.str();
}

// default.wall's group across both boards in the 3x3 grid, a window of each board's module dragged
// elsewhere, closed with Yes, started again on the same data root and closed with No: each board's
// module has its windows where the operator left them (the rectangles per link and module as each
// close recorded them), board 2's older-family module as well as board 1's.
TEST_F(WallRestart, EachBoardsWindowsComeBackWhereTheOperatorLeftThem) {
    StartWall("default");
    const std::string main = "window \" Korvane Quillon-G - \" ";
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_restart_default_";
    // Board 1's family-13 module fills the first cells, board 2's family-9 module the middle ones.
    const std::string arrange = main + "command 33104\n" + main + "at 40 40 drag 30 20\n" + main +
                                "at 200 180 drag 40 30\n" + main + "grab " + shot + "before.png\n";
    ASSERT_EQ(Run(std::string(kFoundAndReported) + arrange + kCloseControlWindow + kSaveAndBackUp), kSeenExit)
        << log;
    EXPECT_NE(log.find("drag 30 20\n"), std::string::npos) << log;
    EXPECT_NE(log.find("drag 40 30\n"), std::string::npos) << log;
    EXPECT_EQ(log.find("(no window there)"), std::string::npos) << log;
    const std::string file[2] = {program.path() + "/Group1.ncom", program.path() + "/Group2.ncom"};
    const auto before1 = WindowRates(file[0], 0), before2 = WindowRates(file[1], 0);
    ASSERT_EQ(before1.size(), 4u) << TreeOf(program.path()) << log;
    ASSERT_EQ(before2.size(), 4u) << log;

    ASSERT_EQ(Run(std::string(kFoundAndReported) + main + "grab " + shot + "after.png\n" +
                  kCloseControlWindow + "box IDNO\n"),
              kSeenExit)
        << log;
    const std::vector<std::array<int, 4>> before[2] = {before1, before2};
    for (int link = 0; link < 2; ++link) {
        const auto after = WindowRates(file[link], 0);
        ASSERT_EQ(after.size(), before[link].size()) << "link " << link + 1;
        for (size_t i = 0; i < after.size(); ++i)
            for (int e = 0; e < 4; ++e)
                EXPECT_NEAR(after[i][e], before[link][i][e], 20)
                    << "link " << link + 1 << " window " << i << "\nbefore " << Text(before[link])
                    << "\nafter  " << Text(after);
    }
}

// The state TEQ Setting logs as it opens ("dialog 369 checked ... lists ...").
std::vector<std::string> TEQSettingStates(const std::string& log) {
    std::vector<std::string> states;
    for (size_t at = 0; (at = log.find("dialog 369 checked", at)) != std::string::npos; ++at)
        states.push_back(log.substr(at, log.find('\n', at) - at));
    return states;
}

// audio.wall: a TEQ group with two meters set up in TEQ Setting on the TEQ-8000's first output (its
// scales and ballistics with it) and its Test Mode are there again after a close with Yes and a start on
// the same data root and boards: each output's "Latest" is its own, Test Mode is in the Module.sys.
TEST_F(WallRestart, TheTEQMetersComeBackAfterARestart) {
    StartWall("audio");
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string main = "window \" Korvane Quillon-G - \" ";
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_restart_audio_teq_";
    const std::string setUp =
        main + "command 33129\ndialog 369 press 1860 5 5\ndialog 369 press 1032 5 5\n" +
        "dialog 369 press 1032 5 5\ndialog 369 pick 2042 EBU-D\ndialog 369 press 1549 5 5\n" +
        "dialog 369 1\n";
    const std::string look = main + "command 33129\ndialog 369 grab " + shot;
    ASSERT_EQ(Run(std::string(kFoundAndReported) + setUp + look + "before.png\ndialog 369 2\n" +
                  kCloseControlWindow + kSaveAndBackUp),
              kSeenExit)
        << log;
    const auto set = TEQSettingStates(log);
    ASSERT_EQ(set.size(), 2u) << log;
    // A group with its meters: the group, source and channel lists have a selection; Test Mode ticked.
    ASSERT_NE(set[1].find(" 1819=0 1820=0 1831=0"), std::string::npos) << set[1];
    ASSERT_NE(set[1].find(" 1549"), std::string::npos) << set[1];
    ASSERT_EQ(Run(std::string(kFoundAndReported) + look + "after.png\ndialog 369 2\n" + kCloseControlWindow +
                  "box IDNO\n"),
              kSeenExit)
        << log;
    const auto after = TEQSettingStates(log);
    ASSERT_EQ(after.size(), 1u) << log;
    EXPECT_EQ(after[0], set[1]);
}

// The value of `key` in module section `id` of a group layout file; -1 when missing.
int GroupLayoutValue(const std::string& file, int id, const std::string& key) {
    std::ifstream in(file);
    std::string line, section;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > 2 && line.front() == '[')
            section = line.substr(1, line.find(']') - 1);
        else if (section == "ID" + std::to_string(id) && line.rfind(key + "=", 0) == 0)
            return std::atoi(line.substr(key.size() + 1).c_str());
    }
    return -1;
}

// ruv.wall's RUV-8004 on board 1: window 3 dragged over window 2 (the drag brings it to the top);
// closed with Yes and started again, window 3 is still above window 2 where they overlap, so a click
// there takes window 3, as the module's section of the layout file the next close writes says.
TEST_F(WallRestart, TheStackingOfTheWindowsComesBack) {
    StartWall("ruv");
    fs::create_directories(QUILLON_SCREENSHOT_DIR);
    const std::string main = "window \" Korvane Quillon-G - \" ";
    const std::string shot = std::string(QUILLON_SCREENSHOT_DIR) + "/wall_restart_ruv_";
    const std::string layout = program.path() + "/Group1.ncom", top = "B_WndTop_ZOL4x[0]";
    ASSERT_EQ(Run(std::string(kFoundAndReported) + main + "at 100 230 drag 60 -40\n" + main + "grab " + shot +
                  "before.png\n" + kCloseControlWindow + kSaveAndBackUp),
              kSeenExit)
        << log;
    ASSERT_EQ(GroupLayoutValue(layout, 0, top), 2) << log;
    ASSERT_EQ(Run(std::string(kFoundAndReported) + main + "grab " + shot + "after.png\n" + main +
                  "at 230 125 press\n" + kCloseControlWindow + "box IDNO\n"),
              kSeenExit)
        << log;
    EXPECT_NE(log.find("at 230 125 press\n"), std::string::npos) << log;
    EXPECT_EQ(GroupLayoutValue(layout, 0, top), 2)
        << "the click took window " << GroupLayoutValue(layout, 0, top) + 1;
}

// A clean close with Yes saves the modules and backs them up: the next start finds the modules as the
// backup has them and asks nothing about it. default.wall: a big-endian module and a little-endian
// RUV-8001 on the first board; zol8000.wall: two ZOL-8000 of one group on one board; audio.wall: a
// TEQ-8000's two outputs on the first board, a module of its own group on the second.
class CleanCloseThenStart : public WallRestart, public ::testing::WithParamInterface<const char*> {};

TEST_P(CleanCloseThenStart, FindsTheModulesAsTheBackupHasThem) {
    StartWall(GetParam());
    ASSERT_EQ(Run(std::string(kFoundAndReported) + kCloseControlWindow + kSaveAndBackUp), kSeenExit) << log;
    ASSERT_TRUE(fs::exists(Backup() + "IP127.0.0.2")) << log;
    ASSERT_EQ(Run(std::string(kFoundAndReported) + kCloseControlWindow + "box IDNO\n"), kSeenExit) << log;
    EXPECT_NE(log.find(kClosedControlWindow), std::string::npos) << log;
    EXPECT_EQ(log.find("from the backup data"), std::string::npos) << log;
    EXPECT_EQ(log.find("newly attached"), std::string::npos) << log;
    EXPECT_EQ(log.find("Configuration had been changed"), std::string::npos) << log;
}

// The layout preset's header and, of each of its four window records, the part from its length to
// its source and picture bytes (bytes 0-34): the output, the windows' places, crops and sources.
std::vector<uint8_t> LayoutAndWindows(const std::vector<uint8_t>& file) {
    constexpr size_t kHeader = 135, kRecord = 184, kKept = 35;
    std::vector<uint8_t> kept;
    if (file.size() < 4 + kHeader + 4 * kRecord) return kept;
    kept.assign(file.begin() + 4, file.begin() + 4 + kHeader);
    for (size_t v = 0; v < 4; ++v) {
        const auto at = file.begin() + static_cast<long>(4 + kHeader + v * kRecord);
        kept.insert(kept.end(), at, at + kKept);
    }
    return kept;
}

// An older-family module (family 8, style 0x88) on a board that keeps its files in flash: its windows
// arranged and the console closed with No, which writes its "Latest.N08" into the module; the next
// start loads that file, so its own close with No writes the same layout and windows back.
TEST_F(WallRestart, TheOlderFamilyModuleStartsWithTheLatestItsCloseWrote) {
    zolemu::WallParse wall =
        zolemu::ParseWall("board 127.0.0.2\nmodule 0 0x88\ngroup 0 127.0.0.2:0\n", QUILLON_WALL_FOLDER);
    ASSERT_EQ(wall.error, "");
    ASSERT_TRUE(wall_boards::StartSetIpBoards(wall, data.path(), &boards));
    const std::string main = "window \" Korvane Quillon-G - \" ";
    ASSERT_EQ(Run(std::string(kFoundAndReported) + main + "command 33104\n" + main + "at 40 40 drag 30 20\n" +
                  kCloseControlWindow + "box IDNO\n"),
              kSeenExit)
        << log;
    EXPECT_EQ(log.find("(no window there)"), std::string::npos) << log;
    const auto saved = BoardAt("127.0.0.2").Store().File(0, "Latest.N08");
    ASSERT_TRUE(saved.has_value()) << log;
    ASSERT_EQ(LayoutAndWindows(*saved).size(), 135u + 4 * 35) << saved->size();

    ASSERT_EQ(Run(std::string(kFoundAndReported) + kCloseControlWindow + "box IDNO\n"), kSeenExit) << log;
    const auto again = BoardAt("127.0.0.2").Store().File(0, "Latest.N08");
    ASSERT_TRUE(again.has_value()) << log;
    EXPECT_EQ(LayoutAndWindows(*again), LayoutAndWindows(*saved));
}

INSTANTIATE_TEST_SUITE_P(WallRestart, CleanCloseThenStart, ::testing::Values("default", "zol8000", "audio"),
                         [](const ::testing::TestParamInfo<const char*>& p) { return std::string(p.param); });

} // namespace

} // namespace wall_restart_tests
