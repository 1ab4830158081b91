// Control states of the Update BIOS dialog by mode, CB type and module style; the CB style combo; the
// scaler chip boxes of row D; the version labels of the "Others" rows.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "platform/input.h"
#include "update_bios_fixture.h"

namespace firmware_test::update_controls_tests {

namespace {

using D = D_UpdataBIOS;
// The row letters of the dialog, each standing for its check box. Row D is spelled Dd because D is
// already the alias of the dialog class.
constexpr UINT A = 1656, B = 1657, C = 1646, Dd = 1647, E = 1651, F = 1648, G = 1650, H = 1649;
constexpr UINT kChips[] = {1850, 1851, 1852, 1853};

// Every control UpdateControls may change (the rows, links, commands, module information and CB parts).
std::vector<UINT> Governed() {
    // The exact-match check in ControlStates covers just these ids and the rows appended below. An
    // id that a case expects enabled but that is in neither place is not looked at, so a control
    // newly governed by UpdateControls has to be added here to be tested.
    std::vector<UINT> ids = {1498, 1495, 1496, 2005, 2006, 1702, 1703, 1704, 1705, 1706, 1707,
                             1013, 1010, 1011, 1012, 1006, 1005, 1421, 1727, 1726, 1850, 1851,
                             1852, 1853, 1873, 1990, 1753, 1744, 1752, 1000, 1002, 1003, 1004,
                             1671, 1658, 1725, 1032, 1910, 1670, 1551, 1552, 1300, 1576, 2076,
                             1301, 1553, 2077, 2078, 2079, 2080, 1033, 1499, 1659};
    // The rows come from the dialog's own table, so a row added to kRow is covered without a
    // change here. A case that does not name it then expects it disabled.
    for (const auto& r : D::kRow)
        for (UINT id : {r.check, r.browse, r.path})
            ids.push_back(id);
    return ids;
}

// A row: its check box, "Browse.." and path edit.
std::vector<UINT> Row(UINT check) {
    // Looks the row up by its check box, so the cases need not repeat the browse and path ids. An
    // id that is no row's check box gives an empty group, and the case then expects nothing of
    // that row enabled.
    for (const auto& r : D::kRow)
        if (r.check == check) return {r.check, r.browse, r.path};
    return {};
}

// One state to build and what it must look like after a refresh. The enabled groups are compared
// exactly, in both directions. Captions, checks and hidden controls are looked at only where
// listed, so leaving one out asserts nothing about it.
struct StateCase {
    const char* name;
    int standalone, selType, cbType, style;
    bool boxD; // row D checked before the refresh
    int isIP;
    std::vector<std::vector<UINT>> enabled; // all others governed ones disabled
    std::vector<std::pair<UINT, const char*>> captions;
    std::vector<UINT> checked = {};
    std::vector<UINT> hidden = {};
};

// The links that style 0 enables standalone. 1726 and 1727 appear in no other expected list, while
// 1990 and 1659 are missing here and added by the Standalone0 case itself.
const std::vector<UINT> kLinks0 = {1671, 1498, 1495, 1496, 1658, 1725, 1032, 1726, 1727, 1033, 1910};
// The module information shared by the cases of styles 0 and 4. Standalone3 writes its ids out
// because it expects this same set without 1010.
const std::vector<UINT> kInfo = {1000, 1002, 1003, 1004, 1013, 1010, 1011, 1012, 1006, 1005, 1421};
// Rows A to D and F to H with the four labels of the RUV-8004, and its captions.
std::vector<std::vector<UINT>> RUV8004Rows() {
    // Row E is left out, and so are the labels 1705 and 1707. A case built on this list therefore
    // expects them disabled unless it adds them.
    return {Row(A), Row(B), Row(C), Row(Dd), Row(F), Row(G), Row(H), {1702, 1703, 1704, 1706}};
}
const std::vector<std::pair<UINT, const char*>> kRUV8004Captions = {
    {A, "FPGA MB Digital Clock"}, {B, "FPGA MB Analog Clock"}, {C, "FPGA UB"}, {Dd, "OSD(font, Alarm...)"}};
// Takes the base list by value, so the shared constants stay as they are. T is settled by the
// first argument, which lets callers pass nested braces such as {{G, "Screen Logo"}} without
// naming the element type.
template <class T> std::vector<T> Plus(std::vector<T> a, std::initializer_list<T> b) {
    a.insert(a.end(), b);
    return a;
}

// The links of styles 5 to 8. Compared with the list that styles 1 and 4 spell out, 1671 and 1495
// are missing, so those two must be disabled here.
const std::vector<UINT> kHalvardLinks = {1498, 1496, 1658, 1725, 1032, 1033, 1910, 1990, 1659};

class ControlStates : public UpdateBIOSTest, public ::testing::WithParamInterface<StateCase> {};

// Builds the state by setting the dialog's members directly, calls UpdateControls once and
// compares the result. No stored key or click takes part in choosing the state, so a failure
// points at the refresh and not at loading or at a handler.
TEST_P(ControlStates, EnableCaptionAndCheckWhatTheChoiceOffers) {
    const StateCase& c = GetParam();
    // The second argument is the module's ID and equals the master ID set on the next line. The
    // attached cases need that match: with ID 4 against master 0, the slave test below finds the
    // governed controls disabled.
    Module(1, 0, 15);
    G_MasterID[1] = 0;
    Run(c.standalone, [&](D& d) {
        d.m_SelType = c.selType;
        d.m_SelFirmware = c.cbType;
        d.m_FirmwareType = static_cast<BYTE>(c.style);
        d.m_IsIP = static_cast<BYTE>(c.isIP);
        // CB type 11 prepares its chips only when this file has a name, so the CBType11 case could
        // not expect 2077 and 2078 enabled and checked without it. The name alone is enough, and
        // no path is set.
        d.m_Files[kHYD2x2vUB1601].name = "KV-HYD2x2V-UB-1601.hex";
        d.m_Files[kRUV8668CB].name = "KV-RUV8668.hex";
        // Row D's tick decides whether its chip boxes are enabled. Standalone1 has it ticked and
        // expects 1850 to 1853 and 1873 on; Standalone1Unchecked differs in this one input and
        // expects the same rows without them.
        d.CheckDlgButton(Dd, c.boxD ? BST_CHECKED : BST_UNCHECKED);
        for (UINT chip : kChips)
            d.CheckDlgButton(int(chip), BST_CHECKED);
        d.UpdateControls();
        // The groups are merged into a set, so an id named in two groups does no harm and count
        // gives 0 or 1.
        std::set<UINT> on;
        for (const auto& group : c.enabled)
            on.insert(group.begin(), group.end());
        // Compares both ways: a control left disabled fails, and so does one enabled without being
        // listed. Attached1, for example, lists row D, 1704 and 1033, which makes five ids, and
        // the rest of the governed ones must be off.
        for (UINT id : Governed())
            EXPECT_EQ(Enabled(d, id), on.count(id) == 1) << "control " << id;
        // Update and Cancel are outside the governed list because they stay enabled in each state,
        // even in OtherSelType, where 1659 is the one governed control left on.
        EXPECT_TRUE(Enabled(d, D::IDC_UPDATE));
        EXPECT_TRUE(Enabled(d, IDCANCEL));
        // An empty expected text is a real check: the caption must have been cleared, as for row E
        // in Standalone0.
        for (auto [id, text] : c.captions)
            EXPECT_EQ(Text(d, id), text) << "control " << id;
        for (UINT id : c.checked)
            EXPECT_TRUE(Checked(d, id)) << "control " << id;
        for (UINT id : c.hidden)
            EXPECT_FALSE(Shown(d, id)) << "control " << id;
        // On the standalone CB side a refresh leaves both rate buttons disabled whatever the CB
        // type. Picking an entry in the style combo is tested separately in CBStyleEntry, where
        // some entries leave 57600 enabled.
        if (c.standalone && c.selType == 0) {
            EXPECT_FALSE(Enabled(d, D::IDC_RATE_57600));
            EXPECT_FALSE(Enabled(d, D::IDC_RATE_115200));
        }
    });
}

// The numbers after the name are standalone, selType, cbType and style, then row D's tick and
// isIP. Standalone4IP and Standalone4COM differ only in isIP: over COM the rows B and C go, with
// their labels 1706 and 1703, and the links and module information stay. The name becomes part of
// the test's name, so it must be unique and hold only letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Choices, ControlStates,
    ::testing::Values(
        // Attached (the current module is the link's master).
        StateCase{"Attached0", 0, 1, 0, 0, false, 0,
                  Plus(RUV8004Rows(), {{1753, 1744, 1752, 1910, 1033, 1660}, kInfo}),
                  Plus(kRUV8004Captions, {{G, "Screen Logo"}})},
        StateCase{"Attached1", 0, 1, 0, 1, true, 0, {Row(Dd), {1704, 1033}}, {}, {Dd}},
        StateCase{"Attached2", 0, 1, 0, 2, false, 0, {Row(Dd), {1704}, Row(F), {1753}}, {}},
        StateCase{"Attached3",
                  0,
                  1,
                  0,
                  3,
                  false,
                  0,
                  {{C, 1304, 1003, 1013, 1011, 1012, 1006, 1005, 1421, 1033}},
                  {}},
        // Standalone "Others".
        StateCase{"Standalone0",
                  1,
                  1,
                  2,
                  0,
                  false,
                  1,
                  Plus(RUV8004Rows(), {{1753, 1744, 1752, 1990, 1659}, kLinks0, kInfo}),
                  Plus(kRUV8004Captions, {{E, ""}, {G, "Screen Logo"}, {H, "Clock Background"}}),
                  {},
                  {1850, 1851, 1852, 1853, 1873}},
        StateCase{"Standalone1",
                  1,
                  1,
                  2,
                  1,
                  true,
                  1,
                  {Row(A),
                   Row(C),
                   Row(Dd),
                   Row(E),
                   {1702, 1703, 1704, 1705, 1706, 1707},
                   {1850, 1851, 1852, 1853, 1873},
                   {1671, 1498, 1495, 1496, 1658, 1725, 1032, 1033, 1910, 1990, 1659}},
                  {{A, "FPGA MB"},
                   {B, ""},
                   {C, "FPGA UB"},
                   {Dd, "gm1601 FW to CB"},
                   {1850, "gm1601 (Chip 1)"},
                   {1853, "gm1601 (Chip 4)"},
                   {E, "OSD(font)"}}},
        StateCase{"Standalone1Unchecked",
                  1,
                  1,
                  2,
                  1,
                  false,
                  1,
                  {Row(A),
                   Row(C),
                   Row(Dd),
                   Row(E),
                   {1702, 1703, 1704, 1705, 1706, 1707},
                   {1671, 1498, 1495, 1496, 1658, 1725, 1032, 1033, 1910, 1990, 1659}},
                  {}},
        StateCase{"Standalone2",
                  1,
                  1,
                  2,
                  2,
                  false,
                  1,
                  {Row(A),
                   Row(Dd),
                   Row(E),
                   Row(F),
                   {1702, 1704, 1753},
                   {1671, 1498, 1495, 1496, 1658, 1725, 1032, 1910, 1990, 1659}},
                  {{A, "FPGA MB"}, {C, "FPGA UB"}, {Dd, "OSD(font, Alarm...)"}, {E, "Meter Background"}},
                  {},
                  {1850, 1873}},
        StateCase{"Standalone3",
                  1,
                  1,
                  2,
                  3,
                  false,
                  1,
                  {Row(C),
                   {1703, 1671, 1495, 2006, 1725, 1033, 1910, 1990, 1659},
                   {1000, 1002, 1003, 1004, 1013, 1011, 1012, 1006, 1005, 1421}},
                  {{C, "FPGA UB"}, {E, ""}},
                  {1495}},
        StateCase{"Standalone4IP",
                  1,
                  1,
                  2,
                  4,
                  false,
                  1,
                  {Row(B),
                   Row(C),
                   {1706, 1703, 1671, 1495, 1498, 1496, 1658, 1725, 1032, 1033, 1910, 1990, 1659},
                   kInfo},
                  {{B, "CPLD"}, {C, "FPGA UB"}, {E, ""}}},
        StateCase{"Standalone4COM",
                  1,
                  1,
                  2,
                  4,
                  false,
                  0,
                  {{1671, 1495, 1498, 1496, 1658, 1725, 1032, 1033, 1910, 1990, 1659}, kInfo},
                  {{C, "FPGA UB"}}},
        StateCase{"Standalone5",
                  1,
                  1,
                  2,
                  5,
                  true,
                  1,
                  {Row(B), Row(C), Row(Dd), {1702, 1703, 1704, 1705, 1706, 1707, 1850, 1851}, kHalvardLinks},
                  {{A, "FPGA MB"},
                   {B, "CPLD"},
                   {C, "FPGA UB"},
                   {Dd, "gm1601 FW to CB"},
                   {1851, "gm1601 (Chip 2)"},
                   {E, "OSD(font)"}}},
        StateCase{"Standalone6",
                  1,
                  1,
                  2,
                  6,
                  true,
                  1,
                  {Row(B),
                   Row(C),
                   Row(Dd),
                   Row(E),
                   Row(F),
                   {1702, 1703, 1704, 1705, 1706, 1707, 1850, 1851},
                   kHalvardLinks},
                  {{A, "FPGA MB"},
                   {B, "CPLD"},
                   {Dd, "ST8028 FW to CB"},
                   {1850, "ST8028 (Chip 1)"},
                   {E, "OSD(font)"},
                   {G, "Background Picture"}}},
        StateCase{"Standalone7",
                  1,
                  1,
                  2,
                  7,
                  true,
                  1,
                  {Row(B), Row(C), Row(Dd), {1702, 1703, 1704, 1705, 1706, 1707, 1850}, kHalvardLinks},
                  {{B, "EPF"},
                   {C, "FPGA UB"},
                   {Dd, "ST8028 FW to CB"},
                   {1852, "ST8028 (Chip 3)"},
                   {E, "OSD(font)"}}},
        StateCase{
            "Standalone8",
            1,
            1,
            2,
            8,
            false,
            1,
            {Row(B), Row(C), Row(Dd), Row(E), Row(F), {1702, 1703, 1704, 1705, 1706, 1707}, kHalvardLinks},
            {{B, "CPLD"}, {G, "Background Picture"}}},
        // Standalone CB steps.
        StateCase{"CBType2", 1, 0, 2, 0, false, 1, {{1670, 1553, 1300, 1576, 2076, 1301, 1705, 1659}}, {}},
        StateCase{"CBType5",
                  1,
                  0,
                  5,
                  0,
                  false,
                  1,
                  {{1670, 1553, 1300, 1576, 2076, 1301, 1705, 2005, 2077, 2078, 2079, 2080, 1659}},
                  {}},
        StateCase{"CBType6", 1, 0, 6, 0, false, 1, {{1670, 1553, 1300, 2076, 1301, 1705, 1659}}, {}},
        StateCase{"CBType7", 1, 0, 7, 0, false, 1, {{1553, 1300, 2076, 1301, 1705, 1659}}, {}},
        StateCase{"CBType8", 1, 0, 8, 0, false, 1, {{1670, 1553, 1300, 2076, 1301, 1705, 1499, 1659}}, {}},
        StateCase{"CBType10", 1, 0, 10, 0, false, 1, {{1300, 1576, 2076, 1301, 1705, 1499, 1659}}, {}},
        StateCase{"CBType11",
                  1,
                  0,
                  11,
                  0,
                  false,
                  1,
                  {{1670, 1300, 2076, 1301, 1705, 1499, 2077, 2078, 1659}},
                  {},
                  {2077, 2078}},
        // Neither CB nor "Others": the update controls stay disabled.
        StateCase{"OtherSelType", 1, 2, 2, 0, false, 1, {{1659}}, {}}),
    [](const auto& i) { return std::string(i.param.name); });

TEST_F(UpdateBIOSTest, AttachedOnASlaveModuleLeavesOnlyUpdate) {
    // The current module has ID 4 while the master of its link is 0, so the dialog opens on a
    // slave.
    G_V = {1, 4, 0};
    G_MasterID[1] = 0;
    Module(1, 4, 15);
    Run(0, [&](D& d) {
        for (UINT id : Governed())
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, D::IDC_UPDATE));
    });
    Module(1, 4, 18); // an Ostrell takes updates on any ID
    // ID and master are the same as above and only the module type went from 15 to 18, so row C
    // being enabled comes from the type alone.
    Run(0, [&](D& d) { EXPECT_TRUE(Enabled(d, C)); });
}

