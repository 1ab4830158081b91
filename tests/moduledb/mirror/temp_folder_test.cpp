/*
 * Fixes the names of the mirror folders, which ModuleTempFolderName builds from its arguments
 * alone, so no tables or files need preparing. A table of cases sets the exact name for each
 * family, and a loop over link pairs then shows that two links cannot share a folder. The last
 * test covers the check on names that come from outside and are to be used as one part of a path.
 */
#include <gtest/gtest.h>

#include "moduledb/mirror/path_names.h"
#include "moduledb/mirror/temp_folder.h"

namespace temp_folder_tests {

namespace {

struct FolderCase {
    int link, type, subType, outputs;
    DWORD date;
    int id, sid;
    const char* folder;
};

TEST(ModuleTempFolderName, FollowsTheFamilyTable) {
    // Link number, then id plus 1: link 10 with id 2 gives /ZOL810_3/. Type 19 adds the output
    // count and a Sid folder from 0x20080101 on, so four outputs, id 2 and sub-ID 1 give
    // /TEQJ1_4_3/Sid2/; a day earlier it is /TEQJ1_3/. Link 0 is named like link 1.
    const FolderCase cases[] = {
        {1, 8, 0, 1, 0, 2, 0, "/ZOL81_3/"},
        {1, 8, 0, 1, 0, 0, 0, "/ZOL81_1/"},
        {1, 8, 0, 1, 0, 14, 0, "/ZOL81_15/"},
        {1, 0x88, 0, 1, 0, 2, 3, "/ZOL81_3/"},
        {1, 9, 0, 1, 0, 0, 0, "/ZOL91_1/"},
        {1, 11, 0, 1, 0, 4, 0, "/ZOLB1_5/"},
        {1, 13, 0, 1, 0, 4, 0, "/ZOLD1_5/"},
        {1, 15, 0, 1, 0, 1, 2, "/RUVF1_2/"},
        {1, 0x8F, 0, 4, 0, 1, 0, "/RUVF1_2/"},
        {1, 17, 120, 1, 0, 0, 0, "/BrennicRX1_1/"},
        {1, 17, 121, 1, 0, 0, 0, "/BrennicTX1_1/"},
        {1, 17, 122, 1, 0, 0, 0, "/BrennicCA1_1/"},
        {1, 17, 64, 1, 0, 6, 1, "/ZOLH1_7/"},
        {1, 0x91, 0, 1, 0, 2, 0, "/ZOL4x1_3/"},
        {1, 18, 0, 2, 0, 3, 1, "/Ostrell1_4/"},
        {1, 19, 0, 4, 0x20080101, 2, 1, "/TEQJ1_4_3/Sid2/"},
        {1, 19, 0, 4, 0x20071231, 2, 1, "/TEQJ1_3/"},
        {1, 19, 0, 4, 0, 2, 3, "/TEQJ1_3/"},
        {1, 0x93, 0, 4, 0x20100101, 2, 1, "/ZOL4x1_3/"},
        {1, 20, 0, 4, 0, 1, 2, "/RUV8001_4_2/Sid3/"},
        {1, 16, 0, 4, 0, 1, 2, "/ZOL4x1_2/"},
        {1, 255, 0, 0, 0, 0, 0, "/ZOL4x1_1/"},
        {1, 10, 0, 1, 0, 0, 0, "/ZOL4x1_1/"},
        // Other links carry their number where link 1 has its 1.
        {2, 8, 0, 1, 0, 2, 0, "/ZOL82_3/"},
        {10, 8, 0, 1, 0, 2, 0, "/ZOL810_3/"},
        {3, 15, 0, 1, 0, 0, 0, "/RUVF3_1/"},
        {4, 17, 0, 1, 0, 0, 0, "/ZOLH4_1/"},
        {5, 19, 0, 2, 0x20090101, 0, 1, "/TEQJ5_2_1/Sid2/"},
        {6, 20, 0, 1, 0, 0, 0, "/RUV8006_1_1/Sid1/"},
        {7, 18, 0, 1, 0, 0, 0, "/Ostrell7_1/"},
        {0, 8, 0, 1, 0, 0, 0, "/ZOL81_1/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ModuleTempFolderName(c.link, c.type, c.subType, c.outputs, c.date, c.id, c.sid), c.folder)
            << "link " << c.link << " type " << c.type << " id " << c.id;
}

TEST(ModuleTempFolderName, TwoLinksNeverShareAFolder) {
    // Starts at link 1 because link 0 shares its names.
    for (int type : {8, 9, 11, 13, 15, 17, 18, 19, 20, 0})
        for (int a = 1; a <= 10; ++a)
            for (int b = a + 1; b <= 10; ++b)
                EXPECT_NE(ModuleTempFolderName(a, type, 0, 4, 0x20100101, 3, 0),
                          ModuleTempFolderName(b, type, 0, 4, 0x20100101, 3, 0));
}

TEST(PathNames, OutsideNamesAreCheckedBeforeUse) {
    for (const char* good : {"Latest", "A.N08", "Preset 1.GP3", "System.agi", "x"})
        EXPECT_TRUE(IsSafePathComponent(good)) << good;
    for (const char* bad : {"", ".", "..", "../x", "a/b", "a\\b", "C:", "a\nb", "\x7f"})
        EXPECT_FALSE(IsSafePathComponent(bad)) << bad;
    EXPECT_FALSE(IsSafePathComponent(std::string(256, 'a')));
    // The length 3 keeps the zero byte; without it the string would end after "a" and pass.
    EXPECT_FALSE(IsSafePathComponent(std::string("a\0b", 3)));
}

} // namespace

} // namespace temp_folder_tests
