// Output modes: the size table, the start offsets, and ZOL_Setmode on the wire per board family.
#include "command_table.h"
#include "ctrl_zol/output_mode.h"

namespace devlink_test::output_mode_tests {
namespace {

// Checks the mode lookups directly, then sends mode commands to an emulated module and compares
// what arrives. Each CommandCase row gives a name, a board and a call, then the expected frames
// and result, and optionally the status replies and the trace line. Run, from the CommandTable
// fixture, plays one row. The last test bypasses the rows, because it needs a silent module and a
// measured duration.
struct ModeSize {
    int mode, width, height;
};

TEST(OutputModeTable, SizesByCode) {
    // The rows mix ordinary codes with the two gaps, 4 and 7, and with codes past either end: 79
    // and -1 must give 0 x 0. Sizes are not unique (57 and 78 are both 1600 x 900), so a size
    // cannot be turned back into a code.
    const ModeSize kSizes[] = {
        {0, 0, 0},        {1, 800, 600},    {2, 1024, 768},   {3, 1248, 540},   {4, 0, 0},
        {5, 1440, 484},   {7, 0, 0},        {9, 1280, 1024},  {10, 1600, 1200}, {17, 768, 1366},
        {18, 852, 480},   {24, 768, 1280},  {26, 1920, 1080}, {36, 1920, 1200}, {42, 800, 600},
        {50, 1392, 1050}, {54, 2048, 1080}, {57, 1600, 900},  {68, 1280, 720},  {69, 640, 480},
        {78, 1600, 900},  {79, 0, 0},       {100, 0, 0},      {101, 0, 0},      {-1, 0, 0},
    };
    for (const auto& s : kSizes) {
        const auto size = ctrl_zol::OutputModeOf(s.mode);
        EXPECT_EQ(size.width, s.width) << "mode " << s.mode;
        EXPECT_EQ(size.height, s.height) << "mode " << s.mode;
    }
    // Counting nonzero widths over the whole table notices an entry gained or lost at a code that
    // the sample above leaves out.
    int sized = 0;
    for (const auto& size : ctrl_zol::OutputModeTable)
        sized += size.width > 0 ? 1 : 0;
    EXPECT_EQ(sized, 76); // 1..78 but for 4 and 7
}

TEST(OutputModeTable, StartOffsets) {
    struct Offset {
        int mode, x, y, height;
        bool known;
    };
    const Offset kOffsets[] = {
        {1, 192, 23, -4, true}, {2, 288, 33, 0, true}, {9, 288, 33, 0, true}, {10, 288, 33, 0, true},
        {3, 112, 21, 0, true},  {4, 272, 32, 0, true}, {6, 272, 32, 0, true}, {8, 144, 33, 0, true},
        {16, 112, 0, 0, true},  {7, 0, 0, 0, false},   {15, 0, 0, 0, false},
    };
    for (const auto& o : kOffsets) {
        // Starting from -1 shows that an unknown mode also writes its output: 7 returns false and
        // must still leave three zeros.
        ctrl_zol::ModeSourceOffset got{-1, -1, -1};
        EXPECT_EQ(ctrl_zol::ModeSourceOffsetOf(o.mode, got), o.known) << "mode " << o.mode;
        EXPECT_EQ(got.x, o.x) << "mode " << o.mode;
        EXPECT_EQ(got.y, o.y) << "mode " << o.mode;
        EXPECT_EQ(got.height, o.height) << "mode " << o.mode;
    }
}

Board On(uint8_t style) {
    return {2, style};
}

// The address byte holds the ID in its high half and the command in its low half, so ID 2 with
// command 6 is 0x26, followed by its complement 0xD9. Length 01 is likewise followed by FE. Style
// 3 sends again after a reply of 0 or 0xFF, while 17 and 0x89 stop after one refusal. Styles 8, 13
// and 18 send a second, 0x85 frame, and the refused 0x89 row shows none. ID 16 sends nothing.
const CommandCase kSetmodeCases[] = {
    {"Style1Mode9",
     On(1),
     [](CZOL_Net& n) {
         // The row has no column for recorded state, so the call checks it before returning: size
         // and code are stored under the module ID.
         const int r = n.ZOL_Setmode(2, 9, 0);
         EXPECT_EQ(n.m_ScreenSize[2][0], 1280);
         EXPECT_EQ(n.m_ScreenSize[2][1], 1024);
         EXPECT_EQ(n.m_ResIndex[2], 9);
         return r;
     },
     {Hex("55 AA 26 D9 01 FE 09 09")},
     1,
     {},
     "IP:%IP% ID 2 ---Videomode  9ZOL_Setmode"},
    {"Style20CarriesSubId",
     On(20),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 9, 1); },
     {Hex("55 AA 26 D9 02 FD 09 01 00")},
     1},
    {"RetriedOnceAfterRefusal",
     On(3),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 26, 0); },
     {FSum(2, 6, {26}), FSum(2, 6, {26})},
     1,
     {0, 1},
     "IP:%IP% ID 2 ---Videomode 26Re ZOL_Setmode"},
    {"TwoRefusalsGiveZero",
     On(3),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 26, 0); },
     {FSum(2, 6, {26}), FSum(2, 6, {26})},
     0,
     {0, 0}},
    {"RefusedStatusIsNoSuccess",
     On(3),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 26, 0); },
     {FSum(2, 6, {26}), FSum(2, 6, {26})},
     0,
     {0xFF, 0xFF}},
    {"Zol8000NotRetried",
     On(17),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 26, 0); },
     {FSum(2, 6, {26})},
     0,
     {0}},
    {"PloxSetsBlackColourKey",
     On(8),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 2, 0); },
     {FSum(2, 6, {2}), F(2, 6, {0x85, 0, 0, 0}, 0)},
     1},
    {"PloxRefusedNoColourKey",
     On(0x89),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 2, 0); },
     {FSum(2, 6, {2})},
     0,
     {0}},
    {"Style13SetsNearBlackKey",
     On(13),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 15, 0); },
     {FSum(2, 6, {15}), F(2, 6, {0x85, 4, 4, 4}, 0)},
     1},
    {"OstrellSetsNearBlackKey",
     On(18),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 15, 0); },
     {FSum(2, 6, {15}), F(2, 6, {0x85, 4, 4, 4}, 0)},
     1},
    {"NoModuleSendsAndGivesZero",
     On(255),
     [](CZOL_Net& n) { return n.ZOL_Setmode(2, 9, 0); },
     {FSum(2, 6, {9})},
     0},
    {"ModeWithoutSizeRecordsZero",
     On(3),
     [](CZOL_Net& n) {
         // The preset 99 proves that the size is overwritten. Mode 4 has no size, yet it is still
         // sent, acknowledged and recorded as the current code.
         n.m_ScreenSize[2][0] = n.m_ScreenSize[2][1] = 99;
         const int r = n.ZOL_Setmode(2, 4, 0);
         EXPECT_EQ(n.m_ScreenSize[2][0], 0);
         EXPECT_EQ(n.m_ScreenSize[2][1], 0);
         EXPECT_EQ(n.m_ResIndex[2], 4);
         return r;
     },
     {FSum(2, 6, {4})},
     1},
    {"IdOutsideTableRefused", On(3), [](CZOL_Net& n) { return n.ZOL_Setmode(16, 9, 0); }, {}, 0},
};

class SetmodeFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(SetmodeFrames, SentAndAcknowledged) {
    Run(GetParam());
}

// googletest needs unique names of letters, digits and underscores here, so row names must keep to
// that.
INSTANTIATE_TEST_SUITE_P(OutputMode, SetmodeFrames, ::testing::ValuesIn(kSetmodeCases), CaseName);

using SetmodeTiming = CommandTable;

TEST_F(SetmodeTiming, SilentStyle20ModuleSentTwiceThenZero) {
    Apply(On(20));
    emu.SetSilent(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.ZOL_Setmode(2, 9, 1), 0);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    // Two waits of at least 1 ms a poll; a busy machine only makes the polls longer (the frames and
    // the counter show there were two), the upper bound ends a hung wait.
    EXPECT_GE(ms, 3900);
    EXPECT_LT(ms, 120000);
    EXPECT_EQ(Received(2),
              (std::vector<Bytes>{Hex("55 AA 26 D9 02 FD 09 01 00"), Hex("55 AA 26 D9 02 FD 09 01 00")}));
    // The counter rises once for each unanswered frame, not once for each call.
    EXPECT_EQ(net.TimeoutCounter, 2);
}

} // namespace
} // namespace devlink_test::output_mode_tests