// CB type 11 is prepared only with its upper-board file named; the busy cursor goes back after.
TEST_F(UpdateBIOSTest, CBType11WithoutItsFileLeavesTheChipsDisabled) {
    // The choice is stored before the dialog opens, so its own start-up has to bring up type 11,
    // here with no file name set by the test.
    Store("SelType", "0");
    Store("SelFirmware", "11");
    Run(1, [&](D& d) {
        for (UINT chip : {2077u, 2078u, 2079u, 2080u})
            EXPECT_FALSE(Enabled(d, chip)) << chip;
        EXPECT_FALSE(Checked(d, 2077));
        // The missing name holds back the chips, not the whole CB part: the delay is still
        // enabled.
        EXPECT_TRUE(Enabled(d, D::IDC_DELAY));
        // A known cursor is set first, so that the comparison after the refresh can tell whether
        // the busy cursor was replaced by the one before it.
        const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
        SetCursor(arrow);
        d.m_Files[kHYD2x2vUB1601].name = "KV-HYD2x2V-UB-1601.hex";
        d.UpdateControls();
        EXPECT_TRUE(Checked(d, 2077));
        EXPECT_EQ(GetCursor(), arrow);
    });
}

// One row of the CB style combo: what the entry sets.
struct StyleCase {
    // The combo's row and the CB type it must set. The two do not run in step: entry 0 gives type
    // 2, and from entry 1 on the type is the entry plus 3, so entry 1 gives 4 and entry 7 gives
    // 10.
    int entry, type;
    bool ip, com, delay, id;
    // An index, not a speed: 0 checks the 57600 button and 1 the 115200 one. The same number is
    // written to the BaudRate key.
    int rate;
    bool ratesDisabled;
    const char* reset;
    int resetEnabled; // -1: left as it was
    bool chips;
    FirmwareKind kind;
    const char* version; // the network chip file's version shown in 1705 (null: none read)
};

