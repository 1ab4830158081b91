// Set Meter: which dialog serves a module, the opening of D_SetMeter in its three variants, its edits,
// what reaches the emulated modules (compared with the library calls on a twin link), OK in image and
// group mode across two links, Cancel, the window re-read, the preview and the two openers.
#include <gtest/gtest.h>

#include <algorithm>

#include <functional>
#include <string>
#include <vector>

#include "audio/set_meter_choice.h"
#include "audio/set_meter_dialog.h"
#include "guikit/gui_kit.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/meter_fields.h"
#include "set_meter_fixture.h"

namespace set_meter_tests {
namespace {

using namespace set_meter_test;

// Drives the Set Meter dialog against emulated modules and compares three places: the dialog's
// working members, the module record and the frames on the wire. A typical test sets
// G_ProductMode, lets Meters() fill the record and make the window for that mode, then runs the
// dialog with a script that ends in a click on OK or Cancel. ClearWire() stands right before the
// action under test, so that frames left by opening the dialog or by earlier edits are not
// counted. Expected frames are not written out as bytes: the same library calls run on the twin
// link, and both lists are compared.
class SetMeter : public SetMeterFixture {};

// ---- the choice

TEST(SetMeterChoice, OneTableForBothOpeners) {
    struct Case {
        int type, productMode;
        bool fromMain;
        const char* name;
    };
    // In product mode 0 the opener matters only for plain type 16: D_SetMeter from the main
    // window, D_SetMeter8000 from the image window. Bit 0x80 changes the answer for type 18, from
    // D_OstrellSetMeter to D_SetMeter8000. The rows in modes 2 and 3 give D_SetMeter whatever the
    // type.
    const Case cases[] = {
        {15, 0, true, "D_SetMeter"},
        {15, 0, false, "D_SetMeter"},
        {16, 0, true, "D_SetMeter"},
        {16, 0, false, "D_SetMeter8000"},
        {0x80 | 16, 1, true, "D_SetMeter"},
        {18, 0, true, "D_OstrellSetMeter"},
        {18, 0, false, "D_OstrellSetMeter"},
        {0x80 | 18, 0, false, "D_SetMeter8000"},
        {0x80 | 18, 0, true, "D_SetMeter8000"},
        {17, 0, false, "D_SetMeter8000"},
        {17, 2, false, "D_SetMeter"},
        {18, 2, true, "D_SetMeter"},
        {13, 3, false, "D_SetMeter"},
        {18, 3, false, "D_SetMeter"},
    };
    for (const Case& c : cases) {
        G_ProductMode = c.productMode;
        // A zeroed module with only its style set is enough here, as the other input to the choice
        // is the global product mode. No window, link or emulator is involved.
        tmodule m{};
        m.I_Style = c.type;
        EXPECT_STREQ(SetMeterDialogName(m, c.fromMain), c.name)
            << "type " << c.type << " mode " << c.productMode << (c.fromMain ? " main" : " image");
    }
    // These cases run without the fixture, and the last one leaves mode 3 behind; the global goes
    // back to 0 so that later tests do not start in that mode.
    G_ProductMode = 0;
}

// ---- opening

struct OpenCase {
    const char* name;
    int productMode, type, mode;
    // Dates are hex numbers that read as year, month and day, so a plain numeric comparison orders
    // them. That is why 0x2005121F can stand for "just before 0x20051220" although it is no
    // calendar day.
    DWORD bios, ub, mba;
    BYTE audioOnMBA;
    Flags flags;
    // Bit 7 is the Meter SW box: 0x8F has it on, and 0x0F turns it off while the low four bits
    // stay set.
    BYTE switch1;
    const char* caption;
    const char* levelText;
    const char* unit;
    bool scaleShown;
    // enabled: Meter SW, Meter outside, phase high, phase low, gain, ballistics, Update, Test Mode,
    // group 1/2, group 3/4, box 1499, box 1505, 0VU slider
    const char* enabled;
    // checked: Meter SW, Meter outside, box 1499, box 1505, box 1508
    const char* checked;
};

// Each table row opens the dialog once and reads its controls without editing anything, so a
// failure points at the opening code and not at a handler.
class SetMeterOpening : public SetMeter, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(SetMeterOpening, RangesTextsAndControls) {
    const OpenCase& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Meters(c.type, c.bios, c.ub, c.flags, c.mba);
    // The main date is written to this second version field as well, so that a row's bios value
    // applies whichever of the two the dialog consults. The MBA date is kept apart, because one
    // row needs it to differ.
    G_ZOLNet[kLink].m_MBDBIOSver[0] = c.bios;
    m.B_AudioOnMBA = c.audioOnMBA;
    for (int i = 0; i < 4; ++i) {
        meter::SwitchWord1(m.B_Image[0][i]) = c.switch1;
        // A module whose bit 5 is set gets the stored form of "AES / AA", which is 16 in the
        // record and row 4 in the dialog. The rows using kAES therefore expect box 1505 of meter 3
        // to be off and disabled.
        if (c.productMode == 0 && c.flags.bit5) meter::M34Group(m.B_Image[0][i]) = 16;
    }
    if (c.productMode == 3) {
        timage& im = m.B_Image[0][kImage];
        meter::Level0VU(im) = static_cast<BYTE>(-20); // VU (high nibble 0): offset -17
        // Mode 3 keeps levels as signed bytes. With 0VU at -20 the offset is -17, so -19 becomes
        // the relative value -2 and -27 becomes -10.
        meter::SoundHigh(im) = static_cast<BYTE>(-19);
        meter::SoundLow(im) = static_cast<BYTE>(-27);
    }
    D_SetMeter d(Wnd(), kLink, 0, kImage, c.mode);
    Run(d, [&](D_SetMeter& s) {
        EXPECT_EQ(s.GetWindowText(), c.caption);
        EXPECT_EQ(s.GetDlgItemText(1030), c.levelText);
        EXPECT_EQ(s.GetDlgItemText(2234), c.unit);
        EXPECT_EQ(s.GetDlgItem(2222)->IsWindowVisible() != FALSE, c.scaleShown);
        // The string is read by position in the order of the ids. For example "1111001111111" has
        // zeros at places five and six, so the gain slider and the ballistics combo are disabled
        // and the other eleven controls are enabled.
        EXPECT_EQ(States(s, {1711, 1751, 1442, 1443, 1444, 2042, 1349, 1549, 1632, 1633, 1499, 1505, 1439}),
                  c.enabled);
        EXPECT_EQ(States(s, {1711, 1751, 1499, 1505, 1508}, true), c.checked);
        if (c.productMode == 3) {
            // The stored -19 less the offset -17 gives -2, while the text counts from the 0VU
            // level: -19 is one above -20, hence "H:1".
            EXPECT_EQ(s.m_High, -2);
            EXPECT_EQ(s.GetDlgItemText(1630), "H:1");
            EXPECT_EQ(Slider(s, 1440)->maximum(), 24);
        }
        if (c.productMode == 2) {
            EXPECT_EQ(s.GetDlgItemText(1635), "Out of phase:60");
        }
        guikit::Click(&s, IDCANCEL);
    });
    // Only the state of the controls is judged here, so the frames of the run are dropped.
    ClearWire();
}

// In the order of Flags: kAES sets bits 5 and 6, kBit6 sets bit 6 alone. Both leave the audio
// board and input board flags at 0.
constexpr Flags kAES{0, 0, 0, 1, 1}, kBit6{0, 0, 0, 0, 1};

// Most rows sit on one side of a date limit, so a changed comparison shows up in a single digit.
// With the master switch off, 0x20051221 leaves only Meter SW and Update enabled, while 0x20051220
// keeps the groups, boxes and 0VU slider usable. The two rows that end with the gain disabled
// differ in their cause: one has a main date a day too early, the other has audio on the MBA,
// whose own date is a day too early.
INSTANTIATE_TEST_SUITE_P(
    Table, SetMeterOpening,
    ::testing::Values(
        OpenCase{"NormalImage", 0, 15, 0, 0x20080101, 0, 0, 0, kBit6, 0x8F, "Meter Properties - Process",
                 "0VU:0.0", "DBu", true, "1111001111111", "11111"},
        OpenCase{"NormalGroup", 0, 15, 1, 0x20080101, 0, 0, 0, kBit6, 0x8F, "Meter Properties - Group",
                 "0VU:0.0", "DBu", true, "1111000111111", "11111"},
        OpenCase{"MasterOffAfter20051220", 0, 15, 0, 0x20051221, 0, 0, 0, kBit6, 0x0F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "1000001000000", "00111"},
        OpenCase{"MasterOffOn20051220", 0, 15, 0, 0x20051220, 0, 0, 0, kBit6, 0x0F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "1000001111111", "00111"},
        OpenCase{"MeterSWDisabledBefore20051220", 0, 15, 0, 0x2005121F, 0, 0, 0, kBit6, 0x8F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "0000001111111", "00111"},
        OpenCase{"PhaseFrom20060228", 0, 15, 0, 0x20060228, 0, 0, 0, kBit6, 0x8F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "1011001111111", "10111"},
        OpenCase{"OutsideFrom20060420", 0, 15, 0, 0x20060420, 0, 0, 0, kBit6, 0x8F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "1111001111111", "11111"},
        OpenCase{"BallisticsFromUB20071220", 0, 15, 0, 0x20080101, 0x20071220, 0, 0, kBit6, 0x8F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "1111011111111", "11111"},
        OpenCase{"AESForcedGainMBD", 0, 15, 0, 0x20060725, 0, 0, 0, kAES, 0x8F, "Meter Properties - Process",
                 "0VU:0.0", "DBu", true, "1111101101001", "11001"},
        OpenCase{"AESForcedGainMBABefore", 0, 15, 0, 0x20060725, 0, 0x20060724, 1, kAES, 0x8F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "1111001101001", "11001"},
        OpenCase{"GainBefore20060725", 0, 15, 0, 0x20060724, 0, 0, 0, kAES, 0x8F,
                 "Meter Properties - Process", "0VU:0.0", "DBu", true, "1111001101001", "11001"},
        OpenCase{"Mode2Module", 2, 17, 1, 0x20080101, 0, 0, 0, kBit6, 0x8F, "Meter Properties - Module",
                 "0VU:-16.3 dBFS", "dBFS", false, "1111010111111", "11111"},
        OpenCase{"Mode3Process", 3, 17, 0, 0x20080101, 0, 0, 0, kBit6, 0xCF, "Meter Properties - Process",
                 "Align..:-20", "dBFS", false, "1100011111111", "11111"}),
    [](const ::testing::TestParamInfo<OpenCase>& c) { return std::string(c.param.name); });

// In product mode 2 the group combos are off for even images.
TEST_F(SetMeter, ProductMode2GroupCombosOffForEvenImages) {
    // The mode is set before Meters(), so that the window is made under it as well. One module
    // then serves all four dialogs, since each is cancelled.
    G_ProductMode = 2;
    Meters(17, 0x20080101);
    for (int image : {0, 1, 2, 3}) {
        D_SetMeter d(nullptr, kLink, 0, image, 0);
        Run(d, [&](D_SetMeter& s) {
            EXPECT_EQ(States(s, {1632, 1633}), image % 2 ? "11" : "00") << image;
            guikit::Click(&s, IDCANCEL);
        });
    }
}

// ---- edits

TEST_F(SetMeter, SlidersKeepTheirOrderAndBounds) {
    // The stored values are high 200, low 100, phase high 180 and phase low 60. The edits build on
    // each other, so their order matters: the low mark is tested against the 101 that the previous
    // step left, not against 200.
    Meters(15, 0x20080101);
    D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter& s) {
        // The request of 300 stops at the upper bound 255, and the later request of 3 is raised to
        // the lower bound 10.
        Slider(s, 1439)->setSliderPosition(300);
        EXPECT_EQ(s.m_Level0VU, 255);
        EXPECT_EQ(Slider(s, 1439)->value(), 255);
        Slider(s, 1439)->setSliderPosition(3);
        EXPECT_EQ(s.m_Level0VU, 10);
        EXPECT_EQ(s.GetDlgItemText(1030), "0VU:10.8");
        // The mark sliders run upside down, position = 255 - value. Asking for 90 with the low
        // mark at 100 stops one above it, at 101, and the widget itself must move to 154, which is
        // 255 - 101. Without that second check the handle could stay where the user dropped it.
        Slider(s, 1440)->setSliderPosition(255 - 90); // high 90 under low 100
        EXPECT_EQ(s.m_High, 101);
        EXPECT_EQ(Slider(s, 1440)->value(), 254 - 100);
        // The same rule from the other side: 150 is above the high mark, so low stops at 101 - 1 =
        // 100 and the handle at 155.
        Slider(s, 1441)->setSliderPosition(255 - 150); // low 150 over high 101
        EXPECT_EQ(s.m_Low, 100);
        EXPECT_EQ(Slider(s, 1441)->value(), 256 - 101);
        // The phase pair keeps the same gap of one. The request of 40 becomes 61, just over phase
        // low 60, and the next request of 70 for phase low then stops at 60, just under 61.
        Slider(s, 1442)->setSliderPosition(255 - 40); // phase high under phase low 60
        EXPECT_EQ(s.m_PhaseHigh, 61);
        Slider(s, 1443)->setSliderPosition(255 - 70);
        EXPECT_EQ(s.m_PhaseLow, 60);
        EXPECT_EQ(s.GetDlgItemText(1635), "L:60");
        guikit::Click(&s, IDCANCEL);
    });
    ClearWire();
}

