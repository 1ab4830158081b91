// The OSD colour pickers: the painted grid, the filter cells, the selection frames and what OK and
// Cancel write back to the owner.
#include "output/osd_colour_pickers.h"

#include <algorithm>

#include "imagewnd/paint/image_colours.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/dc.h"
#include "platform/ddx.h"

namespace {

constexpr COLORREF kBlack = RGB(0, 0, 0), kWhite = RGB(255, 255, 255), kYellow = RGB(255, 255, 0);

int Width(const RECT& r) {
    return r.right - r.left;
}
int Height(const RECT& r) {
    return r.bottom - r.top;
}

} // namespace

// The owner is kept in one of two pointers, chosen by kind, and the other is not set here. The
// cast gives null when the owner is no OSDColourOwner, so later uses test the pointer. The member
// pointer names the owner's field that the picker reads and writes.
D_OSDColourPicker::D_OSDColourPicker(UINT templateId, CWnd* owner, int index, int kind,
                                     int OSDColourOwner::*member, bool filter)
    : CDialog(templateId, owner), m_Member(member), m_nIndex(index), m_nKind(kind), m_bFilter(filter) {
    auto* colours = dynamic_cast<OSDColourOwner*>(owner);
    (kind == kRouterSourceOSDOwner ? m_pRouterSource : m_pSettingOSD) = colours;
}

const MessageMap* D_OSDColourPicker::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_LBUTTONDOWN, &D_OSDColourPicker::OnLButtonDown>(),
                                    OnMessage<WM_PAINT, &D_OSDColourPicker::OnPaint>(),
                                }};
    return &map;
}

// Gives the control's rectangle in the dialog's client coordinates. Without the control it stays
// all zero, which the strict comparisons in OnLButtonDown can never match.
RECT D_OSDColourPicker::StaticRect(UINT id) const {
    RECT r{};
    if (CWnd* item = GetDlgItem(int(id))) {
        item->GetWindowRect(&r);
        ScreenToClient(&r);
    }
    return r;
}

// Cells are numbered row by row from the top left. The integer division drops remainder pixels, so
// a strip at the right and bottom of the control can stay unpainted.
RECT D_OSDColourPicker::GridCell(int index) const {
    const RECT s = StaticRect(IDC_GRID);
    const int cw = Width(s) / kColumns, ch = Height(s) / kRows;
    const int left = s.left + cw * (index % kColumns) + 1, top = s.top + ch * (index / kColumns);
    return RECT{left, top, left + cw, top + ch};
}

RECT D_OSDColourPicker::FilterCell(int k) const {
    const RECT s = StaticRect(IDC_FILTER);
    const int cw = Width(s) / kFilterCells;
    const int left = s.left + cw * k + 1;
    return RECT{left, s.top, left + cw, s.bottom};
}

// Finds the field to write, or null when the router source or image is not switched on or the
// owner had the wrong type. The index range is tested before the arrays are read.
int* D_OSDColourPicker::OwnerColour() const {
    const tmodule& m = G_Module[G_V.G_nCom][G_V.G_nID];
    if (m_nKind == kRouterSourceOSDOwner) {
        const bool on = m_nIndex >= 0 && m_nIndex < 10 && m.B_RouterOSDExtra[m_nIndex] == 1;
        return on && m_pRouterSource ? &(m_pRouterSource->*m_Member) : nullptr;
    }
    const bool on = m_nIndex >= 0 && m_nIndex < kImagesPerOutput && (m.B_Image[0][m_nIndex].I_Flags & 1);
    return on && m_pSettingOSD ? &(m_pSettingOSD->*m_Member) : nullptr;
}

BOOL D_OSDColourPicker::OnInitDialog() {
    CDialog::OnInitDialog();
    m_ShowGrid = m_ShowFilter = 0;
    const OSDColourOwner* owner = m_nKind == kRouterSourceOSDOwner ? m_pRouterSource : m_pSettingOSD;
    // The opening index is kept apart from the current one because OnCancel writes it back.
    m_OpeningIndex = m_CurrentIndex = owner ? owner->*m_Member : 0;
    // An index that names no cell of this picker shows no selection.
    if (m_bFilter && m_CurrentIndex >= kFilterFirst && m_CurrentIndex < kFilterFirst + kFilterCells)
        SelectFilter(m_CurrentIndex - kFilterFirst);
    else if (m_CurrentIndex >= 0 && m_CurrentIndex < kGridColours)
        SelectGrid(m_CurrentIndex % kColumns, m_CurrentIndex / kColumns);
    Invalidate();
    return TRUE;
}

