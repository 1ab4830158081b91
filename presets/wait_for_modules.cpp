// The wait for the current group's modules after they were told to reload.
#include <algorithm>
#include <vector>

#include "controlwnd/control_wnd.h"
#include "controlwnd/group_walk.h"
#include "controlwnd/module_command_steps.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"

namespace {

constexpr int kRounds = 20;
constexpr int kOstrellTries = 3;

// Every open image window of the members of the current module's group, painted again.
void RepaintCurrentGroupWindows() {
    // The current id and sub-ID are clamped, so a negative "nothing selected" value still gives a
    // valid index.
    const tmodule& cur = G_Module[G_V.G_nCom][std::clamp(G_V.G_nID, 0, kModuleIDs - 1)];
    ForEachGroupMember(
        cur.B_GroupIndex[std::clamp(G_V.G_nSID, 0, kOutputs - 1)], [](int link, int id, int sid) {
            const tmodule& m = G_Module[link][id];
            for (int i = 0; i < std::clamp<int>(m.B_ImageCount[sid], 0, kImagesPerOutput); ++i) {
                W_ImageWnd* w = G_pImageWnd[link][id][sid][i];
                // Slots without a window object, without a window handle or not marked open are
                // passed over.
                if (!w || !w->GetSafeHwnd() || m.B_Image[sid][i].I_IsOpen != 1) continue;
                w->Redraw();
                w->UpdateWindow();
                w->InvalidateRect(nullptr, TRUE);
            }
        });
}

} // namespace

// Scans the group once, then waits by the first rule that fits: type 17, then 19, then 18, else a
// fixed pause. One rule alone is applied, so a group with types 17 and 19 waits only for its type
// 17 module.
void W_ControlWnd::WaitForModules() {
    const int link = G_V.G_nCom;
    const int g = G_CurGroup.current;
    if (link < 1 || link >= kLinkSlots || g < 0 || g >= kMaxGroups) return;
    // 1.
    const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
    int zol = -1, teq = -1, largest = -1;
    std::vector<int> ostrells;
    for (int k = 0; k < count; ++k) {
        const tgroupmember& e = G_GroupMember[g][k];
        if (e.id >= kModuleIDs) continue;
        if (e.type == 17) {
            // Of several type 17 members the one with the largest sub-type is probed, and on a tie
            // the later one: sub-types 5, 8, 8 pick the third.
            if (e.subType >= largest) {
                largest = e.subType;
                zol = e.id;
            }
        } else if (e.type == 19) {
            teq = e.id;
        } else if (e.type == 18) {
            ostrells.push_back(e.id);
        }
    }
    // 2.
    if (G_SimulationMode != 0) return;
    // 3.
    if (zol >= 0) {
        // The callback repaints the group's open image windows. The extra second is spent only
        // when ProbeWait returns true.
        if (ProbeWait(link, zol, kRounds, 1500, 1, true, RepaintCurrentGroupWindows)) Sleep(1000);
        return;
    }
    // 4.
    if (teq >= 0) {
        if (ProbeWait(link, teq, kRounds, 50, 1, false)) Sleep(1000);
        return;
    }
    // 5.
    if (!ostrells.empty()) {
        // Each type 18 member is waited for in turn, so the waits add up.
        for (const int id : ostrells)
            TwoHitWait(link, id, kOstrellTries);
        return;
    }
    // 6.
    Sleep(1500);
}
