/*
 * Checks the memory layout of the module record: blocks handled as raw bytes must have no padding,
 * words inside them are stored low byte first, and clearing must reset numbers and strings alike.
 * The tests share the global G_Module, so those that write to it end with ClearModuleTable.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "moduledb/tables/module_table.h"

namespace module_table_tests {

namespace {

TEST(ModuleTable, BlocksThatTravelAsTheyLieAreContiguous) {
    tmodule& m = G_Module[1][0];
    EXPECT_EQ(sizeof m.B_ExtOutput, 24u);
    EXPECT_EQ(sizeof m.B_KeypadPresetTimes, 24u);
    EXPECT_EQ(sizeof m.B_Tally_Table[0], 20u);
    EXPECT_EQ(sizeof m.B_TEQAlarm, 5u);
    EXPECT_EQ(sizeof m.B_SpeakerID, 4u);
    EXPECT_EQ(sizeof m.B_IPAddress, 4u);
    EXPECT_EQ(sizeof m.B_Image[0][0].I_ROI, 19u);
    // Eight entries of three bytes: the first byte and the last are 23 apart, which leaves no room
    // for padding.
    EXPECT_EQ(reinterpret_cast<BYTE*>(&m.B_KeypadPresetTimes[7].second) -
                  reinterpret_cast<BYTE*>(&m.B_KeypadPresetTimes[0].hour),
              23);
}

TEST(ModuleTable, WordsInsideByteBlocksAreLowByteFirst) {
    tmodule& m = G_Module[2][3];
    m.SetExtOutputWord(0x1234);
    EXPECT_EQ(m.B_ExtOutput[3], 0x34);
    EXPECT_EQ(m.B_ExtOutput[4], 0x12);
    EXPECT_EQ(m.ExtOutputWord(), 0x1234);
    troi& roi = m.B_Image[0][0].I_ROI;
    // Word 8 covers bytes 16 and 17 of words.
    roi.SetWord(8, 0xF81F);
    EXPECT_EQ(roi.words[16], 0x1F);
    EXPECT_EQ(roi.words[17], 0xF8);
    EXPECT_EQ(roi.Word(8), 0xF81F);
    // Bits 5 and 6 are set too and must not show in the value.
    m.B_SerialMode = 0x64;
    EXPECT_EQ(m.SerialModeValue(), 4);
    ClearModuleTable();
}

TEST(ModuleTable, ClearAndEmptyEveryRecord) {
    G_Module[10][14].I_Style = 17;
    G_Module[10][14].B_Image[3][7].OSDString[2] = "Cam 3";
    G_Module[10][14].B_Image[3][7].I_CropGoalRightRate = 1.0;
    G_Module[10][14].B_BIOSText = "20140613";
    ClearModuleTable();
    EXPECT_EQ(G_Module[10][14].I_Style, 0);
    EXPECT_TRUE(G_Module[10][14].B_Image[3][7].OSDString[2].empty());
    EXPECT_EQ(G_Module[10][14].B_Image[3][7].I_CropGoalRightRate, 0.0);
    EXPECT_TRUE(G_Module[10][14].B_BIOSText.empty());
    MarkAllModulesEmpty();
    for (auto& link : G_Module)
        for (auto& record : link)
            EXPECT_EQ(record.I_Style, kEmptyStyle);
    ClearModuleTable();
}

} // namespace

} // namespace module_table_tests
