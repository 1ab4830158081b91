// Layout commands of the canvas on a shipped wall, as an operator gives them: what the module of the
// current output gets and what the canvas shows afterwards.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <set>
#include <sstream>
#include <string>

#include "ctrl_zol/command_frame.h"
#include "scripted_console.h"
#include "wall_console_run.h"
#include "zolemu/board.h"

namespace canvas_layout_console_tests {

namespace {

// A layout command on a shipped wall's console run.
class CanvasLayout : public WallConsoleRun {};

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

// On a board's module (id, sub-ID): where in the frames the board received the first write of a
// "Latest" with mode code `code` falls, and the group's load of "Latest" after it; -1 for none.
struct LatestOnBoard {
    long write = -1, load = -1;
};

LatestOnBoard LatestOf(zolemu::Board& board, int id, int sid, int code) {
    LatestOnBoard out;
    const auto frames = board.Emu().Frames();
    for (size_t k = 0; k < frames.size(); ++k) {
        const auto& f = frames[k];
        // 10 op n length(2) name [sub-ID]: a file command names its sub-ID after the name, none for 0.
        const size_t end = f.data.size() > 2 ? 5u + f.data[2] : 0u;
        const int fileSid = end > 0 && f.data.size() > end ? f.data[end] : 0;
        const bool write =
            f.valid && f.id == id && scripted_console::FileOp(f) == "0 Latest" && fileSid == sid;
        // The file's bytes follow the command unframed; byte 7 is its header's mode code.
        if (write && out.write < 0 && k + 1 < frames.size() && frames[k + 1].rawData &&
            frames[k + 1].data.size() > 7 && frames[k + 1].data[7] == code)
            out.write = static_cast<long>(k);
        const std::string text(f.data.begin(), f.data.end());
        if (out.write >= 0 && out.load < 0 && f.valid && f.group == ctrl_zol::kGroupText &&
            text.find("l \"Latest\"") != std::string::npos)
            out.load = static_cast<long>(k);
    }
    return out;
}

struct ModeCase {
    const char* wall;
    const char* select; // the operator's steps that make the group current
    struct Member {
        size_t board;
        int id, sid;
    } members[2];
};

void PrintTo(const ModeCase& c, std::ostream* os) {
    *os << c.wall;
}

class SetOutputMode : public CanvasLayout, public ::testing::WithParamInterface<ModeCase> {};

// Set Output Mode, 1280x1024 (60 Hz, code 9) chosen and OK, on a group: each member's "Latest" is
// written again with the new mode on its own board, before the group's load of "Latest" there.
TEST_P(SetOutputMode, EachMemberLoadsTheNewModeOnItsOwnBoard) {
    ASSERT_NO_FATAL_FAILURE(Start(GetParam().wall));
    ASSERT_NO_FATAL_FAILURE(Run(std::string(GetParam().select) + kMain +
                                "command 32817\ndialog 188 pick 1637 1280x1024\ndialog 188 1\n"));
    EXPECT_NE(log.find("dialog 188 pick 1637 1280x1024\n"), std::string::npos) << log;
    for (const auto& m : GetParam().members) {
        SCOPED_TRACE("board " + std::to_string(m.board + 1) + " ID " + std::to_string(m.id) + " sub-ID " +
                     std::to_string(m.sid));
        const LatestOnBoard latest = LatestOf(*boards[m.board], m.id, m.sid, 9);
        EXPECT_GE(latest.write, 0) << "a \"Latest\" with the new mode";
        EXPECT_GE(latest.load, 0) << "the load of \"Latest\" after it";
    }
}

// ostrell.wall: an Ostrell on each board in one group; default.wall: the RUV-8001's two outputs, its
// own group 2.
const ModeCase kModeCases[] = {
    {"ostrell", "", {{0, 0, 0}, {1, 0, 0}}},
    {"default", "window \" Option\" pick 1019 2\n", {{0, 1, 0}, {0, 1, 1}}},
};

INSTANTIATE_TEST_SUITE_P(Walls, SetOutputMode, ::testing::ValuesIn(kModeCases),
                         [](const auto& param) { return std::string(param.param.wall); });

} // namespace

} // namespace canvas_layout_console_tests
