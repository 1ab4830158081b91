// Layout 4 (Full Screen), Layout 8 (Dual Monitor) and the half-screen split on a real control window
// against emulated boards: what they change, and that leaving them puts the output back.
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::snapshot_layouts_wire_tests {
namespace {

// Layout 4 and Layout 8 are toggles: the same command sent again leaves the layout. The two splits
// are left through kRestore instead, and switching from one split to the other needs no restore
// between them.
constexpr UINT kLayout4 = 32860, kLayout8 = 32915, kSplit13 = 32840, kSplit31 = 32841, kRestore = 32842;

// What leaving a snapshot layout has to give back.
struct ImageState {
    // Kept by value, so a state taken before a command is not touched by what the command does to
    // the module.
    int open, crop;
    Rates goal, source;
};

std::vector<ImageState> StateOf(const tmodule& m) {
    std::vector<ImageState> out;
    for (int i = 0; i < m.B_ImageCount[0]; ++i) {
        const timage& im = m.B_Image[0][i];
        out.push_back({im.I_IsOpen, im.I_IsCrop, GoalOf(im), SourceOf(im)});
    }
    return out;
}

void ExpectState(const tmodule& m, const std::vector<ImageState>& want, const std::string& what) {
    const auto got = StateOf(m);
    // A failed ASSERT returns from this helper only, and the calling test goes on. It is needed
    // here because the loop indexes both lists by the same number.
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
        const std::string w = what + ", image " + std::to_string(i);
        EXPECT_EQ(got[i].open, want[i].open) << w;
        EXPECT_EQ(got[i].crop, want[i].crop) << w;
        ExpectRates(got[i].goal, want[i].goal, w);
        ExpectRates(got[i].source, want[i].source, w);
    }
}

class SnapshotLayouts : public SpecialLayouts {
  protected:
    // Module 0 of family 8 with its images' rates and crops set apart, held so that the rates stay.
    tmodule& Pairs() {
        tmodule& m = Plain(0, 8, 1024, 768);
        for (int i = 0; i < 4; ++i) {
            timage& im = m.B_Image[0][i];
            // Left crop edges 0, 0.1, 0.2 and 0.3 tell the images apart, so rectangles restored to
            // the wrong image fail the comparison.
            im.I_CropSourceLeftRate = 0.1 * i;
            im.I_CropSourceTopRate = 0.05;
            im.I_CropSourceRightRate = 0.9;
            im.I_CropSourceBottomRate = 0.95;
        }
        // Both pairs start in ascending order, {0, 1} and {2, 3}, which makes a swap inside a pair
        // easy to see.
        m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
        m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
        m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
        return m;
    }
};

TEST_F(SnapshotLayouts, Layout4ShowsTheOpenImagesFullAndLeavingRestoresTheOutput) {
    tmodule& m = Pairs();
    m.B_Image[0][1].I_IsOpen = 0;
    m.B_Image[0][3].I_IsOpen = 0;
    m.B_Image[0][2].I_IsCrop = 1;
    Window();
    // Hold skips empty slots of the window table, so it has to follow Window(). The state is taken
    // after both, as the reference for leaving.
    Hold(0);
    const auto before = StateOf(m);
    Command(kLayout4);
    EXPECT_EQ(m.I_IsFullScreenLayout(), 1);
    // Layout 4 is stored as 3; 0 stands for no special layout, as the checks after leaving show.
    EXPECT_EQ(m.B_LayoutNumber, 3);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    for (const int i : {0, 2}) {
        EXPECT_EQ(m.B_Image[0][i].I_IsFullScreen, 1) << i;
        ExpectRates(GoalOf(m.B_Image[0][i]), {0, 0, 1, 1}, "full " + std::to_string(i));
    }
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 0);
    // Image 2 is the one in front. Each pair is now turned round, {1, 0} and {3, 2}, with its open
    // image in the second slot, while the order of the pairs stays 0, 1.
    EXPECT_EQ(m.I_FullScreenLayoutImage, 2);
    EXPECT_EQ(m.B_WndSeries_Slave1[0], 1);
    EXPECT_EQ(m.B_WndSeries_Slave1[1], 0);
    EXPECT_EQ(m.B_WndSeries_Slave2[0], 3);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 2);
    EXPECT_EQ(m.B_SlaveSeries[0], 0);
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
    EXPECT_EQ(m.I_LayerOrderCode, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(G_pImageWnd[kLink][0][0][i]->GetStyle() & WS_THICKFRAME) << i;
    // The images closed for the change and opened again, image 2 brought to the front last.
    const int code = G_OutputModeCode[m.B_OutputMode[0]];
    EXPECT_EQ(Occurrences([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 0); }), 1);
    EXPECT_GE(Occurrences([&](CZOL_Net& t) { t.ZOL_BringToTop(0, code, 2, 0); }), 2);

    // Cleared before the second command, which is the same one and this time leaves the layout.
    emu.ClearRecords();
    Command(kLayout4);
    EXPECT_EQ(m.I_IsFullScreenLayout(), 0);
    EXPECT_EQ(m.B_LayoutNumber, 0);
    EXPECT_EQ(m.B_FullScreen[0], 0);
    // Outside the image numbers 0 to 3, so no image counts as the full-screen one any more.
    EXPECT_EQ(m.I_FullScreenLayoutImage, 5);
    ExpectState(m, before, "after leaving");
    EXPECT_EQ(m.B_WndSeries_Slave1[1], 1);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 3);
    EXPECT_EQ(m.B_SlaveSeries[0], 0);
    for (int i = 0; i < 4; ++i) {
        W_ImageWnd* iw = G_pImageWnd[kLink][0][0][i];
        // The sizing frame returns on all four windows, closed images included, while visibility
        // follows the open state.
        EXPECT_TRUE(iw->GetStyle() & WS_THICKFRAME) << i;
        EXPECT_EQ(iw->IsWindowVisible() != 0, m.B_Image[0][i].I_IsOpen != 0) << i;
    }
}

