// The Special Screen Layout panel's "Restore": every image of output 0 back as the split found it,
// the panel hidden (it stays with the module).
#include "adjust/split_screen_panel.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "layout/layout_snapshot.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "platform/input.h"

namespace {

constexpr UINT kBusyCursor = 186;

} // namespace

// Runs in a fixed order: everything is hidden and closed first, each record is then taken back and
// its window placed, and stacking and visibility come last. Doing the visible steps last keeps
// half-restored images from being shown.
void D_SpecialScreenLayout::OnCancel() {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_Link];
    // Stays null without a control window, so every later use of the panel is guarded.
    D_Option* panel = G_pControlWnd ? G_pControlWnd->m_pOption : nullptr;
    const int count = ImageCount();
    // 1. to 3.
    m.B_LayoutNumber = 0;
    SetCursor(LoadAppCursor(kBusyCursor));
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = Window(i)) w->ShowWindow(SW_HIDE);
    // The 0 here and the 1 near the end bracket the whole restoration. An exit added in between
    // would leave the images closed.
    net.PLOX_OpenCloseAllImage(m_ModuleID, 0);
    EnableControls(FALSE);
    EnableDlgItem(IDC_APPLY, FALSE);
    UpdateWindow();
    if (panel) panel->DisablePanel();
    m.I_IsSplitScreenLayout() = 0;
    if (G_pControlWnd) RestoreSeries(*G_pControlWnd, m_Link, m_ModuleID);
    // No restacking while an image is to back in full screen (found before step 4 clears the flags).
    const bool toBack = ToBackInFullScreen(m);
    // 4.
    const int code = OutputModeCodeOf(m, 0);
    for (int i = 0; i < count; ++i) {
        timage& im = m.B_Image[0][i];
        W_ImageWnd* w = Window(i);
        // Has to come first in the loop: im is a reference into the record, so the tests below
        // read the values as they stand after this call.
        RestorePanelImage(m_Link, m_ModuleID, i);
        // A closed image is sent to the bottom in either case, an open one just when Plox() holds.
        // Otherwise an open image keeps its flag.
        if (im.I_ToBack == 1 && (Plox() || !im.I_IsOpen)) {
            net.PLOX_BringToBottom(m_ModuleID, i, 0);
            im.I_ToBack = 0;
        }
        if (im.I_IsOpen) {
            if (w) {
                // Size tracking is off just while ApplyGeometry places the window.
                w->m_IsSizeTracking = 0;
                w->ApplyGeometry(m_Link, m_ModuleID, i, 1, 0, 0);
                w->m_IsSizeTracking = 1;
                w->BringWindowToTop();
                w->UpdateWindow();
            }
            // Raising follows the image number, so with 0 and 2 open, image 2 is raised last. The
            // pair restacking after the loop may change that order.
            net.ZOL_BringToTop(m_ModuleID, code, i, 0);
        } else {
            im.I_IsOpen = 0;
            if (w) w->SendLabelSettings();
            net.ZOL_HideVideo(m_ModuleID, i, m.B_VideoStandard[0], 0);
            if (w) w->UpdateWindow();
        }
    }
    // 5. to 8.
    if (!toBack) RestorePairStacking(m_Link, m_ModuleID, 0);
    RestoreFrontLabels(m_Link, m_ModuleID, 0);
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = Window(i)) w->ShowWindow(m.B_Image[0][i].I_IsOpen ? SW_SHOW : SW_HIDE);
    if (panel) panel->RefreshPanel();
    if (G_pControlWnd) G_pControlWnd->RefreshMenuState(m_Link, m_ModuleID, 0);
    net.PLOX_OpenCloseAllImage(m_ModuleID, 1);
    if (W_ImageWnd* w = Window(3)) w->RaiseOutputImages(m_Link, m_ModuleID, 3, 1);
    // 9. A modeless panel is only hidden.
    for (W_ImageWnd* w : G_pImageWnd[m_Link][m_ModuleID][0])
        if (w) w->m_IsSizeTracking = 1;
    ShowWindow(SW_HIDE);
}
