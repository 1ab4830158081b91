// The meter window's popup: submenu 0 of menu 354, its item states and the routing of its size items.
#include "audio/analog_meter_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/menu.h"

// Shows the meter window's popup and sets its items to match the records just before it appears. A
// right click tracks the menu, which brings OnInitMenuPopup and through it UpdateMenu; that may
// first switch the option panel to this window's module, then grays and checks the items, using
// SelectedWindowCount for those that act on several windows. OnCmdMsg later picks the size items
// out of the command stream.
void W_MeterCanvasWnd::OnContextMenu(CWnd*, CPoint point) {
    if (!G_pControlWnd) return;
    CMenu* popup = G_pControlWnd->m_MeterMenu.GetSubMenu(0);
    if (!popup) return;
    // Stored before tracking starts, because WM_INITMENUPOPUP arrives inside TrackPopupMenu and
    // its handler compares against this pointer.
    m_Owner.m_pPopup = popup;
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
}

void W_MeterCanvasWnd::OnInitMenuPopup(CMenu* popup, UINT, BOOL sysMenu) {
    Default();
    if (!sysMenu && popup == m_Owner.m_pPopup) m_Owner.UpdateMenu(popup);
}

// Walks the current group and counts windows whose m_bSelected is 1. The number of windows comes
// from the header held by window 0, so a member without that window is skipped. *anyAnalog reports
// whether a counted window starts with an analog meter.
int W_AnalogMeterWnd::SelectedWindowCount(bool* anyAnalog) const {
    int count = 0;
    *anyAnalog = false;
    ForEachGroupMember(G_CurGroup.current, [&](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        if ((m.I_Style & 0x7F) != 19) return;
        if (!NewLayout() && m.B_TEQInNSid[sid] != sid) return;
        const AnalogMeterWindow* first = G_pTEQMeterWnd[link][id][sid][0].get();
        if (!first) return;
        const int windows =
            std::clamp<int>(TEQHeader(first->m_PresetHeader.data()).WindowCount, 0, kTEQMaxWindows);
        for (int k = 0; k < windows; ++k)
            if (const AnalogMeterWindow* w = G_pTEQMeterWnd[link][id][sid][k].get();
                w && w->m_bSelected == 1) {
                ++count;
                if ((w->m_MeterInfo[0] & 7) == kMeterAnalog) *anyAnalog = true;
            }
    });
    return count;
}

void W_AnalogMeterWnd::UpdateMenu(CMenu* popup) {
    const bool other = m_nLink != G_V.G_nCom || m_nID != G_V.G_nID;
    const bool groupMode = G_V.G_nCom >= 0 && G_V.G_nCom < kLinkSlots && G_LinkInUse[G_V.G_nCom];
    D_Option* panel = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    auto selectModule = [&] {
        if (panel) panel->SelectModuleID(m_nID + 1);
    };
    auto state = [&](UINT id, bool on) {
        popup->EnableMenuItem(id, MF_BYCOMMAND | (on ? MF_ENABLED : MF_GRAYED));
    };
    auto check = [&](UINT id, bool on) {
        popup->CheckMenuItem(id, MF_BYCOMMAND | (on ? MF_CHECKED : MF_UNCHECKED));
    };
    if (other && groupMode) selectModule();
    if (!NewLayout()) {
        popup->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED);
        state(33317, false);
        state(33318, false);
    } else {
        if (m_nSid != G_V.G_nSID && groupMode) {
            selectModule();
            if (panel) panel->SelectSubID(m_nSid, 1);
        }
        popup->EnableMenuItem(0, MF_BYPOSITION | MF_ENABLED);
        state(33317, true);
        state(33318, true);
        check(33317, (Label().control & 0x04) != 0);
        check(33318, (Label().control & 0x08) != 0);
        // The thirteen size items act as a radio group: all are cleared, then one is checked. A
        // size of 5 checks 33324; 12 and above check 33331.
        for (UINT id = 33319; id <= 33331; ++id)
            check(id, false);
        check(33319 + std::min(Label().BMP_BK_Size & 15, 12), true);
    }
    check(33134, (Meter(0).control & 0x40) != 0);
    state(33134, m_MainBIOS >= 0x20061030);
    check(33133, LabelShown());
    state(33130, LabelShown());
    bool anyAnalog = false;
    const int selected = SelectedWindowCount(&anyAnalog);
    // In the new layout this window must itself be selected. With two windows selected 33139 is
    // enabled, and 33138 too unless an analog meter is involved in the new layout; 33143 and 33144
    // need three.
    const bool group = selected > 1 && (!NewLayout() || m_bSelected == 1);
    state(33138, group && !(NewLayout() && (anyAnalog || AnalogMeter0())));
    state(33139, group);
    state(33143, group && selected > 2);
    state(33144, group && selected > 2);
}

BOOL W_MeterCanvasWnd::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    const std::string line = "AWnd " + std::to_string(id);
    TraceDataEx(0, line.c_str(), 0, nullptr, 0);
    // The size items have no entry in the message map, so they are caught here; 33319 to 33331
    // become sizes 0 to 12. The base class still gets the message.
    if (code == 0 && id >= 33319 && id <= 33331) m_Owner.SetMeterSize(int(id - 33319));
    return CWnd::OnCmdMsg(id, code, extra, handlerInfo);
}
