// Telling the modules of a group to load a named file of their own.
#include "moduledb/groups/group_file_load.h"

#include <algorithm>
#include <string>
#include <vector>

#include "moduledb/groups/group_member_link.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/groups/text_group_number.h"
#include "moduledb/tables/globals.h"

// Uses one group command where text commands reach the group, otherwise addresses the members on
// this link one by one. Only the group command receives quoted.
bool LoadFileInGroup(int link, int g, const char* name, unsigned char quoted) {
    if (link < 1 || link >= kLinkSlots || !name) return false;
    std::vector<char> text(name, name + std::char_traits<char>::length(name) + 1);
    CZOL_Net& net = G_ZOLNet[link];
    if (TextCommandsReachGroup(g)) return net.RUV_LoadFile(g, text.data(), quoted) != 0;
    if (g < 0 || g >= kMaxGroups) return false;
    // Stays true when no member is on this link. A failed member makes the result false, but the
    // remaining ones are still tried.
    bool all = true;
    std::vector<int> done;
    for (int k = 0; k < std::clamp<int>(G_GroupHeader.memberCount[g], 0, kMaxGroupMembers); ++k) {
        const tgroupmember& e = G_GroupMember[g][k];
        if (e.id >= kModuleIDs || GroupMemberLink(e) != link) continue;
        // A module listed more than once loads the file once: ids 3, 3, 5 make two calls.
        if (std::find(done.begin(), done.end(), e.id) != done.end()) continue;
        done.push_back(e.id);
        int length = 0;
        const int op = G_Module[link][e.id].I_Style == 17 ? 7 : 8;
        all &= net.PLOX_ReadWriteFile(e.id, op, text.data(), nullptr, &length, 0) == 1;
    }
    return all;
}
