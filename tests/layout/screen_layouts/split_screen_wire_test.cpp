// The Special Screen Layout panel of Layout 3 on a real control window against an emulated board and
// its twin: the split geometry, the sliders' preview, the swaps, the image choice with "Apply", the
// direction, the start-up form, "Restore" and the preview's picture.
#include <cstdio>
#include <set>

#include "adjust/split_screen_panel.h"
#include "common/python_script.h"
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::split_screen_wire_tests {
namespace {

constexpr UINT kLayout3 = 32848;
using P = D_SpecialScreenLayout;

struct GeometryCase {
    const char* name;
    bool topBottom;
    int arrangement;
    double line;
    Rates aSource, aWindow, bSource, bWindow;
};

class SplitGeometryTable : public ::testing::TestWithParam<GeometryCase> {};

TEST_P(SplitGeometryTable, GivesBothImagesTheirStrips) {
    const GeometryCase& c = GetParam();
    const SplitRects r = SplitGeometry(c.topBottom, c.arrangement, c.line);
    auto rates = [](const double(&v)[4]) { return Rates{v[0], v[1], v[2], v[3]}; };
    ExpectRates(rates(r.aSource), c.aSource, "A source");
    ExpectRates(rates(r.aWindow), c.aWindow, "A window");
    ExpectRates(rates(r.bSource), c.bSource, "B source");
    ExpectRates(rates(r.bWindow), c.bWindow, "B window");
}

INSTANTIATE_TEST_SUITE_P(
    Rows, SplitGeometryTable,
    ::testing::Values(
        GeometryCase{
            "LeftRight1", false, 1, 0.25, {0, 0, 0.25, 1}, {0, 0, 0.25, 1}, {0.25, 0, 1, 1}, {0.25, 0, 1, 1}},
        GeometryCase{
            "LeftRight0", false, 0, 0.75, {0.25, 0, 1, 1}, {0, 0, 0.75, 1}, {0, 0, 0.25, 1}, {0.75, 0, 1, 1}},
        GeometryCase{
            "TopBottom1", true, 1, 0.25, {0, 0.75, 1, 1}, {0, 0, 1, 0.25}, {0, 0, 1, 0.75}, {0, 0.25, 1, 1}},
        GeometryCase{
            "TopBottom0", true, 0, 0.25, {0, 0, 1, 0.25}, {0, 0, 1, 0.25}, {0, 0.25, 1, 1}, {0, 0.25, 1, 1}}),
    [](const auto& tc) { return std::string(tc.param.name); });

class SplitScreen : public SpecialLayouts {
  protected:
    // Module 0 of `family` with Layout 3 chosen on it; its panel.
    P& Split(int family = 9) {
        tmodule& m = Plain(0, family, 1920, 1080);
        W_ControlWnd& w = Window();
        w.m_bStartingUp = 0;
        Command(kLayout3);
        EXPECT_NE(m.m_pSpecialScreenLayoutDlg, nullptr);
        Clear();
        return *m.m_pSpecialScreenLayoutDlg;
    }
    void Clear() {
        guikit::ProcessEvents(10);
        Settled(emu, 50);
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    static void Slide(P& p, UINT id, int position) {
        p.Control<CSliderCtrl>(int(id))->SetPos(position);
        p.SendMessage(id == P::IDC_V_SLIDER ? WM_HSCROLL : WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, position),
                      reinterpret_cast<LPARAM>(p.GetDlgItem(int(id))->GetSafeHwnd()));
        guikit::ProcessEvents(10);
    }
    static bool On(P& p, UINT id) { return p.GetDlgItem(int(id))->IsWindowEnabled() != FALSE; }
    // What the board received since the last check equals what placing the images sends: the open
    // ones placed, the closed ones hidden (or left alone, without `hides`).
    void ExpectPlacementsOnly(const std::string& what, bool hides = true) {
        const auto sent = Settled(emu, 50);
        emu.ClearRecords();
        const tmodule& m = G_Module[kLink][0];
        for (int i = 0; i < 4; ++i)
            if (m.B_Image[0][i].I_IsOpen)
                Wnd(0, i).ApplyGeometry(kLink, 0, i, 1, 0, 0);
            else if (hides)
                G_ZOLNet[kLink].ZOL_HideVideo(0, i, m.B_VideoStandard[0], 0);
        EXPECT_EQ(sent, Settled(emu, 50)) << what;
        EXPECT_FALSE(sent.empty()) << what;
        Clear();
    }
};

// The first opening: left/right, images 0 and 2, the line in the middle, the frames off.
TEST_F(SplitScreen, FirstOpeningSplitsImages0And2) {
    P& p = Split();
    tmodule& m = G_Module[kLink][0];
    EXPECT_TRUE(p.IsWindowVisible());
    EXPECT_EQ(p.GetWindowText(), "Special Screen Layout");
    EXPECT_EQ(m.B_SplitFlags(), 0x50);
    EXPECT_EQ(m.B_SplitImages(), 0);
    EXPECT_EQ(p.IsDlgButtonChecked(P::IDC_LEFT_RIGHT), UINT(BST_CHECKED));
    EXPECT_TRUE(On(p, P::IDC_V_SLIDER) && !On(p, P::IDC_H_SLIDER) && On(p, P::IDC_SWAP_LR) &&
                !On(p, P::IDC_SWAP_TB));
    EXPECT_FALSE(On(p, P::IDC_APPLY));
    ExpectRates(GoalOf(m.B_Image[0][0]), {0, 0, 0.5, 1}, "A");
    ExpectRates(GoalOf(m.B_Image[0][2]), {0.5, 0, 1, 1}, "B");
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.B_Image[0][i].I_IsOpen, i % 2 == 0) << i;
        EXPECT_EQ((Wnd(0, i).GetStyle() & WS_THICKFRAME) != 0, false) << i;
    }
    EXPECT_EQ(p.Control<CComboBox>(P::IDC_FIRST_IMAGE)->GetCount(), 2);
}