// In mode 0 a line step moves the width by 2 and a thumb position of 11 is brought down to 10;
// mode 2 gives the same widths. Mode 3 steps by 1 and accepts 11. Transparency in mode 0 goes 32,
// 48, 80, a line of 16 and a page of 32, while the other modes are already over their maximum and
// stop at it.
TEST_F(SetMeter, WidthAndTransparencyStepsPerVariant) {
    struct Case {
        int productMode;
        int widthLine, widthThumbFrom, widthThumb, transLine, transPageUp;
    };
    // Width starts at 6 and transparency at 32 (product modes 2 and 3: 8 and 15 at most).
    for (const Case& c : {Case{0, 8, 11, 10, 48, 80}, Case{2, 8, 11, 10, 8, 8}, Case{3, 7, 11, 11, 15, 15}}) {
        G_ProductMode = c.productMode;
        tmodule& m = Meters(c.productMode ? 17 : 15, 0x20080101);
        D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
        Run(d, [&](D_SetMeter& s) {
            Bar(s, 1520)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            EXPECT_EQ(s.m_Width, c.widthLine) << c.productMode;
            EXPECT_EQ(s.GetDlgItemText(1548), std::to_string(c.widthLine));
            // In modes 0 and 2 the width reaches the module record during the edit, before OK,
            // which is why Cancel has to put it back.
            if (c.productMode != 3) {
                EXPECT_EQ(meter::Width8000(m.B_Image[0][kImage]), c.widthLine);
            }
            // Pressing, moving and releasing imitates a drag of the thumb, which takes another
            // path through the scroll bar than the single and page steps.
            Bar(s, 1520)->setSliderDown(true);
            Bar(s, 1520)->setSliderPosition(c.widthThumbFrom);
            Bar(s, 1520)->setSliderDown(false);
            EXPECT_EQ(s.m_Width, c.widthThumb) << c.productMode;
            Bar(s, 1517)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            EXPECT_EQ(s.m_Transparency, c.transLine) << c.productMode;
            Bar(s, 1517)->triggerAction(QAbstractSlider::SliderPageStepAdd);
            EXPECT_EQ(s.m_Transparency, c.transPageUp) << c.productMode;
            guikit::Click(&s, IDCANCEL);
        });
        ClearWire();
    }
}

