// The links of a group's members.
#include "controlwnd/group_walk.h"

// Each link is kept once, however many members share it, and the result is in ascending order.
std::vector<int> GroupMemberLinks(int g) {
    std::vector<int> links;
    ForEachGroupMember(g, [&](int link, int, int) {
        if (std::find(links.begin(), links.end(), link) == links.end()) links.push_back(link);
    });
    std::sort(links.begin(), links.end());
    return links;
}
