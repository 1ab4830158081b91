// Crop mode: Quick Crop on the canvas, the crop dialog's answers, and Restore on the wire.
#include <string>

#include "crop_swap_fixture.h"
#include "guikit/mouse.h"
#include "imagewnd/crop/crop_support.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/image_geometry.h"
#include "optionpanel/option_panel.h"
#include "platform/dialog.h"
#include "platform/user_dialogs.h"

namespace imagewnd_test::crop_mode_wire_tests {
namespace {

// Send delivers these as WM_COMMAND through SendMessage, so the handler has finished by the time
// Send returns. kCropBox is also what the faked popup menu answers in CropImageFromTheImageMenu.
constexpr UINT kQuickCrop = 32835, kCropBox = 32887, kRestore = 32888;

// Corners strictly inside, either way round; a shared edge or a cross without a corner inside is no
// overlap.
struct CornerCase {
    // Becomes the test's name suffix, so it must be unique in the table and made of letters and
    // digits only.
    const char* name;
    RECT a, p;
    bool overlap;
};

class CornerOverlap : public ::testing::TestWithParam<CornerCase> {};

TEST_P(CornerOverlap, CountsOnlyCornersStrictlyInside) {
    const CornerCase& c = GetParam();
    // Both orders are needed. In "Contained" the corners of {10, 10, 20, 20} lie inside the large
    // rectangle, but no corner of the large one lies inside the small one, so a test that looked
    // at one rectangle's corners only would pass one line and fail the other.
    EXPECT_EQ(RectsOverlapByCorner(c.a, c.p), c.overlap);
    EXPECT_EQ(RectsOverlapByCorner(c.p, c.a), c.overlap);
}

// "Cross" is the telling row: the two bars share the square from 40 to 60, yet (0, 40) has an x
// outside 40..60 and (40, 0) a y outside 40..60, and the other corners fail likewise. In
// "CornerOnEdge" the corner (50, 100) has y equal to the bottom edge, which is not strictly
// inside.
INSTANTIATE_TEST_SUITE_P(
    Table, CornerOverlap,
    ::testing::Values(CornerCase{"CornerInside", {0, 0, 100, 100}, {90, 90, 200, 200}, true},
                      CornerCase{"Contained", {0, 0, 100, 100}, {10, 10, 20, 20}, true},
                      CornerCase{"SharedEdge", {0, 0, 100, 100}, {100, 0, 200, 100}, false},
                      CornerCase{"CornerOnEdge", {0, 0, 100, 100}, {50, 100, 150, 200}, false},
                      CornerCase{"Cross", {0, 40, 100, 60}, {40, 0, 60, 100}, false},
                      CornerCase{"Apart", {0, 0, 10, 10}, {20, 20, 30, 30}, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The helpers here work in screen coordinates, unlike CropSwap::Rect, which converts to the
// parent's client area. Rectangles from the two must not be compared with each other.
class QuickCrop : public CropSwap {
  protected:
    // The panel placed with its top-left corner `at` (screen) and the size it has.
    static void PlacePanel(POINT at) {
        D_Option& p = *G_pControlWnd->m_pOption;
        RECT r{};
        p.GetWindowRect(&r);
        // MoveWindow takes a width and a height, so both are derived from the current rectangle to
        // leave the panel's size alone.
        p.MoveWindow(at.x, at.y, r.right - r.left, r.bottom - r.top, TRUE);
        guikit::ProcessEvents();
    }
    static RECT PanelRect() {
        RECT r{};
        G_pControlWnd->m_pOption->GetWindowRect(&r);
        return r;
    }
    static RECT ScreenRect(CWnd* w) {
        RECT r{};
        w->GetWindowRect(&r);
        return r;
    }
};

// Window 2 starts in crop mode and the panel lies over window 1, so one command has to end the old
// mode, start the new one and clear the panel out of the way.
TEST_F(QuickCrop, EntersCropModeEndsItOnTheOthersAndMovesThePanelAside) {
    tmodule& m = Member(0, 17);
    View();
    W_ImageWnd* other = Wnd(0, 2);
    other->m_IsCropMode = other->m_ismoveimage = other->m_IsCropWnd = 1;
    // The value 3 has bits 0 and 1 set, which tells clearing one bit (3 becomes 2) from zeroing
    // the whole field.
    m.B_Image[0][2].I_IsCrop = 3;
    m.B_QuickCropMode = 1;
    const RECT a = ScreenRect(Wnd(0, 1));
    // Ten pixels in from the window's corner puts the panel's own top-left corner strictly inside,
    // which is the overlap that makes the panel move.
    PlacePanel(POINT{a.left + 10, a.top + 10});
    Send(Wnd(0, 1), kQuickCrop);
    EXPECT_EQ(other->m_IsCropMode, 0);
    EXPECT_EQ(other->m_ismoveimage, 0);
    EXPECT_EQ(other->m_IsCropWnd, 0);
    EXPECT_EQ(m.B_Image[0][2].I_IsCrop, 2) << "bit 0 cleared";
    W_ImageWnd* w = Wnd(0, 1);
    EXPECT_EQ(w->m_IsCropMode, 1);
    EXPECT_EQ(w->m_IsCropWnd, 1);
    EXPECT_EQ(m.B_QuickCropMode, 1);
    EXPECT_EQ(m.B_Image[0][1].I_IsCrop, 1);
    const RECT main = ScreenRect(G_pControlWnd), p = PanelRect();
    // The right edge of a window rectangle is exclusive, so main.right is already the first column
    // outside the main window and the added 1 leaves one column free between the two.
    EXPECT_EQ(p.left, main.right + 1);
    EXPECT_EQ(p.top, main.top);
    // View cleared the board's records as its last step, so whatever is found here could only come
    // from the command.
    EXPECT_TRUE(Settled(emu).empty()) << "nothing is sent";
    w->Redraw();
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(G_pControlWnd, "image_wnd_cropping");
}

TEST_F(QuickCrop, BehindTheGroupRaisesTheWindowOnTheCanvasOnly) {
    Member(0, 16);
    View();
    G_GroupLayoutFullScreen[kGroup] = 1;
    // Window 3 is put on top first and the ASSERT confirms it; otherwise image 1 could be on top
    // already and the check after the command would prove nothing.
    Wnd(0, 3)->BringWindowToTop();
    ASSERT_EQ(controlwnd_test::TopImageOf(G_pControlWnd, kLink, 0), 3);
    // Drops any traffic from the stacking step above, so the empty check at the end covers the
    // command alone.
    emu.ClearRecords();
    Send(Wnd(0, 1), kQuickCrop);
    EXPECT_EQ(controlwnd_test::TopImageOf(G_pControlWnd, kLink, 0), 1);
    EXPECT_TRUE(Settled(emu).empty());
}

TEST_F(QuickCrop, PanelSharingOnlyAnEdgeStays) {
    Member(0, 17);
    View();
    const RECT a = ScreenRect(Wnd(0, 1));
    // The panel's left edge equals the window's exclusive right edge, so the rectangles touch
    // without a corner strictly inside.
    PlacePanel(POINT{a.right, a.top});
    // Read back after the placement, so the comparison uses the position the panel really took and
    // not the one asked for.
    const RECT before = PanelRect();
    Send(Wnd(0, 1), kQuickCrop);
    EXPECT_EQ(Edges(PanelRect()), Edges(before));
    EXPECT_EQ(Wnd(0, 1)->m_IsCropMode, 1);
}

// The overlapping panel and the other window in crop mode are both there as bait: the command
// would change each of them if it went past its check of image 1's crop flag.
TEST_F(QuickCrop, OnACroppedImageNothingHappens) {
    tmodule& m = Member(0, 17);
    View();
    m.B_Image[0][1].I_IsCrop = 1;
    W_ImageWnd* other = Wnd(0, 2);
    other->m_IsCropMode = other->m_IsCropWnd = 1;
    m.B_Image[0][2].I_IsCrop = 1;
    const RECT a = ScreenRect(Wnd(0, 1));
    PlacePanel(POINT{a.left + 10, a.top + 10});
    const RECT before = PanelRect();
    Send(Wnd(0, 1), kQuickCrop);
    EXPECT_EQ(Edges(PanelRect()), Edges(before)) << "not even the panel moves";
    EXPECT_EQ(other->m_IsCropMode, 1);
    EXPECT_EQ(m.B_Image[0][2].I_IsCrop, 1);
    EXPECT_EQ(Wnd(0, 1)->m_IsCropMode, 0);
    EXPECT_EQ(m.B_QuickCropMode, 0);
}

// The crop dialog, run for real outside product mode 3: OK after an arrow click sends the crop, ends
// crop mode and marks the image cropped; Cancel keeps every flag; the panel is refreshed either way.
// Product mode 3 still records the call (its dialog form comes later) and takes its answer.
struct DialogCase {
    const char* name;
    int answer, productMode;
    // True when the answer must end crop mode. Outside product mode 3 it also means that the left
    // crop rate moves by one step and two crop commands are sent.
    bool left;
    // The expected I_IsCrop afterwards, kept apart from `left` because the product mode 3 row ends
    // crop mode and still leaves it 0.
    int isCrop;
};

class CropDialog : public CropSwap, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(CropDialog, EndsCropModeOnOkOnly) {
    const DialogCase& c = GetParam();
    tmodule& m = Member(0, 17);
    View();
    G_ProductMode = c.productMode;
    // These point at the link and module that Member and Wnd use. The failure text in the observer
    // prints them, so a dialog working on another target can be recognised.
    G_V.G_nCom = kLink;
    G_V.G_nID = 0;
    G_V.G_nSID = 0;
    W_ImageWnd* w = Wnd(0, 1);
    w->m_IsCropMode = w->m_IsCropWnd = w->m_BlinkOn = 1;
    m.B_QuickCropMode = 1;
    timage& im = m.B_Image[0][1];
    im.I_IsCrop = 0;
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
    // Taken before the dialog runs, because the step below is computed from the window as it was
    // when the arrow was clicked, and an accepted crop may move that window.
    const std::vector<double> goal = Goal(im);
    int opened = 0;
    {
        // The command blocks in Send while the dialog is modal, so all clicks have to be made from
        // this observer, which runs while the dialog is open.
        CDialog::SetModalObserver([&](CDialog& d) {
            ++opened;
            EXPECT_EQ(d.GetTemplateId(), 294u);
            // L plus: one step, sent at once (product mode 3: the dialog closed as it opened)
            if (c.answer == IDOK && c.productMode != 3) guikit::Click(&d, 2241);
            guikit::Click(&d, c.answer);
            if (d.IsWindowVisible()) {
                ADD_FAILURE() << "the dialog stayed open " << G_V.G_nCom << " " << G_V.G_nID << " "
                              << G_V.G_nSID << d.GetDlgItemText(1105) << "|" << d.GetDlgItemText(1341) << "|"
                              << d.GetDlgItemText(1106) << "|" << d.GetDlgItemText(1342);
                // Reached only if the answer did not close the dialog. Ending it here turns a hang
                // in the modal loop into an ordinary test failure.
                d.EndDialog(IDCANCEL);
            }
        });
    }
    // Comes directly before the command, so that PanelRefreshed at the end speaks for this command
    // and not for the setup.
    StalePanel();
    Send(w, kCropBox);
    // The observer holds references to locals of this test, so it has to be removed before they go
    // out of scope.
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, 1);
    if (c.productMode == 3) {
        EXPECT_EQ(CountData({0x00, 0x01}), 0) << "nothing changed, nothing sent";
    } else {
        // One step is 16 output pixels of the window at its scale.
        RECT r{};
        RateToRect(goal[0], goal[1], goal[2], goal[3], 1920, 1080, &r);
        // Integer division, so the step is a whole number of input pixels. A window 960 output
        // pixels wide gives 30720 / 960 = 32, a rate of 32 / 1920; one 900 wide gives 34.13, cut
        // to 34.
        const int step = 1920 * 16 / (r.right - r.left);
        const int crops = CountData({0x00, 0x01});
        EXPECT_EQ(crops, c.left ? 2 : 0) << "the arrow's apply and OK's";
        EXPECT_EQ(im.I_CropSourceLeftRate, c.left ? step / 1920.0 : 0.0);
        if (!c.left) {
            EXPECT_EQ(Goal(im), goal);
        }
    }
    // The four flags start at 1 and move together: all drop to 0 when the mode ends, and all stay
    // 1 on Cancel.
    const int kept = c.left ? 0 : 1;
    EXPECT_EQ(w->m_IsCropMode, kept);
    EXPECT_EQ(w->m_IsCropWnd, kept);
    EXPECT_EQ(w->m_BlinkOn, kept);
    EXPECT_EQ(m.B_QuickCropMode, kept);
    EXPECT_EQ(im.I_IsCrop, c.isCrop);
    EXPECT_TRUE(PanelRefreshed());
    if (c.left && c.productMode == 0) {
        w->Redraw();
        guikit::ProcessEvents(20);
        guikit::SaveScreenshot(G_pControlWnd, "image_wnd_cropped");
    }
}

INSTANTIATE_TEST_SUITE_P(Table, CropDialog,
                         ::testing::Values(DialogCase{"Ok", IDOK, 0, true, 1},
                                           DialogCase{"Cancel", IDCANCEL, 0, false, 0},
                                           DialogCase{"OkInProductMode3", IDOK, 3, true, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

// As an operator does it: a right click on a ZOL-8000 image and "Crop Image" from its menu, the
// dialog shown, one step of L and OK: the crop is sent, the window follows it, the image is marked
// cropped. (The RUV-8001's menu has no crop item.)
TEST_F(CropSwap, CropImageFromTheImageMenu) {
    tmodule& m = Member(0, 17);
    View();
    G_V.G_nCom = kLink;
    G_V.G_nID = 0;
    G_V.G_nSID = 0;
    timage& im = m.B_Image[0][1];
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 1;
    W_ImageWnd* w = Wnd(0, 1);
    w->ShowWindow(SW_SHOW);
    // In the parent's client coordinates, to be compared with a second Rect at the end. The r used
    // for the mouse below is in screen coordinates.
    const RECT before = Rect(w);
    int popups = 0;
    // Stands in for the user: a popup menu returns the crop item's command id as the chosen entry,
    // and other requests get IDOK. Adding the comparison's result counts popup menus only.
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        UserDialogAnswer a;
        popups += r.kind == UserDialogRequest::PopupMenu;
        a.result = r.kind == UserDialogRequest::PopupMenu ? int(kCropBox) : IDOK;
        return a;
    });
    int opened = 0;
    CDialog::SetModalObserver([&](CDialog& d) {
        ++opened;
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "setting_crop_size_from_the_image_menu");
        guikit::Click(&d, 2241);
        guikit::Click(&d, IDOK);
    });
    RECT r{};
    w->GetWindowRect(&r);
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    guikit::MousePress(w, at, Qt::RightButton);
    guikit::MouseRelease(w, at, Qt::RightButton);
    // The crop command may arrive only after the mouse release has been handled, so the test
    // waits, for a limited time, until the observer has seen the dialog.
    guikit::WaitFor([&] { return opened > 0; }, 1000);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(popups, 1);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(CountData({0x00, 0x01}), 2) << "the arrow's apply and OK's";
    EXPECT_GT(im.I_CropSourceLeftRate, 0);
    EXPECT_GT(Rect(w).left, before.left) << "the window follows the crop";
    EXPECT_EQ(im.I_IsCrop & 1, 1);
}

// Adds nothing to CropSwap; it only gives the Restore tests a suite name of their own.
class Restore : public CropSwap {};

TEST_F(Restore, Type17SendsTheWholeInputAsItsCrop) {
    tmodule& m = Member(0, 17);
    View();
    timage& im = m.B_Image[0][1];
    // Bit 0 plus a bit of the high byte. Restore clears bit 0 only, leaving 0x100, and the crop
    // command then carries that value's low byte, which is 0.
    im.I_IsCrop = 0x101;
    im.I_CropSourceLeftRate = 0.2;
    im.I_CropSourceTopRate = 0.1;
    Wnd(0, 1)->m_IsCropMode = Wnd(0, 1)->m_ismoveimage = 1;
    Send(Wnd(0, 1), kRestore);
    EXPECT_EQ(im.I_IsCrop, 0x100);
    EXPECT_EQ((std::vector<double>{im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                                   im.I_CropSourceBottomRate}),
              (std::vector<double>{0, 0, 1, 1}));
    // Count builds the expected frame with the same network call and looks for it among the frames
    // received, so the arguments are checked byte for byte.
    EXPECT_EQ(Count([](CZOL_Net& t) {
                  t.ZOL_8000_Crop(0, 1, RECT{0, 0, 1920, 1080}, 0);
              }),
              1)
        << "the low byte of I_IsCrop";
    EXPECT_EQ(Wnd(0, 1)->m_IsCropMode, 0);
    EXPECT_EQ(Wnd(0, 1)->m_ismoveimage, 0);
}

TEST_F(Restore, Type16SendsNoCropButReappliesTheGeometry) {
    tmodule& m = Member(0, 16);
    View();
    timage& im = m.B_Image[0][1];
    im.I_IsCrop = 1;
    // Only the stored rates change here; the window stays where it was until Restore applies them,
    // which is what the comparison of `before` and `after` detects.
    im.I_CropGoalLeftRate = 0.5;
    im.I_CropGoalRightRate = 0.8;
    const RECT before = Rect(Wnd(0, 1));
    Send(Wnd(0, 1), kRestore);
    EXPECT_EQ(im.I_IsCrop, 0);
    twin.m_Style[0] = 17; // the frame a crop command would have made
    // Count returns -1 when the call makes no frame at all, so a result of 0 needs a real crop
    // frame to search for. That is why the twin's type is switched for this one line and then put
    // back.
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_8000_Crop(0, 1, RECT{0, 0, 1920, 1080}, 0); }), 0);
    twin.m_Style[0] = 16;
    const RECT after = Rect(Wnd(0, 1));
    EXPECT_NE(after.left, before.left) << "the window follows its rates again";
    RECT client{};
    G_pControlWnd->GetClientRect(&client);
    EXPECT_NEAR(after.left, im.I_CropGoalLeftRate * client.right, 3.0);
}

TEST_F(Restore, BrennicResetsTheKeyingBlockOverTheWholeCanvas) {
    tmodule& m = Member(0, 17, 4, 'y');
    View();
    G_ProductMode = 3;
    // The command goes to image 1, but the keying block that is reset belongs to image 0.
    timage& first = m.B_Image[0][0];
    first.I_ROI.on = 1;
    // Nine distinct marks, 1000 to 1008, show which words Restore rewrites and which it leaves
    // alone.
    for (int i = 0; i < 9; ++i)
        first.I_ROI.SetWord(i, static_cast<WORD>(1000 + i));
    m.B_Image[0][1].I_AspectMode = 0x81;
    Send(Wnd(0, 1), kRestore);
    EXPECT_EQ(m.B_Image[0][1].I_AspectMode, 0x01) << "the aspect lock cleared";
    // The 19 bytes as the board received them: the switch, eight rates low byte first, the last two bytes.
    std::vector<uint8_t> block;
    Settled(emu);
    // A later match overwrites an earlier one, so the last such frame is kept. The size check
    // comes first because bytes 2 to 20 are copied.
    for (const auto& f : emu.Frames())
        if (f.data.size() >= 21 && f.data[1] == 38) block.assign(f.data.begin() + 2, f.data.begin() + 21);
    ASSERT_EQ(block.size(), 19u);
    EXPECT_EQ(block[0], 0);
    std::vector<int> words;
    // Byte 0 is the switch, so word i starts at byte 1 + 2 * i. The bytes 0x10, 0x27 give 16 + 39
    // * 256 = 10000.
    for (int i = 0; i < 9; ++i)
        words.push_back(block[1 + 2 * i] | (block[2 + 2 * i] << 8));
    // Two rectangles from 0 to 10000 take up the first eight words, while the ninth still holds
    // its mark, 1000 + 8.
    EXPECT_EQ(words, (std::vector<int>{0, 0, 10000, 10000, 0, 0, 10000, 10000, 1008}));
    EXPECT_EQ(Goal(first), (std::vector<double>{0, 0, 1, 1}));
    const RECT& c = m.B_CanvasRect[0];
    EXPECT_EQ(Edges(Rect(Wnd(0, 1))),
              (std::vector<LONG>{0, 0, c.right - c.left - G_LeftOffset - G_RightOffset,
                                 c.bottom - c.top - G_TopOffset - G_FrameHeight}));
    EXPECT_FALSE(Wnd(0, 0)->GetStyle() & WS_THICKFRAME) << "image 0 frameless";
}

TEST_F(Restore, BehindTheGroupShowsTheMembersByProductMode) {
    Member(0, 17);
    tmodule& b = Member(1, 17);
    // The order becomes 3, 0, 1, 2, so the third entry is image 1, the one that product mode 1 has
    // to hide.
    b.B_LayerOrder[0] = 3;
    b.B_LayerOrder[1] = 0;
    b.B_LayerOrder[2] = 1;
    b.B_LayerOrder[3] = 2;
    b.B_FullScreen[0] = 1;
    b.B_FullScreenImage[0] = 3;
    b.B_Image[0][3].I_IsFullScreen = 1;
    b.B_Image[0][2].I_IsOpen = 0;
    View(true);
    G_ProductMode = 1;
    G_GroupLayoutFullScreen[kGroup] = 1;
    // Hidden up front, so that a window found visible later was shown by the command.
    for (int i = 0; i < 4; ++i)
        Wnd(1, i)->ShowWindow(SW_HIDE);
    Wnd(0, 1)->m_IsCropMode = 1;
    // Sent to a window of module 0 while the checks look at module 1: behind the group, Restore
    // acts on the other members too.
    Send(Wnd(0, 1), kRestore);
    EXPECT_TRUE(Wnd(1, 0)->IsWindowVisible());
    EXPECT_FALSE(Wnd(1, 1)->IsWindowVisible()) << "mode 1 hides the third entry of the layer list";
    EXPECT_FALSE(Wnd(1, 2)->IsWindowVisible()) << "closed";
    EXPECT_TRUE(Wnd(1, 3)->IsWindowVisible());
    // The full-screen image goes down its layer list, and the member is restacked on the module.
    EXPECT_NE(b.B_LayerOrder[0], 3);
    // The arguments are read after the command, so the expected frame names the image that is now
    // first in the list.
    EXPECT_GE(Count([&](CZOL_Net& t) { t.ZOL_BringToTop(1, StackModeCode(b, 0), b.B_LayerOrder[0], 0); }), 1);
}

} // namespace
} // namespace imagewnd_test::crop_mode_wire_tests
