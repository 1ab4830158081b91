// The menu state refresh over rows of module facts, and the lasting marks it leaves.
#include <QDir>
#include <QMenu>

#include <cstdio>
#include <functional>
#include <optional>

#include "control_wnd_fixture.h"
#include "controlwnd/menu_ops.h"
#include "controlwnd/module_layout_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "startup/detection_state.h"
#include "startup/output_resolutions.h"

namespace controlwnd_test::menu_state_tests {
namespace {

// A BCD date word 0xYYYYMMDD.
constexpr uint32_t Bcd(int y, int m, int d) {
    // Peels decimal digits off the low end and gives each its own four bits. For bcd(2008, 4) the
    // digits come out as 8, 0, 0, 2 at shifts 0, 4, 8 and 12, which makes 0x2008. The digit count
    // bounds the loop, so a short value is padded with zeros and a longer one loses its leading
    // digits.
    const auto bcd = [](int v, int digits) {
        uint32_t r = 0;
        for (int i = 0, shift = 0; i < digits; ++i, shift += 4, v /= 10)
            r |= uint32_t(v % 10) << shift;
        return r;
    };
    // The year goes to the upper half, then the month, then the day: Bcd(2008, 6, 23) is
    // 0x20080623. With the most significant part on top, comparing two words as plain numbers
    // compares the dates, also over a month end: 0x20051031 is below 0x20051101. The parts are not
    // checked for range.
    return bcd(y, 4) << 16 | bcd(m, 2) << 8 | bcd(d, 2);
}

// An item by command id, or by position in the submenu at a path.
struct Item {
    // Submenu positions to walk down from the main menu. An empty path means the main menu itself.
    std::vector<int> path;
    // Zero or more addresses the item by position at the end of the path. The default -1 switches
    // the lookup to the command id, so path and id are not used together.
    int pos = -1;
    UINT id = 0;
};
// Leaves the path empty and the position at -1, which makes StateOf look the item up by its
// command id.
Item Cmd(UINT id) {
    return {{}, -1, id};
}
// The id stays 0 here, so an item made this way serves for state checks but not for a text check,
// which reads the text by command id.
Item At(std::vector<int> path, int pos) {
    return {std::move(path), pos, 0};
}

// What one item must look like after the refresh. An optional left empty, or an empty text, means
// that the row makes no statement about it, so a greyed item may be checked or not unless a second
// Expect for the same item says so.
struct Expect {
    Item item;
    std::optional<bool> grey, checked;
    std::string text;
};
// Sets the grey part alone and leaves check mark and text open.
Expect Greyed(Item i) {
    return {std::move(i), true, {}, {}};
}
// Holds the value false, which differs from holding nothing: the test then demands that the grey
// flag is clear.
Expect Enabled(Item i) {
    return {std::move(i), false, {}, {}};
}
// Passing false demands a clear check mark, which the rows use to show that of several related
// items just the right one is marked.
Expect Checked(Item i, bool on = true) {
    return {std::move(i), {}, on, {}};
}
// Use it with a Cmd item, because the comparison finds the text through the id.
Expect Text(Item i, std::string t) {
    return {std::move(i), {}, {}, std::move(t)};
}

// One test case: the facts put into the module, the link and the globals before a refresh, and the
// states wanted after it. Keep the field order. Rows() fills the fields by position, and
// designated initialisers must follow the order of declaration, so a field added in the middle
// shifts or breaks the tables. New fields belong at the end, with a default.
struct Row {
    std::string name;
    // The type goes to Add as the module's family; the subtype is cut to a byte. A row that names
    // no type is family 15.
    int type = 15, subType = 0;
    // BCD date words for the link's m_BIOSver, m_MBDBIOSver and m_MBABIOSver, in this order. The
    // default is 1 January 2012, so a row that sets fw alone still leaves the other two at that
    // date.
    uint32_t fw = 0x20120101, fw2 = 0x20120101, fw3 = 0x20120101;
    int boardVariant = 0, slotBoard = 1;
    // For members the test acts on 0 alone, by clearing the group's count. A larger number here
    // does not add members; a row that needs a second one sets it in extra.
    int agi = 0, members = 1, linkInUse = 0;
    int simulation = 0, comm = 1;
    // Runs before the window is created and after the test has stored the plain fields, so it can
    // overwrite them, and it may change globals as well as the module.
    std::function<void(tmodule&)> extra = nullptr;
    std::vector<Expect> expects = {};
    // Written to G_ProductMode before the window is created. The value 3 also makes the test set
    // the link's send state for the time of creation and refresh.
    int productMode = 0;
    std::function<void(tmodule&)> afterCreation = nullptr; // state the window's creation would reset
};

constexpr int S = menu131::kSettings;
// Paths for At. The last number of an item is not part of the path: At(kMP, 3) is the entry at
// position 3 of the Module Parameter menu.
const std::vector<int> kMP{S, menu131::kModuleParameter}, kGP{S, menu131::kGroupParameter}, kMain{};
// kMPAuto goes one step further than kMP, into the popup that hangs on entry 3. At(kMPAuto, 0) is
// therefore the first entry inside that popup, while At(kMP, 3) is the entry that opens it.
const std::vector<int> kSP{S, menu131::kSystemParameter}, kMPAuto{S, menu131::kModuleParameter, 3};

// Rows for the switches and option bytes of the record: composite black level, the module OSD,
// DVI Loop Out and Map Structure, the video option bytes and the Auto Parameter functions.
std::vector<Row> SwitchRows() {
    // The inner lambda captures by value because it is kept in the row and called long after this
    // helper has returned. The helpers below do the same.
    const auto osd = [](int on) { return [on](tmodule& m) { m.I_ModuleOSDOn = BYTE(on); }; };
    // Writes B_SubType itself. The test stores the row's subType before it calls extra, so the
    // subtype given here is the one that counts, and the row's own field stays at 0.
    const auto autoParams = [](int subType, int brennic) {
        return [subType, brennic](tmodule& m) {
            m.AudioStateBit7 = 1;
            m.B_SubType = BYTE(subType);
            m.BrennicOptions() = BYTE(brennic);
        };
    };
    // Fields that a row does not name keep the defaults of Row. Many rows come in pairs that
    // differ in one fact, such as the day before a date limit and the day itself: composite black
    // is expected checked with 0x20080623 and unchecked with 0x20080622, although the switch is
    // set in both.
    return {
        {.name = "CompositeBlackZeroPercentFromItsDate",
         .fw = Bcd(2008, 6, 23),
         .extra = [](tmodule& m) { m.I_CompositeBlack = 1; },
         .expects = {Checked(Cmd(33231)), Checked(Cmd(33230), false), Enabled(At(kMP, 36))}},
        {.name = "CompositeBlackSevenAndAHalfFromItsDate",
         .fw = Bcd(2008, 6, 23),
         .expects = {Checked(Cmd(33230)), Checked(Cmd(33231), false)}},
        {.name = "CompositeBlackUncheckedBeforeItsDate",
         .fw = Bcd(2008, 6, 22),
         .extra = [](tmodule& m) { m.I_CompositeBlack = 1; },
         .expects = {Checked(Cmd(33230), false), Checked(Cmd(33231), false)}},
        {.name = "ZOL8000OSDOnChecksOSDAndEnablesBorderTallyAndModuleTally",
         .type = 17,
         .fw = Bcd(2007, 10, 1),
         .linkInUse = 1,
         .extra = osd(1),
         .expects = {Checked(Cmd(33137)), Enabled(Cmd(33062)), Enabled(At(kGP, 5)), Enabled(At(kMP, 10))}},
        {.name = "ZOL8000OSDOnBeforeOctober2007KeepsTallyGreyed",
         .type = 17,
         .fw = Bcd(2007, 9, 30),
         .linkInUse = 1,
         .extra = osd(1),
         .expects = {Checked(Cmd(33137)), Greyed(At(kGP, 5)), Greyed(At(kMP, 10))}},
        {.name = "ZOL8000OSDOffGreysBorder",
         .type = 17,
         .fw = Bcd(2007, 10, 1),
         .linkInUse = 1,
         .extra = osd(0),
         .expects = {Checked(Cmd(33137), false), Greyed(Cmd(33062)), Greyed(At(kGP, 5))}},
        {.name = "OstrellOSDCheckFollowsTheSwitch",
         .type = 18,
         .extra = osd(1),
         .expects = {Enabled(Cmd(33137)), Checked(Cmd(33137))}},
        {.name = "HalvardOSDOffGreysBorderMeterAlarm",
         .type = 17,
         .subType = 64,
         .extra = osd(0),
         .expects = {Checked(Cmd(33137), false), Greyed(Cmd(33062)), Greyed(Cmd(33064))},
         .productMode = 2},
        {.name = "HalvardOSDOnEnablesBorderAndAlarm",
         .type = 17,
         .subType = 64,
         .extra = osd(1),
         .expects = {Checked(Cmd(33137)), Enabled(Cmd(33062)), Enabled(Cmd(33064)), Greyed(Cmd(33060))},
         .productMode = 2},
        {.name = "HalvardLabelFollowsTheTopImageOfTheLayerOrder",
         .type = 17,
         .subType = 64,
         .extra =
             [](tmodule& m) {
                 // The first place of the layer order names image 2, and the flag is set on that
                 // same image, so Label must be enabled.
                 m.B_LayerOrder[0] = 2;
                 m.B_Image[0][2].I_Flags = 1;
             },
         .expects = {Enabled(Cmd(33061))},
         .productMode = 2},
        {.name = "HalvardLabelOffOnTheTopImage",
         .type = 17,
         .subType = 64,
         .extra =
             [](tmodule& m) {
                 // The counterpart of the row above: the order still names image 2, but the flag
                 // sits on image 0. Code that read image 0 without looking at the order would
                 // enable Label and fail here.
                 m.B_LayerOrder[0] = 2;
                 m.B_Image[0][0].I_Flags = 1;
             },
         .expects = {Greyed(Cmd(33061))},
         .productMode = 2},
        {.name = "HalvardLayerOrderOutsideTheImagesGreysLabel",
         .type = 17,
         .subType = 64,
         .extra =
             [](tmodule& m) {
                 m.B_LayerOrder[0] = 9;
                 // Every image gets the flag, so that a greyed Label can't be put down to a clear
                 // flag and must come from the handling of the index 9.
                 for (timage& im : m.B_Image[0])
                     im.I_Flags = 1;
             },
         .expects = {Greyed(Cmd(33061))},
         .productMode = 2},
        {.name = "Halvard2H2UClosedCaptionAndBackgroundPicture",
         .type = 17,
         .subType = 65,
         .extra = [](tmodule& m) { m.B_ExtOutput[4] = 0x12; },
         .expects = {Enabled(Cmd(33350)), Checked(Cmd(33350)), Checked(Cmd(33346))},
         .productMode = 2},
        {.name = "Halvard2H2UOptionBitsClear",
         .type = 17,
         .subType = 65,
         .extra = [](tmodule& m) { m.B_ExtOutput[4] = 0xED; },
         .expects = {Enabled(Cmd(33350)), Checked(Cmd(33350), false), Checked(Cmd(33346), false)},
         .productMode = 2},
        {.name = "Halvard4HGreysClosedCaption",
         .type = 17,
         .subType = 64,
         .extra = [](tmodule& m) { m.B_ExtOutput[4] = 0x12; },
         .expects = {Greyed(Cmd(33350)), Checked(Cmd(33346))},
         .productMode = 2},
        {.name = "BrennicYChecksDVILoopOutAndMapStructure",
         .type = 17,
         .subType = 'y',
         .extra =
             [](tmodule& m) {
                 m.B_SwitchBytes[4] = 1;
                 // The rows tie this byte to the ids from 33364 on: 2 is expected to check 33366
                 // here, 0 checks 33364 in the next row, and 7 checks none of the three.
                 m.B_BrennicBytes[1] = 2;
                 m.I_ColorCorrect = 1;
             },
         .expects = {Checked(Cmd(33373)), Checked(Cmd(33366)), Checked(Cmd(33364), false),
                     Checked(Cmd(33365), false), Checked(Cmd(33361))},
         .productMode = 3},
        {.name = "BrennicZSwitchesOff",
         .type = 17,
         .subType = 'z',
         .extra = [](tmodule& m) { m.B_BrennicBytes[1] = 0; },
         .expects = {Checked(Cmd(33373), false), Checked(Cmd(33364)), Checked(Cmd(33366), false),
                     Checked(Cmd(33361), false)},
         .productMode = 3},
        {.name = "BrennicMapByteOutsideTheListChecksNone",
         .type = 17,
         .subType = 'y',
         .extra = [](tmodule& m) { m.B_BrennicBytes[1] = 7; },
         .expects = {Checked(Cmd(33364), false), Checked(Cmd(33365), false), Checked(Cmd(33366), false)},
         .productMode = 3},
        {.name = "ZOL8000HDCPDetectionFromItsDate",
         .type = 17,
         .fw = Bcd(2011, 4, 25),
         .extra = [](tmodule& m) { m.B_ExtOutput[3] = 0x08; },
         .expects = {Enabled(At(kGP, 22)), Checked(At(kMP, 40))}},
        {.name = "ZOL8000HDCPDetectionOff",
         .type = 17,
         .fw = Bcd(2011, 4, 25),
         .extra = [](tmodule& m) { m.B_ExtOutput[3] = 0xF7; },
         .expects = {Enabled(At(kGP, 22)), Checked(At(kMP, 40), false)}},
        {.name = "ZOL8000HDCPDetectionBeforeItsDate",
         .type = 17,
         .fw = Bcd(2011, 4, 24),
         .extra = [](tmodule& m) { m.B_ExtOutput[3] = 0x08; },
         .expects = {Greyed(At(kGP, 22)), Greyed(At(kMP, 40))}},
        {.name = "ZOL8000AutoParameterOneMemberGreysDetectDisplayResolution",
         .type = 17,
         .fw = Bcd(2009, 4, 20),
         .extra = autoParams(0, 0),
         .expects = {Enabled(At(kMP, 3)), Greyed(At(kMPAuto, 0)), Greyed(At(kMPAuto, 1)),
                     Greyed(At(kMPAuto, 2)), Enabled(Cmd(33314)), Enabled(At(kGP, 21)), Greyed(Cmd(32817)),
                     Checked(Cmd(33167))}},
        {.name = "ZOL8000AutoParameterTwoMembersEnablesDetectDisplayResolution",
         .type = 17,
         .fw = Bcd(2009, 4, 20),
         .extra =
             [](tmodule& m) {
                 m.AudioStateBit7 = 1;
                 // The one-member row leaves this byte at 0 and expects 33167 checked; with 0x20
                 // it is expected unchecked, and 32817 becomes available.
                 m.BrennicOptions() = 0x20;
                 // The test has already set the entry with index 0 before it calls extra, so this
                 // adds the second member that the row is named for.
                 SetGroupMember(0, 1, 0, kLink);
             },
         .expects = {Enabled(At(kMPAuto, 2)), Enabled(Cmd(32817)), Checked(Cmd(33167), false),
                     Greyed(At(kGP, 21))}},
        {.name = "ZOL8000AutoParameterBeforeItsDate",
         .type = 17,
         .fw = Bcd(2009, 4, 19),
         .extra = autoParams(0, 0),
         .expects = {Greyed(At(kMP, 3)), Enabled(Cmd(33314)), Enabled(At(kGP, 21))}},
        {.name = "ZOL8000WithoutAutoParameter",
         .type = 17,
         .fw = Bcd(2009, 4, 20),
         .expects = {Greyed(At(kMP, 3)), Greyed(Cmd(33314)), Greyed(At(kGP, 21))}},
        {.name = "ZOL8000AutoParameterSubType8HasNoHYDProperties",
         .type = 17,
         .fw = Bcd(2009, 4, 20),
         .extra = autoParams(8, 0),
         .expects = {Greyed(Cmd(33314)), Enabled(At(kGP, 21))}},
        {.name = "ZOL8000AutoParameterSubTypeBit4GreysTheSystemEntries",
         .type = 17,
         .fw = Bcd(2009, 4, 20),
         .linkInUse = 1,
         .extra = autoParams(16, 0),
         .expects = {Enabled(Cmd(33314)), Greyed(At(kSP, 0)), Greyed(At(kSP, 14)), Greyed(At(kGP, 3)),
                     Greyed(At(kGP, 15)), Greyed(At(kMP, 1)), Greyed(At(kMP, 16)), Greyed(At({S}, 16))}},
        {.name = "ZOL8000AutoParameterSubTypeWithoutBit4KeepsTheSystemEntries",
         .type = 17,
         .fw = Bcd(2009, 4, 20),
         .linkInUse = 1,
         .extra = autoParams(0, 0),
         .expects = {Enabled(At(kGP, 15)), Enabled(At(kMP, 1)), Enabled(At({S}, 16))}},
        {.name = "ZOL8000ClockWindowOfStyleZ",
         .type = 17,
         .fw = Bcd(2007, 5, 15),
         .fw2 = Bcd(2007, 5, 15),
         .extra =
             [](tmodule& m) {
                 // Style and clock flag are the same in this row and the next, and so is fw2. Only
                 // fw moves, from 0x20070515 to 0x20070514, so the change from enabled to greyed
                 // comes from that date alone.
                 m.MBStyle = 'z';
                 m.B_Clock[0].ClockFlags = 1;
             },
         .expects = {Enabled(At(kGP, 7)), Enabled(At(kMP, 6)), Checked(Cmd(33050)), Enabled(Cmd(33128))}},
        {.name = "ZOL8000ClockWindowOfStyleZOnItsDate",
         .type = 17,
         .fw = Bcd(2007, 5, 14),
         .fw2 = Bcd(2007, 5, 15),
         .extra =
             [](tmodule& m) {
                 m.MBStyle = 'z';
                 // The flag is set here too, yet 33050 is expected unchecked: before the date is
                 // passed, the check mark is withheld along with the entries.
                 m.B_Clock[0].ClockFlags = 1;
             },
         .expects = {Greyed(At(kGP, 7)), Greyed(At(kMP, 6)), Checked(Cmd(33050), false)}},
    };
}

// The rows for the general date, family, connection and group rules. After the name the numbers
// stand for type, subType, fw, fw2, fw3, boardVariant, slotBoard, agi, members, linkInUse,
// simulation and comm, followed by extra and expects. The product mode is left out and stays 0.
std::vector<Row> Rows() {
    // Date limits differ in whether the day itself counts, and the rows pin this down. GPI is
    // enabled on 0x20060726 and greyed the day before. Signal State is still greyed on 0x20051010
    // and enabled on 0x20051011. The Y delay rows fence in a range from both the limit and the
    // variant: 25 and 31 October 2005 pass with variant 1, 1 November fails, and variant 0 fails
    // on a day that variant 1 passes.
    return {
        {"EveryModuleGreysTheFixedItems",
         15,
         0,
         0x20120101,
         0x20120101,
         0x20120101,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(33244)), Greyed(Cmd(33202)), Greyed(Cmd(33374)), Greyed(At(kMP, 38)),
          Text(Cmd(33214), "Frame Lock (Fullscreen mode)"), Text(Cmd(17), "Frame Lock (Fullscreen mode)")}},
        {"EmptyGroupGreysSettingsAndLayoutOnly",
         15,
         0,
         0x20120101,
         0x20120101,
         0x20120101,
         0,
         1,
         1,
         0,
         1,
         0,
         1,
         nullptr,
         {Greyed(At(kMain, 1)), Greyed(At(kMain, 2)), Greyed(At({3}, 4)), Checked(Cmd(32868), false)}},
        {"EmptySlotTakesOlderRulesWithoutLayoutRows",
         255,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(At(kMP, 1)), Greyed(At({S}, 7)), Enabled(Cmd(32847))}},
        {"Family8TakesTheLayoutRows",
         8,
         0,
         0,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(32847)), Greyed(At({S}, 14)), Enabled(Cmd(32871))}},
        {"RUV8001SubType2EnablesClearAlarmOnly",
         20,
         2,
         Bcd(2008, 2, 20),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(Cmd(33202)), Enabled(Cmd(33232)), Enabled(At(kMain, 2)), Greyed(Cmd(33214))}},
        {"RUV8001SafeAreaBeforeItsDate",
         20,
         2,
         Bcd(2008, 2, 19),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(33232))}},
        {"RUV8001SubType0FrameLockFromItsDate",
         20,
         0,
         Bcd(2008, 5, 1),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(At(kMain, 2)), Enabled(Cmd(33214)), Text(Cmd(17), "Frame Lock"),
          Text(Cmd(33214), "Frame Lock")}},
        {"YDelayVariant1FirstDay",
         15,
         0,
         Bcd(2005, 10, 25),
         0,
         0,
         1,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(Cmd(33043))}},
        {"YDelayVariant1LastDay",
         15,
         0,
         Bcd(2005, 10, 31),
         0,
         0,
         1,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(Cmd(33043))}},
        {"YDelayVariant1FromNovember",
         15,
         0,
         Bcd(2005, 11, 1),
         0,
         0,
         1,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(33043))}},
        {"YDelayVariant0",
         15,
         0,
         Bcd(2005, 10, 25),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(33043))}},
        {"GPIFromItsDate",
         15,
         0,
         Bcd(2006, 7, 26),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(Cmd(33127)), Enabled(Cmd(33128))}},
        {"GPIBeforeItsDate",
         15,
         0,
         Bcd(2006, 7, 25),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(33127)), Greyed(Cmd(33128))}},
        {"SignalStateAfterItsDate",
         15,
         0,
         Bcd(2005, 10, 11),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(At({3}, 5))}},
        {"SignalStateOnItsDate",
         15,
         0,
         Bcd(2005, 10, 10),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(At({3}, 5))}},
        {"ZOL8000FlipFromItsDate",
         17,
         0,
         Bcd(2012, 6, 22),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(Cmd(33374)), Text(Cmd(33137), "ZOL OSD"), Enabled(Cmd(33210))}},
        {"ZOL8000FlipBeforeItsDate",
         17,
         0,
         Bcd(2012, 6, 21),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(33374))}},
        {"ZOL8000ManualImageSettingsAfterMarch18",
         17,
         0,
         Bcd(2008, 3, 19),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Text(Cmd(28), "Apply Manual Image Settings (Position / Source Type)"),
          Text(Cmd(29), "Apply Manual Image Settings (Gain)"), Enabled(Cmd(28)), Enabled(Cmd(29))}},
        {"ZOL8000VGAAutoDetectOnMarch18",
         17,
         0,
         Bcd(2008, 3, 18),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Text(Cmd(28), "VGA Auto Detect"), Enabled(Cmd(28)), Greyed(Cmd(29))}},
        {"ZOL8000VGAAutoDetectBeforeDecember12",
         17,
         0,
         Bcd(2007, 12, 11),
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(Cmd(28))}},
        {"PALChecksPAL",
         15,
         0,
         0x20120101,
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         [](tmodule& m) { m.B_VideoStandard[0] = 1; },
         {Checked(Cmd(32825)), Checked(Cmd(32824), false)}},
        {"NTSCChecksNTSC",
         15,
         0,
         0x20120101,
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Checked(Cmd(32824)), Checked(Cmd(32825), false)}},
        {"SimulationGreysReconnect",
         15,
         0,
         0x20120101,
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         1,
         1,
         nullptr,
         {Greyed(Cmd(32871)), Greyed(At({S}, 7))}},
        {"NetworkModeEnablesReconnectNetwork",
         13,
         0,
         0x20120101,
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(Cmd(32871)), Greyed(At({S}, 7))}},
        {"SerialModeGreysReconnectNetwork",
         13,
         0,
         0x20120101,
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         3,
         nullptr,
         {Greyed(Cmd(32871)), Enabled(At({S}, 7))}},
        {"LinkInUseGreysModuleReset",
         15,
         0,
         0x20120101,
         0,
         0,
         0,
         1,
         1,
         1,
         1,
         0,
         1,
         nullptr,
         {Greyed(At(kMP, 0)), Enabled(At({S}, 16)), Checked(Cmd(32916))}},
        {"LinkNotInUseGreysGroupParameter",
         15,
         0,
         0x20120101,
         0,
         0,
         0,
         1,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Enabled(At(kMP, 0)), Greyed(At({S}, 16)), Greyed(Cmd(33061))}},
        {"NoOptionBoardGreysGroupMeter",
         15,
         0,
         0x20120101,
         0,
         0,
         0,
         0,
         0,
         1,
         0,
         0,
         1,
         nullptr,
         {Greyed(At(kGP, 2))}},
    };
}

