/*
 * Finds image windows, answers questions about a module's full-screen and layout state, and
 * carries out the raises and refreshes that go with switching an image. Window is the bounds check
 * for window lookups: it gives null for any index out of range, and RaisePair skips such a window.
 * The raising functions index G_ZOLNet and G_Module directly, so their callers must pass a valid
 * link and ID. The functions that take a window pointer accept null and do nothing.
 */
#include "image_switch_support.h"

#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "panel_rules.h"

namespace image_switch {

W_ImageWnd* Window(int link, int id, int output, int image) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs || output < 0 || output >= kOutputs ||
        image < 0 || image >= kImagesPerOutput)
        return nullptr;
    return G_pImageWnd[link][id][output][image];
}

bool ToBackInFullScreen(const tmodule& m, int output) {
    if (m.B_FullScreen[output] != 1) return false;
    const int count = panel_rules::ImageCount(m, output);
    return std::any_of(m.B_Image[output], m.B_Image[output] + count,
                       [](const timage& im) { return im.I_ToBack; });
}

bool AnyLayoutActive(const tmodule& m) {
    return m.I_IsSplitScreenLayout() || m.I_IsVgaRouterLayout() || m.I_IsFullScreenLayout();
}

// Images pair up as 0 and 1, 2 and 3 through image ^ 1. The partner is raised first so that the
// chosen image ends on top, and only the chosen one is passed to ZOL_BringToTop.
void RaisePair(int link, int id, int output, int image, int modeOutput) {
    if (W_ImageWnd* partner = Window(link, id, output, image ^ 1)) {
        partner->BringWindowToTop();
        partner->Redraw();
    }
    if (W_ImageWnd* w = Window(link, id, output, image)) {
        w->BringWindowToTop();
        w->UpdateWindow();
    }
    G_ZOLNet[link].ZOL_BringToTop(id, OutputModeCodeOf(G_Module[link][id], modeOutput), image, 0);
}

void WindowGroupRaise(int link, int id, int output) {
    const tmodule& m = G_Module[link][id];
    if (!panel_rules::WindowGroup(m.B_GroupIndex[output]) || m.B_FullScreen[output] != 1) return;
    G_ZOLNet[link].ZOL_BringToTop(id, OutputModeCodeOf(m, 0), m.B_LayerOrder[0], 0);
}

void SelectInLayoutWindow(int link, int id) {
    if (G_ProductMode == 2 || G_ProductMode == 3 || !G_pControlWnd || !G_pControlWnd->m_pModuleLayoutWnd)
        return;
    G_pControlWnd->m_pModuleLayoutWnd->SelectModule(link, id);
}

void RefreshLabelPlacement(W_ImageWnd* w) {
    if (!w) return;
    w->RefreshLabelPlacement(0);
}

void SendLabelSettings(W_ImageWnd* w) {
    if (w) w->SendLabelSettings();
}

void ApplyFullScreenState(W_ImageWnd* w) {
    if (!w) return;
    // The flag covers just this call and is cleared right after it.
    if (G_pControlWnd) G_pControlWnd->m_bResetting = 1;
    w->ApplyFullScreenState(1);
    if (G_pControlWnd) G_pControlWnd->m_bResetting = 0;
}

} // namespace image_switch
