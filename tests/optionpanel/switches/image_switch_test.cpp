// The image window switches: closing and opening images of the current output on the module and on
// the canvas, at the emulator.
#include "adjust/image_adjustment.h"
#include "controlwnd/swap_state.h"
#include "controlwnd/trace_capture.h"
#include "image_switch_fixture.h"

namespace optionpanel_test::image_switch_tests {
namespace {

using D = D_Option;

class ImageSwitches : public ImageSwitchTest {
  protected:
    D_Option& Press(int n) {
        D_Option& p = m_panel ? *m_panel : Make();
        ClearFrames();
        EXPECT_TRUE(p.GetDlgItem(D::WindowSwitchId(n))->IsWindowEnabled()) << "switch " << n;
        guikit::Click(&p, D::WindowSwitchId(n));
        guikit::ProcessEvents(20);
        return p;
    }
};

// "Adjustment" runs Image Adjustment on the panel over the current output: a slider step reaches the
// module, Cancel sends back what the dialog found.
TEST_F(ImageSwitches, AdjustmentRunsTheImageAdjustmentOnTheCurrentOutput) {
    tmodule& m = Module(0, 8, 4);
    m.B_Image[0][0].I_Adjust[6] = 40; // hue
    D_Option& p = Make();
    bool ran = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        auto* adjustment = dynamic_cast<D_ImageAdjustment*>(&d);
        ASSERT_NE(adjustment, nullptr);
        EXPECT_EQ(d.GetParent(), &p);
        ran = true;
        ClearFrames();
        auto* hue = d.Control<CScrollBar>(D_ImageAdjustment::kSlider[D_ImageAdjustment::kHue]);
        d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_LINERIGHT, 0), LPARAM(hue->GetSafeHwnd()));
        ExpectFramesOfKind([&](CZOL_Net& t) { t.PLOX_Adjustment(0, 0, 3, 41); });
        guikit::Click(&d, IDCANCEL);
    });
    ClearFrames();
    p.SendMessage(WM_COMMAND, MAKEWPARAM(D::kAdjustment, BN_CLICKED), 0);
    CDialog::SetModalObserver(nullptr);
    ASSERT_TRUE(ran);
    ExpectFramesOfKind([&](CZOL_Net& t) {
        for (int j = 0; j < 4; ++j) {
            const timage& im = m.B_Image[0][j];
            const int values[5] = {im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1], im.I_Adjust[6],
                                   im.I_Adjust[7]};
            for (int reg = 0; reg <= (j % 2 ? 4 : 3); ++reg)
                t.PLOX_Adjustment(0, j, reg, values[reg]);
        }
    });
    EXPECT_EQ(m.B_Image[0][0].I_Adjust[6], 40);
}

// Family 17: image 1 comes to the top of the module (BringToTop (2)) while it is still open, then
// its hardware window is hidden; its rates are parked at one pixel column.
TEST_F(ImageSwitches, ClosingImage1OfAType17RaisesItThenHidesIt) {
    tmodule& m = Module(0, 17, 4);
    m.B_WndTop_ZOL4x[0] = 1;
    D_Option& p = Press(1);
    ExpectFrames([&](CZOL_Net& t) {
        t.ZOL_BringToTop(0, code, 0, 0);
        t.ZOL_HideVideo(0, 0, 0, 0);
    });
    EXPECT_EQ(m.B_Image[0][0].I_IsOpen, 0);
    EXPECT_EQ(Rates(m.B_Image[0][0]), (std::vector<double>{0, 0, 2.0 / kW, 1.0 / kH}));
    EXPECT_FALSE(Wnd(0, 0)->IsWindowVisible());
    EXPECT_TRUE(Wnd(0, 1)->IsWindowVisible());
    EXPECT_EQ(p.IsDlgButtonChecked(D::WindowSwitchId(1)), 0u);
    EXPECT_EQ(m.I_FadeLevel, 32);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "image_switch_closed_1").empty());
}

// Where a closed image's rates are left, by family, kind byte, sub-type and firmware date.
struct ParkCase {
    const char* name;
    int type, boardClass, subType;
    DWORD bios;
    std::vector<double> rates; // empty: unchanged
};
class ParkedRates : public ImageSwitches, public ::testing::WithParamInterface<ParkCase> {};

