// The crop band (its arithmetic, then a band drawn with the mouse and committed at the emulator) and
// the pan of a picture inside its window, in window pixels and in product mode 3's input rates.
#include "guikit/gui_kit.h"
#include "moduledb/helpers.h"
#include "mouse_fixture.h"

namespace imagewnd_test::crop_pan_wire_tests {
namespace {

// The points are the press and release in window pixels, w and h the window size, W and H the
// output size. When crop is false, expected is left empty and is not compared.
struct BandCase {
    const char* name;
    POINT start, end;
    int w, h, W, H;
    bool crop;
    RECT expected; // start.x, start.y, end.x, end.y
};

class CropBandFit : public ::testing::TestWithParam<BandCase> {};

TEST_P(CropBandFit, ScalesTheFarCornerAndKeepsTheMinimumInside) {
    const BandCase& c = GetParam();
    tcropband band{};
    // The far corner is scaled by w / (w - 6) and h / (h - 6) and truncated: 100 x 206 / 200 = 103
    // and 50 x 106 / 100 = 53. A window 6 pixels wide would make that divisor zero, and such a
    // band must be refused.
    ASSERT_EQ(FitCropBand(c.start, c.end, c.w, c.h, c.W, c.H, &band), c.crop);
    if (!c.crop) return;
    // A band below the minimum grows right or down if there is room, otherwise it is pushed back
    // from the edge. From x = 198, 198 + 13 = 211 passes 206, so the band becomes 193 to 206.
    EXPECT_EQ((std::vector<LONG>{band.start.x, band.start.y, band.end.x, band.end.y}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
}

// 206 x 106 window of a 1920 x 1080 output: minimum 206 x 128 / 1920 = 13 by 106 x 116 / 1080 = 11.
INSTANTIATE_TEST_SUITE_P(
    Table, CropBandFit,
    ::testing::Values(
        BandCase{"FarCornerScaled", {10, 10}, {100, 50}, 206, 106, 1920, 1080, true, {10, 10, 103, 53}},
        BandCase{"DrawnUpwardsIsOrdered", {100, 50}, {10, 10}, 206, 106, 1920, 1080, true, {10, 10, 103, 53}},
        BandCase{"NarrowWidenedRight", {50, 20}, {52, 80}, 206, 106, 1920, 1080, true, {50, 20, 63, 84}},
        BandCase{"NarrowAtTheRightEdgeWidenedLeft",
                 {198, 20},
                 {199, 80},
                 206,
                 106,
                 1920,
                 1080,
                 true,
                 {193, 20, 206, 84}},
        BandCase{
            "ShortAtTheBottomWidenedUp", {20, 100}, {80, 101}, 206, 106, 1920, 1080, true, {20, 95, 82, 106}},
        BandCase{"SixPixelsWideEndsTheBand", {1, 1}, {3, 3}, 6, 100, 1920, 1080, false, {}},
        BandCase{"NoOutputSizeEndsTheBand", {1, 1}, {30, 30}, 206, 106, 0, 0, false, {}}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PanStep, StopsAtTheWindowEdges) {
    const RECT s{50, 40, 150, 100}; // in a 200 x 160 window
    const auto same = [](RECT a, RECT b) {
        return std::vector<LONG>{a.left, a.top, a.right, a.bottom} ==
               std::vector<LONG>{b.left, b.top, b.right, b.bottom};
    };
    EXPECT_TRUE(same(PanSourceRect(s, 10, 5, 200, 160), RECT{40, 35, 140, 95}));
    // The source moves against the drag and keeps its 100 x 60 size at an edge. Here 50 - 80 and
    // 40 - 60 are below zero, so it stops at 0, 0; in the next case it stops at 200, 160 instead.
    EXPECT_TRUE(same(PanSourceRect(s, 80, 60, 200, 160), RECT{0, 0, 100, 60}));
    EXPECT_TRUE(same(PanSourceRect(s, -80, -90, 200, 160), RECT{100, 100, 200, 160}));
}

TEST(PanStep, ProductMode3StopsAtTheInputEdges) {
    const RECT s{2000, 3000, 6000, 7000};
    const auto same = [](RECT a, RECT b) {
        return std::vector<LONG>{a.left, a.top, a.right, a.bottom} ==
               std::vector<LONG>{b.left, b.top, b.right, b.bottom};
    };
    // 200 x 100 window: a 10-pixel move is 200 x 10 / 250 = 8 and 100 x 10 / 250 = 4 rate units.
    EXPECT_TRUE(same(PanSourceRate(s, 10, 10, 200, 100), RECT{1992, 2996, 5992, 6996}));
    EXPECT_TRUE(same(PanSourceRate(s, 5000, 10000, 200, 100), RECT{0, 0, 4000, 4000}));
    // Left moves by 200 x 5000 / 250 = 4000 to 6000 and just reaches the right edge at 10000. Top
    // would become 3000 + 4000 = 7000, which puts the bottom at 11000, so it is held at 6000.
    EXPECT_TRUE(same(PanSourceRate(s, -5000, -10000, 200, 100), RECT{6000, 6000, 10000, 10000}));
}

class CropPan : public MouseTest {
  protected:
    // Turns a client point into the screen point that the guikit mouse calls take; ClientToScreen
    // changes p in place.
    static QPoint ClientAt(CWnd* w, int x, int y) {
        POINT p{x, y};
        w->ClientToScreen(&p);
        return QPoint(p.x, p.y);
    }
};

TEST_F(CropPan, BandDrawnWithTheMouseBecomesTheCrop) {
    tmodule& m = Module(0, 17);
    m.B_Image[0][1].I_IsCrop = 1;
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const RECT r = Rect(w);
    const int ww = r.right - r.left, wh = r.bottom - r.top;
    w->m_IsCropMode = 1;
    guikit::MouseMove(w, ClientAt(w, 20, 20));
    guikit::MousePress(w, ClientAt(w, 20, 20));
    EXPECT_EQ(w->m_IsBanding, 1);
    QWindow* q = w->GetWidget()->window()->windowHandle();
    // The QWindow wants window-local coordinates, so the screen point is mapped back first. The
    // events must then run before m_BandEnd is read.
    QTest::mouseMove(q, q->mapFromGlobal(At(w, 120, 100)));
    guikit::ProcessEvents(40);
    // While the band is being drawn its end is the raw mouse point; the scaling of the far corner
    // shows up in the committed rates.
    EXPECT_EQ(w->m_BandEnd.x, 120);
    EXPECT_EQ(w->m_BandEnd.y, 100);
    guikit::SaveScreenshot(canvas.get(), "image_wnd_mid_band");
    guikit::MouseRelease(w, At(w, 120, 100));
    ASSERT_TRUE(guikit::WaitFor([&] { return w->m_IsCropMode == 0 && w->m_IsSizeTracking == 1; }, kWaitMs));
    // Far corner scaled by w / (w - 6), h / (h - 6).
    const int ex = ww * 120 / (ww - 6), ey = wh * 100 / (wh - 6);
    const timage& im = m.B_Image[0][1];
    EXPECT_DOUBLE_EQ(im.I_CropSourceLeftRate, 20.0 / ww);
    EXPECT_DOUBLE_EQ(im.I_CropSourceTopRate, 20.0 / wh);
    EXPECT_DOUBLE_EQ(im.I_CropSourceRightRate, double(ex) / ww);
    EXPECT_DOUBLE_EQ(im.I_CropSourceBottomRate, double(ey) / wh);
    const RECT now = Rect(w);
    // Shrunk to the band, then placed on the hardware grid by the label refresh.
    EXPECT_NEAR(now.left, r.left + 20, 4);
    EXPECT_NEAR(now.top, r.top + 20, 1);
    EXPECT_NEAR(now.right - now.left, ex - 20, 4);
    EXPECT_NEAR(now.bottom - now.top, ey - 20, 1);
    EXPECT_EQ(w->m_IsBanding, 0);
    RECT source{};
    ModuleRateToRect1366(kLink, 0, im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                         im.I_CropSourceBottomRate, 1920, 1080, &source);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) { t.ZOL_8000_Crop(0, 1, source, 1); }));
}

TEST_F(CropPan, BandOfAFourWindowModuleSendsPositionAndCrop) {
    tmodule& m = Module(0, 9);
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    w->m_IsCropMode = 1;
    guikit::MouseMove(w, ClientAt(w, 10, 10));
    guikit::MousePress(w, ClientAt(w, 10, 10));
    QWindow* q = w->GetWidget()->window()->windowHandle();
    QTest::mouseMove(q, q->mapFromGlobal(At(w, 90, 80)));
    guikit::ProcessEvents(40);
    guikit::MouseRelease(w, At(w, 90, 80));
    // Both flags are awaited because the rates and the window are read next, and they are final
    // only once the band has been committed.
    ASSERT_TRUE(guikit::WaitFor([&] { return w->m_IsCropMode == 0 && w->m_IsSizeTracking == 1; }, kWaitMs));
    const timage& im = m.B_Image[0][0];
    RECT source{}, window{};
    ModuleRateToRect1366(kLink, 0, im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                         im.I_CropSourceBottomRate, 1920, 1080, &source);
    // Guards the expected frame: with a left rate of 0 it could describe a picture whose left side
    // was not cropped at all.
    EXPECT_GT(im.I_CropSourceLeftRate, 0.0);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        RECT s = source;
        ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, 1920, 1080, &window);
        t.PLOX_Set_PosCrop(0, 0, 0, POINT{1920, 1080}, s, window, RECT{}, RECT{}, 1);
    }));
}

