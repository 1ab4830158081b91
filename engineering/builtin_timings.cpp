/*
 * Expands a compact list of display timings into the VModeEntry records that other code reads
 * through G_BuiltInTimings. The constant rows hold only what has to be typed in; the constructor
 * of one file-local object walks them in order, narrows the numbers to the record's types and
 * derives the line frequency, the scaled refresh rate and the PLL settings. This runs during
 * static initialization, so an initializer in another source file must not rely on filled entries.
 */
#include "engineering/builtin_timings.h"

#include <cmath>

#include "engineering/resolution_timing.h"

namespace {

constexpr BYTE N = kVModeNegative, P = kVModePositive;

// Totals count the whole line or frame, and the front porch is what remains: 1024x768 at 60 has
// 1344 - 1024 - 136 - 160 = 24 pixels and 806 - 768 - 6 - 29 = 3 lines. The vertical polarity
// comes before the horizontal one, so "N, P" means negative vertical, positive horizontal.
struct Row {
    int width, height, hz;
    bool rb;
    DWORD clockKHz;
    int hTotal, hSync, hBackPorch, vTotal, vSync, vBackPorch;
    BYTE vPolarity, hPolarity;
};

// DMT where VESA lists the mode (1024x768, 800x600 and 1280x1024 at 60 and 75, 1360x768 at 60),
// CVT otherwise.
constexpr Row kRows[kBuiltInTimings] = {
    {1024, 768, 60, false, 65000, 1344, 136, 160, 806, 6, 29, N, N},
    {1024, 768, 50, false, 52000, 1312, 96, 144, 793, 4, 18, P, N},
    {1280, 720, 60, false, 74500, 1664, 128, 192, 748, 5, 20, P, N},
    {1280, 720, 50, false, 60500, 1632, 128, 176, 744, 5, 16, P, N},
    {1280, 768, 60, false, 79500, 1664, 128, 192, 798, 10, 17, P, N},
    {1280, 768, 50, false, 65250, 1648, 128, 184, 793, 10, 12, P, N},
    {1280, 1024, 60, false, 108000, 1688, 112, 248, 1066, 3, 38, P, P},
    {1280, 1024, 50, false, 88500, 1680, 128, 200, 1057, 7, 23, P, N},
    {1360, 768, 60, false, 85500, 1792, 112, 256, 795, 6, 18, P, P},
    {1360, 768, 50, false, 69000, 1744, 136, 192, 793, 5, 17, P, N},
    {1400, 1050, 60, false, 121750, 1864, 144, 232, 1089, 4, 32, P, N},
    {1400, 1050, 50, false, 100000, 1848, 144, 224, 1083, 4, 26, P, N},
    {1600, 1200, 60, true, 130250, 1760, 32, 80, 1235, 4, 28, N, P},
    {1600, 1200, 50, true, 108000, 1760, 32, 80, 1229, 4, 22, N, P},
    {1920, 1080, 60, true, 138500, 2080, 32, 80, 1111, 5, 23, N, P},
    {1920, 1080, 50, true, 115000, 2080, 32, 80, 1106, 5, 18, N, P},
    {1920, 1200, 60, true, 154000, 2080, 32, 80, 1235, 6, 26, N, P},
    {1920, 1200, 50, true, 127750, 2080, 32, 80, 1229, 6, 20, N, P},
    {1680, 1050, 60, false, 146250, 2240, 176, 280, 1089, 6, 30, P, N},
    {1680, 1050, 50, false, 119500, 2208, 168, 264, 1083, 6, 24, P, N},
    {800, 600, 60, false, 40000, 1056, 128, 88, 628, 4, 23, P, P},
    {800, 600, 50, false, 30750, 992, 72, 96, 621, 4, 14, P, N},
    {1440, 900, 60, false, 106500, 1904, 144, 232, 934, 6, 25, P, N},
    {1440, 900, 50, false, 86750, 1872, 144, 216, 929, 6, 20, P, N},
    {800, 600, 75, false, 49500, 1056, 80, 160, 625, 3, 21, P, P},
    {1024, 768, 75, false, 78750, 1312, 96, 176, 800, 3, 28, P, P},
    {1280, 720, 75, false, 95750, 1696, 128, 208, 755, 5, 27, P, N},
    {1280, 768, 75, false, 102250, 1696, 128, 208, 805, 10, 24, P, N},
    {1280, 1024, 75, false, 135000, 1688, 144, 248, 1066, 3, 38, P, P},
    {1360, 768, 75, false, 109000, 1808, 144, 224, 805, 5, 29, P, N},
    {1400, 1050, 75, false, 156000, 1896, 144, 248, 1099, 4, 42, P, N},
    {1440, 900, 75, false, 136750, 1936, 152, 248, 942, 6, 33, P, N},
    {1600, 1200, 75, true, 164000, 1760, 32, 80, 1243, 4, 36, N, P},
    {1680, 1050, 75, true, 150000, 1840, 32, 80, 1088, 6, 29, N, P},
};

struct Table {
    VModeEntry rows[kBuiltInTimings];
    Table() {
        for (int i = 0; i < kBuiltInTimings; ++i) {
            const Row& r = kRows[i];
            VModeEntry& e = rows[i];
            e.kind = r.rb ? kVModeReducedBlanking : kVModeCRT;
            e.clockKHz = r.clockKHz;
            e.width = static_cast<WORD>(r.width);
            e.height = static_cast<WORD>(r.height);
            // Tenths of a kHz, rounded to nearest: 65000 * 10 / 1344 = 483.6 is stored as 484, or
            // 48.4 kHz.
            e.hFrequency = static_cast<WORD>(std::lround(r.clockKHz * 10.0 / r.hTotal));
            // Tenths of a Hz from the nominal rate, not from clock and totals: 1280x720 at 60
            // really runs at about 59.86 Hz but is stored as 600.
            e.refresh = static_cast<WORD>(r.hz * 10);
            e.hTotal = static_cast<WORD>(r.hTotal);
            e.hSync = static_cast<WORD>(r.hSync);
            e.hBackPorch = static_cast<WORD>(r.hBackPorch);
            e.vTotal = static_cast<WORD>(r.vTotal);
            e.vSync = static_cast<WORD>(r.vSync);
            e.vBackPorch = static_cast<WORD>(r.vBackPorch);
            e.vPolarity = r.vPolarity;
            e.hPolarity = r.hPolarity;
            // The PLL routine is given MHz, so 65000 kHz goes in as 65.0.
            CalcPixelClockPLL(static_cast<float>(r.clockKHz * 0.001), e.pll);
        }
    }
};

const Table kTable;

} // namespace

const VModeEntry (&G_BuiltInTimings)[kBuiltInTimings] = kTable.rows;
