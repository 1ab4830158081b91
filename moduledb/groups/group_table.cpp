/*
 * Keeps the global group table consistent while members are added, moved and removed:
 * G_GroupHeader holds the group and member counts, G_GroupMember the entries. An entry is found by
 * its id and sid within a group. SetGroupMember and RemoveGroupMemberEx place entries in key
 * order, while AppendGroupMember puts its entry at the end. ResetGroupTable brings the table to
 * its empty state.
 */
#include "moduledb/groups/group_table.h"

#include <algorithm>
#include <cstring>

#include "group_internal.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

tgroupheader G_GroupHeader;
tgroupmembers G_GroupMember;

// The family drops bit 7 of the type, but the test for 19 uses the whole byte: type 0x88 gives 2
// as family 8, type 19 gives 0, and type 0x93 goes on to the image count. The range check guards
// the G_Module lookup.
BYTE GroupKindCode(BYTE type, int link, int id, int sid) {
    int family = type & 0x7F;
    if (family == 8) return 2;
    if (family < 16) return 4;
    if (type == 19) return 0;
    if (link < 0 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) return 0;
    return static_cast<BYTE>(G_Module[link][id].B_ImageCount[sid] & 0xFF);
}

int GroupMemberCount(const tgroupheader& header, int group) {
    // The stored count is a signed char, so a negative or oversized value is brought into range
    // before it serves as a loop limit or an index.
    return std::clamp<int>(header.memberCount[group], 0, kMaxGroupMembers);
}

namespace {

void ClearMember(tgroupmember& m, BYTE linkIndex, BYTE group, BYTE kindCode) {
    m.length[0] = 0x00;
    m.length[1] = kGroupMemberSize;
    m.linkKind = 255;
    m.linkIndex = linkIndex;
    std::memset(m.ip, 0, sizeof m.ip);
    m.group = group;
    m.id = m.sid = m.type = m.subType = 255;
    m.kindCode = kindCode;
}

// Scans from the front without relying on order, because appended entries may be unsorted. With a
// duplicate key the first match counts. The caller must have checked that group is below
// kMaxGroups.
int FindMember(BYTE group, BYTE id, BYTE sid) {
    int count = GroupMemberCount(G_GroupHeader, group);
    for (int i = 0; i < count; ++i)
        if (G_GroupMember[group][i].id == id && G_GroupMember[group][i].sid == sid) return i;
    return -1;
}

bool KeyBelow(BYTE id, BYTE sid, const tgroupmember& m) {
    return id < m.id || (id == m.id && sid < m.sid);
}

// Puts an entry into a group in (ID, sub-ID) order, or over the entry with its key.
void InsertMember(BYTE group, const tgroupmember& entry) {
    int at = FindMember(group, entry.id, entry.sid);
    if (at >= 0) {
        G_GroupMember[group][at] = entry;
        return;
    }
    int count = GroupMemberCount(G_GroupHeader, group);
    if (count >= kMaxGroupMembers) return;
    // An empty group past the current count extends the count to take it in: group 4 with a count
    // of 2 gives 5.
    if (count == 0 && group >= G_GroupHeader.groupCount)
        G_GroupHeader.groupCount = static_cast<BYTE>(group + 1);
    int slot = count;
    // Larger keys move up one slot, starting from the end, until the new key fits: (3, 0) put
    // among (1, 0) and (5, 0) moves the latter to slot 2 and lands in slot 1.
    while (slot > 0 && KeyBelow(entry.id, entry.sid, G_GroupMember[group][slot - 1])) {
        G_GroupMember[group][slot] = G_GroupMember[group][slot - 1];
        --slot;
    }
    G_GroupMember[group][slot] = entry;
    G_GroupHeader.memberCount[group] = static_cast<signed char>(count + 1);
}

// Takes the entry at a slot out of its group; the freed last slot is cleared.
void TakeOut(BYTE group, int at) {
    int count = GroupMemberCount(G_GroupHeader, group);
    for (int i = at; i + 1 < count; ++i)
        G_GroupMember[group][i] = G_GroupMember[group][i + 1];
    ClearMember(G_GroupMember[group][count - 1], 0, 0, 0);
    G_GroupHeader.memberCount[group] = static_cast<signed char>(count - 1);
}

} // namespace

