// The box arithmetic of the exported helpers.
#include <gtest/gtest.h>

#include "moduledb/exported_helpers.h"

namespace box_arithmetic_tests {

namespace {

// The order is left, right, top, bottom, unlike the left, top, right, bottom of a RECT.
WRect Box(int left, int right, int top, int bottom, int width, int height) {
    return WRect{left, right, top, bottom, width, height};
}

// EXPECT rather than ASSERT, so one failing case reports each field that differs, labelled with
// its name.
void ExpectBox(const WRect& got, const WRect& want, const char* what) {
    EXPECT_EQ(got.left, want.left) << what;
    EXPECT_EQ(got.right, want.right) << what;
    EXPECT_EQ(got.top, want.top) << what;
    EXPECT_EQ(got.bottom, want.bottom) << what;
    EXPECT_EQ(got.width, want.width) << what;
    EXPECT_EQ(got.height, want.height) << what;
}

TEST(RateAtoN, AspectByEdgeAndMode) {
    // Mode 0 takes the height as 3/4 of the width: 640 gives 480, and a top edge then moves to 600
    // - 480 = 120. The division drops the fraction, so 161 gives 120. In mode 1 edges 3 and 4 give
    // a square, where 500 is capped at 384, while edge 8 gives 160 * 9 / 16 = 90.
    const struct {
        const char* what;
        int edge, mode;
        WRect in, out;
    } cases[] = {
        {"top edge keeps the bottom", 1, 0, Box(0, 640, 100, 580, 640, 480), Box(0, 640, 100, 580, 640, 480)},
        {"top edge, 4:3 from the width", 1, 0, Box(0, 640, 0, 600, 640, 400),
         Box(0, 640, 120, 600, 640, 480)},
        {"right edge moves the bottom", 2, 0, Box(0, 100, 10, 20, 100, 10), Box(0, 100, 10, 85, 100, 75)},
        {"mode 1 square capped at 384", 3, 1, Box(0, 700, 0, 10, 500, 10), Box(0, 700, 0, 384, 384, 384)},
        {"mode 1 keeps the bottom", 4, 1, Box(0, 300, 0, 500, 300, 500), Box(0, 300, 200, 500, 300, 300)},
        {"edge 8 mode 1 is 16:9", 8, 1, Box(0, 160, 5, 10, 160, 5), Box(0, 160, 5, 95, 160, 90)},
        {"edge 8 mode 0 is 4:3", 8, 0, Box(0, 160, 5, 10, 161, 5), Box(0, 160, 5, 125, 161, 120)},
        {"edge above 8", 9, 0, Box(1, 2, 3, 4, 5, 6), Box(1, 2, 3, 4, 5, 6)},
        {"negative edge", -1, 0, Box(1, 2, 3, 4, 5, 6), Box(1, 2, 3, 4, 5, 6)},
        {"mode 2", 0, 2, Box(1, 2, 3, 4, 5, 6), Box(1, 2, 3, 4, 5, 6)},
    };
    for (const auto& c : cases) {
        WRect box = c.in;
        rateAtoN(c.edge, c.mode, &box);
        ExpectBox(box, c.out, c.what);
    }
}

TEST(RateNto43, LeavesTheBoxAlone) {
    WRect box = Box(1, 2, 3, 4, 5, 6);
    rateNto43(0, 0, &box, 1, 2, 3, 4, 5, 6);
    ExpectBox(box, Box(1, 2, 3, 4, 5, 6), "rateNto43");
}

TEST(Size16x, RoundsLeftDownAndWidthUp) {
    // Width 100 grows to 112, the next multiple of 16, while 96 stays. The right edge is 37 + 112
    // = 149, from the left before it became 32; a dragged left edge is 137 - 112 = 25 and is not
    // rounded. A left of -5 becomes 0, not -16.
    const struct {
        const char* what;
        int edge;
        WRect in, out;
    } cases[] = {
        {"right edge: from the incoming left", 2, Box(37, 137, 0, 0, 100, 0), Box(32, 149, 0, 0, 112, 0)},
        {"left edge: from the right", 0, Box(37, 137, 0, 0, 100, 0), Box(25, 137, 0, 0, 112, 0)},
        {"top edge: sizes only", 1, Box(37, 137, 0, 0, 96, 0), Box(32, 137, 0, 0, 96, 0)},
        {"none", 8, Box(-5, 11, 0, 0, 16, 0), Box(0, 11, 0, 0, 16, 0)},
    };
    for (const auto& c : cases) {
        WRect box = c.in;
        size16x(c.edge, &box);
        ExpectBox(box, c.out, c.what);
    }
}

TEST(ZOL4size16x, StepFromDividendOverDivisor) {
    WRect box = Box(50, 150, 0, 0, 100, 0);
    // The step is 16 * 4 / 3 = 21 in whole numbers. Left 50 drops to 2 * 21 = 42, width 100 rises
    // to 5 * 21 = 105, and right is 50 + 105 = 155.
    ZOL4size16x(2, 3, 4, &box); // step 21
    ExpectBox(box, Box(42, 155, 0, 0, 105, 0), "step 21, right edge");
    box = Box(50, 150, 0, 0, 100, 0);
    // An edge outside the known ones counts from the rounded left instead: 42 + 105 = 147.
    ZOL4size16x(9, 3, 4, &box);
    ExpectBox(box, Box(42, 147, 0, 0, 105, 0), "unknown edge: right from the new left");
    box = Box(50, 150, 0, 0, 100, 0);
    // With 1 over 1 the step is 16, so left becomes 48 and width 112, while right stays at 150.
    ZOL4size16x(3, 1, 1, &box);
    ExpectBox(box, Box(48, 150, 0, 0, 112, 0), "bottom edge");
    // No step: nothing to divide by.
    for (int divisor : {0, 100}) {
        // Divisor 0 has no quotient and 16 / 100 is 0 in whole numbers; both must leave the box as
        // it was.
        box = Box(50, 150, 0, 0, 100, 0);
        ZOL4size16x(2, divisor, 1, &box);
        ExpectBox(box, Box(50, 150, 0, 0, 100, 0), "no step");
    }
}

TEST(CheckPosition, PullsTheBoxInside) {
    WRect box = Box(0, 100, -5, 50, 100, 55);
    checkposition(&box, 640, 480);
    ExpectBox(box, Box(0, 100, 0, 55, 100, 55), "left below 1, top negative");
    // The box keeps its size and moves back: 640 - 100 = 540 and 480 - 100 = 380.
    box = Box(600, 700, 400, 500, 100, 100);
    checkposition(&box, 640, 480);
    ExpectBox(box, Box(540, 640, 380, 480, 100, 100), "beyond the far sides");
}

// Sizes above 512 x 384 shrink and small ones grow to 128 x 96, with the side opposite the dragged
// one fixed: top-left gives 600 - 512 = 88 and 500 - 384 = 116. In the first case the height of 50
// stays although it is below 96. With edge 8 just width and height change, so they no longer match
// the sides.
TEST(CheckSize, LimitsBySizeAndMovesTheDraggedSide) {
    const struct {
        const char* what;
        int edge;
        WRect in, out;
    } cases[] = {
        {"wide: width 512, height kept", 2, Box(0, 600, 0, 50, 600, 50), Box(0, 512, 0, 50, 512, 50)},
        {"wide and tall, top-left", 4, Box(0, 600, 0, 500, 600, 500), Box(88, 600, 116, 500, 512, 384)},
        {"tall only, bottom", 3, Box(0, 300, 0, 400, 300, 400), Box(0, 300, 0, 384, 300, 384)},
        {"small, bottom-left", 7, Box(100, 200, 0, 50, 100, 50), Box(72, 200, 0, 96, 128, 96)},
        {"small, no side named", 8, Box(100, 200, 0, 50, 100, 50), Box(100, 200, 0, 50, 128, 96)},
    };
    for (const auto& c : cases) {
        WRect box = c.in;
        checksize(c.edge, &box);
        ExpectBox(box, c.out, c.what);
    }
}

TEST(WindowSizes, FractionsToPixels) {
    RECT r;
    GetVideoWndSize(0.0, 0.25, 1.0, 1.0, POINT{1920, 1080}, &r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 270);
    EXPECT_EQ(r.right, 1920);
    EXPECT_EQ(r.bottom, 1079);
    // Left is 10.1 cut to 10. Bottom is not a plain product: 0.5 * 101 is expected as 51, while
    // 1.0 * 1080 above is expected as 1079.
    GetVideoWndSize(0.1, 0.1, 0.5, 0.5, POINT{101, 101}, &r);
    EXPECT_EQ(r.left, 10);
    EXPECT_EQ(r.bottom, 51);
    // Right and bottom receive the size here, not the far corner: (0.75 - 0.25) * 800 = 400 and
    // (1.0 - 0.5) * 600 = 300.
    GetImageWndSize(0.25, 0.5, 0.75, 1.0, POINT{800, 600}, &r);
    EXPECT_EQ(r.left, 200);
    EXPECT_EQ(r.top, 300);
    EXPECT_EQ(r.right, 400);
    EXPECT_EQ(r.bottom, 300);
}

} // namespace

} // namespace box_arithmetic_tests