// Layouts of families 8, 9 and 11 by the layouts that hold the module, and Layout 7 and the
// Settings menu of the newer families.
std::vector<Row> LayoutRows() {
    // Command ids, so they go through Cmd and not At. Layout 2 has two entries: the rows expect
    // L2w enabled where the output aspect is 16:9 and greyed where it is 4:3 or not set, while L2o
    // is tested without regard to the aspect.
    constexpr UINT L1 = 32861, L2w = 32889, L2o = 32879, L3 = 32848, L4 = 32860, L5 = 32847, L6 = 32862,
                   L7 = 32916;
    // The rows set one layout flag at a time, which shows what each flag greys by itself. Rows
    // without a type are family 15. The last row sets nothing at all and is the control for the
    // two before it: Settings and Layout 7 are enabled when no layout holds the module.
    return {
        {.name = "Family8FullScreenWithoutLayouts",
         .type = 8,
         .extra = [](tmodule& m) { m.B_FullScreen[0] = 1; },
         .expects = {Enabled(Cmd(L1)), Enabled(Cmd(L2o)), Greyed(Cmd(L2w)), Greyed(Cmd(L3)), Greyed(Cmd(L4)),
                     Checked(Cmd(L4), false)}},
        {.name = "Family9FullScreenWide",
         .type = 9,
         .extra =
             [](tmodule& m) {
                 m.B_FullScreen[0] = 1;
                 // The aspect has to be set along with the full-screen flag, since L2w is the
                 // entry this row expects to be enabled.
                 m.B_OutputAspect[0] = {16, 9};
             },
         .expects = {Enabled(Cmd(L2w)), Greyed(Cmd(L3)), Greyed(Cmd(L5))}},
        {.name = "Family9SplitScreenGreysTheLayouts",
         .type = 9,
         .extra = [](tmodule& m) { m.I_IsSplitScreenLayout() = 1; },
         .expects = {Greyed(Cmd(L1)), Greyed(Cmd(L2o)), Greyed(Cmd(L3)), Greyed(Cmd(L4)), Greyed(Cmd(L6)),
                     Greyed(Cmd(L7))}},
        {.name = "Family11RouterGreysLikeSplitScreen",
         .type = 11,
         .extra = [](tmodule& m) { m.I_IsVgaRouterLayout() = 1; },
         .expects = {Greyed(Cmd(L5)), Greyed(Cmd(L1)), Greyed(Cmd(L6)), Greyed(Cmd(L7))}},
        {.name = "Family8FullScreenLayoutChecksLayout4",
         .type = 8,
         .extra = [](tmodule& m) { m.I_IsFullScreenLayout() = 1; },
         .expects = {Enabled(Cmd(L4)), Checked(Cmd(L4)), Greyed(Cmd(L1)), Greyed(Cmd(L6))}},
        {.name = "Family8BriefingEnablesLayout4",
         .type = 8,
         .extra = [](tmodule& m) { m.I_IsBriefingLayout() = 1; },
         .expects = {Enabled(Cmd(L4)), Greyed(Cmd(L1)), Greyed(Cmd(L3)), Enabled(Cmd(L6))}},
        {.name = "Family9BriefingGreysLayout4",
         .type = 9,
         .extra = [](tmodule& m) { m.I_IsBriefingLayout() = 1; },
         .expects = {Greyed(Cmd(L4)), Greyed(Cmd(L1)), Enabled(Cmd(L6))}},
        {.name = "Family9DualMonitorGreysTheOtherLayouts",
         .type = 9,
         .extra = [](tmodule& m) { m.I_IsDualMonitor() = 1; },
         .expects = {Greyed(Cmd(L1)), Greyed(Cmd(L4)), Greyed(Cmd(L6)), Greyed(Cmd(L5))}},
        {.name = "Family11FreeEnablesLayout5AndWideOnly",
         .type = 11,
         .extra =
             [](tmodule& m) {
                 // The 4:3 half of a pair: L2w must be greyed here, and with 16:9 in the next row
                 // it must be enabled.
                 m.B_OutputAspect[0] = {4, 3};
             },
         .expects = {Enabled(Cmd(L5)), Enabled(Cmd(L3)), Greyed(Cmd(L2w)), Checked(Cmd(L4), false)}},
        {.name = "Family11FreeWide",
         .type = 11,
         .extra =
             [](tmodule& m) {
                 m.B_OutputAspect[0] = {16, 9};
             },
         .expects = {Enabled(Cmd(L2w))}},
        {.name = "Family8InUseChecksLayout7",
         .type = 8,
         .linkInUse = 1,
         .expects = {Checked(Cmd(L7)), Enabled(Cmd(L6)), Enabled(Cmd(L1)), Greyed(Cmd(L3)), Greyed(Cmd(L4))}},
        {.name = "Family15SplitScreenGreysLayout7",
         .extra = [](tmodule& m) { m.I_IsSplitScreenLayout() = 1; },
         .expects = {Greyed(Cmd(L7))}},
        {.name = "Family15DualMonitorGreysSettings",
         .extra = [](tmodule& m) { m.I_IsDualMonitor() = 1; },
         .expects = {Greyed(At(kMain, S))}},
        {.name = "Family15WithoutLayoutsKeepsSettings", .expects = {Enabled(At(kMain, S)), Enabled(Cmd(L7))}},
    };
}