// The scene walks the two switch words through a chain of edits, each starting from the words the
// last one left. m_Switch holds boxes 1499 to 1506 as bits 0 to 7, and the low bits of m_Switch1
// hold 1507 to 1510. Meter 3 is thus split over both words: bits 6 and 7 of the first and bit 0 of
// the second.
TEST_F(SetMeter, AllAESAndSwitchBoxes) {
    Meters(15, 0x20080101, 0, Flags{0, 1, 1, 0, 0}); // an input board: the AES / AA choice is offered
    D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter& s) {
        ClearWire();
        guikit::Click(&s, 1499); // meter 1 left off: repainted, not sent
        EXPECT_EQ(s.m_Switch, 0xFE);
        EXPECT_FALSE(s.GetDlgItem(1542)->IsWindowEnabled());
        guikit::PickRow(&s, 1633, 4); // "AES / AA"
        EXPECT_EQ(s.m_M34Group, 4);
        // "AES / AA" takes meter 3 away: 0xFE loses bits 6 and 7 and becomes 0x3E, and bit 0 of
        // the second word goes too. Bit 0 of the first word stays clear from the click on box
        // 1499.
        EXPECT_EQ(s.m_Switch, 0x3E);
        EXPECT_EQ(s.m_Switch1 & 1, 0);
        EXPECT_EQ(States(s, {1505, 1506, 1507}), "000");
        guikit::Click(&s, 1508); // meter 4 left off
        // All must not bring back meter 3 while "AES / AA" is chosen. It sets 0x3F and 0x8E, which
        // restores the two boxes just cleared and leaves the three of meter 3 off.
        guikit::Click(&s, 1550); // All: meters 1, 2 and 4
        EXPECT_EQ(s.m_Switch, 0x3F);
        EXPECT_EQ(s.m_Switch1, 0x8E);
        EXPECT_EQ(States(s, {1499, 1500, 1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1510}, true),
                  "111111000111")
            << "each box as its bit";
        EXPECT_EQ(States(s, {1554, 1555, 1556}), "111");
        // Leaving "AES / AA" sets the three bits of meter 3 again: 0x3F becomes 0xFF and 0x8E
        // becomes 0x8F.
        guikit::PickRow(&s, 1633, 2); // a group again: meter 3 back on
        EXPECT_EQ(s.m_Switch, 0xFF);
        EXPECT_EQ(s.m_Switch1, 0x8F);
        EXPECT_EQ(States(s, {1505, 1506, 1507}, true), "111");
        EXPECT_TRUE(Settled(emu, 50).empty()) << "switch boxes, All and the combos do not send";
        guikit::Click(&s, IDCANCEL);
    });
    ClearWire();
}

