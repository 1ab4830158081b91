// A module's windows on the group canvas raised in their stored order, its clock after them.
#include "controlwnd/clock_wnd.h"
#include "controlwnd/control_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"

namespace {

// Null is accepted because Window returns it for an image number outside the output.
void RaiseRedrawUpdate(W_ImageWnd* w) {
    if (!w) return;
    w->BringWindowToTop();
    w->Redraw();
    w->UpdateWindow();
}

W_ImageWnd* Window(int link, int id, int out, int image) {
    return image >= 0 && image < kImagesPerOutput ? G_pImageWnd[link][id][out][image] : nullptr;
}

// The other window of a pair first, then the one its series names, so that one ends on top.
void StackPair(int link, int id, int named, int first) {
    // A series entry outside the pair leaves both windows where they are. With first 2 and named
    // 3, window 2 is raised and then 3 over it.
    if (named != first && named != first + 1) return;
    RaiseAndRedraw(Window(link, id, 0, named == first ? first + 1 : first));
    RaiseAndRedraw(Window(link, id, 0, named));
}

// Families 8, 9 and 11; false when a to-back image in full screen ends the raise.
bool RaisePairs(int link, int id) {
    const tmodule& m = G_Module[link][id];
    if (m.B_FullScreen[0])
        for (int k = 0; k < 4 && k < m.B_ImageCount[0]; ++k) {
            // k ^ 1 is the pair partner. For k = 2 window 3 is raised, then the two entries of
            // B_WndSeries_Slave1 for the other pair.
            if (!m.B_Image[0][k].I_ToBack) continue;
            RaiseAndRedraw(Window(link, id, 0, k ^ 1));
            const int* other = k < 2 ? m.B_WndSeries_Slave2 : m.B_WndSeries_Slave1;
            RaiseAndRedraw(Window(link, id, 0, other[0]));
            RaiseAndRedraw(Window(link, id, 0, other[1]));
            return false;
        }
    if (m.B_SlaveSeries[0] != 0 && m.B_SlaveSeries[1] != 0) return true;
    // The pair stacked last ends on top: images 0 and 1 here, images 2 and 3 when B_SlaveSeries[0]
    // is 0.
    if (m.B_SlaveSeries[0] != 0) {
        StackPair(link, id, m.B_WndSeries_Slave2[1], 2);
        StackPair(link, id, m.B_WndSeries_Slave1[1], 0);
    } else {
        StackPair(link, id, m.B_WndSeries_Slave1[1], 0);
        StackPair(link, id, m.B_WndSeries_Slave2[1], 2);
    }
    return true;
}

} // namespace

void W_ControlWnd::RaiseGroupWindows(int id, BOOL send) {
    const int link = G_V.G_nCom, sid = std::clamp(G_V.G_nSID, 0, kOutputs - 1);
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    const tmodule& m = G_Module[link][id];
    const int group = m.B_GroupIndex[sid];
    if (GroupFullScreenToBack(group) || m.I_Style == 19) return;
    const int family = m.I_Style & 0x7F;
    const int top = m.B_WndTop_ZOL4x[sid];
    if (family == 8 || family == 9 || family == 11) {
        // False also skips the clock, the command to the module and the selection in the layout
        // window.
        if (!RaisePairs(link, id)) return;
    } else if (m.I_Style == 17) {
        for (int k = kImagesPerOutput - 1; k >= 0; --k)
            RaiseRedrawUpdate(Window(link, id, sid, m.B_LayerOrder[k]));
    } else {
        const int count = std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput);
        // Going from the highest index down leaves lower images in front, with the top image held
        // back for last: count 4 and top 2 give 3, 1, 0, 2.
        for (int i = count - 1; i >= 0; --i)
            if (i != top) RaiseRedrawUpdate(Window(link, id, sid, i));
        RaiseRedrawUpdate(Window(link, id, sid, top));
    }
    const DWORD flags = m.B_Clock[sid].ClockFlags;
    // Bit 0 is needed for any raise, bit 1 as well in group full screen: flags 1 raise the clock
    // only outside full screen, flags 3 in both.
    if (IsClockCapable(link, id) && (flags & 1) && !(GroupFullScreen(group) && !(flags & 2)))
        RaiseClockWnd(link, id, sid);
    if (send) G_ZOLNet[link].ZOL_BringToTop(id, StackModeCode(m, sid), top, 0);
    if (G_ProductMode != 2 && G_ProductMode != 3 && m_pModuleLayoutWnd)
        m_pModuleLayoutWnd->SelectModule(link, id);
}
