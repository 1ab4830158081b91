// The VGA Router panel of Layout 5 on a real control window against an emulated board and its twin:
// the first routing, the source boxes, the swap, the fade bar, "Set Up OSD", "Restore", the start-up
// form and the minimise/restore of the main window.
#include <QStyle>

#include <set>

#include "adjust/vga_router.h"
#include "guikit/mouse.h"
#include "layout/layout_snapshot.h"
#include "osd/router_source_osd.h"
#include "platform/dialog.h"
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::vga_router_wire_tests {
namespace {

constexpr UINT kLayout5 = 32847;
using R = D_VGARouter;

class VGARouter : public SpecialLayouts {
  protected:
    // The windows the board was asked to raise since the last check.
    std::vector<int> RaisedWindows() {
        twinEmu.ClearRecords();
        twin.ZOL_BringToTop(0, G_OutputModeCode[0], 0, 0);
        Settled(twinEmu, 50);
        const auto kind = twinEmu.Frames().front();
        twinEmu.ClearRecords();
        std::vector<int> out;
        for (const auto& f : emu.Frames())
            if (f.group == kind.group && f.data.size() > 1 && f.data[0] == kind.data[0])
                out.push_back(f.data[1] & 0x0F);
        return out;
    }
    // Module 0 of `family` with Layout 5 chosen on it; its panel.
    R& Routed(int family = 9) {
        tmodule& m = Plain(0, family, 1920, 1080);
        for (int i = 0; i < 4; ++i)
            m.B_Image[0][i].I_VgaInput = 7 - i;
        W_ControlWnd& w = Window();
        w.m_bStartingUp = 0;
        Command(kLayout5);
        EXPECT_NE(m.m_pVGARouterDlg, nullptr);
        guikit::ProcessEvents(20);
        Clear();
        return *m.m_pVGARouterDlg;
    }
    void Clear() {
        guikit::ProcessEvents(10);
        Settled(emu, 50);
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    // The frames of the kinds (group, first byte) that `expected` sends on the twin, as the board
    // received them since the last check, equal what the twin received.
    void ExpectKinds(const std::function<void(CZOL_Net&)>& expected, const std::string& what) {
        guikit::ProcessEvents(20);
        twinEmu.ClearRecords();
        expected(twin);
        const auto want = Settled(twinEmu, 50);
        std::set<std::pair<int, int>> kinds;
        for (const auto& f : twinEmu.Frames())
            kinds.insert({f.group, f.data.empty() ? -1 : f.data[0]});
        Settled(emu, 50);
        std::vector<std::vector<uint8_t>> got;
        for (const auto& f : emu.Frames())
            if (kinds.count({f.group, f.data.empty() ? -1 : f.data[0]})) got.push_back(f.raw);
        EXPECT_EQ(got, want) << what;
        Clear();
    }
    static void ClickBox(R& r, int source) { guikit::Click(&r, int(R::IDC_SOURCE_FIRST) + source); }
    static bool Checked(R& r, int source) {
        return r.IsDlgButtonChecked(int(R::IDC_SOURCE_FIRST) + source) == BST_CHECKED;
    }
    static bool Framed(int i) { return (Wnd(0, i).GetStyle() & WS_THICKFRAME) != 0; }
    static int Fade(R& r) { return r.Control<CScrollBar>(R::IDC_FADE)->GetScrollPos(); }
    static bool FadeOn(R& r) { return r.GetDlgItem(R::IDC_FADE)->IsWindowEnabled() != FALSE; }
};

// The first opening: images 0-3 saved and closed, 0 and 2 over the whole output on VGA 1 and VGA 2,
// fade 32, the sizing frames off, and the module's windows opened again last.
TEST_F(VGARouter, FirstOpeningRoutesVga1OverVga2) {
    tmodule& m = Plain(0, 9, 1920, 1080);
    const Rates before = GoalOf(m.B_Image[0][1]);
    W_ControlWnd& w = Window();
    w.m_bStartingUp = 0;
    Command(kLayout5);
    ASSERT_NE(m.m_pVGARouterDlg, nullptr);
    R& r = *m.m_pVGARouterDlg;
    ExpectKinds(
        [](CZOL_Net& t) {
            t.PLOX_OpenCloseAllImage(0, 0);
            for (int i = 0; i < 4; ++i)
                t.PLOX_Open_Close_Image(0, i, 0);
            t.PLOX_Mcto_VGASelectSource(0, 0, 0);
            t.PLOX_Mcto_VGASelectSource(0, 2, 1);
            for (int i = 0; i < 4; ++i) {
                t.PLOX_Open_Close_Image(0, i, 0);
                if (i % 2 == 0) t.PLOX_Open_Close_Image(0, i, 1);
            }
            t.ZOL_BringToTop(0, G_OutputModeCode[0], 0, 0);
            t.PLOX_OpenCloseAllImage(0, 1);
        },
        "the routing, then every window opened last");
    EXPECT_TRUE(r.IsWindowVisible());
    EXPECT_EQ(r.GetWindowText(), "VGA Router ");
    for (int i = 0; i < 4; ++i) {
        const timage& im = m.B_Image[0][i];
        EXPECT_EQ(im.I_IsOpen, i % 2 == 0 ? 1 : 0) << i;
        ExpectRates(GoalOf(im), {0, 0, 1, 1}, "whole output " + std::to_string(i));
        ExpectRates(SourceOf(im), {0, 0, 1, 1}, "uncropped " + std::to_string(i));
        EXPECT_FALSE(Framed(i)) << i;
        EXPECT_EQ(Wnd(0, i).IsWindowVisible() != FALSE, i % 2 == 0) << i;
    }
    ExpectRates({m.B_Image[0][1].I_SavedRate[0], m.B_Image[0][1].I_SavedRate[1],
                 m.B_Image[0][1].I_SavedRate[2], m.B_Image[0][1].I_SavedRate[3]},
                before, "saved");
    EXPECT_EQ(m.B_Image[0][0].I_VgaInput, 0);
    EXPECT_EQ(m.B_Image[0][2].I_VgaInput, 1);
    EXPECT_EQ(m.B_RouterImages(), 0x02);
    EXPECT_EQ(m.B_LayoutSources(), 0x01);
    EXPECT_EQ(m.I_VgaRouterLayoutImage, 0);
    EXPECT_EQ(m.I_FadeLevel, 32);
    EXPECT_EQ(Fade(r), 32);
    EXPECT_EQ(r.GetDlgItemText(R::IDC_FADE_NUMBER), "32");
    EXPECT_TRUE(Checked(r, 0) && Checked(r, 1));
    for (int s = 2; s < 10; ++s)
        EXPECT_FALSE(Checked(r, s)) << s;
    EXPECT_EQ(r.GetDlgItemText(R::IDC_SOURCE_FIRST), "Vga1") << "no OSD lines: the fallback";
}

// A click on the top or the bottom source's box sends nothing and leaves the box checked.
TEST_F(VGARouter, TheRoutedSourcesBoxesSendNothing) {
    R& r = Routed();
    for (int s : {0, 1}) {
        ClickBox(r, s);
        guikit::ProcessEvents(20);
        EXPECT_TRUE(Settled(emu, 50).empty()) << s;
        EXPECT_TRUE(Checked(r, s)) << s;
        EXPECT_TRUE(r.GetDlgItem(R::IDC_SWAP)->IsWindowEnabled()) << "the controls are on again";
    }
}

// Video 1 with bottom image 2: image 2 closed, image 1 opened, one pair (fade 32, bar off); VGA 3
// then: image 1 closed and image 2 (top 0) opened on VGA 3, two pairs (32, bar on).
TEST_F(VGARouter, SourceBoxesMoveTheBottomWindow) {
    R& r = Routed();
    tmodule& m = G_Module[kLink][0];
    ClickBox(r, 8);
    ExpectKinds(
        [](CZOL_Net& t) {
            t.PLOX_Open_Close_Image(0, 2, 0);
            t.PLOX_Open_Close_Image(0, 1, 1);
            t.PLOX_Ali_FadeLevel(0, 32);
        },
        "Video 1");
    EXPECT_EQ(m.B_RouterImages(), 0x01);
    EXPECT_EQ(m.B_RouterBottomWnd(), 1);
    EXPECT_EQ(m.B_RouterBottomSource(), 8);
    EXPECT_EQ(m.B_LayoutSources(), 0x08);
    EXPECT_EQ(m.B_Image[0][1].I_VgaInput, 8);
    EXPECT_EQ(m.B_Image[0][2].I_IsOpen, 0);
    EXPECT_TRUE(Wnd(0, 1).IsWindowVisible());
    EXPECT_FALSE(Wnd(0, 2).IsWindowVisible());
    EXPECT_FALSE(FadeOn(r));
    EXPECT_TRUE(Checked(r, 8) && !Checked(r, 1) && Checked(r, 0));

    ClickBox(r, 2);
    ExpectKinds(
        [](CZOL_Net& t) {
            t.PLOX_Open_Close_Image(0, 1, 0);
            t.PLOX_Mcto_VGASelectSource(0, 2, 2);
            t.PLOX_Open_Close_Image(0, 2, 1);
            t.PLOX_Ali_FadeLevel(0, 32);
        },
        "VGA 3");
    EXPECT_EQ(m.B_RouterImages(), 0x02);
    EXPECT_EQ(m.B_Image[0][2].I_VgaInput, 2);
    EXPECT_TRUE(FadeOn(r));
    EXPECT_TRUE(Checked(r, 2) && !Checked(r, 8));
}

// After a swap (top 2 on VGA 2) Video 2 moves the bottom to image 3: the second pair, fade 0, bar off;
// VGA 5 then takes image 0 as the bottom, the top not being 0.
TEST_F(VGARouter, TheSecondPairFadesToZero) {
    R& r = Routed();
    tmodule& m = G_Module[kLink][0];
    guikit::Click(&r, R::IDC_SWAP);
    Clear();
    ClickBox(r, 9);
    ExpectKinds(
        [](CZOL_Net& t) {
            t.PLOX_Open_Close_Image(0, 0, 0);
            t.PLOX_Open_Close_Image(0, 3, 1);
            t.PLOX_Ali_FadeLevel(0, 0);
        },
        "Video 2 under image 2");
    EXPECT_EQ(m.B_RouterImages(), 0x23);
    EXPECT_FALSE(FadeOn(r));
    EXPECT_EQ(Fade(r), 0);
    ClickBox(r, 4);
    ExpectKinds(
        [](CZOL_Net& t) {
            t.PLOX_Open_Close_Image(0, 3, 0);
            t.PLOX_Mcto_VGASelectSource(0, 0, 4);
            t.PLOX_Open_Close_Image(0, 0, 1);
            t.PLOX_Ali_FadeLevel(0, 0);
        },
        "VGA 5 under image 2");
    EXPECT_EQ(m.B_RouterImages(), 0x20);
    EXPECT_TRUE(FadeOn(r));
}

// The swap exchanges the windows and sources, raises the new top (the library sends its fade level)
// and shows the level of the new top.
TEST_F(VGARouter, SwapRaisesTheOtherWindow) {
    R& r = Routed();
    tmodule& m = G_Module[kLink][0];
    guikit::Click(&r, R::IDC_SWAP);
    ExpectKinds([](CZOL_Net& t) { t.ZOL_BringToTop(0, G_OutputModeCode[0], 2, 0); }, "the raise");
    EXPECT_EQ(m.I_VgaRouterLayoutImage, 2);
    EXPECT_EQ(m.B_RouterBottomWnd(), 0);
    EXPECT_EQ(m.B_RouterImages(), 0x20);
    EXPECT_EQ(m.B_LayoutSources(), 0x10);
    EXPECT_EQ(m.B_RouterTopSource(), 1);
    EXPECT_EQ(m.B_Image[0][2].I_VgaInput, 1);
    EXPECT_EQ(m.B_Image[0][0].I_VgaInput, 0);
    EXPECT_EQ(Fade(r), 0);
    EXPECT_EQ(m.I_FadeLevel, 0);
    EXPECT_EQ(r.GetDlgItemText(R::IDC_FADE_NUMBER), "0");
}

// The fade bar: an arrow sends one command, the bar at its end sends nothing, a drag one command per
// position it passes.
TEST_F(VGARouter, TheFadeBarSendsEachNewLevelOnce) {
    R& r = Routed();
    CWnd* bar = r.GetDlgItem(R::IDC_FADE);
    auto arrow = [&](int part) {
        const QPoint at = guikit::ScrollBarPoint(bar, part);
        guikit::MousePress(&r, at);
        guikit::MouseRelease(&r, at);
        guikit::ProcessEvents(10);
    };
    arrow(QStyle::SC_ScrollBarAddLine);
    EXPECT_TRUE(Settled(emu, 50).empty()) << "32 is the end: nothing";
    arrow(QStyle::SC_ScrollBarSubLine);
    ExpectKinds([](CZOL_Net& t) { t.PLOX_Ali_FadeLevel(0, 31); }, "line left");
    EXPECT_EQ(G_Module[kLink][0].I_FadeLevel, 31);
    EXPECT_EQ(r.GetDlgItemText(R::IDC_FADE_NUMBER), "31");
    const QPoint from = guikit::ScrollBarPoint(bar, QStyle::SC_ScrollBarSlider);
    guikit::MousePress(&r, from);
    for (int dx = -4; dx >= -40; dx -= 4)
        guikit::MouseMove(&r, from + QPoint(dx, 0));
    guikit::MouseRelease(&r, from + QPoint(-40, 0));
    guikit::ProcessEvents(20);
    const int end = Fade(r);
    ASSERT_LT(end, 31);
    twinEmu.ClearRecords();
    twin.PLOX_Ali_FadeLevel(0, end);
    Settled(twinEmu, 50);
    const auto kind = twinEmu.Frames().front();
    Settled(emu, 50);
    std::vector<std::vector<uint8_t>> got;
    for (const auto& f : emu.Frames())
        if (f.group == kind.group && !f.data.empty() && f.data[0] == kind.data[0]) got.push_back(f.raw);
    EXPECT_GE(got.size(), 2u) << "the drag passed several positions";
    EXPECT_EQ(std::set<std::vector<uint8_t>>(got.begin(), got.end()).size(), got.size()) << "each level once";
    EXPECT_EQ(got.back(), Raw(twinEmu).back()) << "the last at the bar's end";
    EXPECT_EQ(G_Module[kLink][0].I_FadeLevel, end);
}

// Enter changes nothing; Esc is "Restore".
TEST_F(VGARouter, EnterDoesNothingEscRestores) {
    R& r = Routed();
    guikit::PressKey(r.GetDlgItem(R::IDC_SET_UP_OSD)->GetWidget(), Qt::Key_Return);
    guikit::ProcessEvents(20);
    EXPECT_TRUE(r.IsWindowVisible());
    EXPECT_EQ(G_Module[kLink][0].I_IsVgaRouterLayout(), 1);
    guikit::PressKey(r.GetDlgItem(R::IDC_FADE)->GetWidget(), Qt::Key_Escape);
    guikit::ProcessEvents(20);
    EXPECT_FALSE(r.IsWindowVisible());
    EXPECT_EQ(G_Module[kLink][0].I_IsVgaRouterLayout(), 0);
}

// "Restore": sizing frames, open and crop state, rectangles and sources of images 0-3 as saved, the
// pair stacking sent again; the panel stays with the module, hidden. With an image to back while the
// output is in full screen the pairs are not raised.
class Restore : public VGARouter, public ::testing::WithParamInterface<bool> {};

TEST_P(Restore, PutsTheOutputBack) {
    const bool toBack = GetParam();
    tmodule& m = Plain(0, 9, 1920, 1080);
    m.B_Image[0][3].I_IsOpen = 0;
    m.B_Image[0][1].I_IsCrop = 1;
    m.B_Image[0][1].I_CropSourceLeftRate = 0.25;
    m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[0] = 3, m.B_WndSeries_Slave2[1] = 2;
    m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
    const tmodule before = m;
    W_ControlWnd& w = Window();
    w.m_bStartingUp = 0;
    Command(kLayout5);
    R& r = *m.m_pVGARouterDlg;
    guikit::Click(&r, R::IDC_SWAP);
    if (toBack) m.B_Image[0][1].I_ToBack = 1, m.B_FullScreen[0] = 1;
    Clear();
    guikit::Click(&r, IDCANCEL);
    guikit::ProcessEvents(20);
    Settled(emu, 50);
    const std::vector<int> raised = RaisedWindows();
    ExpectKinds(
        [&](CZOL_Net& t) {
            t.PLOX_OpenCloseAllImage(0, 0);
            for (int i = 0; i < 4; ++i) {
                t.PLOX_SelectSource(0, i, i);
                if (i == 1 || i == 3) t.PLOX_Open_Close_Image(0, i, 1); // not router images
            }
            t.PLOX_OpenCloseAllImage(0, 1);
        },
        "sources and the images left open");
    // Series {0, 1} and {3, 2}, the first pair first: each pair back then front, 0, 1, 3, 2.
    const std::vector<int> pairs = {0, 1, 3, 2};
    if (toBack) {
        EXPECT_TRUE(raised.size() < 4 || std::vector<int>(raised.begin(), raised.begin() + 4) != pairs)
            << "no pair raised";
    } else {
        ASSERT_GE(raised.size(), 4u);
        EXPECT_EQ(std::vector<int>(raised.begin(), raised.begin() + 4), pairs) << "first pair, then second";
    }
    EXPECT_FALSE(r.IsWindowVisible());
    EXPECT_EQ(m.m_pVGARouterDlg, &r);
    EXPECT_EQ(m.I_IsVgaRouterLayout(), 0);
    EXPECT_EQ(m.B_LayoutNumber, 0);
    for (int i = 0; i < 4; ++i) {
        const timage& im = m.B_Image[0][i];
        const timage& was = before.B_Image[0][i];
        EXPECT_EQ(im.I_IsOpen, was.I_IsOpen) << i;
        EXPECT_EQ(im.I_IsCrop, was.I_IsCrop) << i;
        EXPECT_EQ(im.I_Source, was.I_Source) << i;
        EXPECT_EQ(im.I_VgaInput, was.I_VgaInput) << i;
        ExpectRates(SourceOf(im), SourceOf(was), "crop " + std::to_string(i));
        EXPECT_TRUE(Framed(i)) << i;
        EXPECT_EQ(Wnd(0, i).IsWindowVisible() != FALSE, was.I_IsOpen == 1) << i;
    }
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 2);
}

INSTANTIATE_TEST_SUITE_P(ToBack, Restore, ::testing::Bool(),
                         [](const auto& tc) { return std::string(tc.param ? "ImageToBack" : "Stacked"); });

// Layout 5 again after "Restore": the same panel routed afresh, fade 32.
TEST_F(VGARouter, Layout5AgainReactivatesThePanel) {
    R& r = Routed();
    tmodule& m = G_Module[kLink][0];
    guikit::Click(&r, R::IDC_SWAP);
    guikit::Click(&r, IDCANCEL);
    Command(kLayout5);
    EXPECT_EQ(m.m_pVGARouterDlg, &r);
    EXPECT_EQ(m.B_LayoutValues[8], 1);
    EXPECT_TRUE(r.IsWindowVisible());
    EXPECT_EQ(m.B_RouterImages(), 0x02);
    EXPECT_EQ(Fade(r), 32);
    EXPECT_TRUE(Checked(r, 0) && Checked(r, 1) && !Checked(r, 8));
}

// The box texts: the first non-empty OSD line, else the fallback.
TEST_F(VGARouter, BoxTextsComeFromTheFirstNonEmptyLine) {
    tmodule m{};
    EXPECT_EQ(R::SourceBoxText(m, 2), "Vga3");
    EXPECT_EQ(R::SourceBoxText(m, 9), "Video2");
    m.RouterSourceOSD[4][1] = "Studio";
    EXPECT_EQ(R::SourceBoxText(m, 4), "Studio");
    m.RouterSourceOSD[4][0] = "Desk";
    EXPECT_EQ(R::SourceBoxText(m, 4), "Desk");
}

// "Set Up OSD" opens the top source's OSD and relabels the boxes after it.
TEST_F(VGARouter, SetUpOSDRelabelsTheBoxes) {
    R& r = Routed(11);
    tmodule& m = G_Module[kLink][0];
    for (int& on : m.B_RouterOSDExtra)
        on = 1;
    int opened = -1;
    CDialog::SetModalObserver([&](CDialog& d) {
        auto& osd = static_cast<D_RouterSourceOSD&>(d);
        opened = osd.m_Source;
        osd.SetDlgItemText(D_RouterSourceOSD::IDC_LINE1, "Stage");
        guikit::Click(&d, IDOK);
    });
    guikit::Click(&r, R::IDC_SET_UP_OSD);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(m.RouterSourceOSD[0][0], "Stage");
    EXPECT_EQ(r.GetDlgItemText(R::IDC_SOURCE_FIRST), "Stage");
    EXPECT_TRUE(Checked(r, 0) && Checked(r, 1));
}

struct RestoredCase {
    const char* name;
    int images, sources;
    int top, bottom, topSource, bottomSource;
};

class StartUp : public VGARouter, public ::testing::WithParamInterface<RestoredCase> {};

// At start-up the panel is built hidden from the stored images, sources and fade and sends nothing of
// its own: only the windows' positions. Stored values that make no routing give the first routing.
TEST_P(StartUp, RebuildsTheStoredRoutingSilently) {
    const RestoredCase& c = GetParam();
    tmodule& m = Plain(0, 11, 1920, 1080);
    W_ControlWnd& w = Window();
    m.B_RouterImages() = c.images;
    m.B_LayoutSources() = c.sources;
    m.I_FadeLevel = 7;
    w.m_bStartingUp = 1;
    w.ShowVGARouterDlg(kLink, 0);
    w.m_bStartingUp = 0;
    ASSERT_NE(m.m_pVGARouterDlg, nullptr);
    R& r = *m.m_pVGARouterDlg;
    guikit::ProcessEvents(20);
    const auto sent = Settled(emu, 50);
    emu.ClearRecords();
    for (int i = 0; i < 4; ++i)
        Wnd(0, i).ApplyGeometry(kLink, 0, i, 1, 0, 0);
    EXPECT_EQ(sent, Settled(emu, 50)) << "only the positions of the open images";
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_FALSE(r.IsWindowVisible());
    EXPECT_EQ(m.I_VgaRouterLayoutImage, c.top);
    EXPECT_EQ(m.B_RouterBottomWnd(), c.bottom);
    EXPECT_EQ(m.B_Image[0][c.top].I_VgaInput, c.topSource);
    EXPECT_EQ(m.B_Image[0][c.bottom].I_VgaInput, c.bottomSource);
    EXPECT_TRUE(Checked(r, c.topSource) && Checked(r, c.bottomSource));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.B_Image[0][i].I_IsOpen, i == c.top || i == c.bottom) << i;
    EXPECT_EQ(Fade(r), 7);
    // The main window restored from a minimise shows a re-activated panel of the current module.
    m.B_LayoutValues[8] = 1;
    w.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(800, 500));
    guikit::ProcessEvents(10);
    EXPECT_TRUE(r.IsWindowVisible());
}

