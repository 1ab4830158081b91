// The pan dialog's eight step buttons: 2 units a press (output pixels; in product mode 3, 0.01 %),
// nothing at a limit, and the buttons enabled by where the region lies in the output.
#include <array>

#include "imagewnd/image_wnd.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "output/pan_region_of_interest.h"
#include "platform/input.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr int kStep = 2;

enum Button { kXMinus, kXPlus, kYMinus, kYPlus, kWMinus, kWPlus, kHMinus, kHPlus };

// One region's edges, its full width and height and its smallest size, in the units of its kind.
struct Edges {
    // Doubles serve both kinds: whole pixels or key words, and crop values of product mode 3 that
    // may have a fraction, which a step then keeps.
    double l, t, r, b;
};

// Outside product mode 3: output pixels. False at a limit.
bool StepPixels(Button button, Edges& e, double W, double H, double minW, double minH) {
    switch (button) {
    case kXMinus:
        // A left edge of 2 moves to 0, while 0 and 1 are refused, so it cannot become negative.
        if (e.l < 2) return false;
        e.l -= kStep, e.r -= kStep;
        return true;
    case kXPlus:
        // With W = 1920 a right edge of 1918 moves to 1920, and 1919 is refused, so the region
        // cannot leave the output.
        if (e.r >= W - 1) return false;
        e.l += kStep, e.r += kStep;
        return true;
    case kYMinus:
        if (e.t < 2) return false;
        e.t -= kStep, e.b -= kStep;
        return true;
    case kYPlus:
        if (e.b >= H - 1) return false;
        e.t += kStep, e.b += kStep;
        return true;
    case kWMinus:
        // The size before the step is tested: with minW 39, a width of 39 passes and becomes 37,
        // and 37 is then refused.
        if (e.r - e.l < minW) return false;
        e.r -= kStep;
        return true;
    case kWPlus:
        // Never past the width: at it, the region grows to the left.
        if (e.r < W - 1) {
            e.r += kStep;
        } else {
            // Reached from W - 1 on: at W = 1920 a right edge of 1919 is set to 1920 and a left
            // edge of 100 goes to 98. A left edge of 0 or 1 stays, and the result is still true.
            e.r = W;
            if (e.l > 1) e.l -= kStep;
        }
        return true;
    case kHMinus:
        if (e.b - e.t < minH) return false;
        e.b -= kStep;
        return true;
    case kHPlus:
        if (e.b < H - 1) {
            e.b += kStep;
        } else {
            e.b = H;
            if (e.t > 1) e.t -= kStep;
        }
        return true;
    }
    return false;
}

// Product mode 3, 0.01 % of 10000: the crop (keying off) or the key rectangle (keying on).
bool StepHundredths(Button button, Edges& e, bool keying) {
    constexpr double kWhole = 10000, kMinSize = 10;
    switch (button) {
    case kXMinus:
        // Key edges go back into WORDs, where a value below zero would wrap, so 0 and 1 are
        // refused. Crop edges are doubles and have their own test; for whole numbers the two
        // agree.
        if (keying ? e.l < 2 : e.l <= 1) return false;
        e.l -= kStep, e.r -= kStep;
        return true;
    case kXPlus:
        // For whole numbers both tests let 9998 move to 10000 and refuse 9999.
        if (keying ? e.r > kWhole - 2 : e.r >= kWhole - 1) return false;
        e.l += kStep, e.r += kStep;
        return true;
    case kYMinus:
        if (keying ? e.t < 2 : e.t <= 1) return false;
        e.t -= kStep, e.b -= kStep;
        return true;
    case kYPlus:
        if (keying ? e.b > kWhole - 2 : e.b >= kWhole - 1) return false;
        e.t += kStep, e.b += kStep;
        return true;
    case kWMinus:
        if (e.r - e.l < kMinSize) return false;
        e.r -= kStep;
        return true;
    case kHMinus:
        if (e.b - e.t < kMinSize) return false;
        e.b -= kStep;
        return true;
    case kWPlus:
    case kHPlus:
        break;
    }
    // W+ and H+ leave the switch to share this code, with references choosing the axis. A high
    // edge of 9998 becomes 10000; from 9999 on it is set to 10000 and the low edge gives way, 500
    // becoming 498.
    double& high = button == kWPlus ? e.r : e.b;
    double& low = button == kWPlus ? e.l : e.t;
    if (high < kWhole - 1) {
        high += kStep;
    } else {
        high = kWhole;
        if (low > 1) low -= kStep;
    }
    return true;
}

} // namespace

