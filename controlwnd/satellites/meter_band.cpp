// The rubber band over the canvas in group mode: its start on a click and its drawing (the timer
// 0xE08 tracks and ends it), and the arrow keys that nudge the selected meter windows.
#include <algorithm>

#include "audio/analog_meter_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"
#include "platform/dc.h"
#include "platform/input.h"

namespace {

constexpr UINT kBandCursor = 390;
constexpr COLORREF kBandOutline = RGB(128, 128, 128);

} // namespace

void W_ControlWnd::OnLButtonDown(UINT, CPoint point) {
    if (G_IsSystem_agi == 1 && m_Exiting != 1) {
        DeselectGroupMeters();
        if (!m_bBandActive) {
            SetCursor(LoadAppCursor(kBandCursor));
            m_ptBand[0] = m_ptBand[2] = point.x;
            m_ptBand[1] = m_ptBand[3] = point.y;
            m_bBandActive = 1;
            SetTimer(kBandTimer, 1);
            Invalidate(FALSE);
        }
    }
    Default();
}

void W_ControlWnd::OnPaint() {
    CPaintDC dc(this);
    if (G_IsSystem_agi != 1 || m_bBandActive != 1 || GetKeyState(VK_LBUTTON) >= 0) {
        m_bBandActive = 0;
        return;
    }
    RECT client;
    GetClientRect(&client);
    dc.FillSolidRect(client, RGB(0, 0, 0));
    CPen pen(PS_SOLID, 1, kBandOutline);
    CPen* old = dc.SelectObject(&pen);
    const int x0 = m_ptBand[0], y0 = m_ptBand[1], x1 = m_ptBand[2], y1 = m_ptBand[3];
    dc.MoveTo(x0, y0);
    dc.LineTo(x1, y0);
    dc.LineTo(x1, y1);
    dc.LineTo(x0, y1);
    dc.LineTo(x0, y0);
    dc.SelectObject(old);
}

// The meter routine walks every TEQ member of the group itself: one call per key press, on the first
// member's first meter window.
void W_ControlWnd::NudgeSelectedMeters(int direction) {
    bool done = false;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        if (done || G_Module[link][id].I_Style != 19 || !G_pTEQMeterWnd[link][id][sid][0]) return;
        if (auto* w = dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[link][id][sid][0].get())) {
            done = true;
            w->MoveSelectedMeters(direction);
        }
    });
}

void W_ControlWnd::OnNudgeLeft() {
    NudgeSelectedMeters(0);
}

void W_ControlWnd::OnNudgeUp() {
    NudgeSelectedMeters(1);
}

void W_ControlWnd::OnNudgeRight() {
    NudgeSelectedMeters(2);
}

void W_ControlWnd::OnNudgeDown() {
    NudgeSelectedMeters(3);
}
