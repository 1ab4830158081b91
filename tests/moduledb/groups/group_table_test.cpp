/*
 * Tests the global group table and the packed table of group names. Members are added, moved and
 * removed through the table functions, which take type, subtype and image count from the module
 * records, so most tests set up a module first. The checks then read the header counts and member
 * slots directly. The name tests go both ways between the byte image in G_GroupNameTable and the
 * separate length and text arrays, including lengths that claim more than fits.
 */
#include "group_fixture.h"

#include <cstring>
#include <string>

namespace group_table_tests {

namespace {

TEST_F(GroupTableTest, ResetLeavesAnEmptyTable) {
    EXPECT_EQ(G_GroupHeader.headerLength[0], 0x00);
    EXPECT_EQ(G_GroupHeader.headerLength[1], 103);
    EXPECT_EQ(G_GroupHeader.groupCount, 0);
    for (int g = 0; g < kMaxGroups; ++g) {
        EXPECT_EQ(Count(g), 0);
        // Looking at the last slot of each group shows that the reset covers the whole row and not
        // just the first entries.
        const tgroupmember& m = Member(g, kMaxGroupMembers - 1);
        EXPECT_EQ(m.length[1], 14);
        EXPECT_EQ(m.linkKind, 255);
        EXPECT_EQ(m.linkIndex, 255);
        EXPECT_EQ(m.group, 255);
        EXPECT_EQ(m.id, 255);
        EXPECT_EQ(m.ip[0] | m.ip[1] | m.ip[2] | m.ip[3], 0);
    }
}

// Added as 3/1, 1/0 and 3/0 (ID/output), the members end up as 1/0, 3/0 and 3/1. Type 17 and
// subtype 3 come from the module record.
TEST_F(GroupTableTest, MembersStayInIdAndSubIdOrder) {
    Module(1, 1, 17);
    Module(1, 3, 17);
    SetGroupMember(0, 3, 1, 1);
    SetGroupMember(0, 1, 0, 1);
    SetGroupMember(0, 3, 0, 1);
    ASSERT_EQ(Count(0), 3);
    EXPECT_EQ(G_GroupHeader.groupCount, 1);
    EXPECT_EQ(Member(0, 0).id, 1);
    EXPECT_EQ(Member(0, 0).sid, 0);
    EXPECT_EQ(Member(0, 1).id, 3);
    EXPECT_EQ(Member(0, 1).sid, 0);
    EXPECT_EQ(Member(0, 2).id, 3);
    EXPECT_EQ(Member(0, 2).sid, 1);
    EXPECT_EQ(Member(0, 2).group, 0);
    EXPECT_EQ(Member(0, 2).type, 17);
    EXPECT_EQ(Member(0, 2).subType, 3);
}

TEST_F(GroupTableTest, FirstMemberBeyondTheCountRaisesIt) {
    Module(1, 0, 17);
    SetGroupMember(0, 0, 0, 1);
    SetGroupMember(1, 0, 1, 1);
    EXPECT_EQ(G_GroupHeader.groupCount, 2);
    // The group count is the highest used index plus one, so index 4 gives 5 although groups 2 and
    // 3 are empty. Filling group 2 afterwards changes nothing.
    SetGroupMember(4, 0, 2, 1);
    EXPECT_EQ(G_GroupHeader.groupCount, 5);
    SetGroupMember(2, 0, 3, 1);
    EXPECT_EQ(G_GroupHeader.groupCount, 5);
}

TEST_F(GroupTableTest, SettingAMemberAgainOverwritesIt) {
    Module(1, 2, 17, 2);
    SetGroupMember(0, 2, 1, 1);
    // The kind code follows the image count of the member's own output, here output 1, and is read
    // again when the member is set again.
    G_Module[1][2].B_ImageCount[1] = 6;
    SetGroupMember(0, 2, 1, 1);
    EXPECT_EQ(Count(0), 1);
    EXPECT_EQ(Member(0, 0).kindCode, 6);
}

TEST_F(GroupTableTest, EntryNamesTheLinkAndAddressItWasGiven) {
    G_V.G_nCom = 1;
    Module(2, 5, 18);
    SetGroupMember(0, 5, 0, 2);
    const tgroupmember& m = Member(0, 0);
    // Link 2 is stored as index 1, and its address 0x0A000002 as the bytes 10, 0, 0, 2. G_nCom
    // names link 1 here, so the entry follows the argument and not the current link.
    EXPECT_EQ(m.linkKind, 1);
    EXPECT_EQ(m.linkIndex, 1);
    const BYTE ip[4] = {10, 0, 0, 2};
    EXPECT_EQ(std::memcmp(m.ip, ip, 4), 0);
    G_CommMode = 3;
    SetGroupMember(0, 5, 0, 2);
    EXPECT_EQ(Member(0, 0).linkKind, 0);
}

TEST_F(GroupTableTest, KindCodeByFamily) {
    struct Case {
        int type;
        int kind;
    } cases[] = {{8, 2},  {0x88, 2}, {0, 4},  {7, 4},  {9, 4},    {15, 4}, {0x8F, 4},
                 {16, 3}, {17, 3},   {18, 3}, {19, 0}, {0x93, 3}, {20, 3}};
    // With an image count of 3, a kind of 3 is that count, while 0, 2 and 4 are fixed by type. The
    // top bit makes no difference for 8 and 0x88, but it does for 19 and 0x93.
    for (const auto& c : cases) {
        ResetGroupTable();
        Module(1, 0, c.type, 3);
        SetGroupMember(0, 0, 0, 1);
        EXPECT_EQ(Member(0, 0).kindCode, c.kind) << c.type;
    }
}

TEST_F(GroupTableTest, AFullGroupRefusesTheNextMember) {
    for (int id = 0; id < kModuleIDs; ++id)
        Module(1, id, 17);
    for (int id = 0; id < kModuleIDs; ++id)
        for (int sid = 0; sid < kOutputs; ++sid)
            SetGroupMember(0, static_cast<BYTE>(id), static_cast<BYTE>(sid), 1);
    ASSERT_EQ(Count(0), 60);
    Module(2, 0, 17);
    // The link is not part of the key: ID 0 with output 0 is found again although it is now given
    // on link 2.
    SetGroupMember(0, 0, 0, 2); // same key: rewritten, not added
    EXPECT_EQ(Count(0), 60);
    // The last slot held ID 14, output 3. With its ID changed that member is no longer found, so
    // setting it again is a real addition, which a full group refuses.
    G_GroupMember[0][59].id = 200; // make room for no one
    SetGroupMember(0, 14, 3, 1);
    EXPECT_EQ(Count(0), 60);
    SetGroupMember(kMaxGroups, 0, 0, 1);
    SetGroupMember(0, 15, 0, 1);
    SetGroupMember(0, 0, 4, 1);
    SetGroupMember(0, 0, 0, 11);
    EXPECT_EQ(Count(0), 60);
}

TEST_F(GroupTableTest, RemovingShiftsAndClearsTheFreedSlot) {
    Module(1, 1, 17);
    SetGroupMember(0, 1, 0, 1);
    SetGroupMember(0, 1, 1, 1);
    SetGroupMember(0, 1, 2, 1);
    RemoveGroupMember(0, 1, 0, 0);
    ASSERT_EQ(Count(0), 2);
    EXPECT_EQ(Member(0, 0).sid, 1);
    EXPECT_EQ(Member(0, 1).sid, 2);
    // A freed slot differs from a reset one: link index and group are 0 here, where
    // ResetGroupTable leaves 255.
    const tgroupmember& freed = Member(0, 2);
    EXPECT_EQ(freed.linkKind, 255);
    EXPECT_EQ(freed.linkIndex, 0);
    EXPECT_EQ(freed.group, 0);
    EXPECT_EQ(freed.id, 255);
    EXPECT_EQ(freed.kindCode, 0);
    RemoveGroupMember(0, 7, 0, 1); // not a member: nothing changes
    EXPECT_EQ(Count(0), 2);
}

// The last argument decides: with 0 the emptied group 1 still counts, with 1 the count drops from
// 2 to 1.
TEST_F(GroupTableTest, DropFlagLowersTheGroupCountOfAnEmptiedGroup) {
    Module(1, 0, 17);
    SetGroupMember(0, 0, 0, 1);
    SetGroupMember(1, 0, 1, 1);
    RemoveGroupMember(1, 0, 1, 0);
    EXPECT_EQ(G_GroupHeader.groupCount, 2);
    SetGroupMember(1, 0, 1, 1);
    RemoveGroupMember(1, 0, 1, 1);
    EXPECT_EQ(G_GroupHeader.groupCount, 1);
}

TEST_F(GroupTableTest, MovingAMemberBetweenGroups) {
    Module(1, 2, 17);
    Module(1, 4, 17);
    SetGroupMember(0, 2, 0, 1);
    SetGroupMember(0, 4, 0, 1);
    SetGroupMember(1, 1, 0, 1);
    SetGroupMember(1, 5, 0, 1);
    // Moves ID 4, output 0 from group 0 to group 1, where it is sorted in between IDs 1 and 5 and
    // its group field is rewritten.
    RemoveGroupMemberEx(0, 1, 4, 0);
    EXPECT_EQ(Count(0), 1);
    ASSERT_EQ(Count(1), 3);
    EXPECT_EQ(Member(1, 1).id, 4);
    EXPECT_EQ(Member(1, 1).group, 1);
    EXPECT_EQ(G_GroupHeader.groupCount, 2);
    EXPECT_EQ(IsInGroup(1, 1, 4, 0), 1);
    EXPECT_EQ(IsInGroup(0, 1, 4, 0), 0);
    // The member's slot is still there, but a module without outputs is not reported as being in
    // the group.
    G_Module[1][4].B_SubIdCount = 0;
    EXPECT_EQ(IsInGroup(1, 1, 4, 0), 0);
    EXPECT_EQ(IsInGroup(1, 11, 4, 0), 0);
}

TEST_F(GroupTableTest, NameTableOfOneNameUnpacksToIndexZero) {
    std::memset(G_GroupNameTable, 0, sizeof G_GroupNameTable);
    G_GroupNameTable[0] = 0;
    G_GroupNameTable[1] = 5;
    std::memcpy(G_GroupNameTable + 3, "Wall1", 5);
    G_GroupNameTable[23] = 9; // not read for kind 0
    // For kind 0 the length is at byte 1 and the text starts at byte 3; the call returns the
    // length. Packing always writes kind 1: 64 length bytes from 23 on, then the texts from 87 on.
    EXPECT_EQ(UnpackGroupNames(), 5);
    EXPECT_EQ(G_GroupNameLen[0], 5);
    EXPECT_EQ(std::string(G_GroupName[0], 5), "Wall1");
    for (int i = 1; i < kGroupNameCount; ++i)
        EXPECT_EQ(G_GroupNameLen[i], 0);
    EXPECT_EQ(PackGroupNames(), 64);
    EXPECT_EQ(G_GroupNameTable[0], 1);
    EXPECT_EQ(G_GroupNameTable[23], 5);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(G_GroupNameTable + 87), 5), "Wall1");
}

