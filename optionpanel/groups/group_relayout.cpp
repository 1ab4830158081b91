// After an output resolution change: every window of the current group laid out again on the canvas
// alone (nothing is sent to the modules), then the remembered selection made again.
#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/system_walks.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "layout/output_geometry.h"
#include "moduledb/image_geometry.h"
#include "optionpanel/option_panel.h"
#include "optionpanel/output_meters.h"
#include "selection_support.h"

using namespace selection;

namespace {

// Places one image on the canvas only: with the no-send flag set nothing goes to the module.
void PlaceOnCanvas(int link, int id, int sid, int image) {
    // The number can come straight from a layer-order byte, which may hold up to 255, so a value
    // outside the image array is dropped here before it is used as an index.
    if (image < 0 || image >= kImagesPerOutput) return;
    W_ImageWnd* w = G_pImageWnd[link][id][sid][image];
    if (!w) return;
    // The flag must cover just the one ApplyGeometry call and be cleared on the way out. Left set,
    // it would keep later geometry changes of this window on the canvas as well.
    w->m_CanvasOnly = 1;
    if (G_Module[link][id].B_Image[sid][image].I_IsOpen) w->ApplyGeometry(link, id, image, 0, sid, 0);
    w->m_CanvasOnly = 0;
}

// Style 17 is compared whole, the other styles without their top bit: 143 (0x8F) masks to 15 and
// is placed like 15. Any other style, 19 among them, places no image here.
void PlaceImages(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    const int family = m.I_Style & 0x7F;
    if (m.I_Style == 17) {
        // Each placement raises its image in the list, so the list is read once before.
        BYTE order[kImagesPerOutput];
        std::copy(std::begin(m.B_LayerOrder), std::begin(m.B_LayerOrder) + kImagesPerOutput, order);
        // Runs from the last entry to the first, so order[0] is placed last and is the last one
        // raised. Going forwards would turn the layer order round.
        for (int k = kImagesPerOutput - 1; k >= 0; --k)
            PlaceOnCanvas(link, id, sid, order[k]);
    } else if (family == 15 || family == 16 || family == 18 || family == 20) {
        for (int i = 0; i < Images(m, sid); ++i)
            PlaceOnCanvas(link, id, sid, i);
    }
    if (family == 15)
        if (W_ClockWnd* clock = G_pClockWnd[link][id][sid]) {
            // The clock gets the canvas width and height less the margins, taken from right minus
            // left and bottom minus top, because the rectangle need not start at zero.
            const RECT& r = m.B_CanvasRect[sid];
            const BYTE time[3] = {};
            clock->Reposition(r.right - r.left - G_HorzMargin, r.bottom - r.top - G_VertMargin, 0, 0, time);
        }
}

} // namespace

// Works in two passes over the members: the first rebuilds geometry and windows, the second raises
// clocks once the selection has been restored. The link must be valid, otherwise nothing is
// touched.
void D_Option::RelayoutGroupWindows() {
    const int link = G_V.G_nCom;
    if (!ValidLink(link)) return;
    // Read before the loop because SelectModule on the layout window, called for the members, may
    // move the selection.
    const int rememberedID = G_V.G_nID, rememberedSID = G_V.G_nSID;
    const int g = G_CurGroup.current;
    for (int k = 0; k < Members(g); ++k) {
        const tgroupmember& gm = G_GroupMember[g][k];
        // An ID byte of 128 or more turns negative in the cast and marks an entry to skip. The
        // other two tests keep the array indexes below in range.
        if (static_cast<signed char>(gm.id) < 0 || gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
        const int id = gm.id, sid = gm.sid;
        DeriveOutputGeometry(link, id, 0, sid);
        Relayout(link, id, 255, 0, 0, sid);
        DisablePanel();
        const tmodule& m = G_Module[link][id];
        // Style 19 has meters to rescale and no images to place, so the rest of the loop body,
        // including the layout window update, is skipped for it.
        if (m.I_Style == 19) {
            RescaleOutputMeters(link, id, sid);
            continue;
        }
        PlaceImages(link, id, sid);
        for (int i = 0; i < Images(m, sid); ++i)
            if (W_ImageWnd* w = G_pImageWnd[link][id][sid][i]) w->Invalidate(TRUE);
        if (G_ProductMode != 2 && G_ProductMode != 3 && G_pControlWnd && G_pControlWnd->m_pModuleLayoutWnd) {
            G_pControlWnd->m_pModuleLayoutWnd->SelectModule(link, id);
            G_pControlWnd->m_pModuleLayoutWnd->Invalidate(TRUE);
        }
    }
    HideClocksBeforeCurrentInFullScreen();
    if (G_pControlWnd) G_pControlWnd->OnGroupReset();
    UpdateTitle();
    MainWindowTitle();
    // The ID is passed counted from one and the sub-ID counted from zero.
    SelectModuleID(rememberedID + 1);
    SelectSubID(rememberedSID, 1);
    for (int k = 0; k < Members(g); ++k) {
        const tgroupmember& gm = G_GroupMember[g][k];
        if (static_cast<signed char>(gm.id) < 0 || gm.id >= kModuleIDs || gm.sid >= kOutputs) continue;
        if (G_Module[link][gm.id].I_Style != 17 || !ClockType17(link, gm.id)) continue;
        const DWORD flags = G_Module[link][gm.id].B_Clock[0].ClockFlags;
        const bool full = InFullScreenGroup(g);
        // Bit 0 is needed in both cases, bit 1 as well in a full-screen group. Flags 1 raise the
        // clock outside full screen only, 3 in both, and 2 in neither.
        if (((flags & 1) && !full) || ((flags & 3) == 3 && full))
            if (W_ClockWnd* c = G_pClockWnd[link][gm.id][gm.sid]) c->BringWindowToTop();
    }
    RefreshPanel();
}
