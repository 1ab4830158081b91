// The meter window's schematic: meter bars, label strip, analog caption, identification and frame.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/analog_meter_wnd.h"
#include "moduledb/image_geometry.h"
#include "moduledb/tables/name_tables.h"

namespace {

// Draws a still picture of the meters from the records: background, label strip, bars, captions
// and, last, the frame on top. Paint works in client coordinates, with WindowInClient supplying
// the whole window's rectangle, and scales meter positions from output pixels to the window's
// width. PaintIdentification relies on the font that Paint has selected, while PaintFrame also
// serves the non-client handler with a rectangle starting at 0, 0.
COLORREF Colour(const BYTE c[3]) {
    return RGB(c[0], c[1], c[2]);
}

} // namespace

// The short-lived CPaintDC just validates the window. The drawing goes through Paint's own client
// DC, so Paint can also be called outside WM_PAINT, as OnNcPaint does.
void W_MeterCanvasWnd::OnPaint() {
    { CPaintDC validate(this); }
    m_Owner.Paint();
}

RECT W_AnalogMeterWnd::WindowInClient() const {
    RECT wr{};
    m_Wnd.GetWindowRect(&wr);
    POINT origin{0, 0}, corner{wr.left, wr.top};
    m_Wnd.ClientToScreen(&origin);
    if (m_pParent) m_pParent->ClientToScreen(&corner);
    const int fx = origin.x - corner.x, fy = origin.y - corner.y;
    return RECT{-fx, -fy, wr.right - wr.left - fx, wr.bottom - wr.top - fy};
}

void W_AnalogMeterWnd::Paint() {
    if (!m_Wnd.GetSafeHwnd()) return;
    CClientDC clientDC(&m_Wnd);
    CDC& dc = clientDC;
    // The window's rectangle in client coordinates: the frame lies at negative offsets.
    const RECT rc = WindowInClient();
    const teq::tlabel& lab = Label();
    const teq::tmeter& m0 = Meter(0);
    const int th = G_WindowTextHeightTable[std::clamp(FontSize(), 0, 4)];
    LOGFONT lf = m_LabelFontDesc;
    lf.lfHeight = th;
    CFont labelFont;
    labelFont.CreateFontIndirect(&lf);
    CFont* previous = dc.SelectObject(&labelFont);

    RECT inner{rc.left + 6, rc.top + 6, rc.right, LabelShown() ? rc.bottom - th - 3 : rc.bottom};
    dc.FillSolidRect(inner, RGB(0, 0, 0));
    const int barBottom = LabelShown() ? rc.bottom - th - 14 - rc.top : rc.bottom - rc.top - 6;
    dc.SetTextColor(Colour(lab.FC));
    dc.SetBkColor(Colour(lab.BC));
    dc.SetBkMode(OPAQUE);

    if (LabelShown()) {
        RECT strip{rc.left + 6, rc.bottom - th - 8, rc.right, rc.bottom};
        dc.FillSolidRect(strip, Colour(lab.BC));
        // The text may fill its array without a terminating zero, so the length is bounded by the
        // array size.
        m_Text.assign(lab.text, strnlen(lab.text, sizeof lab.text));
        const int width = dc.GetTextExtent(m_Text).cx;
        // Text too wide for the strip is left-aligned, so that its beginning stays readable.
        const UINT align = width <= strip.right - strip.left ? DT_CENTER : DT_LEFT;
        dc.DrawText(m_Text, &strip, align | DT_SINGLELINE | DT_NOPREFIX);
    }

    const int innerWidth = inner.right - inner.left;
    const int d = NewLayout() ? lab.W - 6 : int(lab.W);
    // Restores the distance from the label's left edge to meter 0 that RescaleNew puts between
    // them: 16 for the left scale plus 4.
    const int offset = ((lab.control & 0x04) ? 16 : 0) + (NewLayout() ? 4 : 0);
    const int top = NewLayout() ? 8 : 3, bottom = NewLayout() ? barBottom - 3 : barBottom;
    int previousRight = -1;
    // The test on d keeps the divisions below from dividing by zero.
    for (int i = 0; i < MeterCount() && d > 0; ++i) {
        const teq::tmeter& m = Meter(i);
        if (!(m.control & 0x80)) continue;
        const int left = offset + m.X - m0.X, right = left + m.W;
        // Output pixels become client pixels: with innerWidth 200 and d 100, a meter at 10 with a
        // width of 8 runs from 20 + 3 = 23 to 36 + 3 = 39.
        int x0 = static_cast<int>(double(innerWidth) * left / d + 0.5) + 3;
        const int x1 = static_cast<int>(double(innerWidth) * right / d + 0.5) + 3;
        // Leaves one pixel between bars that would otherwise touch.
        if (x0 == previousRight) ++x0;
        previousRight = x1;
        const int h = bottom - top;
        if ((m.control & 7) == kMeterBar) {
            // Green fills the bar first, then red covers the top quarter and yellow the next. With
            // top 8 and h 160, red spans 8 to 48 and yellow 48 to 88.
            dc.FillSolidRect(RECT{x0, top, x1, bottom}, RGB(0, 255, 0));
            dc.FillSolidRect(RECT{x0, top, x1, top + h / 4}, RGB(255, 0, 0));
            dc.FillSolidRect(RECT{x0, top + h / 4, x1, top + h / 2}, RGB(255, 255, 0));
        } else if ((m.control & 7) == kMeterPhase) {
            dc.FillSolidRect(RECT{x0, top, x1, bottom}, RGB(0, 200, 0));
            const int mid = top + h / 2;
            dc.FillSolidRect(RECT{x0, mid - 1, x1, mid + 1}, RGB(255, 0, 0));
        }
    }

    // labelFont is destroyed before the DC when Paint returns, so it must not stay selected.
    dc.SelectObject(previous);
    dc.SelectObject(&m_IDFont);
    dc.SetTextColor(RGB(255, 255, 255));
    if (NewLayout() && AnalogMeter0()) {
        dc.SetBkColor(RGB(255, 0, 0));
        const SIZE s = dc.GetTextExtent(" Analog Meter ");
        dc.TextOut((innerWidth - s.cx) / 2 + 3, (barBottom - s.cy) / 2 + 6, " Analog Meter ");
    }
    PaintIdentification(dc, rc);
    PaintFrame(dc, rc); // the insets inside the client area; the rest goes with the frame
    dc.SelectObject(previous);
}