// The sliders only preview: slider 8 gives x = 0.25 in the records (the left quarter), nothing sent;
// the numbers show position - 16; a slider moved to where it is does nothing.
TEST_F(SplitScreen, SlidersPreviewTheLine) {
    P& p = Split();
    tmodule& m = G_Module[kLink][0];
    for (const auto& [position, text] :
         {std::pair<int, const char*>{4, "-12"}, {28, "12"}, {16, "0"}, {8, "-8"}}) {
        Slide(p, P::IDC_V_SLIDER, position);
        EXPECT_EQ(p.GetDlgItemText(P::IDC_V_NUMBER), text) << position;
    }
    EXPECT_DOUBLE_EQ(p.m_X, 0.25);
    ExpectRates(SourceOf(m.B_Image[0][0]), {0, 0, 0.25, 1}, "A source");
    ExpectRates(GoalOf(m.B_Image[0][0]), {0, 0, 0.25, 1}, "A window");
    ExpectRates(SourceOf(m.B_Image[0][2]), {0.25, 0, 1, 1}, "B source");
    ExpectRates(GoalOf(m.B_Image[0][2]), {0.25, 0, 1, 1}, "B window");
    EXPECT_TRUE(Settled(emu, 50).empty()) << "nothing sent before Apply";
    EXPECT_EQ(m.B_SplitVLinePos(), 16) << "stored on Apply";
    EXPECT_TRUE(On(p, P::IDC_APPLY));
    EXPECT_FALSE(On(p, P::IDC_SWAP_LR));
    guikit::Click(&p, P::IDC_APPLY);
    EXPECT_EQ(m.B_SplitVLinePos(), 8);
    ExpectPlacementsOnly("Apply places the open images");
    Slide(p, P::IDC_V_SLIDER, 8);
    EXPECT_FALSE(On(p, P::IDC_APPLY)) << "moved back to its position: nothing";
    EXPECT_TRUE(Settled(emu, 50).empty());
}