// Rows for the clock layer and the clock-and-logo capability, the closed caption board, Aspect Detect
// of the early family-15 firmware and the Ostrell's two mode checks.
std::vector<Row> RecordRows() {
    // The two facts are set together: (1, 1) is expected to check 33117 and enable the entries at
    // position 14 of Module Parameter and 16 of Group Parameter, (0, 0) to check 33118 and grey
    // both entries. The rows for the date of the rule and for family 17 repeat (1, 1) to show that
    // the byte alone is not enough.
    const auto clock = [](int layer, int fullHeight) {
        return [layer, fullHeight](tmodule& m) {
            m.B_ClockLayer[0] = BYTE(layer);
            m.B_ClockFont = BYTE(fullHeight);
        };
    };
    // The rows pass 1 for on and use 0x02 as an off value: the byte is not zero, yet the check
    // mark must stay away. Code that tested for a non-zero byte would fail there.
    const auto ostrell = [](int detect, int cascade) {
        return [detect, cascade](tmodule& m) {
            m.B_OutputModeOption = BYTE(detect);
            m.B_DVIFullScreen = BYTE(cascade);
        };
    };
    // The value 1 is expected to read as on, while 0x0F reads as off although its lowest bit is
    // set. The whole byte counts here, not one bit of it.
    const auto aspect = [](int on) { return [on](tmodule& m) { m.B_PresetOutputByte[0] = BYTE(on); }; };
    return {
        {.name = "Family15ClockOnTopWithClockAndLogo",
         .fw = Bcd(2006, 4, 27),
         .extra = clock(1, 1),
         .expects = {Checked(Cmd(33117)), Checked(Cmd(33118), false), Enabled(At(kMP, 14)),
                     Enabled(At(kGP, 16))}},
        {.name = "Family15ClockInBackgroundWithoutClockAndLogo",
         .fw = Bcd(2006, 4, 27),
         .extra = clock(0, 0),
         .expects = {Checked(Cmd(33118)), Checked(Cmd(33117), false), Greyed(At(kMP, 14)),
                     Greyed(At(kGP, 16))}},
        {.name = "Family15ClockOnTheDateOfTheRuleGreysBothUnchecked",
         .fw = Bcd(2006, 4, 26),
         .extra = clock(1, 1),
         .expects = {Checked(Cmd(33117), false), Checked(Cmd(33118), false), Greyed(At(kMP, 14)),
                     Greyed(At(kGP, 16))}},
        {.name = "ZOL8000ClockLayerNotShown",
         .type = 17,
         .extra = clock(1, 1),
         .expects = {Checked(Cmd(33117), false), Greyed(At(kMP, 14)), Greyed(At(kGP, 16))}},
        {.name = "Family15CloseCaptionBoard",
         .extra = [](tmodule& m) { m.B_CCPresent = 1; },
         .expects = {Enabled(At(kGP, 17))}},
        {.name = "Family15WithoutCloseCaptionBoard", .expects = {Greyed(At(kGP, 17))}},
        {.name = "ZOL8000CloseCaptionGreyed",
         .type = 17,
         .extra = [](tmodule& m) { m.B_CCPresent = 1; },
         .expects = {Greyed(At(kGP, 17))}},
        {.name = "Family15AspectDetectOnBeforeFebruary10th2006",
         .fw = Bcd(2006, 2, 9),
         .extra = aspect(1),
         .expects = {Checked(Cmd(33057)), Checked(Cmd(33058), false), Greyed(At(kMPAuto, 0))}},
        {.name = "Family15AspectDetectOtherValueIsOff",
         .fw = Bcd(2006, 2, 9),
         .extra = aspect(0x0F),
         .expects = {Checked(Cmd(33057), false), Checked(Cmd(33058))}},
        {.name = "Family15AspectDetectFromFebruary10th2006NotChecked",
         .fw = Bcd(2006, 2, 10),
         .extra = aspect(1),
         .expects = {Checked(Cmd(33057), false), Checked(Cmd(33058), false), Enabled(At(kMP, 3))}},
        {.name = "Family15AspectDetectBeforeAutoParameter",
         .fw = Bcd(2005, 10, 10),
         .extra = aspect(1),
         .expects = {Checked(Cmd(33057), false), Greyed(At(kMP, 3))}},
        {.name = "OstrellDetectDisplayResolutionOnGreysSetOutputMode",
         .type = 18,
         .extra = ostrell(1, 0),
         .expects = {Enabled(Cmd(33167)), Checked(Cmd(33167)), Greyed(Cmd(32817))}},
        {.name = "OstrellDetectDisplayResolutionOff",
         .type = 18,
         .extra = ostrell(0x02, 0),
         .expects = {Enabled(Cmd(33167)), Checked(Cmd(33167), false), Enabled(Cmd(32817))}},
        {.name = "OstrellFiveInputsIgnoreTheDetectBitAndCheckCascadeIn",
         .type = 18,
         .subType = 0x80,
         .extra = ostrell(1, 1),
         .expects = {Checked(Cmd(33167), false), Enabled(Cmd(32817)), Enabled(Cmd(33168)),
                     Checked(Cmd(33168))}},
        {.name = "OstrellFiveInputsCascadeInOff",
         .type = 18,
         .subType = 0x80,
         .extra = ostrell(0, 0x02),
         .expects = {Enabled(Cmd(33168)), Checked(Cmd(33168), false)}},
        {.name = "OstrellCascadeInGreyedWithImage4InFullScreen",
         .type = 18,
         .subType = 0x80,
         .extra =
             [](tmodule& m) {
                 m.B_DVIFullScreen = 1;
                 // Image indexes start at 0, so five images are needed for image 4 to exist.
                 m.B_ImageCount[0] = 5;
             },
         .expects = {Greyed(Cmd(33168)), Checked(Cmd(33168))},
         .afterCreation =
             [](tmodule& m) {
                 // Full screen with image 4 is set once the window stands, and the refresh that
                 // follows must find it. Cascade In is then greyed but keeps its check mark,
                 // unlike the four-input row after this one, where it is greyed and unchecked.
                 m.B_FullScreen[0] = 1;
                 m.B_FullScreenImage[0] = 4;
             }},
        {.name = "OstrellFourInputsCascadeInGreyedUnchecked",
         .type = 18,
         .extra = ostrell(0, 1),
         .expects = {Greyed(Cmd(33168)), Checked(Cmd(33168), false)}},
        {.name = "OstrellCircularGroupCascadeInGreyedUnchecked",
         .type = 18,
         .subType = 0x80,
         .extra =
             [](tmodule& m) {
                 // Set to 1 so that the missing check mark comes from the circular group and not
                 // from a clear byte.
                 m.B_DVIFullScreen = 1;
                 G_GroupCircular[0] = 1;
                 G_ModuleCount = 2; // a module alone leaves circular mode at start-up
             },
         .expects = {Greyed(Cmd(33168)), Checked(Cmd(33168), false), Greyed(At(kGP, 19))}},
        {.name = "Family15DetectAndCascadeInGreyed",
         .extra = ostrell(1, 1),
         .expects = {Greyed(Cmd(33167)), Greyed(Cmd(33168))}},
    };
}

