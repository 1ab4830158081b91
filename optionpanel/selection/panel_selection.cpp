// The panel's selection of the module ID and the sub-ID: what the canvas hides and shows, the titles,
// the module layout window and the panel refresh.
#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "optionpanel/option_panel.h"
#include "selection_support.h"

using namespace selection;

namespace {

// The first sub-ID of the module whose output belongs to the current group; with stopAtGap the walk
// ends at the first sub-ID that is not in use. -1 when none is.
int FirstSubIDInCurrentGroup(const tmodule& m, bool stopAtGap) {
    const int count = std::min<int>(m.B_SubIdCount, kOutputs);
    for (int s = 0; s < count; ++s) {
        // With mask 0x5 sub-ID 1 is a gap, so the walk returns -1 there even if sub-ID 2 belongs
        // to the group.
        if (stopAtGap && !(m.B_SubIdMask >> s & 1)) return -1;
        if (m.B_GroupIndex[s] == G_CurGroup.current) return s;
    }
    return -1;
}

void RedrawImages(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) return;
    for (int i = 0; i < Images(m, sid); ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][Output(sid)][i]) {
            w->Invalidate(TRUE);
            w->Redraw();
        }
}

// Step 10 b to e of the selection, on a link that works with groups.
void RaiseInGroupView(int link, int id, int sid) {
    tmodule& m = G_Module[link][id];
    const int out = Output(sid);
    if (m.I_Style == 19) {
        auto place = [](AnalogMeterWindow& w) {
            w.MoveToMeterInfo();
            w.ShowWindow(true);
            w.BringToTop();
        };
        // With newer firmware the meters are reached by sub-ID, and those of every sub-ID in the
        // group are raised. With older firmware they are reached through the board named in
        // B_TEQInNSid and only placed and shown here; SelectSubID does the raising.
        if (BIOSDate(link, id) > kTEQNewFirmware) {
            for (int s = 0; s < std::min<int>(m.B_SubIdCount, kOutputs); ++s)
                if (m.B_GroupIndex[s] == G_CurGroup.current) ForEachMeter(link, id, s, place);
        } else {
            ForEachMeter(link, id, m.B_TEQInNSid[out], [](AnalogMeterWindow& w) {
                w.MoveToMeterInfo();
                w.ShowWindow(true);
            });
        }
        return;
    }
    const int full = m.B_FullScreenImage[out];
    // A full-screen image with I_ToBack set goes through the layer order instead, and the top
    // image below is then not touched, even if this window is missing.
    if (m.B_FullScreen[out] && full >= 0 && full < Images(m, out) && m.B_Image[out][full].I_ToBack) {
        if (W_ImageWnd* w = G_pImageWnd[link][id][out][full]) w->RaiseInLayerOrder(1);
        return;
    }
    const int top = m.B_WndTop_ZOL4x[out];
    if (top < 0 || top >= kImagesPerOutput) return;
    // The whole || expression is the condition: 0 for a full-screen group or type 17, otherwise 1.
    if (W_ImageWnd* w = G_pImageWnd[link][id][out][top])
        w->BringToTop(InFullScreenGroup(m.B_GroupIndex[out]) || m.I_Style == 17 ? 0 : 1);
}

// Called after RaiseInGroupView, so the clocks end up above the images raised there. Among the
// clocks a later member lies above an earlier one.
void RaiseWindowGroupClocks(int link) {
    const int g = G_CurGroup.current;
    for (int k = 0; k < Members(g); ++k) {
        const tgroupmember& gm = G_GroupMember[g][k];
        if (static_cast<signed char>(gm.id) < 0 || gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
        const tmodule& mm = G_Module[link][gm.id];
        if (mm.I_Style == 19 || !IsClockCapable(link, gm.id)) continue;
        // Bits 0 and 1 are both required; a clock with just one of them is not raised.
        if ((mm.B_Clock[gm.sid].ClockFlags & 3) != 3) continue;
        if (W_ClockWnd* c = G_pClockWnd[link][gm.id][gm.sid]) c->BringWindowToTop();
    }
}

} // namespace

void D_Option::SelectModule(int id) {
    SelectModuleID(id + 1);
}

