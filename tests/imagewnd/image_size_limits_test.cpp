// Size limits against a table computed in Python: single-precision factors, products in double.
#include <cstdio>
#include <map>
#include <string>

#include "common/temp_dir.h"
#include "image_wnd_fixture.h"
#include "imagewnd/image_size_limits.h"

namespace imagewnd_test::image_size_limits_tests {
namespace {

// (W, H, sw, sh, t, NoSignalSize_Referto) -> the WD2 and HD2 Python expects for family 15, no HD board.
std::map<std::string, std::pair<int, int>> PythonTable(const std::string& rows) {
    // A script is written, run and read back as text, so the expected numbers come from arithmetic
    // done outside the code under test. Rows are passed as the inside of a Python list of
    // six-number tuples.
    TempDir dir;
    const std::string py = dir.path() + "/t.py", out = dir.path() + "/t.txt";
    FILE* f = std::fopen(py.c_str(), "w");
    // The two %s of the format take the result path and the rows, in that order. Any further
    // percent sign put into the script has to be doubled, since fprintf reads the whole text as a
    // format.
    std::fprintf(
        f,
        "import struct\n"
        "def f32(x): return struct.unpack('f', struct.pack('f', x))[0]\n"
        "def fac(n): return f32(f32(2.0) / f32(1366 if n == 1360 else n))\n"
        "NTSC = {1, 4, 16, 28, 36, 48, 64}\n"
        "PAL = {2, 8, 12, 20, 24, 32, 40, 44, 128}\n"
        "out = open('%s', 'w')\n"
        "for W, H, sw, sh, t, z in [%s]:\n"
        "    w, h = sw - (sw & 1), sh - (sh & 1)\n"
        "    Q, G = 408.0, 232.5\n"
        "    if t in NTSC or (t == 0 and z == 0): G = 232.5\n"
        "    if t in PAL or (t == 0 and z == 1): G = 280.0\n"
        "    wd = sw if W == 800 else int(w * Q * fac(W) + 0.5) if W in "
        "(1024,1280,1360,1366,1392,1440,1600,1680,1920) else -1\n"
        "    hd = int(h * G * fac(H) + 0.5) if H in (600,720,768,800,900,1024,1050,1080,1200) else -1\n"
        "    out.write(f'{W} {H} {sw} {sh} {t} {z} {wd} {hd}\\n')\n",
        out.c_str(), rows.c_str());
    std::fclose(f);
    // An ASSERT cannot be used here because the function returns a value. If the script fails, the
    // caller's count of rows stops the test instead.
    EXPECT_EQ(std::system(("/usr/bin/python3 " + py).c_str()), 0);
    std::map<std::string, std::pair<int, int>> table;
    FILE* in = std::fopen(out.c_str(), "r");
    int W, H, sw, sh, t, z, wd, hd;
    while (in && std::fscanf(in, "%d %d %d %d %d %d %d %d", &W, &H, &sw, &sh, &t, &z, &wd, &hd) == 8) {
        char key[64];
        // The key repeats the six inputs as text, so the caller can parse them back out of it. Two
        // equal rows would share one key and make the table smaller.
        std::snprintf(key, sizeof key, "%d %d %d %d %d %d", W, H, sw, sh, t, z);
        table[key] = {wd, hd};
    }
    if (in) std::fclose(in);
    return table;
}

TEST_F(ImageWndTest, SizeLimitsMatchThePythonTable) {
    const auto table = PythonTable("(1920,1080,960,540,1,0),(1920,1080,961,541,2,0),(1920,1080,960,540,0,1),"
                                   "(1280,720,800,450,0,0),(1360,768,800,450,8,0),(800,600,800,600,1,0),"
                                   "(1680,1050,840,525,4,0),(1440,900,721,451,128,0),(1600,1200,800,600,0,0),"
                                   "(2048,1152,800,450,1,0),(1024,768,513,385,16,1)");
    ASSERT_EQ(table.size(), 11u);
    for (const auto& [key, expected] : table) {
        int W, H, sw, sh, t, z;
        std::sscanf(key.c_str(), "%d %d %d %d %d %d", &W, &H, &sw, &sh, &t, &z);
        tmodule& m = Add(0, 15, 1);
        m.B_OutputSize[0] = {W, H};
        G_NoSignalSizeReferto = z;
        // Python writes -1 for a width or height it has no factor for, as in the 2048 x 1152 row,
        // so the limits start at -1 to match it.
        m.B_Image[0][0].I_InputSize = {-1, -1, 7, 7, 1.0};
        ComputeImageSizeLimits(m, 0, 0, sw, sh, t);
        EXPECT_EQ(m.B_Image[0][0].I_InputSize.I_WD2, expected.first) << key;
        EXPECT_EQ(m.B_Image[0][0].I_InputSize.I_HD2, expected.second) << key;
        // The limits are computed from the width rounded down to even, and the lost bit is kept
        // here: 961 counts as 960 and leaves 1.
        EXPECT_EQ(m.B_CanvasOddWidth[0], sw & 1) << key;
    }
    // SetUp does not set this global, so it is put back by hand.
    G_NoSignalSizeReferto = 1;
}

TEST_F(ImageWndTest, SinglePrecisionFactorPinned) {
    tmodule& m = Add(0, 15, 1);
    G_NoSignalSizeReferto = 0;
    ComputeImageSizeLimits(m, 0, 0, 960, 540, 1);
    // The float nearest to 2 / 1080 lies slightly below it. The product is then just under 232.5,
    // and adding 0.5 and truncating gives 232, where exact arithmetic would reach 233.
    EXPECT_EQ(m.B_Image[0][0].I_InputSize.I_HD2, 232); // 540 x 232.5 x 2 / 1080 exactly is 232.5
    G_NoSignalSizeReferto = 1;
}

TEST_F(ImageWndTest, CascadeWindowOfType18) {
    tmodule& m = Add(0, 18, 5, 0x80);
    ComputeImageSizeLimits(m, 0, 4, 800, 450, 0);
    const tinputsize& l = m.B_Image[0][4].I_InputSize;
    EXPECT_EQ(l.I_WD2, 800);
    EXPECT_EQ(l.I_HD2, 450);
    // The width factor is a single-precision quotient widened to double: 800 x 0.0666667 is 53.33,
    // so 53. The height below is 450 x 132 / 540 = 110.
    EXPECT_EQ(l.I_MinWD, int(800 * double(128.0f / 1920.0f)));
    EXPECT_EQ(l.I_MinHD, int(450 * 132.0 / 540));
}

} // namespace
} // namespace imagewnd_test::image_size_limits_tests
