// Window placement on the wire: Tessel_Set_VideoPos in every frame form with its alignment, size caps,
// mode offsets and hide rule; ZOL_HideVideo per family; Cadrane_Pos.
#include "command_table.h"

namespace devlink_test::window_placement_tests {
namespace {

// Checks which frames the window calls send for a given board style, firmware number and board
// state. Geometry and Extension hold the arguments of one placement, Place passes them on, On
// describes the board, and Win builds the expected frame. The case tables join these, and
// PlacementFrames hands each row to Run. The tests after the tables cover the scale chosen by a
// queried signal type, a silent line, the stored geometry and the trace text. Geometry is stored
// per ID and window, in some cases even when nothing is sent.
struct Geometry {
    // Rows name these fields with designated initializers, which must follow the declaration
    // order, so moving a field can stop rows from compiling.
    int P = 0;
    int standard = 0;
    int mode = 15; // 1280 x 720, no start offset
    int left = 0, top = 0, right = 320, bottom = 200;
    // On style 3 one step of dx is two pixels and one of dw sixteen, while dy and dh count single
    // pixels. With 3, 4, 2 and 5 the window starts at 6, 4 and is 320 + 32 wide and 200 + 5 - 1
    // high.
    int dx = 0, dy = 0, dw = 0, dh = 0;
    // 1 sends the stored width and height of the window in place of the size given by the edges.
    char sizeMode = 0;
};

// The flag asks for the extended tail with p1 and p2, but style, firmware or an audio bit decides
// whether it is sent. The coordinates 1 to 4 all differ, so a wrong order shows.
struct Extension {
    unsigned char value = 0;
    POINT p1{1, 2};
    POINT p2{3, 4};
    unsigned char flag = 0;
};

int Place(CZOL_Net& n, const Geometry& g, const Extension& e = {}, int ID = 2) {
    // Passed as bytes, yet the longest tail ends with 0x34 and 0x56, the low byte of each int. The
    // 0x12 shows that the higher byte is dropped.
    int pair[2] = {0x1234, 0x56};
    return n.Tessel_Set_VideoPos(ID, g.P, g.standard, g.mode, g.left, g.top, g.right, g.bottom, g.dx, g.dy,
                                 g.dw, g.dh, g.sizeMode, 0, 0, 0, 0, e.value, e.p1, e.p2, e.flag,
                                 reinterpret_cast<unsigned char*>(pair));
}

// The group-7 window frame: P, X, Y, W, H (low byte first), then the form's tail bytes.
Bytes Win(int id, int P, int X, int Y, int W, int H, const Bytes& tail) {
    Bytes d{static_cast<uint8_t>(P)};
    // Each value takes two bytes, low byte first: 288 is 0x120 and becomes 20 01.
    for (int v : {X, Y, W, H}) {
        d.push_back(static_cast<uint8_t>(v & 0xFF));
        d.push_back(static_cast<uint8_t>(v >> 8));
    }
    d.insert(d.end(), tail.begin(), tail.end());
    return F(id, 7, d, 0);
}

Board On(uint8_t style, uint32_t bios = 0, uint8_t boardState = 0) {
    return {2, style, bios, boardState};
}

// The 9 shows where value is sent: it closes the style 20 tail and is absent from the tails of the
// other styles here.
const Extension kFlagged{9, {1, 2}, {3, 4}, 1};

// A row holds name, board, call, expected frames and result, then optionally the answers (0
// refuses, 1 accepts) and a trace line. On style 3 the left edge moves to the nearest multiple of
// 16, with 24 going down to 16 and 25 up to 32, and the width is cut to such a multiple, so 175
// becomes 160. The firmware limits are inclusive: 0x20100120 gets the long tail, 0x20100119 the
// short one.
const CommandCase kVideoPosCases[] = {
    {"LeftRemainder9RoundsUp", On(3), [](CZOL_Net& n) { return Place(n, {.left = 25, .top = 100, .right = 200, .bottom = 300}); },
     {Win(2, 0, 32, 100, 160, 199, {0x38, 0x38})}, 1, {}, "IP:%IP% ID 2 ---Tessel_Set_PosX 32 Y 100 W 160 H 199 -  L:0  W:0--"},
    {"LeftRemainder8RoundsDown", On(3), [](CZOL_Net& n) { return Place(n, {.left = 24, .top = 100, .right = 200, .bottom = 300}); },
     {Win(2, 0, 16, 100, 176, 199, {0x38, 0x38})}, 1},
    {"ThinWindowHidden", On(3), [](CZOL_Net& n) { return Place(n, {.left = 0, .top = 100, .right = 320, .bottom = 105}); },
     {Win(2, 0, 0, 0, 2, 1, {4, 4})}, 1, {}, "IP:%IP% ID 2 Process 0---ZOL_HideVideo"},
    {"EmptyWindowHidden", On(3), [](CZOL_Net& n) { return Place(n, {.left = 320, .right = 320}); },
     {Win(2, 0, 0, 0, 2, 1, {4, 4})}, 1},
    {"Mode2OffsetAndBottomTrim", On(3), [](CZOL_Net& n) { return Place(n, {.mode = 2, .bottom = 240}); },
     {Win(2, 0, 288, 33, 320, 234, {0x42, 0x42})}, 1},
    {"Mode1OffsetShortensHeight", On(3), [](CZOL_Net& n) { return Place(n, {.mode = 1}); },
     {Win(2, 0, 192, 23, 320, 195, {0x37, 0x37})}, 1},
    {"Mode10SecondTracedValue", On(3), [](CZOL_Net& n) { return Place(n, {.mode = 10}); },
     {Win(2, 0, 288, 33, 320, 199, {0x38, 0x38})}, 1, {}, "IP:%IP% ID 2 ---Tessel_Set_PosX 288 Y 33 W 320 H 199 -  L:0  W:2--"},
    {"OlderBoardsCappedAtHalfOutput", On(3), [](CZOL_Net& n) { return Place(n, {.right = 1280, .bottom = 700}); },
     {Win(2, 0, 0, 0, 640, 360, {0x44, 0x44})}, 1},
    {"FineOffsetsCountSixteenPixels", On(3), [](CZOL_Net& n) { return Place(n, {.dx = 3, .dy = 4, .dw = 2, .dh = 5}); },
     {Win(2, 0, 6, 4, 352, 204, {0x39, 0x39})}, 1},
    {"BottomAtOutputHeightKept", On(15), [](CZOL_Net& n) { return Place(n, {.bottom = 720}); },
     {Win(2, 0, 0, 0, 320, 720, {0x44, 0x44})}, 1},
    {"Height108Sent107",
     On(15),
     [](CZOL_Net& n) {
         const int r = Place(n, {.bottom = 108});
         // The stored value stays 108; only the frame carries 107.
         EXPECT_EQ(n.m_AdjC[2][0], 108);
         return r;
     },
     {Win(2, 0, 0, 0, 320, 107, {0x44, 0x44})},
     1},
    {"Height97Sent98", On(15), [](CZOL_Net& n) { return Place(n, {.bottom = 97}); },
     {Win(2, 0, 0, 0, 320, 98, {0x44, 0x44})}, 1},
    {"SizeMode1KeepsLastSize",
     On(15),
     [](CZOL_Net& n) {
         n.m_WndWidth[2][1] = 400;
         n.m_WndHeight[2][1] = 300;
         return Place(n, {.P = 1, .right = 100, .bottom = 100, .sizeMode = 1});
     },
     {Win(2, 1, 0, 0, 400, 300, {0x44, 0x44})},
     1},
    {"Rvu8004Extended", On(15), [](CZOL_Net& n) { return Place(n, {}, kFlagged); },
     {Win(2, 0, 0, 0, 320, 200, {0x44, 0x44, 1, 2, 3, 4})}, 1},
    {"Zol8000Short", On(17), [](CZOL_Net& n) { return Place(n, {}, kFlagged); }, {Win(2, 0, 0, 0, 320, 200, {})}, 1},
    {"Zol8000ExtendedFromFirmware", On(17, 0x20100120), [](CZOL_Net& n) { return Place(n, {}, kFlagged); },
     {Win(2, 0, 0, 0, 320, 200, {0x38, 0x38, 1, 2, 3, 4, 0x34, 0x56})}, 1},
    {"Zol8000OlderFirmwareShort", On(17, 0x20100119), [](CZOL_Net& n) { return Place(n, {}, kFlagged); },
     {Win(2, 0, 0, 0, 320, 200, {})}, 1},
    {"Zol8000WidthStepSixteen", On(17), [](CZOL_Net& n) { return Place(n, {.dw = 2}); },
     {Win(2, 0, 0, 0, 352, 200, {})}, 1},
    {"HalvardNoAlignmentOnePixelStep", On(17, 0, 0x40), [](CZOL_Net& n) { return Place(n, {.left = 25, .right = 325, .dw = 2}); },
     {Win(2, 0, 25, 0, 302, 200, {})}, 1},
    {"Style20", On(20, 0x20071127), [](CZOL_Net& n) { return Place(n, {}, {.value = 9}); },
     {Win(2, 0, 0, 0, 320, 199, {0x44, 0x44, 9})}, 1},
    {"Style20Extended", On(20, 0x20071127), [](CZOL_Net& n) { return Place(n, {}, kFlagged); },
     {Win(2, 0, 0, 0, 320, 199, {0x44, 0x44, 1, 2, 3, 4, 9})}, 1},
    {"Style20OlderFirmwareRefused", On(20, 0x20071126), [](CZOL_Net& n) { return Place(n, {}); }, {}, 0},
    {"OstrellExtendedWithBit6",
     On(18),
     [](CZOL_Net& n) {
         // Style 18 needs this bit as well as the flag to send the points; the next row passes the
         // same flag without setting it.
         n.m_AudioBit6[2] = 1;
         return Place(n, {}, kFlagged);
     },
     {Win(2, 0, 0, 0, 320, 200, {0x44, 0x44, 1, 2, 3, 4})},
     1},
    {"OstrellBasicWithoutBit6", On(18), [](CZOL_Net& n) { return Place(n, {}, kFlagged); },
     {Win(2, 0, 0, 0, 320, 200, {0x44, 0x44})}, 1},
    {"PalLineAdjustOnStyle4", On(4), [](CZOL_Net& n) { return Place(n, {.standard = 1, .bottom = 241}); },
     {Win(2, 0, 0, 0, 320, 240, {0x39, 0x39}), F(2, 0, {0x9A, 0x1E}, 0)}, 1},
    {"NoPalLineAdjustOnStyle3", On(3), [](CZOL_Net& n) { return Place(n, {.standard = 1, .bottom = 241}); },
     {Win(2, 0, 0, 0, 320, 240, {0x39, 0x39})}, 1},
    {"RetriedOnceAfterRefusal", On(3), [](CZOL_Net& n) { return Place(n, {}); },
     {Win(2, 0, 0, 0, 320, 199, {0x38, 0x38}), Win(2, 0, 0, 0, 320, 199, {0x38, 0x38})}, 1, {0, 1}},
    {"TwoRefusalsGiveZero",
     On(3),
     [](CZOL_Net& n) {
         // This value is stored only after an acknowledgement, so two refusals must leave the 7 in
         // place.
         n.m_AdjC[2][0] = 7;
         const int r = Place(n, {});
         EXPECT_EQ(n.m_AdjC[2][0], 7);
         return r;
     },
     {Win(2, 0, 0, 0, 320, 199, {0x38, 0x38}), Win(2, 0, 0, 0, 320, 199, {0x38, 0x38})},
     0,
     {0, 0}},
    {"Mode9OnStyle1OnlyRecorded",
     On(1),
     [](CZOL_Net& n) {
         // No frame goes out, yet the geometry is stored in converted form: 320 x 366 where the
         // edges give 400 x 500, and bottom 590 where 600 was passed.
         const int r = Place(n, {.mode = 9, .left = 100, .top = 100, .right = 500, .bottom = 600});
         EXPECT_EQ(n.m_WndWidth[2][0], 320);
         EXPECT_EQ(n.m_WndHeight[2][0], 366);
         EXPECT_EQ(n.m_LastRect[2][3], 590);
         return r;
     },
     {},
     0},
    {"PloxRefused", On(8), [](CZOL_Net& n) { return Place(n, {}); }, {}, 0},
    {"BroadcastIdOnlyRecorded",
     On(3),
     [](CZOL_Net& n) {
         const int r = Place(n, {.left = 5, .top = 6, .right = 70, .bottom = 80, .dx = 1}, {}, 15);
         // Here the edges and dx are stored just as given, although the call sends nothing and
         // returns 0.
         EXPECT_EQ(n.m_LastRect[15][0], 5);
         EXPECT_EQ(n.m_LastRect[15][3], 80);
         EXPECT_EQ(n.m_LastCrop[15][0], 1);
         return r;
     },
     {},
     0},
    {"StandardOutsideRefused", On(3), [](CZOL_Net& n) { return Place(n, {.standard = 2}); }, {}, 0},
    {"WindowOutsideRefused", On(3), [](CZOL_Net& n) { return Place(n, {.P = 8}); }, {}, 0},
};

// Hiding shrinks the window to 2 x 1 at the origin, or to 0 x 1 on styles 8 and 11. With standard
// 1, style 7 adds a line adjust frame and style 3 does not. Style 8 clears the text with a second
// frame, but a refused move on style 11 ends the call at once, with no retry and no text frame.
// Style 19 returns 1 without sending anything.
const CommandCase kHideCases[] = {
    {"Tessel",
     On(3),
     [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 1, 0, 0); },
     {Win(2, 1, 0, 0, 2, 1, {4, 4})},
     1},
    {"TesselPal",
     On(3),
     [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 1, 1, 0); },
     {Win(2, 1, 0, 0, 2, 1, {4, 4})},
     1},
    {"TesselPalLineAdjust",
     On(7),
     [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 1, 1, 0); },
     {Win(2, 1, 0, 0, 2, 1, {4, 4}), F(2, 1, {0x9A, 0x1E}, 0)},
     1},
    {"PloxMovesAndClearsText",
     On(8),
     [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 3, 0, 0); },
     {Win(2, 3, 0, 0, 0, 1, {0x44, 0x44}),
      F(2, 0xF, {3, 1, 2, 0, 0, 0, 3, 0xD7, 0x0A, 0x0A, 0x0A, 0x0A, 0x0A}, 0)},
     1,
     {},
     "IP:%IP% ID 2 Process 3---PLOX_Set_OSD1"},
    {"PloxMoveRefused",
     On(11),
     [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 0, 0, 0); },
     {Win(2, 0, 0, 0, 0, 1, {0x44, 0x44})},
     0,
     {0}},
    {"Zol8000",
     On(17),
     [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 0, 0, 0); },
     {Win(2, 0, 0, 0, 2, 1, {})},
     1},
    {"Rvu8004",
     On(15),
     [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 0, 0, 0); },
     {Win(2, 0, 0, 0, 2, 1, {0x44, 0x44})},
     1},
    {"TeqReportsDone", On(19), [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 0, 0, 0); }, {}, 1},
    {"Style0NotServed", On(0), [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 0, 0, 0); }, {}, 0},
    {"Style20NotServed", On(20), [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 0, 0, 0); }, {}, 0},
    {"StandardOutsideRefused", On(3), [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 0, 2, 0); }, {}, 0},
    {"WindowOutsideRefused", On(3), [](CZOL_Net& n) { return n.ZOL_HideVideo(2, 8, 0, 0); }, {}, 0},
};

