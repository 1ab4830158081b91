// The meter windows' schematic on an offscreen canvas: bars, phase meters, label strip, analog
// caption, identification text and selection frame, saved as screenshots and checked by pixel.
#include <cstring>

#include "meter_fixture.h"

namespace audio_test::meter_paint_tests {
namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0), kYellow = RGB(255, 255, 0);
constexpr COLORREF kPhase = RGB(0, 200, 0), kWhite = RGB(255, 255, 255), kBlue = RGB(60, 60, 255);

class MeterPaint : public MeterTest {
  protected:
    void SetUp() override {
        MeterTest::SetUp();
        Output(800, 600);
        Dates(0x20090101, 0x20090101);
        Canvas(800, 600);
    }
    W_AnalogMeterWnd& Shown(W_AnalogMeterWnd& w, const char* text = nullptr) {
        teq::tlabel& lab = w.Label();
        lab.FontSize = 1;
        lab.FC[0] = lab.FC[1] = lab.FC[2] = 255;
        lab.BC[2] = 128;
        if (text) std::strncpy(lab.text, text, sizeof lab.text - 1);
        w.InitWindow();
        w.ShowWindow(true);
        w.RedrawFrame();
        return w;
    }
    // The window as it stands on the canvas, frame included.
    QImage Image(W_AnalogMeterWnd& w) {
        guikit::ProcessEvents(20);
        return guikit::Grab(&w.m_Wnd);
    }
    // Colours met walking down column x from y0 to y1, runs collapsed.
    static std::vector<COLORREF> Down(const QImage& im, int x, int y0, int y1) {
        std::vector<COLORREF> seen;
        for (int y = y0; y < y1; ++y)
            if (seen.empty() || seen.back() != guikit::PixelAt(im, x, y))
                seen.push_back(guikit::PixelAt(im, x, y));
        return seen;
    }
};

TEST_F(MeterPaint, CanvasOfSeveralWindows) {
    // Bar meters with label, selected, new layout.
    W_AnalogMeterWnd& bars = Shown(Window(0, 4, 24, 40, 128, 20, 175, 64), "Programme");
    bars.m_bSelected = 1;
    bars.RedrawFrame();
    // Phase meters without label.
    W_AnalogMeterWnd& phase = Window(1, 3, 124, 40, 128, 120, 175, 48, 0x00);
    for (int i = 0; i < 3; ++i)
        phase.Meter(i).control = 0x82;
    Shown(phase);
    // Analog meter 0.
    W_AnalogMeterWnd& analog = Window(2, 1, 220, 40, 128, 220, 175, 160);
    analog.Meter(0).control = 0x83;
    Shown(analog, "Analog");
    // Narrow: the identification as a column.
    Shown(Window(3, 1, 420, 40, 128, 416, 175, 16));
    // A label wider than its strip.
    Shown(Window(4, 2, 484, 40, 128, 480, 175, 32), "A long label text");
    // Wide, old layout, touching bars.
    Dates(0x20070101, 0x20070101);
    W_AnalogMeterWnd& old = Window(5, 6, 100, 300, 150, 100, 455, 48);
    for (int i = 0; i < 6; ++i)
        old.Meter(i).X = 100 + 8 * i;
    Shown(old, "Old layout");
    guikit::ProcessEvents(50);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "meter_windows_canvas").empty());

    // Bar: red quarter over a yellow quarter over green; frame white when selected.
    const QImage b = Image(bars);
    ASSERT_FALSE(b.isNull());
    EXPECT_EQ(guikit::PixelAt(b, 0, 0), kWhite);
    bool barFound = false;
    for (int x = b.width() / 2; x < b.width() && !barFound; ++x) {
        const auto seen = Down(b, x, 6, b.height() / 2 + 20);
        const auto red = std::find(seen.begin(), seen.end(), kRed);
        if (red == seen.end()) continue;
        barFound = true;
        ASSERT_GE(seen.end() - red, 3);
        EXPECT_EQ(*(red + 1), kYellow);
        EXPECT_EQ(*(red + 2), kGreen);
    }
    EXPECT_TRUE(barFound);

    // Phase meter (0,200,0) with a red band; frame yellow when not selected.
    const QImage p = Image(phase);
    EXPECT_EQ(guikit::PixelAt(p, 0, 0), kYellow);
    bool phaseFound = false;
    for (int x = p.width() / 2; x < p.width() && !phaseFound; ++x) {
        const auto seen = Down(p, x, 6, p.height() - 6);
        const auto g = std::find(seen.begin(), seen.end(), kPhase);
        if (g == seen.end()) continue;
        phaseFound = true;
        ASSERT_GE(seen.end() - g, 3);
        EXPECT_EQ(*(g + 1), kRed);
        EXPECT_EQ(*(g + 2), kPhase);
    }
    EXPECT_TRUE(phaseFound);

    // Touching bars: one black pixel between each pair along a row through the green part.
    const QImage o = Image(old);
    int gaps = 0;
    for (int y = 0; y < o.height(); ++y) {
        int inRow = 0;
        for (int x = 1; x + 1 < o.width(); ++x)
            if (guikit::PixelAt(o, x, y) == RGB(0, 0, 0) && guikit::PixelAt(o, x - 1, y) == kGreen &&
                guikit::PixelAt(o, x + 1, y) == kGreen)
                ++inRow;
        gaps = std::max(gaps, inRow);
    }
    EXPECT_EQ(gaps, 5);

    // Narrow window: the column reaches below line 75; the wide analog one writes on its first lines only.
    auto lowestBlue = [](const QImage& im) {
        int lowest = -1;
        for (int y = 0; y < im.height(); ++y)
            for (int x = 0; x < im.width(); ++x)
                if (guikit::PixelAt(im, x, y) == kBlue) lowest = y;
        return lowest;
    };
    EXPECT_GT(lowestBlue(Image(*windows[3])), 75);
    EXPECT_LT(lowestBlue(Image(*windows[2])), 30);
}

