// The large grids posted to a real control window: the group kinds and their paths.
#include <sstream>

#include "group_grids_fixture.h"
#include "preset_file_reader.h"

namespace group_grids_test::large_grids_wire_tests {
namespace {

constexpr UINT k5x5 = 33308, k8x8 = 33037, k10x10 = 33085;

using LargeGrids = GroupGrids;

TEST_F(LargeGrids, AStripMemberTakesTheStripPathWithoutLatestFadeOrFourWindows) {
    Join(0, 17);
    tmodule& s = Join(1, 13);
    s.B_AudioChannel[0][3] = 1;
    G_ProductMode = 2;
    W_ControlWnd& w = Window();
    Post(k8x8);
    EXPECT_EQ(LatestFrames(), 0);
    EXPECT_EQ(Occurrences(TwinFrames([](CZOL_Net& t) { t.PLOX_Ali_FadeTime(0, 10); })), 0);
    EXPECT_EQ(CadraneCount(), 0);
    // 1920 x 1080: 7 columns of 0.142857 and 6 rows; member 1 continues on the first row.
    EXPECT_NEAR(s.B_Image[0][0].I_CropGoalLeftRate, 4 * 0.142857, 0.01);
    EXPECT_NEAR(s.B_Image[0][3].I_CropGoalTopRate, 0.166666, 0.01);
    ExpectIdle(w);
}

TEST_F(LargeGrids, EightByEightOfOstrellsAt1024HasEightColumnsAndSevenWithAZOL8000) {
    tmodule& o = Join(0, 18, 1024, 768, 0x80);
    o.B_ImageCount[0] = 4;
    Join(1, 18, 1024, 768, 0x80);
    W_ControlWnd& w = Window();
    Post(k8x8);
    tmodule& p = G_Module[kLink][1];
    EXPECT_NEAR(p.B_Image[0][0].I_CropGoalLeftRate, 0.5, 0.01);
    EXPECT_NEAR(p.B_Image[0][3].I_CropGoalLeftRate, 0.875, 0.01);
    EXPECT_EQ(CadraneCount(), 2);
    ExpectIdle(w);
    guikit::SaveScreenshot(&w, "group_grid_8x8");

    Join(2, 17, 1024, 768);
    emu.ClearRecords();
    Post(k8x8);
    // Seven columns: member 1's images 0 to 2 end the first row, image 3 opens the second.
    EXPECT_NEAR(p.B_Image[0][2].I_CropGoalLeftRate, 0.859375, 0.01);
    EXPECT_NEAR(p.B_Image[0][3].I_CropGoalLeftRate, 0, 0.01);
    EXPECT_NEAR(p.B_Image[0][3].I_CropGoalTopRate, 0.125, 0.01);
}

TEST_F(LargeGrids, TenByTenOfZOL8000KindWrapsTheSeventhRow) {
    // 10 columns of 0.1 and 6 rows of 0.166666 at 1920 x 1080: 60 cells, the 61st back on row 0.
    for (int id = 0; id < 8; ++id) {
        tmodule& m = Join(id, 17);
        m.B_ImageCount[0] = 8;
        for (timage& im : m.B_Image[0])
            im.I_IsOpen = 1;
    }
    W_ControlWnd& w = Window();
    Post(k10x10);
    const tmodule& m7 = G_Module[kLink][7];
    EXPECT_NEAR(m7.B_Image[0][3].I_CropGoalTopRate, 5 * 0.166666, 0.01); // image 59
    EXPECT_NEAR(m7.B_Image[0][4].I_CropGoalTopRate, 0, 0.01);            // image 60
    EXPECT_NEAR(m7.B_Image[0][4].I_CropGoalLeftRate, 0, 0.01);
    for (const WindowFrame& f : Windows()) {
        EXPECT_LE(f.x + f.w, 1920);
        EXPECT_LE(f.y + f.h, 1080);
    }
    ExpectIdle(w);
    guikit::SaveScreenshot(&w, "group_grid_10x10");
}

TEST_F(LargeGrids, TenByTenOfOstrellKindAt1280HasTenByTen) {
    for (int id = 0; id < 3; ++id)
        Join(id, 18, 1280, 1024, 0x80);
    Window();
    Post(k10x10);
    const tmodule& m2 = G_Module[kLink][2];
    EXPECT_NEAR(m2.B_Image[0][1].I_CropGoalLeftRate, 0.9, 0.01); // image 9
    EXPECT_NEAR(m2.B_Image[0][2].I_CropGoalTopRate, 0.1, 0.01);  // image 10
    EXPECT_NEAR(m2.B_Image[0][2].I_CropGoalBottomRate, 0.2, 0.01);
}

TEST_F(LargeGrids, FiveByFiveOfAPlainGroupGivesFiveSnappedColumns) {
    tmodule& a = Join(0, 13);
    tmodule& b = Join(1, 13);
    Window();
    Post(k5x5);
    EXPECT_NEAR(a.B_Image[0][3].I_CropGoalLeftRate, 0.6, 0.01);
    EXPECT_NEAR(b.B_Image[0][0].I_CropGoalLeftRate, 0.8, 0.01);
    EXPECT_NEAR(b.B_Image[0][1].I_CropGoalTopRate, 0.2, 0.01);
    EXPECT_EQ(LatestFrames(), 0);
}

TEST_F(LargeGrids, PlainPathTilesUnsnappedWithItsModeTweaks) {
    Join(0, 13, 1440, 900);
    tmodule& m = JoinSecondOutput(1, 13, 1440, 900);
    m.B_OutputMode[1] = 38;
    m.B_ImageCount[1] = 8;
    for (timage& im : m.B_Image[1])
        im.I_IsOpen = 1;
    Window();
    ASSERT_EQ(G_pImageWnd[kLink][1][1][0], nullptr);
    Post(k8x8);
    // Counter 4 to 11: columns 6 (image 2) and 2 (image 6) are 0.135 wide, over their right neighbours.
    EXPECT_DOUBLE_EQ(m.B_Image[1][2].I_CropGoalLeftRate, 0.75);
    EXPECT_DOUBLE_EQ(m.B_Image[1][2].I_CropGoalRightRate, 0.885);
    EXPECT_DOUBLE_EQ(m.B_Image[1][6].I_CropGoalLeftRate, 0.25);
    EXPECT_DOUBLE_EQ(m.B_Image[1][6].I_CropGoalRightRate, 0.385);
    EXPECT_DOUBLE_EQ(m.B_Image[1][5].I_CropGoalRightRate, 0.25);
    EXPECT_DOUBLE_EQ(m.B_Image[1][4].I_CropGoalTopRate, 0.125);
    EXPECT_EQ(LatestFrames(), 0);
}

TEST_F(LargeGrids, AudioStripRowFollowsTheMemberPosition) {
    // Plain kind: the strip outputs are not the members' first outputs.
    for (int id = 0; id < 5; ++id) {
        tmodule& m = JoinSecondOutput(id, 15, 1920, 1080);
        m.BoardVariant = 0;
        m.B_AudioChannel[1][3] = id == 0 || id == 4 ? 1 : 0;
    }
    Window();
    Post(k8x8);
    // Members 0 and 4 share the strip's first row, four across; member 1 starts the plain grid at
    // counter 4.
    for (int i = 0; i < 4; ++i)
        for (int id : {0, 4}) {
            const timage& im = G_Module[kLink][id].B_Image[1][i];
            EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, i * 0.25) << id << " " << i;
            EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, 0) << id << " " << i;
            EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 0.15625) << id << " " << i;
        }
    EXPECT_DOUBLE_EQ(G_Module[kLink][1].B_Image[1][0].I_CropGoalLeftRate, 0.5);
}

