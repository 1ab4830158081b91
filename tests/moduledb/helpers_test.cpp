/*
 * Checks small numeric helpers against tables of worked values: window size rounding, rates to
 * pixels, the lowest set bit and byte order reversal. The size rounding depends on the global
 * G_ProductMode, which a guard restores after the test.
 */
#include <gtest/gtest.h>

#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"

namespace helpers_tests {

namespace {

// The destructor puts the mode back however the test ends, so later tests do not inherit it.
struct ProductModeGuard {
    int saved = G_ProductMode;
    ~ProductModeGuard() { G_ProductMode = saved; }
};

// Halfway values go down: 8 gives 0 and 24 gives 16, while 9 and 25 go up. At the top, 65535 goes
// down to 65520, since 65536 would wrap to 0 in a WORD.
TEST(RoundWndSize, SixteenStepsInNormalModesAndEvenInHalvard4H) {
    ProductModeGuard guard;
    struct Case {
        int mode;
        WORD in, out;
    } cases[] = {{0, 0, 0},       {0, 8, 0},         {0, 9, 16},       {0, 24, 16}, {0, 25, 32},
                 {0, 31, 32},     {0, 1024, 1024},   {1, 1033, 1040},  {2, 7, 8},   {2, 8, 8},
                 {3, 1367, 1368}, {0, 65535, 65520}, {2, 65535, 65534}};
    for (const auto& c : cases) {
        G_ProductMode = c.mode;
        WORD v = c.in;
        EXPECT_EQ(RoundWndSize(&v), c.out) << "mode " << c.mode << " in " << c.in;
        EXPECT_EQ(v, c.out);
    }
}

TEST(ModuleRateToRect, RatesBecomeRoundedPixels) {
    RECT r;
    ModuleRateToRect(1, 0, 0.25, 0.5, 0.75, 1.0, 1024, 768, &r);
    EXPECT_EQ(r.left, 256);
    EXPECT_EQ(r.top, 384);
    EXPECT_EQ(r.right, 768);
    EXPECT_EQ(r.bottom, 768);
    // Exactly x.5 rounds up; the full width gives the last column plus one.
    ModuleRateToRect(1, 0, 3.0 / 2048, 0.0, 1.0, 1.0 / 1024, 1024, 512, &r);
    // 3 / 2048 of 1024 is exactly 1.5.
    EXPECT_EQ(r.left, 2);
    EXPECT_EQ(r.top, 0);
    EXPECT_EQ(r.right, 1024);
    EXPECT_EQ(r.bottom, 1);
}

// When no bit below the count is set, the count itself comes back: 0x30 has bits 4 and 5, so a
// count of 4 gives 4 and a count of 8 gives bit 4.
TEST(LowestSetBit, OnlyBitsBelowTheCountCount) {
    struct Case {
        BYTE count;
        DWORD bits;
        int out;
    } cases[] = {{4, 0, 4},     {4, 0x30, 4},          {8, 0x30, 4}, {8, 0x01, 0}, {8, 0x80, 7},
                 {8, 0x100, 8}, {32, 0x80000000u, 31}, {0, 0xFF, 0}, {40, 0, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(LowestSetBit(c.count, c.bits), c.out) << int(c.count) << " " << c.bits;
}

TEST(ByteSwap32, ReversesTheFourBytes) {
    EXPECT_EQ(ByteSwap32(0x0A0B0C0Du), 0x0D0C0B0Au);
    EXPECT_EQ(ByteSwap32(0xC0A80001u), 0x0100A8C0u);
    EXPECT_EQ(ByteSwap32(ByteSwap32(0x12345678u)), 0x12345678u);
}

} // namespace

} // namespace helpers_tests
