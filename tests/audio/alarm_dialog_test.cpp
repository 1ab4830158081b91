// The alarm dialog over emulated modules on loopback: opening states by family and firmware, the
// detector interlock, the texts of the bars, the module switch bit, the palettes, and OK's records and
// frames in image and group mode.
#include <QScrollBar>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "audio/alarm_dialog.h"
#include "dialog_points.h"
#include "guikit/gui_kit.h"
#include "moduledb/emulated_link.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "zolemu/alarm_decode.h"

namespace alarm_dialog_tests {
namespace {

using audio_dialog_points::ClickAt;
using audio_dialog_points::ItemRect;
using audio_dialog_points::Near;

// Two different link indexes into G_Module and G_ZOLNet, so a record or frame that lands on the
// wrong link can be told from one on the right link.
constexpr int kLink = 4, kOtherLink = 5;
// First data byte of an alarm command. Data() picks alarm frames by it, and the expected layouts
// below put it at byte 0.
constexpr uint8_t kAlarmSub = 0x7D;
using Bytes = std::vector<uint8_t>;

// Shared base of the suites here. A test seeds a module record through Module(), builds a D_Alarm
// on it, drives the dialog with Run(), then compares the record with what the emulated module
// received through Data() or AllFrames(). The records and the group table are process-wide, so
// they are reset around each test, while the two links live as long as the suite.
class AlarmDialog : public ::testing::Test {
  protected:
    // The parameterised fixtures below inherit this, so the links are started and stopped once per
    // suite and not once per test. A test therefore can't assume an emulator without earlier
    // frames.
    static void SetUpTestSuite() {
        link.Start(kLink);
        other.Start(kOtherLink);
    }
    static void TearDownTestSuite() {
        other.Stop();
        link.Stop();
    }
    // The dialog works on global tables, so a module, group or product mode left by another test
    // would change what it shows and sends. The empty G_CurGroup is the state for image mode;
    // group tests set `current` themselves.
    void SetUp() override {
        ClearModuleTable();
        ResetGroupTable();
        G_ProductMode = 0;
        G_CurGroup = {};
    }
    void TearDown() override {
        G_ProductMode = 0;
        // ModuleOn() writes the firmware here, outside the module record, so it is cleared
        // separately, for all IDs of both links. m_BoardState is not covered: a test that sets it
        // has to put it back itself.
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_BIOSver[id] = G_ZOLNet[kOtherLink].m_BIOSver[id] = 0;
        ClearModuleTable();
        ResetGroupTable();
    }
    // A module of that type and firmware at id: audio, input kind 1, the Video Black detector.
    static tmodule& Module(int type, DWORD bios, int id = 1) { return ModuleOn(link, type, bios, id); }
    // Returns a reference into G_Module, not a copy: tests go on changing the record through it
    // before they open the dialog, and read back through it what OK stored. Only output 0 gets
    // board options, so a test that uses output 1 sets them itself.
    static tmodule& ModuleOn(emulated_link::Link& on, int type, DWORD bios, int id) {
        on.Module(id, type);
        G_ZOLNet[on.link].m_BIOSver[id] = bios;
        tmodule& m = G_Module[on.link][id];
        m.I_Style = type;
        m.BoardOptions(0)[kSlotBoard] = 1; // the upper-board byte 0x01 as detection decodes it
        m.BoardOptions(0)[kUBLowBits] = 1;
        // With 0 here the Video Black box 1728 stays disabled even on new firmware, as the
        // Family15NotVideoBlackCapable row expects.
        m.B_FeatureBits = 4;
        m.B_CCPresent = 1;
        // The same 10 in all times of output 0, so a test can tell a copied default from a time it
        // set itself, such as the 99 in GroupModeZol8000Member.
        for (auto& image : m.B_Alarm_ReactionTime[0])
            for (auto& t : image)
                t = 10;
        return m;
    }
    // Frames received earlier are dropped first, so counts taken afterwards belong to this dialog
    // alone. Only `link` is cleared, not `other`. The script runs while the dialog is modal and
    // has to end it with IDOK or IDCANCEL, or RunModal does not come back.
    static INT_PTR Run(D_Alarm& d, const std::function<void()>& script) {
        link.emu->ClearRecords();
        return guikit::RunModal(d, [&](CDialog&) { script(); });
    }
    // Data bytes of the valid frames that start with `sub`, in the order received. Events are
    // processed first so that frames still under way are counted too. The test for empty data has
    // to come before data[0] is read.
    static std::vector<Bytes> Data(uint8_t sub, emulated_link::Link& on = link) {
        guikit::ProcessEvents(30);
        std::vector<Bytes> out;
        for (const auto& f : on.emu->Frames())
            if (f.valid && !f.rawData && !f.data.empty() && f.data[0] == sub) out.push_back(f.data);
        return out;
    }
    // Like Data(), but without the choice by first byte and with the whole frame kept. Tests use
    // it to find Video Black commands by their raw size of 13 bytes and to show that nothing at
    // all was sent.
    static std::vector<zolemu::ReceivedFrame> AllFrames(emulated_link::Link& on = link) {
        guikit::ProcessEvents(30);
        std::vector<zolemu::ReceivedFrame> out;
        for (const auto& f : on.emu->Frames())
            if (f.valid && !f.rawData) out.push_back(f);
        return out;
    }
    // Whether the control can be used, whatever its check state. The id has to be one of the
    // dialog's controls, since the result of GetDlgItem is used directly.
    static bool On(CDialog& d, int id) { return d.GetDlgItem(id)->IsWindowEnabled(); }
    // Static, so the suite-level set-up can reach them, and the derived fixtures use these same
    // two objects.
    static inline emulated_link::Link link, other;
};

// Opening states: enabled and checked controls by family, firmware, audio and switches.
struct Opening {
    // Becomes the last part of the test's name, for which GoogleTest takes only letters, digits
    // and underscores.
    const char* name;
    int type;
    // Compared as a plain number, so a row just below and a row just at or above a limit show on
    // which side a control changes.
    DWORD bios;
    int productMode;
    // Runs after the defaults of Module() and the switches set in the test, so it can override
    // both. Empty when the row needs no change.
    std::function<void(tmodule&)> setup;
    // Control ids to check. The lists need not be complete: a control in none of them is simply
    // not tested by that row.
    std::vector<int> enabled, disabled, checked, unchecked;
};

class AlarmOpening : public AlarmDialog, public ::testing::WithParamInterface<Opening> {};

// Product mode, record and firmware are all in place before the dialog is built, and the checks
// run inside the script because the controls exist only while the dialog is open.
TEST_P(AlarmOpening, EnablesAndChecks) {
    const Opening& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Module(c.type, c.bios);
    m.B_Alarm_Switch[0] = 0x0011; // module switch (bit 4) and image 0
    // Image 0 has its bit in both masks, so the rows below start from checked 1629 and 1630 unless
    // the firmware, the audio board or a switch says otherwise.
    m.B_Alarm_NVSwitch[0] = m.B_Alarm_NASwitch[0] = 1;
    if (c.setup) c.setup(m);
    D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
    Run(d, [&] {
        for (int id : c.enabled)
            EXPECT_TRUE(On(d, id)) << id;
        for (int id : c.disabled)
            EXPECT_FALSE(On(d, id)) << id;
        for (int id : c.checked)
            EXPECT_TRUE(d.IsDlgButtonChecked(id)) << id;
        for (int id : c.unchecked)
            EXPECT_FALSE(d.IsDlgButtonChecked(id)) << id;
        // The V-Chip switch and the V-Chip and Close Caption times: always disabled.
        for (int id : {1631, 1555, 1655, 1556, 1656})
            EXPECT_FALSE(On(d, id)) << id;
        guikit::Click(&d, IDCANCEL);
    });
}

// The family-15 rows climb through the firmware: each newer one enables a control that the one
// before still expects disabled, for example 2150 is disabled at 0x20090302 and enabled at
// 0x20090715, where 1560 is still disabled. The two switch-off rows show the nesting: without the
// module bit (0x0001) everything but 1641 is disabled, and without the image's process bit
// (0x0010) 1627 stays usable but the rows under it do not.
INSTANTIATE_TEST_SUITE_P(
    Families, AlarmOpening,
    ::testing::Values(
        Opening{"Family15Before20070131",
                15,
                0x20070130,
                0,
                {},
                {1641, 1627, 1629, 1630},
                {1951, 1728},
                {1641, 1627, 1629, 1630},
                {}},
        Opening{"Family15From20070131", 15, 0x20070131, 0, {}, {1951}, {1728, 1559}, {1951}, {}},
        Opening{"Family15After20071100VideoBlack", 15, 0x20071101, 0, {}, {1728, 1951}, {1557}, {}, {1728}},
        Opening{"Family15NotVideoBlackCapable",
                15,
                0x20071101,
                0,
                [](tmodule& m) { m.B_FeatureBits = 0; },
                {},
                {1728},
                {},
                {}},
        Opening{"Family15After20090301SignalIn", 15, 0x20090302, 0, {}, {1559, 1659}, {2150}, {}, {}},
        Opening{"Family15After20090714SingleMeter", 15, 0x20090715, 0, {}, {2150}, {1560}, {}, {}},
        Opening{"Family15After20090817Times", 15, 0x20090818, 0, {}, {1560, 1660}, {1561, 1661}, {}, {}},
        Opening{"Type17After20090600",
                17,
                0x20090601,
                0,
                [](tmodule& m) { m.B_Alarm_Switch[0] = 0x0101; },
                {1641, 1553, 1630},
                {1997, 2001, 1951},
                {1641, 1630},
                {}},
        Opening{"Type17SubType65",
                17,
                0x20090601,
                0,
                [](tmodule& m) {
                    // Bit 8 and image 0. With this type and firmware the module switch sits in bit
                    // 8, so the 0x0011 set by the test would leave it off.
                    m.B_Alarm_Switch[0] = 0x0101;
                    m.B_SubType = 65;
                },
                {1630, 1554, 2150},
                {1647, 1648, 1692},
                {1630},
                {1647}},
        Opening{"Type20", 20, 0x20120101, 0, {}, {1629, 1689, 1553, 1997}, {1692, 2000, 2001, 1951}, {}, {}},
        Opening{"NoAudio",
                15,
                0x20120101,
                0,
                [](tmodule& m) { m.BoardOptions(0)[kSlotBoard] = 0; },
                {1629},
                {1630, 1647, 1648, 1692, 1554, 1654, 1559, 2150},
                {},
                {1630, 1647}},
        Opening{"NoCloseCaption",
                15,
                0x20120101,
                0,
                [](tmodule& m) {
                    // The stored close caption switch is on while support is missing, so the row
                    // shows that support decides over the stored bit.
                    m.B_CCPresent = 0;
                    m.B_Alarm_CCSwitch[0] = 1;
                },
                {},
                {1632, 1690, 1652, 1694},
                {},
                {}},
        Opening{"ModuleSwitchOff",
                15,
                0x20120101,
                0,
                [](tmodule& m) { m.B_Alarm_Switch[0] = 0x0001; },
                {1641},
                {1627, 1629, 1630, 1951, 1689, 1553},
                {},
                {1641}},
        Opening{"ProcessSwitchOff",
                15,
                0x20120101,
                0,
                [](tmodule& m) { m.B_Alarm_Switch[0] = 0x0010; },
                {1641, 1627},
                {1629, 1630, 1689, 1553},
                {1641},
                {1627}},
        Opening{"ProductMode3",
                17,
                0x20120101,
                3,
                [](tmodule& m) {
                    // No switch bit is set, yet the row expects 1641 and 1627 checked and
                    // disabled: in product mode 3 both count as on and the user can't change them.
                    m.B_Alarm_Switch[0] = 0;
                    m.B_Alarm_SignalType[0] = 1;
                },
                {2235, 1832},
                {1641, 1627, 1647, 1648, 1692},
                {1641, 1627},
                {}}),
    [](const ::testing::TestParamInfo<Opening>& i) { return std::string(i.param.name); });

// Video Black unchecks No Motion and Signal Type; either of those unchecks Video Black.
TEST_F(AlarmDialog, DetectorInterlock) {
    tmodule& m = Module(15, 0x20120101);
    m.B_Alarm_Switch[0] = 0x11;
    m.B_Alarm_NVSwitch[0] = 1;
    D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
    Run(d, [&] {
        // Checking 1951 first gives the click on 1874 something to clear, so these two exclude
        // each other as well.
        guikit::Click(&d, 1951); // on: No Motion
        guikit::Click(&d, 1874);
        EXPECT_TRUE(d.IsDlgButtonChecked(1874));
        EXPECT_FALSE(d.IsDlgButtonChecked(1951));
        guikit::Click(&d, 1728);
        EXPECT_TRUE(d.IsDlgButtonChecked(1728));
        EXPECT_FALSE(d.IsDlgButtonChecked(1874));
        EXPECT_FALSE(d.IsDlgButtonChecked(1951));
        // The threshold bar can be used only while 1728 is checked; the click on 1951 below
        // unchecks 1728 and so disables the bar again.
        EXPECT_TRUE(On(d, 1657));
        guikit::Click(&d, 1951);
        EXPECT_TRUE(d.IsDlgButtonChecked(1951));
        EXPECT_FALSE(d.IsDlgButtonChecked(1728));
        EXPECT_FALSE(On(d, 1657));
        // The kind rows follow the video switch.
        guikit::Click(&d, 1629);
        // Turning 1629 off disables both the colour box and the detector, although the module and
        // process switches are still on. The second click has to bring the row back.
        EXPECT_FALSE(On(d, 1689));
        EXPECT_FALSE(On(d, 1951));
        guikit::Click(&d, 1629);
        EXPECT_TRUE(On(d, 1689));
        guikit::Click(&d, IDCANCEL);
    });
}

// 100 steps show "23.00", a threshold of 70 "0.70"; type 17 bars start at 0, others at 1. The bar's
// edges (Home, End: SB_TOP, SB_BOTTOM) keep the time.
TEST_F(AlarmDialog, BarTextsAndRanges) {
    for (int type : {15, 17}) {
        tmodule& m = Module(type, 0x20120101);
        // Module switch and image 0 for either type: 0x101 where the module bit is bit 8, 0x11
        // where it is bit 4.
        m.B_Alarm_Switch[0] = type == 17 ? 0x101 : 0x11;
        m.B_Alarm_NVSwitch[0] = 1;
        m.B_Alarm_ReactionTime[0][0][0] = 100;
        // The top bit of byte 0 opens the dialog with Video Black checked. Byte 1 is the threshold
        // on a scale of 255, so 255 x 70 / 255 = 70, shown as "0.70".
        m.B_Image[0][0].B_VideoBlack[0] = 0x80;
        m.B_Image[0][0].B_VideoBlack[1] = 255;
        D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
        Run(d, [&] {
            EXPECT_EQ(d.GetDlgItem(1553)->GetWindowText(), "23.00");
            // Start at -1, which is no valid bound here, so a GetScrollRange that writes nothing
            // fails the checks.
            int lower = -1, upper = -1;
            static_cast<CScrollBar*>(d.GetDlgItem(1653))->GetScrollRange(&lower, &upper);
            EXPECT_EQ(lower, type == 17 ? 0 : 1);
            EXPECT_EQ(upper, 100);
            if (type == 15) {
                EXPECT_EQ(d.GetDlgItem(1557)->GetWindowText(), "0.70");
            }
            // The Qt widget behind the control is needed because triggerAction sends the same
            // slider actions as the Home and End keys.
            auto* bar = static_cast<QScrollBar*>(d.GetDlgItem(1653)->GetWidget());
            const int before = bar->value();
            for (auto edge : {QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum}) {
                bar->triggerAction(edge);
                // Any move of the thumb or text that follows the action has to be finished before
                // the comparison, or a late change would go unseen.
                guikit::ProcessEvents();
                EXPECT_EQ(bar->value(), before);
                EXPECT_EQ(d.GetDlgItem(1553)->GetWindowText(), "23.00");
            }
            guikit::Click(&d, IDCANCEL);
        });
    }
}

// A stored threshold of 27.45 (byte 100): the thumb at 27 is a new value, stored and sent as 98; an
// untouched bar sends the stored 100 back.
TEST_F(AlarmDialog, ThresholdThumbBesideTheStoredFraction) {
    // 100 x 70 / 255 = 27.45, which the bar can only show as 27. Converting 27 back gives 27 x
    // 3.642857 + 0.5 = 98.86, cut to 98, so the result tells whether the bar was converted or the
    // stored byte kept.
    for (const bool drag : {false, true}) {
        SCOPED_TRACE(drag);
        tmodule& m = Module(15, 0x20120101);
        m.B_Alarm_Switch[0] = 0x11;
        m.B_Alarm_NVSwitch[0] = 1;
        m.B_Image[0][0].B_VideoBlack[0] = 0x80;
        m.B_Image[0][0].B_VideoBlack[1] = 100;
        D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
        Run(d, [&] {
            ASSERT_TRUE(On(d, 1657));
            if (drag) {
                auto* bar = static_cast<QScrollBar*>(d.GetDlgItem(1657)->GetWidget());
                ASSERT_EQ(bar->value(), 27);
                // The thumb is already at 27, and Qt reports nothing for a slider position that
                // does not change. The press and release around it are what tells the dialog of a
                // drag that ends where it began.
                bar->setSliderDown(true);
                bar->setSliderPosition(27);
                bar->setSliderDown(false);
                guikit::ProcessEvents();
                EXPECT_EQ(d.GetDlgItem(1557)->GetWindowText(), "0.27");
            }
            guikit::Click(&d, IDOK);
        });
        // The record and the command have to agree: 98 after a drag, 100 when the bar was left
        // alone.
        const uint8_t want = drag ? 98 : 100;
        EXPECT_EQ(m.B_Image[0][0].B_VideoBlack[1], want);
        int videoBlack = 0;
        for (const auto& f : AllFrames())
            if (f.raw.size() == 13) {
                // The byte before the last is the threshold and the last one the area. The counter
                // makes the test fail when no such frame arrives, in which case the loop alone
                // would check nothing.
                ++videoBlack;
                EXPECT_EQ(f.data[f.data.size() - 2], want);
            }
        EXPECT_EQ(videoBlack, 1);
    }
}

// Type 17 from 0x20090601 keeps the module switch in bit 8; older firmware in bit 4.
TEST_F(AlarmDialog, ModuleSwitchBit) {
    // The two numbers are the last firmware with the module switch in bit 4 and the first with it
    // in bit 8.
    for (DWORD bios : {0x20090600u, 0x20090601u}) {
        SCOPED_TRACE(bios);
        tmodule& m = Module(17, bios);
        m.B_Alarm_Switch[0] = bios > 0x20090600 ? 0x100 : 0x10;
        D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
        Run(d, [&] {
            EXPECT_TRUE(d.IsDlgButtonChecked(1641));
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(m.B_Alarm_Switch[0], bios > 0x20090600 ? 0x100 : 0x10);
        // Only the newer firmware gets an alarm command. On the older one OK leaves the record as
        // it was and sends none, so the expected count is 0.
        EXPECT_EQ(Data(kAlarmSub).size(), bios > 0x20090600 ? 1u : 0u);
    }
}

// Family 15 image mode: the records, one alarm command of form K built from its field list, and one
// Video Black command with the converted threshold and area.
TEST_F(AlarmDialog, Family15ImageOkSendsAlarmAndVideoBlack) {
    tmodule& m = Module(15, 0x20120101);
    // Only the module switch is on. The image's process, video and colour bits come from the
    // clicks, so the bits found afterwards are the dialog's work.
    m.B_Alarm_Switch[0] = 0x10;
    m.B_Alarm_SignalTypeColor[0][0] = 3;
    m.B_Image[0][2].B_VideoBlack[1] = 128;
    m.B_Image[0][2].B_VideoBlack[2] = 51;
    D_Alarm d(nullptr, kLink, 1, 0, 2, 0);
    Run(d, [&] {
        // The order matters: 1629 can be used only once the process switch is on, and 1689 only
        // once the video switch is on. A click on a disabled control does nothing.
        guikit::Click(&d, 1627); // process on
        guikit::Click(&d, 1629); // video on
        guikit::Click(&d, 1689); // red
        guikit::Click(&d, 1997); // lock video (disabled: the click does nothing)
        guikit::Click(&d, IDOK);
    });
    // Image 2 is bit 2, so the process switch adds 0x04 to the module bit: 0x10 | 0x04 = 0x14.
    EXPECT_EQ(m.B_Alarm_Switch[0], 0x14);
    EXPECT_EQ(m.B_Alarm_NVSwitch[0], 0x04);
    EXPECT_EQ(m.B_Alarm_BorderRed[0][0], 0x04);
    const auto alarms = Data(kAlarmSub);
    ASSERT_EQ(alarms.size(), 1u);
    // All bytes start at zero, so a position not filled below has to arrive as zero. That covers
    // the flash, GPO and other fields this test leaves unset.
    Bytes expected(64, 0);
    expected[0] = kAlarmSub;
    expected[1] = 0x14;
    expected[2] = 0x04;
    // Four times for each of images 0 to 3, image by image: i = 6 is image 1, time 2, at byte 12.
    // They take bytes 6 to 21.
    for (int i = 0; i < 16; ++i)
        expected[6 + i] = m.B_Alarm_ReactionTime[0][i / 4][i % 4];
    // Three blocks of four bytes start here: border red at 22, flash at 26, GPO at 30. The signal
    // type follows at 34.
    expected[22] = 0x04; // border red of the video kind
    expected[35] = 3;    // the colour pair of output 0, then the 14 lock bytes
    for (int i = 0; i < 14; ++i)
        expected[37 + i] = m.B_Alarm_Table[i];
    // Bytes 51 to 54, straight after the 14 lock bytes at 37 to 50. The single meter byte (55) and
    // the eight motion and black times (56 to 63) end the 64 bytes.
    for (int i = 0; i < 4; ++i)
        expected[51 + i] = m.B_Alarm_SignalInTime[0][i];
    EXPECT_EQ(alarms[0], expected);
    // Video Black: threshold 128 x 70 / 255 back to trunc(x 3.642857 + 0.5), area 51 x 100 / 255 = 20 -> 51.
    int videoBlack = 0;
    for (const auto& f : AllFrames())
        if (f.raw.size() == 13) {
            ++videoBlack;
            EXPECT_EQ(f.data[f.data.size() - 2],
                      static_cast<uint8_t>(static_cast<int>(128 * 70.0f / 255.0f) * 3.642857f + 0.5f));
            EXPECT_EQ(f.data.back(), 51);
        }
    EXPECT_EQ(videoBlack, 1);
}

// The module's reading of the command, field by field, against the records OK sent: each record
// byte patterned so that a field taken from the wrong place or shifted shows.
struct Decoded {
    const char* name;
    int type;
    DWORD bios;
    // Number of data bytes in the command, the first byte included. The decoder reports the form
    // by this length.
    std::size_t form;
};

class AlarmDecode : public AlarmDialog, public ::testing::WithParamInterface<Decoded> {};

TEST_P(AlarmDecode, ModuleReadsTheRecordsFields) {
    const Decoded& c = GetParam();
    tmodule& m = Module(c.type, c.bios);
    // Writes rising values, so fill(p, 4, 80) stores 80, 81, 82, 83. A field read one byte too
    // early or too late then differs in its values.
    auto fill = [](BYTE* p, std::size_t n, int base) {
        for (std::size_t i = 0; i < n; ++i)
            p[i] = static_cast<BYTE>(base + i);
    };
    // The eight images of output 0 with four times each lie one after another, so the 32 bytes can
    // be filled as one run.
    fill(&m.B_Alarm_ReactionTime[0][0][0], 32, 40);
    fill(m.B_Alarm_BorderRed[0], 4, 80);
    fill(m.B_Alarm_BorderFlash[0], 4, 84);
    fill(m.B_Alarm_GPO[0], 4, 88);
    fill(m.B_Alarm_Table, 14, 0x20);
    fill(&m.B_Alarm_SignalTypeColor[0][0], 8, 100);
    fill(m.B_Alarm_FontColor, 3, 108);
    fill(m.B_Alarm_BackGroundColor, 3, 111);
    fill(m.B_Alarm_SignalInTime[0], 4, 120);
    fill(&m.B_Alarm_MotionBlackTime[0][0], 8, 130);
    // Single bytes with values of their own, so that swapping two of these neighbouring fields
    // can't go unnoticed.
    m.B_Alarm_NoAudioSingleMeter[0] = 0x0A;
    m.B_Alarm_LockVideo[0] = 0x31;
    m.B_Alarm_LockCC[0] = 0x32;
    m.B_Alarm_LockAudio[0] = 0x33;
    m.B_Alarm_VCSwitch[0] = 0x05;
    m.B_Alarm_SignalType[0] = 0x06;
    D_Alarm d(nullptr, kLink, 1, 0, 5, 0); // image 5: the dialog's bit changes nothing below
    Run(d, [&] { guikit::Click(&d, IDOK); });
    const auto alarms = Data(kAlarmSub);
    ASSERT_EQ(alarms.size(), 1u);
    const auto a = zolemu::DecodeAlarm8000(alarms[0]);
    // Has to stop the test on failure, since `a` is dereferenced from here on.
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->form, c.form);
    const BYTE* r = &m.B_Alarm_ReactionTime[0][0][0];
    // `from` shifts only the decoded side: same(got, want, 20, 8) compares got[20] to got[27] with
    // want[0] to want[7].
    auto same = [](const auto& got, const BYTE* want, std::size_t from, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(got[from + i], want[i]) << "byte " << from + i;
    };
    // This form has 15 bytes: the command byte, a two-byte switch word, the video switch, one time
    // for each of eight images, and one byte each of red, flash and GPO. Nothing further is
    // decoded for it, hence the early return.
    if (c.type == 17) {
        EXPECT_EQ(a->Switch, m.B_Alarm_Switch[0]);
        EXPECT_EQ(a->NVSwitch, m.B_Alarm_NVSwitch[0]);
        // Steps by 4 because only the first time of each image is in the command; r[4] is the
        // first time of image 1.
        for (std::size_t i = 0; i < 32; i += 4)
            EXPECT_EQ(a->reactiontime[i], r[i]) << "reaction " << i;
        EXPECT_EQ(a->B8[0], m.B_Alarm_BorderRed[0][0]);
        EXPECT_EQ(a->B9[0], m.B_Alarm_BorderFlash[0][0]);
        EXPECT_EQ(a->B10[0], m.B_Alarm_GPO[0][0]);
        return;
    }
    // The other two forms carry one switch byte, so only the low half of the record's word can be
    // compared.
    EXPECT_EQ(a->Switch, m.B_Alarm_Switch[0] & 0xFF);
    EXPECT_EQ(a->NVSwitch, m.B_Alarm_NVSwitch[0]);
    EXPECT_EQ(a->NASwitch, m.B_Alarm_NASwitch[0]);
    EXPECT_EQ(a->VCSwitch, m.B_Alarm_VCSwitch[0]);
    EXPECT_EQ(a->CCSwitch, m.B_Alarm_CCSwitch[0]);
    same(a->reactiontime, r, 0, 16);
    same(a->B8, m.B_Alarm_BorderRed[0], 0, 4);
    same(a->B9, m.B_Alarm_BorderFlash[0], 0, 4);
    same(a->B10, m.B_Alarm_GPO[0], 0, 4);
    EXPECT_EQ(a->A11, m.B_Alarm_SignalType[0]);
    same(a->B12, &m.B_Alarm_SignalTypeColor[0][0], 0, 2);
    // Type 20 has three lock bytes and a zero after the colour pair, where family 15 has a table
    // of 14 lock bytes.
    if (c.type == 20) {
        const BYTE locks[] = {m.B_Alarm_LockVideo[0], m.B_Alarm_LockCC[0], m.B_Alarm_LockAudio[0]};
        same(a->B13, locks, 0, 3);
        EXPECT_EQ(a->A15, 0);
        return;
    }
    // The decoded B14 has gaps that the command has not: the signal times are at 0, the single
    // meter byte at 16 and the motion and black times from 20, though their bytes follow each
    // other directly in the frame.
    same(a->B13, m.B_Alarm_Table, 0, 14);
    same(a->B14, m.B_Alarm_SignalInTime[0], 0, 4);
    EXPECT_EQ(a->B14[16], m.B_Alarm_NoAudioSingleMeter[0]);
    same(a->B14, &m.B_Alarm_MotionBlackTime[0][0], 20, 8);
}

INSTANTIATE_TEST_SUITE_P(Forms, AlarmDecode,
                         ::testing::Values(Decoded{"Family15Newest", 15, 0x20120101, 64},
                                           Decoded{"Type20", 20, 0x20120101, 41},
                                           Decoded{"Type17From20090601", 17, 0x20090601, 15}),
                         [](const ::testing::TestParamInfo<Decoded>& i) {
                             return std::string(i.param.name);
                         });

// Each form's data bytes written out from its field list: the colour block comes before the lock
// buffer, and colours and locks hold values no other field has.
struct Layout {
    const char* name;
    int type, subType, productMode;
    std::size_t n;
    // Called after OK with the record as it is then, so it also takes in what the dialog itself
    // stored.
    std::function<Bytes(const tmodule&)> expected;
};

class AlarmLayout : public AlarmDialog, public ::testing::WithParamInterface<Layout> {};

// The 37 bytes that the family-15 and type-20 forms share: 6 for command and switches, 16 times,
// 12 for red, flash and GPO, the signal type and the colour pair. The longer forms only add to its
// end.
Bytes Head(const tmodule& m) {
    // Only the low byte of the switch word goes out: a record of 0x111 is sent as 0x11.
    Bytes d = {kAlarmSub,
               static_cast<uint8_t>(m.B_Alarm_Switch[0] & 0xFF),
               m.B_Alarm_NVSwitch[0],
               m.B_Alarm_NASwitch[0],
               m.B_Alarm_VCSwitch[0],
               m.B_Alarm_CCSwitch[0]};
    // 16 of the output's 32 times, that is images 0 to 3; the times of images 4 to 7 are not part
    // of these forms.
    d.insert(d.end(), &m.B_Alarm_ReactionTime[0][0][0], &m.B_Alarm_ReactionTime[0][0][0] + 16);
    d.insert(d.end(), m.B_Alarm_BorderRed[0], m.B_Alarm_BorderRed[0] + 4);
    d.insert(d.end(), m.B_Alarm_BorderFlash[0], m.B_Alarm_BorderFlash[0] + 4);
    d.insert(d.end(), m.B_Alarm_GPO[0], m.B_Alarm_GPO[0] + 4);
    d.push_back(m.B_Alarm_SignalType[0]);
    d.insert(d.end(), m.B_Alarm_SignalTypeColor[0], m.B_Alarm_SignalTypeColor[0] + 2);
    return d;
}

// Adds 14 lock bytes, 4 signal times, the single meter byte and 8 motion and black times to the
// common head: 37 + 27 = 64.
Bytes Family15Bytes(const tmodule& m) {
    Bytes d = Head(m);
    d.insert(d.end(), m.B_Alarm_Table, m.B_Alarm_Table + 14);
    d.insert(d.end(), m.B_Alarm_SignalInTime[0], m.B_Alarm_SignalInTime[0] + 4);
    d.push_back(m.B_Alarm_NoAudioSingleMeter[0]);
    d.insert(d.end(), &m.B_Alarm_MotionBlackTime[0][0], &m.B_Alarm_MotionBlackTime[0][0] + 8);
    return d;
}

// Adds the three lock bytes in the order video, close caption, audio, and a closing zero: 37 + 4 =
// 41.
Bytes Type20Bytes(const tmodule& m) {
    Bytes d = Head(m);
    d.insert(d.end(), {m.B_Alarm_LockVideo[0], m.B_Alarm_LockCC[0], m.B_Alarm_LockAudio[0], 0});
    return d;
}

// A form of 21 bytes with an order of its own and no common head. The second time of image 0,
// r[1], appears twice, at bytes 2 and 12, and the first, r[0], at byte 7.
Bytes SubType78Bytes(const tmodule& m) {
    const BYTE* r = m.B_Alarm_ReactionTime[0][0];
    Bytes d = {kAlarmSub,
               m.B_Alarm_SignalInTime[0][0],
               r[1],
               m.B_Alarm_LockVideo[0],
               m.B_Alarm_LockAudio[0],
               m.B_Alarm_NVSwitch[0],
               m.B_Alarm_NoAudioSingleMeter[0],
               r[0],
               0,
               0,
               0,
               m.B_Alarm_NASwitch[0],
               r[1],
               m.B_Alarm_SignalType[0]};
    d.insert(d.end(), m.B_Alarm_FontColor, m.B_Alarm_FontColor + 3);
    d.insert(d.end(), m.B_Alarm_BackGroundColor, m.B_Alarm_BackGroundColor + 3);
    // Both colour indexes share one byte, the first in the upper four bits: 3 and 4 give 0x34.
    d.push_back(static_cast<uint8_t>(m.B_Alarm_SignalTypeColor[0][0] << 4 |
                                     (m.B_Alarm_SignalTypeColor[0][1] & 0x0F)));
    return d;
}

TEST_P(AlarmLayout, ColoursBeforeLocks) {
    const Layout& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Module(c.type, 0x20120101);
    m.B_SubType = static_cast<BYTE>(c.subType);
    // The sub-type is held in two places, the module record and the link's board state at index 1,
    // the module's ID. Both are set so that they agree.
    G_ZOLNet[kLink].m_BoardState[1] = static_cast<BYTE>(c.subType);
    // Bit 0 is image 0, and bits 4 and 8 are both set, so the module switch is on wherever the
    // type keeps it.
    m.B_Alarm_Switch[0] = 0x111;
    m.B_Alarm_SignalTypeColor[0][0] = 3;
    m.B_Alarm_SignalTypeColor[0][1] = 4;
    for (int i = 0; i < 3; ++i) {
        m.B_Alarm_FontColor[i] = static_cast<BYTE>(0x51 + i);
        m.B_Alarm_BackGroundColor[i] = static_cast<BYTE>(0x61 + i);
    }
    // Steps of two give 0x20 to 0x3A, so a lock byte that is moved or has its lowest bit set
    // shows.
    for (int b = 0; b < 14; ++b)
        m.B_Alarm_Table[b] = static_cast<BYTE>(0x20 + 2 * b);
    // Type 17 gets plain on and off values here, the other types a byte pattern that appears
    // nowhere else in the command's lock fields.
    m.B_Alarm_LockVideo[0] = c.type == 17 ? 1 : 0x22;
    m.B_Alarm_LockCC[0] = 0x24;
    m.B_Alarm_LockAudio[0] = c.type == 17 ? 0 : 0x26;
    for (int i = 0; i < 4; ++i)
        m.B_Alarm_SignalInTime[0][i] = static_cast<BYTE>(0x41 + i);
    // Image 7: past the per-output bits of families 15 and 20, so the lock bytes stay as set.
    D_Alarm d(nullptr, kLink, 1, 0, 7, 0);
    Run(d, [&] { guikit::Click(&d, IDOK); });
    // Cleared before the first ASSERT, which would leave the test on failure; TearDown() does not
    // reset this field.
    G_ZOLNet[kLink].m_BoardState[1] = 0;
    const auto alarms = Data(kAlarmSub);
    ASSERT_EQ(alarms.size(), 1u);
    ASSERT_EQ(alarms[0].size(), c.n);
    EXPECT_EQ(alarms[0], c.expected(m));
    // The expected bytes are taken from the record, so a dialog that changed record and command
    // alike would pass the comparison above. These checks against the literal values rule that
    // out.
    EXPECT_EQ(m.B_Alarm_SignalTypeColor[0][0], 3);
    EXPECT_EQ(m.B_Alarm_SignalTypeColor[0][1], 4);
    if (c.type == 15) {
        EXPECT_EQ(m.B_Alarm_Table[13], 0x3A);
    }
    if (c.type == 20) {
        EXPECT_EQ(m.B_Alarm_LockAudio[0], 0x26);
    }
    if (c.type == 17) {
        EXPECT_EQ(m.B_Alarm_LockVideo[0], 1);
        EXPECT_EQ(m.B_Alarm_FontColor[0], 0x51);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, AlarmLayout,
                         ::testing::Values(Layout{"Family15", 15, 0, 0, 64, Family15Bytes},
                                           Layout{"Type20", 20, 0, 0, 41, Type20Bytes},
                                           Layout{"ProductMode3SubType78", 17, 0x78, 3, 21, SubType78Bytes}),
                         [](const ::testing::TestParamInfo<Layout>& i) { return std::string(i.param.name); });

// A family-16 module: the record changes, nothing is sent. Without close caption support the output's
// close caption switch byte becomes 0.
TEST_F(AlarmDialog, RecordOnlyFamiliesAndCloseCaption) {
    tmodule& m = Module(16, 0x20120101);
    m.B_Alarm_Switch[0] = 0x10;
    m.B_CCPresent = 0;
    // All four image bits are on beforehand, so the 0 expected below shows that OK clears the
    // whole byte, not only the bit of image 1.
    m.B_Alarm_CCSwitch[0] = 0x0F;
    D_Alarm d(nullptr, kLink, 1, 0, 1, 0);
    Run(d, [&] {
        guikit::Click(&d, 1627);
        guikit::Click(&d, IDOK);
    });
    // The process switch of image 1 is bit 1: 0x10 | 0x02 = 0x12.
    EXPECT_EQ(m.B_Alarm_Switch[0], 0x12);
    EXPECT_EQ(m.B_Alarm_CCSwitch[0], 0);
    EXPECT_TRUE(AllFrames().empty());
}

// An image past the per-output bytes leaves them and the module switch bit alone.
TEST_F(AlarmDialog, ImageBeyondTheOutputsBytes) {
    tmodule& m = Module(16, 0x20120101);
    m.B_Alarm_Switch[0] = 0x10;
    D_Alarm d(nullptr, kLink, 1, 0, 4, 0);
    Run(d, [&] {
        EXPECT_TRUE(d.IsDlgButtonChecked(1641));
        EXPECT_FALSE(d.IsDlgButtonChecked(1627)); // bit 4 is not the process switch of image 4
        guikit::Click(&d, IDOK);
    });
    // Image 4 has no process bit, and 1 << 4 is the module switch. Storing the unchecked process
    // box at that bit would turn the module off.
    EXPECT_EQ(m.B_Alarm_Switch[0], 0x10);
}

// The standard palette's colours and a click at its right edge (cell 15, not 16 or 17).
TEST_F(AlarmDialog, StandardPalette) {
    tmodule& m = Module(15, 0x20120101);
    m.B_Alarm_Switch[0] = 0x11;
    m.B_Alarm_SignalType[0] = 1;
    D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
    Run(d, [&] {
        guikit::ProcessEvents(20);
        const RECT p = ItemRect(d, 1879);
        // The width is taken with 4 pixels added and split into 16 cells; the sampling below
        // starts 4 pixels in and adds half a cell to hit the middle of cell k.
        const int w = (p.right - p.left + 4) / 16;
        const QImage shot = guikit::Grab(&d);
        for (int k = 1; k < 16; ++k)
            EXPECT_TRUE(Near(guikit::PixelAt(shot, p.left + 4 + k * w + w / 2, (p.top + p.bottom) / 2),
                             D_Alarm::StandardColour(k)))
                << k;
        // The loop compares the screen with StandardColour itself, so it can't notice a wrong
        // table. This ties one entry to a fixed colour.
        EXPECT_TRUE(Near(D_Alarm::StandardColour(9), RGB(255, 0, 0)));
        // Makes the background the target of the next palette click, which is why m_BackIndex
        // changes and m_FontIndex stays 0.
        guikit::Click(&d, 1876);
        ClickAt(d, p.right - 5, (p.top + p.bottom) / 2);
        EXPECT_EQ(d.m_BackIndex, 15);
        EXPECT_EQ(d.m_FontIndex, 0);
        guikit::SaveScreenshot(&d, "alarm_family15");
        guikit::Click(&d, IDOK);
    });
    // The second byte of the pair is the background index.
    EXPECT_EQ(m.B_Alarm_SignalTypeColor[0][1], 15);
}

// Product mode 3: the custom cell, the moved controls, the buttons enabled while their index is 0,
// and the colour dialog.
TEST_F(AlarmDialog, ProductMode3Palette) {
    G_ProductMode = 3;
    tmodule& m = Module(17, 0x20120101);
    m.B_Alarm_SignalType[0] = 1;
    // The background index is 2 and the font index is left at 0, so the two colour buttons open in
    // different states: 2235 enabled, 1832 disabled.
    m.B_Alarm_SignalTypeColor[0][1] = 2;
    {
        D_Alarm plain(nullptr, kLink, 1, 0, 0, 0);
        // `plain` is already built, but product mode 0 is in force when it opens, and that gives
        // the unmoved palette to measure against. The mode goes back to 3 before the second dialog
        // is built.
        G_ProductMode = 0;
        RECT before{};
        Run(plain, [&] {
            before = ItemRect(plain, 1879);
            guikit::Click(&plain, IDCANCEL);
        });
        G_ProductMode = 3;
        D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
        Run(d, [&] {
            const RECT p = ItemRect(d, 1879);
            // The left edge moves 124 to the right and the width shrinks by 114, so the right edge
            // ends up 10 further right.
            EXPECT_EQ(p.left - before.left, 124);
            EXPECT_EQ((before.right - before.left) - (p.right - p.left), 114);
            EXPECT_TRUE(On(d, 2235));
            EXPECT_FALSE(On(d, 1832));
            guikit::ProcessEvents(20);
            // The palette has 11 columns. Colour i is in column i + 2, so index 1 is in column 3
            // and index 8 in column 10, the last.
            const int w = (p.right - p.left) / 11;
            const QImage shot = guikit::Grab(&d);
            for (int i = 1; i <= 8; ++i)
                EXPECT_TRUE(Near(guikit::PixelAt(shot, p.left + (i + 2) * w + w / 2, (p.top + p.bottom) / 2),
                                 D_Alarm::ProductMode3Colour(i)))
                    << i;
            ClickAt(d, p.right - 2, (p.top + p.bottom) / 2); // the last column: index 8
            EXPECT_EQ(d.m_FontIndex, 8);
            EXPECT_FALSE(On(d, 2235));
            ClickAt(d, p.left + 3, (p.top + p.bottom) / 2); // the custom cell
            EXPECT_EQ(d.m_FontIndex, 0);
            EXPECT_TRUE(On(d, 2235));
            {
                // The answer has to be queued before the click, because the click opens the colour
                // dialog and needs its result at once. The block limits the answers to this one
                // click.
                guikit::DialogAnswers answers;
                UserDialogAnswer a;
                a.colour = RGB(10, 20, 30);
                answers.Push(a);
                guikit::Click(&d, 2235);
            }
            EXPECT_EQ(d.m_FontColor[1], 20);
            guikit::SaveScreenshot(&d, "alarm_product_mode3");
            guikit::Click(&d, IDOK);
        });
    }
    // The custom colour is kept as red, green, blue, so 10, 20, 30 puts the blue 30 at index 2.
    EXPECT_EQ(m.B_Alarm_FontColor[2], 30);
}

// Group mode: a family-15, a type-20 and a family-19 member; one alarm command each to the first two;
// the family-15 member's process and video switches for images 0-3; type-20 locks at the dialog's
// image only; Video Black to images 0-3 of output 0 of the family-15 member.
TEST_F(AlarmDialog, GroupMode) {
    tmodule& own = Module(15, 0x20120101, 1);
    // The module switch and image 0 of output 0, from which the dialog opens. OK then has to carry
    // these settings over to the group's members.
    own.B_Alarm_Switch[0] = 0x11;
    own.B_Alarm_NVSwitch[0] = 1;
    tmodule& t20 = Module(20, 0x20120101, 2);
    tmodule& teq = Module(19, 0x20120101, 3);
    // A pattern that no OK would produce, so any write to the family-19 record shows.
    teq.B_Alarm_Switch[0] = 0x1234;
    G_CurGroup.current = 0;
    // The arguments are group, module ID, output and link. The first member is output 1 of the
    // dialog's own module, so its result is looked for at index 1 of the record.
    AppendGroupMember(0, 1, 1, kLink);
    AppendGroupMember(0, 2, 0, kLink);
    AppendGroupMember(0, 3, 0, kLink);
    // Module() prepares only output 0, and this member is output 1.
    own.BoardOptions(1)[kUBLowBits] = 1;
    D_Alarm d(nullptr, kLink, 1, 1, 0, 0);
    Run(d, [&] { guikit::Click(&d, IDOK); });
    // The module bit and the process bits of images 0 to 3: 0x10 | 0x0F = 0x1F. The dialog was
    // opened on image 0 alone.
    EXPECT_EQ(own.B_Alarm_Switch[1], 0x1F);
    EXPECT_EQ(own.B_Alarm_NVSwitch[1], 0x0F);
    EXPECT_EQ(t20.B_Alarm_Switch[0], 0x1F);
    EXPECT_EQ(teq.B_Alarm_Switch[0], 0x1234);
    EXPECT_EQ(Data(kAlarmSub).size(), 2u);
    int videoBlack = 0;
    for (const auto& f : AllFrames())
        if (f.raw.size() == 13) ++videoBlack;
    // One command for each of images 0 to 3 of the family-15 member, and none for the other two
    // members.
    EXPECT_EQ(videoBlack, 4);
}

// Group mode with a member on another link: its own link's record changes and its module gets the
// commands; the record of the same ID on the dialog's link is left alone.
TEST_F(AlarmDialog, GroupModeMemberOnItsOwnLink) {
    tmodule& own = Module(15, 0x20120101, 1);
    own.B_Alarm_Switch[0] = 0x11;
    own.B_Alarm_NVSwitch[0] = 1;
    // Has the same ID as the member but sits on the dialog's link. Its type and pattern differ, so
    // a write that ignores the member's link would be seen here.
    tmodule& here = Module(19, 0x20120101, 2);
    here.B_Alarm_Switch[0] = 0x1234;
    tmodule& there = ModuleOn(other, 15, 0x20120101, 2);
    G_CurGroup.current = 0;
    // The only member is on the other link. The dialog's own module is not in the group, so no
    // alarm command may reach kLink.
    AppendGroupMember(0, 2, 0, kOtherLink);
    D_Alarm d(nullptr, kLink, 1, 1, 0, 0);
    Run(d, [&] { guikit::Click(&d, IDOK); });
    EXPECT_EQ(there.B_Alarm_Switch[0], 0x1F);
    EXPECT_EQ(there.B_Alarm_NVSwitch[0], 0x0F);
    EXPECT_EQ(here.B_Alarm_Switch[0], 0x1234);
    EXPECT_TRUE(Data(kAlarmSub).empty());
    const auto alarms = Data(kAlarmSub, other);
    ASSERT_EQ(alarms.size(), 1u);
    // Byte 1 of the command is the switch byte, the same value as in the member's record.
    EXPECT_EQ(alarms[0][1], 0x1F);
    int videoBlack = 0;
    for (const auto& f : AllFrames(other))
        if (f.raw.size() == 13) ++videoBlack;
    EXPECT_EQ(videoBlack, 4);
}

// Group section C: a ZOL-8000 member gets the switch word with the module bit 8, all eight images'
// video switch and the first two response times of images 0-3; images 4-7 keep theirs.
TEST_F(AlarmDialog, GroupModeZol8000Member) {
    tmodule& own = Module(15, 0x20120101, 1);
    own.B_Alarm_Switch[0] = 0x11; // process and module switches on
    own.B_Alarm_NVSwitch[0] = 1;
    // The second time differs from the default 10 of the first, so the two copied times can be
    // told apart.
    own.B_Alarm_ReactionTime[0][0][1] = 12;
    tmodule& z = Module(17, 0x20120101, 2);
    // 99 marks a time that was not written; images 4 to 7 have to keep it in both the record and
    // the command.
    for (auto& image : z.B_Alarm_ReactionTime[0])
        for (auto& t : image)
            t = 99;
    z.B_Alarm_LockVideo[0] = 0x05;
    G_CurGroup.current = 0;
    AppendGroupMember(0, 2, 0, kLink);
    D_Alarm d(nullptr, kLink, 1, 1, 0, 0);
    Run(d, [&] { guikit::Click(&d, IDOK); });
    // The module switch is read from bit 4 of the family-15 record and stored in bit 8 here, with
    // the process bits of images 0 to 3: 0x100 | 0x0F = 0x10F.
    EXPECT_EQ(z.B_Alarm_Switch[0], 0x10F);
    EXPECT_EQ(z.B_Alarm_NVSwitch[0], 0xFF);
    EXPECT_EQ(z.B_Alarm_LockVideo[0], 0x05) << "the family-17 lock bytes are not written";
    const auto alarms = Data(kAlarmSub);
    ASSERT_EQ(alarms.size(), 1u);
    const auto a = zolemu::DecodeAlarm8000(alarms[0]);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->form, 15u);
    EXPECT_EQ(a->Switch, 0x10F);
    EXPECT_EQ(a->NVSwitch, 0xFF);
    // The first time of image i is at i * 4. Images 0 to 3 get the dialog's 10, and images 4 to 7
    // go out with their old 99.
    for (int i = 0; i < 8; ++i)
        EXPECT_EQ(a->reactiontime[i * 4], i < 4 ? 10 : 99) << "image " << i;
    // The second time is not in this 15-byte form, so only the record can show that it was copied.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(z.B_Alarm_ReactionTime[0][i][1], 12) << "image " << i;
    EXPECT_EQ(z.B_Alarm_ReactionTime[0][4][1], 99);
}

// Type-20 image mode: the lock bytes change at the dialog's image only; the colour pair, then the
// video, close caption and audio lock bytes go out.
TEST_F(AlarmDialog, Type20ImageOkLocksAtItsImage) {
    tmodule& m = Module(20, 0x20120101);
    // The lock bytes start with bits of images other than 2, so a store that replaces the byte
    // instead of changing one bit would lose them.
    m.B_Alarm_LockVideo[0] = 0x01;
    m.B_Alarm_LockCC[0] = 0x01;
    m.B_Alarm_LockAudio[0] = 0x06;
    m.B_Alarm_Switch[0] = 0x14; // the module switch, the process switch of image 2
    m.B_Alarm_NVSwitch[0] = 0x04;
    D_Alarm d(nullptr, kLink, 1, 0, 2, 0);
    Run(d, [&] {
        // The lock box can be used only because the process and video bits of image 2 are set
        // above. If it were disabled, the click would do nothing and the later failures would
        // mislead.
        ASSERT_TRUE(On(d, 1997));
        guikit::Click(&d, 1997); // lock video of image 2
        guikit::Click(&d, IDOK);
    });
    // Bit 2 is added and bit 0 of image 0 is kept: 0x01 | 0x04 = 0x05.
    EXPECT_EQ(m.B_Alarm_LockVideo[0], 0x05);
    EXPECT_EQ(m.B_Alarm_LockCC[0], 0x01) << "the disabled boxes keep the record's bits";
    EXPECT_EQ(m.B_Alarm_LockAudio[0], 0x06);
    const auto alarms = Data(kAlarmSub);
    ASSERT_EQ(alarms.size(), 1u);
    const auto a = zolemu::DecodeAlarm8000(alarms[0]);
    ASSERT_TRUE(a.has_value());
    EXPECT_EQ(a->form, 41u);
    EXPECT_EQ(a->B12[0], m.B_Alarm_SignalTypeColor[0][0]);
    EXPECT_EQ(a->B12[1], m.B_Alarm_SignalTypeColor[0][1]);
    EXPECT_EQ(a->B13[0], 0x05);
    EXPECT_EQ(a->B13[1], 0x01);
    EXPECT_EQ(a->B13[2], 0x06);
    EXPECT_EQ(a->Switch & 0x04, 0x04) << "process bit of image 2";
    EXPECT_EQ(a->NVSwitch & 0x04, 0x04);
}

// Image-mode OK sends one alarm command in the form of the module: its data length N, first match
// winning.
struct Form {
    const char* name;
    int type, subType;
    DWORD bios;
    int productMode;
    // Expected number of data bytes, the command byte included. Only the length is tested here;
    // the content is compared in the AlarmLayout and AlarmDecode suites.
    size_t n;
};

class AlarmForm : public AlarmDialog, public ::testing::WithParamInterface<Form> {};

TEST_P(AlarmForm, OneAlarmCommandOfItsLength) {
    const Form& f = GetParam();
    G_ProductMode = f.productMode;
    tmodule& m = Module(f.type, f.bios);
    m.B_SubType = static_cast<BYTE>(f.subType);
    G_ZOLNet[kLink].m_BoardState[1] = static_cast<BYTE>(f.subType);
    // Sets image 0 and both places where the module switch can be, so one value serves all types
    // and firmware of the table.
    m.B_Alarm_Switch[0] = 0x111;
    D_Alarm d(nullptr, kLink, 1, 0, 0, 0);
    Run(d, [&] { guikit::Click(&d, IDOK); });
    const auto alarms = Data(kAlarmSub);
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].size(), f.n);
    G_ZOLNet[kLink].m_BoardState[1] = 0;
}

// The family-15 rows take the last firmware before each change of form. From 34 bytes on, the
// lengths grow by whole blocks: 3 for signal type and colour pair (37), 14 lock bytes (51), 4
// signal times (55), the single meter byte (56) and 8 motion and black times (64).
INSTANTIATE_TEST_SUITE_P(
    Forms, AlarmForm,
    ::testing::Values(
        Form{"Type20", 20, 0, 0x20120101, 0, 41}, Form{"SubType78", 17, 0x78, 0x20120101, 3, 21},
        Form{"SubType79", 17, 0x79, 0x20120101, 3, 21}, Form{"SubType41", 17, 0x41, 0x20120101, 0, 24},
        Form{"Type17From20090601", 17, 0, 0x20090601, 0, 15}, Form{"Before20051031", 15, 0, 0x20051030, 0, 7},
        Form{"Before20060921", 15, 0, 0x20060920, 0, 34}, Form{"Before20070616", 15, 0, 0x20070615, 0, 37},
        Form{"Before20090301", 15, 0, 0x20090228, 0, 51}, Form{"Before20090715", 15, 0, 0x20090714, 0, 55},
        Form{"Before20090818", 15, 0, 0x20090817, 0, 56}, Form{"From20090818", 15, 0, 0x20090818, 0, 64}),
    [](const ::testing::TestParamInfo<Form>& i) { return std::string(i.param.name); });

} // namespace
} // namespace alarm_dialog_tests
