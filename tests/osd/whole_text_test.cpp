// The whole-text bitmap (mode 0) on hand-made grids.
#include <gtest/gtest.h>

#include <array>
#include <type_traits>

#include "grid_surface.h"

namespace whole_text_tests {

namespace {

// The caller's buffer is the whole 2174 bytes: a smaller one does not compile.
static_assert(std::is_convertible_v<std::array<BYTE, 2174>&, LabelBits>);
static_assert(!std::is_convertible_v<std::array<BYTE, 2172>&, LabelBits>);

struct Rendered {
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int width = -1, height = -1;
};

Rendered RenderMode0(GridSurface& grid, std::u16string text) {
    Rendered r;
    r.bits.fill(0x5A); // the renderer clears all of it
    text.push_back(u'\0');
    RenderLabelBitmap(grid, false, r.bits, text, &r.width, &r.height, 0, 0);
    return r;
}

// Ink as wide as the measured text plus an overhang, over the measured height.
GridSurface SolidText(std::u16string text, SIZE measured, int overhang = 0) {
    GridSurface grid;
    grid.sizes[text] = measured;
    grid.painter = [measured, overhang](GridSurface& g, int x, std::u16string_view) {
        g.Fill(x, 0, x + measured.cx + overhang, measured.cy);
    };
    return grid;
}

// The bitmap that solid ink over columns [from, to) and rows [0, cy) gives at width w.
std::array<BYTE, LABEL_BITMAP_BYTES> SolidBits(int w, int cy, int from, int to) {
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    for (int y = 0; y < cy; ++y)
        for (int x = std::max(0, from); x < std::min({to, w, LABEL_SURFACE_WIDTH}); ++x)
            bits[std::size_t(y * (w / 8) + x / 8)] |= BYTE(1u << (x % 8));
    return bits;
}

struct WidthCase {
    const char* name;
    SIZE measured;
    int overhang;
    int width;       // the bitmap's width
    int firstDrawAt; // before the width fit
    int drawnAt;     // the text that is packed
};

class WholeTextWidth : public ::testing::TestWithParam<WidthCase> {};

TEST_P(WholeTextWidth, FitsTheMeasuredTextAndPacksItsInk) {
    const WidthCase& c = GetParam();
    GridSurface grid = SolidText(u"label", c.measured, c.overhang);
    const Rendered r = RenderMode0(grid, u"label");
    EXPECT_EQ(r.width, c.width);
    EXPECT_EQ(r.height, c.measured.cy);
    EXPECT_EQ(r.width % 32, 0);
    EXPECT_LE(r.width / 8 * r.height, int(LABEL_BITMAP_BYTES));
    ASSERT_EQ(grid.drawnAt, (std::vector<int>{c.firstDrawAt, c.drawnAt}));
    // Rows of width / 8 bytes, the ink where the text was drawn, and zero after the bitmap.
    EXPECT_EQ(r.bits, SolidBits(c.width, c.measured.cy, c.drawnAt, c.drawnAt + c.measured.cx + c.overhang));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WholeTextWidth,
    ::testing::Values(WidthCase{"Measured16", {16, 10}, 0, 32, 8, 8},
                      WidthCase{"Measured17", {17, 10}, 0, 64, 23, 23},
                      WidthCase{"Measured100", {100, 12}, 0, 128, 14, 14},
                      WidthCase{"Measured48", {48, 24}, 0, 64, 8, 8},
                      WidthCase{"Measured49", {49, 24}, 0, 96, 23, 23},
                      // too big: narrowed in 32-pixel steps, then drawn from 0 and cut at the right
                      WidthCase{"LongNarrowedAndCut", {500, 40}, 0, 416, 22, 0},
                      WidthCase{"LongBeyondTheSurface", {1000, 24}, 0, 704, 12, 0},
                      // an overhang into the strip right of the bitmap adds 32 columns while it fits
                      WidthCase{"OverhangOneColumn", {100, 20}, 20, 160, 14, 30},
                      WidthCase{"OverhangTwoColumns", {100, 20}, 60, 192, 14, 46},
                      WidthCase{"OverhangStopsAtTheLimit", {100, 100}, 70, 160, 14, 30},
                      // a narrowed text is not widened, whatever its strip holds
                      WidthCase{"NarrowedNotWidened", {500, 40}, 40, 416, 22, 0}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(WholeText, EmptyTextIsABlankBitmap32Wide) {
    GridSurface grid;
    grid.sizes[u""] = {0, 20};
    const Rendered r = RenderMode0(grid, u"");
    EXPECT_EQ(r.width, 32);
    EXPECT_EQ(r.height, 20);
    EXPECT_EQ(r.bits, (std::array<BYTE, LABEL_BITMAP_BYTES>{}));
}

TEST(WholeText, LeftmostPixelIsBitZeroAndAnyChannelIsInk) {
    GridSurface grid;
    grid.sizes[u"x"] = {16, 3}; // width 32, drawn at 8
    grid.painter = [](GridSurface& g, int x, std::u16string_view) {
        g.Set(x - 8, 0);                // column 0
        g.Set(x - 1, 0, RGB(0, 0, 1));  // column 7, blue only
        g.Set(x + 1, 1, RGB(1, 0, 0));  // column 9, row 1
        g.Set(x + 23, 2, RGB(0, 9, 0)); // column 31, the last of row 2
        g.Set(x + 1, 3);                // row 3: below the bitmap
    };
    const Rendered r = RenderMode0(grid, u"x");
    ASSERT_EQ(r.width, 32);
    std::array<BYTE, LABEL_BITMAP_BYTES> expected{};
    expected[0] = 0x81;
    expected[4 + 1] = 0x02;
    expected[8 + 3] = 0x80;
    EXPECT_EQ(r.bits, expected);
}

TEST(WholeText, PixelsOutsideTheSurfaceAreBlank) {
    // 600 wide: width 640, so the strip test reads columns 640..671. The layer answers CLR_INVALID
    // there, which would count as ink and widen the bitmap to 672.
    for (const COLORREF outside : {COLORREF(0xFFFFFFFF), RGB(255, 255, 255)}) {
        GridSurface grid = SolidText(u"wide", {600, 24});
        grid.outside = outside;
        const Rendered r = RenderMode0(grid, u"wide");
        EXPECT_EQ(r.width, 640) << std::hex << outside;
        EXPECT_EQ(r.bits, SolidBits(640, 24, 20, 620));
    }
}

TEST(WholeText, TextEndsAtItsTerminatorOrTheViewAndItsLengthIsTakenModulo256) {
    GridSurface grid;
    std::vector<std::u16string> measured;
    grid.painter = [&](GridSurface&, int, std::u16string_view text) { measured.emplace_back(text); };
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int w = 0, h = 0;
    std::array<char16_t, 6> unterminated{u'a', u'b', u'c', u'd', u'e', u'f'};
    RenderLabelBitmap(grid, false, bits, std::span(unterminated).first(4), &w, &h, 0, 0);
    EXPECT_EQ(measured.back(), u"abcd");
    char16_t early[] = u"ab\0cd";
    RenderLabelBitmap(grid, false, bits, early, &w, &h, 0, 0);
    EXPECT_EQ(measured.back(), u"ab");
    std::u16string long_(258, u'x');
    long_.push_back(u'\0');
    RenderLabelBitmap(grid, false, bits, long_, &w, &h, 0, 0);
    EXPECT_EQ(measured.back(), u"xx");
}

TEST(OtherModes, WriteNothing) {
    for (const BYTE mode : {BYTE(2), BYTE(3), BYTE(255)}) {
        GridSurface grid = SolidText(u"abc", {30, 10});
        std::array<BYTE, LABEL_BITMAP_BYTES> bits;
        bits.fill(0xA5);
        char16_t text[] = u"abc";
        int w = -7, h = -9;
        RenderLabelBitmap(grid, false, bits, text, &w, &h, mode, 0);
        EXPECT_EQ(w, -7);
        EXPECT_EQ(h, -9);
        EXPECT_TRUE(std::all_of(bits.begin(), bits.end(), [](BYTE b) { return b == 0xA5; }));
        EXPECT_TRUE(grid.drawnAt.empty());
        EXPECT_EQ(grid.reads, 0);
    }
}

} // namespace

} // namespace whole_text_tests
