/*
 * Answers whether a group contains a module of a given type on the currently selected link, and
 * provides a helper that changes a single bit of a byte.
 */
#include "moduledb/groups/group_files.h"

#include <algorithm>

#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

int GroupHasFamily(int group, int type) {
    const int link = G_V.G_nCom;
    if (group < 0 || group >= kMaxGroups || link < 0 || link >= kLinkSlots) return 0;
    const int count = std::min<int>(G_GroupHeader.memberCount[group], kMaxGroupMembers);
    for (int i = 0; i < count; ++i) {
        const int id = G_GroupMember[group][i].id;
        if (id < kModuleIDs && G_Module[link][id].I_Style == type) return 1;
    }
    return 0;
}

void SetBitInByte(BYTE* byte, int bit, int on) {
    if (byte == nullptr || bit < 0 || bit > 7) return;
    const auto mask = static_cast<BYTE>(1u << bit);
    // Only exactly 1 sets the bit; other values clear it. 0x05 with bit 1 set becomes 0x07.
    if (on == 1)
        *byte |= mask;
    else
        *byte &= static_cast<BYTE>(~mask);
}
