// The Set Meter dialog's preview: twelve bars, three per meter, with the level and phase marks.
#include <cmath>
#include <cstdlib>

#include "audio/set_meter_dialog.h"
#include "moduledb/tables/globals.h"
#include "platform/dc.h"
#include "set_meter_ids.h"

using namespace set_meter;

namespace {

constexpr COLORREF kOff = RGB(128, 128, 128), kGreen = RGB(0, 255, 0), kRed = RGB(255, 0, 0),
                   kYellow = RGB(255, 255, 0);
// Extra pixels for each meter, on top of the 15 per bar: bar 3 starts at 9 + 45 + 11 = 65 from the
// frame's left edge.
constexpr int kMeterShift[4] = {0, 11, 34, 48};

} // namespace

// Gives the frame in the dialog's client coordinates, or an empty rectangle when the control does
// not exist.
RECT D_SetMeter::PreviewRect() const {
    RECT r{};
    if (CWnd* frame = GetDlgItem(kPreview)) {
        frame->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

RECT D_SetMeter::BarRect(int k) const {
    const RECT f = PreviewRect();
    const int x = f.left + 9 + 15 * k + kMeterShift[k / 3];
    return {x, f.top + 10, x + 7, f.bottom - 12};
}

void D_SetMeter::RepaintBar(int k) {
    const RECT r = BarRect(k);
    InvalidateRect(&r, FALSE);
}

void D_SetMeter::RepaintPreview() {
    const RECT r = PreviewRect();
    InvalidateRect(&r, FALSE);
}

void D_SetMeter::OnPaint() {
    CPaintDC dc(this);
    const RECT f = PreviewRect();
    const int h = f.bottom - f.top;
    // With the master switch off on a board that has one, bars that are switched on are left
    // unfilled; grey bars are still drawn.
    const bool painted = MasterOn() || m_MainDate < kMasterDate;
    for (int k = 0; k < 12; ++k) {
        if (k < 9 && MetersOneToThreeHidden()) continue;
        const RECT bar = BarRect(k);
        const bool on = k < 8 ? (m_Switch >> k) & 1 : (m_Switch1 >> (k - 8)) & 1;
        if (!on) {
            dc.FillSolidRect(bar, kOff);
            continue;
        }
        if (!painted) continue;
        dc.FillSolidRect(bar, kGreen);
        // The middle bar of each meter shows phase, the outer two show level.
        if (k % 3 == 1) {
            // The phase marks: 2 pixels ending 11 above the value's position.
            const auto mark = [&](int value) {
                // The scale is fixed and does not follow the frame's height: value 100 gives 59,
                // so the mark covers the rows from 72 to 70 above the bottom.
                const int end = f.bottom - static_cast<int>(value * 0.59607846) - 11;
                dc.FillSolidRect(RECT{bar.left, end - 2, bar.right, end}, kRed);
            };
            if (G_ProductMode != 2) mark(m_PhaseHigh);
            mark(m_PhaseLow);
            continue;
        }
        if (G_ProductMode == 0 || G_ProductMode == 2) {
            // The bar is h - 22 high. For a height of 184 and a level of 100, 50 + 1 is halved to
            // 25, giving 25 red pixels and 25 yellow ones below them.
            const int d = ((h - 22) * m_Level0VU / 368 + 1) / 2;
            dc.FillSolidRect(RECT{bar.left, bar.top, bar.right, bar.top + d}, kRed);
            dc.FillSolidRect(RECT{bar.left, bar.top + d, bar.right, bar.top + 2 * d}, kYellow);
        } else {
            // In mode 3 the spans are the limits OnBallistics sets. With span 24, height 192 and
            // marks -6 and -12, red is 48 pixels and yellow 49.
            const int s = G_ProductMode == 1 ? 72 : Code3() == 0 ? 24 : Code3() == 1 ? 36 : 72;
            const int red = std::abs(m_High) * (h - 22) / s;
            const int yellow = (std::abs(m_Low) - std::abs(m_High)) * (h - 22) / s + 1;
            dc.FillSolidRect(RECT{bar.left, bar.top, bar.right, bar.top + red}, kRed);
            dc.FillSolidRect(RECT{bar.left, bar.top + red, bar.right, bar.top + red + yellow}, kYellow);
        }
    }
}
