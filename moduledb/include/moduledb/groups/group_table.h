// The group table (the in-memory "System.agi"), the group names of "Software.inf", and the
// conversion between the table and the System.agi file image.
#pragma once

#include <vector>

#include "ctrl_zol/win_types.h"

constexpr int kMaxGroups = 100;      // capacity of the group table and of System.agi
constexpr int kMaxGroupMembers = 60; // members per group
constexpr int kGroupMemberSize = 14;
constexpr int kGroupHeaderSize = 3 + kMaxGroups;
constexpr int kGroupNameCount = 64;
constexpr int kGroupNameSize = 15;
constexpr int kGroupNameTableSize = 334; // the Software.inf body
constexpr int kGroupNameTextOffset = 87;
constexpr int kSystemAgiMaxSize = 20240; // prefix and body

// One member: one output of one module, 14 bytes as the files carry it.
struct tgroupmember {
    BYTE length[2]; // 14, in the byte order of the last build or load (big-endian after a reset)
    BYTE linkKind;  // 1 network, 0 serial; 255 empty
    BYTE linkIndex; // link - 1
    BYTE ip[4];     // first octet first
    BYTE group;
    BYTE id;
    BYTE sid;
    BYTE type; // low byte of I_Style
    BYTE subType;
    BYTE kindCode;
};
static_assert(sizeof(tgroupmember) == kGroupMemberSize);

// The System.agi header as held in memory.
struct tgroupheader {
    BYTE headerLength[2];                // 103 big-endian after a reset
    BYTE groupCount;                     // groups in use, 0..100
    signed char memberCount[kMaxGroups]; // 0..60
};
static_assert(sizeof(tgroupheader) == kGroupHeaderSize);

using tgroupmembers = tgroupmember[kMaxGroups][kMaxGroupMembers];

extern tgroupheader G_GroupHeader;
extern tgroupmembers G_GroupMember;

// Group names: 15 bytes each without a terminating zero; lengths 0 = no name (bit 7 is kept as stored).
extern char G_GroupName[kGroupNameCount][kGroupNameSize];
extern BYTE G_GroupNameLen[kGroupNameCount];
// The packed name table inside the Software.inf body.
extern BYTE G_GroupNameTable[kGroupNameTableSize];

void ResetGroupTable();
// Adds or rewrites the member (id, sid) of a group, for that link and its address. A full group
// or a group index beyond the table is left unchanged.
void SetGroupMember(BYTE group, BYTE id, BYTE sid, int link);
// The same entry appended after the group's last member (discovery order).
void AppendGroupMember(BYTE group, BYTE id, BYTE sid, int link);
// The entry of member (id, sid) of a group: length 00 0E, link kind, link - 1, the link's address,
// group, ID, sub-ID, type, sub-type and kind code.
tgroupmember MakeGroupMember(BYTE group, BYTE id, BYTE sid, int link);
void RemoveGroupMember(BYTE group, BYTE id, BYTE sid, BYTE drop);
void RemoveGroupMemberEx(BYTE group, BYTE newGroup, BYTE id, BYTE sid);
int IsInGroup(BYTE group, int link, BYTE id, BYTE sid);

BYTE UnpackGroupNames();
int PackGroupNames();

// Writes the System.agi image of the table in the byte order of module (link, id) and returns its
// length; a table whose image would exceed kSystemAgiMaxSize writes nothing and returns 0.
int BuildSystemAgiImage(int link, int id, std::vector<BYTE>& out);
// Reads a System.agi image of size bytes into a header and member table; header length, group
// count and member counts are bounded to the table, and nothing is read beyond size. Returns the
// group count.
int LoadSystemAgiImage(const BYTE* image, int size, tgroupheader* header, tgroupmembers* members, BYTE type);
// The CRC that BuildSystemAgiImage would store for module (link, id), as its field reads little-endian.
WORD CalcSystemAgiCrc(int link, int id);
// CRC of the big-endian form of a System.agi image (byte-swapped, as CalcSystemAgiCrc gives it).
WORD CalcSystemAgiCrcLE(const BYTE* image, int size, BYTE type, WORD* out);

// Byte order of a module's System.agi, by type code: families 18 and 20 are little-endian.
bool SystemAgiIsLittleEndian(int type);
