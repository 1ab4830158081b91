// "Layout 8 (Dual Monitor)": the first two modules found on the current link share one canvas, the
// even images shown by the first and the odd ones by the second; the command again ends it.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"

namespace {

// Switches a pair of modules in and out of a shared canvas. The command takes the first two found
// IDs and uses the first module's flag to choose between entering and leaving. Entering saves the
// images and their stacking before it changes them, then marks even images for the first module
// and odd ones for the second. Leaving depends on that saved state and restores it one module at a
// time. The layout menu is disabled in between.
bool LayoutWindowShown() {
    return G_ProductMode != 2 && G_ProductMode != 3;
}

} // namespace

void W_ControlWnd::EnterDualMonitor(int link, int a, int b) {
    if (m_pOption) m_pOption->DisablePanel();
    G_Module[link][a].I_IsDualMonitor() = 1;
    G_Module[link][b].I_IsDualMonitor() = 1;
    for (const int id : {a, b}) {
        tmodule& m = G_Module[link][id];
        for (W_ImageWnd* w : G_pImageWnd[link][id][0])
            if (w) w->ShowWindow(SW_HIDE);
        for (int j = 0; j < LayoutImageCount(m, 0); ++j) {
            // The snapshot has to be taken before the next line overwrites I_IsOpen, or the
            // image's earlier open state would be gone from the record.
            TakeSnapshotLeavingCrop(link, id, 0, j);
            m.B_Image[0][j].I_IsOpen = id == a ? 1 : 0;
            // Parity and module must agree: the first module gets 1, 0, 1, 0 for images 0 to 3 and
            // the second 0, 1, 0, 1. Images from 4 on have no entry and are hidden in the loop
            // below.
            if (j < 4) m_DualVisible[id][j] = (j % 2 == 0) == (id == a) ? 1 : 0;
        }
        StoreSeries(*this, link, id);
    }
    // A second pass, so that both modules are saved and marked before the first image window is
    // given its new geometry.
    for (const int id : {a, b}) {
        const tmodule& m = G_Module[link][id];
        for (int j = 0; j < LayoutImageCount(m, 0); ++j) {
            W_ImageWnd* w = LayoutWindow(link, id, 0, j);
            if (!w) continue;
            if (j < 4 && m_DualVisible[id][j]) {
                w->ApplyGeometry(link, id, j, 0, 0, 0);
                w->Redraw();
                w->UpdateWindow();
                w->Invalidate(TRUE);
            } else {
                w->ShowWindow(SW_HIDE);
            }
        }
        if (LayoutWindowShown() && m_pModuleLayoutWnd) m_pModuleLayoutWnd->SelectModule(link, id);
        if (id == a)
            for (W_ImageWnd* w : G_pImageWnd[link][id][0])
                if (w) w->ShowWindow(SW_SHOW);
        RefreshMenuState(link, id, 0);
        if (m_pOption) m_pOption->RefreshPanel();
    }
    // The loop ended on the second module, so the first is selected again; the panel counts
    // modules from one.
    if (m_pOption) m_pOption->SelectModuleID(a + 1);
    if (LayoutWindowShown() && m_pModuleLayoutWnd) m_pModuleLayoutWnd->EnableLayoutMenu(0);
    DrawMenuBar();
}

void W_ControlWnd::LeaveDualMonitor(int link, int a, int b) {
    G_Module[link][a].I_IsDualMonitor() = 0;
    G_Module[link][b].I_IsDualMonitor() = 0;
    for (const int id : {a, b}) {
        tmodule& m = G_Module[link][id];
        if (m_pOption) m_pOption->SelectModuleID(id + 1);
        m.B_LayoutNumber = 0;
        RestoreSeries(*this, link, id);
        m.B_FullScreen[0] = 0;
        for (W_ImageWnd* w : G_pImageWnd[link][id][0])
            if (w) w->ShowWindow(SW_HIDE);
        // The snapshots go back before the stacking and labels are restored, and I_IsOpen is read
        // for showing the windows only after that. With the order reversed, the open marks written
        // on entering would decide what is shown.
        for (int j = 0; j < LayoutImageCount(m, 0); ++j) {
            RestoreSnapshot(link, id, 0, j);
            if (W_ImageWnd* w = LayoutWindow(link, id, 0, j)) w->m_IsFullScreen = 0;
        }
        LeaveSnapshotLayout(link, id, 0);
        RestoreStackAndLabels(link, id, 0);
        for (int j = 0; j < LayoutImageCount(m, 0); ++j)
            if (W_ImageWnd* w = LayoutWindow(link, id, 0, j))
                w->ShowWindow(m.B_Image[0][j].I_IsOpen ? SW_SHOW : SW_HIDE);
        G_ZOLNet[link].PLOX_OpenCloseAllImage(id, 1);
        RefreshMenuState(link, id, 0);
        if (m_pOption) m_pOption->RefreshPanel();
    }
    if (m_pOption) m_pOption->SelectModuleID(a + 1);
    if (LayoutWindowShown() && m_pModuleLayoutWnd) m_pModuleLayoutWnd->EnableLayoutMenu(1);
    DrawMenuBar();
}

// A link with fewer than two found modules has no pair: nothing changes.
void W_ControlWnd::OnSpecialLayout8DualMonitor() {
    const int link = G_V.G_nCom;
    if (link < 0 || link >= kLinkSlots || G_FoundCount[link] < 2) {
        TraceDataEx(0, "Dual Monitor: fewer than two modules on the link", 0, nullptr, 0);
        return;
    }
    const int a = G_FoundID[link][0], b = G_FoundID[link][1];
    // The list of found modules is not relied on: IDs outside the table, or the same ID twice, end
    // the command without any change.
    if (a < 0 || a >= kModuleIDs || b < 0 || b >= kModuleIDs || a == b) return;
    // One flag is enough for the choice, as entering and leaving set it alike on both modules.
    if (G_Module[link][a].I_IsDualMonitor() == 0)
        EnterDualMonitor(link, a, b);
    else
        LeaveDualMonitor(link, a, b);
}