TEST_F(GroupTableTest, NamesRoundTripKeepingBitSevenAndTheSpeakerIds) {
    std::memset(G_GroupNameLen, 0, sizeof G_GroupNameLen);
    std::memset(G_GroupName, 0, sizeof G_GroupName);
    const BYTE speakers[4] = {1, 2, 3, 4};
    std::memcpy(G_GroupNameTable + 19, speakers, 4);
    G_GroupNameLen[0] = 3;
    std::memcpy(G_GroupName[0], "\x11\x21\x31", 3);
    // The low bits hold the length and bit 7 a flag that must survive, so 15 characters are stored
    // as 0x8F. The text starts at 90, after the three bytes of name 0.
    G_GroupNameLen[5] = 0x80 | 15;
    std::memcpy(G_GroupName[5], "ABCDEFGHIJKLMNO", 15);
    G_GroupNameLen[7] = 0x80; // direction bit only
    PackGroupNames();
    EXPECT_EQ(std::memcmp(G_GroupNameTable + 19, speakers, 4), 0);
    EXPECT_EQ(G_GroupNameTable[23 + 5], 0x8F);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(G_GroupNameTable + 90), 15), "ABCDEFGHIJKLMNO");
    // Emptied so that what is checked below can only come from the packed table.
    std::memset(G_GroupName, 0, sizeof G_GroupName);
    std::memset(G_GroupNameLen, 0, sizeof G_GroupNameLen);
    EXPECT_EQ(UnpackGroupNames(), 1);
    EXPECT_EQ(G_GroupNameLen[0], 3);
    EXPECT_EQ(G_GroupNameLen[5], 0x8F);
    EXPECT_EQ(G_GroupNameLen[7], 0x80);
    EXPECT_EQ(std::string(G_GroupName[5], 15), "ABCDEFGHIJKLMNO");
    EXPECT_EQ(std::memcmp(G_GroupNameTable + 19, speakers, 4), 0);
}

