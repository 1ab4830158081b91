// The Setting Router Source OSD dialog's editing: the four lines, the grid, the colours, the size and
// the preview.
#include <algorithm>

#include "imagewnd/paint/image_colours.h"
#include "moduledb/tables/globals.h"
#include "osd/router_source_osd.h"
#include "osd/setting_osd_tables.h"

namespace {

// Both limits count characters: 25 in one line, 39 over the four lines together. OnChangeLine
// applies them before it looks at the width in pixels.
constexpr std::size_t kLongestLine = 25;
constexpr std::size_t kMostCharacters = 39;

constexpr int kEdits[4] = {D_RouterSourceOSD::IDC_LINE1, D_RouterSourceOSD::IDC_LINE2,
                           D_RouterSourceOSD::IDC_LINE3, D_RouterSourceOSD::IDC_LINE4};

} // namespace

// Takes space to 'z' and '~'; '{', '|', '}' and everything from 0x7F up are refused.
bool D_RouterSourceOSD::IsRouterOSDChar(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= 0x21 && u <= 0x7A) || u == '~';
}

// Adds the width of one space as a margin and measures in whatever font the preview DC holds at
// that moment.
int D_RouterSourceOSD::LineWidth(const std::string& text) {
    return int(m_PreviewDC.GetTextExtent(" ").cx + m_PreviewDC.GetTextExtent(text).cx);
}

// Line k cut to `length` and put back, the caret at its end. The edit reports the change again.
void D_RouterSourceOSD::PutBack(int k, std::size_t length) {
    m_Lines[k].resize(std::min(m_Lines[k].size(), length));
    // A copy, because the change reported from inside SetDlgItemText runs OnChangeLine, which
    // rewrites m_Lines[k].
    const std::string text = m_Lines[k];
    SetDlgItemText(kEdits[k], text);
    if (CEdit* e = FindControl<CEdit>(kEdits[k])) e->SetSel(int(text.size()), int(text.size()));
}

// One rule at a time; a line put back is checked again by its own change, shorter each time.
void D_RouterSourceOSD::OnChangeLine(int k) {
    std::string& line = m_Lines[k];
    line = GetDlgItemText(kEdits[k]);
    if (line.empty()) return;
    if (!IsRouterOSDChar(line.back())) {
        PutBack(k, line.size() - 1);
    } else {
        if (line.size() > kLongestLine) PutBack(k, kLongestLine);
        // line refers to m_Lines[k], so a cut made just above already counts here. With 30
        // characters in the other lines and 12 in this one the total is 42, and this line is cut
        // to 39 - 30 = 9.
        const std::size_t others =
            m_Lines[0].size() + m_Lines[1].size() + m_Lines[2].size() + m_Lines[3].size() - line.size();
        if (others + line.size() > kMostCharacters)
            PutBack(k, others >= kMostCharacters ? 0 : kMostCharacters - others);
        // The width can be measured only once the preview DC is made. One character goes at a
        // time, and the repeated change brings the check back until the line fits.
        if (!line.empty() && m_PreviewMade && LineWidth(line) > kPreviewWidth) PutBack(k, line.size() - 1);
    }
    ShowCount();
    InvalidateRect(&m_PreviewRect, FALSE);
}

void D_RouterSourceOSD::OnLButtonDown(UINT, CPoint point) {
    const RECT grid = ControlRect(IDC_GRID);
    if (Enabled() && point.x > grid.left && point.x < grid.right && point.y > grid.top &&
        point.y < grid.bottom) {
        // The strict bounds above keep column and row in 0 to 9. In a grid 200 wide, a click 199
        // from the left gives 199 / 20 = 9.95, so column 9.
        m_Column = int((point.x - grid.left) / ((grid.right - grid.left) * 0.1));
        m_Row = int((point.y - grid.top) / ((grid.bottom - grid.top) * 0.1));
        PlaceCell();
    }
    Default();
}

void D_RouterSourceOSD::RedrawColour(int swatch) {
    const RECT s = ControlRect(swatch);
    InvalidateRect(&s, FALSE);
    InvalidateRect(&m_PreviewRect, FALSE);
}

void D_RouterSourceOSD::OnBackGroundColor() {
    D_OSDBackGroundColor picker(this, m_Source, kRouterSourceOSDOwner);
    picker.DoModal();
    RedrawColour(IDC_BACK_SWATCH);
}

void D_RouterSourceOSD::OnFontColor() {
    D_OSDFontColor picker(this, m_Source, kRouterSourceOSDOwner);
    picker.DoModal();
    RedrawColour(IDC_FONT_SWATCH);
}

void D_RouterSourceOSD::OnSelchangeSize() {
    // List entry 0 is size code 2. With nothing selected GetCurSel gives -1, which counts as entry
    // 0.
    const int code = std::max(0, m_SizeList.GetCurSel()) + 2;
    Module().RouterOSDSize[m_Source] = code;
    MakeFont(code);
    for (int k = 0; k < 4; ++k) {
        m_Lines[k] = GetDlgItemText(kEdits[k]);
        std::string& line = m_Lines[k];
        if (line.empty() || LineWidth(line) <= kPreviewWidth) continue;
        // A line that fitted the old font may be too wide in the new one. It is shortened here
        // first, so PutBack cuts nothing more and only writes the edit.
        while (!line.empty() && LineWidth(line) > kPreviewWidth)
            line.pop_back();
        PutBack(k, line.size());
    }
    InvalidateRect(&m_PreviewRect, FALSE);
}

void D_RouterSourceOSD::OnPaint() {
    CPaintDC dc(this);
    // The CPaintDC has to be made before this return: its constructor validates the window, and
    // without that WM_PAINT would keep coming.
    if (!Enabled() || !m_PreviewMade) return;
    const COLORREF back = BoxPaletteColour(m_BackColor), fore = BoxPaletteColour(m_FontColor);
    const int w = m_PreviewRect.right - m_PreviewRect.left, h = m_PreviewRect.bottom - m_PreviewRect.top;
    // 1.
    dc.FillSolidRect(ControlRect(IDC_BACK_SWATCH), back);
    m_PreviewDC.FillSolidRect(0, 0, w, h, back);
    dc.FillSolidRect(ControlRect(IDC_FONT_SWATCH), fore);
    // 2. Empty lines take no room.
    m_PreviewDC.SetBkColor(back);
    m_PreviewDC.SetTextColor(fore);
    m_PreviewDC.SelectObject(&m_Font);
    const int step = std::max(0, m_SizeList.GetCurSel()) + 2 + 15;
    int y = 0;
    for (const std::string& line : m_Lines) {
        if (line.empty()) continue;
        m_PreviewDC.TextOut(3, y, line);
        y += step;
    }
    // 3.
    dc.BitBlt(m_PreviewRect.left, m_PreviewRect.top, w, h, &m_PreviewDC, 0, 0, SRCCOPY);
    // 4. The cell, inside the grid.
    const RECT grid = ControlRect(IDC_GRID);
    RECT cell = m_CellRect;
    cell.right = std::min(cell.right, grid.right);
    cell.bottom = std::min(cell.bottom, grid.bottom);
    dc.Draw3dRect(cell, RGB(0, 0, 0), RGB(0, 0, 0));
}