// The swap in that state: arrangement 0, x = 0.75, slider 24, box 8, the mirrored strips sent at once.
TEST_F(SplitScreen, SwapMirrorsAndSendsAtOnce) {
    P& p = Split();
    tmodule& m = G_Module[kLink][0];
    Slide(p, P::IDC_V_SLIDER, 8);
    guikit::Click(&p, P::IDC_APPLY);
    Clear();
    guikit::Click(&p, P::IDC_SWAP_LR);
    EXPECT_EQ(p.m_LeftRightArrangement, 0);
    EXPECT_EQ(m.B_SplitFlags() & 0x30, 0);
    EXPECT_DOUBLE_EQ(p.m_X, 0.75);
    EXPECT_EQ(p.Control<CSliderCtrl>(P::IDC_V_SLIDER)->GetPos(), 24);
    EXPECT_EQ(p.GetDlgItemText(P::IDC_V_NUMBER), "8");
    EXPECT_EQ(m.B_SplitVLinePos(), 24);
    ExpectRates(SourceOf(m.B_Image[0][0]), {0.25, 0, 1, 1}, "A source");
    ExpectRates(GoalOf(m.B_Image[0][0]), {0, 0, 0.75, 1}, "A window");
    ExpectRates(SourceOf(m.B_Image[0][2]), {0, 0, 0.25, 1}, "B source");
    ExpectRates(GoalOf(m.B_Image[0][2]), {0.75, 0, 1, 1}, "B window");
    ExpectPlacementsOnly("the swap", false);
    // A slider moved in arrangement 0 previews with that arrangement (what Apply sends).
    Slide(p, P::IDC_V_SLIDER, 20);
    ExpectRates(SourceOf(m.B_Image[0][0]), {0.375, 0, 1, 1}, "A source, arrangement 0");
    EXPECT_FALSE(On(p, P::IDC_SWAP_LR)) << "no swap of a line not applied";
    guikit::Click(&p, P::IDC_APPLY);
    guikit::Click(&p, P::IDC_SWAP_LR);
    EXPECT_EQ(m.B_SplitFlags() & 0x30, 0x10);
}

// "Image2" in list 1181 sends nothing; "Apply" then shows image 1 and hides image 0 (and the closed
// image 3) with ZOL_HideVideo.
TEST_F(SplitScreen, ImageChoiceWaitsForApply) {
    P& p = Split();
    tmodule& m = G_Module[kLink][0];
    guikit::PickRow(&p, P::IDC_FIRST_IMAGE, 1);
    guikit::ProcessEvents(10);
    EXPECT_TRUE(Settled(emu, 50).empty());
    EXPECT_EQ(m.B_Image[0][1].I_IsOpen, 1);
    EXPECT_EQ(m.B_Image[0][0].I_IsOpen, 0);
    EXPECT_TRUE(On(p, P::IDC_APPLY));
    EXPECT_FALSE(On(p, P::IDC_SWAP_LR));
    guikit::Click(&p, P::IDC_APPLY);
    guikit::ProcessEvents(20);
    const auto hidden = FramesOf([&](CZOL_Net& t) {
        t.ZOL_HideVideo(0, 0, m.B_VideoStandard[0], 0);
        t.ZOL_HideVideo(0, 3, m.B_VideoStandard[0], 0);
    });
    const auto got = Raw(emu);
    for (const auto& f : hidden)
        EXPECT_NE(std::find(got.begin(), got.end(), f), got.end()) << "a hide";
    EXPECT_EQ(m.B_SplitImages(), 0x10);
    EXPECT_TRUE(Wnd(0, 1).IsWindowVisible());
    EXPECT_FALSE(Wnd(0, 0).IsWindowVisible());
    ExpectRates(GoalOf(m.B_Image[0][1]), {0, 0, 0.5, 1}, "image 1 in the first part");
}

// A family-8 module offers only "Image1" and "Image3".
TEST_F(SplitScreen, Family8OffersImages1And3) {
    P& p = Split(8);
    CComboBox* first = p.Control<CComboBox>(P::IDC_FIRST_IMAGE);
    CComboBox* second = p.Control<CComboBox>(P::IDC_SECOND_IMAGE);
    ASSERT_EQ(first->GetCount(), 1);
    ASSERT_EQ(second->GetCount(), 1);
    EXPECT_EQ(first->GetLBText(0), "Image1");
    EXPECT_EQ(second->GetLBText(0), "Image3");
}

// A direction change sends at once and leaves "Apply" disabled.
TEST_F(SplitScreen, DirectionSendsAtOnce) {
    P& p = Split();
    tmodule& m = G_Module[kLink][0];
    Slide(p, P::IDC_V_SLIDER, 12);
    guikit::Click(&p, P::IDC_TOP_BOTTOM);
    EXPECT_FALSE(On(p, P::IDC_APPLY));
    EXPECT_EQ(m.B_SplitFlags() & 0x0F, 1);
    EXPECT_TRUE(On(p, P::IDC_H_SLIDER) && !On(p, P::IDC_V_SLIDER));
    ExpectRates(GoalOf(m.B_Image[0][0]), {0, 0, 1, 0.5}, "A above");
    ExpectRates(SourceOf(m.B_Image[0][0]), {0, 0.5, 1, 1}, "A's lower half, arrangement 1");
    ExpectPlacementsOnly("top/bottom");
    guikit::Click(&p, P::IDC_LEFT_RIGHT);
    EXPECT_FALSE(On(p, P::IDC_APPLY));
    ExpectRates(GoalOf(m.B_Image[0][0]), {0, 0, 0.375, 1}, "back left/right at the previewed line");
    ExpectPlacementsOnly("left/right");
}