// Joins the window fixture with the row as parameter, so one test body serves all four tables.
class MenuState : public ControlWndTest, public ::testing::WithParamInterface<Row> {};

// Reads the flag word of an item, or kMenuFailed when its submenu can't be found. For At(kMPAuto,
// 0) it steps from the main menu into Settings, Module Parameter and entry 3, and then asks for
// position 0 there. Each step works on the result of the one before, so every path position ahead
// of the last must be an entry that opens a popup.
UINT StateOf(W_ControlWnd& w, const Item& item) {
    if (item.pos < 0) return w.m_MainMenu.GetMenuState(item.id, MF_BYCOMMAND);
    MenuOps ops(&w.m_MainMenu);
    CMenu* m = item.path.empty() ? &w.m_MainMenu : nullptr;
    if (!m) {
        m = &w.m_MainMenu;
        for (int p : item.path)
            m = m->GetSubMenu(p);
    }
    // The caller must check for kMenuFailed before it tests any flag.
    return m ? m->GetMenuState(UINT(item.pos), MF_BYPOSITION) : kMenuFailed;
}

// The order of the steps matters: module and group facts first, then the row's extra, then the
// window, then the link's dates and modes, and last a single refresh, whose result is compared.
TEST_P(MenuState, RowGivesTheStates) {
    const Row& row = GetParam();
    tmodule& m = Add(0, row.type);
    m.B_SubType = BYTE(row.subType);
    m.BoardVariant = BYTE(row.boardVariant);
    m.B_BoardOption[kSlotBoard] = BYTE(row.slotBoard);
    G_IsSystem_agi = BYTE(row.agi);
    SetGroupMember(0, 0, 0, kLink);
    // Comes after SetGroupMember so that the empty count stands; the other way round, setting the
    // member could fill the group again.
    if (row.members == 0) G_GroupHeader.memberCount[0] = 0;
    G_IsFlashWnd = 1;
    G_ProductMode = row.productMode;
    // A row without extra holds an empty std::function, and calling an empty one throws.
    if (row.extra) row.extra(m);
    // Product mode 3 reads the module at start-up and at every refresh: the rows take the link's
    // no-I/O state (the reads are checked at the emulator elsewhere).
    if (row.productMode == 3) G_ZOLNet[kLink].SendState(1);
    W_ControlWnd& w = Make();
    // Must stay between the creation and the refresh, or the values would be reset or come too
    // late to be seen.
    if (row.afterCreation) row.afterCreation(m);
    // The dates are written once the window exists, so the refresh below works with the row's
    // values. Index 0 is the module added above.
    G_ZOLNet[kLink].m_BIOSver[0] = row.fw;
    G_ZOLNet[kLink].m_MBDBIOSver[0] = row.fw2;
    G_ZOLNet[kLink].m_MBABIOSver[0] = row.fw3;
    G_LinkInUse[kLink] = row.linkInUse;
    G_SimulationMode = row.simulation;
    G_CommMode = row.comm;
    // The mark is taken off while G_IsFlashWnd is 1. A mark found afterwards can then only have
    // been set by the refresh, and the row for the empty group expects that there is none.
    w.m_MainMenu.CheckMenuItem(32868, MF_BYCOMMAND | MF_UNCHECKED);
    w.RefreshMenuState(kLink, 0, 0);
    // Takes back the state that mode 3 needs. It stands ahead of the comparisons because a failing
    // ASSERT in the loop leaves the test body at once.
    G_ZOLNet[kLink].SendState(0);
    for (const Expect& e : row.expects) {
        // Names the item in a failure message by id or by position. The path is not included, so
        // look it up in the row.
        const std::string where =
            e.item.pos < 0 ? std::to_string(e.item.id) : "position " + std::to_string(e.item.pos);
        const UINT state = StateOf(w, e.item);
        // A failed lookup yields no flag word, and testing bits in it would say nothing about the
        // item. The first item not found ends the row, whereas wrong states are collected and the
        // loop goes on.
        ASSERT_NE(state, kMenuFailed) << where;
        // Asks whether the row makes a statement, not whether it is true: an optional holding
        // false passes this test too, and that is how Enabled gets checked.
        if (e.grey) {
            EXPECT_EQ((state & MF_GRAYED) != 0, *e.grey) << where;
        }
        if (e.checked) {
            EXPECT_EQ((state & MF_CHECKED) != 0, *e.checked) << where;
        }
        if (!e.text.empty()) {
            // Looks the text up by command id whatever the position says.
            EXPECT_EQ(w.m_MainMenu.GetMenuString(e.item.id, MF_BYCOMMAND), e.text) << where;
        }
    }
    G_SimulationMode = 0;
    G_CommMode = 1;
}

