// The crop size dialog's arithmetic: smallest crop, steps, snapping, repair and the typed clamps.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "output/crop_size_rules.h"

namespace crop_size_rules_tests {
namespace {

struct MinimumCase {
    // The name becomes the suffix of the generated test, so gtest needs it unique and made of
    // letters, digits and underscores.
    const char* name;
    CropMinimumInputs in;
    // The expected minimum in crop units, already scaled up from output pixels: 128 pixels on a
    // window 960 wide are 128 * 1920 / 960 = 256.
    int width, height;
};

// The base input the table's cases start from. Fields not set here keep the struct's own defaults,
// so a case changes just the inputs it is about.
CropMinimumInputs Type17(int w, int h) {
    CropMinimumInputs in;
    in.type17 = true;
    // With the 0x80 bit set the border adds nothing, whatever the low bits hold; the 0x83 case
    // below relies on the same rule.
    in.border = 0x80;
    in.W = 1920;
    in.H = 1080;
    in.w = w;
    in.h = h;
    return in;
}

// Takes the expected size before the inputs, unlike the struct's field order, so that a case can
// end with the lambda that builds its inputs.
MinimumCase With(const char* name, int width, int height, CropMinimumInputs in) {
    return {name, in, width, height};
}

// Holds no state: each test gets its case through GetParam(), and the table below supplies the
// cases.
class Minimum : public ::testing::TestWithParam<MinimumCase> {};

TEST_P(Minimum, InCropUnits) {
    const MinimumCase& c = GetParam();
    const CropSize s = CropMinimumSize(c.in);
    EXPECT_EQ(s.width, c.width);
    EXPECT_EQ(s.height, c.height);
}

// Each lambda is called on the spot and alters its own copy of the base input, so no case can
// affect another. Expected sizes written as products use integer division: 116 * 1080 / 128 is
// 978, with the .75 dropped.
INSTANTIATE_TEST_SUITE_P(Table, Minimum,
                         ::testing::Values(
                             // 128 x 116 output pixels on a half-size window.
                             With("Type17HalfWindow", 256, 232, Type17(960, 540)),
                             // 16:9 locked: 208 x 117 output pixels.
                             With("LockAspect16by9", 416, 234,
                                  [] {
                                      auto in = Type17(960, 540);
                                      // 208 * 9 / 16 is exactly 117, so the locked size keeps the
                                      // ratio and still covers 128 x 116. Doubled by the half-size
                                      // window it gives 416 x 234.
                                      in.lockAspect = true;
                                      in.aspectX = 16;
                                      in.aspectY = 9;
                                      return in;
                                  }()),
                             // Product mode 2: 132 x 64.
                             With("ProductMode2", 264, 128,
                                  [] {
                                      auto in = Type17(960, 540);
                                      in.productMode = 2;
                                      return in;
                                  }()),
                             // Border 3 shown with the label line: 6 more each way in product mode 2.
                             With("ProductMode2BorderWithLabelLine", 276, 140,
                                  [] {
                                      auto in = Type17(960, 540);
                                      in.productMode = 2;
                                      // 132 + 6 = 138 and 64 + 6 = 70 output pixels, doubled to
                                      // 276 x 140.
                                      in.border = 3;
                                      in.labelLine = true;
                                      return in;
                                  }()),
                             // A border that is off adds nothing.
                             With("BorderOffAddsNothing", 264, 128,
                                  [] {
                                      auto in = Type17(960, 540);
                                      in.productMode = 2;
                                      // The low bits still say border 3, but 0x80 switches it off,
                                      // so the result equals the plain product mode 2 case even
                                      // with the label line on.
                                      in.border = 0x83;
                                      in.labelLine = true;
                                      return in;
                                  }()),
                             // The label's own line: 55 pixels of size code 2 before the scaling.
                             With("LabelHeight", 256, (116 + 55) * 2,
                                  [] {
                                      auto in = Type17(960, 540);
                                      in.labelLine = true;
                                      in.labelOn = true;
                                      // The size code is 2 although the byte is 0x42, so the
                                      // higher bit must not take part in the table lookup.
                                      in.labelSize = 0x42;
                                      return in;
                                  }()),
                             // A label size code past the table reads as code 0.
                             With("LabelSizeBeyondTheTable", 256, (116 + 24) * 2,
                                  [] {
                                      auto in = Type17(960, 540);
                                      in.labelLine = true;
                                      in.labelOn = true;
                                      // Code 0 stands for 24 pixels here: (116 + 24) * 2 = 280.
                                      in.labelSize = 9;
                                      return in;
                                  }()),
                             // A window lower than 128 pixels scales the height by 128.
                             With("WindowBelow128", 256, 116 * 1080 / 128, Type17(960, 100)),
                             // Other types: 96 x 80 output pixels.
                             With("Type18", 192, 160,
                                  [] {
                                      auto in = Type17(960, 540);
                                      in.type17 = false;
                                      return in;
                                  }()),
                             // A window of no size counts as one pixel; an aspect of 0 leaves the lock out.
                             With("ZeroWindowAndZeroAspect", 128 * 1920, 116 * 1080 / 128,
                                  [] {
                                      auto in = Type17(0, 0);
                                      // The lock is on while the aspect keeps its default, so the
                                      // size must come out as without a lock instead of dividing
                                      // by zero.
                                      in.lockAspect = true;
                                      return in;
                                  }())),
                         [](const auto& p) { return std::string(p.param.name); });

// One step is 16 output pixels of the window: unwrapped (a byte gave 51 and 0 here), at least 1.
TEST(CropSteps, HorizontalStepIsUnwrappedAndAtLeastOne) {
    // 16 * 1920 / 960 = 32. The next line drops a fraction: 16 * 1920 / 100 is 307.2 and gives
    // 307.
    EXPECT_EQ(CropHorizontalStep(1920, 960), 32);
    EXPECT_EQ(CropHorizontalStep(1920, 100), 307);
    EXPECT_EQ(CropHorizontalStep(1920, 120), 256);
    // A zero width counts as one pixel, so the step is 16 * 1920 = 30720.
    EXPECT_EQ(CropHorizontalStep(1920, 0), 30720);
    // 16 * 16 / 1920 truncates to 0, and a step of 0 would move nothing, hence the lower limit of
    // 1.
    EXPECT_EQ(CropHorizontalStep(16, 1920), 1);
    // In product mode 2 a step below 2 is raised to 2, while larger even steps pass unchanged.
    EXPECT_EQ(ProductMode2Step(1), 2);
    EXPECT_EQ(ProductMode2Step(2), 2);
    EXPECT_EQ(ProductMode2Step(4), 4);
}

struct EdgeCase {
    double v;
    int productMode;
    // The expected edge when the third argument of WindowEdge is true (update) and when it is
    // false (ok). They differ in the table for 105.6 in mode 2.
    int update, ok;
};

TEST(CropWindowEdge, SnapsToSixteenOrToEvenPixels) {
    // Modes 0 and 1 drop the fraction, add 7 and round down to a multiple of 16: 105 gives 112,
    // but 104.9 gives 96. In mode 2 the update path rounds to the nearest integer before going
    // down to an even one, so 105.6 gives 106, while the other path truncates first and gives 104.
    // 65537 gives the same 0 as 1 does, as in 16-bit arithmetic.
    const EdgeCase cases[] = {{105, 0, 112, 112},   {104, 0, 96, 96},      {104.9, 1, 96, 96},
                              {0, 0, 0, 0},         {1921, 0, 1920, 1920}, {104.6, 2, 104, 104},
                              {105.4, 2, 104, 104}, {105.6, 2, 106, 104},  {65537, 0, 0, 0}};
    for (const EdgeCase& c : cases) {
        EXPECT_EQ(WindowEdge(c.v, c.productMode, true), c.update) << c.v << " mode " << c.productMode;
        EXPECT_EQ(WindowEdge(c.v, c.productMode, false), c.ok) << c.v << " mode " << c.productMode;
    }
}

TEST(CropRepair, ZeroSizeBecomesOneUnitInsideTheSource) {
    const struct {
        double lo, hi, wantLo, wantHi;
    } cases[] = {
        {0, 0, 0, 1}, {50, 50, 50, 51}, {1920, 1920, 1919, 1920}, {2000, 2000, 1919, 1920}, {10, 20, 10, 20}};
    for (const auto& c : cases) {
        // The repair writes through its pointers, so it works on copies and the table keeps the
        // original for the failure message.
        double lo = c.lo, hi = c.hi;
        // An empty range normally grows upwards, 50..50 to 50..51. At or past the limit of 1920 it
        // has no room there and becomes 1919..1920; a range that already has a size is left alone.
        RepairZeroSize(&lo, &hi, 1920);
        EXPECT_EQ(lo, c.wantLo) << c.lo;
        EXPECT_EQ(hi, c.wantHi) << c.lo;
    }
}

TEST(CropSourceFrame, WholeSourceAtTheWindowsScaleAndFiniteForAnEmptyWindow) {
    // A window 480 x 270 at (960, 540) showing the middle half of the source.
    const SourceFrame f = WholeSourceFrame(RECT{960, 540, 1440, 810}, 480, 270, 1440, 810, 1920, 1080);
    // The crop 480..1440 is 960 of 1920 units shown in 480 pixels, so the whole source would span
    // 960 pixels, half the output.
    EXPECT_DOUBLE_EQ(f.width, 0.5);
    EXPECT_DOUBLE_EQ(f.height, 0.5);
    // A quarter of the source lies left of the crop, which is 240 of those 960 pixels, so the
    // frame starts at 720 / 1920 = 0.375.
    EXPECT_DOUBLE_EQ(f.left, (960 - 0.25 * 960) / 1920);
    EXPECT_DOUBLE_EQ(f.top, (540 - 0.25 * 540) / 1080);
    // The window has no width or height, so a scale taken from it must not yield infinity or NaN;
    // the exact values are left open.
    const SourceFrame empty = WholeSourceFrame(RECT{100, 100, 100, 100}, 0, 0, 1, 1, 1920, 1080);
    for (double v : {empty.left, empty.top, empty.width, empty.height})
        EXPECT_TRUE(std::isfinite(v));
}

// The clamps of typed values in their order, on 1920 x 1080 with a 256 x 232 minimum.
TEST(CropTypedClamp, InTheDialogsOrder) {
    // Left and top are limited first, to 1920 - 256 = 1664 and 1080 - 232 = 848, and right and
    // bottom are then raised to at least the minimum beyond them. In the crossed case top 900
    // becomes 848 before bottom is set to 848 + 232 = 1080; the reverse order would push bottom
    // past the output.
    const struct {
        const char* name;
        double in[4], want[4];
    } cases[] = {
        {"Inside", {100, 100, 1000, 800}, {100, 100, 1000, 800}},
        {"Negative", {-5, -7, 1000, 800}, {0, 0, 1000, 800}},
        {"PastTheOutput", {100, 100, 2500, 1500}, {100, 100, 1920, 1080}},
        {"LeftBeyondTheLastMinimum", {1900, 100, 1920, 800}, {1664, 100, 1920, 800}},
        {"TopBeyondTheLastMinimum", {100, 1000, 1000, 1080}, {100, 848, 1000, 1080}},
        {"RightBelowLeftPlusMinimum", {500, 100, 600, 800}, {500, 100, 756, 800}},
        {"BottomBelowTopPlusMinimum", {100, 300, 1000, 400}, {100, 300, 1000, 532}},
        {"Crossed", {1000, 900, 200, 100}, {1000, 848, 1256, 1080}},
    };
    for (const auto& c : cases) {
        // The clamp changes its four values in place, so each case runs on a copy in the order
        // left, top, right, bottom.
        double v[4] = {c.in[0], c.in[1], c.in[2], c.in[3]};
        ClampTypedCrop(&v[0], &v[1], &v[2], &v[3], 1920, 1080, {256, 232});
        EXPECT_EQ(std::vector<double>(v, v + 4), std::vector<double>(c.want, c.want + 4)) << c.name;
    }
}

TEST(CropNumberText, DigitsAndOnePointOnly) {
    // Empty text passes, as does a point with digits on just one side, so a caller can't take
    // acceptance as proof that there is a value to read.
    for (const char* t : {"", "12", "12.5", ".5", "5.", "100.00"})
        EXPECT_TRUE(IsNumberText(t)) << t;
    // A sign, a space, a letter, a comma or a second point is enough to reject the text.
    for (const char* t : {"1.2.3", "-5", "5a", "+1", " 5", "1,5"})
        EXPECT_FALSE(IsNumberText(t)) << t;
}

} // namespace
} // namespace crop_size_rules_tests
