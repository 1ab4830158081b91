// The VGA Router panel's "Restore": output 0 of the module back as the layout found it, the panel
// hidden (it stays with the module).
#include "adjust/vga_router.h"
#include "controlwnd/control_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"

namespace {

constexpr UINT kBusyCursor = 186;
constexpr int kRouterImages = 4;

} // namespace

// Restores in the same order as the split screen panel, but the open and close commands depend on
// the routing. m_TopImage and m_BottomImage therefore must not change before the loop has
// finished.
void D_VGARouter::OnCancel() {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_Link];
    D_Option* panel = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    // 1. to 4.
    m.B_LayoutNumber = 0;
    for (int i = 0; i < kRouterImages; ++i)
        if (W_ImageWnd* w = Window(i)) w->ShowWindow(SW_HIDE);
    SetCursor(LoadAppCursor(kBusyCursor));
    // Images stay closed on the device until the matching call with 1 near the end.
    net.PLOX_OpenCloseAllImage(m_ModuleID, 0);
    if (G_pControlWnd) RestoreSeries(*G_pControlWnd, m_Link, m_ModuleID);
    m.I_IsVgaRouterLayout() = 0;
    EnableControls(FALSE);
    if (panel) panel->DisablePanel();
    // 5.
    for (int i = 0; i < kRouterImages; ++i) {
        timage& im = m.B_Image[0][i];
        W_ImageWnd* w = Window(i);
        // Comes before the tests below, since im refers to the record and its open flag is read
        // after this call.
        RestorePanelImage(m_Link, m_ModuleID, i);
        // The layout kept just these two images open on the device. With routing 0 and 2, images 1
        // and 3 are the ones that need an open command below.
        const bool routed = i == m_TopImage || i == m_BottomImage;
        if (im.I_IsOpen) {
            if (!routed) net.PLOX_Open_Close_Image(m_ModuleID, i, 1);
            if (w) {
                // Tracking pauses for the placement alone and resumes right after it.
                w->m_IsSizeTracking = 0;
                w->ApplyGeometry(m_Link, m_ModuleID, i, 1, 0, 0);
                w->m_IsSizeTracking = 1;
                w->BringWindowToTop();
                w->UpdateWindow();
                w->UpdateOutputWindows(m_Link, m_ModuleID);
            }
        } else {
            im.I_IsOpen = 0;
            if (w) w->SendLabelSettings();
            if (!routed) net.PLOX_Open_Close_Image(m_ModuleID, i, 1);
            // An image that ends up closed has its video hidden here, after the open command for
            // an unrouted one.
            net.ZOL_HideVideo(m_ModuleID, i, m.B_VideoStandard[0], 0);
            if (w) {
                w->ShowWindow(SW_HIDE);
                w->UpdateWindow();
            }
        }
    }
    // 6.
    if (panel) panel->RefreshPanel();
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(m_Link, m_ModuleID, 0);
    // The dialog is hidden rather than destroyed, so its controls must work again when it is next
    // shown.
    EnableControls(TRUE);
    // 7. No restacking while an image is to back in full screen.
    if (!ToBackInFullScreen(m)) RestorePairStacking(m_Link, m_ModuleID, 0);
    // 8. to 11.
    RestoreFrontLabels(m_Link, m_ModuleID, 0);
    // Shows just the images the restored record has open; the others stay hidden from the first
    // step.
    for (int i = 0; i < kRouterImages; ++i)
        if (W_ImageWnd* w = Window(i); w && m.B_Image[0][i].I_IsOpen) w->ShowWindow(SW_SHOW);
    if (W_ImageWnd* w = Window(3)) w->RaiseOutputImages(m_Link, m_ModuleID, 3, 1);
    net.PLOX_OpenCloseAllImage(m_ModuleID, 1);
    // 12. A modeless panel is only hidden.
    ShowWindow(SW_HIDE);
}