TEST_F(SnapshotLayouts, Layout4DoesNothingWithImages0To3Closed) {
    tmodule& m = Pairs();
    // Closes every image slot of output 0, so the layout has nothing to show and the command must
    // leave both the module and the board alone.
    for (timage& im : m.B_Image[0])
        im.I_IsOpen = 0;
    Window();
    Command(kLayout4);
    EXPECT_EQ(m.I_IsFullScreenLayout(), 0);
    EXPECT_EQ(m.B_LayoutNumber, 0);
    EXPECT_TRUE(emu.Frames().empty());
}

// 32840, then 32841 (no second snapshot), then 32842 gives back the output from before 32840.
TEST_F(SnapshotLayouts, HalfSplitVariantsAndRestore) {
    tmodule& m = Pairs();
    m.B_Image[0][2].I_IsOpen = 0; // even, closed: opened by the split, hidden again by Restore
    // Marked as sent to the back, so that Restore has a mark to clear when it hides this image
    // again.
    m.B_Image[0][2].I_ToBack = 1;
    m.B_Image[0][3].I_IsOpen = 0; // odd, closed: left alone
    m.B_Image[0][1].I_ToBack = 1;
    Window();
    Hold(0);
    // Taken with images 2 and 3 closed; Restore must come back to exactly this, even after two
    // split commands.
    const auto before = StateOf(m);

    Command(kSplit13);
    EXPECT_EQ(m.I_IsSplitScreenLayout(), 1);
    // Of the two sides, 32840 sets the first and 32841 the second, never both; Restore clears
    // them.
    EXPECT_EQ(m.I_HalfSplitSide[0], 1);
    EXPECT_EQ(m.I_HalfSplitSide[1], 0);
    // Menu images 1 and 3 are indexes 0 and 2. With 32840 each shows the half of its source that
    // matches its place: left half on the left, right half on the right.
    ExpectRates(SourceOf(m.B_Image[0][0]), {0, 0, 0.5, 1}, "32840 image 1 source");
    ExpectRates(GoalOf(m.B_Image[0][0]), {0, 0, 0.5, 1}, "32840 image 1 window");
    ExpectRates(SourceOf(m.B_Image[0][2]), {0.5, 0, 1, 1}, "32840 image 3 source");
    ExpectRates(GoalOf(m.B_Image[0][2]), {0.5, 0, 1, 1}, "32840 image 3 window");
    EXPECT_EQ(m.B_Image[0][0].I_IsOpen, 1);
    EXPECT_EQ(m.B_Image[0][2].I_IsOpen, 1);
    EXPECT_EQ(m.B_Image[0][1].I_IsOpen, 0);
    EXPECT_EQ(m.B_Image[0][1].I_ToBack, 0) << "sent to the bottom before it was hidden";
    EXPECT_EQ(m.B_Image[0][0].I_IsCrop, 1);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][2]->m_IsCropWnd, 1);
    EXPECT_EQ(Occurrences([](CZOL_Net& t) { t.PLOX_BringToBottom(0, 1, 0); }), 1);

    Command(kSplit31);
    EXPECT_EQ(m.I_HalfSplitSide[0], 0);
    EXPECT_EQ(m.I_HalfSplitSide[1], 1);
    // The windows stay where they were and only the sources change over, so the left window now
    // shows the right half.
    ExpectRates(SourceOf(m.B_Image[0][0]), {0.5, 0, 1, 1}, "32841 image 1 source");
    ExpectRates(GoalOf(m.B_Image[0][0]), {0, 0, 0.5, 1}, "32841 image 1 window");
    ExpectRates(SourceOf(m.B_Image[0][2]), {0, 0, 0.5, 1}, "32841 image 3 source");
    ExpectRates(GoalOf(m.B_Image[0][2]), {0.5, 0, 1, 1}, "32841 image 3 window");

    emu.ClearRecords();
    Command(kRestore);
    EXPECT_EQ(m.I_IsSplitScreenLayout(), 0);
    EXPECT_EQ(m.I_HalfSplitSide[0] | m.I_HalfSplitSide[1], 0);
    // Had 32841 taken its own snapshot, this would give back the half split of 32840 instead of
    // the first state.
    ExpectState(m, before, "after Restore");
    EXPECT_EQ(m.B_Image[0][2].I_ToBack, 0);
    EXPECT_FALSE(G_pImageWnd[kLink][0][0][2]->IsWindowVisible());
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->m_IsCropWnd, 0);
    // Occurrences looks for an unbroken run of frames, so this also proves the order: image 2 goes
    // to the bottom first and is hidden directly after.
    EXPECT_EQ(Occurrences([&](CZOL_Net& t) {
                  t.PLOX_BringToBottom(0, 2, 0);
                  t.ZOL_HideVideo(0, 2, m.B_VideoStandard[0], 0);
              }),
              1);
    EXPECT_EQ(Occurrences([&](CZOL_Net& t) { t.ZOL_HideVideo(0, 3, m.B_VideoStandard[0], 0); }), 0)
        << "odd closed image left alone";
}

