// The Tally dialog's colour strip: its swatches, the highlight and the choice of a colour by a click.
#include <cstring>

#include "audio/tally_dialog.h"
#include "moduledb/tables/module_table.h"
#include "platform/dc.h"
#include "startup/module_sys_decode.h"

namespace {

// Draws the eight palette colours across the rectangle of one dialog control, frames the chosen
// one, fills up to three tally boxes and turns a click in the strip into a colour for the current
// tally. Painting and hit testing both start from StripRect, which asks the control for its place
// on each call. A click changes only the dialog's own state and m_Edit; its edited mark makes a
// later apply write Module.sys.
constexpr int kStrip = 1498;
constexpr int kSwatches[3] = {1642, 1643, 1644};
constexpr COLORREF kHighlight = RGB(128, 128, 128);

// The mask wraps the index into the eight entries, so a stored index of 9 shows entry 1.
COLORREF PaletteColour(int i) {
    const BYTE* c = kTallyPalette[i & 7];
    return RGB(c[0], c[1], c[2]);
}

} // namespace

RECT D_Tally::StripRect() const {
    RECT r{};
    if (CWnd* strip = GetDlgItem(kStrip)) {
        strip->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

// A strip 100 wide gives w = 12, and swatch 7 then ends 98 pixels from the left, leaving the same
// 2-pixel inset on both sides.
RECT D_Tally::SwatchRect(int i) const {
    const RECT r = StripRect();
    const int w = (r.right - r.left) / 8;
    return {r.left + 2 + i * w, r.top + 2, r.left + 2 + (i + 1) * w, r.bottom - 2};
}

void D_Tally::OnPaint() {
    CPaintDC dc(this);
    if (!m_Edit.show) return;
    for (int i = 0; i < 8; ++i)
        dc.FillSolidRect(SwatchRect(i), PaletteColour(i));
    RECT h = SwatchRect(m_Highlight);
    dc.Draw3dRect(h, kHighlight, kHighlight);
    // The second frame, one pixel further in, makes the highlight two pixels thick.
    h = {h.left + 1, h.top + 1, h.right - 1, h.bottom - 1};
    dc.Draw3dRect(h, kHighlight, kHighlight);
    const int type = G_Module[m_nLink][m_nID].I_Style;
    const int shown = type == 17 ? 1 : (type == 18 || type == 20) ? 2 : 3;
    for (int t = 0; t < shown; ++t) {
        CWnd* swatch = GetDlgItem(kSwatches[t]);
        if (!swatch) continue;
        RECT r;
        swatch->GetWindowRect(&r);
        ScreenToClient(&r);
        dc.FillSolidRect(r, PaletteColour(m_TallyIndex[t]));
    }
}

void D_Tally::OnLButtonDown(UINT, CPoint point) {
    // Without the strip control the rectangle is empty, so no point lies inside and the click goes
    // to Default.
    const RECT r = StripRect();
    const bool inside = point.x > r.left && point.x < r.right && point.y > r.top && point.y < r.bottom;
    if (!inside) {
        Default();
        return;
    }
    // In a strip 100 wide, a click 30 pixels in gives 30 / 12.5 = 2.4, so swatch 2.
    const int i = std::clamp(static_cast<int>((point.x - r.left) / ((r.right - r.left) * 0.125)), 0, 7);
    // 1.
    m_Highlight = i;
    m_TallyIndex[m_CurrentTally] = static_cast<BYTE>(i);
    m_Edit.edited = true;
    const BYTE* colour = kTallyPalette[i];
    // Outside the 8000 types m_Edit.colour holds one RGB triple; for them it holds a palette index
    // for each tally.
    if (!IsTally8000Type(G_Module[m_nLink][m_nID].I_Style)) {
        // 2.
        std::memcpy(m_Edit.colour, colour, 3);
    } else {
        // 3. The colour fields whose actions the current tally's rows carry.
        m_Edit.colour[m_CurrentTally] = static_cast<BYTE>(i);
        // Testing the first of an event's four entries is enough here, as SetTallyEventBits
        // changes all four together.
        const auto has = [&](int event, BYTE bit) {
            return (m_Edit.table[TallyEventEntries(event)[0]] & bit) != 0;
        };
        const int gpi = m_CurrentTally == 0 ? kTallyGPI1 : kTallyGPI2;
        const int serial = kTallySerial1 + m_CurrentTally;
        // The third tally has no GPI event of its own, so only its serial colours can change.
        if (m_CurrentTally < 2) {
            if (has(gpi, kTallyLabel)) std::memcpy(m_Edit.gpiLabel, colour, 3);
            if (has(gpi, kTallyBorder)) std::memcpy(m_Edit.gpiBorder, colour, 3);
        }
        if (has(serial, kTallyLabel)) std::memcpy(m_Edit.serialLabel, colour, 3);
        if (has(serial, kTallyBorder)) std::memcpy(m_Edit.serialBorder, colour, 3);
    }
    // 4.
    Invalidate(TRUE);
}
