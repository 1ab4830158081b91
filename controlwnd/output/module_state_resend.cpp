// The closing steps of a module reset, shared by Module Reset and Group Reset: the output mode, labels
// and tallies sent again, then the module's layout, image order and pair labels restored.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/layout_restore.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

bool ResendModuleState(W_ControlWnd& wnd, int link, int id, int sid, BOOL init) {
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    D_Option* panel = wnd.m_pOption;
    const int family = m.I_Style & 0x7F;
    const bool osdFamily = family == 13 || family == 14 || family == 18;
    const int images = std::clamp<int>(m.B_ImageCount[0], 0, kImagesPerOutput);
    wnd.m_bResetting = 1;
    if (panel) panel->m_bLoadingPreset = 1;
    if (osdFamily) net.RUV_CloseAllOSD(id, 0, 0);
    wnd.ApplyOutputMode(link, id, init, 0, 0, 0);
    if (osdFamily) {
        const bool oneTally = net.m_BoardClass[id] == 2;
        auto tally = [&](int i) {
            net.RUV_Tally(id, i, static_cast<unsigned char>(m.I_IsShow[0]),
                          static_cast<unsigned char>(m.I_IsBorderTally[0]), m.B_TallyColor[0],
                          m.B_TallyExtra[0]);
        };
        for (int i = 0; i < images; ++i) {
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) {
                if (m.B_Image[0][i].I_Flags == 0)
                    w->SendLabelSettings();
                else
                    w->RefreshLabelPlacement(0);
            }
            if (!oneTally) tally(i);
        }
        if (oneTally) tally(0);
    }
    wnd.m_bResetting = 0;
    wnd.RefreshMenuState(link, id, sid);
    // The display-mode layouts end the reset; the panel's reset flag is cleared there too, or the
    // module layout window would ignore clicks from now on.
    if (RestoreSpecialLayout(wnd, link, id, true)) {
        if (panel) panel->m_bLoadingPreset = 0;
        return false;
    }
    wnd.RestoreImageOrder(TRUE, link, id, sid);
    RestorePairLabels(link, id, true);
    if ((m.B_OutputState[0] & 0x7F) == 3)
        for (int i = 0; i < images; ++i) {
            if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->ShowWindow(SW_HIDE);
            net.ZOL_HideVideo(id, i, 0, 0);
        }
    return true;
}
