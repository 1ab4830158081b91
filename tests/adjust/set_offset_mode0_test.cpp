// The Set offset dialog's offset mode as the Parameter dialog creates it: modeless, without parent,
// on the current module.
#include "adjust/set_offset.h"
#include "adjustment_fixture.h"

namespace adjust_test::set_offset_mode0_tests {
namespace {

using SO = D_SetOffset;

// Fixture for the modeless dialog. A test sets up its module first, then calls Open, works the
// bars and ends with Close, so the dialog finds the module's state already in place.
class OffsetMode : public AdjustmentTest {
  protected:
    // A window placement of the kind ApplyGeometry sends for family 13.
    static void Place(CZOL_Net& t) {
        BYTE pair[2] = {};
        // Images 0 and 1 are placed in turn, which gives the two frames expected when both are
        // open.
        for (int image : {0, 1})
            t.Tessel_Set_VideoPos(kID, image, 0, 0, 0, 0, 100, 100, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, POINT{},
                                  POINT{}, 0, pair);
    }
    // Clearing the frames comes last, after the window is shown and its events have run, so that
    // later checks see only what the test itself caused. The caller owns the dialog and has to
    // hand it to Close.
    std::unique_ptr<SO> Open() {
        auto d = std::make_unique<SO>(nullptr, 0);
        EXPECT_TRUE(d->Create(SO::IDD));
        d->ShowWindow(SW_SHOW);
        guikit::ProcessEvents(20);
        ClearFrames();
        return d;
    }
    // The events run between the click and DestroyWindow, so that the button's work is done while
    // the window still exists. The object itself lives on until the caller's pointer goes.
    static void Close(std::unique_ptr<SO>& d, int button) {
        guikit::Click(d.get(), button);
        guikit::ProcessEvents(20);
        d->DestroyWindow();
    }
};

TEST_F(OffsetMode, AnOffsetPlacesEveryOpenImageAgainAndCancelRestoresIt) {
    tmodule& m = Module({13, 0, 0, 0x20120101, 2});
    m.B_CanvasRect[0] = RECT{0, 0, 816, 465};
    auto d = Open();
    EXPECT_EQ(Range(*d, SO::kBar[SO::kRowHStart]), (std::pair{-30, 500}));
    EXPECT_EQ(Range(*d, SO::kBar[SO::kRowHeight]), (std::pair{-30, 128}));
    EXPECT_FALSE(Enabled(*d, SO::kBar[SO::kRowHTotal])) << "the active start row is family 15's";
    EXPECT_FALSE(d->GetDlgItem(SO::IDC_GAIN_BAR)->IsWindowVisible());
    guikit::SaveScreenshot(d.get(), "set_offset_offset_mode");
    ClickArrow(*d, SO::kBar[SO::kRowHStart]);
    EXPECT_EQ(m.B_InputOffset[0][0], 1);
    const auto placed = FramesOfKinds([](CZOL_Net& t) { Place(t); }).first;
    EXPECT_EQ(placed.size(), 2u) << "each open image once";
    Close(d, IDCANCEL);
    EXPECT_EQ(m.B_InputOffset[0][0], 0);
    // The count is two again and not four: Cancel sends its own placement for each image.
    const auto again = FramesOfKinds([](CZOL_Net& t) { Place(t); }).first;
    EXPECT_EQ(again.size(), 2u);
}

TEST_F(OffsetMode, Family15MovesXByTwoAndSendsTheActiveStart) {
    tmodule& m = Module({15, 0, 0, 0x20120101, 1});
    auto d = Open();
    EXPECT_EQ(Range(*d, SO::kBar[SO::kRowHTotal]), (std::pair{-74, 28}));
    EXPECT_EQ(Range(*d, SO::IDC_Y_BAR), (std::pair{-28, 63}));
    ClickArrow(*d, SO::kBar[SO::kRowHTotal]);
    // One arrow click moves x from 0 to 2, and the frame below carries that 2 with y still 0.
    EXPECT_EQ(m.B_ActiveStartX, 2);
    ExpectFrames([](CZOL_Net& t) { t.PLOX_Ali_ActiveStart(kID, 2, 0); });
    Close(d, IDOK);
    EXPECT_EQ(m.B_ActiveStartX, 2);
}

TEST_F(OffsetMode, PloxFamiliesReachFurtherAndNoOpenImageDisablesTheRows) {
    tmodule& m = Module({8, 0, 0, 0x20120101, 1});
    // The image is closed before Open, so the dialog finds none open. The width bar still gets its
    // range.
    m.B_Image[0][0].I_IsOpen = 0;
    auto d = Open();
    EXPECT_EQ(Range(*d, SO::kBar[SO::kRowWidth]), (std::pair{-500, 38}));
    EXPECT_FALSE(Enabled(*d, SO::kBar[SO::kRowHStart]));
    Close(d, IDCANCEL);
}

} // namespace
} // namespace adjust_test::set_offset_mode0_tests
