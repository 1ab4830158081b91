// Opening the image menu: a real right click, the side effects of every opening, a chosen item of
// a cascade, and a screenshot of each of the eight sub-popups.
#include <string>

#include "adjust/vga_router.h"
#include "guikit/mouse.h"
#include "image_menu_fixture.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"

namespace imagewnd_test::image_menu_open_tests {
namespace {

TEST_F(ImageMenuTest, RightClickTracksTheOstrellPopupAndRunsThePass) {
    tmodule& m = Member(0, 18, 4, 0x40);
    AnswerSignalTypes(0, 18, {8, 8, 8, 8});
    View();
    W_ImageWnd* w = Wnd(0, 1);
    w->ShowWindow(SW_SHOW);
    RECT r{};
    w->GetWindowRect(&r);
    const QPoint at((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    guikit::MousePress(w, at, Qt::RightButton);
    guikit::MouseRelease(w, at, Qt::RightButton);
    guikit::ProcessEvents();
    ASSERT_NE(w->m_pImagePopup, nullptr);
    EXPECT_EQ(w->m_pImagePopup->GetMenuItemCount(), 19u) << "Ostrell";
    EXPECT_FALSE(Grey(w->m_pImagePopup, kCmdSize4)) << "signal type 8 at 1080 lines";
    EXPECT_EQ(CountData({0x1F, 0x1F, 0x1F, 0x1F}), 1) << "one signal query";
    (void)m;
}

// The side effects: the swap pending on this image ends, the output's highlight stops, the older
// families send their OSD position, the newer ones do not.
TEST_F(ImageMenuTest, OpeningCancelsTheSwapStopsTheBlinkAndSendsTheOlderOSDPosition) {
    tmodule& m = Member(0, 9, 4);
    ShowOSD(0, 1);
    ShowOSD(0, 2);
    View();
    m.B_SwapImages[kSwapPending] = 1;
    m.B_SwapImages[kSwapSource] = 2;
    Wnd(0, 2)->m_SwapArmed = 1;
    Wnd(0, 0)->m_BlinkOn = 1;
    Open(Wnd(0, 1));
    EXPECT_EQ(m.B_SwapImages[kSwapPending], 1) << "another image's swap stays";
    EXPECT_EQ(Wnd(0, 0)->m_BlinkOn, 0);
    Open(Wnd(0, 2));
    EXPECT_EQ(m.B_SwapImages[kSwapPending], 0);
    EXPECT_EQ(m.B_SwapImages[kSwapSource], kSwapSourceNone);
    EXPECT_EQ(Wnd(0, 2)->m_SwapArmed, 0);
    EXPECT_EQ(OSDPositions(0, 1), 1);
    EXPECT_EQ(OSDPositions(0, 2), 1);
    EXPECT_EQ(m.B_WndSeries_Slave2[0], 3) << "image 2 on top of its pair";
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
}

TEST_F(ImageMenuTest, NewerFamiliesSendNoOSDPositionAndTheSelectedModuleBecomesCurrent) {
    Member(0, 17, 4);
    Member(1, 17, 4);
    View(true);
    SetCursor(LoadAppCursor(153));
    Open(Wnd(1, 3));
    EXPECT_EQ(CursorId(GetCursor()), 390u) << "the normal cursor after the pass";
    // An OSD position refresh would have placed and resent the unplaced label.
    for (const timage& im : G_Module[kLink][1].B_Image[0])
        EXPECT_EQ(im.I_LabelDirty, 0);
    EXPECT_EQ(G_V.G_nID, 1) << "the panel selects the module";
}

// Choosing "1/9" opens the "Size" cascade on the way: its WM_INITMENUPOPUP runs the pass again, then
// the command resizes the image.
TEST_F(ImageMenuTest, ChosenSizeItemRunsThroughTheCascade) {
    tmodule& m = Member(0, 16, 4);
    View();
    int passes = 0;
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        UserDialogAnswer a;
        if (r.kind == UserDialogRequest::PopupMenu) a.result = kCmdSize9, ++passes;
        return a;
    });
    const double before = m.B_Image[0][0].I_CropGoalRightRate;
    Open(Wnd(0, 0));
    EXPECT_EQ(passes, 1);
    EXPECT_NE(m.B_Image[0][0].I_CropGoalRightRate, before);
}

struct ScreenCase {
    const char* name;
    int type, subType, productMode;
    bool meter;
};

class Screens : public ImageMenuTest, public ::testing::WithParamInterface<ScreenCase> {};

TEST_P(Screens, SavesTheOpenPopup) {
    const ScreenCase& c = GetParam();
    tmodule& m = Member(0, c.type, 4, c.subType, 0x20120101);
    G_ProductMode = c.productMode;
    if (c.meter) I_MetersEnabled(m) = 1;
    m.B_Image[0][1].I_Flags |= 1;
    m.B_Image[0][1].I_AspectMode = 0x80;
    View();
    W_ImageWnd* w = Wnd(0, 1);
    if (c.meter) w->m_MeterCornerHit = 1;
    CMenu* p = Open(w, c.meter ? POINT{5, 5} : POINT{20, 20});
    ASSERT_NE(p, nullptr);
    RECT r{};
    w->GetWindowRect(&r);
    const std::string path = guikit::SavePopupScreenshot(p, w, QPoint(r.left + 10, r.top + 10),
                                                         std::string("image_menu_") + c.name);
    EXPECT_FALSE(path.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Eight, Screens,
    ::testing::Values(ScreenCase{"all", 16, 0, 0, false}, ScreenCase{"cekmeter", 15, 0, 0, true},
                      ScreenCase{"zol8000", 17, 0, 0, false}, ScreenCase{"ostrell", 18, 0xC0, 0, false},
                      ScreenCase{"ruv8001", 20, 0, 0, false}, ScreenCase{"brennic_shs", 17, 'x', 3, false},
                      ScreenCase{"brennic_hss", 17, 'y', 3, false}, ScreenCase{"halvard", 17, 0, 2, false}),
    [](const ::testing::TestParamInfo<ScreenCase>& i) { return std::string(i.param.name); });

// Under the router layout the menu of an image resets the router panel's fade bar: off while both
// router windows are one pair, else the level of the top window (32 for image 0 or 1, 0 for 2 or 3).
TEST_F(ImageMenuTest, OpeningResetsTheRouterFader) {
    tmodule& m = Member(0, 9, 4);
    W_ControlWnd& w = View();
    w.m_bStartingUp = 0;
    G_pControlWnd->SendMessage(WM_COMMAND, 32847, 0); // Layout 5 (Vga Router)
    guikit::ProcessEvents();
    ASSERT_NE(m.m_pVGARouterDlg, nullptr);
    D_VGARouter& r = *m.m_pVGARouterDlg;
    CScrollBar* bar = r.Control<CScrollBar>(D_VGARouter::IDC_FADE);
    auto moveBar = [&](int level) {
        bar->SetScrollPos(level);
        r.OnHScroll(SB_THUMBPOSITION, UINT(level), bar);
    };
    moveBar(10);
    ASSERT_EQ(m.I_FadeLevel, 10);
    Open(Wnd(0, 2));
    EXPECT_EQ(bar->GetScrollPos(), 32) << "top image 0";
    EXPECT_EQ(m.I_FadeLevel, 32);
    EXPECT_EQ(r.GetDlgItemText(D_VGARouter::IDC_FADE_NUMBER), "32");
    guikit::Click(&r, D_VGARouter::IDC_SWAP);
    moveBar(10);
    Open(Wnd(0, 0));
    EXPECT_EQ(bar->GetScrollPos(), 0) << "top image 2";
    guikit::Click(&r, D_VGARouter::IDC_SOURCE_LAST); // Video 2 under image 2: one pair
    r.EnableDlgItem(D_VGARouter::IDC_FADE, TRUE);
    Open(Wnd(0, 3));
    EXPECT_FALSE(bar->IsWindowEnabled());
    m.m_pVGARouterDlg = nullptr;
    r.DestroyWindow();
    delete &r;
}

} // namespace
} // namespace imagewnd_test::image_menu_open_tests