// A control window built over a current module whose loaded layout is the router: the panel is made
// with the module's windows and shown at the end of the construction, its stored routing kept.
TEST_F(VGARouter, TheControlWindowShowsTheCurrentModulesRouterAtItsEnd) {
    tmodule& m = Plain(0, 9, 1920, 1080);
    m.B_LayoutNumber = 4;
    m.B_RouterImages() = 0x21;
    m.B_LayoutSources() = 0x38;
    G_V = {kLink, 0, 0};
    Window();
    ASSERT_NE(m.m_pVGARouterDlg, nullptr);
    R& r = *m.m_pVGARouterDlg;
    guikit::ProcessEvents(20);
    EXPECT_TRUE(r.IsWindowVisible());
    EXPECT_EQ(m.B_LayoutNumber, 4);
    EXPECT_EQ(m.I_VgaRouterLayoutImage, 2);
    EXPECT_EQ(m.B_RouterBottomWnd(), 1);
    EXPECT_TRUE(Checked(r, 3) && Checked(r, 8));
}

INSTANTIATE_TEST_SUITE_P(Stored, StartUp,
                         ::testing::Values(RestoredCase{"Stored", 0x21, 0x38, 2, 1, 3, 8},
                                           RestoredCase{"ImageOutOfRange", 0x51, 0x38, 0, 2, 0, 1},
                                           RestoredCase{"SourceOutOfRange", 0x21, 0xA3, 0, 2, 0, 1},
                                           RestoredCase{"OneImageTwice", 0x22, 0x38, 0, 2, 0, 1}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Screenshots of the panel, first routing and after Video 1 (the bar off).
TEST_F(VGARouter, Screenshots) {
    R& r = Routed(11);
    r.Invalidate();
    EXPECT_FALSE(guikit::SaveScreenshot(&r, "vga_router_first").empty());
    ClickBox(r, 8);
    r.Invalidate();
    EXPECT_FALSE(guikit::SaveScreenshot(&r, "vga_router_video1").empty());
}

} // namespace
} // namespace screen_layouts_test::vga_router_wire_tests
