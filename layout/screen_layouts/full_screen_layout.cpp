// "Layout 4 (Full Screen)": every open image of the current output over the whole output, the last
// open one in front; the command again puts the output back as it was.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/layout_snapshot.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"

namespace {

// Held in I_FullScreenLayoutImage, this value means that no image has been put in front.
// LeaveFullScreenLayout writes it back, so an entry that finds no open image with a window stops
// before it touches the stacking.
constexpr int kNoFrontImage = 5;

// Works in two passes: the first saves each image and gives it full-output rates, the second
// applies the geometry and raises the images one by one. The flag set at the start is what makes
// the next run of the command take the leaving path.
void EnterFullScreenLayout(W_ControlWnd& wnd, int link, int id, int s) {
    tmodule& m = G_Module[link][id];
    const int count = LayoutImageCount(m, s);
    m.I_IsFullScreenLayout() = 1;
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) w->ShowWindow(SW_HIDE);
    for (int i = 0; i < count; ++i) {
        // The snapshot has to come before SetFullOutputRates, which overwrites the very rates it
        // saves.
        TakeSnapshotLeavingCrop(link, id, s, i);
        SetFullOutputRates(m.B_Image[s][i]);
    }
    // Must run before the series are rebuilt below, since B_SlaveSeries is overwritten there and
    // RestoreSeries can only give back what was stored here.
    StoreSeries(wnd, link, id);
    m.B_FullScreen[s] = 1;
    CZOL_Net& net = G_ZOLNet[link];
    const int code = OutputModeCodeOf(m, s);
    for (int i = 0; i < count; ++i) {
        W_ImageWnd* w = LayoutWindow(link, id, s, i);
        if (!w) continue;
        w->m_ismoveimage = 0;
        timage& im = m.B_Image[s][i];
        if (im.I_IsOpen) {
            im.I_IsFullScreen = 1;
            // Each pass overwrites the index, so the last open image that has a window wins: with
            // images 0 and 2 open it ends as 2.
            m.I_FullScreenLayoutImage = i;
            w->ApplyGeometry(link, id, i, 1, s, 0);
            net.ZOL_BringToTop(id, code, i, 0);
            w->Redraw();
            w->UpdateWindow();
            w->Invalidate(TRUE);
            w->SendLabelSettings();
        }
        w->ModifyStyle(WS_THICKFRAME, 0);
    }
    const int front = m.I_FullScreenLayoutImage;
    if (front == kNoFrontImage) return;
    SeriesFromOpenImages(m, s, count);
    // Images 0 and 1 form the first pair, 2 and 3 the second. The pair with the front image gets 1
    // and the other 0, the order RestoreStackAndLabels reads: front 1 gives {1, 0}, the second
    // pair raised first and the first pair over it.
    if (front < 2)
        m.B_SlaveSeries[0] = 1, m.B_SlaveSeries[1] = 0, m.I_LayerOrderCode = 32;
    else
        m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1, m.I_LayerOrderCode = 0;
    net.ZOL_BringToTop(id, code, front, 0);
    if (W_ImageWnd* w = LayoutWindow(link, id, s, front)) {
        w->RefreshLabelPlacement(0);
        w->Invalidate(TRUE);
    }
}

void LeaveFullScreenLayout(W_ControlWnd& wnd, int link, int id, int s) {
    tmodule& m = G_Module[link][id];
    const int count = LayoutImageCount(m, s);
    // Replaces the 3 that the command has just stored for the layout.
    m.B_LayoutNumber = 0;
    RestoreSeries(wnd, link, id);
    m.B_FullScreen[s] = 0;
    for (int i = 0; i < count; ++i)
        if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) w->ShowWindow(SW_HIDE);
    for (int i = 0; i < count; ++i) {
        // The open state must be back before LeaveSnapshotLayout runs, because that step applies
        // geometry only to images marked open.
        RestoreSnapshot(link, id, s, i);
        if (W_ImageWnd* w = LayoutWindow(link, id, s, i)) w->m_IsFullScreen = 0;
    }
    // Cleared before RestoreStackAndLabels, whose label step returns at once while this flag is
    // set.
    m.I_IsFullScreenLayout() = 0;
    m.I_FullScreenLayoutImage = kNoFrontImage;
    LeaveSnapshotLayout(link, id, s);
    RestoreStackAndLabels(link, id, s);
}

} // namespace

void W_ControlWnd::OnSpecialLayout4FullScreen() {
    const int link = G_V.G_nCom, id = G_V.G_nID, s = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    tmodule& m = G_Module[link][id];
    bool anyOpen = false;
    for (int i = 0; i < std::min(4, LayoutImageCount(m, s)); ++i)
        anyOpen |= m.B_Image[s][i].I_IsOpen != 0;
    // Nothing has been changed or sent yet, so with none of the first four images open the command
    // has no effect, in either direction.
    if (!anyOpen) return;
    ShowWaitCursor();
    CZOL_Net& net = G_ZOLNet[link];
    // The images are closed on the module while the layout changes; the matching call with 1 below
    // must be reached on every path after this one.
    net.PLOX_OpenCloseAllImage(id, 0);
    if (m_pOption) m_pOption->DisablePanel();
    m.B_LayoutNumber = 3;
    if (m.I_IsFullScreenLayout() == 0)
        EnterFullScreenLayout(*this, link, id, s);
    else
        LeaveFullScreenLayout(*this, link, id, s);
    // Both paths have hidden all the image windows, so the visible set is rebuilt here from
    // I_IsOpen, which leaving has restored from the snapshot.
    for (int i = 0; i < LayoutImageCount(m, s); ++i)
        if (W_ImageWnd* w = LayoutWindow(link, id, s, i))
            w->ShowWindow(m.B_Image[s][i].I_IsOpen ? SW_SHOW : SW_HIDE);
    net.PLOX_OpenCloseAllImage(id, 1);
    RefreshMenuState(link, id, s);
    if (m_pOption) m_pOption->RefreshPanel();
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd)
        m_pModuleLayoutWnd->SelectModule(link, id);
}
