// The ZOL-8000 refit arithmetic as tables: the clock box, the aspect-locked window fit and the windows of
// stored presets by kind and sub-type.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moduledb/preset/preset_file_reader.h"
#include "moduledb/tables/globals.h"
#include "presets/preset_layout.h"
#include "presets/zol8000_refit.h"

namespace zol8000_refit_tests {

namespace {

struct ClockCase {
    // Becomes the last part of the test's name through the lambda below, so it has to be unique in
    // the table and made of ASCII letters, digits or underscores.
    const char* name;
    PixelBox box;
    // Both boxes hold left, top, right and bottom edges. label moves the lower limit up: with newH
    // 1024 and label 36 the box has to end by 988.
    int oldW, oldH, newW, newH, label;
    PixelBox expected;
};

class ClockBoxRefit : public ::testing::TestWithParam<ClockCase> {};

TEST_P(ClockBoxRefit, ScaledRoundedKeptAboveTheBottomAndAtLeast112By17) {
    const ClockCase& c = GetParam();
    EXPECT_EQ(RefitClockBox(c.box, c.oldW, c.oldH, c.newW, c.newH, c.label), c.expected);
}

// From 1024 x 768 to 1280 x 1024 the factors are 1.25 and 4/3. Horizontal edges land on multiples
// of 16: 500 and 1000 scale to 625 and 1250 and are expected as 624 and 1248. A right edge of 612
// would scale to 765, but 412 + 612 is the old width, so it goes to 1280. The height is scaled by
// itself and added to the top: 40 gives 53, and 133 + 53 = 186. The box of 700 to 760 would end at
// 1013, past 988, so it moves up with its 80 lines.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockBoxRefit,
    ::testing::Values(
        ClockCase{"FullWidthEndsOnTheNewBorder",
                  {0, 100, 1024, 140},
                  1024,
                  768,
                  1280,
                  1024,
                  0,
                  {0, 133, 1280, 186}},
        ClockCase{"LeftPlusRightTheOldWidthEndsOnTheNewBorder",
                  {412, 10, 612, 40},
                  1024,
                  768,
                  1280,
                  1024,
                  0,
                  {512, 13, 1280, 53}},
        ClockCase{"RightEdgeOnlyNotOnTheBorder",
                  {500, 10, 1000, 40},
                  1024,
                  768,
                  1280,
                  1024,
                  0,
                  {624, 13, 1248, 53}},
        ClockCase{"PastTheBottomMovesUpKeepingItsHeight",
                  {0, 700, 200, 760},
                  1024,
                  768,
                  1280,
                  1024,
                  36,
                  {0, 904, 256, 984}},
        ClockCase{"NarrowAndLowWidenedFromTheLeftAndTop",
                  {100, 10, 150, 20},
                  1024,
                  768,
                  1280,
                  1024,
                  0,
                  {128, 13, 240, 30}},
        ClockCase{
            "ShrunkToASmallerOutput", {160, 310, 480, 400}, 1280, 1024, 640, 480, 0, {80, 144, 240, 186}}),
    [](const auto& tested) { return std::string(tested.param.name); });

struct AspectCase {
    const char* name;
    int productMode;
    // Here the numbers are x, y, width and height, not edges. The given height counts only where
    // height decides; otherwise it is replaced, as 200 is by 300 for a width of 400.
    WindowRect in;
    int border, label;
    bool wide;
    int W, H;
    WindowRect expected;
};

class AspectFit : public ::testing::TestWithParam<AspectCase> {};

TEST_P(AspectFit, WidthOrHeightDecidesAndTheWindowStaysOnTheOutput) {
    const AspectCase& c = GetParam();
    // The fit reads the product mode from this global, so it is set just for the call and put back
    // to 0 before the next case or test runs.
    G_ProductMode = c.productMode;
    const WindowRect got = FitAspectLockedWindow(c.in, c.border, c.label, c.wide, c.W, c.H);
    G_ProductMode = 0;
    EXPECT_EQ(got, c.expected);
}

// 336 wide with border 8 leaves 328, which at 16:9 gives 184, and 184 + 8 = 192. Width 160 at 4:3
// gives 120, plus label 36 makes 156. A window past an edge is shifted, not shrunk: 768 - 300 =
// 468 and 1024 - 400 = 624. Width 1280 would need 960 lines, over 900, so the height of 700
// decides: 700 * 4 / 3 = 933, and 933 * 3 / 4 = 699 after cutting the fraction. Product mode 2
// keeps the 960.
INSTANTIATE_TEST_SUITE_P(
    Cases, AspectFit,
    ::testing::Values(
        AspectCase{"FourThirds400Wide", 0, {0, 0, 400, 200}, 0, 0, false, 1024, 768, {0, 0, 400, 300}},
        AspectCase{"Narrow100RaisedTo116", 0, {0, 0, 100, 50}, 0, 36, false, 1024, 768, {0, 0, 160, 156}},
        AspectCase{"SixteenNinthsWithBorder", 0, {0, 0, 336, 100}, 8, 0, true, 1920, 1080, {0, 0, 336, 192}},
        AspectCase{
            "PassingTheBottomMovedUp", 0, {100, 600, 400, 200}, 0, 0, false, 1024, 768, {100, 468, 400, 300}},
        AspectCase{
            "PassingTheRightMovedLeft", 0, {900, 0, 400, 200}, 0, 0, false, 1024, 768, {624, 0, 400, 300}},
        AspectCase{
            "TallerThan900HeightDecides", 0, {0, 0, 1280, 700}, 0, 0, false, 1920, 1200, {0, 0, 933, 699}},
        AspectCase{
            "ProductMode2NoLimitOf900", 2, {0, 0, 1280, 700}, 0, 0, false, 1920, 1200, {0, 0, 1280, 960}}),
    [](const auto& tested) { return std::string(tested.param.name); });

// A stored ZOL-8000 preset of n windows on an oldW output.
std::vector<BYTE> Stored(BYTE code, const std::vector<WindowRect>& windows, BYTE aspect = 0,
                         BYTE labelsCounted = 0) {
    // Four bytes come before the 100-byte header, so each header offset below is written as 4 + n.
    // The bytes not set here stay 0.
    std::vector<BYTE> f(4 + 100, 0);
    PutPresetWordAt(f, 4, 100, true);
    f[4 + 3] = code;
    f[4 + 6] = labelsCounted;
    // The clock box, as the edges 0, 100, 1024, 140: full width on a 1024 output.
    PutPresetWordAt(f, 4 + 20, 0, true);
    PutPresetWordAt(f, 4 + 22, 100, true);
    PutPresetWordAt(f, 4 + 24, 1024, true);
    PutPresetWordAt(f, 4 + 26, 140, true);
    for (const WindowRect& w : windows) {
        std::vector<BYTE> r(112, 0);
        // Each 112-byte record starts with its own length, then x, y, width and height as words;
        // the aspect byte sits at 88.
        PutPresetWordAt(r, 0, 112, true);
        PutPresetWordAt(r, 2, w.x, true);
        PutPresetWordAt(r, 4, w.y, true);
        PutPresetWordAt(r, 6, w.width, true);
        PutPresetWordAt(r, 8, w.height, true);
        r[88] = aspect;
        f.insert(f.end(), r.begin(), r.end());
    }
    // Sealed last, once all the records are in, because the checksum and the size have to match
    // the finished bytes.
    SealPresetFile(f, true);
    return f;
}

struct StoredCase {
    const char* name;
    const char* file;
    int subType, windows, newW, newH;
    BYTE aspect;
    int columnX;                       // x of windows 1 on (512: their right edges on the old border)
    std::vector<std::string> geometry; // "x y w h" as the outside reader prints them
};

class StoredPresetRescale : public ::testing::TestWithParam<StoredCase> {};

TEST_P(StoredPresetRescale, WindowsByKindAndSubType) {
    const StoredCase& c = GetParam();
    std::vector<WindowRect> in;
    // Window 0 is 512 x 384 in the top left corner; the others are 512 x 256, stacked at columnX
    // with y of 0, 256, 512 and so on.
    for (int i = 0; i < c.windows; ++i)
        in.push_back({i == 0 ? 0 : c.columnX, i == 0 ? 0 : 256 * (i - 1), 512, i == 0 ? 384 : 256});
    std::vector<BYTE> f = Stored(2, in, c.aspect);
    StoredPresetRefit r;
    r.code = 9;
    r.oldW = 1024;
    r.oldH = 768;
    r.newW = c.newW;
    r.newH = c.newH;
    r.windows = c.windows;
    r.subType = c.subType;
    r.kind = StoredPresetKindOf(c.file);
    // The refit edits f in place. Asserted, since the reader's entries below mean nothing if it
    // was refused.
    ASSERT_TRUE(RefitStoredZol8000Preset(f, r));
    const auto read = preset_file_reader::Read(f, "zol8000");
    EXPECT_EQ(read.at("crc"), "ok");
    // The refit must neither add nor drop records: two windows stay at 104 + 224 = 328 bytes.
    EXPECT_EQ(read.at("length"), std::to_string(104 + 112 * c.windows));
    EXPECT_EQ(read.at("size"), read.at("length"));
    // The 19 characters run on into the field after the mode, so a mode such as 90 would not
    // match.
    EXPECT_EQ(read.at("header").substr(0, 19), "100 kind 0 mode 9 f");
    for (int i = 0; i < c.windows; ++i) {
        const std::string rec = read.at("rec" + std::to_string(i));
        const auto at = rec.find("geo ") + 4;
        EXPECT_EQ(rec.substr(at, rec.find(" crop") - at), c.geometry[std::size_t(i)]) << "window " << i;
    }
}

// By rates, 512 x 384 becomes 640 x 512 and a height of 256 becomes 341; with the aspect byte 0x80
// the same window gets 640 * 3 / 4 = 480. In the layout kinds the windows are placed by their
// index: the stored x of 400 would scale to 500, which no expected window has. The last window of
// a column takes what is left, 1024 - 682 = 342 or 1024 - 341 = 683. With sub-type 2 every second
// window shrinks to "0 0 2 1" and the rest share the layout.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoredPresetRescale,
    ::testing::Values(
        StoredCase{"OtherByRates", "news", 1, 2, 1280, 1024, 0, 512, {"0 0 640 512", "640 0 640 341"}},
        StoredCase{
            "OtherAspectLocked", "news.GP2", 1, 2, 1280, 1024, 0x80, 512, {"0 0 640 480", "640 0 640 480"}},
        StoredCase{"Layout1",
                   "layout1",
                   1,
                   4,
                   1280,
                   1024,
                   0,
                   400,
                   {"0 0 848 900", "848 0 432 341", "848 341 432 341", "848 682 432 342"}},
        StoredCase{"Layout1Paired",
                   "layout1.GP1",
                   2,
                   5,
                   1280,
                   1024,
                   0,
                   400,
                   {"0 0 848 900", "0 0 2 1", "848 0 432 341", "0 0 2 1", "848 341 432 683"}},
        StoredCase{"Layout2",
                   "layout2",
                   1,
                   3,
                   1280,
                   1024,
                   0,
                   400,
                   {"416 0 864 900", "0 0 416 341", "0 341 416 683"}},
        StoredCase{"Layout3",
                   "layout3",
                   1,
                   4,
                   1280,
                   1024,
                   0,
                   400,
                   {"0 0 640 512", "640 0 640 512", "0 512 640 512", "640 512 640 512"}},
        StoredCase{"Layout3SingleRowPaired",
                   "layout3",
                   2,
                   4,
                   1280,
                   1024,
                   0,
                   400,
                   {"0 0 640 900", "0 0 2 1", "640 0 640 900", "0 0 2 1"}}),
    [](const auto& tested) { return std::string(tested.param.name); });

