// The link each member of the group table is reached on.
#include "moduledb/groups/group_member_link.h"

#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

int GroupMemberLink(const tgroupmember& e) {
    // The table counts links from 0, the slots from 1.
    const int own = e.linkIndex + 1;
    int online = 0, only = 0;
    for (int l = 1; l < kLinkSlots; ++l)
        if (G_ZOLNet[l].IsOnline()) {
            ++online;
            only = l;
        }
    // The stored link is replaced only if exactly one other link is online and the stored one has
    // no such module in its table.
    if (online != 1 || own == only) return own;
    const bool ownModule =
        own >= 1 && own < kLinkSlots && e.id < kModuleIDs && G_Module[own][e.id].I_Style != kEmptyStyle;
    return ownModule ? own : only;
}
