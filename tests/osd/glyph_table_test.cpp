// The glyph table (mode 1) on hand-made grids.
#include <gtest/gtest.h>

#include <array>

#include "grid_surface.h"

namespace glyph_table_tests {

namespace {

struct Ink {
    int left, top, right, bottom; // exclusive
    COLORREF colour = RGB(255, 255, 255);
};

// Glyphs by character: their measured cell and their ink.
struct Glyphs {
    GridSurface grid;
    std::map<char16_t, std::vector<Ink>> ink;

    Glyphs() {
        grid.painter = [this](GridSurface& g, int x, std::u16string_view text) {
            for (const Ink& i : ink[text[0]])
                g.Fill(x + i.left, i.top, x + i.right, i.bottom, i.colour);
        };
    }
    void Add(char16_t c, SIZE cell, std::vector<Ink> glyphInk) {
        grid.sizes[std::u16string(1, c)] = cell;
        ink[c] = std::move(glyphInk);
    }
};

struct Table {
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int size = -1, height = -1;

    int Count() const { return bits[2]; }
    int Offset(int k) const { return bits[std::size_t(3 + 2 * k)] | bits[std::size_t(4 + 2 * k)] << 8; }
    std::vector<BYTE> Record(int k, std::size_t length) const {
        return {bits.begin() + Offset(k), bits.begin() + Offset(k) + std::ptrdiff_t(length)};
    }
};

Table Render(Glyphs& g, std::u16string text, WORD limit = 0, bool italic = false) {
    Table t;
    text.push_back(u'\0');
    RenderLabelBitmap(g.grid, italic, t.bits, text, &t.size, &t.height, 1, limit);
    return t;
}

// Three small glyphs: solid boxes of known size.
Glyphs ThreeGlyphs() {
    Glyphs g;
    g.Add(u'a', {6, 10}, {{1, 2, 4, 7}});  // box 3 x 5 at (1, 2): 15 bits, 2 bytes
    g.Add(u'b', {5, 10}, {{0, 0, 5, 10}}); // the whole cell: 50 bits, 7 bytes
    g.Add(u'c', {4, 10}, {{1, 9, 2, 10}}); // one pixel at (1, 9): 1 byte
    return g;
}

TEST(GlyphTable, ThreeGlyphsLaidOutBackToBack) {
    Glyphs g = ThreeGlyphs();
    const Table t = Render(g, u"abc");
    EXPECT_EQ(t.bits[0], 10); // h
    EXPECT_EQ(t.bits[1], 0);
    EXPECT_EQ(t.Count(), 3);
    EXPECT_EQ(t.Offset(0), 9);
    EXPECT_EQ(t.Offset(1), 9 + 3 + 2);
    EXPECT_EQ(t.Offset(2), 9 + 3 + 2 + 3 + 7);
    EXPECT_EQ(t.size, 3 + 5 * 3 + 2 + 7 + 1);
    EXPECT_EQ(t.height, -1); // not written in this mode
    // W, bottom | top, right | left, bits
    EXPECT_EQ(t.Record(0, 5), (std::vector<BYTE>{3, 3 << 4 | 2, 2 << 4 | 1, 0xFF, 0x7F}));
    EXPECT_EQ(t.Record(1, 10), (std::vector<BYTE>{5, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x03}));
    EXPECT_EQ(t.Record(2, 4), (std::vector<BYTE>{1, 0 << 4 | 9, 2 << 4 | 1, 0x01}));
    EXPECT_TRUE(std::all_of(t.bits.begin() + t.size, t.bits.end(), [](BYTE b) { return b == 0; }));
}

TEST(GlyphTable, MarginsAreCappedAt15AndTheRestBelongsToTheBits) {
    Glyphs g;
    // Ink in rows 20..22, columns 2..3 of a 40 x 40 cell: top 20, bottom 17, left 2, right 36.
    g.Add(u'q', {40, 40}, {{2, 20, 4, 23}});
    const Table t = Render(g, u"q");
    const int W = 40 - 2 - 15, H = 40 - 15 - 15;
    const std::size_t blockBytes = std::size_t((W * H + 7) / 8);
    const std::vector<BYTE> r = t.Record(0, 3 + blockBytes);
    EXPECT_EQ(r[0], W);
    EXPECT_EQ(r[1], 15 << 4 | 15);
    EXPECT_EQ(r[2], 15 << 4 | 2);
    // The box starts at row 15: rows 0..4 of it are blank, rows 5..7 hold the two inked columns.
    std::vector<BYTE> expected(blockBytes);
    for (int y = 5; y < 8; ++y)
        for (int x = 0; x < 2; ++x)
            expected[std::size_t((y * W + x) / 8)] |= BYTE(1u << ((y * W + x) % 8));
    EXPECT_EQ(std::vector<BYTE>(r.begin() + 3, r.end()), expected);
}

TEST(GlyphTable, ASpaceKeepsHalfItsCellAsMargins) {
    Glyphs g;
    g.Add(u' ', {9, 21}, {});
    g.Add(u'_', {40, 50}, {}); // an empty glyph: the halves are capped at 15
    const Table t = Render(g, u" _");
    EXPECT_EQ(t.Record(0, 4), (std::vector<BYTE>{1, 10 << 4 | 10, 4 << 4 | 4, 0}));
    EXPECT_EQ(t.Record(1, 3), (std::vector<BYTE>{10, 15 << 4 | 15, 15 << 4 | 15}));
    EXPECT_EQ(t.size, 3 + 10 + 1 + (10 * 20 + 7) / 8);
}

struct LimitCase {
    const char* name;
    int limit;
    int glyphs;
};

class GlyphTableLimit : public ::testing::TestWithParam<LimitCase> {};

TEST_P(GlyphTableLimit, EndsTheTableAtTheFirstGlyphThatDoesNotFit) {
    Glyphs g = ThreeGlyphs();
    g.Add(u'd', {8, 10}, {{0, 0, 8, 10}}); // 10 bytes
    g.Add(u'e', {3, 10}, {{0, 0, 3, 1}});  // 1 byte: would fit, but comes after a refused glyph
    const Table t = Render(g, u"abdce", WORD(GetParam().limit));
    const int blocks[] = {2, 7, 10, 1, 1};
    int expectedSize = 3;
    for (int k = 0; k < GetParam().glyphs; ++k)
        expectedSize += 5 + blocks[k];
    EXPECT_EQ(t.Count(), GetParam().glyphs);
    EXPECT_EQ(t.size, GetParam().glyphs ? expectedSize : -1); // untouched without a glyph
}

INSTANTIATE_TEST_SUITE_P(Limits, GlyphTableLimit,
                         ::testing::Values(LimitCase{"Unlimited", 0, 5},
                                           LimitCase{"TwoOfFiveExactly", 3 + 10 + 2 + 7, 2},
                                           LimitCase{"OneByteShortOfTwo", 3 + 10 + 2 + 7 - 1, 1},
                                           LimitCase{"JustTheFirst", 3 + 5 + 2, 1},
                                           LimitCase{"NotEvenTheFirst", 3 + 5 + 1, 0},
                                           // below 5 N + 8 the unsigned sum would wrap and admit all
                                           LimitCase{"BelowTheHeader", 5, 0}, LimitCase{"One", 1, 0},
                                           LimitCase{"AboveTheBuffer", 60000, 5}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(GlyphTableBounds, ThirtyGlyphsAtMost) {
    Glyphs g;
    g.Add(u'i', {2, 4}, {{0, 0, 1, 4}});
    const Table t = Render(g, std::u16string(40, u'i'));
    EXPECT_EQ(t.Count(), 30);
    EXPECT_EQ(t.size, 3 + 5 * 30 + 30);
}

TEST(GlyphTableBounds, AGlyphOfMoreThan1024BytesEndsTheTable) {
    Glyphs g;
    g.Add(u'i', {2, 4}, {{0, 0, 1, 4}});
    g.Add(u'W', {200, 100}, {{0, 0, 200, 100}}); // 20000 pixels
    const Table t = Render(g, u"iWi");
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t.size, 3 + 5 + 1);
    EXPECT_EQ(t.bits[0], 100); // h of the last character measured, the refused one
}

TEST(GlyphTableBounds, NoLimitStillKeepsTheTableInTheBuffer) {
    Glyphs g;
    g.Add(u'M', {100, 80}, {{0, 0, 100, 80}}); // 1000 bytes each
    for (const WORD limit : {WORD(0), WORD(65535)}) {
        const Table t = Render(g, u"MMM", limit);
        EXPECT_EQ(t.Count(), 2);
        EXPECT_EQ(t.size, 3 + 10 + 2000);
    }
}

TEST(GlyphTableText, AnEmptyTextBecomesOneSpace) {
    Glyphs g;
    g.Add(u' ', {6, 16}, {});
    Table t;
    std::array<char16_t, 3> text{u'\0', u'x', u'y'};
    RenderLabelBitmap(g.grid, false, t.bits, text, &t.size, &t.height, 1, 0);
    EXPECT_EQ(text, (std::array<char16_t, 3>{u' ', u'\0', u'y'}));
    EXPECT_EQ(t.Count(), 1);
    EXPECT_EQ(t.Record(0, 3), (std::vector<BYTE>{0, 8 << 4 | 8, 3 << 4 | 3})); // W 6 - 3 - 3
    // A view with no room for the space and its terminator is left alone and rendered as a space.
    std::array<char16_t, 2> tight{u'\0', u'z'};
    Table u;
    RenderLabelBitmap(g.grid, false, u.bits, std::span(tight).first(1), &u.size, &u.height, 1, 0);
    EXPECT_EQ(tight, (std::array<char16_t, 2>{u'\0', u'z'}));
    EXPECT_EQ(u.bits, t.bits);
}

TEST(GlyphTableText, NothingIsReadPastTheView) {
    Glyphs g = ThreeGlyphs();
    std::array<char16_t, 4> text{u'a', u'b', u'c', u'a'};
    Table t;
    RenderLabelBitmap(g.grid, false, t.bits, std::span(text).first(3), &t.size, &t.height, 1, 0);
    EXPECT_EQ(t.Count(), 3);
}

TEST(GlyphTableInk, TheThreeInkTests) {
    // Cell scans: red, or green and blue. Bits: all three. Blue alone is ink only to mode 0.
    Glyphs g;
    g.Add(u'k', {8, 4},
          {{0, 0, 1, 1, RGB(0, 0, 255)},   // (0,0) no cell ink
           {1, 0, 2, 1, RGB(0, 255, 255)}, // (1,0) cell ink, no bit
           {6, 3, 7, 4, RGB(255, 0, 0)},   // (6,3) cell ink, no bit
           {2, 1, 3, 2},                   // (2,1) white: both
           {3, 2, 4, 3, RGB(0, 255, 0)}}); // (3,2) green alone: neither
    const Table t = Render(g, u"k");
    // Ink box columns 1..6, rows 0..3: left 1, right 1, top 0, bottom 0; W 6, H 4.
    const std::vector<BYTE> r = t.Record(0, 3 + 3);
    EXPECT_EQ(r[0], 6);
    EXPECT_EQ(r[1], 0);
    EXPECT_EQ(r[2], 1 << 4 | 1);
    // Only the white pixel is a bit: row 1, column 1 of the box, bit 7.
    EXPECT_EQ(std::vector<BYTE>(r.begin() + 3, r.end()), (std::vector<BYTE>{0x80, 0, 0}));

    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int w = 0, h = 0;
    GridSurface blue;
    blue.sizes[u"k"] = {16, 1};
    blue.painter = [](GridSurface& s, int x, std::u16string_view) { s.Set(x, 0, RGB(0, 0, 255)); };
    char16_t k[] = u"k";
    RenderLabelBitmap(blue, false, bits, k, &w, &h, 0, 0);
    EXPECT_EQ(bits[1], 0x01); // column 8
}

TEST(GlyphTableItalic, AdvanceIsTwoColumnsPastTheLastInk) {
    Glyphs g;
    g.Add(u'f', {5, 12}, {{3, 2, 10, 8}, {14, 9, 15, 10}}); // a gap under 20 columns, last ink at 14
    g.Add(u'g', {7, 12}, {});                               // no ink: the scan runs out
    g.Add(u' ', {7, 12}, {});                               // a space keeps its measured width
    const Table t = Render(g, u"fg ", 0, true);
    // f: w = 16, left 3, right 1, W 12; top 2, bottom 2, H 8.
    EXPECT_EQ(t.Record(0, 3), (std::vector<BYTE>{12, 2 << 4 | 2, 1 << 4 | 3}));
    // g: w = 256 - 18 = 238, halves capped at 15.
    EXPECT_EQ(t.Record(1, 3), (std::vector<BYTE>{238 - 30, 6 << 4 | 6, 15 << 4 | 15}));
    EXPECT_EQ(t.Record(2, 3), (std::vector<BYTE>{1, 6 << 4 | 6, 3 << 4 | 3}));
}

TEST(GlyphTableCell, RowsBelowTheSurfaceAreBlank) {
    // A cell 130 lines high: rows 120..129 lie outside the surface, whatever the reader would answer.
    Glyphs g;
    g.Add(u'T', {4, 130}, {{0, 100, 4, 120}});
    g.grid.outside = 0xFFFFFFFF;
    const Table t = Render(g, u"T");
    const std::vector<BYTE> r = t.Record(0, 3);
    EXPECT_EQ(r[0], 4);
    EXPECT_EQ(r[1], 10 << 4 | 15); // bottom: 129 - 119 = 10
    EXPECT_EQ(t.bits[0], 130);
}

} // namespace

} // namespace glyph_table_tests