// ---- the wire

struct WireCase {
    const char* name;
    // The main date decides the phase marks and the UB date decides the ballistics byte; the two
    // flags below say which of them the row expects on the wire.
    DWORD bios, ub;
    bool phase, ballistics;
};

// One edit is repeated for both sides of two date limits, so the frames of the rows differ only by
// the optional commands that follow the meter command.
class SetMeterLiveSend : public SetMeter, public ::testing::WithParamInterface<WireCase> {};

// A live 0VU edit of a family-15 module: the meter command with the working values, the phase marks
// from 0x20060228 and the ballistics byte (bits 0-1 cleared on the wire, kept in the record) from UB
// 0x20071220; "AES / AA" goes as 16.
TEST_P(SetMeterLiveSend, NormalVariantByDate) {
    const WireCase& c = GetParam();
    tmodule& m = Meters(15, c.bios, c.ub, Flags{0, 1, 1, 0, 1});
    // The record still holds 0xFF and 0x8F here. The dialog clears meter 3 while opening, so the
    // command below carries 0x3F and 0x8E although no box was clicked.
    meter::M34Group(m.B_Image[0][kImage]) = 16; // meter 3 off: bits 6-7 and bit 0 of word 1 cleared
    m.B_MeterBallisticsBits = 0x23;
    D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter& s) {
        ClearWire();
        Slider(s, 1439)->setSliderPosition(120);
        ExpectWire([&](CZOL_Net& t) {
            // The untouched values come from the fixture: width 6, transparency 32, marks 200 and
            // 100, gain 20. The group goes out as 16 although the dialog works with row 4. Since
            // the whole frame list is compared, an additional or reordered command fails too.
            t.RUV_SetMeter_8000(0, kImage, 120, 0, 6, 32, static_cast<char>(0x3F), static_cast<char>(0x8E),
                                200, 100, 0, 0, 16, 20, 0);
            if (c.phase) t.RUV_8000_Phase(0, 0, kImage, 60, static_cast<char>(180));
            BYTE b = 0x23;
            if (c.ballistics) t.RUV_ANY(0, 20, &b, 0);
        });
        EXPECT_EQ(s.m_Ballistics, 0x23) << "the dialog's byte is not changed by the send";
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(m.B_MeterBallisticsBits, 0x23);
    ClearWire();
}

// Each limit is tried on the day before and on the day itself. The UB rows keep the main date at
// 0x20080101, so their phase marks are present and only the ballistics byte changes.
INSTANTIATE_TEST_SUITE_P(Dates, SetMeterLiveSend,
                         ::testing::Values(WireCase{"Phase20060227", 0x20060227, 0, false, false},
                                           WireCase{"Phase20060228", 0x20060228, 0, true, false},
                                           WireCase{"UB20071219", 0x20080101, 0x20071219, true, false},
                                           WireCase{"UB20071220", 0x20080101, 0x20071220, true, true}),
                         [](const ::testing::TestParamInfo<WireCase>& c) {
                             return std::string(c.param.name);
                         });

// Product mode 3: levels as relative + offset, the ballistics byte last; a ballistics choice sends too.
TEST_F(SetMeter, ProductMode3SendsAbsoluteLevels) {
    G_ProductMode = 3;
    tmodule& m = Meters(17, 0x20080101);
    timage& im = m.B_Image[0][kImage];
    meter::Level0VU(im) = static_cast<BYTE>(-20);
    meter::SoundHigh(im) = static_cast<BYTE>(-19); // relative -2
    meter::SoundLow(im) = static_cast<BYTE>(-27);  // relative -10
    D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter& s) {
        ClearWire();
        // The relative marks -2 and -10 stay as they are and the offset moves from -17 to -27, so
        // the absolute marks on the wire become -29 and -37. OK then stores the same absolute
        // values in the record.
        Slider(s, 1439)->setSliderPosition(30); // -30: offset -27
        EXPECT_EQ(s.GetDlgItemText(1030), "Align..:-30");
        ExpectWire([&](CZOL_Net& t) {
            t.RUV_SetMeter_8000(0, kImage, static_cast<BYTE>(-30), 0, 6, 32, static_cast<char>(0xFF),
                                static_cast<char>(0x8F), static_cast<BYTE>(-29), static_cast<BYTE>(-37), 0, 0,
                                1, 0x03, 0);
        });
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(static_cast<signed char>(meter::SoundHigh(im)), -29);
    EXPECT_EQ(static_cast<signed char>(meter::Level0VU(im)), -30);
    ClearWire();
}

