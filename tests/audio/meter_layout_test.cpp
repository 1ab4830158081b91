// Placement of meter windows on the canvas by the old and the new layout, rescaling of their records,
// and the label style rule; nothing here sends (no link is open).
#include <string>

#include "meter_fixture.h"

namespace audio_test::meter_layout_tests {
namespace {

// Canvas 960 x 540 over a 1920 x 1080 output: two bar meters at X 200, Y 101, H 301; label X 195,
// Y 501, W 37, size 1.
struct PlaceRow {
    // gtest builds the test's name from this, so it must be unique within its table and hold just
    // letters, digits and underscores.
    const char* name;
    DWORD main, osd;
    // A zero labelControl takes the label's height out of the rectangle. With 0x83 on meter 0 the
    // window loses both the 12 lines above the meter and the thick frame.
    BYTE labelControl, meter0Control;
    RECT canvas; // left, top, right, bottom
    bool thickFrame;
};

class InitialPlacement : public MeterTest, public ::testing::WithParamInterface<PlaceRow> {};

// Half up shows on the left: 195 / 2 = 97.5 gives 98. The right side is rounded as an edge, (195 +
// 37) / 2 = 116; adding a rounded width of 19 to 98 would give 117.
TEST_P(InitialPlacement, RectangleFromTheRecordsRoundedHalfUp) {
    const PlaceRow& row = GetParam();
    // The dates choose the layout, so they must be in place before InitWindow; the last two checks
    // expect the window to hold them afterwards.
    Dates(row.main, row.osd);
    W_AnalogMeterWnd& w = Window(0, 2, 200, 101, 301, 195, 501, 37, row.labelControl);
    w.Label().FontSize = 1;
    w.Meter(0).control = row.meter0Control;
    w.InitWindow();
    const RECT r = Placed(w);
    EXPECT_EQ(r.left, row.canvas.left);
    EXPECT_EQ(r.top, row.canvas.top);
    EXPECT_EQ(r.right, row.canvas.right);
    EXPECT_EQ(r.bottom, row.canvas.bottom);
    EXPECT_EQ((w.m_Wnd.GetStyle() & WS_THICKFRAME) != 0, row.thickFrame);
    EXPECT_EQ(w.m_MainBIOS, row.main);
    EXPECT_EQ(w.m_OSDBIOS, row.osd);
}

// Old layout: top 101 / 2 = 51, bottom (101 + 301 + 5 + 35) / 2 = 221, or 222 with the newer label
// height of 36. New layout: top (101 - 12) / 2 = 45, bottom (501 + 36) / 2 = 269, taken from the
// label's own Y and with 36 whatever the OSD date. Without the label, 501 / 2 gives 251.
const PlaceRow kPlaceRows[] = {
    {"Old20080101OSDOld", 0x20080101, 0x20070722, 0x80, 0x80, {98, 51, 116, 221}, true},
    {"Old20080101OSDNew", 0x20080101, 0x20070723, 0x80, 0x80, {98, 51, 116, 222}, true},
    {"New20080102", 0x20080102, 0x20070723, 0x80, 0x80, {98, 45, 116, 269}, true},
    {"NewOSDOldStillRow1", 0x20080102, 0x20070722, 0x80, 0x80, {98, 45, 116, 269}, true},
    {"NewLabelOff", 0x20080102, 0x20070723, 0x00, 0x80, {98, 45, 116, 251}, true},
    {"NewAnalogMeter0", 0x20080102, 0x20070723, 0x80, 0x83, {98, 51, 116, 269}, false},
};

INSTANTIATE_TEST_SUITE_P(Layouts, InitialPlacement, ::testing::ValuesIn(kPlaceRows),
                         [](const auto& p) { return std::string(p.param.name); });

// Records in and out of RescaleMeterInfo(ref, send 0) on a 1920 x 1080 output.
struct RescaleRow {
    // The rows fill these fields by position and nearly all are integers, so a field added or
    // moved here must be moved in each row too; the compiler would accept most mix-ups.
    const char* name;
    DWORD main;
    int refW, refH;
    int n, m0X, m0Y, m0H, m1X, labX, labW;
    BYTE labelControl, meter0Control;
    int fontSize;
    // out
    int outM0X, outM0Y, outM0H, outM1X, outLabX, outLabY, outLabW;
};

// New layout: label X lands on a multiple of 16 and bar meters start 4 to its right, so 100 x 1920
// / 1024 = 187.5 becomes 192 and meter 0 goes to 196. Old layout: multiples of 8 and no gap, so
// both become 184. The right edge is checked with the incoming label width: 1920 - 24 = 1896,
// although that width ends as 16.
class Rescale : public MeterTest, public ::testing::WithParamInterface<RescaleRow> {};

TEST_P(Rescale, RecordsFollowTheLayoutRule) {
    const RescaleRow& row = GetParam();
    Dates(row.main, 0x20070723);
    // Label Y goes in as 0 because the rescale derives it from meter 0: Y + H + 5 in the old
    // layout, Y + H + 16 - 9 in the new one, as in 152 + 128 + 7 = 287.
    W_AnalogMeterWnd& w =
        Window(0, row.n, row.m0X, row.m0Y, row.m0H, row.labX, 0, row.labW, row.labelControl);
    w.Label().FontSize = static_cast<BYTE>(row.fontSize);
    w.Meter(0).control = row.meter0Control;
    // Overrides the fixture's spacing of 16, so that the row with 0x83 can show a second meter
    // left at 500.
    if (row.n > 1) w.Meter(1).X = row.m1X;
    w.InitWindow();
    EXPECT_EQ(w.RescaleMeterInfo(row.refW, row.refH, FALSE), 0);
    EXPECT_EQ(w.MeterX(0), row.outM0X);
    EXPECT_EQ(w.MeterY(0), row.outM0Y);
    EXPECT_EQ(w.MeterH(0), row.outM0H);
    if (row.n > 1) {
        EXPECT_EQ(w.MeterX(1), row.outM1X);
    }
    EXPECT_EQ(w.LabelX(), row.outLabX);
    EXPECT_EQ(w.LabelY(), row.outLabY);
    EXPECT_EQ(w.LabelW(), row.outLabW);
}

// Neighbouring dates on either side of the layout switch, so a cutoff moved by one day fails here.
constexpr DWORD kNew = 0x20080102, kOld = 0x20080101;
// Old windows that end too low give up Y first, then height: 100 + 1100 + 5 + 36 = 1241 is 161 too
// many, so Y drops from 100 to 0 and H loses the other 61, giving 1039. New windows keep their
// height and just move up, and Y never goes under 12, the margin above the meters.
const RescaleRow kRescaleRows[] = {
    // name, main, ref, n, m0 X Y H, m1 X, lab X W, controls, size -> m0 X Y H, m1 X, lab X Y W
    {"New1024To1920",
     kNew,
     1024,
     768,
     2,
     104,
     112,
     128,
     120,
     100,
     32,
     0x80,
     0x80,
     1,
     196,
     152,
     128,
     212,
     192,
     287,
     32},
    {"NewNormalisedUnchanged",
     kNew,
     1920,
     1080,
     2,
     196,
     152,
     128,
     212,
     192,
     32,
     0x80,
     0x80,
     1,
     196,
     152,
     128,
     212,
     192,
     287,
     32},
    {"NewBelowLastLineMovedUp",
     kNew,
     1920,
     1080,
     2,
     196,
     1000,
     128,
     212,
     192,
     32,
     0x80,
     0x80,
     1,
     196,
     908,
     128,
     212,
     192,
     1043,
     32},
    {"NewAboveTopMarginHeld",
     kNew,
     1920,
     1080,
     2,
     196,
     5,
     128,
     212,
     192,
     32,
     0x80,
     0x80,
     1,
     196,
     12,
     128,
     212,
     192,
     147,
     32},
    {"NewOneMeterNoScale",
     kNew,
     1920,
     1080,
     1,
     196,
     152,
     128,
     0,
     192,
     99,
     0x80,
     0x80,
     1,
     196,
     152,
     128,
     0,
     192,
     287,
     16},
    {"NewOneMeterLeftScale",
     kNew,
     1920,
     1080,
     1,
     196,
     152,
     128,
     0,
     192,
     99,
     0x84,
     0x80,
     1,
     212,
     152,
     128,
     0,
     192,
     287,
     32},
    {"NewOneMeterBothScales",
     kNew,
     1920,
     1080,
     1,
     196,
     152,
     128,
     0,
     192,
     99,
     0x8C,
     0x80,
     1,
     212,
     152,
     128,
     0,
     192,
     287,
     48},
    {"NewAnalogMeter0NoGapNoRelayout",
     kNew,
     1920,
     1080,
     2,
     196,
     152,
     128,
     500,
     192,
     32,
     0x80,
     0x83,
     1,
     192,
     152,
     128,
     500,
     192,
     287,
     32},
    {"NewRightEdge", kNew, 1920, 1080, 2,   196, 152,  128,  212, 1900, 32,
     0x80,           0x80, 1,    1892, 152, 128, 1908, 1888, 287, 32},
    {"Old1024To1920",
     kOld,
     1024,
     768,
     2,
     100,
     112,
     200,
     116,
     100,
     24,
     0x80,
     0x80,
     1,
     184,
     157,
     295,
     200,
     184,
     457,
     24},
    {"OldBottomExcess",
     kOld,
     1920,
     1080,
     2,
     100,
     900,
     200,
     116,
     100,
     24,
     0x80,
     0x80,
     1,
     104,
     839,
     200,
     120,
     104,
     1044,
     24},
    {"OldShortfall", kOld, 1920, 1080, 2, 100,  100, 1100, 116,  100, 24,
     0x80,           0x80, 1,    104,  0, 1039, 120, 104,  1044, 24},
    {"OldRightEdge", kOld, 1920, 1080, 1,   1900, 100, 200,  0,   1900, 24,
     0x80,           0x80, 1,    1896, 100, 200,  0,   1896, 305, 16},
    // A window at least as wide as its output starts at 0, never below.
    {"NewWiderThanTheOutputStartsAt0",
     kNew,
     1920,
     1080,
     2,
     196,
     152,
     128,
     212,
     100,
     2000,
     0x80,
     0x80,
     1,
     4,
     152,
     128,
     20,
     0,
     287,
     32},
    {"OldWiderThanTheOutputStartsAt0",
     kOld,
     1920,
     1080,
     2,
     100,
     100,
     200,
     116,
     100,
     2000,
     0x80,
     0x80,
     1,
     0,
     100,
     200,
     16,
     0,
     305,
     24},
    {"OldNarrowWidthBecomes16",
     kOld,
     1920,
     1080,
     1,
     100,
     100,
     200,
     0,
     100,
     8,
     0x80,
     0x80,
     1,
     104,
     100,
     200,
     0,
     104,
     305,
     16},
};

INSTANTIATE_TEST_SUITE_P(Layouts, Rescale, ::testing::ValuesIn(kRescaleRows),
                         [](const auto& p) { return std::string(p.param.name); });

// Bounded record values: height code and font size beyond their tables, meter counts 0 and 300.
TEST_F(MeterTest, RecordIndexesAreBounded) {
    Dates(kNew, 0x20070723);
    W_AnalogMeterWnd& w = Window(0, 2, 196, 152, 128, 192, 287, 32);
    w.InitWindow();
    // Out-of-range values must stop at the largest entry, not read past it: 86 is the height for
    // size 4.
    w.Label().BMP_BK_Size = 15;
    w.Label().FontSize = 9;
    EXPECT_EQ(w.BoxHeight(), 512);
    EXPECT_EQ(w.LabelHeight(), 86);
    w.Header().MetersPerWindow[0] = 0;
    EXPECT_EQ(w.MeterCount(), 1);
    w.Header().MetersPerWindow[0] = 300;
    EXPECT_EQ(w.MeterCount(), 256);
    // The Window call above has created the canvas used here. This window is not in the fixture's
    // list, so it is deleted by hand; an ASSERT before the delete could return early and leak it.
    W_AnalogMeterWnd& beyond = *new W_AnalogMeterWnd(canvas.get(), kLink, kID, 0, 99);
    // Index 99 has no count of its own and is expected to use entry 63, the last.
    beyond.Header().MetersPerWindow[63] = 5;
    EXPECT_EQ(beyond.MeterCount(), 5);
    delete &beyond;
}

// Label heights by OSD date: row 0 before 0x20070723, row 1 from it; LH2 always row 1.
TEST_F(MeterTest, LabelHeightRowsByOSDDate) {
    const int row0[5] = {24, 35, 50, 56, 74}, row1[5] = {24, 36, 55, 72, 86};
    // Size 0 is 24 in both rows, so sizes 1 to 4 are what tells the two dates apart.
    for (const DWORD osd : {0x20070722u, 0x20070723u}) {
        Dates(kNew, osd);
        W_AnalogMeterWnd& w = Window(0, 1, 196, 152, 128, 192, 287, 32);
        w.InitWindow();
        for (int s = 0; s < 5; ++s) {
            w.Label().FontSize = static_cast<BYTE>(s);
            EXPECT_EQ(w.LabelHeight(), osd < 0x20070723 ? row0[s] : row1[s]) << osd << " " << s;
            EXPECT_EQ(w.LabelHeight2(), row1[s]);
        }
        w.Label().control = 0;
        EXPECT_EQ(w.LabelHeight(), 0);
        EXPECT_EQ(w.LabelHeight2(), 0);
    }
}

// SetLabelStyle counts 0x20080101 as new: the label keeps its X; before it the label follows meter 0.
// A window that no longer fits moves up by the excess.
TEST_F(MeterTest, SetLabelStyleByDate) {
    const BYTE fc[3] = {1, 2, 3}, bc[3] = {4, 5, 6};
    // The layout switch comes one day later, at 0x20080102: a module dated 0x20080101 is placed
    // and rescaled by the old rules but styled by the new one. Don't merge the two cutoffs.
    for (const DWORD main : {0x20080100u, 0x20080101u}) {
        Dates(main, 0x20070723);
        // Label X 50 differs from meter X 100 on purpose; with equal values both rules would give
        // the same result.
        W_AnalogMeterWnd& w = Window(0, 1, 100, 300, 100, 50, 405, 24);
        w.InitWindow();
        w.SetLabelStyle(2, fc, bc);
        EXPECT_EQ(w.LabelX(), main < 0x20080101 ? 100 : 50) << main;
        EXPECT_EQ(w.Label().FontSize, 2);
        EXPECT_EQ(w.Label().FC[2], 3);
        EXPECT_EQ(w.Label().BC[0], 4);
        // The list holds pointers, so adding this window leaves the reference w valid.
        W_AnalogMeterWnd& low = Window(0, 1, 100, 900, 100, 100, 1005, 24);
        low.InitWindow();
        low.SetLabelStyle(4, fc, bc); // 900 + 100 + 5 + 86 = 1091 > 1080: up by 11
        EXPECT_EQ(low.MeterY(0), 889) << main;
        // The label moves with the meter: 1005 - 11 = 994, and 994 + 86 ends exactly at 1080.
        EXPECT_EQ(low.LabelY(), 994) << main;
    }
}

} // namespace
} // namespace audio_test::meter_layout_tests
