// The module cascade series dialog's column: the module pictures, their labels, the cables, the end
// stubs and the selection.
#include <cstdio>

#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "params/module_cascade_series.h"

namespace {

// Distance in pixels from one row's top to the next. The cable and stub offsets below are worked
// out from it, so they must change together with it.
constexpr int kRowPitch = 30;
constexpr COLORREF kText = RGB(200, 200, 200), kBand = RGB(50, 50, 200), kBlack = RGB(0, 0, 0),
                   kSelection = RGB(255, 0, 0);

void Line(CDC& dc, int x1, int y1, int x2, int y2) {
    dc.MoveTo(x1, y1);
    dc.LineTo(x2, y2);
}

} // namespace

// The column is drawn once, whatever links are online.
void D_ModuleCascadeSeries::OnPaint() {
    CPaintDC dc(this);
    const int len = Length(), R = m_Rows;
    const bool dir = Direction();
    const auto y = [&](int r) { return m_RowTop + kRowPitch * r; };
    CPen black(PS_SOLID, 1, kBlack);
    CPen* old = dc.SelectObject(&black);
    // 1. End stubs.
    dc.Draw3dRect(RECT{dir ? 202 : 212, 94, (dir ? 202 : 212) + 2, 114}, kBlack, kBlack);
    // The lower stub is 18 pixels tall and ends where row R would begin: with R = 3 it runs from
    // m_RowTop + 72 to m_RowTop + 90.
    const int stubTop = m_RowTop + kRowPitch * R - 18;
    dc.Draw3dRect(RECT{dir ? 212 : 202, stubTop, (dir ? 212 : 202) + 2, stubTop + 18}, kBlack, kBlack);
    // 2. The rows.
    CDC memory;
    memory.CreateCompatibleDC(&dc);
    memory.SelectObject(&m_Module);
    dc.SetTextColor(kText);
    dc.SetBkMode(TRANSPARENT);
    for (int r = 0; r < R; ++r) {
        dc.BitBlt(158, y(r) + 4, 102, 9, &memory, 0, 0);
        // One byte packs both numbers, module in the low four bits and sub-ID in the high four.
        // 0x21 gives id 1 and sid 2, shown as "ID:02 Sid:3".
        const BYTE entry = static_cast<BYTE>(G_GroupName[m_Group][EntryOfRow(r)]);
        const int id = entry & 0x0F, sid = entry >> 4;
        const int type = G_Module[m_Link][id].I_Style;
        char label[32];
        if (type == 19 || type == 20)
            std::snprintf(label, sizeof label, "ID:%.2d Sid:%d", id + 1, sid + 1);
        else
            std::snprintf(label, sizeof label, "ID : %.2d", id + 1);
        RECT band{268, y(r), 348, y(r) + 16};
        dc.FillSolidRect(band, kBand);
        dc.DrawText(label, &band, DT_CENTER | DT_SINGLELINE);
        // Row 0 has no row above it to be joined to. For the others y(r) - 18 equals y(r - 1) +
        // 12, so the cable starts inside the previous row, and dir picks which way it slants.
        if (r > 0) {
            if (dir)
                Line(dc, 202, y(r) + 12, 214, y(r) - 18);
            else
                Line(dc, 202, y(r) - 18, 214, y(r) + 12);
        }
    }
    memory.DeleteDC();
    // 3. The selection.
    const int row = len - 1 - m_Selected;
    // m_Selected counts from the opposite end to the rows: with len = 4, selection 0 is row 3. A
    // selection outside the drawn rows gets no frame.
    if (row >= 0 && row < R) {
        dc.Draw3dRect(RECT{153, y(row) - 8, 153 + 202, y(row) - 8 + 32}, kSelection, kSelection);
        dc.Draw3dRect(RECT{154, y(row) - 7, 154 + 200, y(row) - 7 + 30}, kSelection, kSelection);
    }
    // The local pen is destroyed before dc, and GDI does not delete a pen that is still selected.
    dc.SelectObject(old);
}
