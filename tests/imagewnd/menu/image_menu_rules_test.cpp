// The pass over the tracked image sub-popup: the rule tables by module type, firmware date, record
// and what the module reports while the menu opens (signal types, the signal name, the Brennic
// input block, the VGA state word), read from the emulated board.
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "image_menu_fixture.h"

namespace imagewnd_test::image_menu_rules_tests {
namespace {

// An item and the state the pass leaves it in ("grey", "check", "grey check", "", or "absent"),
// or with `text` its text.
struct Expect {
    // A command id when `by` is MF_BYCOMMAND and a zero-based row of the opened popup when it is
    // MF_BYPOSITION, so 6 in the signal type 64 case is the seventh row, separators counted.
    UINT item;
    // Not compared when `text` is set. A case that needs both lists the item twice, as
    // Mode1Bios20111117Renames does: one entry for the text, one for "grey".
    const char* state;
    // The default lets a two-field entry name a command id. It plays no part in a text entry,
    // since the test hands only the item to Text().
    UINT by = MF_BYCOMMAND;
    // Null selects the state comparison, so an entry checks either a text or a state.
    const char* text = nullptr;
};

// Declared ahead because the two types need each other: RuleCase holds a function taking Rules&,
// while Rules derives from WithParamInterface<RuleCase>.
class Rules;
struct RuleCase {
    const char* name;
    // These three choose the sub-popup, and with it the rows that positions refer to. The sub-type
    // is a plain number for some modules and a letter such as 'y' for others.
    int type, subType, productMode;
    // The firmware date with its digits written as hex, so that comparing numbers compares dates:
    // 0x20080318 < 0x20080319. Neighbouring cases sit on both sides of such a step.
    DWORD bios;
    // Runs after the module record exists and before the view is built, so it can overwrite what
    // Member() filled in and prepare what the emulated board will answer.
    std::function<void(Rules&, tmodule&)> setup;
    // The window that gets the right click. A setup that writes per-image data has to use the same
    // index, or the rule reads another image's values.
    int image;
    // Only the listed items are checked; a change to any other row of the popup passes unnoticed
    // here.
    std::vector<Expect> expect;
};

// Besides carrying the parameter, the class gives the setup lambdas, which are not members, public
// ways to reach the emulated board.
class Rules : public ImageMenuTest, public ::testing::WithParamInterface<RuleCase> {
  public:
    // The 46-byte signal name block of image `image`, the name at its start.
    void Name(int image, const char* name) {
        // The zero fill ends the name. The copy has no length check, so a name may have at most 45
        // characters to keep a final zero; "VGA 1024x768@60" takes 15.
        std::vector<uint8_t> block(46, 0);
        std::memcpy(block.data(), name, std::strlen(name));
        // The image number is part of the address, so each image has its own block, and naming
        // image 0 leaves the others without one.
        model.SetMemory(0, 128, static_cast<uint8_t>(image), 0, block);
    }
    using ImageMenuTest::AnswerSignalTypes;
    zolemu::ModuleModel& Model() { return model; }
};

// A callable that does nothing, because calling an empty std::function would throw. It also leaves
// the signal name block unset, which the failed-read case depends on.
constexpr auto kNoSetup = [](Rules&, tmodule&) {};

// One module, one right click, then the listed checks on the popup that was tracked. The order
// matters: record, product mode and board memory must be in place before the window opens its
// menu, since the rules read them at that point.
TEST_P(Rules, LeaveTheNamedItems) {
    const RuleCase& c = GetParam();
    tmodule& m = Member(0, c.type, 4, c.subType, c.bios);
    // Needed before the menu opens because the choice of popup depends on it too: type 17 gives
    // the ZOL8000 popup in mode 1 and Halvard in mode 2.
    G_ProductMode = c.productMode;
    c.setup(*this, m);
    View();
    CMenu* p = Open(Wnd(0, c.image));
    // Stops the case here, as the loop below uses the popup for each check.
    ASSERT_NE(p, nullptr);
    for (const Expect& e : c.expect) {
        // The two comparisons exclude each other. The streamed item number tells which entry of a
        // case failed, and for states also whether it was an id or a position.
        if (e.text)
            EXPECT_EQ(Text(p, e.item), e.text) << e.item;
        else
            EXPECT_EQ(State(p, e.item, e.by), e.state)
                << (e.by == MF_BYPOSITION ? "position " : "item ") << e.item;
    }
}

// Builds a setup for a 1920-wide output. The inner lambda captures by value because it is stored
// in the case table and runs long after this call has returned. kOstrell1080(1081, 8) gives
// 1920x1081 with signal type 8.
const auto kOstrell1080 = [](int height, uint8_t signal) {
    return [height, signal](Rules& r, tmodule& m) {
        m.B_OutputSize[0] = {1920, height};
        // The same type goes into all four entries, so the outcome does not depend on which of
        // them belongs to the clicked image.
        r.AnswerSignalTypes(0, 18, {signal, signal, signal, signal});
    };
};

// Cases come largely in pairs that differ in one input, which pins the exact step of a rule. For
// type 18 with signal type 8, "1/4" is enabled at height 1080 and grey at 1081. When a limit
// moves, both neighbours need a look.
INSTANTIATE_TEST_SUITE_P(
    Table, Rules,
    ::testing::Values(
        // Type 18: "1/4" by signal type and output height; the 800-wide output.
        RuleCase{"OstrellHeight1080SignalType8",
                 18,
                 0x40,
                 0,
                 0x20120101,
                 kOstrell1080(1080, 8),
                 0,
                 {{kCmdSize4, ""}, {kCmdSize1, "grey"}, {kCmdInputAspect, "grey"}}},
        RuleCase{"OstrellHeight1081SignalType8",
                 18,
                 0x40,
                 0,
                 0x20120101,
                 kOstrell1080(1081, 8),
                 0,
                 {{kCmdSize4, "grey"}}},
        RuleCase{"OstrellSignalType64GreysMeter",
                 18,
                 0x40,
                 0,
                 0x20120101,
                 kOstrell1080(1080, 64),
                 0,
                 {{kCmdSize4, "grey"}, {6, "grey", MF_BYPOSITION}}},
        RuleCase{"OstrellWidth800",
                 18,
                 0x40,
                 0,
                 0x20120101,
                 [](Rules& r, tmodule& m) {
                     // At this width the two smallest fractions, 1/36 and 1/64, go grey while 1/25
                     // stays usable, so the case marks where the cut lies.
                     m.B_OutputSize[0] = {800, 1200};
                     r.AnswerSignalTypes(0, 18, {8, 8, 8, 8});
                 },
                 0,
                 {{kCmdSize36, "grey"}, {kCmdSize64, "grey"}, {kCmdSize25, ""}}},
        RuleCase{
            "OstrellSourceAndAspectDetect",
            18,
            0x40,
            0,
            0x20120101,
            [](Rules& r, tmodule& m) {
                r.AnswerSignalTypes(0, 18, {8, 8, 8, 8});
                // Counted from zero here: value 2 puts the check on kMenuSource1 + 2 and leaves
                // kMenuSource1 unchecked.
                m.B_Image[0][1].I_DisplayValue = 2;
                // One bit per image: image 1 is 1 << 1 = 0x02. The cases on images 0 and 2 use
                // 0x01 and 0x04 for the same check.
                m.B_ParamBlock[0] = 0x02;
            },
            1,
            {{kMenuSource1 + 2, "check"}, {kMenuSource1, ""}, {kMenuAspectDetect, "check"}, {kMenuTSL, ""}}},
        // Type 17, product mode 1: firmware gates.
        RuleCase{"Zol8000Bios20080318",
                 17,
                 0,
                 1,
                 0x20080318,
                 kNoSetup,
                 0,
                 {{kMenuVgaAutoDetect, "", MF_BYCOMMAND, "VGA Auto Detect"},
                  {kMenuGainDetect, "", MF_BYCOMMAND, "Auto Detect ( Gain )"},
                  {kMenuCheckSignal, "grey"},
                  {kMenuAspectDetect, "absent"},
                  {kMenuBringOverlays, "absent"},
                  {kMenuFullScreenToBack, "", MF_BYCOMMAND, "Full Screen (To Back)"}}},
        RuleCase{
            "Zol8000Bios20080319",
            17,
            0,
            1,
            0x20080319,
            kNoSetup,
            0,
            {{kMenuVgaAutoDetect, "", MF_BYCOMMAND, "Apply Manual Image Settings (Position / Source Type)"},
             {kMenuGainDetect, "", MF_BYCOMMAND, "Apply Manual Image Settings (Gain)"},
             {kMenuManualImage, "", MF_BYCOMMAND, "VGA Adjustment"}}},
        RuleCase{"Zol8000Bios20090824",
                 17,
                 0,
                 1,
                 0x20090824,
                 [](Rules&, tmodule& m) { m.I_ModuleOSDOn = 1; },
                 0,
                 {{kMenuCheckSignal, "grey"}, {kMenuSetAlarm, ""}}},
        RuleCase{"Zol8000Bios20090825NamedVga",
                 17,
                 0,
                 1,
                 0x20090825,
                 [](Rules& r, tmodule&) { r.Name(0, "VGA 1024x768@60"); },
                 0,
                 {{kMenuCheckSignal, ""},
                  {4, "", MF_BYPOSITION},
                  {kMenuManualImage, "", MF_BYCOMMAND, "Manual Image Setting"}}},
        RuleCase{"Zol8000Bios20100119",
                 17,
                 0,
                 1,
                 0x20100119,
                 [](Rules& r, tmodule&) { r.Name(0, "VGA 1024x768@60"); },
                 0,
                 {{kMenuAspectDetect, "absent"}}},
        RuleCase{"Zol8000Bios20100208KeepsAspectDetect",
                 17,
                 0,
                 1,
                 0x20100208,
                 [](Rules& r, tmodule& m) {
                     // Without a readable name the module counts as having no signal, and aspect
                     // detect would be grey instead of checked.
                     r.Name(0, "VGA 1024x768@60");
                     m.B_ParamBlock[0] = 0x01;
                 },
                 0,
                 {{kMenuAspectDetect, "check"}, {kMenuBringOverlays, "absent"}}},
        RuleCase{"Zol8000NoSignalName",
                 17,
                 0,
                 1,
                 0x20100208,
                 [](Rules& r, tmodule&) { r.Name(0, "no signal"); },
                 0,
                 {{kMenuAspectDetect, "grey"}, {4, "grey", MF_BYPOSITION}, {5, "grey", MF_BYPOSITION}}},
        RuleCase{"Zol8000FailedNameReadCountsAsNoSignal",
                 17,
                 0,
                 1,
                 0x20100208,
                 kNoSetup,
                 0,
                 {{kMenuAspectDetect, "grey"}, {6, "grey", MF_BYPOSITION}}},
        RuleCase{"Mode1Bios20111116EndsBeforeTheBackgroundRows",
                 17,
                 0,
                 1,
                 0x20111116,
                 kNoSetup,
                 0,
                 {{kMenuFullScreenToBack, "", MF_BYCOMMAND, "Full Screen (To Back)"}}},
        RuleCase{"Mode1Bios20111117Renames",
                 17,
                 0,
                 1,
                 0x20111117,
                 kNoSetup,
                 0,
                 {{kMenuFullScreenToBack, "grey", MF_BYCOMMAND, "Full screen in background"},
                  {kMenuFullScreenToBack, "grey"}}},
        RuleCase{"Mode2Bios20140211",
                 17,
                 0,
                 2,
                 0x20140211,
                 kNoSetup,
                 0,
                 {{kCmdSetAspect4x3, ""},
                  {kCmdLockAspect, ""},
                  {kCmdSize1, ""},
                  {kMenuPan, "grey", MF_BYCOMMAND, "Pan Region-of-Interest"}}},
        RuleCase{"Mode2Bios20140212",
                 17,
                 0,
                 2,
                 0x20140212,
                 kNoSetup,
                 0,
                 {{kCmdSetAspect4x3, "grey"}, {kCmdSetAspect16x9, "grey"}, {kCmdView16x9, "grey"}}},
        RuleCase{"Mode2BlackBarFromUB1601",
                 17,
                 64,
                 2,
                 0x20140101,
                 [](Rules&, tmodule& m) {
                     // A second firmware date, kept apart from the module's own 0x20140101. The
                     // case sets it together with the image's bit below, and expects the black bar
                     // item to be checked.
                     G_ZOLNet[kLink].m_UB1601ver[0] = 0x20120416;
                     m.B_AutoRemoveBlackBar = 0x01;
                 },
                 0,
                 {{kMenuBlackBar, "check"}}},
        RuleCase{"LockedAspectGreysView",
                 17,
                 0,
                 0,
                 0x20120101,
                 [](Rules&, tmodule& m) { m.B_Image[0][0].I_AspectMode = 0x81; },
                 0,
                 {{kCmdLockAspect, "check"}, {kCmdView16x9, "grey"}}},
        RuleCase{"Mode0Bios20100119GreysAspectDetect",
                 17,
                 0,
                 0,
                 0x20100119,
                 [](Rules& r, tmodule&) { r.Name(0, "VGA 1024x768@60"); },
                 0,
                 {{kMenuAspectDetect, "grey"}}},
        RuleCase{"Mode0Bios20100120EnablesAspectDetect",
                 17,
                 0,
                 0,
                 0x20100120,
                 [](Rules& r, tmodule&) { r.Name(0, "VGA 1024x768@60"); },
                 0,
                 {{kMenuAspectDetect, ""}}},
        RuleCase{"Mode1Bios20100207RemovesAspectDetect",
                 17,
                 0,
                 1,
                 0x20100207,
                 kNoSetup,
                 0,
                 {{kMenuAspectDetect, "absent"}, {kMenuPan, "grey", MF_BYCOMMAND, "Pan Image"}}},
        // The VGA state word (chip 7 at 0x3150) of firmware from 0x20081201 up to 0x20090810.
        RuleCase{"VgaStateLowBits2KeepsManualSetting",
                 17,
                 0,
                 0,
                 0x20090101,
                 [](Rules& r, tmodule& m) {
                     // Set alike in this case and the next, so the state word alone makes the
                     // difference between them. The module date 0x20090101 lies inside the range
                     // in which that word is read.
                     m.B_DetectLockBits = 0x01;
                     // The first byte holds the low bits. With 2 the manual setting at position 7
                     // stays enabled, and the check goes to VGA auto detect, not to gain detect.
                     r.Model().SetMemory(0, 7, 0, 0x3150, {0x02, 0x00});
                 },
                 0,
                 {{7, "", MF_BYPOSITION}, {kMenuVgaAutoDetect, "check"}, {kMenuGainDetect, ""}}},
        RuleCase{"VgaStateLowBits5GreysManualSetting",
                 17,
                 0,
                 0,
                 0x20090101,
                 [](Rules& r, tmodule& m) {
                     m.B_DetectLockBits = 0x01;
                     // The same word with 5 in its low bits: position 7 turns grey although the
                     // firmware date and the lock bits are unchanged.
                     r.Model().SetMemory(0, 7, 0, 0x3150, {0x05, 0x00});
                 },
                 0,
                 {{7, "grey", MF_BYPOSITION}}},
        RuleCase{"HalvardAutoGainForComponentInput",
                 17,
                 0,
                 2,
                 0x20120101,
                 [](Rules& r, tmodule&) { r.Name(0, "component 1080i"); },
                 0,
                 {{4, "", MF_BYPOSITION}, {5, "grey", MF_BYPOSITION}, {kCmdSize1, ""}}},
        RuleCase{"HalvardAutoGainGreyForVga",
                 17,
                 0,
                 2,
                 0x20120101,
                 [](Rules& r, tmodule&) { r.Name(0, "VGA 1024x768@60"); },
                 0,
                 {{4, "grey", MF_BYPOSITION}}},
        // Brennic: the input block and the signal name.
        RuleCase{"BrennicYInputBlock5",
                 17,
                 'y',
                 3,
                 0x20120101,
                 [](Rules& r, tmodule& m) {
                     // Three bytes, the last of them 5. The HDMI name is set as well, because this
                     // popup's rules take both the block and the name.
                     r.Model().SetMemory(0, 248, 0, 0, {0, 0, 5});
                     r.Name(0, "HDMI 1080p");
                     // Here the checked row is one below the value: 3 checks kMenuAutoscan + 2. In
                     // the Ostrell source case the value and the offset are equal.
                     m.B_Image[0][0].I_DisplayValue = 3;
                 },
                 0,
                 {{kMenuManualImage, ""},
                  {kMenuAutoGain, ""},
                  {kMenuAutoImage, "grey"},
                  {kMenuAutoscan + 2, "check"},
                  {kMenuKeying, ""},
                  {0, "grey", MF_BYPOSITION}}},
        RuleCase{
            "BrennicXCvbs",
            17,
            'x',
            3,
            0x20120101,
            [](Rules& r, tmodule&) { r.Name(0, "cvbs PAL"); },
            0,
            {{kMenuMeter, "grey"}, {kMenuSafeArea, "grey"}, {kMenuAutoGain, ""}, {kMenuManualImage, ""}}},
        // Type 20 and the "ALL" families.
        RuleCase{"Ruv8001AspectDetect",
                 20,
                 1,
                 0,
                 0x20120101,
                 [](Rules&, tmodule& m) { m.B_ParamBlock[0] = 0x04; },
                 2,
                 {{0, "grey", MF_BYPOSITION},
                  {1, "grey", MF_BYPOSITION},
                  {kMenuAspectDetect, "check"},
                  {kMenuLabel, "grey"}}},
        RuleCase{"MarcatoVgaNames",
                 11,
                 0,
                 0,
                 0x20120101,
                 [](Rules&, tmodule& m) {
                     // The third index is the input counted from zero: 0 renames kMenuVga1 and 4
                     // renames kMenuVga1 + 4. Input 1 gets no name and keeps the template's "Vga
                     // 2".
                     G_VgaSourceName[kLink][0][0][1] = "Camera A";
                     G_VgaSourceName[kLink][0][4][3] = "Desk";
                     // Also counted from zero, so 2 checks kMenuVga1 + 2 and leaves its neighbour
                     // kMenuVga1 + 1 unchecked.
                     m.B_Image[0][0].I_VgaInput = 2;
                 },
                 0,
                 {{kMenuVga1, "", MF_BYCOMMAND, "Camera A"},
                  {kMenuVga1 + 1, "", MF_BYCOMMAND, "Vga 2"},
                  {kMenuVga1 + 4, "", MF_BYCOMMAND, "Desk"},
                  {kMenuVga1 + 2, "check"},
                  {kMenuVga1 + 1, ""}}},
        RuleCase{"FourWindowOddImage",
                 8,
                 0,
                 0,
                 0x20120101,
                 kNoSetup,
                 1,
                 {{0, "grey", MF_BYPOSITION},
                  {kMenuRestore, "grey"},
                  {kMenuSetAlarm, "grey"},
                  {28, "grey", MF_BYPOSITION}}},
        RuleCase{"Family15SetLabelAndAlarm",
                 15,
                 0,
                 0,
                 0x20120101,
                 kNoSetup,
                 0,
                 {{kMenuLabel, "grey", MF_BYCOMMAND, "Set Label"}, {kMenuSetAlarm, ""}, {kMenuTSL, ""}}}),
    [](const ::testing::TestParamInfo<RuleCase>& i) { return std::string(i.param.name); });

// The family-15 meter corner: the four channels, the AES / AA rename and the check of the shown one.
TEST_F(ImageMenuTest, CekmeterPopupRenamesAndChecksTheShownChannel) {
    tmodule& m = Member(0, 15, 4);
    // One of three conditions for the meter popup, with the corner hit flag and a click inside the
    // corner. If one is missing, a family-15 module opens the ALL popup.
    I_MetersEnabled(m) = 1;
    // This value gives the master item its "AES / AA" text and makes the checked row grey; the
    // second half of the test clears it to see both undone.
    m.B_Image[0][1].I_Meter.Bytes[2] = 16;
    m.B_AudioSetting[0].H = 1; // the output's meter shown
    m.B_AudioSetting[0].A = 1; // on image 1
    m.B_AudioSetting[0].I = 1; // pair 3-4
    // Together with pair 3-4 above, this puts the check on position 3, the last of the four rows.
    m.B_AudioChannel[0][1] = 1;
    View();
    W_ImageWnd* w = Wnd(0, 1);
    // Set by hand, as no mouse movement over the marker takes place in the test. It stays set for
    // the later openings.
    w->m_MeterCornerHit = 1;
    CMenu* p = Open(w, {5, 5});
    ASSERT_NE(p, nullptr);
    // Four rows identify the meter popup, since ALL has 40.
    EXPECT_EQ(p->GetMenuItemCount(), 4u);
    EXPECT_EQ(Text(p, kMenuMeter34Master), "Meter34 AES / AA");
    EXPECT_EQ(State(p, 3, MF_BYPOSITION), "grey check");
    EXPECT_EQ(State(p, 0, MF_BYPOSITION), "");
    // Only the record changes from here on. The view is not rebuilt, so the next opening has to
    // read the new values itself.
    m.B_Image[0][1].I_Meter.Bytes[2] = 0;
    I_MeterFlag1(m) = 0, I_MeterFlag3(m) = 1;
    // The states are worked out while the popup opens, so the change shows only after another
    // right click, and the pointer is taken anew.
    p = Open(w, {5, 5});
    EXPECT_EQ(Text(p, kMenuMeter34Master), "Meter34 Master Channel");
    EXPECT_EQ(State(p, 0, MF_BYPOSITION), "grey");
    EXPECT_EQ(State(p, 3, MF_BYPOSITION), "check");
    // The marker still counts as hit and the meters are on, so the click point alone moves the
    // choice from the meter popup to ALL.
    EXPECT_EQ(Open(w, {1, 1})->GetMenuItemCount(), 40u) << "at (1, 1) the ALL popup";
}

// Every right click starts from the template: what an earlier pass removed, greyed or checked for
// another module does not carry over, and a second pass in the same opening removes nothing more.
TEST_F(ImageMenuTest, EachOpeningStartsFromTheTemplate) {
    // Both modules open the same template popup in mode 1 and differ only in firmware date, on
    // either side of the step at 0x20100208 that decides whether aspect detect is removed.
    Member(0, 17, 4, 0, 0x20100101);
    tmodule& b = Member(1, 17, 4, 0, 0x20120101);
    G_ProductMode = 1;
    View(true);
    CMenu* p = Open(Wnd(0, 0));
    // The template popup has 24 rows, so four removals leave 20.
    EXPECT_EQ(p->GetMenuItemCount(), 20u) << "old firmware: four items removed";
    EXPECT_EQ(State(p, kMenuAspectDetect), "absent");
    p = Open(Wnd(1, 0));
    // 24 - 2 = 22. Had the popup kept the first module's removals, it could hold no more than 20
    // rows.
    EXPECT_EQ(p->GetMenuItemCount(), 22u) << "two removed";
    EXPECT_NE(State(p, kMenuAspectDetect), "absent");
    // Sends the message Windows sends when a cascade opens, which runs the pass again on a popup
    // already cut down. The rules must therefore bear being applied twice to the same rows.
    Wnd(1, 0)->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(p->GetSubMenu(0)), 0);
    EXPECT_EQ(p->GetMenuItemCount(), 22u) << "the cascade's pass removes nothing more";
    // Turns the same module into type 20, sub-type 2, which selects ALL whatever the earlier popup
    // was. Its full 40 rows show that the removals above did not reach this popup.
    b.I_Style = 20;
    b.B_SubType = 2;
    p = Open(Wnd(1, 0));
    EXPECT_EQ(p->GetMenuItemCount(), 40u);
    // An empty state means neither grey nor checked.
    EXPECT_EQ(State(p, kMenuFullScreen), "") << "the template's state";
}

} // namespace
} // namespace imagewnd_test::image_menu_rules_tests