class Layout8DualMonitor : public SnapshotLayouts {};

TEST_F(Layout8DualMonitor, EvenImagesOnTheFirstModuleOddOnTheSecondAndBackAfterwards) {
    tmodule& a = Plain(3, 16);
    tmodule& b = Plain(5, 16);
    // One different image is closed on each module, so the way back cannot pass by simply opening
    // everything.
    a.B_Image[0][1].I_IsOpen = 0;
    b.B_Image[0][0].I_IsOpen = 0;
    Window();
    // Makes module 3 the current one; it must still be current after entering and after leaving.
    G_V.G_nID = 3;
    const auto beforeA = StateOf(a), beforeB = StateOf(b);
    Command(kLayout8);
    EXPECT_EQ(a.I_IsDualMonitor(), 1);
    EXPECT_EQ(b.I_IsDualMonitor(), 1);
    for (int j = 0; j < 4; ++j) {
        // While the layout is on, all four images are open on module 3 and all four are closed on
        // module 5.
        EXPECT_EQ(a.B_Image[0][j].I_IsOpen, 1) << j;
        EXPECT_EQ(b.B_Image[0][j].I_IsOpen, 0) << j;
    }
    EXPECT_EQ(G_V.G_nID, 3) << "the panel on the first module";
    Command(kLayout8);
    EXPECT_EQ(a.I_IsDualMonitor(), 0);
    EXPECT_EQ(b.I_IsDualMonitor(), 0);
    EXPECT_EQ(G_V.G_nID, 3) << "the panel on the first module";
    for (int j = 0; j < 4; ++j) {
        // Only the open states are compared; the windows are not held in this test.
        EXPECT_EQ(a.B_Image[0][j].I_IsOpen, beforeA[size_t(j)].open) << j;
        EXPECT_EQ(b.B_Image[0][j].I_IsOpen, beforeB[size_t(j)].open) << j;
    }
    // The records are not cleared between the two commands, so this covers entering and leaving
    // together.
    EXPECT_FALSE(emu.Frames().empty());
}

// With one module on the link there is no pair: nothing changes.
TEST_F(Layout8DualMonitor, OneModuleIsRefused) {
    // The same module and current id as in the pair test, but without module 5.
    tmodule& a = Plain(3, 16);
    Window();
    G_V.G_nID = 3;
    Command(kLayout8);
    EXPECT_EQ(a.I_IsDualMonitor(), 0);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(a.B_Image[0][j].I_IsOpen, 1);
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace
} // namespace screen_layouts_test::snapshot_layouts_wire_tests
