// The custom resolutions' timing calculator checked against the X.Org cvt tool (xcvt), the PLL search
// at the clocks of the built-in timings and the post-divider bounds, and the manual video mode image
// (324 bytes, big-endian, CRC16 checked with Python's crcmod).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engineering/resolution_timing.h"

namespace resolution_timing_tests {

namespace {

// One modeline of cvt: the clock in MHz and the eight horizontal and vertical positions.
struct Modeline {
    double clock = 0;
    int h[4] = {}, v[4] = {};
    std::string flags;
};

bool RunCvt(int W, int H, int V, bool reduced, Modeline* out) {
    char command[96];
    std::snprintf(command, sizeof command, "/usr/bin/cvt %s %d %d %d 2>&1", reduced ? "-r" : "", W, H, V);
    FILE* p = popen(command, "r");
    if (!p) return false;
    char line[512];
    bool found = false;
    while (std::fgets(line, sizeof line, p)) {
        std::string l(line);
        if (l.rfind("Modeline", 0) != 0) continue;
        std::istringstream s(l.substr(l.find('"', 10) + 1));
        s >> out->clock >> out->h[0] >> out->h[1] >> out->h[2] >> out->h[3] >> out->v[0] >> out->v[1] >>
            out->v[2] >> out->v[3];
        std::string flag;
        while (s >> flag)
            out->flags += (out->flags.empty() ? "" : " ") + flag;
        found = true;
    }
    pclose(p);
    return found;
}

// The entry as a modeline: sync start and end from the front porch.
Modeline AsModeline(const VModeEntry& e) {
    Modeline m;
    m.clock = e.clockKHz / 1000.0;
    const int hFront = e.hTotal - e.width - e.hSync - e.hBackPorch;
    const int vFront = e.vTotal - e.height - e.vSync - e.vBackPorch;
    m.h[0] = e.width, m.h[1] = e.width + hFront, m.h[2] = m.h[1] + e.hSync, m.h[3] = e.hTotal;
    m.v[0] = e.height, m.v[1] = e.height + vFront, m.v[2] = m.v[1] + e.vSync, m.v[3] = e.vTotal;
    m.flags = std::string(e.hPolarity == kVModeNegative ? "-hsync" : "+hsync") +
              (e.vPolarity == kVModeNegative ? " -vsync" : " +vsync");
    return m;
}

std::string Text(const Modeline& m) {
    char t[160];
    std::snprintf(t, sizeof t, "%.2f  %d %d %d %d  %d %d %d %d %s", m.clock, m.h[0], m.h[1], m.h[2], m.h[3],
                  m.v[0], m.v[1], m.v[2], m.v[3], m.flags.c_str());
    return t;
}

std::array<int, 5> Pll(float mhz) {
    BYTE out[5] = {};
    CalcPixelClockPLL(mhz, out);
    return {out[0], out[1], out[2], out[3], out[4]};
}

int PythonCrc(const BYTE* image) {
    TempDir dir;
    const std::string path = dir.file("vmode.inf");
    if (FILE* f = std::fopen(path.c_str(), "wb")) {
        std::fwrite(image, 1, kManualVModeSize, f);
        std::fclose(f);
    }
    const std::string command = "/usr/bin/python3 -c \"import sys,crcmod.predefined as p;"
                                "print(p.mkCrcFun('crc-16')(open(sys.argv[1],'rb').read()[4:]))\" '" +
                                path + "'";
    FILE* p = popen(command.c_str(), "r");
    int crc = -1;
    if (p && std::fscanf(p, "%d", &crc) != 1) crc = -1;
    if (p) pclose(p);
    return crc;
}

} // namespace

TEST(CalcPixelClockPLL, TheBuiltInClocksAndThePostDividerBounds) {
    EXPECT_EQ(Pll(65.0f), (std::array<int, 5>{35, 1, 81, 0, 2}));
    EXPECT_EQ(Pll(40.0f), (std::array<int, 5>{32, 2, 92, 0, 2}));
    EXPECT_EQ(Pll(138.5f), (std::array<int, 5>{41, 0, 101, 0, 2}));
    EXPECT_EQ(Pll(24.99f)[1], 3);
    EXPECT_EQ(Pll(25.0f)[1], 2);
    EXPECT_EQ(Pll(99.99f)[1], 1);
    EXPECT_EQ(Pll(100.0f)[1], 0);
}

TEST(CalcCvtTiming, ThePartsTwoWorkedTimings) {
    const VModeEntry crt = CalcCvtTiming(1024, 768, 60, false);
    EXPECT_EQ(crt.kind, kVModeCRT);
    EXPECT_EQ(crt.hTotal, 1328);
    EXPECT_EQ(crt.hSync, 104);
    EXPECT_EQ(crt.hBackPorch, 152);
    EXPECT_EQ(crt.vTotal, 798);
    EXPECT_EQ(crt.vSync, 4);
    EXPECT_EQ(crt.vBackPorch, 23);
    EXPECT_EQ(crt.clockKHz, 254u * 250);
    EXPECT_EQ(crt.hFrequency, 478); // 63500 / 1328 in 0.1 kHz
    EXPECT_EQ(crt.refresh, 600);
    const VModeEntry rb = CalcCvtTiming(1920, 1080, 60, true);
    EXPECT_EQ(rb.kind, kVModeReducedBlanking);
    EXPECT_EQ(rb.clockKHz, 138500u);
    EXPECT_EQ((std::array<int, 6>{rb.hTotal, rb.hSync, rb.hBackPorch, rb.vTotal, rb.vSync, rb.vBackPorch}),
              (std::array<int, 6>{2080, 32, 80, 1111, 5, 23}));
}

TEST(CalcCvtTiming, VerticalSyncByAspect) {
    struct {
        int w, h, sync;
    } cases[] = {{1024, 768, 4}, {1920, 1080, 5}, {1680, 1050, 6}, {1280, 1024, 7},
                 {1280, 768, 7}, {1000, 700, 10}, {1366, 768, 10}};
    for (const auto& c : cases)
        EXPECT_EQ(VSyncWidthOfAspect(c.w, c.h), c.sync) << c.w << "x" << c.h;
}

// Sizes of the four ratios cvt knows, at the rates each kind allows (reduced blanking: multiples of
// 60 Hz). cvt (xcvt) departs from CalcCvtTiming at three kinds of points, each checked for what it is:
// - the minimum lines of vertical sync and back porch: ours is sync + 6 (CRT: then + 3 lines of
//   front porch; reduced blanking: in all) lies above cvt's formula lines (CRT) and below cvt's own
//   minimum of sync + 9 (reduced) at small heights; the points where the minimum holds are listed;
// - the reduced-blanking clock: ours is vertical total x horizontal total x rate, cvt's horizontal
//   total over the estimated line period;
// - the horizontal sync width: ours is 8 x INT(total x 0.01); cvt takes 8 % in floating point and at
//   some totals (800, 1312) lands one 8-pixel cell lower.
TEST(CalcCvtTiming, AgreesWithCvt) {
    struct Size {
        int w, h;
    };
    const Size sizes[] = {{640, 480},   {800, 600},   {1024, 768},  {1280, 960}, {1400, 1050}, {1600, 1200},
                          {1280, 720},  {1600, 900},  {1920, 1080}, {1280, 800}, {1440, 900},  {1680, 1050},
                          {1920, 1200}, {1280, 1024}, {320, 240},   {640, 400}};
    std::vector<std::string> minimumPoints = {"320x240@50", "320x240@60", "320x240@60R", "640x400@60R"};
    std::vector<std::string> atMinimum;
    int checked = 0, exact = 0;
    for (const Size& s : sizes)
        for (bool reduced : {false, true})
            for (int V : reduced ? std::vector<int>{60, 120} : std::vector<int>{50, 60, 75, 85}) {
                const std::string point = std::to_string(s.w) + "x" + std::to_string(s.h) + "@" +
                                          std::to_string(V) + (reduced ? "R" : "");
                Modeline cvt;
                ASSERT_TRUE(RunCvt(s.w, s.h, V, reduced, &cvt)) << point;
                const VModeEntry e = CalcCvtTiming(s.w, s.h, V, reduced);
                Modeline ours = AsModeline(e);
                ++checked;
                if (Text(ours) == Text(cvt)) {
                    ++exact;
                    continue;
                }
                if (ours.h[1] != cvt.h[1]) {
                    EXPECT_FALSE(reduced) << point;
                    EXPECT_EQ(ours.h[1] + 8, cvt.h[1]) << point << ": one cell";
                    ours.h[1] = cvt.h[1];
                }
                if (reduced && ours.clock != cvt.clock) {
                    const double period = (1000000.0 / V - 460) / s.h;
                    EXPECT_EQ(ours.clock, std::floor(double(e.vTotal) * e.hTotal * V / 1000000 * 4) / 4)
                        << point;
                    EXPECT_EQ(cvt.clock, std::floor(e.hTotal / period * 4) / 4) << point;
                    if (ours.v[3] == cvt.v[3]) ours.clock = cvt.clock;
                }
                if (ours.v[3] != cvt.v[3]) {
                    atMinimum.push_back(point);
                    EXPECT_EQ(e.vTotal - e.height, e.vSync + (reduced ? 6 : 9)) << point;
                    if (reduced) {
                        EXPECT_EQ(cvt.v[3] - cvt.v[0], e.vSync + 9) << point << ": cvt's minimum";
                    } else {
                        EXPECT_LT(cvt.v[3] - cvt.v[0], e.vTotal - e.height)
                            << point << ": cvt's formula lines";
                    }
                    continue;
                }
                EXPECT_EQ(Text(ours), Text(cvt)) << point;
            }
    std::sort(atMinimum.begin(), atMinimum.end());
    std::sort(minimumPoints.begin(), minimumPoints.end());
    EXPECT_EQ(atMinimum, minimumPoints);
    EXPECT_EQ(checked, 16 * 6);
    EXPECT_GT(exact, checked / 2);
}

TEST(ManualVModeImage, BigEndianEntriesSealedWithTheCrcAndListed) {
    BYTE image[kManualVModeSize] = {};
    SealVModeImage(image);
    EXPECT_EQ(image[0] << 8 | image[1], 324);
    EXPECT_EQ(image[2] << 8 | image[3], 0) << "the CRC of 320 zero bytes";
    EXPECT_EQ(ManualModeLine(image, 0, true), "Manual Mode 01 : Null");

    VModeEntry e = CalcCvtTiming(1920, 1080, 60, true);
    CalcPixelClockPLL(e.clockKHz * 0.001f, e.pll);
    e.refresh = 599;
    PutVModeEntry(image, 9, e);
    const BYTE* p = image + 4 + 32 * 9;
    EXPECT_EQ(std::vector<BYTE>(p, p + 13),
              (std::vector<BYTE>{0xFE, 0x00, 0x02, 0x1D, 0x04, 0x07, 0x80, 0x04, 0x38,
                                 BYTE(e.hFrequency >> 8), BYTE(e.hFrequency), 0x02, 0x57}));
    EXPECT_EQ(p[19] << 8 | p[20], 1111);
    EXPECT_EQ(p[25], kVModeNegative);
    EXPECT_EQ(p[26], kVModePositive);
    EXPECT_EQ(std::vector<BYTE>(p + 27, p + 32), (std::vector<BYTE>{41, 0, 101, 0, 2}));
    EXPECT_EQ(ManualModeLine(image, 9, true), "Manual Mode 10 : 1920x1080@60Hz");
    EXPECT_EQ(ManualModeLine(image, 9, false), "Manual Mode 10 : 1920x1080@59Hz");
    const VModeEntry back = VModeEntryOf(image, 9);
    EXPECT_EQ(std::memcmp(&back.pll, e.pll, 5), 0);
    EXPECT_EQ(back.clockKHz, e.clockKHz);
    EXPECT_EQ(back.vBackPorch, e.vBackPorch);

    // Random images: the CRC as crcmod gives it.
    std::mt19937 rng(1234);
    for (int round = 0; round < 3; ++round) {
        for (BYTE& b : image)
            b = static_cast<BYTE>(rng());
        SealVModeImage(image);
        EXPECT_EQ(image[2] << 8 | image[3], PythonCrc(image));
    }
}

} // namespace resolution_timing_tests