// Product mode 2: the re-read from 0x20140212 (not at 0x20140211) gives the rates x / W, y / H,
// (x + w) / W, (y + h) / H and the two flags; a block that is no window (a failed read) keeps both. The
// window is held, so that the rates are the ones the re-read stored.
TEST_F(SetMeter, ProductMode2WindowReRead) {
    struct Case {
        DWORD bios;
        std::vector<uint8_t> block;
        bool read, taken;
    };
    // Four big-endian words followed by two flag bytes: 0x01E0 = 480, 0x010E = 270, 0x03C0 = 960
    // and 0x021C = 540. On the 1920 by 1080 output this gives the rates 0.25, 0.25, 0.75 and 0.75.
    const std::vector<uint8_t> area{0x01, 0xE0, 0x01, 0x0E, 0x03, 0xC0, 0x02, 0x1C, 0x10, 0x09};
    for (const Case& c : {Case{0x20140211, area, false, false}, Case{0x20140212, area, true, true},
                          Case{0x20140212, std::vector<uint8_t>(10, 0), true, false}}) {
        G_ProductMode = 2;
        tmodule& m = Meters(17, c.bios);
        model.SetMemory(0, 130, kImage, 0, c.block);
        timage& im = m.B_Image[0][kImage];
        // The rates are copied before the dialog exists, because they serve twice: as the expected
        // values when no window is taken, and as what Cancel has to bring back.
        const double opening[4] = {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                                   im.I_CropGoalBottomRate};
        // 7 is a marker that differs from both the block's flags 0x10 and 0x09 and from zero, so
        // an untouched field can be told from one overwritten by the area or by the empty block.
        Wnd()->m_DetectedAspectX = Wnd()->m_DetectedAspectY = 7;
        Wnd()->m_IsHeld = 1;
        D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
        Run(d, [&](D_SetMeter& s) {
            ClearWire();
            Slider(s, 1439)->setSliderPosition(120);
            // Counting the frames that start with 0x83 separates two cases with equal rates: at
            // 0x20140211 no read goes out at all, while the all-zero block is read once and then
            // rejected.
            int reads = 0;
            for (const auto& f : emu.Frames())
                reads += f.valid && !f.data.empty() && f.data[0] == 0x83;
            EXPECT_EQ(reads, c.read ? 1 : 0) << std::hex << c.bios;
            const double expected[4] = {480.0 / 1920, 270.0 / 1080, (480.0 + 960) / 1920,
                                        (270.0 + 540) / 1080};
            const double* rates = c.taken ? expected : opening;
            EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, rates[0]);
            EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, rates[1]);
            EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, rates[2]);
            EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, rates[3]);
            EXPECT_EQ(Wnd()->m_DetectedAspectX, c.taken ? 0x10 : 7);
            EXPECT_EQ(Wnd()->m_DetectedAspectY, c.taken ? 0x09 : 7);
            guikit::Click(&s, IDCANCEL);
        });
        // Cancel: back to the opening rates.
        EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, opening[0]);
        EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, opening[3]);
        Wnd()->m_IsHeld = 0;
        ClearWire();
    }
}

// ---- OK and Cancel

TEST_F(SetMeter, OKInImageModeWithoutAnEditStoresAndSendsNothing) {
    tmodule& m = Meters(15, 0x20080101, 0x20080101);
    // Takes the meter words, bytes and module settings as one list, so that a single comparison
    // covers fields the test does not name, including any that OK might rewrite with a converted
    // value.
    const auto stored = [&] {
        const timage& im = m.B_Image[0][kImage];
        std::vector<int> v{im.I_MeterWordA,     im.I_MeterWordB,          m.B_MeterBallisticsBits,
                           m.B_MeterSetting[0], m.B_MeterTransparency[0], im.I_MeterExtra[0],
                           im.I_MeterExtra[1]};
        v.insert(v.end(), std::begin(im.I_Meter.Bytes), std::end(im.I_Meter.Bytes));
        v.insert(v.end(), std::begin(im.I_MeterBytes), std::end(im.I_MeterBytes));
        return v;
    };
    const std::vector<int> before = stored();
    D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter& s) {
        // Frames from opening the dialog are dropped here; only what OK itself sends may count.
        // The UB date is late enough for the ballistics byte, so an unwanted send of it would show
        // up as well.
        ClearWire();
        guikit::Click(&s, IDOK);
    });
    EXPECT_TRUE(Settled(emu, 50).empty());
    EXPECT_EQ(stored(), before);
    EXPECT_EQ(d.m_OK, 1);
}

TEST_F(SetMeter, OKInImageModeStoresTheWorkingValues) {
    tmodule& m = Meters(15, 0x20080101, 0, Flags{0, 1, 1, 0, 1});
    D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter& s) {
        Slider(s, 1439)->setSliderPosition(150);
        guikit::PickRow(&s, 1633, 4);
        // Box 1549 is Test Mode, which ends up as B_MeterSetting 1 in the module and not in the
        // image.
        guikit::Click(&s, 1549);
        ClearWire();
        guikit::Click(&s, IDOK);
    });
    const timage& im = m.B_Image[0][kImage];
    EXPECT_EQ(im.I_Meter.Bytes[0], 150);
    EXPECT_EQ(im.I_MeterBytes[8], 16) << "AES / AA stored as 16";
    EXPECT_EQ(m.B_MeterSetting[0], 1);
    // Choosing "AES / AA" cleared bits 6 and 7, so the stored word is 0x3F instead of the 0xFF it
    // started with.
    EXPECT_EQ(im.I_MeterWordA, 0x3F);
    EXPECT_FALSE(Settled(emu, 50).empty());
}

