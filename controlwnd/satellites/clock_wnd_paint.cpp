// Painting of the clock window on its window DC: clock text, identity, label band and frame rings.
#include <QPainter>

#include <algorithm>
#include <cstdio>

#include "controlwnd/clock_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/name_tables.h"
#include "platform/tagwright.h"

namespace {

// Draws the whole clock window through one routine, Paint, whose coordinates start at the window's
// outer corner and not at the client area. OnPaint runs it twice, once on the client context with
// a shifted origin and once on the window context for the frame. Paint goes from back to front:
// background, clock or logo text, identity, optional label band, then the rings, which therefore
// cover anything drawn at the edge.
constexpr COLORREF kBackground = RGB(240, 240, 240);

COLORREF Colour(const BYTE* rgb) {
    return RGB(rgb[0], rgb[1], rgb[2]);
}

LOGFONT Arial(int height) {
    LOGFONT lf;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    lf.lfHeight = height;
    return lf;
}

} // namespace

// Measures with a temporary font of the label's size; the index is clamped to the five table
// heights. The old font is selected back before the temporary one is destroyed.
int W_ClockWnd::LabelTextWidth(const std::string& text, int sizeIndex) {
    CFont font;
    const LOGFONT lf = Arial(G_WindowTextHeightTable[std::clamp(sizeIndex, 0, 4)]);
    font.CreateFontIndirect(&lf);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&font);
    const SIZE s = dc.GetTextExtent(text);
    dc.SelectObject(old);
    return s.cx;
}

void W_ClockWnd::OnPaint() {
    // The same picture in the client area and, through the window DC, on the frame.
    CPaintDC dc(this);
    RECT win;
    GetWindowRect(&win);
    POINT origin{0, 0};
    ClientToScreen(&origin);
    // Moves the origin from the client corner to the window corner: with the window at x 100 and
    // its client area at 108, the shift is -8.
    if (QPainter* p = dc.GetPainter()) p->translate(win.left - origin.x, win.top - origin.y);
    Paint(dc);
    CWindowDC frame(this);
    Paint(frame);
}

void W_ClockWnd::OnNcPaint() {
    Invalidate(FALSE);
    RECT r;
    GetWindowRect(&r);
    // A window this low may have no client rows left to cause an OnPaint, so it is painted here
    // directly.
    if (r.bottom - r.top <= 6) {
        CWindowDC dc(this);
        Paint(dc);
    }
}

void W_ClockWnd::Paint(CDC& dc) {
    const tclock& c = Clock();
    // 1.
    RECT win;
    GetWindowRect(&win);
    const RECT r{0, 0, win.right - win.left, win.bottom - win.top};
    const int x = G_LeftOffset == 8 ? 4 : 0, y = G_LeftOffset == 8 ? 6 : 0;
    const int extra = Capable() ? 0 : 3;
    const bool band = LabelOn() && !IsLogo();
    const int fontHeight = LabelFontHeight();
    dc.FillSolidRect(r, kBackground); // the whole window, frame included
    // 2. The clock text.
    RECT area{r.left + 4, r.top + 4, r.right, r.bottom - (band ? fontHeight + 10 : 0)};
    CFont clockFont;
    const LOGFONT clf = Arial(-14);
    clockFont.CreateFontIndirect(&clf);
    CFont* old = dc.SelectObject(&clockFont);
    dc.SetTextColor(Colour(c.ClockFontColor));
    dc.SetBkColor(Colour(c.ClockBackColor));
    dc.DrawText(IsLogo() && Capable() ? " LOGO" : " HH:MM:SS", &area,
                DT_SINGLELINE | DT_CENTER | DT_VCENTER | DT_NOPREFIX);
    // 3. The identity.
    dc.SetTextColor(0xDC5050);
    dc.SetBkColor(0x500A0A);
    char id[32];
    if (Module().I_Style == 16)
        std::snprintf(id, sizeof id, "ID:%d Sid:%d", m_nID + 1, m_nIndex + 1);
    else
        std::snprintf(id, sizeof id, "ID:%d", m_nID + 1);
    dc.TextOut(x + 4, y + 4, id);
    // 4. The label band.
    if (band) {
        RECT b{r.left + 4, std::max(0, r.bottom + extra - fontHeight - 10), r.right + x, r.bottom + extra};
        // Created on first use and then kept, so a change to m_LabelFont shows up after this
        // pointer has been reset.
        if (!m_pLabelCFont) {
            m_pLabelCFont = std::make_unique<CFont>();
            m_pLabelCFont->CreateFontIndirect(&m_LabelFont);
        }
        dc.SelectObject(m_pLabelCFont.get());
        dc.SetTextColor(Colour(c.ClockLabelFore));
        dc.SetBkColor(Colour(c.ClockLabelBack));
        dc.FillSolidRect(b, Colour(c.ClockLabelBack));
        const int bw = b.right - b.left;
        if (IsBmpLabel() && Bios() > 0x20060101u) {
            const std::u16string text = WideText();
            JRP_SetLabelName(text.c_str(), static_cast<int>(text.size()), 0);
            int fit = 0;
            SIZE size{0, 0};
            dc.GetTextExtentExPoint(text, bw, &fit, nullptr, &size);
            // Centres the text, or starts at the left edge when it is too wide: in a band of 100,
            // a width of 60 starts at 20 and one of 130 at 0.
            dc.TextOut(b.left + std::max(0, (bw - static_cast<int>(size.cx)) / 2), b.top, text);
        } else {
            const std::string text = AnsiText();
            // Text wider than the band is left-aligned so that its beginning stays visible.
            const UINT align = LabelTextWidth(text, LabelSize()) > bw ? DT_LEFT : DT_CENTER;
            dc.DrawText(text, &b, align | DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        }
    }
    // clockFont is destroyed on return, so it must not remain selected in the context.
    dc.SelectObject(old);
    // 5. The frame rings.
    const int rings = G_LeftOffset == 8 ? 8 : 3;
    for (int i = 0; i < rings; ++i) {
        const RECT ring{r.left + i, r.top + i, r.right - i, r.bottom - i};
        dc.Draw3dRect(ring, m_RingColour[i], m_RingColour[i]);
    }
}