class CBStyleEntry : public UpdateBIOSTest, public ::testing::WithParamInterface<StyleCase> {};

// Opens the dialog on CB type 8, spoils the controls that a pick should set, picks the entry and
// then checks the controls and the stored keys. No Update or OK is pressed, so the keys must have
// been written by the pick itself.
TEST_P(CBStyleEntry, SetsItsControlsRateAndFileAndWritesTheKeys) {
    const StyleCase& c = GetParam();
    Store("SelType", "0");
    Store("SelFirmware", "8");
    Store("nCOM", "6");
    Run(1, [&](D& d) {
        // The path carries the number of its kind, so the path edit shows which kind the entry
        // chose. No file is created at this path, which is why entry 0 ends with an empty version.
        d.m_Files[c.kind].path = "/firmware/kind-" + std::to_string(c.kind) + ".file";
        if (c.version) {
            // Entries with a version need a file that can really be read. The version starts at
            // offset 14, after "AX11015 image ", and the label must show "V2.03.h7 2014/05/06"
            // without the words around it.
            d.m_Files[c.kind].path = dir.file("kind-" + std::to_string(c.kind) + ".bin");
            std::ofstream(d.m_Files[c.kind].path, std::ios::binary)
                << "AX11015 image V2.03.h7 2014/05/06 end";
        }
        // The old label and the two enabled buttons are set up so that a pick that forgets to
        // clear or disable them fails. Without this, a control that was already blank or disabled
        // would pass unnoticed.
        d.SetDlgItemText(D::IDC_CB_VERSION, "Version : old");
        d.EnableDlgItem(D::IDC_RATE_57600, TRUE);
        d.EnableDlgItem(D::IDC_RESET, TRUE);
        const HCURSOR arrow = LoadCursor(nullptr, IDC_ARROW);
        SetCursor(arrow);
        guikit::PickRow(&d, D::IDC_CB_STYLE, c.entry);
        EXPECT_EQ(d.m_SelFirmware, c.type);
        EXPECT_EQ(Enabled(d, D::IDC_CB_IP), c.ip);
        EXPECT_EQ(Enabled(d, D::IDC_CB_IP_LABEL), c.ip);
        EXPECT_EQ(Enabled(d, D::IDC_CB_COM), c.com);
        // Entry 4 shows port 1 in place of the stored 6, and its COM combo is disabled. The other
        // entries keep the stored port.
        EXPECT_EQ(ComboText(d, D::IDC_CB_COM), c.entry == 4 ? "1" : "6");
        EXPECT_EQ(Enabled(d, D::IDC_DELAY), c.delay);
        EXPECT_EQ(Enabled(d, D::IDC_CB_ID), c.id);
        EXPECT_EQ(d.m_BaudRate, c.rate);
        EXPECT_EQ(Checked(d, D::IDC_RATE_57600), c.rate == 0);
        EXPECT_EQ(Checked(d, D::IDC_RATE_115200), c.rate == 1);
        EXPECT_EQ(Enabled(d, D::IDC_RATE_57600), !c.ratesDisabled);
        EXPECT_EQ(Text(d, D::IDC_RESET), c.reset);
        if (c.resetEnabled >= 0) {
            EXPECT_EQ(Enabled(d, D::IDC_RESET), c.resetEnabled == 1);
        }
        // The chips go together: entry 2 enables the four of them and the other entries none.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(Enabled(d, D::IDC_CHIP1 + UINT(i)), c.chips) << i;
        EXPECT_EQ(Text(d, D::IDC_CB_PATH), d.m_Files[c.kind].path);
        // Selected whole, the caret at its end: the end of a long path stays in view (the selection
        // itself goes when the edit has no focus, as Qt's line edits drop it).
        int start = -1, end = -1;
        d.Control<CEdit>(D::IDC_CB_PATH)->GetSel(start, end);
        EXPECT_EQ(end, static_cast<int>(d.m_Files[c.kind].path.size()));
        EXPECT_EQ(GetCursor(), arrow) << "the busy cursor is put back";
        // Cleared; a C21 file that does not exist shows the empty version.
        EXPECT_EQ(Text(d, D::IDC_CB_VERSION), c.version ? c.version : c.entry == 0 ? "Version : " : "");
        EXPECT_EQ(Parsed("SelFirmware"), std::to_string(c.type));
        EXPECT_EQ(Parsed("BaudRate"), std::to_string(c.rate));
        if (c.entry == 0 || c.entry == 2 || c.entry == 7)
            guikit::SaveScreenshot(&d, "update_bios_cb_type" + std::to_string(c.type));
    });
}

