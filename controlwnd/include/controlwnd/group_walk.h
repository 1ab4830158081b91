// The members of a group, each on its own link from the group table.
#pragma once

#include <algorithm>

#include "moduledb/groups/group_table.h"
#include "moduledb/tables/module_table.h"

// Calls visit(link, id, sid) for each member of group g in member order; members whose link,
// ID or sub-ID lie outside the tables are passed over.
template <class F> void ForEachGroupMember(int g, F visit) {
    if (g < 0 || g >= kMaxGroups) return;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
    for (int k = 0; k < count; ++k) {
        const tgroupmember& m = G_GroupMember[g][k];
        const int link = m.linkIndex + 1;
        if (link < 1 || link >= kLinkSlots || m.id >= kModuleIDs || m.sid >= kOutputs) continue;
        visit(link, int(m.id), int(m.sid));
    }
}
