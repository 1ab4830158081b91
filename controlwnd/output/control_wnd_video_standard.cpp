// Settings > Video Standard > NTSC / PAL: output 0 of the current module, also in group mode.
#include "controlwnd/control_wnd.h"
#include "controlwnd/layout_restore.h"
#include "imagewnd/image_canvas.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

void W_ControlWnd::OnVideoStandardNTSC() {
    SetVideoStandard(0);
}

void W_ControlWnd::OnVideoStandardPAL() {
    SetVideoStandard(1);
}

// Follows the steps of a single-module mode change, but sends no ZOL_Setmode itself and leaves the
// work on output 0 to ApplyOutputMode.
void W_ControlWnd::SetVideoStandard(int standard) {
    const int link = G_V.G_nCom, id = G_V.G_nID, sid = G_V.G_nSID;
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    const bool modeChange = family == 13 || family == 14 || family == 18;
    D_Option* panel = m_pOption;
    // 1-6.
    if (panel) panel->DisablePanel();
    // Must be recorded first, since RestoreImageOrder passes the stored standard on when it hides
    // closed images.
    m.B_VideoStandard[0] = standard;
    if (modeChange) m_bModeChanging = 1;
    if (panel) panel->m_PanelBusy = 1;
    ApplyOutputMode(link, id, 1, 0, 0, 0);
    if (modeChange) m_bModeChanging = 0;
    // 7-8.
    for (timage& im : m.B_Image[0])
        im.I_AspectMode = static_cast<BYTE>(im.I_AspectMode & 0x7F);
    RefreshMenuState(link, id, sid);
    // 9.
    if (RestoreSpecialLayout(*this, link, id, true)) return;
    RestoreImageOrder(TRUE, link, id, sid);
    RestorePairLabels(link, id, false);
    if (panel) panel->m_PanelBusy = 0;
    // No refresh is made while output 0 is in full screen on a link whose G_LinkInUse is 1.
    if (panel && !(m.B_FullScreen[0] && G_LinkInUse[link] == 1)) panel->RefreshPanel();
    G_ZOLNet[link].PLOX_OpenCloseAllImage(id, 1);
}