// Builds 0xFF and then count values, low byte first. Value v is v times 0x111: 1 gives 11 01, and
// 20 is 0x1554 and gives 54 15. Twenty values make 41 bytes.
Bytes CadraneData(int count) {
    Bytes d{0xFF};
    for (int v = 1; v <= count; ++v) {
        d.push_back(static_cast<uint8_t>(v * 0x111 & 0xFF));
        d.push_back(static_cast<uint8_t>(v * 0x111 >> 8));
    }
    return d;
}

// Passes the same multiples of 0x111 that CadraneData expects, so a missing or swapped argument
// changes the frame.
int Cadrane(CZOL_Net& n) {
    int v[20];
    for (int i = 0; i < 20; ++i)
        v[i] = (i + 1) * 0x111;
    return n.Cadrane_Pos(2, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                         v[13], v[14], v[15], v[16], v[17], v[18], v[19], 0);
}

// Style 18 leaves out the last four values, which makes 1 + 16 x 2 = 33 data bytes. A refused
// frame is sent once more, and a second refusal gives 0.
const CommandCase kCadraneCases[] = {
    {"TwentyValues", On(13), Cadrane, {F(2, 7, CadraneData(20), 0)}, 1},
    {"OstrellSixteenValues", On(18), Cadrane, {F(2, 7, CadraneData(16), 0)}, 1},
    {"RetriedOnce", On(13), Cadrane, {F(2, 7, CadraneData(20), 0), F(2, 7, CadraneData(20), 0)}, 1, {0, 1}},
    {"TwoRefusalsGiveZero",
     On(13),
     Cadrane,
     {F(2, 7, CadraneData(20), 0), F(2, 7, CadraneData(20), 0)},
     0,
     {0, 0}},
};

