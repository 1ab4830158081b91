// Sending a family-17 image to the bottom of the layer list, and restacking the other members of
// its output's group in their own lists.
#include "controlwnd/group_walk.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/image_wnd.h"
#include "imagewnd/stacking/layer_rules.h"
#include "imagewnd/stacking/stacking_support.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/globals.h"

namespace {

// Raises the windows of a member's output in its layer order, each first sent to the top of the
// module when `send` is set.
void RestackMember(int link, int id, int sid, bool send) {
    const tmodule& m = G_Module[link][id];
    for (int k = m.B_ImageCount[sid] - 1; k >= 0; --k) {
        const int entry = m.B_LayerOrder[k];
        W_ImageWnd* w = StoredImageWnd(link, id, sid, entry, "layer entry");
        if (!w) continue;
        if (send) G_ZOLNet[link].ZOL_BringToTop(id, StackModeCode(m, sid), entry, 0);
        RaiseAndRedraw(w);
    }
}

} // namespace

void W_ImageWnd::RaiseInLayerOrder(int noDevice) {
    tmodule& m = G_Module[m_Link][m_ModuleID];
    if ((m.I_Style & 0x7F) != 17) return;
    const int count = m.B_ImageCount[m_Output];
    SendDownInLayerList(m.B_LayerOrder, m.B_SubType, m_Image, count);
    for (int k = count - 1; k >= 0; --k) {
        const int entry = m.B_LayerOrder[k];
        W_ImageWnd* w = StoredImageWnd(m_Link, m_ModuleID, m_Output, entry, "layer entry");
        if (!w) continue;
        const timage& im = m.B_Image[m_Output][entry];
        if (im.I_IsOpen != 1 || (G_ProductMode == 2 && im.I_ToBack)) continue;
        if (!noDevice) G_ZOLNet[m_Link].ZOL_BringToTop(m_ModuleID, StackModeCode(m, m_Output), entry, 0);
        RaiseAndRedraw(w);
    }
    ForEachGroupMember(OutputGroup(m, m_Output), [&](int link, int id, int sid) {
        if ((link == m_Link && id == m_ModuleID) || G_Module[link][id].I_Style == 19) return;
        RestackMember(link, id, sid, !noDevice);
    });
}