struct StoredCase {
    const char* name;
    int images, flags;
    int first, second, topBottom, lrArrangement, tbArrangement;
};

class SplitStartUp : public SplitScreen, public ::testing::WithParamInterface<StoredCase> {};

// At start-up the panel rebuilds the stored split hidden and sends only the images' positions.
// An image choice other than 0 or 1 counts as 0; an arrangement other than 0 or 1 as 1.
TEST_P(SplitStartUp, RebuildsTheStoredSplitSilently) {
    const StoredCase& c = GetParam();
    tmodule& m = Plain(0, 9, 1920, 1080);
    W_ControlWnd& w = Window();
    m.B_SplitImages() = c.images;
    m.B_SplitFlags() = c.flags;
    m.B_SplitVLinePos() = 8;
    m.B_SplitHLinePos() = 20;
    m.B_LayoutSources() = 0x53;
    m.B_LayoutSources2() = 0x64;
    w.m_bStartingUp = 1;
    w.ShowSpecialScreenLayoutDlg(kLink, 0);
    w.m_bStartingUp = 0;
    ASSERT_NE(m.m_pSpecialScreenLayoutDlg, nullptr);
    P& p = *m.m_pSpecialScreenLayoutDlg;
    guikit::ProcessEvents(20);
    Settled(emu, 50);
    const auto sent = emu.Frames();
    emu.ClearRecords();
    for (int i = 0; i < 4; ++i)
        Wnd(0, i).ApplyGeometry(kLink, 0, i, 1, 0, 0);
    Settled(emu, 50);
    std::set<std::pair<int, size_t>> positions; // the kinds of frame a placement sends
    for (const auto& f : emu.Frames())
        positions.insert({f.group, f.data.size()});
    EXPECT_FALSE(sent.empty());
    for (const auto& f : sent)
        EXPECT_TRUE(positions.count({f.group, f.data.size()})) << "only positions: group " << int(f.group);
    Clear();
    EXPECT_FALSE(p.IsWindowVisible());
    EXPECT_EQ(p.m_FirstChoice, c.first);
    EXPECT_EQ(p.m_SecondChoice, c.second);
    EXPECT_EQ(p.m_TopBottomOn, c.topBottom);
    EXPECT_EQ(p.m_LeftRightArrangement, c.lrArrangement);
    EXPECT_EQ(p.m_TopBottomArrangement, c.tbArrangement);
    EXPECT_DOUBLE_EQ(p.m_X, 0.25);
    EXPECT_DOUBLE_EQ(p.m_Y, 0.625);
    EXPECT_EQ(p.GetDlgItemText(P::IDC_V_NUMBER), "-8");
    EXPECT_EQ(p.GetDlgItemText(P::IDC_H_NUMBER), "4");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(m.B_Image[0][i].I_IsOpen, i == c.first || i == 2 + c.second) << i;
    EXPECT_EQ(m.B_Image[0][0].I_Source, 5);
    EXPECT_EQ(m.B_Image[0][2].I_Source, 3);
    EXPECT_EQ(m.B_Image[0][1].I_Source, 6);
    EXPECT_EQ(m.B_Image[0][3].I_Source, 4);
    // A resize while another module is current hides the panel.
    p.ShowWindow(SW_SHOW);
    G_V.G_nID = 5;
    p.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(300, 200));
    EXPECT_FALSE(p.IsWindowVisible());
}