TEST_F(CropPan, PanMovesTheSourceInWindowPixels) {
    tmodule& m = Module(0, 9);
    timage& im = m.B_Image[0][3];
    im.I_CropSourceLeftRate = im.I_CropSourceTopRate = 0.25;
    im.I_CropSourceRightRate = im.I_CropSourceBottomRate = 0.75;
    Show(0);
    W_ImageWnd* w = Wnd(0, 3);
    w->m_ismoveimage = 1;
    RECT c{};
    w->GetClientRect(&c);
    RECT s{};
    // The same rates in client pixels are the source rectangle from which the pan starts; the
    // expected step is computed from it.
    ModuleRateToRect(kLink, 0, 0.25, 0.25, 0.75, 0.75, c.right, c.bottom, &s);
    guikit::MouseMove(w, ClientAt(w, 50, 50));
    guikit::MousePress(w, ClientAt(w, 50, 50));
    QWindow* q = w->GetWidget()->window()->windowHandle();
    QTest::mouseMove(q, q->mapFromGlobal(ClientAt(w, 60, 55)));
    guikit::ProcessEvents(20);
    EXPECT_EQ(CursorNow(), 204u);
    const RECT moved = PanSourceRect(s, 10, 5, c.right, c.bottom);
    EXPECT_DOUBLE_EQ(im.I_CropSourceLeftRate, double(moved.left) / c.right);
    EXPECT_DOUBLE_EQ(im.I_CropSourceTopRate, double(moved.top) / c.bottom);
    RECT source{}, window{};
    ModuleRateToRect1366(kLink, 0, im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                         im.I_CropSourceBottomRate, 1920, 1080, &source);
    ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &window);
    // Checked before the button is released, so the pan must send its crop while dragging. The
    // last argument is 0 here, where the committed band sends 1.
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.PLOX_Set_PosCrop(0, 3, 0, POINT{1920, 1080}, source, window, RECT{}, RECT{}, 0);
    }));
    // Each step moves the source by the whole offset from the press again: it stops at the top-left edge.
    QTest::mouseMove(q, q->mapFromGlobal(ClientAt(w, 50 + c.right / 4 + 5, 50 + c.bottom / 4 + 5)));
    guikit::ProcessEvents(20);
    EXPECT_DOUBLE_EQ(im.I_CropSourceLeftRate, 0.0);
    EXPECT_DOUBLE_EQ(im.I_CropSourceTopRate, 0.0);
    // The source keeps its width of 0.5 when its left edge is held at 0, so the right edge ends
    // near 0.5; the tolerance covers whole-pixel rounding.
    EXPECT_NEAR(im.I_CropSourceRightRate, 0.5, 0.02);
    guikit::MouseRelease(w, ClientAt(w, 50 + c.right / 4 + 5, 50 + c.bottom / 4 + 5));
    EXPECT_EQ(w->m_ismoveimage, 1) << "a pan does not end pan mode";
}

