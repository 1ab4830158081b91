// Shared pieces of the panel's selection and group operations.
#include "selection_support.h"

#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "controlwnd/control_window_title.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/preset/preset_apply.h"
#include "platform/wnd.h"

namespace selection {

namespace {
constexpr int kMeterCountOffset = 9; // big-endian window count in the first window's header
} // namespace

// The 0 for an invalid module lies below kTEQNewFirmware, so callers take it for older firmware.
DWORD BIOSDate(int link, int id) {
    return ValidModule(link, id) ? ModuleBIOSDate(link, id) : 0;
}

void ShowWnd(CWnd* w, bool show) {
    if (w && IsWindow(w->GetSafeHwnd())) w->ShowWindow(show ? SW_SHOW : SW_HIDE);
}

int MeterCount(int link, int id, int board) {
    if (!ValidModule(link, id) || board < 0 || board >= kOutputs) return 0;
    const auto& first = G_pTEQMeterWnd[link][id][board][0];
    // Without the first window there is no header to read; the count is then 0 and ForEachMeter
    // visits nothing.
    if (!first) return 0;
    const auto& h = first->m_PresetHeader;
    // High byte first: 0x00 and 0x04 give 4 windows. The cap bounds the index that ForEachMeter
    // uses.
    return std::min((h[kMeterCountOffset] << 8) | h[kMeterCountOffset + 1], kTEQMaxWindows);
}

void ShowMeters(int link, int id, int board, bool show) {
    ForEachMeter(link, id, board, [show](AnalogMeterWindow& w) { w.ShowWindow(show); });
}

// A dialog is touched only if its slot in B_LayoutValues is set and its layout is active: slot 5
// for the split screen, slot 6 for the router. A null dialog pointer is left to ShowWnd.
void ShowLayoutDialogs(int link, int id, bool show) {
    if (!ValidModule(link, id)) return;
    const tmodule& m = G_Module[link][id];
    if (m.B_LayoutValues[5] && m.I_IsSplitScreenLayout()) ShowWnd(m.m_pSpecialScreenLayoutDlg, show);
    if (m.B_LayoutValues[6] && m.I_IsVgaRouterLayout()) ShowWnd(m.m_pVGARouterDlg, show);
}

void EnableLayoutDialogs(int link, int id, int enable) {
    if (!ValidModule(link, id)) return;
    const tmodule& m = G_Module[link][id];
    // The pointer is tested here because EnableWindow is called on it directly, without the null
    // check in ShowWnd.
    if (m.B_LayoutValues[6] && m.I_IsVgaRouterLayout() && m.m_pVGARouterDlg)
        m.m_pVGARouterDlg->EnableWindow(enable);
    if (m.B_LayoutValues[5] && m.I_IsSplitScreenLayout() && m.m_pSpecialScreenLayoutDlg)
        m.m_pSpecialScreenLayoutDlg->EnableWindow(enable);
}

void RedrawOutput(int link, int id, int out) {
    if (!ValidModule(link, id)) return;
    const tmodule& m = G_Module[link][id];
    // Images and Output clamp the output alike, so -1 redraws output 0 with that output's own
    // image count.
    for (int i = 0; i < Images(m, out); ++i)
        if (W_ImageWnd* w = G_pImageWnd[link][id][Output(out)][i]) w->Redraw();
}

void MainWindowTitle(bool blankAfterPrefix) {
    // A window object without a handle counts as no main window, since a title needs a real
    // window.
    if (!G_pControlWnd || !G_pControlWnd->GetSafeHwnd()) return;
    G_pControlWnd->SetWindowText(ControlWindowTitle(blankAfterPrefix));
    G_pControlWnd->RefreshMenuState(G_V.G_nCom, G_V.G_nID, G_V.G_nSID);
}

void Relayout(int link, int id, int limitCode, int forceSend, int fillFullScreen, int output) {
    if (!G_pControlWnd || !ValidModule(link, id)) return;
    RelayoutControlWindow(G_pControlWnd, link, id, limitCode, forceSend, fillFullScreen, Output(output));
}

void LayoutWindowSelect(int link, int id) {
    if (G_ProductMode == 2 || G_ProductMode == 3 || !G_pControlWnd) return;
    if (W_ModuleLayoutWnd* w = G_pControlWnd->m_pModuleLayoutWnd) w->SelectModule(link, id);
}

} // namespace selection