void ResetGroupTable() {
    G_GroupHeader.headerLength[0] = 0x00;
    G_GroupHeader.headerLength[1] = kGroupHeaderSize;
    G_GroupHeader.groupCount = 0;
    std::memset(G_GroupHeader.memberCount, 0, sizeof G_GroupHeader.memberCount);
    // The old kindCode is passed back in, so it survives the reset.
    for (auto& group : G_GroupMember)
        for (auto& m : group)
            ClearMember(m, 255, 255, m.kindCode);
}

// Indexes G_Module and G_LinkIP directly, so link and id must be checked before the call, as both
// callers do.
tgroupmember MakeGroupMember(BYTE group, BYTE id, BYTE sid, int link) {
    const tmodule& module = G_Module[link][id];
    tgroupmember entry{};
    entry.length[0] = 0x00;
    entry.length[1] = kGroupMemberSize;
    entry.linkKind = (G_CommMode == 1 || G_CommMode == 2) ? 1 : 0;
    // Links count from 1 here and from 0 in the entry: link 1 is stored as 0.
    entry.linkIndex = static_cast<BYTE>(link - 1);
    DWORD ip = G_LinkIP[link];
    // The most significant byte comes first: 0x01020304 is stored as 1, 2, 3, 4.
    entry.ip[0] = static_cast<BYTE>(ip >> 24);
    entry.ip[1] = static_cast<BYTE>(ip >> 16);
    entry.ip[2] = static_cast<BYTE>(ip >> 8);
    entry.ip[3] = static_cast<BYTE>(ip);
    entry.group = group;
    entry.id = id;
    entry.sid = sid;
    entry.type = static_cast<BYTE>(module.I_Style & 0xFF);
    entry.subType = module.B_SubType;
    entry.kindCode = GroupKindCode(entry.type, link, id, sid);
    return entry;
}

void SetGroupMember(BYTE group, BYTE id, BYTE sid, int link) {
    if (group >= kMaxGroups || link < 1 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) return;
    InsertMember(group, MakeGroupMember(group, id, sid, link));
}

// Does not look for the key first, so the same member can be entered twice. A full group is left
// unchanged.
void AppendGroupMember(BYTE group, BYTE id, BYTE sid, int link) {
    if (group >= kMaxGroups || link < 1 || link >= kLinkSlots || id >= kModuleIDs || sid >= kOutputs) return;
    const int count = GroupMemberCount(G_GroupHeader, group);
    if (count >= kMaxGroupMembers) return;
    G_GroupMember[group][count] = MakeGroupMember(group, id, sid, link);
    G_GroupHeader.memberCount[group] = static_cast<signed char>(count + 1);
    if (group >= G_GroupHeader.groupCount) G_GroupHeader.groupCount = static_cast<BYTE>(group + 1);
}

void RemoveGroupMember(BYTE group, BYTE id, BYTE sid, BYTE drop) {
    if (group >= kMaxGroups) return;
    int at = FindMember(group, id, sid);
    if (at < 0) return;
    TakeOut(group, at);
    if (drop == 1 && G_GroupHeader.memberCount[group] == 0 && G_GroupHeader.groupCount > 0)
        --G_GroupHeader.groupCount;
}

void RemoveGroupMemberEx(BYTE group, BYTE newGroup, BYTE id, BYTE sid) {
    if (group >= kMaxGroups || newGroup >= kMaxGroups) return;
    int at = FindMember(group, id, sid);
    if (at < 0) return;
    // A full target group keeps the member where it is rather than losing it.
    if (FindMember(newGroup, id, sid) < 0 && GroupMemberCount(G_GroupHeader, newGroup) >= kMaxGroupMembers)
        return;
    // The entry is copied before TakeOut, which overwrites its slot. An entry with the same key in
    // the target group is replaced.
    tgroupmember entry = G_GroupMember[group][at];
    entry.group = newGroup;
    TakeOut(group, at);
    InsertMember(newGroup, entry);
}

int IsInGroup(BYTE group, int link, BYTE id, BYTE sid) {
    if (group >= kMaxGroups || link < 0 || link >= kLinkSlots || id >= kModuleIDs) return 0;
    return FindMember(group, id, sid) >= 0 && G_Module[link][id].B_SubIdCount != 0 ? 1 : 0;
}