// Entry 2 is the one that enables the ID and the chips, and the only "Reset EEPROM" entry whose
// button stays enabled. Entry 7 works over IP alone, so its COM combo and delay are off. Entry 5
// enables both IP and COM.
INSTANTIATE_TEST_SUITE_P(
    Entries, CBStyleEntry,
    ::testing::Values(
        StyleCase{0, 2, false, true, true, false, 0, false, "Reset", 1, false, kC21, nullptr},
        StyleCase{1, 4, false, true, true, false, 1, false, "Reset", 1, false, kOstrellCB, nullptr},
        StyleCase{2, 5, false, true, true, true, 1, true, "Reset EEPROM", 1, true, kRUV8668CB, nullptr},
        StyleCase{3, 6, false, true, true, false, 1, true, "Reset EEPROM", 0, false, kMCU, nullptr},
        StyleCase{4, 7, false, false, true, false, 1, true, "Reset EEPROM", 0, false, kAX11015BL, nullptr},
        StyleCase{5, 8, true, true, true, false, 1, true, "Reset EEPROM", 0, false, kAX11015CB,
                  "Version : V2.03.h7 2014/05/06"},
        StyleCase{6, 9, false, true, true, false, 1, false, "Reset", 1, false, kOstrell4UCB, nullptr},
        StyleCase{7, 10, true, false, false, false, 1, true, "Reset", 0, false, kHYD2x2vCB,
                  "Version : V2.03.h7 2014/05/06"}),
    [](const auto& i) { return "Entry" + std::to_string(i.param.entry); });