// Group mode: nothing without System.agi groups or a link in group mode; otherwise images 0..3 of each
// family-15 member on its own link, whatever the dialog's image, and a relayout after each once OK was
// pressed.
TEST_F(SetMeter, GroupOKAcrossTwoLinks) {
    // The members differ on purpose: module 0 on the first link has a date late enough for
    // everything, module 3 on link 2 has the first date with phase marks but none for ballistics,
    // and module 4 is of another family.
    tmodule& m = Meters(15, 0x20080101);
    Member(kLink, 0, 15, 0x20080101);
    SecondLink();
    Member(2, 3, 15, 0x20060228);
    Member(2, 4, 17, 0x20080101); // not family 15: skipped
    // The refused pass comes first, because it relies on the record still holding 100; the second
    // pass then writes 130.
    for (const bool guard : {false, true}) {
        G_IsSystem_agi = guard ? 1 : 0;
        G_LinkInUse[kLink] = 1;
        // The dialog is opened for image 2, yet image 3 of a module on the other link is checked
        // below, so the walk cannot depend on the dialog's own image or link.
        D_SetMeter d(G_pControlWnd, kLink, 0, 2, 1);
        Run(d, [&](D_SetMeter& s) {
            Slider(s, 1439)->setSliderPosition(130); // a live group send
            ClearWire();
            // ClearWire() empties the records of the first board and the twin only; the second
            // board has to be cleared on its own.
            second->ClearRecords();
            guikit::Click(&s, IDOK);
        });
        if (!guard) {
            EXPECT_TRUE(Settled(emu, 50).empty());
            EXPECT_TRUE(Settled(*second, 50).empty());
            EXPECT_EQ(m.B_Image[0][2].I_Meter.Bytes[0], 100) << "nothing stored";
            continue;
        }
        EXPECT_EQ(G_Module[2][3].B_Image[0][3].I_Meter.Bytes[0], 130);
        EXPECT_EQ(G_Module[2][4].B_Image[0][3].I_Meter.Bytes[0], 100) << "family 17 skipped";
        // Each image's meter and phase marks; from main date 0x20071220 the ballistics byte after them.
        const auto member = [&](int id, bool ballistics) {
            return [id, ballistics](CZOL_Net& t) {
                for (int i = 0; i < 4; ++i) {
                    t.RUV_SetMeter_8000(id, i, 130, 0, 6, 32, static_cast<char>(0xFF),
                                        static_cast<char>(0x8F), 200, 100, 0, 0, 1, 20, 0);
                    t.RUV_8000_Phase(id, 0, i, 60, static_cast<char>(180));
                }
                BYTE b = 0x03;
                if (ballistics) t.RUV_ANY(id, 20, &b, 0);
            };
        };
        // The twin takes over the member's id, type and date before its frames are made, so that
        // they are produced under the same conditions as those sent to the real member. It has to
        // be set again for each member.
        TwinAs(0, 15, 0x20080101);
        EXPECT_EQ(Settled(emu, 50), FramesOf(member(0, true), 50));
        TwinAs(3, 15, 0x20060228);
        EXPECT_EQ(Settled(*second, 50), FramesOf(member(3, false), 50));
    }
}

// Product mode 2, a Halvard 2H2U (sub-type 0x41): the live group send takes the sub-type-0x41 column
// (phase low as the source, the dialog's switch words for its own image, the module's ballistics
// byte last) for images 0..3; the control window is laid out again after each image only once OK was
// pressed.
TEST_F(SetMeter, ProductMode2SubType41GroupColumnAndRelayout) {
    G_ProductMode = 2;
    tmodule& m = Meters(17, 0x20120101);
    m.B_SubType = meter::kSideMeterSubType;
    // Image 0 gets a switch word of its own, 0x0F, so the test can see whether the group send
    // keeps each image's stored word or copies the dialog's over all of them.
    meter::IsMeterOn(m.B_Image[0][0]) = 0x0F;
    Member(kLink, 0, 17, 0x20120101);
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    controlwnd_test::ControlWndTest::Aspect169(kLink, 0);
    D_SetMeter d(G_pControlWnd, kLink, 0, kImage, 1);
    Run(d, [&](D_SetMeter& s) {
        // Clearing bit 0 makes the dialog's word 0xFE. The click sends nothing, so the change
        // first travels with the slider edit below.
        guikit::Click(&s, 1499); // own image: 0xFE, not sent
        ClearWire();
        MarkWindowRects();
        Slider(s, 1439)->setSliderPosition(120);
        ExpectWire([&](CZOL_Net& t) {
            for (int i = 0; i < 4; ++i) {
                // Only the dialog's image takes the edited word: image 0 keeps 0x0F, image 1 gets
                // 0xFE, and images 2 and 3 keep 0xFF.
                const char show = static_cast<char>(i == kImage ? 0xFE : i == 0 ? 0x0F : 0xFF);
                t.RUV_SetMeter_8000(0, i, 120, 60, 6, 32, show, static_cast<char>(0x8F), 200, 100, 0, 0, 1,
                                    0x03, 0);
            }
        });
        EXPECT_FALSE(RelaidOut(kLink, 0, 0)) << "no relayout before OK";
        EXPECT_EQ(meter::IsMeterOn(m.B_Image[0][kImage]), 0xFE) << "the own image took the switch words";
        guikit::Click(&s, IDOK);
    });
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    ClearWire();
}

TEST_F(SetMeter, GroupWithoutAGroupWalksNobody) {
    tmodule& m = Meters(15, 0x20080101);
    // 255 marks the module as belonging to no group. The two other conditions for group mode are
    // met, so the empty wire, both for the live edit and for OK, comes from the missing group
    // alone.
    m.B_GroupIndex[0] = 255;
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    D_SetMeter d(G_pControlWnd, kLink, 0, kImage, 1);
    Run(d, [&](D_SetMeter& s) {
        ClearWire();
        Slider(s, 1439)->setSliderPosition(130);
        guikit::Click(&s, IDOK);
    });
    EXPECT_TRUE(Settled(emu, 50).empty());
}

TEST_F(SetMeter, CancelRestores) {
    // Normal variant: the stored ballistics byte, the stored meter and (mend) the stored phase marks.
    tmodule& m = Meters(15, 0x20080101, 0x20071220);
    // Cancel is tested with meters enabled for the module, as in the other Cancel tests that look
    // for the stored meter on the wire.
    I_MetersEnabled(m) = 1;
    {
        D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
        Run(d, [&](D_SetMeter& s) {
            // Phase low goes from 60 to 80, which the slider takes as 255 - 80 = 175. The frames
            // of this edit are cleared next, so the wire below shows the restore alone.
            Slider(s, 1443)->setSliderPosition(255 - 80);
            ClearWire();
            guikit::Click(&s, IDCANCEL);
        });
        // The order is part of the check, since whole frame lists are compared: ballistics first,
        // then the phase marks, then the meter command.
        ExpectWire([&](CZOL_Net& t) {
            BYTE b = 0x03;
            t.RUV_ANY(0, 20, &b, 0);
            t.RUV_8000_Phase(0, 0, kImage, 60, static_cast<char>(180));
            t.RUV_SetMeter_8000(0, kImage, 100, 0, 6, 32, static_cast<char>(0xFF), static_cast<char>(0x8F),
                                200, 100, 0, 0, 1, 20, 0);
        });
        EXPECT_EQ(meter::PhaseLow(m.B_Image[0][kImage]), 60);
    }
}

