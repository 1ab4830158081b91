/*
 * Checks two helpers whose results depend on global tables as well as on their arguments: the
 * temporary folder of a module and the conversion of screen rates to pixels. Each test first sets
 * the link, module or firmware date it needs, and the fixture resets this shared state around it.
 */
#include <gtest/gtest.h>

#include "moduledb/helpers.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"

namespace folder_and_geometry_tests {

namespace {

class LinkStateTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        G_DataRoot = "/home/op/data";
        G_V = {};
    }
    void TearDown() override {
        ClearModuleTable();
        G_DataRoot.clear();
        G_V = {};
        for (auto& net : G_ZOLNet)
            for (auto& date : net.m_BIOSver)
                date = 0;
    }
};

TEST_F(LinkStateTest, TempFolderReadsTheModuleOnTheCurrentLink) {
    G_V.G_nCom = 1;
    G_Module[1][2].B_SubIdCount = 4;
    G_ZOLNet[1].m_BIOSver[2] = 0x20080101;
    std::string folder;
    GetModuleTempFolder(19, 2, 1, &folder);
    // IDs count from 0 but are printed from 1: module 2 gives 3 and sub-ID 1 gives Sid2. The 4 is
    // the sub-ID count, which the older firmware date below drops together with the Sid folder.
    EXPECT_EQ(folder, "/home/op/data/Korvane_ZOL/Temporary/TEQJ1_4_3/Sid2/");
    G_ZOLNet[1].m_BIOSver[2] = 0x20071231;
    GetModuleTempFolder(19, 2, 1, &folder);
    EXPECT_EQ(folder, "/home/op/data/Korvane_ZOL/Temporary/TEQJ1_3/");
    GetModuleTempFolder(8, 2, 0, &folder);
    EXPECT_EQ(folder, "/home/op/data/Korvane_ZOL/Temporary/ZOL81_3/");

    // The same module ID on link 3 has a folder of its own, with that link's sub-type.
    G_V.G_nCom = 3;
    G_Module[3][2].B_SubType = 120;
    GetModuleTempFolder(17, 2, 0, &folder);
    EXPECT_EQ(folder, "/home/op/data/Korvane_ZOL/Temporary/BrennicRX3_3/");
    // The %d in the root must come through as plain text, not as a format.
    G_DataRoot = "/tmp/100%d";
    GetModuleTempFolder(8, 2, 0, &folder);
    EXPECT_EQ(folder, "/tmp/100%d/Korvane_ZOL/Temporary/ZOL83_3/");
}

TEST_F(LinkStateTest, OldFirmwareMapsXRatesOntoWidth1366) {
    RECT r;
    // Dates are hex digits in year, month, day order, so they compare as numbers. Up to this one,
    // 0.5 gives 1366 / 2 = 683; a day later it gives 1024 / 2 = 512.
    G_ZOLNet[2].m_BIOSver[5] = 0x20050907;
    ModuleRateToRect1366(2, 5, 0.5, 0.5, 1.0, 1.0, 1024, 768, &r);
    EXPECT_EQ(r.left, 683);
    EXPECT_EQ(r.right, 1366);
    EXPECT_EQ(r.top, 384);
    EXPECT_EQ(r.bottom, 768);
    G_ZOLNet[2].m_BIOSver[5] = 0x20050908;
    ModuleRateToRect1366(2, 5, 0.5, 0.5, 1.0, 1.0, 1024, 768, &r);
    EXPECT_EQ(r.left, 512);
    EXPECT_EQ(r.right, 1024);
    G_ZOLNet[2].m_BIOSver[5] = 0; // no date known
    ModuleRateToRect1366(2, 5, 0.5, 0.0, 0.5, 0.0, 1024, 768, &r);
    EXPECT_EQ(r.left, 683);
}

} // namespace

} // namespace folder_and_geometry_tests