// The wider frame while the control window's left offset is 8: white insets 0..5, black at 6 and 7.
TEST_F(MeterPaint, FrameInsetsWithLeftOffset8) {
    G_LeftOffset = 8;
    W_AnalogMeterWnd& w = Shown(Window(0, 4, 24, 40, 128, 20, 175, 64));
    w.m_bSelected = 1;
    w.RedrawFrame();
    const QImage im = Image(w);
    EXPECT_FALSE(guikit::SaveScreenshot(&w.m_Wnd, "meter_window_offset8").empty());
    for (int i = 0; i <= 5; ++i)
        EXPECT_EQ(guikit::PixelAt(im, i, im.height() / 2), kWhite) << i;
    EXPECT_EQ(guikit::PixelAt(im, 6, im.height() / 2), RGB(0, 0, 0));
    EXPECT_EQ(guikit::PixelAt(im, 7, im.height() / 2), RGB(0, 0, 0));
}

// The identification moves 4 right and 6 down with left offset 8 on version 6, 6 down on version 5 with
// a top offset above 42.
TEST_F(MeterPaint, IdentificationOffsetsByOSVersion) {
    W_AnalogMeterWnd& w = Shown(Window(0, 1, 220, 40, 128, 220, 175, 160));
    auto corner = [&] {
        w.RedrawFrame();
        const QImage im = Image(w);
        POINT c{im.width(), im.height()};
        for (int y = 0; y < im.height() / 2; ++y)
            for (int x = 0; x < im.width(); ++x)
                if (guikit::PixelAt(im, x, y) == kBlue)
                    c.x = std::min<LONG>(c.x, x), c.y = std::min<LONG>(c.y, y);
        return c;
    };
    G_OSMajorVersion = 6;
    const POINT base = corner();
    G_LeftOffset = 8;
    const POINT six = corner();
    EXPECT_EQ(six.x - base.x, 4);
    EXPECT_EQ(six.y - base.y, 6);
    G_LeftOffset = 0;
    G_OSMajorVersion = 5;
    G_TopOffset = 43;
    const POINT five = corner();
    EXPECT_EQ(five.x - base.x, 0);
    EXPECT_EQ(five.y - base.y, 6);
    G_TopOffset = 42;
    const POINT fiveLow = corner();
    EXPECT_EQ(fiveLow.y, base.y);
}

} // namespace
} // namespace audio_test::meter_paint_tests
