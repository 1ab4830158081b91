// The link each group member is reached on.
#include "controlwnd/group_walk.h"

#include "ctrl_zol/czol_net.h"
#include "moduledb/tables/globals.h"
#include "startup/detection_state.h"

int GroupMemberLink(const tgroupmember& e) {
    int online = 0, only = 0;
    for (int l = 1; l <= G_LinkScanCount && l < kLinkSlots; ++l)
        if (G_ZOLNet[l].IsOnline()) {
            ++online;
            only = l;
        }
    return online == 1 ? only : e.linkIndex + 1;
}

std::vector<int> GroupMemberLinks(int g) {
    std::vector<int> links;
    ForEachGroupMember(g, [&](int link, int, int) {
        if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
    });
    std::sort(links.begin(), links.end());
    return links;
}
