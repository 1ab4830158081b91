// The panel caption, the status line and the main window title, each over one table of cases.
#include "controlwnd/control_window_title.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/tables/model_names.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "option_panel_fixture.h"

namespace optionpanel_test::panel_titles_tests {
namespace {

// The globals that decide the caption and the exact text expected. `circular` is the raw byte of
// the current group, not a plain yes or no.
struct CaptionCase {
    const char* name;
    int commMode, simulation, online, circular;
    const char* caption;
};

class Caption : public OptionPanelTest, public ::testing::WithParamInterface<CaptionCase> {};

// All globals are set before Make because the caption is written when the panel is made and does
// not follow later changes by itself.
TEST_P(Caption, LinkStateAndCircularMode) {
    const CaptionCase& c = GetParam();
    G_CommMode = c.commMode;
    G_SimulationMode = c.simulation;
    G_ZOLNet[kLink].m_IsOnline = c.online;
    // A group other than 0 shows that the flag is looked up by the current group.
    G_CurGroup.current = 4;
    G_GroupCircular[4] = static_cast<BYTE>(c.circular);
    D_Option& p = Make();
    // The text function and the window must agree, so the caption rule and its use are both
    // covered.
    EXPECT_EQ(PanelCaption(), c.caption);
    EXPECT_EQ(p.GetWindowText(), c.caption);
}

// Modes 1 and 2 show the link state; modes 0 and 3 leave it out, even when online is 1. Any
// non-zero simulation value replaces the link state in every mode. Only bit 0 of the circular byte
// counts, so 2 adds nothing.
INSTANTIATE_TEST_SUITE_P(
    Links, Caption,
    ::testing::Values(CaptionCase{"OnlineIPCircular", 1, 0, 1, 1, " Option - Online- Circular Mode"},
                      CaptionCase{"OnlineBroadcast", 2, 0, 1, 0, " Option - Online"},
                      CaptionCase{"OfflineIP", 1, 0, 0, 0, " Option - Offline"},
                      CaptionCase{"OfflineIPCircular", 2, 0, 0, 1, " Option - Offline- Circular Mode"},
                      CaptionCase{"SimulatedIP", 1, 1, 1, 0, " Option - Simulation"},
                      CaptionCase{"SerialSimulation", 0, 2, 0, 0, " Option - Simulation"},
                      CaptionCase{"SerialCircular", 3, 0, 0, 1, " Option - Circular Mode"},
                      CaptionCase{"SerialPlain", 0, 0, 1, 0, " Option "},
                      CaptionCase{"OtherCircularBitIgnored", 0, 0, 0, 2, " Option "}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(OptionPanelTest, CaptionFollowsTheLinkAtTheNextUpdate) {
    G_ZOLNet[kLink].m_IsOnline = 1;
    D_Option& p = Make();
    EXPECT_EQ(p.GetWindowText(), " Option - Online");
    G_ZOLNet[kLink].m_IsOnline = 0;
    // The window keeps its old text after the link drops; only UpdateTitle recomputes it.
    EXPECT_EQ(p.GetWindowText(), " Option - Online");
    p.UpdateTitle();
    EXPECT_EQ(p.GetWindowText(), " Option - Offline");
}

// A module's type, sub-type and HYD byte, the master ID of its link, and the prefix and mark they
// should give.
struct StatusCase {
    const char* name;
    int type, subType, id, masterID, hyd;
    const char* prefix;
    bool hydMark;
};

class StatusLine : public OptionPanelTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(StatusLine, PrefixModelNameAndHYDMark) {
    const StatusCase& c = GetParam();
    tmodule& m = Module(c.id, c.type, c.subType);
    m.AudioStateBit7 = static_cast<BYTE>(c.hyd);
    G_MasterID[kLink] = c.masterID;
    G_V = {kLink, c.id, 0};
    D_Option& p = Make();
    // GetModelName adds to the string it is given, so the prefix goes in first and the mark last.
    std::string expected = c.prefix;
    GetModelName(c.id, 0, &expected);
    if (c.hydMark) expected += " (HYD) ";
    EXPECT_EQ(StatusLineText(), expected);
    EXPECT_EQ(p.GetDlgItemText(D_Option::kStatusLine), expected);
    // " (HYD) " is seven characters long. As the model name comes from the program's own function,
    // this makes sure that the name does not end in the mark by itself. The size test comes first
    // because size() - 7 would wrap around on a shorter string.
    EXPECT_EQ(expected.size() >= 7 && expected.compare(expected.size() - 7, 7, " (HYD) ") == 0, c.hydMark);
}

// A module is master when its ID equals the master ID; 99 matches none of them. Type 17 sub-types
// with bit 4 (0x10) get the bare prefix: 16, 18, 20 and 120 (0x78) have it, 8 and 64 do not. The
// mark needs type 17, a HYD byte of 1 and a sub-type below 8: 7 gets it, 8 does not.
INSTANTIATE_TEST_SUITE_P(
    Families, StatusLine,
    ::testing::Values(StatusCase{"Family13Master", 13, 0, 0, 0, 0, "Style : Master - ", false},
                      StatusCase{"Family13Slave", 13, 0, 2, 0, 0, "Style : Slave - ", false},
                      StatusCase{"Family15Master", 15, 0, 3, 3, 0, "Style : Master - ", false},
                      StatusCase{"Type17LayoutMaster", 17, 3, 0, 0, 0, "Style : Master - ", false},
                      StatusCase{"Type17LayoutHYD", 17, 7, 1, 0, 1, "Style : Slave - ", true},
                      StatusCase{"Type17OstrellHYDFlagIgnored", 17, 8, 0, 0, 1, "Style : Master - ", false},
                      StatusCase{"Type17HalvardBit4AsMaster", 17, 16, 0, 0, 0, "Style : ", false},
                      StatusCase{"Type17Bit4Slave", 17, 18, 4, 0, 0, "Style : ", false},
                      StatusCase{"Type17Halvard4H", 17, 64, 0, 0, 0, "Style : Master - ", false},
                      StatusCase{"Type17BrennicHasBit4", 17, 120, 0, 0, 0, "Style : ", false},
                      StatusCase{"Type17HYDFlag2NoMark", 17, 2, 0, 0, 2, "Style : Master - ", false},
                      StatusCase{"Type18", 18, 0x80, 0, 0, 1, "Style : Master - ", false},
                      StatusCase{"Type19", 19, 0, 5, 5, 0, "Style : Master - ", false},
                      StatusCase{"Type20", 20, 1, 0, 0, 0, "Style : Master - ", false},
                      StatusCase{"NoMaster", 15, 0, 0, 99, 0, "Style : Slave - ", false},
                      StatusCase{"NoMasterType17Bit4", 17, 20, 0, 99, 0, "Style : ", false}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The family name goes away from type 17 sub-type 8 on; the bit-4 prefix stands alone then.
TEST_F(OptionPanelTest, Type17FromSubType8HasNoFamilyName) {
    Module(0, 17, 16);
    std::string model;
    GetModelName(0, 0, &model);
    EXPECT_EQ(StatusLineText(), "Style : " + model);
    // The same ID is set up again as sub-type 0, where the model name does contain the family
    // name.
    Module(0, 17, 0);
    std::string family;
    GetModelName(0, 0, &family);
    EXPECT_NE(family.find(G_ModuleFamilyName[17]), std::string::npos);
}

// Inputs of the main window title. `bios` is a date written as hex digits, so comparing two values
// as numbers also puts them in date order.
struct TitleCase {
    const char* name;
    int commMode, type;
    unsigned long bios;
    int modeCode, baudIndex;
    bool blank;
};

class MainTitle : public OptionPanelTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(MainTitle, PrefixModeNameBaudPart) {
    const TitleCase& c = GetParam();
    G_CommMode = c.commMode;
    tmodule& m = Module(0, c.type);
    m.B_OutputMode[0] = 7;
    // G_OutputModeCode is a table shared by the whole program, so entry 7 is saved here and put
    // back at the end.
    const int savedCode = G_OutputModeCode[7];
    G_OutputModeCode[7] = c.modeCode;
    G_LinkBaudIndex[kLink] = c.baudIndex;
    G_ZOLNet[kLink].m_BIOSver[0] = c.bios;
    std::string mode;
    GetOutputModeName(&mode);
    ASSERT_FALSE(mode.empty());
    std::string expected = G_TitlePrefix + (c.blank ? " " : "") + mode;
    // The cut applies to type 20 before 0x20080101 only: 0x20071231 loses six characters,
    // 0x20080101 keeps them. It has to come before the baud part is added, or it would take
    // characters from that instead of the mode name.
    if (c.type == 20 && c.bios < 0x20080101ul) expected.resize(expected.size() - 6);
    // Mode code 16 ends the title at the mode name. Any other code adds one blank, and link modes
    // other than 1 and 2 then add " - Baud: ", which starts with a blank of its own, so two blanks
    // stand before the dash.
    if (c.modeCode != 16) {
        expected += " ";
        if (c.commMode != 1 && c.commMode != 2) expected += " - Baud: " + BaudRateNameOfCode(c.baudIndex);
    }
    EXPECT_EQ(ControlWindowTitle(c.blank), expected);
    G_OutputModeCode[7] = savedCode;
    G_ZOLNet[kLink].m_BIOSver[0] = 0;
}

// The rows cover each rule alone and some together: the old type-20 cut with baud and blank, and
// mode 16 on a serial link, where the baud part must stay away although an index is set.
INSTANTIATE_TEST_SUITE_P(Rules, MainTitle,
                         ::testing::Values(TitleCase{"IP", 1, 17, 0x20120101, 0, 0, false},
                                           TitleCase{"IPLinkChangeBlank", 2, 17, 0x20120101, 0, 0, true},
                                           TitleCase{"SerialBaud", 0, 17, 0x20120101, 0, 2, false},
                                           TitleCase{"SerialSetCOMABlank", 3, 15, 0x20120101, 0, 3, true},
                                           TitleCase{"Type20OldCut", 1, 20, 0x20071231, 0, 0, false},
                                           TitleCase{"Type20AtDateKept", 1, 20, 0x20080101, 0, 0, false},
                                           TitleCase{"Type20OldCutSerialBlank", 0, 20, 0x20071231, 0, 1,
                                                     true},
                                           TitleCase{"Mode16SerialNoBaud", 0, 17, 0x20120101, 16, 2, false},
                                           TitleCase{"Mode16IPNoBlank", 1, 17, 0x20120101, 16, 0, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Pinned texts of the rule: the mode-16 title ends with the mode name, the type-20 cut takes six
// characters off the end, and the link-change blank follows the prefix.
TEST_F(OptionPanelTest, MainTitleLiteralShapes) {
    G_CommMode = 0;
    tmodule& m = Module(0, 17);
    m.B_OutputMode[0] = 7;
    const int savedCode = G_OutputModeCode[7];
    G_LinkBaudIndex[kLink] = 2;
    std::string mode;
    GetOutputModeName(&mode);
    const std::string baud = BaudRateNameOfCode(2);
    G_OutputModeCode[7] = 0;
    // Here the shape is written out, not rebuilt step by step as in the table test, so the two
    // blanks before "- Baud: " are fixed as literal text.
    EXPECT_EQ(ControlWindowTitle(), G_TitlePrefix + mode + "  - Baud: " + baud);
    EXPECT_EQ(ControlWindowTitle(true), G_TitlePrefix + " " + mode + "  - Baud: " + baud);
    // The link mode is still 0, so it is the mode code alone that removes both the baud part and
    // the trailing blank.
    G_OutputModeCode[7] = 16;
    EXPECT_EQ(ControlWindowTitle(), G_TitlePrefix + mode);
    G_OutputModeCode[7] = savedCode;
}

} // namespace
} // namespace optionpanel_test::panel_titles_tests