class PlacementFrames : public CommandTable, public ::testing::WithParamInterface<CommandCase> {};

TEST_P(PlacementFrames, SentAndAcknowledged) {
    Run(GetParam());
}

// The prefixes keep the three tables apart, so a row name such as TwoRefusalsGiveZero can occur in
// more than one.
INSTANTIATE_TEST_SUITE_P(VideoPos, PlacementFrames, ::testing::ValuesIn(kVideoPosCases), CaseName);
INSTANTIATE_TEST_SUITE_P(HideVideo, PlacementFrames, ::testing::ValuesIn(kHideCases), CaseName);
INSTANTIATE_TEST_SUITE_P(CadranePos, PlacementFrames, ::testing::ValuesIn(kCadraneCases), CaseName);

using WindowPlacement = CommandTable;

// Style 13 with the audio bit 7: small windows get the scale 64 / M and the default adjustment, and
// the window's signal type chooses the field lines.
TEST_F(WindowPlacement, Style13ScaleFollowsSignalType) {
    struct Row {
        std::vector<uint8_t> signal; // empty: the module answers the query with a bare acknowledgement
        uint8_t scale;
    };
    // An answer without signal data counts like type 14 and gives 0x1B; types 2 and 15 give 0x16.
    // The empty row runs before the loop sets any module data.
    const Row kRows[] = {{{}, 0x1B}, {{2, 0, 0, 0}, 0x16}, {{15, 0, 0, 0}, 0x16}, {{14, 0, 0, 0}, 0x1B}};
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.signal.empty() ? -1 : row.signal[0]);
        if (!row.signal.empty()) status.SetModule(2, {13, 1, {}, row.signal});
        net.m_AudioBit7A[2] = serial.m_AudioBit7A[2] = 1;
        const Bytes query = F(2, 0xB, {0x1F, 0x1F, 0x1F, 0x1F}, 0x7C);
        // The scale appears twice here and twice in the window tail. It depends on the answer to
        // the query, so the query has to be the first frame.
        const Bytes adj = F(2, 0, {0xA4, 0x80, 0xA5, row.scale, 0xA6, row.scale, 0x0D, 0x00, 0x02, 0xC0}, 0);
        const CommandCase c{"",
                            On(13),
                            [](CZOL_Net& n) { return Place(n, {.right = 192, .bottom = 101}); },
                            {query, adj, Win(2, 0, 0, 0, 192, 101, {row.scale, row.scale})},
                            1};
        Run(c);
    }
}

