/*
 * Computes video timings by the CVT formulas, finds PLL settings for a pixel clock and words a
 * stored mode as a line of text. CalcCvtTiming gets the sync width from the aspect ratio first,
 * because the vertical blanking depends on it, then goes from line period to totals and from these
 * to the clock. CalcPixelClockPLL is a separate search that takes its clock in MHz, while mode
 * entries hold kHz. No state is kept between calls.
 */
#include "engineering/resolution_timing.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr long double kReferenceInverse = 0.06984127871000365L; // 1 / 14.31818 MHz
constexpr long double kToleranceStep = 0.00001L;

// Integer part of a positive value, as the formulas' INT.
int Int(long double v) {
    return static_cast<int>(std::floor(v));
}

} // namespace

// Scales the clock by 8, 4, 2 or 1, then looks for m / n equal to a quarter of its ratio to the
// reference. For 63 MHz the factor is 2 and the ratio 2.2, so n = 5 and m = 11 give the bytes 3,
// 1, 8, 0, 2.
void CalcPixelClockPLL(float clockMHz, BYTE out[5]) {
    const long double f = clockMHz;
    int code = 0, factor = 1;
    if (f < 25) {
        code = 3, factor = 8;
    } else if (f < 50) {
        code = 2, factor = 4;
    } else if (f < 100) {
        code = 1, factor = 2;
    }
    const long double ratio = f * factor * kReferenceInverse / 4;
    // The tolerance grows until some pair fits, so the tightest fit wins, and within one round the
    // smallest n.
    for (long double tolerance = kToleranceStep;; tolerance += kToleranceStep)
        for (int n = 3; n <= 129; ++n)
            for (int m = 4; m <= 130; ++m)
                if (std::fabs(ratio - static_cast<long double>(m) / n) < tolerance) {
                    out[0] = static_cast<BYTE>(n - 2);
                    out[1] = static_cast<BYTE>(code);
                    out[2] = static_cast<BYTE>(m - 3);
                    out[3] = 0;
                    out[4] = 2;
                    return;
                }
}

int VSyncWidthOfAspect(int width, int height) {
    struct Ratio {
        int x, y, sync;
    };
    static constexpr Ratio kRatios[] = {{4, 3, 4}, {16, 9, 5}, {16, 10, 6}, {5, 4, 7}, {15, 9, 7}};
    for (const Ratio& r : kRatios)
        if (width == height * r.x / r.y / 8 * 8) return r.sync;
    return 10;
}

VModeEntry CalcCvtTiming(int width, int height, int refresh, bool reducedBlanking) {
    const long double W = width, H = height, V = refresh;
    const int vSync = VSyncWidthOfAspect(width, height);
    VModeEntry e;
    e.kind = reducedBlanking ? kVModeReducedBlanking : kVModeCRT;
    e.width = static_cast<WORD>(width);
    e.height = static_cast<WORD>(height);
    // Kept in tenths of a hertz, as ManualModeLine expects.
    e.refresh = static_cast<WORD>(refresh * 10);
    e.vSync = static_cast<WORD>(vSync);
    int clockSteps = 0; // of 0.25 MHz
    if (!reducedBlanking) {
        const long double period = (1 / V - 0.00055L) / (H + 3) * 1000000; // microseconds
        const long double duty = 30 - 300 * period / 1000;
        // Blanking never falls below 20 percent of the line. Steps of 16 pixels keep its half, the
        // back porch, a multiple of 8.
        const int blanking = duty < 20 ? Int(W * 20 / 80 / 16) * 16 : Int(W * duty / (100 - duty) / 16) * 16;
        e.hTotal = static_cast<WORD>(width + blanking);
        e.hSync = static_cast<WORD>(8 * Int(e.hTotal * 0.01L));
        e.hBackPorch = static_cast<WORD>(blanking / 2);
        int syncAndBackPorch = Int(550 / period) + 1;
        if (syncAndBackPorch < vSync + 6) syncAndBackPorch = vSync + 6;
        e.vTotal = static_cast<WORD>(height + syncAndBackPorch + 3);
        e.vBackPorch = static_cast<WORD>(syncAndBackPorch - vSync);
        e.hPolarity = kVModeNegative;
        e.vPolarity = kVModePositive;
        clockSteps = Int(e.hTotal / period * 4);
    } else {
        // At 1920x1080 and 60 Hz the period is about 15.006 microseconds, which gives 31 blanking
        // lines, totals of 2080 by 1111 and a clock cut down to 138.5 MHz.
        const long double period = (1000000 / V - 460) / H;
        e.hTotal = static_cast<WORD>(width + 160);
        e.hSync = 32;
        e.hBackPorch = 80;
        int blankingLines = Int(460 / period) + 1;
        if (blankingLines < vSync + 6) blankingLines = vSync + 6;
        e.vTotal = static_cast<WORD>(height + blankingLines);
        e.vBackPorch = static_cast<WORD>(blankingLines - vSync - 3);
        e.hPolarity = kVModePositive;
        e.vPolarity = kVModeNegative;
        clockSteps = Int(static_cast<long double>(e.vTotal) * e.hTotal * V / 1000000 * 4);
    }
    e.clockKHz = static_cast<DWORD>(clockSteps) * 250;
    // In tenths of a kilohertz, rounded down.
    e.hFrequency = static_cast<WORD>(Int(static_cast<long double>(e.clockKHz) / e.hTotal * 10));
    return e;
}

std::string ManualModeLine(const BYTE* image, int entry, bool roundUp) {
    const VModeEntry e = VModeEntryOf(image, entry);
    char line[64];
    if (!e.Defined()) {
        std::snprintf(line, sizeof line, "Manual Mode %.2d : Null", entry + 1);
    } else {
        // Rounding up turns 599 tenths into 60 where plain division gives 59; an exact 600 stays
        // 60.
        const int hz = roundUp ? Int(e.refresh * 0.1L + 0.99L) : e.refresh / 10;
        std::snprintf(line, sizeof line, "Manual Mode %.2d : %dx%d@%dHz", entry + 1, e.width, e.height, hz);
    }
    return line;
}