TEST_P(ParkedRates, ByFamily) {
    const ParkCase& c = GetParam();
    tmodule& m = Module(0, c.type, 2, c.subType, c.bios);
    m.B_BoardClass = static_cast<BYTE>(c.boardClass);
    const std::vector<double> before = Rates(m.B_Image[0][0]);
    Press(1);
    EXPECT_EQ(m.B_Image[0][0].I_IsOpen, 0);
    EXPECT_EQ(Rates(m.B_Image[0][0]), c.rates.empty() ? before : c.rates);
    ExpectFramesOfKind([&](CZOL_Net& t) { t.ZOL_HideVideo(0, 0, 0, 0); });
}

const double kPixelW = 2.0 / kW, kPixelH = 1.0 / kH;
INSTANTIATE_TEST_SUITE_P(
    Families, ParkedRates,
    ::testing::Values(ParkCase{"Family3Kind2", 3, 2, 0, 0x20120101, {0, 0, 0, 0}},
                      ParkCase{"Family3OtherKind", 3, 1, 0, 0x20120101, {}},
                      ParkCase{"Family8Kind2", 8, 2, 0, 0x20120101, {0, 0, 0, kPixelH}},
                      ParkCase{"Family13Kind2", 13, 2, 0, 0x20120101, {0, 0, kPixelW, kPixelH}},
                      ParkCase{"Family15", 15, 0, 0, 0x20120101, {0, 0, kPixelW, kPixelH}},
                      ParkCase{"Family16", 16, 0, 0, 0x20120101, {}},
                      ParkCase{"Type18", 18, 0, 0x80, 0x20120101, {0, 0, kPixelW, kPixelH}},
                      ParkCase{"Halvard4HUpTo20130610", 17, 0, 64, 0x20130610, {0, 0, kPixelW, kPixelH}},
                      ParkCase{"Halvard4HAfter20130610", 17, 0, 64, 0x20130611, {}},
                      ParkCase{"Halvard2H2UAfter20130610", 17, 0, 65, 0x20130611, {}},
                      ParkCase{
                          "Type17OtherSubTypeAfter20130610", 17, 0, 3, 0x20130611, {0, 0, kPixelW, kPixelH}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// Opening gives the quarter-size default, except on a Halvard 4H after 2013-06-10, which keeps the
// stored rates; either way the window is shown and placed from them on the module.
class OpenedRates : public ImageSwitches, public ::testing::WithParamInterface<DWORD> {};

TEST_P(OpenedRates, QuarterDefaultUnlessTheHalvard4HKeepsItsRates) {
    tmodule& m = Module(0, 17, 2, 64, GetParam());
    m.B_Image[0][1].I_IsOpen = 0;
    Wnd(0, 1)->ShowWindow(SW_HIDE);
    const std::vector<double> stored = Rates(m.B_Image[0][1]);
    Press(2);
    EXPECT_EQ(m.B_Image[0][1].I_IsOpen, 1);
    EXPECT_TRUE(Wnd(0, 1)->IsWindowVisible());
    const std::vector<double> expected =
        GetParam() > 0x20130610u ? stored : std::vector<double>{0, 0, 0.25, 0.25};
    const std::vector<double> now = Rates(m.B_Image[0][1]);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(now[k], expected[k], 0.02) << k;
    EXPECT_FALSE(emu.Frames().empty()) << "the placement was sent";
}

INSTANTIATE_TEST_SUITE_P(Dates, OpenedRates, ::testing::Values(0x20130610u, 0x20130611u), [](const auto& tc) {
    return tc.param > 0x20130610u ? "After20130610" : "UpTo20130610";
});

// Opening an image still flagged full screen takes it back into full screen instead of placing the
// window: the flag is cleared and the stored state applied with the raise, under the main window's
// reset flag (seen when the device's full-screen command goes out).
TEST_F(ImageSwitches, OpeningAFullScreenImageReappliesItsFullScreen) {
    tmodule& m = Module(0, 17, 4);
    m.B_Image[0][1].I_IsOpen = 0;
    m.B_Image[0][1].I_IsFullScreen = 1;
    new W_ControlWnd;
    guikit::ProcessEvents(20);
    ASSERT_NE(G_pControlWnd, nullptr);
    D_Option& p = *G_pControlWnd->m_pOption;
    int resetting = -1;
    TraceCapture traces([&](const std::string& line) {
        if (resetting < 0 && line.rfind("Tessel_Set_FullScreen", 0) == 0)
            resetting = G_pControlWnd->m_bResetting;
    });
    p.RefreshPanel();
    EXPECT_FALSE(p.GetDlgItem(D::WindowSwitchId(2))->IsWindowEnabled()) << "a full-screen image's switch";
    p.EnableDlgItem(D::WindowSwitchId(2), TRUE);
    ClearFrames();
    guikit::Click(&p, D::WindowSwitchId(2));
    ExpectFramesOfKind([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 1, 0); });
    EXPECT_EQ(resetting, 1);
    EXPECT_EQ(G_pControlWnd->m_bResetting, 0);
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 1);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], 1);
    EXPECT_EQ(m.B_Image[0][1].I_IsOpen, 1);
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][1];
    EXPECT_EQ(w->m_IsFullScreen, 1);
    EXPECT_TRUE(w->IsWindowVisible());
}

