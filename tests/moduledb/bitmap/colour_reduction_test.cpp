// Palettes, nearest colours, colour reduction with and without diffusion, and the octree quantiser.
#include <fstream>
#include <gtest/gtest.h>
#include <random>
#include <thread>

#include "bitmap_test_support.h"
#include "common/temp_dir.h"
#include "moduledb/bitmap/bitmap_image.h"
#include "moduledb/bitmap/octree_quantizer.h"

namespace colour_reduction_tests {

using namespace bmptest;

namespace {

// std::mt19937 gives a fixed sequence for a seed, so the same arguments make the same picture on
// each run. The mask leaves the top byte of a colour 0.
void Fill24(CBmpImage& image, int width, int height, unsigned seed) {
    ASSERT_TRUE(image.Allocate(width, height, 24));
    std::mt19937 rnd(seed);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.WriteColor(x, y, rnd() & 0xFFFFFF);
}

// Sum of the squared channel differences, unweighted: 0x140000 and 0x0A0000 differ by 20 - 10 in
// red and give 100. The channels are made signed before the subtraction, as a DWORD difference
// would wrap below 0.
long Distance(DWORD a, DWORD b) {
    long d = 0;
    for (int shift : {0, 8, 16}) {
        const long c = static_cast<long>((a >> shift) & 0xFF) - static_cast<long>((b >> shift) & 0xFF);
        d += c * c;
    }
    return d;
}

TEST(StandardPalette, SixteenColoursAndTheFixedTableOf256) {
    CBmpImage p4;
    ASSERT_TRUE(p4.Allocate(1, 1, 4));
    p4.SetStandardPalette();
    const DWORD sixteen[16] = {0x000000, 0x800000, 0x008000, 0x808000, 0x000080, 0x800080,
                               0x008080, 0xC0C0C0, 0x808080, 0xFF0000, 0x00FF00, 0xFFFF00,
                               0x0000FF, 0xFF00FF, 0x00FFFF, 0xFFFFFF};
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(p4.PaletteColor(i), sixteen[i]) << i;

    CBmpImage p8;
    ASSERT_TRUE(p8.Allocate(1, 1, 8));
    p8.SetStandardPalette();
    const struct {
        int index;
        DWORD color;
    } spots[] = {{0, 0x000000},   {7, 0xC0C0C0},   {8, 0xC0DCC0},   {9, 0xA6CAF0},   {10, 0xFFF0D4},
                 {16, 0xFFAA00},  {21, 0x503200},  {40, 0xFE0000},  {226, 0xF2F2F2}, {245, 0x0E0E0E},
                 {246, 0xFFFBF0}, {247, 0xA0A0A4}, {255, 0xFFFFFF}, {225, 0x505000}, {220, 0xFEFE00}};
    for (const auto& s : spots)
        EXPECT_EQ(p8.PaletteColor(s.index), s.color) << s.index;
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(p8.PaletteData()[i].rgbReserved, 0) << i;
}

TEST(NearestPaletteIndex, ExactMatchFirstThenSmallestDistanceWithTheLowerIndexOnTies) {
    CBmpImage image;
    ASSERT_TRUE(image.Allocate(1, 1, 4));
    // Black everywhere else keeps the other entries out of the way: red 15 is 15 from black but
    // only 5 from entries 3 and 9.
    for (int i = 0; i < 16; ++i)
        image.SetPaletteEntry(i, 0, 0, 0);
    image.SetPaletteEntry(3, 10, 0, 0);
    image.SetPaletteEntry(5, 30, 0, 0);
    image.SetPaletteEntry(9, 20, 0, 0);
    EXPECT_EQ(image.NearestPaletteIndex(0x140000), 9);
    EXPECT_EQ(image.NearestPaletteIndex(0x0F0000), 3); // 10 and 20 equally near: the lower index
    EXPECT_EQ(image.NearestPaletteIndex(0x190000), 5); // 20 and 30 equally near: index 5 comes first
    // Only the important colours take part.
    image.LimitImportantColors(4);
    EXPECT_EQ(image.GetHeader().biClrImportant, 4u);
    // A limit of 4 leaves indexes 0 to 3 in the search, so red 30 can't reach its exact match at
    // index 5; index 3 is 20 off and black 30.
    EXPECT_EQ(image.NearestPaletteIndex(0x1E0000), 3);
}

TEST(LimitImportantColors, BoundedByTheDepth) {
    // Too high a count becomes 2 at 1 bit and 16 at 4 bits, but 257 at 8 bits gives 0, which in a
    // BMP header means that all colours are important.
    const struct {
        int bits, n;
        unsigned expected;
    } cases[] = {{1, 5, 2}, {4, 40, 16}, {8, 40, 40}, {8, 0, 0}, {8, 257, 0}, {4, 3, 3}};
    for (const auto& c : cases) {
        CBmpImage image;
        ASSERT_TRUE(image.Allocate(1, 1, c.bits));
        image.LimitImportantColors(c.n);
        EXPECT_EQ(image.GetHeader().biClrImportant, c.expected) << c.bits << " " << c.n;
        // The header inside the block follows, so a saved file carries it.
        const BYTE* h = image.GetDib();
        // biClrImportant is the little-endian field at offset 36 of the 40-byte info header with
        // which the block begins. Its two low bytes are enough for the counts used here.
        EXPECT_EQ(unsigned(h[36] | h[37] << 8), c.expected);
    }
}

TEST(ReduceColorDepth, RefusesDeeperTargetsAndKeepsEqualDepths) {
    CBmpImage p8;
    ASSERT_TRUE(p8.Allocate(3, 3, 8));
    p8.WriteIndex(1, 1, 77);
    BYTE* before = p8.GetDib();
    // At equal depth the call succeeds even with diffusion asked for and no palette given, and
    // both the block's address and its indexes stay as they were.
    EXPECT_TRUE(p8.ReduceColorDepth(8, true, nullptr, 0));
    EXPECT_EQ(p8.GetDib(), before);
    EXPECT_EQ(p8.ReadIndex(1, 1), 77);

    CBmpImage p4;
    ASSERT_TRUE(p4.Allocate(3, 3, 4));
    EXPECT_FALSE(p4.ReduceColorDepth(8, false, nullptr, 0));
    CBmpImage empty;
    EXPECT_FALSE(empty.ReduceColorDepth(8, false, nullptr, 0));
    CBmpImage t24;
    Fill24(t24, 3, 3, 1);
    // Either return value passes at equal depth; the one outcome ruled out is success with another
    // bit count.
    EXPECT_FALSE(t24.ReduceColorDepth(24, false, nullptr, 0) && t24.GetBitCount() != 24);
    EXPECT_FALSE(t24.ReduceColorDepth(2, false, nullptr, 0));
}

TEST(ReduceColorDepth, DefaultPalettesByDepth) {
    for (int bits : {1, 4, 8}) {
        CBmpImage image;
        Fill24(image, 5, 5, 2);
        ASSERT_TRUE(image.ReduceColorDepth(bits, false, nullptr, 0));
        EXPECT_EQ(image.GetBitCount(), bits);
        CBmpImage standard;
        ASSERT_TRUE(standard.Allocate(1, 1, bits));
        standard.SetStandardPalette();
        if (bits == 1) {
            standard.SetPaletteEntry(0, 0, 0, 0);
            standard.SetPaletteEntry(1, 255, 255, 255);
        }
        for (int i = 0; i < (1 << bits); ++i)
            EXPECT_EQ(image.PaletteColor(i), standard.PaletteColor(i));
    }
}

// Uniform grey 199 on black and white: the weights 7, 2, 4, 1 leave the last pixel of the second row black,
// where Floyd-Steinberg's 7, 3, 5, 1 would blacken the middle one.
TEST(ReduceColorDepth, DiffusionUsesItsOwnWeights) {
    // In sixteenths cut toward zero, the first row becomes 199, 175 and 164, all nearer to white.
    // The second row then comes to 175, 130 and 118: 130 is 125 from white and 130 from black, so
    // it stays white, while 118 falls to black. With 7, 3, 5, 1 the middle pixel would come to
    // 116.
    CBmpImage image;
    ASSERT_TRUE(image.Allocate(3, 2, 24));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            image.WriteColor(x, y, 0xC7C7C7);
    ASSERT_TRUE(image.ReduceColorDepth(1, true, nullptr, 0));
    const int expected[2][3] = {{1, 1, 1}, {1, 1, 0}};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 3; ++x)
            EXPECT_EQ(image.ReadIndex(x, y), expected[y][x]) << x << "," << y;
}

// Grey 8 on the greys 0, 17, 34 ...: the truncation toward zero of negative shares matters here.
TEST(ReduceColorDepth, DiffusionTruncatesTowardZeroAndClamps) {
    RGBQUAD greys[16];
    for (int i = 0; i < 16; ++i)
        greys[i] = RGBQUAD{BYTE(17 * i), BYTE(17 * i), BYTE(17 * i), 0};
    // In sixteenths, 8 goes to 0 and hands 3 to the right, so 11 goes to 17. Its error of -6 gives
    // -0.75 down-left, cut to 0, and -1.5 down, cut to -1. The next row starts with 8 + 2 = 10,
    // which goes to 17, and the last pixel is 8 - 1 - 3 = 4, which goes to 0.
    CBmpImage image;
    ASSERT_TRUE(image.Allocate(2, 2, 24));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            image.WriteColor(x, y, 0x080808);
    ASSERT_TRUE(image.ReduceColorDepth(4, true, greys, 16));
    EXPECT_EQ(image.ReadColor(0, 0), 0x000000u);
    EXPECT_EQ(image.ReadColor(1, 0), 0x111111u);
    EXPECT_EQ(image.ReadColor(0, 1), 0x111111u);
    EXPECT_EQ(image.ReadColor(1, 1), 0x000000u);

    // 245 becomes 238 and pushes +7 onto white, which stays white (sums are clamped at 255).
    CBmpImage white;
    ASSERT_TRUE(white.Allocate(4, 1, 24));
    for (int x = 0; x < 4; ++x)
        white.WriteColor(x, 0, x == 0 ? 0xF5F5F5 : 0xFFFFFF);
    ASSERT_TRUE(white.ReduceColorDepth(4, true, greys, 16));
    EXPECT_EQ(white.ReadColor(0, 0), 0xEEEEEEu);
    for (int x = 1; x < 4; ++x)
        EXPECT_EQ(white.ReadColor(x, 0), 0xFFFFFFu) << x;
}

TEST(ReduceColorDepth, UndiffusedMatchesImageMagickRemap) {
    ASSERT_TRUE(ToolsPresent()) << kToolsMissing;
    TempDir dir;
    CBmpImage image;
    Fill24(image, 61, 29, 11);
    ASSERT_TRUE(image.Save(dir.file("in.bmp"), 0));

    CBmpImage standard;
    ASSERT_TRUE(standard.Allocate(1, 1, 4));
    standard.SetStandardPalette();
    {
        std::ofstream pal(dir.file("palette.ppm"), std::ios::binary);
        pal << "P6 16 1 255\n";
        for (int i = 0; i < 16; ++i) {
            const DWORD c = standard.PaletteColor(i);
            pal.put(char(c >> 16)).put(char(c >> 8)).put(char(c));
        }
    }
    bool ok = false;
    const std::string rgb =
        RunCommand(std::string(kConvert) + " " + dir.file("in.bmp") + " -dither None -remap " +
                       dir.file("palette.ppm") + " -depth 8 rgb:-",
                   &ok);
    ASSERT_TRUE(ok);
    ASSERT_EQ(rgb.size(), size_t(61 * 29 * 3));

    CBmpImage copy;
    ASSERT_TRUE(copy.Load(dir.file("in.bmp"), 0));
    ASSERT_TRUE(copy.ReduceColorDepth(4, false, nullptr, 0));
    int compared = 0;
    for (int y = 0; y < 29; ++y)
        for (int x = 0; x < 61; ++x) {
            // ImageMagick writes the top row first, while y = 0 is the bottom row here, so y = 0
            // reads row 28 of the output.
            const size_t at = (size_t(28 - y) * 61 + x) * 3;
            // Without the BYTE casts, a char of 0x80 or more could be sign-extended and spill ones
            // into the other channels.
            const DWORD magick =
                DWORD(BYTE(rgb[at])) << 16 | DWORD(BYTE(rgb[at + 1])) << 8 | BYTE(rgb[at + 2]);
            const DWORD source = image.ReadColor(x, y);
            // Pixels with two equally near colours may go either way.
            long best = 1 << 30, second = 1 << 30;
            // Finds the two smallest distances. An equal one isn't below best but is below second,
            // so distances 100 and 100 end with best == second and the pixel is skipped.
            for (int i = 0; i < 16; ++i) {
                const long d = Distance(source, standard.PaletteColor(i));
                if (d < best) {
                    second = best;
                    best = d;
                } else if (d < second) {
                    second = d;
                }
            }
            if (best == second) continue;
            EXPECT_EQ(copy.ReadColor(x, y), magick) << x << "," << y;
            ++compared;
        }
    // More than 1592 of the 1769 pixels must have been compared, so that ties can't quietly empty
    // the test.
    EXPECT_GT(compared, 61 * 29 * 9 / 10);
}

TEST(ReduceColorDepth, WorkerThreadReportsProgressAndStopsOnEscape) {
    CBmpImage image;
    Fill24(image, 256, 256, 5);
    COctreeQuantizer quantizer(256, 7);
    ASSERT_TRUE(quantizer.AddImageColors(image.GetDib()));
    RGBQUAD palette[256] = {};
    quantizer.BuildPalette(palette);
    image.SetProgress(0);
    image.SetEscape(0);
    bool result = false;
    // The worker raises escape itself once the call returns. That ends the polling loop below even
    // if the reduction fails and progress never passes 99.
    std::thread worker([&] {
        result = image.ReduceColorDepth(8, true, palette, 256);
        image.SetEscape(1);
    });
    int last = 0;
    bool rising = true;
    while (image.GetProgress() <= 99 && image.GetEscape() == 0) {
        const int p = image.GetProgress();
        rising = rising && p >= last;
        last = p;
        std::this_thread::yield();
    }
    // The result and the bit count are read only after the join, which makes the worker's writes
    // visible here.
    worker.join();
    EXPECT_TRUE(result);
    EXPECT_TRUE(rising);
    EXPECT_EQ(image.GetBitCount(), 8);

    // Escape set beforehand: no row is reduced, the (empty) new image still replaces the old one.
    CBmpImage stopped;
    Fill24(stopped, 8, 8, 6);
    stopped.SetEscape(1);
    // A stop doesn't show in the return value: the call still gives true and the image is 8-bit,
    // with progress left at 0.
    EXPECT_TRUE(stopped.ReduceColorDepth(8, false, nullptr, 0));
    EXPECT_EQ(stopped.GetBitCount(), 8);
    EXPECT_EQ(stopped.GetProgress(), 0);
}

TEST(OctreeQuantizer, ThreeColoursGiveThreeEntries) {
    CBmpImage image;
    ASSERT_TRUE(image.Allocate(6, 2, 24));
    const DWORD colors[3] = {0x102030, 0xF0E0D0, 0x00FF00};
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 6; ++x)
            image.WriteColor(x, y, colors[x % 3]);
    COctreeQuantizer quantizer(256, 7);
    ASSERT_TRUE(quantizer.AddImageColors(image.GetDib()));
    EXPECT_EQ(quantizer.GetLeafCount(), 3);
    RGBQUAD palette[256] = {};
    quantizer.BuildPalette(palette);
    // Depth first, child index (r, g, b bits): 0x102030, then 0x00FF00 (010), then 0xF0E0D0 (111).
    // With 7 colour bits the lowest bit of each channel is dropped in the tree but kept in the sums.
    EXPECT_EQ(palette[0].rgbRed, 0x10);
    EXPECT_EQ(palette[0].rgbGreen, 0x20);
    EXPECT_EQ(palette[0].rgbBlue, 0x30);
    EXPECT_EQ(palette[1].rgbGreen, 0xFF);
    EXPECT_EQ(palette[2].rgbRed, 0xF0);
    EXPECT_EQ(palette[2].rgbBlue, 0xD0);
    for (int i = 3; i < 256; ++i)
        EXPECT_EQ(palette[i].rgbRed | palette[i].rgbGreen | palette[i].rgbBlue, 0) << i;
}