TEST_F(GroupTableTest, OverlongNameLengthsStayInsideTheirBuffers) {
    std::memset(G_GroupNameTable, 0x41, sizeof G_GroupNameTable);
    G_GroupNameTable[0] = 1;
    for (int i = 0; i < 64; ++i)
        G_GroupNameTable[23 + i] = 0xFF; // 127 bytes each claimed
    EXPECT_EQ(UnpackGroupNames(), 1);
    // The claimed 127 is cut to 15 and bit 7 is kept, which gives 0x8F.
    for (int i = 0; i < 64; ++i)
        EXPECT_EQ(G_GroupNameLen[i], 0x8F) << i;
    // 247 text bytes hold 16 full names; the 17th gets the last 7 bytes, the rest nothing.
    EXPECT_EQ(G_GroupName[16][6], 'A');
    EXPECT_EQ(G_GroupName[16][7], 0);
    EXPECT_EQ(G_GroupName[17][0], 0);
    G_GroupNameTable[0] = 7;
    // A kind other than 0 or 1 is returned as it is, and the first name's length becomes 0.
    EXPECT_EQ(UnpackGroupNames(), 7);
    EXPECT_EQ(G_GroupNameLen[0], 0);
    // Packing 64 full names stores those that fit and leaves the others empty.
    for (int i = 0; i < 64; ++i) {
        G_GroupNameLen[i] = 15;
        std::memset(G_GroupName[i], 'a' + i % 26, 15);
    }
    PackGroupNames();
    // Sixteen names of 15 bytes fill 87 to 326, so byte 326 is the last letter of name 15. Only 7
    // bytes remain, too few for name 16, whose length becomes 0.
    EXPECT_EQ(G_GroupNameTable[23 + 15], 15);
    EXPECT_EQ(G_GroupNameTable[23 + 16], 0);
    EXPECT_EQ(G_GroupNameTable[326], 'a' + 15);
}

} // namespace

} // namespace group_table_tests