// Google Test builds the tables when it registers the tests, before any fixture exists, so a row
// must not touch module or global state except inside its lambdas. The row name becomes the last
// part of the test name. It must be unique within its table and consist of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Rows, MenuState, ::testing::ValuesIn(Rows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });
// The prefix keeps the tables apart, so a filter can run one of them alone.
INSTANTIATE_TEST_SUITE_P(Switches, MenuState, ::testing::ValuesIn(SwitchRows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });
INSTANTIATE_TEST_SUITE_P(Layouts, MenuState, ::testing::ValuesIn(LayoutRows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });
INSTANTIATE_TEST_SUITE_P(Records, MenuState, ::testing::ValuesIn(RecordRows()),
                         [](const ::testing::TestParamInfo<Row>& row) { return row.param.name; });

// The family-9 Layout 8 row asks for two modules found and the module layout window's layout value 0;
// the closing rules grey Layout 8 after it whatever it did.
TEST_F(ControlWndTest, Family9Layout8EndsGreyedByTheClosingRules) {
    // Both modules are of family 9, which gives the two found modules that the Layout 8 row asks
    // for; just one of them is put into the group.
    Add(0, 9), Add(1, 9);
    SetGroupMember(0, 0, 0, kLink);
    W_ControlWnd& w = Make();
    ASSERT_NE(w.m_pModuleLayoutWnd, nullptr);
    // 0 is the layout value that the Layout 8 row asks for and 2 is one that it does not accept,
    // so both ways through that row are run.
    for (int value : {0, 2}) {
        w.m_pModuleLayoutWnd->m_LayoutCode[kLink] = value;
        // Enabled again before each refresh. Otherwise the second pass could find the grey left by
        // the first and prove nothing.
        w.m_MainMenu.EnableMenuItem(32915, MF_BYCOMMAND | MF_ENABLED);
        w.RefreshMenuState(kLink, 0, 0);
        EXPECT_TRUE(w.m_MainMenu.GetMenuState(32915, MF_BYCOMMAND) & MF_GRAYED) << value;
    }
}