// A pending swap whose source is the closed image is cancelled; another image's close keeps it.
TEST_F(ImageSwitches, ClosingTheSwapSourceCancelsTheSwap) {
    Module(0, 17, 4, 3);
    G_SwapPending[kLink] = 1;
    G_SwapFromModule[kLink] = 0;
    G_SetSwapWndFromWnd = 1;
    Wnd(0, 1)->m_SwapArmed = 1;
    Press(1);
    EXPECT_EQ(G_SwapPending[kLink], 1);
    EXPECT_EQ(G_SetSwapWndFromWnd, 1);
    Press(2);
    EXPECT_EQ(G_SwapPending[kLink], 0);
    EXPECT_EQ(G_SetSwapWndFromWnd, kSwapSourceNone);
    EXPECT_EQ(Wnd(0, 1)->m_SwapArmed, 0);
}

// A TEQ module has no image switches, and its hide command sends nothing.
TEST_F(ImageSwitches, Type19SendsNothing) {
    Module(0, 19, 0);
    G_Module[kLink][0].B_ImageCount[0] = 0;
    D_Option& p = Make();
    for (int n = 1; n <= 8; ++n)
        EXPECT_FALSE(p.GetDlgItem(D::WindowSwitchId(n))->IsWindowEnabled()) << n;
    ClearFrames();
    G_Module[kLink][0].B_Image[0][0].I_IsOpen = 1;
    p.OnImageWindowSwitch<1>();
    guikit::ProcessEvents(50);
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][0].I_IsOpen, 0);
    EXPECT_TRUE(emu.Frames().empty());
}

// The older families: each switch writes its layer lists and fade level, closing and opening.
struct LayerCase {
    int n;
    std::vector<int> lists; // Slave1[0..1], Slave2[0..1], SlaveSeries[0..1]
    int fade;
};
class OlderLayerLists : public ImageSwitches, public ::testing::WithParamInterface<LayerCase> {};