TEST(StoredPresetRescaleBounds, ABrokenFileOrASizeOf0IsLeftAlone) {
    const std::vector<BYTE> good = Stored(2, {{0, 0, 100, 100}});
    std::vector<BYTE> cut = good;
    // One byte short, so the length no longer agrees with the sealed size.
    cut.resize(cut.size() - 1);
    std::vector<BYTE> header = good;
    // A header length of 28672 in a file of 104 + 112 = 216 bytes.
    PutPresetWordAt(header, 4, 0x7000, true);
    StoredPresetRefit r;
    r.code = 9;
    r.oldW = 1024;
    r.oldH = 768;
    r.newW = 1280;
    r.newH = 1024;
    r.windows = 1;
    // f is a copy, as the refit works in place; comparing it with before shows that a refusal
    // leaves no half-done edit.
    for (std::vector<BYTE> f : {cut, header}) {
        const std::vector<BYTE> before = f;
        EXPECT_FALSE(RefitStoredZol8000Preset(f, r));
        EXPECT_EQ(f, before);
    }
    // The file is intact this time, so the width of 0 alone has to cause the refusal.
    r.newW = 0;
    std::vector<BYTE> f = good;
    EXPECT_FALSE(RefitStoredZol8000Preset(f, r));
    EXPECT_EQ(f, good);
}

} // namespace

} // namespace zol8000_refit_tests
