// The members of a group, each on its own link from the group table.
#pragma once

#include <algorithm>
#include <vector>

#include "moduledb/groups/group_member_link.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/module_table.h"

// The links that hold members of group g, in ascending order.
std::vector<int> GroupMemberLinks(int g);

// Calls visit(link, id, sid) for each member of group g in member order, on the member's own link
// (GroupMemberLink); members whose link, ID or sub-ID lie outside the tables are passed over.
template <class F> void ForEachGroupMember(int g, F visit) {
    if (g < 0 || g >= kMaxGroups) return;
    const int count = std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers);
    for (int k = 0; k < count; ++k) {
        const tgroupmember& m = G_GroupMember[g][k];
        const int link = GroupMemberLink(m);
        if (link < 1 || link >= kLinkSlots || m.id >= kModuleIDs || m.sid >= kOutputs) continue;
        visit(link, int(m.id), int(m.sid));
    }
}

// A member of a group: the link, the module ID and the sub-ID.
struct GroupMemberRef {
    int link, id, sid;
};

// The members of group g in member order, as ForEachGroupMember walks them.
inline std::vector<GroupMemberRef> GroupMembers(int g) {
    std::vector<GroupMemberRef> out;
    ForEachGroupMember(g, [&](int link, int id, int sid) { out.push_back({link, id, sid}); });
    return out;
}