TEST_F(WindowPlacement, BroadcastWindowFrameWaitsNothing) {
    net.m_Style[15] = 17;
    // The module gives no answer at all, yet the result must be 1 and the timeout count must stay
    // 0.
    emu.SetSilent(true);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(net.ZOL_HideVideo(15, 0, 0, 0), 1);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start)
            .count();
    EXPECT_GE(ms, 500);
    EXPECT_LT(ms, 2000);
    EXPECT_EQ(Received(1), std::vector<Bytes>{Win(15, 0, 0, 0, 2, 1, {})});
    EXPECT_EQ(net.TimeoutCounter, 0);
}

TEST_F(WindowPlacement, AcknowledgedPlacementRecordsGeometry) {
    Apply(On(15));
    EXPECT_EQ(Place(net, {.P = 2, .left = 40, .top = 30, .right = 360, .bottom = 230, .dx = 1, .dh = 3}), 1);
    EXPECT_EQ(net.m_WndWidth[2][2], 320);
    EXPECT_EQ(net.m_WndHeight[2][2], 200);
    // dh enters this value alone: the stored height is 230 - 30 = 200, and here it is 200 + 3 =
    // 203.
    EXPECT_EQ(net.m_AdjC[2][2], 203);
    EXPECT_EQ(net.m_LastRect[2][0], 40);
    EXPECT_EQ(net.m_LastCrop[2][3], 3);
}

