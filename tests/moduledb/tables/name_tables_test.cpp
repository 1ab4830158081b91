/*
 * Pins the contents of the name and size tables and the lookups built on them. Where a table is
 * only partly filled, the entry after the last name is checked to be empty, because a list shifted
 * by one would still give plausible texts. The lookups for meter sizes, output modes and baud
 * rates are tested at their limits and then run against the tables, to see that code and entry
 * agree. The output-mode tables can change at run time, so their tests rely on a reset.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/name_tables.h"

namespace name_tables_tests {

namespace {

TEST(NameTables, FamiliesWithoutANameOfTheirOwnRepeatOthers) {
    EXPECT_EQ(G_ModuleFamilyName[5], G_ModuleFamilyName[2]);
    EXPECT_EQ(G_ModuleFamilyName[6], G_ModuleFamilyName[3]);
    EXPECT_EQ(G_ModuleFamilyName[7], G_ModuleFamilyName[4]);
    EXPECT_EQ(G_ModuleFamilyName[15], "RUV_800");
    EXPECT_EQ(G_ModuleFamilyName[20], "RUV_800");
    // 0x93 with its top bit masked off is 0x13, entry 19.
    EXPECT_EQ(G_ModuleFamilyName[0x93 & 0x7F], "TEQ-80");
    EXPECT_EQ(G_ModuleFamilyName[9], "4-Tarn/ZOL-Cirrel");
}

TEST(NameTables, ResolutionNamesFillTheFirst63Entries) {
    EXPECT_EQ(G_ResolutionName[0], "800x600 (60Hz)");
    EXPECT_EQ(G_ResolutionName[34], "LMD 172/232/322 1280x768   ");
    EXPECT_EQ(G_ResolutionName[48], "1600x900 (60Hz)");
    for (int i = 49; i <= 58; ++i)
        EXPECT_EQ(G_ResolutionName[i], "1280x720 (60Hz)") << i;
    EXPECT_EQ(G_ResolutionName[59], "1280x720 (59.94Hz)");
    EXPECT_EQ(G_ResolutionName[62], "720x576 (50Hz)");
    for (int i = 63; i < 255; ++i)
        EXPECT_TRUE(G_ResolutionName[i].empty()) << i;
    // Capital and small x are different texts.
    EXPECT_NE(G_ResolutionName[8].substr(0, 7), G_ResolutionName[9].substr(0, 7));
    EXPECT_EQ(G_ResolutionName[8], "852X480 (60Hz)");
    EXPECT_EQ(G_ResolutionName[9], "852x480 (75Hz)");
}

TEST(NameTables, ShortTablesAndLists) {
    EXPECT_EQ(G_SDIFormatName[23], "Unknown");
    EXPECT_TRUE(G_SDIFormatName[24].empty());
    EXPECT_EQ(G_AudioSideName[1], "Right Channel");
    EXPECT_TRUE(G_AudioSideName[3].empty());
    EXPECT_EQ(G_OutputSizeListE[26], "LMD 322 1280x768");
    EXPECT_TRUE(G_OutputSizeListE[27].empty());
    EXPECT_EQ(G_OutputSizeListN[10], " (1080p)");
    EXPECT_EQ(G_OutputSizeListM[9], "1680x1050");
    EXPECT_TRUE(G_OutputSizeListM[10].empty());
    EXPECT_EQ(G_OutputSizeListJ[11], G_OutputSizeListI[11]);
    EXPECT_TRUE(G_OutputSizeListJ[12].empty());
    EXPECT_EQ(G_LabelFontHeight[4], 86);
    EXPECT_EQ(G_TempFolder, "/Korvane_ZOL/Temporary");
    EXPECT_EQ(G_TitlePrefix, " Korvane Quillon-G - ");
}

// The height code of a meter size: buckets from the height table, the last from 510.
TEST(NameTables, MeterWidthCodeBuckets) {
    // The limits are tested from both sides: 191 still gives code 1 and 192 gives 2. Negative and
    // very large sizes land in the first and last bucket.
    const std::pair<int, int> cases[] = {{-5, 0},   {0, 0},    {159, 0},  {160, 1},  {191, 1},  {192, 2},
                                         {479, 10}, {480, 11}, {509, 11}, {510, 12}, {512, 12}, {4000, 12}};
    for (const auto& [size, code] : cases)
        EXPECT_EQ(MeterWidthCode(size), code) << size;
    // A height taken from the table must fall in the bucket of its own code. Code 12 is left out
    // because its bucket starts at 510.
    for (int code = 1; code <= 11; ++code)
        EXPECT_EQ(MeterWidthCode(G_TEQMeterHeights[code]), code) << code;
}

// One table serves the size indexes 0-4 and the older families' stored size values 2-6 (5 and 6: the
// font's default height); the lookup by index reads entry 0 outside 0-4.
TEST(NameTables, WindowTextHeightsBySizeIndexAndOlderSizeValue) {
    EXPECT_EQ(std::vector<int>(std::begin(G_WindowTextHeightTable), std::end(G_WindowTextHeightTable)),
              (std::vector<int>{20, 32, 43, 48, 59, 0, 0}));
    // Index 5 gives 20 and not the 0 stored in entry 5, because an index outside 0 to 4 is read as
    // 0.
    const int cases[][2] = {{0, 20}, {4, 59}, {5, 20}, {-1, 20}, {15, 20}};
    for (const auto& [index, height] : cases)
        EXPECT_EQ(WindowTextHeight(index), height) << index;
}

// Codes and list positions are separate numberings: code 2 is position 0 and code 4 is position
// 64. An unknown code gives -1, which must not be used as an index. The closing loop goes from
// position to code and back, so two positions sharing a code would fail it.
TEST(OutputModes, CodesTurnIntoListIndexes) {
    ResetOutputModeTables();
    EXPECT_EQ(OutputModeIndexOfCode(17), 15);
    EXPECT_EQ(G_OutputModeSize[15].width, 0);
    EXPECT_EQ(G_OutputModeSize[15].height, 0);
    EXPECT_EQ(G_OutputModeAspect[15].x, 0);
    EXPECT_EQ(OutputModeIndexOfCode(2), 0);
    EXPECT_EQ(OutputModeIndexOfCode(4), 64);
    EXPECT_EQ(OutputModeIndexOfCode(58), 51);
    EXPECT_EQ(OutputModeIndexOfCode(68), 61);
    EXPECT_EQ(OutputModeIndexOfCode(0), -1);
    EXPECT_EQ(OutputModeIndexOfCode(70), -1);
    EXPECT_EQ(G_OutputModeSize[OutputModeIndexOfCode(27)].width, 1392);
    EXPECT_EQ(G_OutputModeAspect[OutputModeIndexOfCode(25)].y, 16);
    // Every code appears once.
    for (int i = 0; i < kOutputModeCount; ++i)
        EXPECT_EQ(OutputModeIndexOfCode(G_OutputModeCode[i]), i);
}

TEST(OutputModes, ResetRestoresWhatDetectionChanged) {
    // The table is global and outlives the test, so the reset must bring back 1392 after this
    // write.
    G_OutputModeSize[20].width = 1400;
    ResetOutputModeTables();
    EXPECT_EQ(G_OutputModeSize[20].width, 1392);
}

TEST(BaudRates, CodesAndNamesMeetThroughTheRate) {
    EXPECT_EQ(BaudRateNameOfCode(0), "14400 bps");
    EXPECT_EQ(BaudRateNameOfCode(1), "300 bps");
    EXPECT_EQ(BaudRateNameOfCode(6), "9600 bps");
    EXPECT_EQ(BaudRateNameOfCode(10), "115200 bps");
    EXPECT_EQ(BaudRateNameOfCode(11), "9600 bps");
    EXPECT_TRUE(BaudRateNameOfCode(12).empty()) << "a link's baud index ends at 11";
    EXPECT_EQ(BaudRateNameOfSettingCode(6), "9600 bps");
    // Setting codes go on to 16, while the other lookup stops at 11: code 12 is 14400 here and
    // empty there.
    EXPECT_EQ(BaudRateNameOfSettingCode(12), "14400 bps");
    EXPECT_EQ(BaudRateNameOfSettingCode(13), "19200 bps");
    EXPECT_EQ(BaudRateNameOfSettingCode(16), "115200 bps");
    EXPECT_TRUE(BaudRateNameOfSettingCode(17).empty());
    EXPECT_EQ(BaudRateOfCode(12), 0) << "detection's codes end at 11";
    EXPECT_TRUE(BaudRateNameOfCode(-1).empty());
    for (int code = 0; code < 12; ++code) {
        int rate = BaudRateOfCode(code);
        int index = BaudRateNameIndex(rate);
        // A rate missing from the list gives -1, so the test stops before that is used as an
        // index.
        ASSERT_GE(index, 0) << code;
        EXPECT_EQ(G_BaudRateName[index], std::to_string(rate) + " bps");
    }
    // The list index is not the code: 14400 has code 0 and index 6.
    EXPECT_EQ(BaudRateNameIndex(14400), 6);
    EXPECT_EQ(BaudRateNameIndex(1000), -1);
}

} // namespace

} // namespace name_tables_tests
