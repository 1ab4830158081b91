// The wait that lets the modules of the current group finish a reconfiguration.
#include <algorithm>

#include "controlwnd/control_wnd.h"
#include "controlwnd/module_command_steps.h"
#include "ctrl_zol/czol_net.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "platform/clock.h"

// Holds the caller back while the current group's modules settle. One pass over the member table
// counts the module types and picks whom to poll; then a single kind of wait is chosen, type 17
// before 19 before 18, with a flat second for a group that has none of them.
void W_ControlWnd::WaitForGroupModules() {
    const int link = G_V.G_nCom;
    const int g = G_CurGroup.current;
    if (link < 1 || link >= kLinkSlots || g >= kMaxGroups) return;
    const int count = std::min<int>(G_GroupHeader.memberCount[g], kMaxGroupMembers);
    int type17 = 0, type18 = 0, type19 = 0, target17 = -1, target19 = -1, maxSubType = 0;
    for (int k = 0; k < count; ++k) {
        const tgroupmember& e = G_GroupMember[g][k];
        if (e.id >= kModuleIDs) continue;
        if (e.type == 17) {
            ++type17;
            // On equal sub types the later member wins: type 17 members with 2, 5, 5 make the
            // third the target.
            if (e.subType >= maxSubType) {
                maxSubType = e.subType;
                target17 = e.id;
            }
        } else if (e.type == 18) {
            ++type18;
            maxSubType = std::max<int>(maxSubType, e.subType);
        } else if (e.type == 19) {
            ++type19;
            target19 = e.id;
        }
    }
    if (G_SimulationMode != 0) return;
    if (type17 > 0) {
        // The module table must agree with the group table on the type; otherwise the method
        // returns without waiting.
        if (target17 < 0 || G_Module[link][target17].I_Style != 17) return;
        if (ProbeWait(link, target17, 20, 1500, 1, true)) Sleep(1000);
        return;
    }
    if (type19 > 0) {
        if (G_Module[link][target19].I_Style != 19) return;
        if (ProbeWait(link, target19, 20, 50, 1, false)) Sleep(1000);
        return;
    }
    if (type18 > 0) {
        for (int k = 0; k < count; ++k) {
            const int id = G_GroupMember[g][k].id;
            if (id < kModuleIDs && G_Module[link][id].I_Style == 18) TwoHitWait(link, id, 20);
        }
        return;
    }
    Sleep(1000);
}
