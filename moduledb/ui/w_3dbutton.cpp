// The owner-drawn 3D colour button.
#include "w_3dbutton.h"

#include <algorithm>

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace {

// Families 15 and 16 and the type codes 17 and 18 preview colours 1 to count - 1; every other
// module previews colours 0 to 2.
bool PreviewsFromColourOne() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (link < 0 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return false; // no current module
    const int type = G_Module[link][id].I_Style;
    // Dropping bit 7 puts types 15 and 143 in the same family. Codes 17 and 18 are compared in
    // full, so 145 does not match.
    const int family = type & 0x7F;
    return family == 15 || family == 16 || type == 17 || type == 18;
}

} // namespace

W_3DButton::W_3DButton()
    : m_clrFace(GetSysColor(COLOR_BTNFACE)), m_clrGrey(GetSysColor(COLOR_GRAYTEXT)),
      m_clrLight(GetSysColor(COLOR_3DLIGHT)), m_clrHighlight(GetSysColor(COLOR_BTNHIGHLIGHT)),
      m_clrShadow(GetSysColor(COLOR_BTNSHADOW)), m_clrDarkShadow(GetSysColor(COLOR_3DDKSHADOW)) {}

W_3DButton::~W_3DButton() {
    // Destroys the window while this class's part of the object still exists.
    DestroyWindow();
}

const MessageMap* W_3DButton::GetMessageMap() const {
    // Built on the first call and shared by all buttons; it links to the map of CButton for
    // messages not listed here.
    static const MessageMap map{CButton::GetMessageMap(), {OnMessage<WM_CREATE, &W_3DButton::OnCreate>()}};
    return &map;
}

int W_3DButton::OnCreate(LPCREATESTRUCT) {
    if (!GetSafeHwnd()) return -1;
    // Creation zeroes the colours but keeps the count, so colours must be set after the window
    // exists.
    for (auto& c : m_Colors)
        c = 0;
    return 0;
}

void W_3DButton::SetColors(int count, const COLORREF* colours) {
    // The count is narrowed to a signed byte and stored before clamping, so GetColorCount can
    // return more than six. A null colour pointer changes only the count.
    m_nColorCount = static_cast<signed char>(count);
    const int n = std::clamp(m_nColorCount, 0, 6);
    for (int i = 0; i < n && colours; ++i)
        m_Colors[i] = colours[i];
    if (GetSafeHwnd()) RedrawWindow(RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
}

void W_3DButton::Line(CDC* dc, int x1, int y1, int x2, int y2, COLORREF colour) {
    CPen pen(PS_SOLID, 1, colour);
    // The old pen is selected back before the local pen is destroyed, since a pen must not be
    // deleted while the context uses it.
    CPen* old = dc->SelectObject(&pen);
    dc->MoveTo(x1, y1);
    dc->LineTo(x2, y2);
    dc->SelectObject(old);
}

// A one-pixel frame just inside r: top, left, bottom, then right one pixel longer.
void W_3DButton::Frame(CDC* dc, const RECT& r, COLORREF colour) {
    // LineTo leaves out its end point. For a 10 x 10 rectangle at 0,0 the top, left and bottom
    // lines each cover pixels 0 to 8, and the longer right line covers 0 to 9, which fills the
    // last corner.
    Line(dc, r.left, r.top, r.right - 1, r.top, colour);
    Line(dc, r.left, r.top, r.left, r.bottom - 1, colour);
    Line(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, colour);
    Line(dc, r.right - 1, r.top, r.right - 1, r.bottom, colour);
}

// Paints from back to front: background, colour frames, 3D edge, focus rectangle. The edge
// overlies the outermost frames; in the idle state it covers two pixels, so the frame of colour 2
// is the first one left visible.
void W_3DButton::DrawItem(LPDRAWITEMSTRUCT item) {
    CDC* dc = item->pDC;
    if (!dc) return;
    RECT r = item->rcItem;
    const UINT state = item->itemState;

    CBrush brush((state & ODS_DISABLED) ? m_clrGrey : m_clrFace);
    dc->FillRect(r, &brush);
    if (!(state & ODS_DISABLED)) {
        int first = 0, last = 2;
        // Six colours give frames 1 to 5; a count of 1 gives an empty range and no frame.
        if (PreviewsFromColourOne()) first = 1, last = std::min(m_nColorCount, 6) - 1;
        for (int k = first; k <= last; ++k)
            Frame(dc, {r.left + k, r.top + k, r.right - k, r.bottom - k}, m_Colors[k]);
    }

    // A bit set: 1 is the sunken edge, 2 the raised edge, 4 an extra black frame around it. Being
    // pressed takes precedence over focus, and 6 combines black and raised.
    const int edge = (state & ODS_SELECTED) ? 1 : (state & (ODS_FOCUS | ODS_DEFAULT)) ? 6 : 2;
    auto shrink = [&r] { r = {r.left + 1, r.top + 1, r.right - 1, r.bottom - 1}; };
    if (edge & 4) {
        Frame(dc, r, RGB(0, 0, 0));
        shrink();
    }
    if (edge & 2) {
        Line(dc, r.left, r.top, r.right - 1, r.top, m_clrHighlight);
        Line(dc, r.left, r.top, r.left, r.bottom - 1, m_clrHighlight);
        Line(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, m_clrDarkShadow);
        Line(dc, r.right - 1, r.top, r.right - 1, r.bottom, m_clrDarkShadow);
        shrink();
        Line(dc, r.left, r.top, r.right - 1, r.top, m_clrLight);
        Line(dc, r.left, r.top, r.left, r.bottom - 1, m_clrLight);
        Line(dc, r.left, r.bottom - 1, r.right - 1, r.bottom - 1, m_clrShadow);
        Line(dc, r.right - 1, r.top, r.right - 1, r.bottom, m_clrShadow);
    }
    if (edge & 1) {
        Frame(dc, r, m_clrDarkShadow);
        shrink();
        Frame(dc, r, m_clrShadow);
    }
    if (state & ODS_FOCUS) {
        // Uses the original item rectangle, because r may have been shrunk by the edge steps.
        const RECT& i = item->rcItem;
        dc->DrawFocusRect({i.left + 2, i.top + 2, i.right - 3, i.bottom - 3});
    }
}
