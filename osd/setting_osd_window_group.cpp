// The Setting OSD dialog in a window group: the full-screen images and clock windows that OK, Update
// and Cancel bring back to the top.
#include <vector>

#include "controlwnd/clock_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/output_mode_rules.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/globals.h"
#include "osd/setting_osd.h"

namespace {

DWORD Date(int link, int id, bool mbd) {
    unsigned long d = 0;
    if (mbd)
        G_ZOLNet[link].GetMBDBIOSver(id, &d);
    else
        G_ZOLNet[link].GetBIOSver(id, &d);
    return static_cast<DWORD>(d);
}

} // namespace

bool D_SettingOSD::InWindowGroup() const {
    const int group = Module().B_GroupIndex[m_Output];
    return group >= 0 && group < kMaxGroups && G_GroupLayoutFullScreen[group] == 1;
}

void D_SettingOSD::RaiseFullScreenImage(int link, int id, int output) {
    const tmodule& m = G_Module[link][id];
    const int image = m.B_FullScreenImage[output];
    if (m.B_FullScreen[output] != 1 || image < 0 || image >= kImagesPerOutput) return;
    if (W_ImageWnd* w = G_pImageWnd[link][id][output][image]) w->RaiseInLayerOrder(0);
}

void D_SettingOSD::RaiseMembersFullScreenLastFirst() const {
    if (!InWindowGroup()) return;
    const std::vector<GroupMemberRef> members = GroupMembers(Module().B_GroupIndex[m_Output]);
    for (auto it = members.rbegin(); it != members.rend(); ++it)
        RaiseFullScreenImage(it->link, it->id, it->sid);
}

// Members whose clock is shown and drawn over the images: families 15 and 16, and the type-17 clock
// model 122 on main and MBD firmware after 0x20070514.
void D_SettingOSD::RaiseMemberClocks() const {
    if (!InWindowGroup()) return;
    ForEachGroupMember(Module().B_GroupIndex[m_Output], [](int link, int id, int sid) {
        const tmodule& m = G_Module[link][id];
        const int f = m.I_Style & 0x7F;
        if (!(m.B_Clock[sid].ClockFlags & 1)) return;
        const bool overImages = f == 15 || f == 16 ||
                                (m.I_Style == 17 && m.MBStyle == 122 && Date(link, id, false) > 0x20070514 &&
                                 Date(link, id, true) > 0x20070514);
        if (!overImages) return;
        if (W_ClockWnd* c = G_pClockWnd[link][id][sid]) c->BringWindowToTop();
    });
}

// Update in a window group in full screen: the front layer to the top of the module.
void D_SettingOSD::BringFrontLayerToTop() {
    const tmodule& m = Module();
    const int front = m.B_LayerOrder[4];
    if (!InWindowGroup() || m.B_FullScreen[m_Output] != 1 || front >= kImagesPerOutput) return;
    G_ZOLNet[m_Link].ZOL_BringToTop(m_ID, OutputModeCodeOf(m, 0), front, 0);
}