TEST_F(LargeGrids, ExclusionBitPassesOverOnTheStripPathButNotOnThePlainPath) {
    tmodule& s = Join(0, 13);
    s.B_AudioChannel[0][3] = 1; // strip kind
    tmodule& x = Join(1, 15);
    x.ModuleOptionBits() = 0x40;
    const double before = x.B_Image[0][0].I_CropGoalLeftRate;
    Window();
    Post(k8x8);
    EXPECT_EQ(x.B_Image[0][0].I_CropGoalLeftRate, before);

    s.B_AudioChannel[0][3] = 0; // plain kind
    Post(k8x8);
    EXPECT_NEAR(x.B_Image[0][0].I_CropGoalLeftRate, 0.5, 0.01);
}

TEST_F(LargeGrids, MainPathWritesLatestAfterTheClockBoxFollowedTheLayout) {
    tmodule& cur = Join(0, 17);
    cur.MBStyle = 'z';
    cur.B_Clock[0].ClockFlags = 1;
    cur.B_Clock[0].ClockRate[3] = 0.9;
    cur.B_OutputMode[0] = 13; // 1920 x 1080, the size the file is built for
    W_ControlWnd& w = Window();
    Post(k8x8);
    const auto file = store.File(0, "Latest");
    ASSERT_TRUE(file.has_value());
    const auto read = preset_file_reader::Read(*file, "zol8000");
    // The clock box words of the file (pixels of 1080 less 4): this layout's box, not the one before.
    const timage& im = cur.B_Image[0][0];
    ASSERT_TRUE(read.count("clock"));
    std::istringstream words(read.at("clock"));
    int left = 0, top = 0, right = 0, bottom = 0;
    words >> left >> top >> right >> bottom;
    EXPECT_EQ(bottom, static_cast<int>(1076 * (im.I_CropGoalTopRate + 80.0 / 1080))) << read.at("clock");
    EXPECT_NE(bottom, static_cast<int>(1076 * 0.9));
    ExpectIdle(w);
}

TEST_F(LargeGrids, StripOutputsWiderThanTheTableTakeItsLastColumnCount) {
    tmodule& s = Join(0, 13, 2048, 1080);
    s.B_AudioChannel[0][3] = 1;
    tmodule& m = JoinSecondOutput(1, 13, 2048, 1080);
    Window();
    Post(k8x8);
    // Seven columns: counter 7 (member 1's image 3) opens the second row of 0.166666.
    EXPECT_DOUBLE_EQ(m.B_Image[1][2].I_CropGoalRightRate, 7 * 0.142857);
    EXPECT_DOUBLE_EQ(m.B_Image[1][3].I_CropGoalLeftRate, 0);
    EXPECT_DOUBLE_EQ(m.B_Image[1][3].I_CropGoalTopRate, 0.166666);
}

TEST_F(LargeGrids, DefaultGridRunsTheChosenGrid) {
    Join(0, 13);
    tmodule& m = JoinSecondOutput(1, 13, 1920, 1080);
    W_ControlWnd& w = Window();
    w.ApplyDefaultGroupGrid();
    // m = 124 on 1080 lines: 8x8, plain path, counter 4 to 7 on member 1.
    EXPECT_DOUBLE_EQ(m.B_Image[1][0].I_CropGoalLeftRate, 0.5);
    EXPECT_DOUBLE_EQ(m.B_Image[1][3].I_CropGoalRightRate, 1.0);
    ExpectIdle(w);
}

} // namespace
} // namespace group_grids_test::large_grids_wire_tests