// Row D's box by style: the gm1601 or ST8028 chips it enables, or the OSD key.
struct BoxCase {
    // A style either has scaler chips behind row D or uses the row for the OSD. An empty chipsOn
    // marks the second kind, and the chip checks are then skipped and only the key is compared.
    int style;
    std::vector<bool> chipsOn; // 1850-1853, "Forces"
    const char* key;
    bool firstChecked;
};

class BoxD : public UpdateBIOSTest, public ::testing::WithParamInterface<BoxCase> {};

// Clicks row D on and then off again, and checks after each click that the key was written at
// once, as "1" and then "0".
TEST_P(BoxD, EnablesTheChipsOfTheStyleOrWritesTheOSDKey) {
    const BoxCase& c = GetParam();
    Store("SelType", "1");
    Store("FirmwareType", std::to_string(c.style));
    Run(1, [&](D& d) {
        // Styles 3 and 4 leave row D disabled, as their cases in ControlStates show. It is enabled
        // by hand so that the click reaches its handler in those styles too.
        d.EnableDlgItem(Dd, TRUE);
        guikit::Click(&d, Dd);
        EXPECT_EQ(Parsed(c.key), "1");
        const UINT ids[] = {1850, 1851, 1852, 1853, 1873};
        if (!c.chipsOn.empty()) {
            for (int i = 0; i < 5; ++i)
                EXPECT_EQ(Enabled(d, ids[i]), c.chipsOn[size_t(i)]) << ids[i];
            EXPECT_EQ(Checked(d, 1850), c.firstChecked);
            if (c.style == 1 || c.style == 6 || c.style == 7)
                guikit::SaveScreenshot(&d, "update_bios_style" + std::to_string(c.style));
        }
        // Ticks a chip by hand between the clicks, so the last checks prove that unticking row D
        // clears the chips' ticks as well as disabling them. Style 7 also has 1850, which it
        // ticked itself.
        d.CheckDlgButton(1851, BST_CHECKED);
        guikit::Click(&d, Dd); // unchecked again
        EXPECT_EQ(Parsed(c.key), "0");
        if (!c.chipsOn.empty())
            for (UINT id : ids) {
                EXPECT_FALSE(Enabled(d, id)) << id;
                EXPECT_FALSE(Checked(d, id)) << id;
            }
    });
}

