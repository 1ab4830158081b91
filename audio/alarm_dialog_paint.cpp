// The alarm dialog's signal-type palette and swatches: painting and the palette click.
#include <algorithm>

#include "audio/alarm_dialog.h"
#include "moduledb/tables/globals.h"
#include "platform/dc.h"

namespace {

// Paints the dialog's colour palette and its two swatches, and turns a click on the palette into a
// stored colour index. G_ProductMode picks one of two palettes: sixteen equal cells, or a wide
// Custom cell followed by eight colours. OnLButtonDown stores the cell and the index and
// invalidates the dialog, and OnPaint reads them back for the marker and the swatches, so both
// must split the palette into the same columns.
constexpr int kSignalType = 1874, kFontRadio = 1875, kFontSwatch = 1877, kBackSwatch = 1878, kPalette = 1879;
constexpr int kFontButton = 2235, kBackButton = 1832;
constexpr COLORREF kCustomBlue = RGB(0, 0, 254);

// Draws two nested one-pixel outlines in contrasting colours, so the marker shows on light and
// dark cells. r is a copy, so shrinking it leaves the caller's rectangle alone.
void Frame(CDC& dc, RECT r, COLORREF outer, COLORREF inner) {
    dc.Draw3dRect(r, outer, outer);
    r.left += 1;
    r.top += 1;
    r.right -= 1;
    r.bottom -= 1;
    dc.Draw3dRect(r, inner, inner);
}

} // namespace

COLORREF D_Alarm::StandardColour(int index) {
    static constexpr COLORREF kColours[16] = {
        RGB(0, 0, 0),       RGB(224, 0, 0),   RGB(0, 224, 0),   RGB(224, 224, 0),
        RGB(0, 0, 224),     RGB(224, 0, 224), RGB(0, 224, 224), RGB(224, 224, 224),
        RGB(240, 240, 240), RGB(255, 0, 0),   RGB(0, 255, 0),   RGB(255, 255, 0),
        RGB(0, 0, 255),     RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255)};
    return kColours[std::clamp(index, 0, 15)];
}

// Indices start at 1, because the caller handles 0, the custom colour, itself. Index 4 reads entry
// 3, yellow.
COLORREF D_Alarm::ProductMode3Colour(int index) {
    static constexpr COLORREF kColours[8] = {RGB(254, 0, 0),   RGB(0, 254, 0),    RGB(0, 0, 254),
                                             RGB(254, 254, 0), RGB(254, 0, 254),  RGB(0, 254, 254),
                                             RGB(0, 0, 0),     RGB(254, 254, 254)};
    return kColours[std::clamp(index, 1, 8) - 1];
}

// A missing control gives an all-zero rectangle; its zero width makes the click handler skip its
// divisions.
RECT D_Alarm::ItemRect(int id) const {
    RECT r{};
    if (CWnd* item = GetDlgItem(id)) {
        item->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

void D_Alarm::OnPaint() {
    // Built before the early return because its constructor validates the update region; without
    // that Windows would keep sending WM_PAINT.
    CPaintDC dc(this);
    if (!m_SignalTypeReady || !IsDlgButtonChecked(kSignalType)) return;
    const RECT p = ItemRect(kPalette);
    const int width = p.right - p.left;
    const bool pm3 = G_ProductMode == 3;
    const int target = m_ColorTarget ? 1 : 0;
    if (!pm3) {
        // The cells start 4 pixels in: a width of 324 gives w = 20, and the last cell ends at 4 +
        // 16 * 20 = 324, the right edge.
        const int w = (width + 4) / 16;
        for (int k = 0; k < 16; ++k)
            dc.FillSolidRect(RECT{p.left + 4 + k * w, p.top + 2, p.left + 4 + (k + 1) * w, p.bottom - 2},
                             StandardColour(k));
        const int cell = std::min<int>(m_PaletteCell[target], 15);
        Frame(dc, RECT{p.left + 4 + cell * w, p.top + 2, p.left + 4 + (cell + 1) * w, p.bottom - 2},
              RGB(255, 255, 255), RGB(0, 0, 0));
    } else {
        // Eleven columns: three for Custom, then one per colour, so colour i sits in column i + 2.
        const int w = width / 11;
        const RECT custom{p.left, p.top, p.left + 3 * w, p.bottom};
        dc.FillSolidRect(custom, kCustomBlue);
        RECT label = custom;
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        dc.DrawText("Custom", &label, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        for (int i = 1; i <= 8; ++i)
            dc.FillSolidRect(RECT{p.left + (i + 2) * w, p.top, p.left + (i + 3) * w, p.bottom},
                             ProductMode3Colour(i));
        const int cell = std::min<int>(m_PaletteCell[target], 10);
        if (cell < 3)
            Frame(dc, custom, RGB(0, 0, 0), RGB(255, 255, 255));
        else
            Frame(dc, RECT{p.left + cell * w, p.top, p.left + (cell + 1) * w, p.bottom}, RGB(255, 255, 255),
                  RGB(0, 0, 0));
    }
    const auto swatch = [&](int id, int index, const BYTE* custom) {
        COLORREF c = StandardColour(index);
        if (pm3) c = index == 0 ? RGB(custom[0], custom[1], custom[2]) : ProductMode3Colour(index);
        dc.FillSolidRect(ItemRect(id), c);
    };
    swatch(kFontSwatch, m_FontIndex, m_FontColor);
    swatch(kBackSwatch, m_BackIndex, m_BackColor);
}

void D_Alarm::OnLButtonDown(UINT, CPoint point) {
    if (!m_SignalTypeReady) {
        Default();
        return;
    }
    const RECT p = ItemRect(kPalette);
    const int width = p.right - p.left;
    const bool font = IsDlgButtonChecked(kFontRadio) != 0;
    const bool insideY = point.y > p.top && point.y < p.bottom;
    if (G_ProductMode != 3) {
        if (width >= 16 && insideY && point.x > p.left + 4 && point.x < p.right - 4) {
            // Near the right edge the division gives 16 or 17: the last cell.
            const int cell = std::min((point.x - p.left + 2) / (width / 16), 15);
            m_PaletteCell[m_ColorTarget ? 1 : 0] = static_cast<BYTE>(cell);
            (font ? m_FontIndex : m_BackIndex) = static_cast<BYTE>(cell);
            Invalidate(FALSE);
        }
    } else if (width >= 11 && insideY && point.x > p.left + 1 && point.x < p.right - 1) {
        // With a width of 230 a column is 20 pixels wide; a click at offset 228 gives 229 / 20 =
        // 11, which is cut to the last column, 10.
        const int column = std::min((point.x - p.left + 1) / (width / 11), 10);
        // Columns 0 to 2 all count as the custom cell, 0. Column 6 keeps cell 6 for the marker but
        // becomes colour index 4.
        const BYTE cell = column >= 3 ? static_cast<BYTE>(column) : 0;
        m_PaletteCell[m_ColorTarget ? 1 : 0] = cell;
        (font ? m_FontIndex : m_BackIndex) = column >= 3 ? static_cast<BYTE>(column - 2) : 0;
        EnableDlgItem(kFontButton, m_FontIndex == 0);
        EnableDlgItem(kBackButton, m_BackIndex == 0);
        Invalidate(FALSE);
    }
    Default();
}
