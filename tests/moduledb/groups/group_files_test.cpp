/*
 * Checks two small helpers: one that sets or clears a single bit of a byte, and one that tells
 * whether a group has a module of a given type. The second reads the global group table for the
 * member IDs and the module table for their types, on the link named by G_V.G_nCom. The test
 * therefore fills these globals first and resets them at the end.
 */
#include <gtest/gtest.h>

#include "moduledb/groups/group_files.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace group_files_tests {

namespace {

TEST(SetBitInByteTest, SetsClearsAndIgnoresLargeBits) {
    BYTE b = 0x08;
    SetBitInByte(&b, 3, 2); // any value but 1 clears
    EXPECT_EQ(b, 0x00);
    SetBitInByte(&b, 7, 1);
    SetBitInByte(&b, 0, 1);
    EXPECT_EQ(b, 0x81);
    SetBitInByte(&b, 8, 1);
    SetBitInByte(&b, -1, 0);
    EXPECT_EQ(b, 0x81);
}

TEST(GroupHasFamilyTest, ComparesTheWholeTypeCodeOnTheCurrentLink) {
    ClearModuleTable();
    ResetGroupTable();
    G_V = {};
    G_V.G_nCom = 2;
    G_Module[2][4].I_Style = 0x93;
    G_Module[2][6].I_Style = 17;
    G_Module[3][6].I_Style = 19;
    G_GroupHeader.memberCount[5] = 2;
    G_GroupMember[5][0].id = 4;
    G_GroupMember[5][1].id = 6;
    // 0x93 without its top bit is 0x13, which is 19, so a masked comparison would wrongly match
    // here.
    EXPECT_EQ(GroupHasFamily(5, 19), 0); // 0x93 is not type 19
    EXPECT_EQ(GroupHasFamily(5, 0x93), 1);
    EXPECT_EQ(GroupHasFamily(5, 17), 1);
    G_V.G_nCom = 3;
    EXPECT_EQ(GroupHasFamily(5, 19), 1);
    // The member records are still in place, so the result of 0 comes from the negative count
    // alone.
    G_GroupHeader.memberCount[5] = -1;
    EXPECT_EQ(GroupHasFamily(5, 19), 0);
    G_GroupMember[5][0].id = 200; // a damaged member ID reads no record
    G_GroupHeader.memberCount[5] = 1;
    EXPECT_EQ(GroupHasFamily(5, 0), 0);
    EXPECT_EQ(GroupHasFamily(100, 19), 0);
    ResetGroupTable();
    ClearModuleTable();
    G_V = {};
}

} // namespace

} // namespace group_files_tests