// Product mode 3: the source rates are 0..10000 and the crop goes to the window's own module on
// its own link, not to the current one.
TEST_F(CropPan, ProductMode3PanStopsAtTheInputEdgesOfTheOwnModule) {
    G_ProductMode = 3;
    tmodule& m = Module(2, 17, 4, 0);
    m.B_Image[0][0].I_IsCrop = 1;
    timage& im = m.B_Image[0][1];
    // The source is 4000 units in each direction, so its left and top can go no further than 10000
    // - 4000 = 6000: 200 units away across and 100 down.
    im.I_CropSourceLeftRate = 5800;
    im.I_CropSourceTopRate = 5900;
    im.I_CropSourceRightRate = 9800;
    im.I_CropSourceBottomRate = 9900;
    G_V = {kLink, 0, 0};
    Show(2);
    W_ImageWnd* w = Wnd(2, 1);
    RECT c{};
    w->GetClientRect(&c);
    const QPoint from = ClientAt(w, c.right - 5, c.bottom - 5);
    guikit::MouseMove(w, from);
    guikit::MousePress(w, from);
    // The test does not set this flag itself: the press has to start the pan.
    EXPECT_EQ(w->m_ismoveimage, 1);
    QWindow* q = w->GetWidget()->window()->windowHandle();
    // Up and left: the source moves down and right, by the whole offset from the press at each step.
    for (int k = 0; k < 8; ++k) {
        // The target alternates between 5 and 6 so that each event is a real move. One step may
        // fall short: in a client 160 wide, 150 pixels give 160 x 150 / 250 = 96 of the 200 units
        // needed.
        QTest::mouseMove(q, q->mapFromGlobal(ClientAt(w, 5 + k % 2, 5 + k % 2)));
        guikit::ProcessEvents(10);
    }
    guikit::MouseRelease(w, ClientAt(w, 5, 5));
    EXPECT_EQ((std::vector<double>{im.I_CropSourceLeftRate, im.I_CropSourceTopRate, im.I_CropSourceRightRate,
                                   im.I_CropSourceBottomRate}),
              (std::vector<double>{6000, 6000, 10000, 10000}));
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.ZOL_8000_Crop(2, 1, RECT{6000, 6000, 10000, 10000}, 1);
    }));
}

} // namespace
} // namespace imagewnd_test::crop_pan_wire_tests