// A width moved and cancelled: the record and the image's meter at the module carry the opening
// width again, in every variant.
TEST_F(SetMeter, CancelRestoresTheOpeningWidthInEveryVariant) {
    for (const int productMode : {0, 2, 3}) {
        SCOPED_TRACE(productMode);
        G_ProductMode = productMode;
        tmodule& m = Meters(productMode ? 17 : 15, 0x20080101);
        I_MetersEnabled(m) = 1;
        D_SetMeter d(Wnd(), kLink, 0, kImage, 0);
        Run(d, [&](D_SetMeter& s) {
            Bar(s, 1520)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            // Makes sure the edit took effect; if the width had stayed at 6, the checks after
            // Cancel would pass without anything being restored.
            EXPECT_NE(s.m_Width, 6);
            ClearWire();
            guikit::Click(&s, IDCANCEL);
        });
        EXPECT_EQ(meter::Width8000(m.B_Image[0][kImage]), 6);
        // The stored meter of the image: phase low as the source and the ballistics byte last in product
        // mode 2, the ballistics byte last in product mode 3, the A.A gain last otherwise.
        const Frames meterFrame = FramesOf(
            [&](CZOL_Net& t) {
                t.RUV_SetMeter_8000(0, kImage, 100, productMode == 2 ? 60 : 0, 6, 32, static_cast<char>(0xFF),
                                    static_cast<char>(0x8F), 200, 100, 0, 0, 1, productMode ? 0x03 : 20, 0);
            },
            50);
        const Frames got = Settled(emu, 50);
        ASSERT_EQ(meterFrame.size(), 1u);
        // Cancel may send other commands around the meter, depending on the mode, so the one
        // expected frame is searched for in the list instead of comparing the whole.
        EXPECT_NE(std::find(got.begin(), got.end(), meterFrame[0]), got.end());
        ClearWire();
    }
    G_ProductMode = 0;
}

