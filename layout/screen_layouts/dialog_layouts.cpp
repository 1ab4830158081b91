// Layouts 2, 3, 5 and 6 of the Special Screen Layout menu: the layout dialogs that arrange the
// current module's output, modal (Layout 2, Briefing) or modeless and kept with the module (Split
// Screen, VGA Router).
#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "layout/teq_setting_layout.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "output/setting_layout.h"
#include "params/briefing.h"
#include "startup/detection_state.h"

namespace {

// Opens the layout dialogs for the current module in two ways. The modal ones live on the stack
// and hold the handler until they close. The split and router panels are made once per module on
// the heap, kept in its record and reused, with the layout flag telling whether the layout is on.
// The menu handlers show a panel, while the two Show...Dlg methods create it hidden.
constexpr int kSplitKind = 2, kRouterKind = 4;

bool LayoutWindowShown() {
    return G_ProductMode != 2 && G_ProductMode != 3;
}

// The module's router and split panels, kept in its record; the control window destroys them at exit.
void CreateVGARouter(W_ControlWnd* wnd, int link, int id, int show) {
    // The panel is modeless, so it must outlive this call and cannot be a local. The pointer is
    // stored before Create because the dialog's initialisation runs inside Create and can already
    // look it up in the record.
    auto* panel = new D_VGARouter(wnd, link, id);
    G_Module[link][id].m_pVGARouterDlg = panel;
    panel->Create(D_VGARouter::IDD, wnd);
    panel->ShowWindow(show);
}

void CreateSplitPanel(W_ControlWnd* wnd, int link, int id, int show) {
    auto* panel = new D_SpecialScreenLayout(wnd, link, id);
    G_Module[link][id].m_pSpecialScreenLayoutDlg = panel;
    panel->Create(D_SpecialScreenLayout::IDD, wnd);
    panel->ShowWindow(show);
}

} // namespace

void W_ControlWnd::OnSpecialLayout2DefaultOthers() {
    if (G_Module[G_V.G_nCom][G_V.G_nID].I_Style == 19) {
        D_TEQSettingLayout dialog(this);
        dialog.DoModal();
        return;
    }
    D_SettingLayout dialog(this);
    dialog.DoModal();
}

void W_ControlWnd::OnSpecialLayout2Default16x9() {
    D_SettingLayout16x9 dialog(this);
    dialog.DoModal();
}

void W_ControlWnd::OnSpecialLayout3SplitScreen() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    tmodule& m = G_Module[link][id];
    ShowWaitCursor();
    if (!m_bStartingUp) G_ZOLNet[link].PLOX_OpenCloseAllImage(id, 0);
    m.B_LayoutNumber = kSplitKind;
    // A panel exists when its object does: the created flags also come back from a module's preset.
    if (!m.m_pSpecialScreenLayoutDlg) {
        if (m_pOption) m_pOption->DisablePanel();
        m.B_LayoutValues[5] = 1;
        m.I_IsSplitScreenLayout() = 1;
        CreateSplitPanel(this, link, id, SW_SHOW);
    } else if (!m.I_IsSplitScreenLayout()) {
        m.B_LayoutValues[7] = 1;
        if (m_pOption) m_pOption->DisablePanel();
        m.I_IsSplitScreenLayout() = 1;
        if (m.m_pSpecialScreenLayoutDlg) {
            m.m_pSpecialScreenLayoutDlg->ResetSplitLayout();
            m.m_pSpecialScreenLayoutDlg->ShowWindow(SW_SHOW);
        }
    }
}

void W_ControlWnd::OnSpecialLayout5VgaRouter() {
    const int link = G_V.G_nCom, id = G_V.G_nID;
    tmodule& m = G_Module[link][id];
    ShowWaitCursor();
    if (!m_bStartingUp) G_ZOLNet[link].PLOX_OpenCloseAllImage(id, 0);
    m.B_LayoutNumber = kRouterKind;
    // The same three states as for the split panel, with value 6 for a new router and value 8 for
    // one shown again.
    if (!m.m_pVGARouterDlg) {
        m.B_LayoutValues[6] = 1;
        m.I_IsVgaRouterLayout() = 1;
        CreateVGARouter(this, link, id, SW_SHOW);
    } else if (!m.I_IsVgaRouterLayout()) {
        m.B_LayoutValues[8] = 1;
        m.I_IsVgaRouterLayout() = 1;
        if (m.m_pVGARouterDlg) {
            m.m_pVGARouterDlg->InitRouterLayout();
            m.m_pVGARouterDlg->ShowWindow(SW_SHOW);
        }
    }
}

void W_ControlWnd::ShowSpecialScreenLayoutDlg(int link, int id) {
    tmodule& m = G_Module[link][id];
    ShowWaitCursor();
    m.B_LayoutNumber = kSplitKind;
    // An existing panel is left as it is, shown or hidden; only the layout number has changed by
    // then. The link and ID below are noted just for a panel made here.
    if (m.m_pSpecialScreenLayoutDlg) return;
    m_nLayoutDlgLink = link, m_nLayoutDlgID = id;
    m.B_LayoutValues[5] = 1;
    m.I_IsSplitScreenLayout() = 1;
    CreateSplitPanel(this, link, id, SW_HIDE);
}

void W_ControlWnd::ShowVGARouterDlg(int link, int id) {
    tmodule& m = G_Module[link][id];
    ShowWaitCursor();
    m.B_LayoutNumber = kRouterKind;
    if (m.m_pVGARouterDlg) return;
    m_nLayoutDlgLink = link, m_nLayoutDlgID = id;
    m.B_LayoutValues[6] = 1;
    m.I_IsVgaRouterLayout() = 1;
    CreateVGARouter(this, link, id, SW_HIDE);
}

void W_ControlWnd::OnSpecialLayout6Briefing() {
    const int link = G_V.G_nCom;
    // On a link in use the flag goes to the modules found there, otherwise to the current module
    // alone. It is set before RefreshPanel so that the panel is redrawn with it.
    if (G_LinkInUse[link] == 1) {
        ForEachFoundModule(link, [](int id) { G_Module[G_V.G_nCom][id].I_IsBriefingLayout() = 1; });
    } else {
        G_Module[link][G_V.G_nID].I_IsBriefingLayout() = 1;
    }
    if (m_pOption) m_pOption->RefreshPanel();
    if (LayoutWindowShown() && m_pModuleLayoutWnd) m_pModuleLayoutWnd->EnableLayoutMenu(0);
    D_Briefing briefing(this);
    briefing.DoModal();
    // DoModal runs its own message loop until the dialog closes, so the window pointer is tested
    // again before the menu, disabled above, is enabled.
    if (LayoutWindowShown() && m_pModuleLayoutWnd) m_pModuleLayoutWnd->EnableLayoutMenu(1);
}