TEST(OctreeQuantizer, PaletteImagesUseTheirTableAndOtherDepthsAreRefused) {
    CBmpImage p4;
    ASSERT_TRUE(p4.Allocate(4, 4, 4));
    p4.SetStandardPalette();
    // Index 9 is FF0000 and 12 is 0000FF in the standard palette. At the top level their child
    // numbers are 100 and 001, which is why blue comes out first.
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            p4.WriteIndex(x, y, y < 2 ? 9 : 12);
    COctreeQuantizer q(256, 8);
    ASSERT_TRUE(q.AddImageColors(p4.GetDib()));
    RGBQUAD palette[256] = {};
    q.BuildPalette(palette);
    EXPECT_EQ(q.GetLeafCount(), 2);
    EXPECT_EQ(palette[0].rgbBlue, 0xFF); // 0000FF sorts before FF0000
    EXPECT_EQ(palette[1].rgbRed, 0xFF);

    // A bare info header with its size at offset 0 and the bit count at offset 14; no pixel data
    // follows it.
    std::vector<BYTE> header(40, 0);
    header[0] = 40;
    header[14] = 16;
    EXPECT_FALSE(q.AddImageColors(header.data()));
    EXPECT_FALSE(q.AddImageColors(nullptr));
}

TEST(OctreeQuantizer, FewOutputColoursKeepSixteenLeavesAndAverageThemByPixelCount) {
    // 16 greys in one bit pattern each, so each gets its own leaf; grey i appears i + 1 times.
    CBmpImage image;
    ASSERT_TRUE(image.Allocate(136, 1, 24));
    int x = 0;
    for (int i = 0; i < 16; ++i)
        for (int n = 0; n <= i; ++n)
            image.WriteColor(x++, 0, DWORD(i * 16) * 0x010101);
    COctreeQuantizer q(8, 8);
    // Asking for 8 colours still lets the tree keep 16 leaves; they are brought down to 8 only
    // when the palette is built.
    EXPECT_EQ(q.GetMaxColors(), 16);
    ASSERT_TRUE(q.AddImageColors(image.GetDib()));
    EXPECT_EQ(q.GetLeafCount(), 16);
    RGBQUAD palette[16] = {};
    q.BuildPalette(palette);
    // Output j averages leaves 2j and 2j + 1: (16(2j)(2j+1) + 16(2j+1)(2j+2)) / (4j + 3).
    for (int j = 0; j < 8; ++j) {
        // For j = 0, one pixel of grey 0 and two of grey 16 give 32 / 3 = 10 in integer division;
        // a plain mean of the two greys would be 8.
        const int a = 2 * j, b = 2 * j + 1;
        const int expected = (16 * a * (a + 1) + 16 * b * (b + 1)) / (a + 1 + b + 1);
        EXPECT_EQ(palette[j].rgbRed, expected) << j;
        EXPECT_EQ(palette[j].rgbGreen, expected) << j;
    }
    for (int j = 8; j < 16; ++j)
        EXPECT_EQ(palette[j].rgbRed, 0) << j;
}

TEST(OctreeQuantizer, ManyColoursMergeDownToTheMaximum) {
    CBmpImage image;
    Fill24(image, 128, 128, 9);
    COctreeQuantizer q(256, 7);
    ASSERT_TRUE(q.AddImageColors(image.GetDib()));
    // The 16384 random pixels force merging. The lower bound catches a tree that merges far more
    // than it has to.
    EXPECT_LE(q.GetLeafCount(), 256);
    EXPECT_GT(q.GetLeafCount(), 16);
    RGBQUAD palette[256] = {};
    q.BuildPalette(palette);
    ASSERT_TRUE(image.ReduceColorDepth(8, true, palette, 256));
    EXPECT_EQ(image.GetBitCount(), 8);
    // A palette handed in must end up in the image unchanged, index by index; the mask leaves the
    // top byte out of the comparison.
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(image.PaletteColor(i) & 0xFFFFFF,
                  DWORD(palette[i].rgbRed) << 16 | DWORD(palette[i].rgbGreen) << 8 | palette[i].rgbBlue);
}

} // namespace

} // namespace colour_reduction_tests