// Both kinds of selection share m_Selection, so the two flags must stay exclusive. The frame is
// kept 3 pixels inside the strip: with a strip from 0 to 90 and cells 30 wide, cell 0 gives 3 to
// 31, cell 1 gives 30 to 61 and cell 2 gives 60 to 87.
void D_OSDColourPicker::SelectFilter(int k) {
    const RECT s = StaticRect(IDC_FILTER);
    RECT r{s.left + Width(s) / kFilterCells * k, s.top + 3, 0, s.bottom - 3};
    r.right = r.left + Width(s) / kFilterCells + 1;
    if (r.left <= s.left + 3) r.left = s.left + 3;
    if (r.right >= s.right - 3) r.right = s.right - 3;
    m_Selection = r;
    m_ShowFilter = 1;
    m_ShowGrid = 0;
}

void D_OSDColourPicker::OnPaint() {
    CPaintDC dc(this);
    for (int k = 0; k < kGridColours; ++k) {
        CBrush brush(BoxPaletteColour(k));
        dc.FillRect(GridCell(k), &brush);
        brush.DeleteObject();
    }
    // The frame is drawn after all cells, otherwise a neighbouring fill would cover part of it.
    if (m_ShowGrid) {
        const COLORREF frame = m_CurrentIndex == kGridColours - 1 ? kBlack : kWhite;
        dc.Draw3dRect(m_Selection, frame, frame);
    }
    if (!m_bFilter) return;
    for (int k = 0; k < kFilterCells; ++k) {
        CBrush brush(BoxPaletteColour(kFilterFirst + k));
        dc.FillRect(FilterCell(k), &brush);
        brush.DeleteObject();
    }
    if (m_ShowFilter) dc.Draw3dRect(m_Selection, kYellow, kYellow);
}

void D_OSDColourPicker::OnLButtonDown(UINT, CPoint point) {
    const RECT g = StaticRect(IDC_GRID);
    // The strict limits keep the column within 0 to 7 and also rule out an empty rectangle before
    // its width is used as a divisor.
    if (g.left < point.x && point.x < g.right && g.top < point.y && point.y < g.bottom) {
        // The factors stand for eight columns and five rows and must agree with kColumns and
        // kRows. In a grid 160 wide, a click 45 pixels in gives 45 / 20 = 2.25, so column 2.
        const int column = int((point.x - g.left) / (Width(g) * 0.125));
        const int row = int(float(point.y - g.top) / (float(Height(g)) * 0.2f));
        m_CurrentIndex = column + kColumns * row;
        SelectGrid(column, row);
        Invalidate();
    }
    if (!m_bFilter) return;
    const RECT f = StaticRect(IDC_FILTER);
    if (f.left < point.x && point.x < f.right && f.top < point.y && point.y < f.bottom) {
        // The strip is split into thirds, so k is 0 to 2 and must agree with kFilterCells.
        const int k = int(float(point.x - f.left) / (float(Width(f)) * 0.33333334f));
        m_CurrentIndex = kFilterFirst + k;
        SelectFilter(k);
        Invalidate();
    }
}

// The owner's switch is tested again at closing, so nothing is written if the image or source has
// gone off meanwhile.
void D_OSDColourPicker::OnOK() {
    if (int* colour = OwnerColour()) *colour = m_CurrentIndex;
    CDialog::OnOK();
}

void D_OSDColourPicker::OnCancel() {
    if (int* colour = OwnerColour()) *colour = m_OpeningIndex;
    CDialog::OnCancel();
}

D_OSDFontColor::D_OSDFontColor(CWnd* owner, int index, int kind)
    : D_OSDColourPicker(IDD, owner, index, kind, &OSDColourOwner::m_FontColor, false) {}

void D_OSDFontColor::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRID, m_Grid);
}

// Frames exactly the painted cell, including the one-pixel shift of GridCell.
void D_OSDFontColor::SelectGrid(int column, int row) {
    m_Selection = GridCell(column + kColumns * row);
    m_ShowGrid = 1;
    m_ShowFilter = 0;
}

D_OSDBackGroundColor::D_OSDBackGroundColor(CWnd* owner, int index, int kind)
    : D_OSDColourPicker(IDD, owner, index, kind, &OSDColourOwner::m_BackColor, true) {}

// Computes its own frame, one pixel wider than a cell and cut to stay inside the control. In a
// grid of 160 x 100 with cells of 20 x 20, column 7 of row 4 gives 140 to 160 before the extra
// pixel, then 159 after the cut, and 80 to 97 downwards.
void D_OSDBackGroundColor::SelectGrid(int column, int row) {
    const RECT s = StaticRect(IDC_GRID);
    const int cw = Width(s) / kColumns, ch = Height(s) / kRows;
    RECT r{s.left + cw * column, s.top + ch * row, 0, 0};
    r.right = r.left + cw + 1;
    r.bottom = r.top + ch;
    if (r.left <= s.left + 3) r.left = s.left + 3;
    if (r.top <= s.top + 3) r.top = s.top + 3;
    if (r.right >= s.right) r.right = s.right - 1;
    if (r.bottom >= s.bottom) r.bottom = s.bottom - 3;
    m_Selection = r;
    m_ShowGrid = 1;
    m_ShowFilter = 0;
}