INSTANTIATE_TEST_SUITE_P(Stored, SplitStartUp,
                         ::testing::Values(StoredCase{"TopBottom", 0x11, 0x41, 1, 1, 1, 0, 1},
                                           StoredCase{"LeftRight", 0x01, 0x10, 0, 1, 0, 1, 0},
                                           StoredCase{"ChoiceOutOfRange", 0x52, 0xF0, 0, 0, 0, 1, 1}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// "Restore": every image of output 0 back with its frame, open and crop state, rectangles and
// source; the panel hidden, kept with the module.
TEST_F(SplitScreen, RestorePutsTheOutputBack) {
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
    Command(kLayout3);
    P& p = *m.m_pSpecialScreenLayoutDlg;
    guikit::Click(&p, P::IDC_SWAP_LR);
    Clear();
    guikit::Click(&p, IDCANCEL);
    guikit::ProcessEvents(20);
    const auto sources = FramesOf([](CZOL_Net& t) {
        for (int i = 0; i < 4; ++i)
            t.PLOX_SelectSource(0, i, i);
    });
    const auto got = Raw(emu);
    for (const auto& f : sources)
        EXPECT_NE(std::find(got.begin(), got.end(), f), got.end()) << "each source sent";
    EXPECT_FALSE(p.IsWindowVisible());
    EXPECT_EQ(m.m_pSpecialScreenLayoutDlg, &p);
    EXPECT_EQ(m.I_IsSplitScreenLayout(), 0);
    EXPECT_EQ(m.B_LayoutNumber, 0);
    for (int i = 0; i < 4; ++i) {
        const timage &im = m.B_Image[0][i], &was = before.B_Image[0][i];
        EXPECT_EQ(im.I_IsOpen, was.I_IsOpen) << i;
        EXPECT_EQ(im.I_IsCrop, was.I_IsCrop) << i;
        ExpectRates(SourceOf(im), SourceOf(was), "crop " + std::to_string(i));
        EXPECT_TRUE((Wnd(0, i).GetStyle() & WS_THICKFRAME) != 0) << i;
        EXPECT_EQ(Wnd(0, i).IsWindowVisible() != FALSE, was.I_IsOpen == 1) << i;
    }
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 2);
    // The open images raised one by one (0, 1, 2), then the pairs from series {0, 1} and {3, 2}, the
    // first pair first, each back then front: 0, 1, 3, 2.
    twinEmu.ClearRecords();
    twin.ZOL_BringToTop(0, G_OutputModeCode[0], 0, 0);
    Settled(twinEmu, 50);
    const auto kind = twinEmu.Frames().front();
    std::vector<int> raised;
    for (const auto& f : emu.Frames())
        if (f.group == kind.group && f.data.size() > 1 && f.data[0] == kind.data[0])
            raised.push_back(f.data[1] & 0x0F);
    ASSERT_GE(raised.size(), 7u);
    EXPECT_EQ(std::vector<int>(raised.begin(), raised.begin() + 7), (std::vector<int>{0, 1, 2, 0, 1, 3, 2}));
}

// Pictures of the panel in both directions; the preview's white frame and line read with Pillow.
TEST_F(SplitScreen, PreviewShowsTheLine) {
    P& p = Split();
    Slide(p, P::IDC_V_SLIDER, 8);
    for (const bool topBottom : {false, true}) {
        if (topBottom) {
            guikit::Click(&p, P::IDC_TOP_BOTTOM);
            Slide(p, P::IDC_H_SLIDER, 24);
        }
        p.Invalidate();
        guikit::ProcessEvents(20);
        const std::string path = guikit::SaveScreenshot(&p, topBottom ? "split_screen_panel_top_bottom"
                                                                      : "split_screen_panel_left_right");
        ASSERT_FALSE(path.empty());
        RECT r{};
        p.GetDlgItem(P::IDC_PREVIEW)->GetWindowRect(&r);
        p.ScreenToClient(&r);
        const int w = r.right - r.left, h = r.bottom - r.top;
        const int lineX = r.left + int(w * 0.25), lineY = r.top + int(h * 0.75);
        const int midX = (r.left + r.right) / 2, midY = (r.top + r.bottom) / 2;
        // Red of the pixel on the line, beside it and on the frame, as Pillow reads the picture.
        const int x0 = topBottom ? midX : lineX, y0 = topBottom ? lineY : midY;
        const int x1 = topBottom ? midX : lineX + 4, y1 = topBottom ? lineY + 4 : midY;
        const int x2 = topBottom ? int(r.left) : midX, y2 = topBottom ? midY : int(r.top);
        char script[400];
        std::snprintf(script, sizeof script,
                      "from PIL import Image; im = Image.open(\"%s\").convert(\"RGB\"); "
                      "print(im.getpixel((%d, %d))[0], im.getpixel((%d, %d))[0], im.getpixel((%d, %d))[0])",
                      path.c_str(), x0, y0, x1, y1, x2, y2);
        int line = 0, beside = 0, frame = 0;
        ASSERT_EQ(std::sscanf(RunPythonScript(script).c_str(), "%d %d %d", &line, &beside, &frame), 3);
        const char* what = topBottom ? "top/bottom" : "left/right";
        EXPECT_GE(line, 245) << what << ": white on the line";
        EXPECT_LT(beside, line - 10) << what << ": not beside it";
        EXPECT_GE(frame, 245) << what << ": the white frame";
    }
}

} // namespace
} // namespace screen_layouts_test::split_screen_wire_tests
