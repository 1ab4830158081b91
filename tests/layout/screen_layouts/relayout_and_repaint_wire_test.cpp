// The full-screen layout an older module's preset left, as start-up and the reload take it: the first
// call saves every image of output 0 and sends the open ones over the whole output, later calls only
// show and hide the windows.
#include "moduledb/helpers.h"
#include "moduledb/tables/module_panel_fields.h"
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::relayout_and_repaint_wire_tests {
namespace {

// The output size goes into the module set-up and into the expected frames alike, so
// FullOutputFrames finds no match if the two ever differ.
constexpr int kW = 1024, kH = 768;

class RelayoutAndRepaint : public SpecialLayouts {
  protected:
    // Module 0 of the family with images 0 and 2 open, image 2 cropped, each image its own source and
    // Marcato VGA source, the packed sources 0x31 and 0x24.
    tmodule& Older(int type) {
        tmodule& m = Plain(0, type, kW, kH);
        for (int i = 0; i < 4; ++i) {
            timage& im = m.B_Image[0][i];
            // Open (0 and 2) and closed (1 and 3) images alternate, and the left crop edge runs 0,
            // 0.1, 0.2, 0.3, so a value saved under the wrong image shows up.
            im.I_IsOpen = i % 2 == 0;
            im.I_IsCrop = i == 2;
            im.I_CropSourceLeftRate = 0.1 * i;
            im.I_CropSourceTopRate = 0.05;
            im.I_CropSourceRightRate = 0.9;
            im.I_CropSourceBottomRate = 0.95;
            // Sources run 5 to 8 and VGA inputs 7 down to 4. For each image they differ from the
            // packed digit it may receive, except the VGA input of image 3, so an unpack is
            // visible.
            im.I_Source = 5 + i;
            im.I_VgaInput = 7 - i;
        }
        // The three pairs are read back later as one run of six, {1, 0, 2, 3, 1, 0}, in the order
        // Slave1, Slave2, SlaveSeries.
        m.B_WndSeries_Slave1[0] = 1, m.B_WndSeries_Slave1[1] = 0;
        m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
        m.B_SlaveSeries[0] = 1, m.B_SlaveSeries[1] = 0;
        // One hex digit per image: 0x31 holds 3 for image 0 and 1 for image 2, 0x24 holds 2 for
        // image 1 and 4 for image 3.
        m.B_LayoutSources() = 0x31;
        m.B_LayoutSources2() = 0x24;
        return m;
    }
    // How often the board received image i over the whole output.
    int FullOutputFrames(const tmodule& m, int i) {
        // The expected frame is rebuilt on the twin from the rates 0, 0, 1, 1. Offsets and input
        // area are read from the module at the time of the call, so call this after the layout has
        // run.
        RECT source{}, window{};
        ModuleRateToRect1366(kLink, 0, 0, 0, 1, 1, kW, kH, &source);
        ModuleRateToRect(kLink, 0, 0, 0, 1, 1, kW, kH, &window);
        const int* off = m.B_InputOffset[0];
        const int* area = m.B_Image[0][i].I_InputArea;
        return Occurrences([&](CZOL_Net& t) {
            t.PLOX_Set_PosCrop(0, i, m.B_VideoStandard[0], POINT{kW, kH}, source, window,
                               RECT{off[0], off[1], off[2], off[3]}, RECT{area[0], area[1], area[2], area[3]},
                               0);
        });
    }
};

struct FirstCase {
    const char* name;
    int type;
    // Family 8 takes all four digits as sources and keeps its VGA inputs. In family 11 the digits
    // of images 0 and 2 go to the VGA input instead (3 and 1), and their sources stay 5 and 7.
    int source[4], vga[4]; // after the call
};

class FirstRelayout : public RelayoutAndRepaint, public ::testing::WithParamInterface<FirstCase> {};

TEST_P(FirstRelayout, SavesTheImagesUnpacksTheSourcesAndSendsTheOpenOnesFull) {
    const FirstCase& c = GetParam();
    tmodule& m = Older(c.type);
    W_ControlWnd& w = Window();
    Rates goal[4], source[4];
    // Copied before the call, which overwrites both rectangles with 0, 0, 1, 1; afterwards the old
    // values exist only in the saved fields.
    for (int i = 0; i < 4; ++i)
        goal[i] = GoalOf(m.B_Image[0][i]), source[i] = SourceOf(m.B_Image[0][i]);
    // Names the image that is sent a second time and raised at the end, hence the two frames
    // expected for image 0 below.
    G_ModulePanelFields[kLink][0].I_LastPlacedImage = 0;
    // Drops whatever setting up the window sent, so that the frame counts cover this call alone.
    emu.ClearRecords();
    StalePanel();
    w.RelayoutAndRepaint(kLink, 0);
    guikit::ProcessEvents();

    EXPECT_EQ(G_ModulePanelFields[kLink][0].I_LayoutStateSaved, 1);
    for (int i = 0; i < 4; ++i) {
        const timage& im = m.B_Image[0][i];
        const std::string what = "image " + std::to_string(i);
        const int open = i % 2 == 0 ? 1 : 0;
        EXPECT_EQ(im.I_SavedIsOpen, open) << what;
        EXPECT_EQ(im.I_SavedIsCrop, i == 2 ? 1 : 0) << what;
        ExpectRates({im.I_SavedRate[0], im.I_SavedRate[1], im.I_SavedRate[2], im.I_SavedRate[3]}, goal[i],
                    what + " saved window");
        ExpectRates(
            {im.I_SavedCropRate[0], im.I_SavedCropRate[1], im.I_SavedCropRate[2], im.I_SavedCropRate[3]},
            source[i], what + " saved crop");
        // This field keeps the image's source from before the unpack, not the new one from the
        // packed digits.
        EXPECT_EQ(im.I_SavedInsidevariValue, 5 + i) << what;
        EXPECT_EQ(im.I_SavedVgaSource, 7 - i) << what;
        // Closed images get the full rectangles in their records too, although nothing is sent for
        // them.
        ExpectRates(GoalOf(im), {0, 0, 1, 1}, what + " window");
        ExpectRates(SourceOf(im), {0, 0, 1, 1}, what + " crop");
        EXPECT_EQ(im.I_Source, c.source[i]) << what;
        EXPECT_EQ(im.I_VgaInput, c.vga[i]) << what;
        // Unlike the rectangles, the full-screen mark is set for the open images only.
        EXPECT_EQ(im.I_IsFullScreen, open) << what;
        W_ImageWnd& iw = Wnd(0, i);
        EXPECT_FALSE(iw.GetStyle() & WS_THICKFRAME) << what;
        EXPECT_EQ(iw.IsWindowVisible() != 0, open == 1) << what;
        EXPECT_EQ(iw.m_ismoveimage, 0) << what;
    }
    // The series kept as the full-screen layout keeps them.
    EXPECT_EQ(std::vector<int>(w.m_LayoutSeriesStore[kLink][0], w.m_LayoutSeriesStore[kLink][0] + 6),
              (std::vector<int>{1, 0, 2, 3, 1, 0}));
    // The open images over the whole output, then the last placed one (image 0) sent again and raised
    // above image 2 on the canvas.
    EXPECT_EQ(FullOutputFrames(m, 0), 2);
    EXPECT_EQ(FullOutputFrames(m, 2), 1);
    // Image 1 is closed: its record says full output, but no position frame went out.
    EXPECT_EQ(FullOutputFrames(m, 1), 0);
    EXPECT_EQ(controlwnd_test::TopImageOf(&w, kLink, 0), 0);
    const RECT a = Rect(&Wnd(0, 0)), b = Rect(&Wnd(0, 2));
    EXPECT_EQ(std::vector<LONG>({a.left, a.top, a.right, a.bottom}),
              std::vector<LONG>({b.left, b.top, b.right, b.bottom}))
        << "both windows fill the output";
    EXPECT_TRUE(PanelRefreshed());
}

INSTANTIATE_TEST_SUITE_P(Families, FirstRelayout,
                         ::testing::Values(FirstCase{"Family8", 8, {3, 2, 1, 4}, {7, 6, 5, 4}},
                                           FirstCase{"Family11VgaSources", 11, {5, 2, 7, 4}, {3, 6, 1, 4}}),
                         [](const ::testing::TestParamInfo<FirstCase>& p) {
                             return std::string(p.param.name);
                         });

// The saved mark left by the first call selects the short path. Each change made between the calls
// would be undone or overwritten if the save or the unpack ran again.
TEST_F(RelayoutAndRepaint, TheSecondCallOnlyShowsAndHides) {
    tmodule& m = Older(8);
    W_ControlWnd& w = Window();
    w.RelayoutAndRepaint(kLink, 0);
    guikit::ProcessEvents();
    guikit::SaveScreenshot(&w, "relayout_and_repaint_full");
    // A copy, not a reference, so it still holds the first call's saved values when the second
    // call has run.
    const timage saved = m.B_Image[0][0];
    // Images 1 and 2 trade places, so one window has to appear and another has to go.
    m.B_Image[0][1].I_IsOpen = 1;
    m.B_Image[0][2].I_IsOpen = 0;
    m.B_Image[0][0].I_Source = 9;
    // A second unpack would give image 0 source 5 in place of the 9 set above.
    m.B_LayoutSources() = 0x55;
    // Shown by hand although its image is now closed, so the call itself must hide it.
    Wnd(0, 2).ShowWindow(SW_SHOW);
    emu.ClearRecords();
    StalePanel();
    w.RelayoutAndRepaint(kLink, 0);
    guikit::ProcessEvents();

    EXPECT_TRUE(Raw(emu).empty()) << "nothing sent";
    EXPECT_EQ(m.B_Image[0][0].I_Source, 9) << "no unpack";
    EXPECT_EQ(m.B_Image[0][0].I_SavedInsidevariValue, saved.I_SavedInsidevariValue) << "no second save";
    ExpectRates({m.B_Image[0][0].I_SavedRate[0], m.B_Image[0][0].I_SavedRate[1],
                 m.B_Image[0][0].I_SavedRate[2], m.B_Image[0][0].I_SavedRate[3]},
                {saved.I_SavedRate[0], saved.I_SavedRate[1], saved.I_SavedRate[2], saved.I_SavedRate[3]},
                "saved window");
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Wnd(0, i).IsWindowVisible() != 0, m.B_Image[0][i].I_IsOpen != 0) << i;
    EXPECT_TRUE(PanelRefreshed());
}

} // namespace
} // namespace screen_layouts_test::relayout_and_repaint_wire_tests