TEST(MenuStateDates, BcdWordsMatchPython) {
    // Python writes each date as eight digits and reads them as a hexadecimal number, which is an
    // independent way to the same word: "20051025" becomes 0x20051025. It prints in decimal, as
    // the %lu below expects.
    const char* cmd = DEBIAN_PYTHON " -c 'for y,m,d in ((2005,10,25),(2008,3,18),(2012,6,22)): "
                                    "print(int(f\"{y:04}{m:02}{d:02}\", 16))'";
    FILE* p = popen(cmd, "r");
    ASSERT_NE(p, nullptr);
    unsigned long a = 0, b = 0, c = 0;
    // popen can succeed even when the interpreter can't be run, because it starts a shell first.
    // The count of three numbers read is what shows that the script worked.
    ASSERT_EQ(fscanf(p, "%lu %lu %lu", &a, &b, &c), 3);
    pclose(p);
    EXPECT_EQ(a, Bcd(2005, 10, 25));
    EXPECT_EQ(b, Bcd(2008, 3, 18));
    EXPECT_EQ(c, Bcd(2012, 6, 22));
}

// The marks on the menu happen once; later refreshes change only texts and states.
TEST_F(ControlWndTest, LastingMarksReplaceThePopupsOnce) {
    // Two different families on one link, so that the test for a link made up of family 13 alone
    // starts out false.
    Add(0, 17);
    Add(1, 13);
    W_ControlWnd& w = Make();
    // A date after 18 March 2008, from which on the rows above expect the two Manual Image
    // Settings entries.
    G_ZOLNet[kLink].m_BIOSver[0] = Bcd(2009, 1, 1);
    // Both pointers are taken before the first refresh and used to the end, so the marks have to
    // change entries inside these menus and not replace the menus.
    CMenu* group = w.m_MainMenu.GetSubMenu(S)->GetSubMenu(menu131::kGroupParameter);
    CMenu* module = w.m_MainMenu.GetSubMenu(S)->GetSubMenu(menu131::kModuleParameter);
    w.RefreshMenuState(kLink, 0, 0);
    // GetMenuItemID takes a position and gives no command id for an entry that opens a popup.
    // Finding 17 at position 18 shows that a plain command stands there now. In the Module
    // Parameter menu position and id happen to be equal, 28 and 29.
    EXPECT_EQ(group->GetMenuItemID(18), 17u);
    EXPECT_EQ(module->GetMenuItemID(28), 28u);
    EXPECT_EQ(module->GetMenuItemID(29), 29u);
    // Counted after the first refresh, when the marks are in place, as the measure for the later
    // ones.
    const UINT groupCount = group->GetMenuItemCount(), moduleCount = module->GetMenuItemCount();
    // Goes to index 1, where the module has another family, and back to 0. If the replacement ran
    // again, entries would be added, lost or moved, and the counts or ids below would differ.
    w.RefreshMenuState(kLink, 1, 0);
    w.RefreshMenuState(kLink, 0, 0);
    EXPECT_EQ(group->GetMenuItemCount(), groupCount);
    EXPECT_EQ(module->GetMenuItemCount(), moduleCount);
    EXPECT_EQ(group->GetMenuItemID(18), 17u);
    EXPECT_EQ(module->GetMenuItemID(28), 28u);

    // All-RUV: every module found on the link of family 13.
    EXPECT_EQ(w.m_AllRUVModules, 0);
    // Module 1 is of family 13 already, so changing module 0 makes the whole link family 13. The
    // flag must follow at the next refresh, without a new window.
    G_Module[kLink][0].I_Style = 13;
    w.RefreshMenuState(kLink, 0, 0);
    EXPECT_EQ(w.m_AllRUVModules, 1);
}

