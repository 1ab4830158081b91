// Module identification and the start-up decoding of Module.sys, against one emulated board.
#include <gmock/gmock.h>

#include <cstring>

#include "detection_fixture.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/meter_fields.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/name_tables.h"
#include "startup/detection_state.h"
#include "startup/identification.h"
#include "startup/module_sys_decode.h"

namespace detection_test::module_identity_tests {
namespace {

using ::testing::ElementsAre;
// The link's connection, module records and addresses all sit in global tables indexed by link
// first, so the fixture and each decoding call have to use this same number.
constexpr int kLink = 2;

// A connected link to a plain board; tests then set the library's view of each module.
class Identity : public Detection {
  protected:
    // A fatal assertion here makes the test framework skip the test body, so no test runs against
    // a link that failed to connect. The emulator's records are cleared last: whatever the
    // connection itself sent must not show up in the frame counts of a test.
    void SetUp() override {
        Detection::SetUp();
        ASSERT_TRUE(board.Start());
        board.Board(0, 1, 0, {}, {});
        G_CommMode = 1;
        G_LinkIP[kLink] = board.Address();
        BYTE identity[3] = {};
        ASSERT_EQ(G_ZOLNet[kLink].NetConnect(0, board.Dotted().c_str(), identity), 1);
        board.emu.ClearRecords();
    }
    // Module id as the link and the emulator see it.
    tmodule& Module(int id, uint8_t style, uint8_t state, DWORD date = 0x20090101) {
        // The state byte goes to the emulator only, so identification has to get it from the
        // board, while the style goes to the emulator, the link and the record alike. Tests that
        // call DecodeModuleSys without identifying first therefore set a needed B_SubType by hand,
        // after this call.
        zolemu::ModuleSetup m;
        m.style = style;
        m.boardState = state;
        board.model->SetModule(id, m);
        G_ZOLNet[kLink].m_Style[id] = style;
        // The date is held as hex digits in the order year, month, day: 0x20090101 is 1 January
        // 2009. Written this way, dates compare in calendar order as plain numbers.
        G_ZOLNet[kLink].m_BIOSver[id] = date;
        // A fresh record drops what an earlier use of the same id left behind. The returned
        // reference points into the global table, so calling Module again with that id also resets
        // what an older reference sees.
        G_Module[kLink][id] = tmodule{};
        G_Module[kLink][id].I_Style = style;
        return G_Module[kLink][id];
    }
    // Counts the valid frames whose first data byte is 0x7C, whichever module they were addressed
    // to. The check for empty data has to come before data[0] is read.
    int TallyFrames() {
        int n = 0;
        for (const auto& f : board.emu.Frames())
            n += f.valid && !f.data.empty() && f.data[0] == 0x7C;
        return n;
    }
    EmulatedBoard board;
};

TEST_F(Identity, UpperBoardBytesOfTheOlderRUVFamilies) {
    tmodule& ruv = Module(3, 13, 0x80);
    ASSERT_EQ(IdentifyModule(kLink, 3), kModulePresent);
    EXPECT_EQ(ruv.B_BoardOption[0], 0) << "no upper board";
    EXPECT_EQ(ruv.BoardVariant, 1);
    EXPECT_EQ(ruv.UBMode, 0);
    EXPECT_EQ(AudioBoardPresent(ruv, 0), 0);
    EXPECT_EQ(G_ProductMode, 0);
    EXPECT_EQ(G_CurGroup.singleGroup, 1) << "family 13 keeps a single group";

    tmodule& r8004 = Module(4, 15, 0x0C, 0x20050101);
    ASSERT_EQ(IdentifyModule(kLink, 4), kModulePresent);
    EXPECT_THAT(std::vector<int>(r8004.B_BoardOption, r8004.B_BoardOption + 8),
                ElementsAre(1, 4, 4, 1, 0, 0, 0, 0));
    EXPECT_EQ(r8004.UBMode, 1);
    EXPECT_EQ(r8004.B_SubType, 0x0C);
    EXPECT_EQ(AudioBoardPresent(r8004, 0), 1) << "the alarm dialog's audio rows";
    EXPECT_EQ(InputBoardKind(r8004, 0), 4) << "not 1: no Video Black";

    tmodule& single = Module(7, 15, 0x01, 0x20090901);
    ASSERT_EQ(IdentifyModule(kLink, 7), kModulePresent);
    EXPECT_EQ(AudioBoardPresent(single, 0), 1);
    EXPECT_EQ(InputBoardKind(single, 0), 1);
    EXPECT_EQ(G_LinkAddressText[kLink], board.Dotted());
}

// The meter options and the HD option are the identified upper board's: they decide whether the
// module's own monitor and meters go out.
TEST_F(Identity, TheUpperBoardGivesTheMeterOptions) {
    struct Case {
        const char* name;
        uint8_t state;
        int meters, flag1, flag2, flag3, flag4, hd;
        bool monitor;
    };
    // Each row pairs a state byte with the options expected from it. Bit 0x40 is the HD board:
    // alone it enables the meters but leaves the monitor unusable. Adding 0x18, which makes 0x58,
    // sets flags 2 and 3 and the monitor becomes usable. Without the HD board, 0x26 has a usable
    // monitor although flags 2 and 3 are 0.
    const Case cases[] = {
        {"none", 0x00, 0, 0, 0, 0, 0, 0, false},
        {"six sources with option A", 0x26, 1, 4, 0, 0, 1, 0, true},
        {"HD board alone", 0x40, 1, 0, 0, 0, 0, 1, false},
        {"HD board with D and SDI", 0x58, 1, 0, 1, 1, 0, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The same id serves every row. Module replaces the record each time, so options found for
        // one state byte cannot satisfy the expectations of the next.
        tmodule& m = Module(3, 13, c.state);
        ASSERT_EQ(IdentifyModule(kLink, 3), kModulePresent);
        EXPECT_EQ(I_MetersEnabled(m), c.meters);
        EXPECT_EQ(I_MeterFlag1(m), c.flag1);
        EXPECT_EQ(I_MeterFlag2(m), c.flag2);
        EXPECT_EQ(I_MeterFlag3(m), c.flag3);
        EXPECT_EQ(I_MeterFlag4(m), c.flag4);
        EXPECT_EQ(B_HDOption(m, 0), c.hd);
        EXPECT_EQ(audiomon::MonitorUsable(m, 0), c.monitor);
    }
}

TEST_F(Identity, TEQSubUnitsComeFromTheControllerRegister) {
    tmodule& teq = Module(5, 19, 16);
    // The mask 0x05 has bits 0 and 2 set, which gives two sub-units with a gap between them: the
    // count comes from the bits set, not from the highest one.
    board.model->SetMemory(5, 8, 255, 0x2C, {0x05});
    // Only the low four bits of the bank register are kept: 0x3F is expected as 0x0F, and in the
    // capabilities test 0x33 as 3.
    board.model->SetMemory(5, 2, 0, 0xF2, {0x3F});
    ASSERT_EQ(IdentifyModule(kLink, 5), kModulePresent);
    EXPECT_EQ(teq.B_SubIdCount, 2);
    EXPECT_EQ(teq.B_SubIdMask, 0x05);
    EXPECT_EQ(teq.B_SubType, 16);
    EXPECT_EQ(teq.B_TEQBankMode, 0x0F);
    // Texts shown to the user number modules from 1, so id 5 reads ID:6 here and id 6 reads ID7 in
    // the error box below. The final 2 is the sub-unit count.
    EXPECT_EQ(ModuleReportText(kLink, 5), " ID:6 (TEQ-8016a-2) # ");

    Module(6, 19, 16);
    // An empty sub-unit mask is treated as a failed read: identification returns kIdentifyFailed
    // and raises exactly one message box.
    board.model->SetMemory(6, 8, 255, 0x2C, {0x00});
    EXPECT_EQ(IdentifyModule(kLink, 6), kIdentifyFailed);
    EXPECT_THAT(Boxes(), ElementsAre("ERROR: Read module ID7 UB style failure!!"));
}

// The capabilities the dialogs read come from the module's own answers: the TEQ's state byte and bank
// register, the RUV-8004's upper-board FPGA and controller registers, the upper board's bit 7 (the HD
// set) and a ZOL-8000's state bit 7 (the HYD model).
TEST_F(Identity, CapabilitiesComeFromTheModulesAnswers) {
    tmodule& teq16 = Module(5, 19, 16);
    board.model->SetMemory(5, 8, 255, 0x2C, {0x03});
    board.model->SetMemory(5, 2, 0, 0xF2, {0x33});
    ASSERT_EQ(IdentifyModule(kLink, 5), kModulePresent);
    EXPECT_EQ(teq16.B_TEQInputCount, 16);
    EXPECT_EQ(teq16.B_TEQBankMode, 3);

    // The state byte selects the model: 16 gives the 16-input TEQ above, 0 the one with 32 inputs.
    // Its mask 0x01 holds one sub-unit, hence the -1 at the end of the report text.
    tmodule& teq32 = Module(6, 19, 0);
    board.model->SetMemory(6, 8, 255, 0x2C, {0x01});
    board.model->SetMemory(6, 2, 0, 0xF2, {0x05});
    ASSERT_EQ(IdentifyModule(kLink, 6), kModulePresent);
    EXPECT_EQ(teq32.B_TEQInputCount, 32) << "16 analogue and 16 digital";
    EXPECT_EQ(teq32.B_TEQBankMode, 5);
    EXPECT_EQ(ModuleReportText(kLink, 6), " ID:7 (TEQ-8016a16d-1) # ");

    tmodule& r8004 = Module(3, 15, 0x81, 0x20080101);
    board.model->SetMemory(3, 3, 0, 0x0A, {0x01});
    board.model->SetMemory(3, 8, 255, 0x49, {0x04});
    ASSERT_EQ(IdentifyModule(kLink, 3), kModulePresent);
    EXPECT_EQ(r8004.B_DelayCapable, 1);
    EXPECT_EQ(r8004.B_FeatureBits, 4);
    EXPECT_EQ(r8004.B_HDBoard(), 1);

    // The date lies twelve days before the one from which the feature register is read. That
    // register holds 4 for this module as for the one above, so the 0 expected in B_FeatureBits is
    // due to the date and not to the module's answer.
    tmodule& older = Module(4, 15, 0x01, 0x20070701);
    board.model->SetMemory(4, 3, 0, 0x0A, {0x02});
    board.model->SetMemory(4, 8, 255, 0x49, {0x04});
    ASSERT_EQ(IdentifyModule(kLink, 4), kModulePresent);
    EXPECT_EQ(older.B_DelayCapable, 0);
    EXPECT_EQ(older.B_FeatureBits, 0) << "the register is read from 2007-07-13";
    EXPECT_EQ(older.B_HDBoard(), 0);

    // Input board 6: the audio dialogs' six sources (the output count beside it stops at 4).
    tmodule& six = Module(9, 13, 0x26);
    ASSERT_EQ(IdentifyModule(kLink, 9), kModulePresent);
    EXPECT_EQ(meter::InputBoardKind(six), 6);
    EXPECT_EQ(six.B_BoardOption[kSlotDigital], 4);

    tmodule& hyd = Module(7, 17, 0x80);
    ASSERT_EQ(IdentifyModule(kLink, 7), kModulePresent);
    EXPECT_EQ(hyd.AudioStateBit7, 1);
    tmodule& plain = Module(8, 17, 0x04);
    ASSERT_EQ(IdentifyModule(kLink, 8), kModulePresent);
    EXPECT_EQ(plain.AudioStateBit7, 0);
}

// The calls share G_ProductMode, so their order matters: 0x40 takes it from 0 to 2, 0x12 then to 1
// and 0x78 to 3, where it still stands after 0x00. The test does not use the fixture and resets
// the mode and the output tables itself, before and after.
TEST(ProductMode, TheLastZOL8000WinsAndTheWideModesStay) {
    ResetOutputModeTables();
    G_ProductMode = 0;
    EXPECT_EQ(ApplyProductModeRule(0x40), -1);
    EXPECT_EQ(G_ProductMode, 2);
    EXPECT_EQ(ApplyProductModeRule(0x12), -1);
    EXPECT_EQ(G_ProductMode, 1);
    EXPECT_EQ(G_OutputModeSize[20].width, 1400);
    EXPECT_EQ(G_OutputModeSize[43].width, 1400);
    EXPECT_EQ(ApplyProductModeRule(0x78), 1);
    EXPECT_EQ(G_ProductMode, 3);
    EXPECT_EQ(ApplyProductModeRule(0x41), 1);
    EXPECT_EQ(ApplyProductModeRule(0x7A), 0);
    EXPECT_EQ(ApplyProductModeRule(0x00), -1);
    EXPECT_EQ(G_ProductMode, 3) << "detection never sets the mode back";
    ResetOutputModeTables();
    G_ProductMode = 0;
}

// A file image: the block as given, with its length word and CRC (big-endian unless little).
Bytes WithHeader(Bytes block, bool little = false) {
    // The first four bytes of the block are dropped and a new header takes their place, so an
    // index into the block from 4 on is also the offset in the file. The block needs at least four
    // bytes. Call this after the last edit, because it works on a copy.
    return SystemFile(Bytes(block.begin() + 4, block.end()), little);
}

TEST_F(Identity, AShortRUV8004FileKeepsTheFactoryTail) {
    tmodule& m = Module(7, 15, 0);
    G_ZOLNet[kLink].m_BIOSver[7] = 0x20060101;
    Bytes block(263, 0);
    SetDefaultModuleBlock_RUV8004(block.data());
    // Copied before the block is cut to 120 bytes and edited, because the expectations below
    // compare the record with factory bytes at offsets 164 and 234, which the file no longer has.
    const Bytes factory = block;
    block.resize(120);
    block[4] = 2;
    block[60] = 3;
    block[78] = 7;
    const Bytes file = WithHeader(block);
    BYTE groups[4];
    // The return value is the group index taken from offset 60, the same 3 that lands in the
    // record's current and default group.
    EXPECT_EQ(DecodeModuleSys(kLink, 7, 0, file.data(), static_cast<int>(file.size()), groups), 3);
    EXPECT_EQ(m.B_GroupIndex[0], 3);
    EXPECT_EQ(m.B_DefaultGroupIndex[0], 3);
    EXPECT_EQ(m.B_BaudRateIndex, 7);
    EXPECT_EQ(m.B_DVISwitch, 3) << "byte 199 keeps its preset";
    EXPECT_EQ(std::memcmp(m.B_Alarm_Table, factory.data() + 234, 14), 0);
    EXPECT_EQ(std::memcmp(m.B_VGAGain[0], factory.data() + 164, 3), 0);
    EXPECT_EQ(TallyFrames(), 0);
}

// A 100-byte ZOL-8000 file of sub-type 5 over the factory block: bytes 0 to 99 from the file, 100 to
// 163 the factory's (extended setting word 1, output mode code 5, the extended output block).
TEST_F(Identity, AShortZOL8000FileKeepsTheFactoryTail) {
    tmodule& m = Module(6, 17, 5, 0x20100101);
    // Identification is not run in this test, so the sub-type has to be in the record before
    // decoding.
    m.B_SubType = 5;
    m.B_GroupPerOutput = 1;
    Bytes block(100, 0);
    // Each byte encodes its own offset, so an expectation shows where a field was read from:
    // offset 26 holds 0xBA and offset 96 holds 0xC0. No two offsets share a value. Filling starts
    // at 5 because the header takes bytes 0 to 3 and the version byte 4 is set separately.
    for (size_t i = 5; i < block.size(); ++i)
        block[i] = static_cast<uint8_t>(0xA0 ^ i);
    block[4] = 4;
    const Bytes file = WithHeader(block);
    DecodeModuleSys(kLink, 6, 0, file.data(), static_cast<int>(file.size()), nullptr);
    EXPECT_EQ(m.ModuleSysLength, 100);
    const BYTE* keypad = reinterpret_cast<const BYTE*>(m.B_KeypadPresetTimes);
    EXPECT_THAT(std::vector<int>(keypad, keypad + 3), ElementsAre(0xA0 ^ 26, 0xA0 ^ 27, 0xA0 ^ 28));
    EXPECT_THAT(std::vector<int>(m.B_NTP.gateway, m.B_NTP.gateway + 4),
                ElementsAre(0xA0 ^ 54, 0xA0 ^ 55, 0xA0 ^ 56, 0xA0 ^ 57));
    EXPECT_EQ(m.B_GPI[0], 0xA0 ^ 96);
    // The file ends in the middle of this array: elements 0 to 2 come from offsets 97 to 99, while
    // the later elements checked below hold factory values. Decoding must therefore merge by byte
    // and not by whole field.
    EXPECT_THAT(std::vector<int>(m.B_ExtOutput, m.B_ExtOutput + 3),
                ElementsAre(0xA0 ^ 97, 0xA0 ^ 98, 0xA0 ^ 99));
    EXPECT_EQ(m.ExtOutputWord(), 0x0001);
    EXPECT_EQ(m.B_ExtOutput[5], 0x05);
    EXPECT_THAT(std::vector<int>(m.B_ExtOutput + 6, m.B_ExtOutput + 24),
                ElementsAre(0xFF, 0xFF, 0xFF, 0xCC, 0xCC, 0xCC, 0xAA, 0xAA, 0xAA, 0x88, 0x88, 0x88, 0x66,
                            0x66, 0x66, 0x33, 0x33, 0x33));
    EXPECT_EQ(m.B_Alarm_Switch[0], 0);
    EXPECT_EQ(m.B_AutoRemoveBlackBar, 0);
}

TEST_F(Identity, OldTallySettingsAreConvertedAndSentAsTheFamilyWants) {
    // Family 13, version 1: entry 10 bit 1 makes colour 3 yellow; nothing is sent.
    tmodule& ruv = Module(8, 13, 0);
    Bytes block(263, 0);
    SetDefaultModuleBlock_RUV8004(block.data());
    block[4] = 1;
    // The old tally table starts at offset 80, so this is its entry 10, and 0x02 is bit 1.
    block[80 + 10] = 0x02;
    Bytes file = WithHeader(block);
    DecodeModuleSys(kLink, 8, 0, file.data(), static_cast<int>(file.size()), nullptr);
    EXPECT_THAT(std::vector<int>(ruv.B_SerialLableColor[0], ruv.B_SerialLableColor[0] + 3),
                ElementsAre(0xFF, 0xFF, 0x00));
    EXPECT_THAT(std::vector<int>(ruv.B_TallyColor[0], ruv.B_TallyColor[0] + 3), ElementsAre(1, 2, 3));
    EXPECT_EQ(TallyFrames(), 0);

    // An Ostrell of version 2 always sends the converted tally; its window count is clamped.
    tmodule& ostrell = Module(9, 18, 0);
    Bytes ob(331, 0);
    SetDefaultModuleBlock_Ostrell(ob.data(), 0);
    ob.resize(kModuleSysSizeOstrell);
    ob[4] = 2;
    // Twenty windows are more than this family accepts, and the record ends up with 4.
    ob[8] = 20;
    ob[17] = 0x02;
    // The Ostrell file carries its length word and CRC in little-endian order, unlike the other
    // files built here.
    file = WithHeader(ob, true);
    DecodeModuleSys(kLink, 9, 0, file.data(), static_cast<int>(file.size()), nullptr);
    EXPECT_EQ(ostrell.B_ImageCount[0], 4);
    EXPECT_THAT(std::vector<int>(ostrell.B_GPILableColor[0], ostrell.B_GPILableColor[0] + 3),
                ElementsAre(0xFF, 0x00, 0x00));
    // The count is taken only once a frame has reached the emulator. It covers the frames of all
    // modules, so the 1 expected next also depends on the family 13 module above having sent none.
    ASSERT_TRUE(board.emu.WaitFrames(1, 3000));
    EXPECT_EQ(TallyFrames(), 1);
}

TEST_F(Identity, ZOL8000TallyIsNormalisedAndSentInTheNormalMode) {
    tmodule& m = Module(10, 17, 0);
    Bytes block(164, 0);
    SetDefaultModuleBlock_ZOL8000(block.data(), 0);
    block[4] = 4;
    block[8] = 2;
    block[61] = 4; // blue
    // Distinct values from 1 to 20 reveal which entry each result came from. Entries 0 to 7 are
    // joined in pairs and 8 to 19 in threes, each group taking the value of its first entry: 1, 2
    // becomes 1, 1 and 9, 10, 11 becomes 9, 9, 9.
    for (int k = 0; k < 20; ++k)
        block[64 + k] = static_cast<uint8_t>(k + 1);
    const Bytes file = WithHeader(block);
    DecodeModuleSys(kLink, 10, 0, file.data(), static_cast<int>(file.size()), nullptr);
    EXPECT_THAT(std::vector<int>(m.B_Tally_Table[0], m.B_Tally_Table[0] + 20),
                ElementsAre(1, 1, 3, 3, 5, 5, 7, 7, 9, 9, 9, 12, 12, 12, 15, 15, 15, 18, 18, 18));
    EXPECT_THAT(std::vector<int>(m.B_SerialBorderColor[0], m.B_SerialBorderColor[0] + 3),
                ElementsAre(0x00, 0x00, 0xFF));
    EXPECT_EQ(m.ModuleSysLength, 164);
    EXPECT_EQ(m.B_ImageCount[0], 2);
    ASSERT_TRUE(board.emu.WaitFrames(1, 3000));
    EXPECT_EQ(TallyFrames(), 1);
}

TEST_F(Identity, BrennicTakesItsOwnBlockAndTheDefaultGroup) {
    // The mode and the sub-type 0x79 are both in place before decoding, which then reads the
    // 54-byte layout: the image count at offset 5 instead of 8, and the output mode code at offset
    // 22.
    G_ProductMode = 3;
    tmodule& m = Module(11, 17, 0);
    m.B_SubType = 0x79;
    // This 9 and the file's 7 at offset 18 are both to be passed over: the group returned is byte
    // 18 of the regular ZOL-8000 factory block for the same sub-type.
    m.B_GroupIndex[0] = 9;
    Bytes block(54, 0);
    block[5] = 20;
    block[18] = 7; // not a group byte in this layout
    block[22] = 0x21;
    const Bytes file = WithHeader(block);
    BYTE regular[164] = {};
    SetDefaultModuleBlock_ZOL8000(regular, 0x79);
    EXPECT_EQ(DecodeModuleSys(kLink, 11, 0, file.data(), static_cast<int>(file.size()), nullptr),
              regular[18]);
    EXPECT_EQ(m.B_ImageCount[0], 20) << "not clamped";
    EXPECT_EQ(m.B_ExtOutput[5], 0x21);
    EXPECT_EQ(m.ModuleSysLength, 54);
    EXPECT_EQ(TallyFrames(), 0);
    // The mode is a global that outlives the test, so it is put back for the tests that decode
    // ZOL-8000 files in the normal mode.
    G_ProductMode = 0;
}

TEST_F(Identity, TEQFilesCarryFourGroupsAndTheStartupBaudCode) {
    tmodule& m = Module(12, 19, 0);
    Bytes block(121, 0);
    SetDefaultModuleBlock_TEQ8000(block.data(), 0);
    block[75] = 1, block[76] = 2, block[77] = 3, block[78] = 4;
    block[79] = 8;
    const Bytes file = WithHeader(block);
    BYTE groups[4] = {};
    // A TEQ file fills all four entries of the caller's array as well as the record, and the
    // return value is the first group. The array is optional, as the calls passing nullptr show,
    // but one that is passed needs room for four.
    EXPECT_EQ(DecodeModuleSys(kLink, 12, 0, file.data(), static_cast<int>(file.size()), groups), 1);
    EXPECT_THAT(std::vector<int>(groups, groups + 4), ElementsAre(1, 2, 3, 4));
    EXPECT_THAT(std::vector<int>(m.B_GroupIndex, m.B_GroupIndex + 4), ElementsAre(1, 2, 3, 4));
    EXPECT_EQ(G_StartupBaudCode[kLink][12], 8);
    EXPECT_EQ(m.B_BaudRateIndex, 8);
}

TEST_F(Identity, ValuesOutsideTheirTablesAndShortFilesAreBounded) {
    // A baud code beyond the table keeps the record's code.
    tmodule& m = Module(13, 17, 0);
    // Set after Module, which clears the record, and before decoding. The file's code 200 at
    // offset 19 lies outside the table, so this 6 has to survive.
    m.B_BaudRateIndex = 6;
    Bytes block(164, 0);
    SetDefaultModuleBlock_ZOL8000(block.data(), 0);
    block[4] = 4;
    block[19] = 200;
    Bytes file = WithHeader(block);
    DecodeModuleSys(kLink, 13, 0, file.data(), static_cast<int>(file.size()), nullptr);
    EXPECT_EQ(m.B_BaudRateIndex, 6);

    // An older-family file shorter than its frame and trailer copies nothing: the defaults stay.
    tmodule& old = Module(14, 8, 0);
    Bytes factory(263, 0);
    SetDefaultModuleBlock_RUV8004(factory.data());
    // Passed as it is, without WithHeader, so it has no proper length word or CRC. Decoding still
    // returns a usable group, the factory byte 60, and sets the baud code from factory byte 78.
    const Bytes tiny(20, 0x77);
    EXPECT_EQ(DecodeModuleSys(kLink, 14, 0, tiny.data(), static_cast<int>(tiny.size()), nullptr),
              factory[60]);
    EXPECT_EQ(old.B_BaudRateIndex, factory[78]);
    // A negative length is handled like a file that is too short and yields the same default
    // group, although the pointer passed is valid.
    EXPECT_EQ(DecodeModuleSys(kLink, 14, 0, tiny.data(), -5, nullptr), factory[60]);
}

} // namespace
} // namespace detection_test::module_identity_tests
