// The Halvard Properties dialog's pictures: the line frames of the preview and of the schemes, the mouse,
// the pop-up colour, the audio status strip and its swatches; a click on the strip.
#include <algorithm>

#include "moduledb/tables/globals.h"
#include "params/halvard_properties.h"
#include "startup/module_sys_decode.h"

namespace {

constexpr int kPreview = 1164, kFirstSchemeFrame = 1531, kMouseButtons = 2137, kPopupSwatch = 2164,
              kStrip = 1498, kOnSwatch = 2167, kOffSwatch = 2169;
constexpr DWORD kBorderDate = 0x20090315;
constexpr COLORREF kSelection = RGB(128, 128, 128);

COLORREF PaletteColour(int i) {
    // The mask keeps the index within the eight palette entries.
    const BYTE* c = kTallyPalette[i & 7];
    return RGB(c[0], c[1], c[2]);
}

} // namespace

RECT D_HalvardProperties::ItemRect(int id) const {
    // Starts as an empty rectangle, which is returned when the control does not exist; otherwise
    // the result is in the dialog's client coordinates, as the drawing and hit tests need.
    RECT r{};
    if (CWnd* w = GetDlgItem(id)) {
        w->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

RECT D_HalvardProperties::SelectionRect(int k, bool inner) const {
    const RECT s = ItemRect(kStrip);
    // The division truncates. On a strip from 0 to 160 each segment is 20 wide, so k = 2 spans 42
    // to 62, and its inner form, one pixel smaller on each side, 43 to 61.
    const int w = (s.right - s.left) / 8, d = inner ? 1 : 0;
    return {s.left + k * w + 2 + d, s.top + 2 + d, s.left + (k + 1) * w + 2 - d, s.bottom - 2 - d};
}

// Six nested one-pixel frames inside the control, line 1 outermost.
void D_HalvardProperties::Frames(CDC& dc, int id, const BYTE* colours) const {
    const RECT r = ItemRect(id);
    for (int i = 0; i < 6; ++i) {
        const BYTE* c = colours + 3 * i;
        const COLORREF colour = RGB(c[0], c[1], c[2]);
        // Equal colours for both edges turn the 3D rectangle into a plain frame. On a control 40
        // wide, line index 0 runs from 2 to 38 and index 5 from 7 to 33.
        dc.Draw3dRect(RECT{r.left + i + 2, r.top + i + 2, r.right - i - 2, r.bottom - i - 2}, colour, colour);
    }
}

void D_HalvardProperties::OnPaint() {
    CPaintDC dc(this);
    // 1.
    if (m_Border) {
        // With the border off both the preview and the eight scheme samples are left out, which is
        // why OnBorder erases the background.
        Frames(dc, kPreview, m_Block + 6);
        for (int j = 0; j < 8; ++j)
            Frames(dc, kFirstSchemeFrame + j, kSchemes[j]);
    }
    // 2.
    if (m_Date > kBorderDate) {
        const RECT box = ItemRect(kMouseButtons);
        CBitmap& picture = m_Mouse[IsDlgButtonChecked(kMouseButtons) ? 1 : 0];
        CDC memory;
        memory.CreateCompatibleDC(&dc);
        memory.SelectObject(&picture);
        // The 32 x 32 picture stands 20 pixels right of the box, centred on its height: a box from
        // 100 to 116 puts its top at 108 - 16 = 92.
        dc.BitBlt(box.right + 20, (box.top + box.bottom) / 2 - 16, 32, 32, &memory, 0, 0);
        memory.DeleteDC();
    }
    // 3.
    dc.FillSolidRect(ItemRect(kPopupSwatch), RGB(m_Block[0], m_Block[1], m_Block[2]));
    // 4.
    if (G_ProductMode == 1 || G_ProductMode == 2) {
        for (int k = 0; k < 8; ++k) {
            RECT segment = SelectionRect(k, false);
            dc.FillSolidRect(segment, PaletteColour(k));
        }
        // Drawn after the fills, which would cover it; the outer and inner frames together make a
        // mark two pixels thick.
        dc.Draw3dRect(SelectionRect(m_Selected, false), kSelection, kSelection);
        dc.Draw3dRect(SelectionRect(m_Selected, true), kSelection, kSelection);
        dc.FillSolidRect(ItemRect(kOnSwatch), PaletteColour(m_OnIndex));
        dc.FillSolidRect(ItemRect(kOffSwatch), PaletteColour(m_OffIndex));
    }
}

void D_HalvardProperties::OnLButtonDown(UINT, CPoint point) {
    const RECT s = ItemRect(kStrip);
    const bool inside = point.x > s.left && point.x < s.right && point.y > s.top && point.y < s.bottom;
    // Clicks on the strip's edge or outside it, and all clicks in other product modes, go on to
    // the default handling.
    if (!inside || !(G_ProductMode == 1 || G_ProductMode == 2)) {
        Default();
        return;
    }
    // Divides by an exact eighth of the width, not the truncated one: on a strip 162 wide, x = 161
    // gives 161 / 20.25 = 7.95, segment 7. The clamp holds the result within the palette.
    const int k = std::clamp(static_cast<int>((point.x - s.left) / ((s.right - s.left) * 0.125)), 0, 7);
    m_Selected = m_Picked = k;
    (m_Edited == 0 ? m_OnIndex : m_OffIndex) = k;
    InvalidateRect(&s, FALSE);
    // The On and Off swatches lie in controls of their own, so repainting the strip alone would
    // leave the old colour there.
    Invalidate(TRUE);
}