TEST_F(WindowPlacement, TraceChannelLinesAndCommandNames) {
    TraceViewer viewer;
    Apply(On(3));
    EXPECT_EQ(net.ZOL_Setmode(2, 9, 1), 1);
    EXPECT_EQ(net.m_CommandName, "ZOL_Setmode Id 2");
    EXPECT_EQ(Place(net, {.left = 25, .top = 100, .right = 200, .bottom = 300}), 1);
    EXPECT_EQ(net.m_CommandName, "Tessel_Set_Pos Id 2 P 0");
    EXPECT_EQ(net.ZOL_HideVideo(2, 1, 0, 0), 1);
    // Hiding is recorded under the name of the placement command, with the window number as P.
    EXPECT_EQ(net.m_CommandName, "Tessel_Set_Pos Id 2 P 1");
    EXPECT_EQ(Cadrane(net), 1);
    EXPECT_TRUE(viewer.WaitFor("ZOL_Setmode Id 2 subid 1 Vmode 9"));
    EXPECT_TRUE(viewer.WaitFor("Tessel_Set_Pos Id 2 P 0   X 32 Y 100 W 160 H 199 -  L:0  W:0--"));
    // The trace gives the hidden window as 0 x 0, although its frame carries 2 x 1.
    EXPECT_TRUE(viewer.WaitFor("Tessel_Set_Pos Id 2 P 1   X 0 Y 0 W 0 H 0 -  L:0  W:0--"));
    EXPECT_TRUE(viewer.WaitFor("Cadrane_Pos"));
}

} // namespace
} // namespace devlink_test::window_placement_tests