void D_PanRegionOfInterest::OnXMinus() {
    Step(kXMinus);
}
void D_PanRegionOfInterest::OnXPlus() {
    Step(kXPlus);
}
void D_PanRegionOfInterest::OnYMinus() {
    Step(kYMinus);
}
void D_PanRegionOfInterest::OnYPlus() {
    Step(kYPlus);
}
void D_PanRegionOfInterest::OnWMinus() {
    Step(kWMinus);
}
void D_PanRegionOfInterest::OnWPlus() {
    Step(kWPlus);
}
void D_PanRegionOfInterest::OnHMinus() {
    Step(kHMinus);
}
void D_PanRegionOfInterest::OnHPlus() {
    Step(kHPlus);
}

// Reads the region in the units of its mode, lets StepPixels or StepHundredths move it, and leaves
// sending and redrawing to ApplyStep. At a limit it returns before anything is written.
void D_PanRegionOfInterest::Step(int button) {
    SetCursor(LoadAppCursor(kBusyCursor));
    // Button is local to this file, so the method takes an int and turns it back here.
    const auto b = static_cast<Button>(button);
    if (G_ProductMode != 3) {
        const SIZE out = OutputSize();
        double rates[4];
        RegionRates(rates);
        RECT r{};
        ModuleRateToRect1366(m_nLink, m_nID, rates[0], rates[1], rates[2], rates[3], out.cx, out.cy, &r);
        Edges e{double(r.left), double(r.top), double(r.right), double(r.bottom)};
        if (!StepPixels(b, e, out.cx, out.cy, m_MinWidth, m_MinHeight)) return;
        // The edges began as whole pixels and moved by whole steps, so these casts lose nothing.
        ApplyStep(
            {static_cast<LONG>(e.l), static_cast<LONG>(e.t), static_cast<LONG>(e.r), static_cast<LONG>(e.b)});
        return;
    }
    if (KeyingOn()) {
        troi& key = Module().B_Image[0][0].I_ROI;
        Edges e{double(key.Word(0)), double(key.Word(1)), double(key.Word(2)), double(key.Word(3))};
        if (!StepHundredths(b, e, true)) return;
        const double v[4] = {e.l, e.t, e.r, e.b};
        for (int k = 0; k < 4; ++k)
            key.SetWord(k, static_cast<WORD>(v[k]));
    } else {
        const std::array<double*, 4> c = CropValues();
        Edges e{*c[0], *c[1], *c[2], *c[3]};
        if (!StepHundredths(b, e, false)) return;
        *c[0] = e.l, *c[1] = e.t, *c[2] = e.r, *c[3] = e.b;
    }
    // The new edges are already in the table, which is where ApplyStep takes them from in product
    // mode 3.
    ApplyStep({});
}

// Judges the region in output pixels in every mode. In product mode 3 a press is finer than that:
// 2 of 10000 on a 1920-pixel output is about 0.38 pixel.
void D_PanRegionOfInterest::UpdateStepButtons() {
    const SIZE out = OutputSize();
    double rates[4];
    RegionRates(rates);
    RECT r{};
    ModuleRateToRect1366(m_nLink, m_nID, rates[0], rates[1], rates[2], rates[3], out.cx, out.cy, &r);
    const LONG W = out.cx, H = out.cy;
    EnableDlgItem(IDC_X_MINUS, r.left != 0);
    EnableDlgItem(IDC_X_PLUS, r.right != W);
    // Stays enabled at the right edge as long as there is room on the left, because W+ then grows
    // the region leftwards. H+ works the same way with the top.
    EnableDlgItem(IDC_W_PLUS, r.left != 0 || r.right != W);
    EnableDlgItem(IDC_Y_MINUS, r.top != 0);
    EnableDlgItem(IDC_Y_PLUS, r.bottom != H);
    EnableDlgItem(IDC_H_PLUS, r.top != 0 || r.bottom != H);
    EnableDlgItem(IDC_W_MINUS, r.right - r.left > m_MinWidth);
    EnableDlgItem(IDC_H_MINUS, r.bottom - r.top > m_MinHeight);
}