// Group Cancel after a live 0VU edit and a VU choice: every image 0..3 of each member gets its stored
// meter and phase marks again, and each member its own ballistics byte, on both links.
TEST_F(SetMeter, GroupCancelResendsEveryImageTheGroupSendReached) {
    tmodule& m = Meters(15, 0x20080101, 0x20071220);
    I_MetersEnabled(m) = 1;
    Member(kLink, 0, 15, 0x20080101);
    SecondLink();
    Member(2, 3, 15, 0x20060228);
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    D_SetMeter d(G_pControlWnd, kLink, 0, 2, 1);
    Run(d, [&](D_SetMeter& s) {
        guikit::PickRow(&s, 2042, 1); // VU
        Slider(s, 1439)->setSliderPosition(150);
        // The VU choice fills the high nibble and leaves the low one, so 0x03 becomes 0xF3. It has
        // to be in the record before Cancel, or the return to 0x03 would prove nothing.
        EXPECT_EQ(meter::Ballistics(m), 0xF3) << "the live group send set the VU nibble";
        ClearWire();
        second->ClearRecords();
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(meter::Ballistics(m), 0x03);
    EXPECT_EQ(meter::Ballistics(G_Module[2][3]), 0x03);
    const auto stored = [](int id, int i) {
        return [id, i](CZOL_Net& t) {
            t.RUV_SetMeter_8000(id, i, 100, 0, 6, 32, static_cast<char>(0xFF), static_cast<char>(0x8F), 200,
                                100, 0, 0, 1, 20, 0);
            t.RUV_8000_Phase(id, 0, i, 60, static_cast<char>(180));
        };
    };
    TwinAs(3, 15, 0x20060228);
    // Module 3 is compared as a complete list: four pairs of meter and phase marks in image order
    // and no ballistics byte, its main date 0x20060228 being before 0x20071220.
    EXPECT_EQ(Settled(*second, 50), FramesOf(
                                        [&](CZOL_Net& t) {
                                            for (int i = 0; i < 4; ++i)
                                                stored(3, i)(t);
                                        },
                                        50));
    TwinAs(0, 15, 0x20080101);
    const Frames got = Settled(emu, 50);
    for (int i = 0; i < 4; ++i) {
        const Frames one = FramesOf(stored(0, i), 50);
        // On the first link the list may hold more than these frames, so each image's pair is
        // looked for as an unbroken run. This fixes the order within a pair but not between the
        // images.
        EXPECT_NE(std::search(got.begin(), got.end(), one.begin(), one.end()), got.end()) << i;
    }
    const Frames ballistics = FramesOf(
        [](CZOL_Net& t) {
            BYTE b = 0x03;
            t.RUV_ANY(0, 20, &b, 0);
        },
        50);
    EXPECT_NE(std::search(got.begin(), got.end(), ballistics.begin(), ballistics.end()), got.end());
}

// ---- preview

TEST_F(SetMeter, PreviewBarsAndScreenshots) {
    struct Case {
        const char* shot;
        int productMode, type;
        BYTE switch1;
    };
    for (const Case& c : {Case{"set_meter_normal", 0, 15, 0x8F}, Case{"set_meter_mode2", 2, 17, 0x8F},
                          Case{"set_meter_mode3", 3, 17, 0x8F}, Case{"set_meter_master_off", 0, 15, 0x0F}}) {
        G_ProductMode = c.productMode;
        tmodule& m = Meters(c.type, 0x20080101);
        for (int i = 0; i < 4; ++i) {
            meter::SwitchWord1(m.B_Image[0][i]) = c.switch1;
            // 0xF7 clears bit 3 alone, and bar 3 of the preview belongs to that bit; it is the bar
            // expected to be grey below.
            meter::IsMeterOn(m.B_Image[0][i]) = 0xF7; // meter 2 left off
        }
        if (c.productMode == 3) {
            timage& im = m.B_Image[0][kImage];
            meter::Level0VU(im) = static_cast<BYTE>(-20);
            // With 0VU at -20 the offset is -17, so -23 is 6 and -29 is 12 steps below the top of
            // the 24-step scale. These two sixes return in the expected heights of red and yellow.
            meter::SoundHigh(im) = static_cast<BYTE>(-23); // relative -6
            meter::SoundLow(im) = static_cast<BYTE>(-29);  // relative -12
        }
        D_SetMeter d(nullptr, kLink, 0, kImage, 0);
        Run(d, [&](D_SetMeter& s) {
            // Gives the preview time to paint before the picture is taken; the pixels below are
            // all read from this one grab.
            guikit::ProcessEvents(30);
            const QImage shot = guikit::Grab(&s);
            EXPECT_FALSE(guikit::SaveScreenshot(&s, c.shot).empty());
            const RECT f = s.PreviewRect();
            const int h = f.bottom - f.top;
            const RECT left = s.BarRect(0), off = s.BarRect(3), phase = s.BarRect(1);
            const int mid = (left.left + left.right) / 2;
            EXPECT_TRUE(Near(guikit::PixelAt(shot, (off.left + off.right) / 2, (off.top + off.bottom) / 2),
                             RGB(128, 128, 128)))
                << c.shot << ": a switch that is off is grey";
            if (c.switch1 == 0x0F) {
                EXPECT_FALSE(Near(guikit::PixelAt(shot, mid, left.bottom - 3), RGB(0, 255, 0)))
                    << "master off: no green";
                // The return leaves only the script, so the dialog must be closed first. The bar
                // heights and phase marks further down are not looked at with the master switch
                // off.
                guikit::Click(&s, IDCANCEL);
                return;
            }
            int red = 0, yellow = 0;
            // Walks down the middle column of the first bar and counts rows by colour. Near()
            // allows 8 steps per component, so rounding in the screen's colours does not change
            // the count.
            for (int y = left.top; y < left.bottom; ++y) {
                const COLORREF p = guikit::PixelAt(shot, mid, y);
                red += Near(p, RGB(255, 0, 0));
                yellow += Near(p, RGB(255, 255, 0));
            }
            if (c.productMode == 3) {
                // 6 of 24 steps of the usable height, which is the preview less 22. With a height
                // of 206 that is 6 * 184 / 24 = 46 red rows, and 47 yellow ones with the dividing
                // row.
                EXPECT_EQ(red, 6 * (h - 22) / 24) << c.shot;
                EXPECT_EQ(yellow, 6 * (h - 22) / 24 + 1) << c.shot;
            } else {
                // Red and yellow are equally high here. The integer steps matter: for a height of
                // 206, 184 * 100 / 368 = 50, plus 1 is 51, and half of that is 25 rows.
                const int dd = ((h - 22) * 100 / 368 + 1) / 2;
                EXPECT_EQ(red, dd) << c.shot;
                EXPECT_EQ(yellow, dd) << c.shot;
            }
            // Phase low 60: the mark ends 11 above bottom - 60 * 0.596.
            const int end = f.bottom - static_cast<int>(60 * 0.59607846) - 11;
            const int px = (phase.left + phase.right) / 2;
            // The mark is two rows thick. 60 * 0.59607846 is cut to 35, so end lies 46 above the
            // bottom; rows end - 1 and end - 2 are red, and the green rows on either side prove
            // that it is neither thicker nor shifted.
            EXPECT_TRUE(Near(guikit::PixelAt(shot, px, end - 1), RGB(255, 0, 0))) << c.shot;
            EXPECT_TRUE(Near(guikit::PixelAt(shot, px, end - 2), RGB(255, 0, 0))) << c.shot;
            EXPECT_TRUE(Near(guikit::PixelAt(shot, px, end), RGB(0, 255, 0))) << c.shot;
            EXPECT_TRUE(Near(guikit::PixelAt(shot, px, end - 3), RGB(0, 255, 0))) << c.shot;
            guikit::Click(&s, IDCANCEL);
        });
        ClearWire();
    }
}

// ---- the openers

// Both openers run the dialog inside the panel bracket: the image window for its image (mode 0), the
// main window for the current image of the current output (mode 1).
TEST_F(SetMeter, BothOpenersRunTheDialog) {
    struct Case {
        int productMode, type;
    };
    // For these pairs both openers lead to D_SetMeter, so one expected list fits all three rows.
    for (const Case& c : {Case{0, 15}, Case{2, 17}, Case{3, 13}}) {
        G_ProductMode = c.productMode;
        Meters(c.type, 0x20080101);
        std::vector<std::string> opened;
        const auto observe = [&] {
            CDialog::SetModalObserver([&](CDialog& d) {
                // The observer removes itself on the first dialog, so it cannot fire again for
                // another one, and it has to be installed anew before each opener.
                CDialog::SetModalObserver(nullptr);
                if (auto* s = dynamic_cast<D_SetMeter*>(&d)) {
                    const bool busy = G_pControlWnd->m_pOption && G_pControlWnd->m_pOption->m_PanelBusy;
                    opened.push_back("D_SetMeter " + std::to_string(s->m_nImage) + " " +
                                     std::to_string(s->m_nMode) + (busy ? " bracketed" : ""));
                }
                // A dialog of another class is closed as well, so the modal call returns; it just
                // leaves no entry, and the comparison of the list then fails.
                d.EndDialog(IDCANCEL);
            });
        };
        observe();
        Wnd()->SendMessage(WM_COMMAND, 32920, 0);
        // Makes image 2 the top one of output 0. It differs from the image window's own image 1,
        // so the second entry shows that the main window uses the current image and not a fixed
        // one.
        G_Module[kLink][0].B_WndTop_ZOL4x[0] = 2;
        observe();
        G_pControlWnd->SendMessage(WM_COMMAND, 33060, 0);
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(opened, (std::vector<std::string>{"D_SetMeter 1 0 bracketed", "D_SetMeter 2 1 bracketed"}))
            << c.type;
        ClearWire();
    }
}

} // namespace
} // namespace set_meter_tests