// Flashing Window Border twice: the flag and its check come back.
TEST_F(ControlWndTest, FlashingWindowBorderTogglesFlagAndCheck) {
    Add(0, 15);
    W_ControlWnd& w = Make();
    // SendMessage returns after the command has been handled, so flag and check mark can be read
    // at once.
    w.SendMessage(WM_COMMAND, 32868, 0);
    EXPECT_EQ(G_IsFlashWnd, 1);
    EXPECT_EQ(w.m_MainMenu.GetMenuState(32868, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
    // The same command again must undo both. The flag and the mark are compared each time because
    // they are kept in two places and could drift apart.
    w.SendMessage(WM_COMMAND, 32868, 0);
    EXPECT_EQ(G_IsFlashWnd, 0);
    EXPECT_EQ(w.m_MainMenu.GetMenuState(32868, MF_BYCOMMAND) & MF_CHECKED, 0u);
}

// The Settings menu as it opens, saved for a look.
TEST_F(ControlWndTest, SettingsMenuScreenshotProductMode0) {
    Add(0, 15);
    W_ControlWnd& w = Make();
    w.RefreshMenuState(kLink, 0, 0);
    QMenu* settings = w.m_MainMenu.GetSubMenu(S)->GetQMenu();
    // The menu is never opened here, so it has to be given its size by hand before it is drawn
    // into a picture.
    settings->adjustSize();
    // The path is relative to the working directory. mkpath also succeeds when the directory is
    // there already.
    QDir().mkpath(QStringLiteral("screenshots"));
    // Checks that the picture could be written, not what it shows; a later run replaces it.
    EXPECT_TRUE(settings->grab().save(QStringLiteral("screenshots/menu_settings_mode0.png")));
}

} // namespace
} // namespace controlwnd_test::menu_state_tests