// Style 1 gets the four chips and 1873; styles 5, 6 and 8 get the first two chips; style 7 gets
// 1850 alone and ticks it. The key is gm1601Check even in styles 6 and 7, whose captions say
// ST8028.
INSTANTIATE_TEST_SUITE_P(
    Styles, BoxD,
    ::testing::Values(BoxCase{0, {}, "OSDCheck", false}, BoxCase{2, {}, "OSDCheck", false},
                      BoxCase{3, {}, "OSDCheck", false}, BoxCase{4, {}, "OSDCheck", false},
                      BoxCase{1, {true, true, true, true, true}, "gm1601Check", false},
                      BoxCase{5, {true, true, false, false, false}, "gm1601Check", false},
                      BoxCase{6, {true, true, false, false, false}, "gm1601Check", false},
                      BoxCase{8, {true, true, false, false, false}, "gm1601Check", false},
                      BoxCase{7, {true, false, false, false, false}, "gm1601Check", true}),
    [](const auto& i) { return "Style" + std::to_string(i.param.style); });

// Version labels from the files' heads.
class VersionLabels : public UpdateBIOSTest {
  protected:
    // Writes in binary mode so that the bytes arrive unchanged, zeros included. A second call with
    // the same name replaces the earlier content.
    std::string File(const std::string& name, const std::string& bytes) {
        const std::string path = dir.file(name);
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // Stores the path and name keys of a kind, which must happen before Run opens the dialog. The
    // name is what follows the last slash; with no slash, npos + 1 wraps to 0 and the whole path
    // is the name.
    void Kind(FirmwareKind kind, const std::string& path) {
        const FirmwareKindKeys& k = KindKeys(kind);
        Store(k.pathKey, path);
        Store(k.nameKey, path.substr(path.rfind('/') + 1));
    }
    // Opens a new dialog for each call, so the label reflects the file as it is now and not one
    // read earlier.
    std::string Label(UINT label) {
        std::string text;
        Run(1, [&](D& d) { text = Text(d, label); });
        return text;
    }
};

TEST_F(VersionLabels, RUV8004MainBoardsAddTheirClockKind) {
    Store("SelType", "1");
    // The label holds the first 19 bytes: 7 for "V1.2.31", 1 for the digit, 2 for "MB", 8 for the
    // date and 1 for "x". The "yz-tail" behind them must not show. The digit at offset 7 is 1 here
    // and 0 in the analog file.
    Kind(kRUVMB, File("KV-RUVMB.rbf", std::string("V1.2.31") + "1" + "MB20090303xyz-tail"));
    Kind(kRUVMB2, File("KV-RUVMB2.rbf", std::string("V1.2.31") + "0" + "MB20090303xyz-tail"));
    // The length 9 is given because a plain literal would end at the zero byte. "V3.0" is 4 bytes,
    // the zero 1 and "rest" 4, so there is text after the zero that must not show.
    Kind(kOSD, File("KV-RUV8000-DATA.osd", std::string("V3.0\0rest", 9)));
    Run(1, [&](D& d) {
        EXPECT_EQ(Text(d, 1702), "Version : V1.2.311MB20090303x   Digital Clock");
        EXPECT_EQ(Text(d, 1706), "Version : V1.2.310MB20090303x   Analog Clock");
        EXPECT_EQ(Text(d, 1704), "Version : V3.0"); // up to the first zero
        EXPECT_EQ(Text(d, 1303), d.m_Files[kRUVMB].path);
        guikit::SaveScreenshot(&d, "update_bios_style0_versions");
    });
}

// In "V1.23.02" the characters at offsets 6 and 7 are 0 and 2, which give RUV-8004a; 0 and p give
// RUV-8004d. A pair that is not recognised, such as 0 and m or 1 and 2, empties the whole label
// and not just the added part.
TEST_F(VersionLabels, RUV8004UpperBoardCaptionsByOffsetsSixAndSeven) {
    Store("SelType", "1");
    struct Case {
        std::string head, label;
    } cases[] = {
        {"V1.23.02UB20100101x", "Version : V1.23.02UB20100101x\tUB-A   RUV-8004a"},
        {"V1.23.0pUB20100101x", "Version : V1.23.0pUB20100101x\tUB-A   RUV-8004d"},
        {"V1.23.0mUB20100101x", ""},
        {"V1.23.01UB20100101x", ""},
        {"V1.23.12UB20100101x", ""},
        {"V1.2", ""}, // too short for offset 6
    };
    // The cases share one file name, each replacing the last, which works because Label opens the
    // dialog afresh.
    for (const Case& c : cases) {
        Kind(kRUVUB, File("KV-RUVUB.rbf", c.head));
        EXPECT_EQ(Label(1703), c.label) << c.head;
    }
}

TEST_F(VersionLabels, ShortFilesShowWhatTheyHoldAndMissingOnesNothing) {
    Store("SelType", "1");
    Store("FirmwareType", "1");
    Kind(kZOLMB, File("KV-ZOLMB.rbf", "ABCDE"));
    // Only the path is stored and no file is written. This differs from the empty file below: a
    // missing file leaves its label blank, while an existing one of zero bytes still shows
    // "Version : ".
    Kind(kZOLUB, dir.file("missing.rbf"));
    Kind(kZOLOSD, File("KV-ZOL8000-DATA.osd", ""));
    Run(1, [&](D& d) {
        EXPECT_EQ(Text(d, 1702), "Version : ABCDE");
        EXPECT_EQ(Text(d, 1703), "");
        EXPECT_EQ(Text(d, 1707), "Version : ");
    });
}

} // namespace
} // namespace firmware_test::update_controls_tests
