// PLOX window position and crop on the wire: even edges, output limits, the 1920 x 1080 squeeze, the
// crop pair, and the ZOL-8000 source crop per board.
#include "command_table.h"

namespace devlink_test::plox_position_tests {
namespace {

// Appends each value as 16 bits, low byte first: 800 (0x320) becomes 20 03. Bits above the
// sixteenth are dropped.
void Words(Bytes& d, std::initializer_list<int> values) {
    for (int v : values) {
        d.push_back(static_cast<uint8_t>(v & 0xFF));
        d.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    }
}

// The PLOX window frame: P, X, Y, W, H, then the window's two adjustment bytes.
Bytes PloxWin(int P, int X, int Y, int W, int H, uint8_t s1 = 0x44, uint8_t s2 = 0x44) {
    // The window number goes out whole in one byte here, unlike the crop frame, which splits it.
    // The default 0x44 pair is what the cases expect when they leave m_AdjA and m_AdjB alone.
    Bytes d{static_cast<uint8_t>(P)};
    Words(d, {X, Y, W, H});
    d.push_back(s1);
    d.push_back(s2);
    return F(2, 7, d, 0);
}

// The crop frame: P / 2, P % 2, then source and destination as left, top, width, height.
Bytes Crop(int P, std::initializer_list<int> words) {
    // Window 5 becomes chip 2, window 1; window 3 becomes 1 and 1.
    Bytes d{static_cast<uint8_t>(P / 2), static_cast<uint8_t>(P % 2)};
    Words(d, words);
    return F(2, 0xF, d, 0);
}

// ZOL_HideVideo of a PLOX window: moved to (0, 0) size (0, 1), then its text cleared.
std::vector<Bytes> PloxHidden(int P) {
    // The order matters, since the frames are compared as a sequence: first the window, then the
    // text. The second frame has the layout of the PLOX text frame: sub-command 2 for windows 0
    // and 1, otherwise 3, then window, X 2, Y 0, attribute 3, two colour codes and four line
    // feeds, which are four empty lines.
    return {PloxWin(P, 0, 0, 0, 1), F(2, 0xF,
                                      {static_cast<uint8_t>(P < 2 ? 2 : 3), static_cast<uint8_t>(P % 2), 2, 0,
                                       0, 0, 3, 0xD7, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A},
                                      0)};
}

// boardState matters only to the ZOL-8000 crop cases, where it selects the byte layout.
Board On(uint8_t style, uint8_t boardState = 0) {
    return {2, style, 0, boardState};
}

// The defaults describe one good call, and a case overrides only what it tests. Left and right are
// odd on purpose: 11 and 211 must come out as 10 and a width of 200. Cases use designated
// initialisers, which C++ wants in the order of declaration, so moving a field can break them.
struct Place {
    int P = 1;
    int outW = 800, outH = 600;
    int left = 11, top = 50, right = 211, bottom = 250;
    int dx = 0, dy = 0, dw = 0, dh = 0;
    char raise = 0;
};

// Module 2 is fixed, matching On and the frames built above.
int Position(CZOL_Net& n, const Place& p) {
    return n.PLOX_Set_Position(2, p.P, p.outW, p.outH, p.left, p.top, p.right, p.bottom, p.dx, p.dy, p.dw,
                               p.dh, p.raise);
}

// Horizontal offsets count double, vertical ones once: left 11 goes to 10, plus 2 * 3 is 16; width
// 200 plus 2 * 5 is 210; top 50 + 4 is 54. The limit applies after the offsets: 780 + 2 * 20 = 820
// is cut to 800, and 590 + 30 = 620 to 600. Windows 8 wide or 6 high are hidden instead of
// positioned, and that still counts as success here. Raising sends its two frames before the
// window frame.
const CommandCase kPositionCases[] = {
    {"OddEdgesGoDownToEven",
     On(8),
     [](CZOL_Net& n) {
         // The state is checked inside the call because a row itself describes only frames,
         // result, replies and trace. The call has to come first; its result is kept and returned
         // for the row to judge.
         const int r = Position(n, {});
         EXPECT_EQ(n.m_WndWidth[2][1], 200);
         EXPECT_EQ(n.m_WndHeight[2][1], 200);
         EXPECT_EQ(n.m_AdjC[2][1], 200);
         // The output size is recorded at indexes 2 and 3, width before height.
         EXPECT_EQ(n.m_OutSize[2][2], 800);
         EXPECT_EQ(n.m_OutSize[2][3], 600);
         return r;
     },
     {PloxWin(1, 10, 50, 200, 200)},
     1},
    {"OffsetsDoubledHorizontally",
     On(9),
     [](CZOL_Net& n) { return Position(n, {.dx = 3, .dy = 4, .dw = 5, .dh = 6}); },
     {PloxWin(1, 16, 54, 210, 206)},
     1},
    {"WidthLimitedToOutput",
     On(8),
     [](CZOL_Net& n) { return Position(n, {.left = 0, .right = 780, .dw = 20}); },
     {PloxWin(1, 0, 50, 800, 200)},
     1},
    {"HeightLimitedToOutput",
     On(8),
     [](CZOL_Net& n) { return Position(n, {.top = 0, .bottom = 590, .dh = 30}); },
     {PloxWin(1, 10, 0, 200, 600)},
     1},
    {"AdjustmentBytesOfWindow",
     On(8),
     [](CZOL_Net& n) {
         // Set before the call, as the frame takes its last two bytes from these records. Only the
         // low byte travels: 0x123 goes out as 0x23.
         n.m_AdjA[2][1] = 0x123;
         n.m_AdjB[2][1] = 0x45;
         return Position(n, {});
     },
     {PloxWin(1, 10, 50, 200, 200, 0x23, 0x45)},
     1},
    {"RaisedFirst",
     On(8),
     [](CZOL_Net& n) { return Position(n, {.raise = 1}); },
     {FSum(2, 4, {0x45, 0x41}), F(2, 0xF, {0x13, 0x20}, 0), PloxWin(1, 10, 50, 200, 200)},
     1},
    {"NarrowWindowHidden", On(8), [](CZOL_Net& n) { return Position(n, {.right = 19}); }, PloxHidden(1), 1},
    {"LowWindowHidden", On(8), [](CZOL_Net& n) { return Position(n, {.top = 50, .bottom = 56}); },
     PloxHidden(1), 1},
    {"RefusedGivesZero",
     On(8),
     [](CZOL_Net& n) {
         // A marker that differs from the height of 200 being sent. It must survive the refusal,
         // which shows that the height is recorded only once the module has acknowledged the
         // frame.
         n.m_AdjC[2][1] = 7;
         const int r = Position(n, {});
         EXPECT_EQ(n.m_AdjC[2][1], 7);
         return r;
     },
     {PloxWin(1, 10, 50, 200, 200)},
     0,
     {0}},
    {"RefusedStatusIsNoSuccess",
     On(8),
     [](CZOL_Net& n) { return Position(n, {}); },
     {PloxWin(1, 10, 50, 200, 200)},
     0,
     {0xFF}},
    {"Zol8000NotServed", On(17), [](CZOL_Net& n) { return Position(n, {}); }, {}, 0},
    {"WindowOutsideRefused", On(8), [](CZOL_Net& n) { return Position(n, {.P = 8}); }, {}, 0},
};

// Same idea as Place, with rectangles given as edges. The zero offsets leave positions and sizes
// unchanged apart from the rounding to even: the window starts at 100 and is 200 wide.
struct PosCrop {
    int P = 0;
    POINT out{800, 600};
    RECT source{0, 0, 720, 576};
    RECT window{101, 50, 301, 250};
    RECT windowOffsets{};
    RECT sourceOffsets{};
};

int SetPosCrop(CZOL_Net& n, const PosCrop& c) {
    return n.PLOX_Set_PosCrop(2, c.P, 0, c.out, c.source, c.window, c.windowOffsets, c.sourceOffsets, 0);
}

const CommandCase kPosCropCases[] = {
    {"FullHdOutputSqueezed",
     On(8),
     [](CZOL_Net& n) {
         // A window filling a 1920 x 1080 output loses 4 pixels on each side: left 0 becomes 4 and
         // width 1920 becomes 1912. Top and height stay.
         return SetPosCrop(n, {.out = {1920, 1080}, .window = {0, 0, 1920, 1080}});
     },
     {Crop(0, {0, 0, 720, 576, 4, 0, 1912, 1080})},
     1,
     {},
     "IP:%IP% ID 2 Process 0---PLOX_Set_PosCrop"},
    {"SourceAndWindowOffsets",
     On(8),
     [](CZOL_Net& n) {
         // Source offsets trim inwards, horizontally doubled: left 10 + 2 = 12, width 690 - 2 - 6
         // = 682, top 10 + 2 = 12, height 490 - 2 - 4 = 484. Window offsets shift and enlarge:
         // left 100 + 2 = 102, width 200 + 6 = 206, top 52, height 204.
         const int r = SetPosCrop(n, {.P = 3,
                                      .source = {11, 10, 701, 500},
                                      .windowOffsets = {1, 2, 3, 4},
                                      .sourceOffsets = {1, 2, 3, 4}});
         // Width and height are recorded without the offsets, while m_AdjC takes the height
         // actually sent, 204.
         EXPECT_EQ(n.m_WndWidth[2][3], 200);
         EXPECT_EQ(n.m_WndHeight[2][3], 200);
         EXPECT_EQ(n.m_AdjC[2][3], 204);
         return r;
     },
     {Crop(3, {12, 12, 682, 484, 102, 52, 206, 204})},
     1},
    {"HiddenGivesZero", On(8),
     [](CZOL_Net& n) {
         // Left equals right, so the width is 0. The hiding frames are sent, but the result is 0,
         // where PLOX_Set_Position gives 1 for a hidden window.
         return SetPosCrop(n, {.window = {100, 50, 100, 250}});
     },
     PloxHidden(0), 0},
    {"RefusedGivesZero",
     On(8),
     [](CZOL_Net& n) { return SetPosCrop(n, {}); },
     {Crop(0, {0, 0, 720, 576, 100, 50, 200, 200})},
     0,
     {0}},
    {"Zol8000NotServed", On(17), [](CZOL_Net& n) { return SetPosCrop(n, {}); }, {}, 0},
};

// Edges are rounded down to even before sizes are taken: 331 and 11 give 330 - 10 = 320, and 409
// and 7 give 408 - 6 = 402. Unlike the two position calls, this one hands on the -1 of a refusal
// instead of turning it into 0, so a caller cannot test the result for non-zero.
const CommandCase kCropCases[] = {
    {"Window5ChipAndWindow",
     On(8),
     [](CZOL_Net& n) { return n.PLOX_Set_Crop(2, 5, 11, 20, 331, 260, 7, 8, 409, 308); },
     {Crop(5, {10, 20, 320, 240, 6, 8, 402, 300})},
     1,
     {},
     "IP:%IP% ID 2 Process 5---PLOX_Set_Cropsl11 st20 sr331 sb260 gl 7 gt 8 gw402 gh300"},
    {"EmptyStylePasses",
     On(255),
     [](CZOL_Net& n) { return n.PLOX_Set_Crop(2, 0, 0, 0, 100, 100, 0, 0, 100, 100); },
     {Crop(0, {0, 0, 100, 100, 0, 0, 100, 100})},
     1},
    {"WaitResultPassedOn",
     On(8),
     [](CZOL_Net& n) { return n.PLOX_Set_Crop(2, 0, 0, 0, 100, 100, 0, 0, 100, 100); },
     {Crop(0, {0, 0, 100, 100, 0, 0, 100, 100})},
     -1,
     {0xFF}},
    {"TesselNotServed",
     On(3),
     [](CZOL_Net& n) { return n.PLOX_Set_Crop(2, 0, 0, 0, 100, 100, 0, 0, 100, 100); },
     {},
     0},
    {"BroadcastIdRefused",
     On(8),
     [](CZOL_Net& n) { return n.PLOX_Set_Crop(15, 0, 0, 0, 100, 100, 0, 0, 100, 100); },
     {},
     0},
};

int Crop8000(CZOL_Net& n) {
    // Left, top, right, bottom, width 100 and height 200 all differ, so each layout can be told
    // from the other in the frame.
    return n.ZOL_8000_Crop(2, 1, {10, 20, 110, 220}, 3);
}

// States 0x78 and 0x79 take the last argument first, then right, bottom, left, top (6E, DC, 0A,
// 14). Other style 17 boards take left, top, width, height (0A, 14, 64, C8) and the argument at
// the end. Style 0x91 is 17 with the top bit set, and that bit is not masked away, so the call is
// refused.
const CommandCase kCrop8000Cases[] = {
    {"BrennicTx",
     On(17, 0x79),
     Crop8000,
     {F(2, 0xF, Hex("00 01 03 6E 00 DC 00 0A 00 14 00"), 0)},
     1,
     {},
     "IP:%IP% ID 2 Process 1---ZOL_8000_Cropsl10 st20 sr110 sb220 "},
    {"BrennicRx", On(17, 0x78), Crop8000, {F(2, 0xF, Hex("00 01 03 6E 00 DC 00 0A 00 14 00"), 0)}, 1},
    {"OtherZol8000", On(17, 0x7A), Crop8000, {F(2, 0xF, Hex("00 01 0A 00 14 00 64 00 C8 00 03"), 0)}, 1},
    {"OddEdgesEven",
     On(17),
     [](CZOL_Net& n) {
         // The width comes from the edges as given and is then made even: 112 - 11 = 101 becomes
         // 100. Rounding the edges first, as the PLOX crop does, would give 102.
         return n.ZOL_8000_Crop(2, 0, {11, 20, 112, 220}, 0);
     },
     {F(2, 0xF, Hex("00 00 0A 00 14 00 64 00 C8 00 00"), 0)},
     1},
    {"PloxNotServed", On(8), Crop8000, {}, 0},
    {"BoardBitNotServed", On(0x91), Crop8000, {}, 0},
};

// Shared by all four tables, whose rows differ in command but not in shape.
class PloxPositionFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PloxPositionFrames, SentAndAcknowledged) {
    Run(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Position, PloxPositionFrames, ::testing::ValuesIn(kPositionCases), CaseName);
INSTANTIATE_TEST_SUITE_P(PosCrop, PloxPositionFrames, ::testing::ValuesIn(kPosCropCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Crop, PloxPositionFrames, ::testing::ValuesIn(kCropCases), CaseName);
INSTANTIATE_TEST_SUITE_P(Crop8000, PloxPositionFrames, ::testing::ValuesIn(kCrop8000Cases), CaseName);

} // namespace
} // namespace devlink_test::plox_position_tests
