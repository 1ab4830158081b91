// The 2x2 commands posted to a real control window: each member selected in turn, the quadrant
// placement shared, the Ostrell branch, and the selection given back.
#include "group_grids_fixture.h"

namespace group_grids_test::two_by_two_wire_tests {
namespace {

constexpr UINT k2x2 = 33035, k2x2Aspect43 = 33204, k2x2Aspect169 = 33205;

using TwoByTwo = GroupGrids;

TEST_F(TwoByTwo, PlainHalvesOn1680AndTheSelectionComesBack) {
    Join(0, 13);
    tmodule& z = Join(1, 17, 1680, 1050);
    z.B_OutputMode[0] = 33;
    z.B_ImageCount[0] = 2;
    W_ControlWnd& w = Window();
    Post(k2x2);
    // The right column of the family-17 output reaches past 1.0 in the record, not on the wire.
    EXPECT_NEAR(z.B_Image[0][1].I_CropGoalRightRate, 1.0, 0.01);
    EXPECT_NEAR(z.B_Image[0][0].I_CropGoalRightRate, 0.5, 0.01);
    ExpectInside(z, 1);
    EXPECT_EQ(G_V.G_nID, 0);
    EXPECT_EQ(w.m_TwoByTwoAspect, 0);
    ExpectIdle(w);
}

TEST_F(TwoByTwo, AFamily13MemberSharesTheCounterWithThePlainOnes) {
    tmodule& a = Join(0, 17);
    a.B_ImageCount[0] = 2;
    tmodule& b = Join(1, 13);
    b.B_ImageCount[0] = 1;
    Window();
    Post(k2x2);
    // Counter 0 and 1 on member 0, 2 on member 1: its one window is the lower left quadrant.
    EXPECT_GE(b.B_Image[0][0].I_CropGoalTopRate, 0.49);
    EXPECT_LE(b.B_Image[0][0].I_CropGoalRightRate, 0.51);
}

TEST_F(TwoByTwo, Aspect43SizesTheWindowsAroundTheCentre) {
    tmodule& m = Join(0, 17);
    W_ControlWnd& w = Window();
    Post(k2x2Aspect43);
    EXPECT_EQ(w.m_TwoByTwoAspect, 1);
    // 1280 x 900 default windows of a ZOL-8000 group: E = 816 ... a = 816, c = 612 limited by 540.
    const timage& im = m.B_Image[0][0];
    EXPECT_NEAR(im.I_CropGoalRightRate, 0.5, 0.01);
    EXPECT_NEAR(im.I_CropGoalBottomRate, 0.5, 0.01);
    EXPECT_LT(im.I_CropGoalLeftRate, 0.5);
    ExpectInside(m, 0);
    ExpectIdle(w);
}

TEST_F(TwoByTwo, Aspect169SendsTheOstrellPositionsFirstAndLeavesSendingOn) {
    Join(0, 18, 1920, 1080, 0x80);
    W_ControlWnd& w = Window();
    Post(k2x2Aspect169);
    EXPECT_EQ(w.m_TwoByTwoAspect, 2);
    EXPECT_EQ(CadraneCount(), 1);
    ExpectIdle(w);
    guikit::SaveScreenshot(&w, "group_grid_2x2_16x9");
}

// The Ostrell's images put apart from the quarters after the window's start-up layout, image 1's
// window in crop mode.
void MoveApart(tmodule& o) {
    G_pImageWnd[kLink][0][0][1]->m_IsCropMode = 1;
    for (int i = 0; i < 4; ++i) {
        timage& im = o.B_Image[0][i];
        im.I_CropGoalLeftRate = im.I_CropGoalTopRate = 0.1 + 0.05 * i;
        im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 0.3 + 0.05 * i;
    }
}

TEST_F(TwoByTwo, UnlistedOstrellIsLeftToItsLatestSaveWhichLaysItOutFirst) {
    tmodule& o = Join(0, 18, 1920, 1080, 0x00);
    W_ControlWnd& w = Window();
    MoveApart(o);
    Post(k2x2);
    // The grid places none of its windows; the save shows the module's default layout before it
    // writes "Latest": the four images in quarters.
    EXPECT_NEAR(o.B_Image[0][0].I_CropGoalLeftRate, 0, 0.01);
    EXPECT_NEAR(o.B_Image[0][1].I_CropGoalLeftRate, 0.5, 0.01);
    EXPECT_NEAR(o.B_Image[0][2].I_CropGoalTopRate, 0.5, 0.01);
    EXPECT_NEAR(o.B_Image[0][3].I_CropGoalLeftRate, 0.5, 0.01);
    EXPECT_NEAR(o.B_Image[0][3].I_CropGoalTopRate, 0.5, 0.01);
    EXPECT_EQ(Wnd(0, 1).m_IsCropMode, 0) << "the layout leaves crop mode";
    EXPECT_GT(LatestFrames(), 0);
    EXPECT_EQ(CadraneCount(), 1);
    ExpectIdle(w);
}

TEST_F(TwoByTwo, UnlistedOstrellDetectingItsResolutionIsRefittedInstead) {
    tmodule& o = Join(0, 18, 1920, 1080, 0x00);
    o.B_OutputModeOption = 1;
    Window();
    MoveApart(o);
    Post(k2x2);
    // The refit reads the module's "Latest" back; the save of the other branch, which would lay the
    // module out first, does not run: image 1's window stays in crop mode.
    EXPECT_GT(LatestFrames(), 0);
    EXPECT_EQ(Wnd(0, 1).m_IsCropMode, 1);
}

TEST_F(TwoByTwo, AspectWindowsContinueTheQuadrantCounterOfTheMemberBefore) {
    Join(0, 13);
    tmodule& m = JoinSecondOutput(1, 17, 1920, 1080);
    W_ControlWnd& w = Window();
    Post(k2x2Aspect43);
    // Member 0 took counter 0 to 3; 816 x 465 windows at 4:3 are 608 x 456, image 0 upper left.
    const timage& a = m.B_Image[1][0];
    EXPECT_DOUBLE_EQ(a.I_CropGoalLeftRate, 0.5 - 608.0 / 1920);
    EXPECT_DOUBLE_EQ(a.I_CropGoalTopRate, 0.5 - 456.0 / 1080);
    EXPECT_DOUBLE_EQ(a.I_CropGoalRightRate, 0.5);
    EXPECT_DOUBLE_EQ(a.I_CropGoalBottomRate, 0.5);
    Post(k2x2Aspect169);
    const timage& d = m.B_Image[1][3];
    EXPECT_DOUBLE_EQ(d.I_CropGoalLeftRate, 0.5);
    EXPECT_DOUBLE_EQ(d.I_CropGoalRightRate, 0.5 + 816.0 / 1920);
    EXPECT_DOUBLE_EQ(d.I_CropGoalBottomRate, 0.5 + 459.0 / 1080);
    EXPECT_EQ(G_V.G_nID, 0);
    ExpectIdle(w);
}

} // namespace
} // namespace group_grids_test::two_by_two_wire_tests