TEST_P(OlderLayerLists, FollowTheSwitchTable) {
    const LayerCase& c = GetParam();
    tmodule& m = Module(0, 9, 8);
    auto lists = [&] {
        return std::vector<int>{m.B_WndSeries_Slave1[0], m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[0],
                                m.B_WndSeries_Slave2[1], m.B_SlaveSeries[0],      m.B_SlaveSeries[1]};
    };
    auto reset = [&] {
        m.B_WndSeries_Slave1[0] = m.B_WndSeries_Slave1[1] = m.B_WndSeries_Slave2[0] = 7;
        m.B_WndSeries_Slave2[1] = m.B_SlaveSeries[0] = m.B_SlaveSeries[1] = 7;
        m.I_FadeLevel = 9;
    };
    reset();
    ShowOSD(m, c.n - 1);
    Press(c.n);
    EXPECT_EQ(m.B_Image[0][c.n - 1].I_IsOpen, 0);
    EXPECT_EQ(lists(), c.lists) << "closing";
    EXPECT_EQ(m.I_FadeLevel, c.fade);
    reset();
    Press(c.n);
    EXPECT_EQ(m.B_Image[0][c.n - 1].I_IsOpen, 1);
    EXPECT_EQ(lists(), c.lists) << "opening";
    EXPECT_EQ(m.I_FadeLevel, c.fade);
    // The placement sends the reopened image's OSD text, and the OSD text goes again after the raise.
    ExpectFramesOfKind([&](CZOL_Net& t) {
        SendOSDOn(t, 0, c.n - 1);
        if (c.n <= 4) t.ZOL_BringToTop(0, code, c.n - 1, 0);
        SendOSDOn(t, 0, c.n - 1);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Switches, OlderLayerLists,
    ::testing::Values(LayerCase{1, {1, 0, 7, 7, 1, 0}, 32}, LayerCase{2, {0, 1, 7, 7, 1, 0}, 32},
                      LayerCase{3, {7, 7, 7, 7, 0, 1}, 0}, LayerCase{4, {7, 7, 7, 7, 0, 1}, 0},
                      LayerCase{5, {7, 7, 7, 7, 7, 7}, 0}, LayerCase{8, {7, 7, 7, 7, 7, 7}, 0}),
    [](const auto& tc) { return "Switch" + std::to_string(tc.param.n); });

// An older-family image that lies behind the others is brought back before it is hidden; with no
// to-back image left, the pair is raised over the output's full screen first.
TEST_F(ImageSwitches, ClosingAToBackImageBringsItBackFirst) {
    tmodule& m = Module(0, 9, 4);
    m.B_Image[0][0].I_ToBack = 1;
    m.B_FullScreen[0] = 1;
    m.B_WndSeries_Slave1[0] = 0;
    m.B_WndSeries_Slave1[1] = 1;
    Press(1);
    ExpectFramesOfKind([&](CZOL_Net& t) {
        t.PLOX_BringToBottom(0, 0, 0);
        t.ZOL_BringToTop(0, code, 0, 0);
        t.ZOL_HideVideo(0, 0, 0, 0);
    });
    EXPECT_EQ(m.B_Image[0][0].I_ToBack, 0);
    EXPECT_EQ(m.B_WndSeries_Slave1[1], 0) << "image 1 tops its pair";
}

// The type-18 DVI-I input: opening image 5 gives its window a sizing frame; the cascade-in byte
// stays as the cascade commands left it, open or closed.
TEST_F(ImageSwitches, Type18DviInputImage5) {
    tmodule& m = Module(0, 18, 5, 0x80);
    m.B_DVIFullScreen = 0;
    m.B_Image[0][4].I_IsOpen = 0;
    Wnd(0, 4)->ShowWindow(SW_HIDE);
    Wnd(0, 4)->ModifyStyle(WS_THICKFRAME, 0);
    D_Option& p = Press(5);
    EXPECT_EQ(p.GetDlgItemText(D::ImageNameId(5)), "DVI-I Input");
    EXPECT_EQ(m.B_DVIFullScreen, 0);
    EXPECT_TRUE(Wnd(0, 4)->GetStyle() & WS_THICKFRAME);
    EXPECT_TRUE(Wnd(0, 4)->IsWindowVisible());
    Press(5);
    EXPECT_EQ(m.B_DVIFullScreen, 0);
    EXPECT_EQ(m.B_Image[0][4].I_IsOpen, 0);
    EXPECT_FALSE(Wnd(0, 4)->IsWindowVisible());
}

// In a window group with the output in full screen, the module's top layer is raised after the switch.
TEST_F(ImageSwitches, WindowGroupRaisesTheTopLayer) {
    tmodule& m = Module(0, 17, 4);
    G_GroupLayoutFullScreen[0] = 1;
    m.B_FullScreen[0] = 1;
    m.B_LayerOrder[0] = 3;
    m.B_WndTop_ZOL4x[0] = 1;
    Press(1);
    ExpectFramesOfKind([&](CZOL_Net& t) {
        t.ZOL_HideVideo(0, 0, 0, 0);
        t.ZOL_BringToTop(0, code, 3, 0);
    });
}

} // namespace
} // namespace optionpanel_test::image_switch_tests
