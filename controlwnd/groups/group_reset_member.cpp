// One member of a group shown again after its reset, and the group full-screen helpers that the
// group restructurings and the panel call.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "optionpanel/option_panel.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"

namespace {

// Limits the stored count to the size of the image arrays, so a loop up to this value stays inside
// them.
int ImagesOf(const tmodule& m, int output) {
    return std::clamp<int>(m.B_ImageCount[output], 0, kImagesPerOutput);
}

bool OsdFamily(int family) {
    return family == 13 || family == 14 || family == 18;
}

// The window of the full-screen image of the first member (on its own link) whose output shows full
// screen.
W_ImageWnd* FirstFullScreenWindow(int g, int* outLink, int* outId, int* outSid) {
    for (const GroupMemberRef& e : GroupMembers(g)) {
        const tmodule& m = G_Module[e.link][e.id];
        // The first full-screen member decides. If its image number is out of range the result is
        // null although the three outputs are set; later members are not tried.
        if (!m.B_FullScreen[e.sid]) continue;
        *outLink = e.link, *outId = e.id, *outSid = e.sid;
        const int fs = m.B_FullScreenImage[e.sid];
        return fs >= 0 && fs < kImagesPerOutput ? G_pImageWnd[e.link][e.id][e.sid][fs] : nullptr;
    }
    return nullptr;
}

// The first to-back image window of the output of the first full-screen member.
W_ImageWnd* FirstToBackWindowOfFullScreenMember(int g) {
    int link = 0, id = 0, sid = 0;
    FirstFullScreenWindow(g, &link, &id, &sid);
    // The returned window is ignored on purpose: only the position is needed, and valid links
    // start at 1, so 0 means that no member shows full screen.
    if (link == 0) return nullptr;
    const tmodule& m = G_Module[link][id];
    for (int i = 0; i < ImagesOf(m, sid); ++i)
        if (m.B_Image[sid][i].I_ToBack) return G_pImageWnd[link][id][sid][i];
    return nullptr;
}

} // namespace

void W_ControlWnd::ExitGroupFullScreen(int group) {
    int link = 0, id = 0, sid = 0;
    // The group is left through a single window, that of its first full-screen member; without one
    // nothing happens.
    if (W_ImageWnd* w = FirstFullScreenWindow(group, &link, &id, &sid)) w->ToggleFullScreen(0);
}

void W_ControlWnd::ReapplyGroupFullScreenToBack(int group) {
    if (W_ImageWnd* w = FirstToBackWindowOfFullScreenMember(group)) w->OnFullScreenToBack();
}

void W_ControlWnd::RelayerGroupBackImage(int group) {
    if (W_ImageWnd* w = FirstToBackWindowOfFullScreenMember(group)) w->RaiseInLayerOrder(0);
}

// Saves the member's latest preset and, where that does not already finish the job, sends its
// state again and brings windows and panel into step.
void W_ControlWnd::GroupResetMember(int link, int id, int subId, int mode) {
    if (link < 1 || link >= kLinkSlots || id < 0 || id >= kModuleIDs) return;
    // A bad link or module id is refused above, but an output number is pulled into range, so -1
    // is treated as output 0.
    const int sid = std::clamp(subId, 0, kOutputs - 1);
    tmodule& m = G_Module[link][id];
    CZOL_Net& net = G_ZOLNet[link];
    D_Option* panel = m_pOption;
    const int type = m.I_Style, family = type & 0x7F;
    // G1.
    if (!m_IsAutoTest) {
        if (family == 15 || type == 17 || type == 18 || type == 20) {
            // A nonzero result ends the work here; on zero the state is sent again below. Type 19
            // ends after its write in either case. In auto test neither runs and all types go on.
            if (panel && panel->SaveLatestPreset(id, sid, 1)) return;
        } else if (type == 19) {
            WriteLatestPreset(ResetBiosOf(link, id) > 0x20080101u ? 1 : 0, link, id, sid);
            return;
        }
    }
    // G2.
    m_bAllFamily1314 = 1;
    if (family == 13 || family == 15 || family == 18)
        for (int i = 0; i < ImagesOf(m, 0); ++i)
            if (m.B_Image[0][i].I_IsFullScreen) {
                if (W_ImageWnd* w = G_pImageWnd[link][id][0][i]) w->OnFullScreen();
                break;
            }
    m_bAllFamily1314 = AllFoundOfFamily1314(link) ? 1 : 0;
    // G3.
    const bool groupView = G_LinkInUse[link] == 1;
    // The value 0 here is paired with the value 1 after the state has been sent. Both calls depend
    // on the same three conditions, so these need to stay alike.
    if (groupView && m_bAllFamily1314 && G_SetMonitorpos == 1) OpenCloseAllAtOutputPosition(link, 0);
    // G4-G7.
    if (!ResendModuleState(*this, link, id, sid, mode == 1 ? 2 : 1)) return;
    // G8.
    if (panel) panel->m_bLoadingPreset = 0;
    // The refresh is left out while output 0 shows full screen in the group view.
    if (panel && !(m.B_FullScreen[0] && groupView)) panel->RefreshPanel();
    if (groupView && m_bAllFamily1314) {
        if (G_SetMonitorpos == 1) OpenCloseAllAtOutputPosition(link, 1);
    } else if (OsdFamily(family)) {
        net.PLOX_OpenCloseAllImage(id, 1);
    }
    if (OsdFamily(family)) net.RUV_CloseAllOSD(id, 1, 0);
}