// The code is one-based and its thousands are ignored: 4 and 1004 both mean ID 3. The module that
// is already current is not selected again.
void D_Option::SelectModuleID(int code) {
    const int next = code % 1000 - 1;
    if (next == G_V.G_nID) return;
    MakeModuleCurrent(next);
}

// The order matters: the old module's dialogs and windows are hidden while G_nID still names it,
// then G_nID changes, then the sub-ID is chosen and the rest works from the new values. A code of
// 0 arrives here as -1 and is rejected before anything changes.
void D_Option::MakeModuleCurrent(int next) {
    const int link = G_V.G_nCom;
    if (!ValidModule(link, next)) return;
    const bool groups = G_LinkInUse[link] == 1;

    ShowLayoutDialogs(link, G_V.G_nID, false);
    // On a link with groups the old module's windows are not hidden here; the new module's are
    // raised further down instead.
    if (!groups) HideCurrentWindows();
    const int old = G_V.G_nID;
    G_V.G_nID = next;
    ShowChainWindows(next);

    const tmodule& m = G_Module[link][next];
    const bool newFirmware = BIOSDate(link, next) > kTEQNewFirmware;
    if (m.I_Style == 19 || (m.I_Style == 20 && newFirmware)) {
        const int s = FirstSubIDInCurrentGroup(m, m.I_Style == 19 && !newFirmware);
        // Without a match the sub-ID stays as it was, as it also does for type 20 on older
        // firmware.
        if (s >= 0) SelectSubID(s, 0);
    } else if (m.I_Style != 20) {
        SelectSubID(0, 0);
    }

    LayoutWindowSelect(link, old);
    LayoutWindowSelect(link, next);
    CheckRadioButton(kFirstIDRadio, kFirstIDRadio + 14, kFirstIDRadio + next);
    if (!groups) ShowCurrentWindows();
    MainWindowTitle();

    // Read only now, because SelectSubID may have changed it.
    const int sid = Output(G_V.G_nSID);
    if (groups) {
        UpdateTitle();
        if (G_pControlWnd) G_pControlWnd->RaiseGroupWindows(next, FALSE);
        RaiseInGroupView(link, next, sid);
        RefreshPanel();
        if (IsWindowGroup(m.B_GroupIndex[sid])) RaiseWindowGroupClocks(link);
        return;
    }
    ShowLayoutDialogs(link, next, true);
    Relayout(link, next, 1, 0, 0, sid);
    RedrawImages(link, next, sid);
    RefreshPanel();
}

void D_Option::SelectSubID(int sid, int withTitle) {
    // Clamped and stored first, so product mode 3 still gets the new sub-ID, without any work on
    // the panel or the windows.
    G_V.G_nSID = Output(sid);
    if (G_ProductMode == 3) return;
    DisablePanel();
    CheckRadioButton(kFirstSubIDRadio, kFirstSubIDRadio + 3, kFirstSubIDRadio + G_V.G_nSID);
    const int link = G_V.G_nCom, id = G_V.G_nID;
    if (!ValidModule(link, id)) return;
    tmodule& m = G_Module[link][id];
    if (m.I_Style == 19) {
        if (BIOSDate(link, id) > kTEQNewFirmware) {
            ForEachMeter(link, id, G_V.G_nSID, [](AnalogMeterWindow& w) {
                w.MoveToMeterInfo();
                w.BringToTop();
            });
        } else {
            ForEachMeter(link, id, m.B_TEQInNSid[G_V.G_nSID], [](AnalogMeterWindow& w) {
                w.MoveToMeterInfo();
                w.BringToTop();
                // Shown only if bit 7 is set in both the meter info and the label info; placing
                // and raising happen regardless.
                if ((w.m_MeterInfo[0] & 0x80) && (w.m_LabelInfo[0] & 0x80)) w.ShowWindow(true);
            });
        }
    }
    // MakeModuleCurrent passes 0 because it updates the titles and raises the group's windows
    // itself.
    if (withTitle == 1) {
        MainWindowTitle();
        if (G_LinkInUse[link] == 1) {
            UpdateTitle();
            if (m.I_Style != 19 && G_pControlWnd) G_pControlWnd->RaiseGroupWindows(id, FALSE);
        }
    }
    RefreshPanel();
}