void W_AnalogMeterWnd::PaintIdentification(CDC& dc, const RECT& rc) {
    int dx = 0, dy = 0;
    if (G_LeftOffset == 8 && G_OSMajorVersion == 6)
        dx = 4, dy = 6;
    else if (G_OSMajorVersion == 5 && G_TopOffset > 42)
        dy = 6;
    char text[48];
    std::snprintf(text, sizeof text, "ID:%d, #%d, #%d", m_nID + 1, m_nSid + 1, m_nIndex + 1);
    dc.SetBkColor(RGB(60, 60, 255));
    const SIZE s = dc.GetTextExtent(text);
    // A window too narrow for the line gets the text as a column of seven pieces, 12 pixels apart,
    // from y = 3 to y = 75. The dx and dy shifts apply to the single line alone.
    if (rc.right - rc.left < s.cx + 6) {
        const std::string column[7] = {"I",
                                       "D",
                                       std::to_string(m_nID + 1),
                                       "#",
                                       std::to_string(m_nSid + 1),
                                       "#",
                                       std::to_string(m_nIndex + 1)};
        for (int i = 0; i < 7; ++i)
            dc.TextOut(3, 3 + 12 * i, column[i]);
    } else {
        dc.TextOut(3 + dx, 3 + dy, text);
    }
}

// Draws one-pixel rings from the outside inwards, white when selected and yellow otherwise. Three
// rings are drawn in every case; with G_LeftOffset at 8 and a width above 6, three more follow and
// then two black ones that set the frame off from the content.
void W_AnalogMeterWnd::PaintFrame(CDC& dc, const RECT& rc) {
    const COLORREF colour = m_bSelected ? RGB(255, 255, 255) : RGB(255, 255, 0);
    CBrush brush(colour), black(RGB(0, 0, 0));
    auto frame = [&](int inset, CBrush* b) {
        dc.FrameRect(RECT{rc.left + inset, rc.top + inset, rc.right - inset, rc.bottom - inset}, b);
    };
    for (int inset = 0; inset <= 2; ++inset)
        frame(inset, &brush);
    if (G_LeftOffset == 8 && rc.right - rc.left > 6) {
        for (int inset = 3; inset <= 5; ++inset)
            frame(inset, &brush);
        frame(6, &black);
        frame(7, &black);
    }
}
