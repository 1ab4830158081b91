// The TEQ Setting dialog's opening: the meter-ID check, the capacity and the free pool by firmware
// class, the slot map with the oldest firmware's gaps, the bounds on counts from the module, and the
// controls the opening offers.
#include <cstdio>

#include "teq_setting_fixture.h"

namespace teq_setting_open_tests {
namespace {

using namespace teq_setting_test;

// Dialog control IDs. kAddGroup and kDeleteGroup are listed in States() beside raw numbers, and
// kMeterText reads the "free / capacity" text of the pool.
constexpr int kMeterText = 1862, kLayoutCombo = 1867, kAddGroup = 1860, kDeleteGroup = 1861;

// Each fixture: windows made, the dialog opened on `sid`, what it must have found.
struct OpeningCase {
    const char* name;
    // Passed to Date() before the windows are made; it picks the firmware class (kNew, kOld or
    // kOldest) whose opening rules the case expects.
    DWORD date;
    int sid;
    // Takes the fixture as an argument because the table is built once, before the loop's TearDown
    // and SetUp; the lambdas capture nothing and work on the state of their own round.
    std::function<void(TEQSetting&)> make;
    std::function<void(D_TEQSetting&)> check;
};

class TEQSettingOpening : public TEQSetting {
  protected:
    void Make(const std::function<void(TEQSetting&)>& make) { make(*this); }
};

// Reads the first `count` slots without looking at their kind. An empty slot can report ID 0,
// which is also a valid meter ID, so use this on slots known to be filled or together with
// Kinds().
std::vector<int> IDs(D_TEQSetting& d, int g, int count) {
    std::vector<int> out;
    for (int s = 0; s < count; ++s)
        out.push_back(d.Item(g, s).MeterID);
    return out;
}

// One letter per slot: E empty (255), L level (0), S kind 1, P phase (3). Another kind gives '?',
// so an unexpected value shows up in the failed comparison instead of passing as a known one.
std::string Kinds(D_TEQSetting& d, int g, int count) {
    std::string out;
    for (int s = 0; s < count; ++s) {
        const BYTE k = d.SlotKind(g, s);
        out += k == 255 ? 'E' : k == 0 ? 'L' : k == 1 ? 'S' : k == 3 ? 'P' : '?';
    }
    return out;
}

TEST_F(TEQSettingOpening, NormalisesWhatTheWindowsHold) {
    const std::vector<OpeningCase> cases = {
        {"meters outside UsedBoard open with count 0", kNew, 1,
         [](TEQSetting& t) {
             // The last argument is the UsedBoard mask. 0x02 is board 1, which owns IDs 64 to 127,
             // so group 0's IDs 0 to 3 lie outside it and group 1's 64 and 65 inside. Only those
             // two leave the pool: 64 - 2 = 62.
             t.Group(1, 0, TEQSetting::Levels(4, 0), 2, 0x02);
             t.Group(1, 1, TEQSetting::Levels(2, 64), 2, 0x02);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.MeterCount(0), 0);
             EXPECT_EQ(d.MeterCount(1), 2);
             EXPECT_EQ(Kinds(d, 0, 1), "E");
             EXPECT_EQ(d.m_FreeCount, 62);
         }},
        {"of two items with one MeterID the first is kept", kNew, 0,
         [](TEQSetting& t) {
             // ID 6 is in both groups. Group 0 comes first and keeps it, group 1 is left with 7
             // alone, and three distinct IDs leave 64 - 3 = 61 free.
             t.Group(0, 0, {{0, 5}, {0, 6}}, 2);
             t.Group(0, 1, {{0, 6}, {0, 7}}, 2);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(IDs(d, 0, 2), (std::vector<int>{5, 6}));
             EXPECT_EQ(d.MeterCount(1), 1);
             EXPECT_EQ(IDs(d, 1, 1), std::vector<int>{7});
             EXPECT_EQ(d.m_FreeCount, 61);
         }},
        {"a dropped item leaves the group's later items their slots", kNew, 0,
         [](TEQSetting& t) {
             // The second item repeats ID 1 and the third has kind 5, which is not accepted; both
             // go. The rest close up into slots 0 to 2, and a window item of kind 2 becomes slot
             // kind 1, hence "LLSE". ID 9 is not counted as used.
             t.Group(0, 0, {{0, 1}, {0, 1}, {5, 9}, {0, 2}, {2, 3}}, 1);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.MeterCount(0), 3);
             EXPECT_EQ(IDs(d, 0, 3), (std::vector<int>{1, 2, 3}));
             EXPECT_EQ(Kinds(d, 0, 4), "LLSE");
             EXPECT_EQ(d.m_FreeCount, 61);
         }},
        {"new firmware: capacity 64, the pool is the sub-ID's board, highest first", kNew, 2,
         [](TEQSetting& t) { t.Group(2, 0, TEQSetting::Levels(4, 128), 1); },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.m_Capacity, 64);
             EXPECT_EQ(d.m_FreeCount, 60);
             // Sub-ID 2's board holds IDs 128 to 191 and the group uses 128 to 131, so the pool
             // runs from 191 at index 0 to 191 - 59 = 132 at index 59.
             EXPECT_EQ(d.FreeItem(0).MeterID, 191);
             EXPECT_EQ(d.FreeItem(59).MeterID, 132);
             EXPECT_EQ(d.FreeItem(0).control, 0x40);
             EXPECT_EQ(d.FreeItem(0).ZVU, 635);
             EXPECT_EQ(d.FreeItem(0).MPHigh, 230);
             EXPECT_EQ(d.FreeItem(0).MPLow, 25);
             EXPECT_EQ(d.FreeItem(0).ReactionCounter, 2);
             EXPECT_EQ(d.GetDlgItemText(kMeterText), "Meter : 60 / 64");
         }},
        {"oldest firmware: sub-IDs sharing the board give 64 x k, the pool from 255 down", kOldest, 0,
         [](TEQSetting& t) {
             BYTE* shared = TEQSetting::Module().B_TEQInNSid;
             // Three sub-IDs with equal entries give 3 x 64 = 192 meters. Four are placed, so 188
             // stay free, and counting down from 255 the last one is 255 - 187 = 68. The meters
             // stand 10 apart at width 6, so no gap opens between them.
             shared[0] = shared[1] = shared[2] = 0;
             t.Group(0, 0, {{0, 0, 100, 6}, {0, 1, 110, 6}, {0, 2, 120, 6}, {0, 3, 130, 6}}, 1);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.m_Capacity, 192);
             EXPECT_EQ(d.m_FreeCount, 188);
             EXPECT_EQ(d.FreeItem(0).MeterID, 255);
             EXPECT_EQ(d.FreeItem(187).MeterID, 68);
             EXPECT_EQ(d.GetDlgItemText(kMeterText), "Meter : 188 / 192");
         }},
        {"old firmware: one board's capacity, the pool from 255 down", kOld, 1,
         [](TEQSetting& t) {
             TEQSetting::Module().B_TEQInNSid[2] = 1;
             t.Group(1, 0, TEQSetting::Levels(2, 200), 1);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.m_Capacity, 64);
             EXPECT_EQ(d.FreeItem(0).MeterID, 255);
             EXPECT_EQ(d.FreeItem(1).MeterID, 254);
             // IDs 255 to 202 fill indexes 0 to 53. The group holds 201 and 200, which the
             // countdown skips, so index 54 is 199.
             EXPECT_EQ(d.FreeItem(54).MeterID, 199);
         }},
        {"oldest firmware: gaps open as empty slots", kOldest, 0,
         [](TEQSetting& t) {
             // At width 6 the slots are 10 apart. The steps between the X values are 10, 20, 10
             // and 22, which open 0, 1, 0 and 2 empty slots: the 2 pixels beyond 20 are enough for
             // a second gap.
             t.Group(0, 0, {{0, 1, 100, 6}, {0, 2, 110, 6}, {0, 3, 130, 6}, {0, 4, 140, 6}, {0, 5, 162, 6}},
                     1);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(Kinds(d, 0, 9), "LLELLEELE");
             EXPECT_EQ(d.Item(0, 3).MeterID, 3);
             EXPECT_EQ(d.Item(0, 7).MeterID, 5);
             // The item of an empty slot reads ID 0, so only SlotKind tells an empty slot from a
             // meter with ID 0.
             EXPECT_EQ(d.Item(0, 2).MeterID, 0);
         }},
        {"oldest firmware: a first meter of width 0 opens no gaps", kOldest, 0,
         [](TEQSetting& t) {
             // The meters are 200 pixels apart, which would open gaps at a normal width; with
             // width 0 in the first meter they stay in neighbouring slots.
             t.Group(0, 0, {{0, 1, 100, 0}, {0, 2, 300, 0}}, 1);
         },
         [](D_TEQSetting& d) { EXPECT_EQ(Kinds(d, 0, 3), "LLE"); }},
        {"oldest firmware: no gap pushes a meter past slot 511", kOldest, 0,
         [](TEQSetting& t) {
             // At 10 pixels a slot, X 20000 asks for far more slots than the 512 of a group. The
             // gap is cut so that the meters still to come fit: the second lands in 510 and the
             // third in 511.
             t.Group(0, 0, {{0, 1, 0, 6}, {0, 2, 20000, 6}, {0, 3, 30000, 6}}, 1);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.SlotKind(0, 0), 0);
             EXPECT_EQ(d.SlotKind(0, 510), 0);
             EXPECT_EQ(d.SlotKind(0, 511), 0);
             EXPECT_EQ(d.Item(0, 510).MeterID, 2);
             EXPECT_EQ(d.Item(0, 511).MeterID, 3);
         }},
        {"a reaction counter of 0 opens as 254", kNew, 0,
         [](TEQSetting& t) {
             // Only the first meter carries an explicit 0. The second keeps the default 2, which
             // shows that the replacement by 254 is made per meter, and control 1833 shows the
             // value of the selected slot 0.
             t.Group(0, 0, {{0, 1, 100, 8, 635, 0, 230, 25, 0}, {0, 2}}, 1);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.Item(0, 0).ReactionCounter, 254);
             EXPECT_EQ(d.Item(0, 1).ReactionCounter, 2);
             EXPECT_EQ(d.GetDlgItemText(1833), "254");
         }},
        {"counts from the module are bounded: 64 groups, 256 items a window", kNew, 0,
         [](TEQSetting& t) {
             CountingMeter& w = t.Group(0, 0, TEQSetting::Levels(3, 0), 1);
             // The counts are overwritten in the finished window's header, while the window itself
             // was made with three meters. The opening has to limit both numbers before it uses
             // them as bounds.
             TEQHeader(w.m_PresetHeader.data()).GroupCount = 300;
             TEQHeader(w.m_PresetHeader.data()).MetersPerGroup[0] = 1000;
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(d.GroupCount(), 64);
             EXPECT_EQ(d.MeterCount(0), 3); // the items beyond the three are zero: one ID 0, taken already
             EXPECT_EQ(d.MeterCount(1), 0);
         }},
        {"a phase pair opens as two phase slots", kNew, 0,
         [](TEQSetting& t) {
             t.Group(0, 0, {{3, 10}, {3, 11}}, 1);
         },
         [](D_TEQSetting& d) {
             EXPECT_EQ(Kinds(d, 0, 3), "PPE");
             // m_NoPhase is 0 as soon as a phase meter exists. Each half of the pair has its own
             // MeterID, so the pair costs two of the 64.
             EXPECT_EQ(d.m_NoPhase, 0);
             EXPECT_EQ(d.m_FreeCount, 62);
         }},
    };
    for (const OpeningCase& c : cases) {
        SCOPED_TRACE(c.name);
        // GoogleTest runs SetUp once per test, not per case, so the loop renews the fixture
        // itself. The date and the windows must be in place before Open, since the dialog reads
        // them as it opens.
        TearDown();
        SetUp();
        Date(c.date);
        Make(c.make);
        Open(c.sid, c.check);
    }
}

// The default-layout combo: "Layout 5" only with more than one output.
TEST_F(TEQSettingOpening, DefaultLayoutsByOutputCount) {
    Group(0, 0, Levels(2, 0), 1);
    for (const int outputs : {1, 2}) {
        Module().B_SubIdCount = static_cast<BYTE>(outputs);
        Open(0, [&](D_TEQSetting& d) {
            // An ASSERT, so that the entries below are not read from a list that came out too
            // short.
            ASSERT_EQ(d.m_LayoutCombo.GetCount(), outputs == 1 ? 4 : 5);
            EXPECT_EQ(d.m_LayoutCombo.GetLBText(0), "Layout 1");
            EXPECT_EQ(d.m_LayoutCombo.GetLBText(3), "Layout 4");
        });
    }
}

// Steps 13 to 20 by firmware class and by the first slot's kind.
TEST_F(TEQSettingOpening, EnablesByFirmwareAndFirstSlot) {
    const std::initializer_list<int> meterControls = {1820, 1831, 1822, 1825, 1630, 1631,
                                                      1821, 1030, 1832, 1833, 1829, 1830};
    {
        SCOPED_TRACE("new firmware, a level meter first");
        // Source 0x23 is the right channel (bit 0x20) of input index 3, which the source combo
        // must show as row 3 and the channel combo as row 1.
        Group(0, 0, {{0, 1, 100, 8, 635, 0x23}, {0, 2}}, 2);
        Group(0, 1, Levels(1, 3), 2);
        Open(0, [&](D_TEQSetting& d) {
            // Two pairs of controls trade places by firmware class: new firmware shows 1828 and
            // 1035, old firmware 1826 and 1034.
            EXPECT_FALSE(Visible(d, 1826));
            EXPECT_TRUE(Visible(d, 1828));
            EXPECT_FALSE(Visible(d, 1034));
            EXPECT_TRUE(Visible(d, 1035));
            // States() gives one digit per listed control, in list order. 1035 is visible here and
            // still disabled, so visibility and state are checked apart.
            EXPECT_EQ(States(d, {1035, 1870, 1886, 1829, 1830}), "00000");
            EXPECT_EQ(States(d, {2041, 2042, 2115, 2116, 2119, 1881, 1549, 1032, 1033}), "111111111");
            EXPECT_EQ(States(d, {kAddGroup, kDeleteGroup}), "11");
            EXPECT_EQ(d.m_GroupCombo.GetCurSel(), 0);
            EXPECT_EQ(d.m_SourceCombo.GetCurSel(), 3);
            EXPECT_EQ(d.m_ChannelCombo.GetCurSel(), 1);
            EXPECT_EQ(d.m_SlotSelected, 1);
            // Filling the controls must not count as an edit: m_UpToDate stays 1 until something
            // changes the layout, as the "Set" button does.
            EXPECT_EQ(d.m_UpToDate, 1);
            EXPECT_EQ(d.m_ModuleTouched, 0);
            EXPECT_EQ(CanvasPixel(d, 2, 100), RGB(255, 255, 255)); // the marker around slot 0
            EXPECT_EQ(CanvasPixel(d, 3, 100), RGB(255, 255, 255));
            EXPECT_EQ(d.GetDlgItemText(1630), "H 230");
            EXPECT_EQ(d.GetDlgItemText(1631), "L 25");
            EXPECT_EQ(d.GetDlgItemText(1030), "OVU 115");
            EXPECT_EQ(d.m_ZeroVUSlider.GetPos(), 365);
            // The sliders run opposite to the values: MPHigh 230 stands at 255 - 230 = 25 and
            // MPLow 25 at 255 - 25 = 230.
            EXPECT_EQ(d.m_HighSlider.GetPos(), 25);
            EXPECT_EQ(d.m_LowSlider.GetPos(), 230);
            for (int id = 2124; id <= 2135; ++id)
                EXPECT_FALSE(Visible(d, id)) << id;
        });
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("old firmware");
        Date(kOld);
        Module().B_SubIdCount = 1;
        Group(0, 0, {{0, 1, 100, 6}, {0, 2, 110, 6}}, 1);
        // Must follow Group(), which makes the window whose header is changed. Bit 0x02 of Byte7
        // opens as the checked box 2167 and m_HideMetersFS 1.
        TEQHeader(G_pTEQMeterWnd[kLink][kID][0][0]->m_PresetHeader.data()).Byte7 = 0x02;
        Open(0, [&](D_TEQSetting& d) {
            EXPECT_FALSE(Visible(d, 1828));
            EXPECT_TRUE(Visible(d, 1826));
            EXPECT_FALSE(Visible(d, 1035));
            EXPECT_TRUE(Visible(d, 1034));
            EXPECT_EQ(States(d, {2041, 2042, 2115, 2116, 2119, 2117, 2118, 2120, 1881, 1549}), "0000000000");
            EXPECT_EQ(States(d, {1829, 1830, 1832, 1833, 2167}), "11111");
            EXPECT_EQ(d.IsDlgButtonChecked(2167), 1u);
            EXPECT_EQ(d.m_HideMetersFS, 1);
            // With a single group there is nothing that may be deleted; the block above has two
            // groups and finds the button enabled.
            EXPECT_EQ(States(d, {kDeleteGroup}), "0");
            EXPECT_TRUE(Visible(d, 2124));
            // The meters at X 100 and 110 give a pitch of 10, and the control shows the pitch less
            // 4.
            EXPECT_EQ(d.GetDlgItemText(1830), "6");
        });
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("a phase meter first");
        // No date is set in this block, so it runs with the one SetUp leaves.
        Group(0, 0, {{3, 10}, {3, 11}}, 1);
        Open(0, [&](D_TEQSetting& d) {
            EXPECT_EQ(States(d, {1818, 1870, 1032, 1033, 1030, 1821, 1829, 1830, 1832}), "000000000");
            EXPECT_EQ(States(d, {1872, 1871, 1833, 1820, 1831, 1822, 1825, 1630, 1631, 1880}), "1111111111");
            // For a phase meter the limits are shown on a scale of 0 to 8: 230 x 8 / 255 = 7.22
            // and 25 x 8 / 255 = 0.78. A level meter shows the same bytes as 230 and 25.
            EXPECT_EQ(d.GetDlgItemText(1630), "H 7.22");
            EXPECT_EQ(d.GetDlgItemText(1631), "L 0.78");
            EXPECT_EQ(States(d, {1035}), "0"); // a phase meter exists
        });
    }
    TearDown();
    SetUp();
    {
        SCOPED_TRACE("an empty first group, no free meters");
        Module().B_SubIdCount = 1;
        // A board mask of 0 leaves no board to take IDs from, so the pool is empty as well as the
        // group.
        CountingMeter& w = Group(0, 0, {}, 1, 0x00);
        (void)w;
        Open(0, [&](D_TEQSetting& d) {
            (void)meterControls;
            EXPECT_EQ(d.m_FreeCount, 0);
            EXPECT_EQ(States(d, {1830, 1829, 1833, 1832, 1032, 1034, kAddGroup}), "0000000");
            // -1 is the combo box's "nothing selected": without a meter in slot 0 there is no
            // group, source or channel to show.
            EXPECT_EQ(d.m_GroupCombo.GetCurSel(), -1);
            EXPECT_EQ(d.m_SourceCombo.GetCurSel(), -1);
            EXPECT_EQ(d.m_SlotSelected, 0);
            EXPECT_EQ(States(d, {1035}), "1");
        });
    }
}

// "Add TEQGroup": not at 64 groups; with exactly 2 free meters only while no phase meter exists.
// "Test Mode" opens as the module's meter setting byte (Module.sys byte 120) holds it.
TEST_F(TEQSettingOpening, TestModeFromTheMeterSettingByte) {
    Group(0, 0, Levels(2, 0), 1);
    for (const BYTE on : {BYTE{1}, BYTE{0}}) {
        SCOPED_TRACE(on);
        Module().B_MeterSetting[0] = on;
        Open(0, [&](D_TEQSetting& d) { EXPECT_EQ(d.IsDlgButtonChecked(1549) != 0, on == 1); });
    }
}

// The pool holds 64, so 62 used leaves 2 free, enough without a phase meter and too few with one;
// 63 leaves 1, too few in either case. With 10 used, 54 are free and only the limit of 64 groups
// can disable the button.
TEST_F(TEQSettingOpening, AddGroupByFreeMetersAndPhase) {
    struct Case {
        int used;
        bool phase;
        int groups;
        bool enabled;
    } cases[] = {{62, false, 1, true},
                 {62, true, 1, false},
                 {63, false, 1, false},
                 {10, false, 64, false},
                 {10, true, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.used) + (c.phase ? " with phase" : "") + " " +
                     std::to_string(c.groups));
        TearDown();
        SetUp();
        // `used` includes the phase pair, so two level meters fewer are made. Their IDs end at 59
        // at most, clear of 62 and 63; a repeated ID would be dropped on opening and change the
        // free count under test.
        std::vector<M> meters = Levels(c.used - (c.phase ? 2 : 0), 0);
        if (c.phase) {
            meters.push_back({3, 62});
            meters.push_back({3, 63});
        }
        // Only group 0's window is made; c.groups is just the group count it reports, which is
        // enough to reach the limit of 64.
        Group(0, 0, meters, c.groups);
        Open(0, [&](D_TEQSetting& d) { EXPECT_EQ(Enabled(d, kAddGroup), c.enabled); });
    }
}

// Without group 0's window the dialog ends with IDCANCEL before it is shown.
TEST_F(TEQSettingOpening, NoGroupZeroWindowCancels) {
    // Group 1 has a window with meters, so the cancel below comes from the lack of group 0's
    // window and not from an empty preset.
    Group(0, 1, Levels(2, 0), 2);
    G_pTEQMeterWnd[kLink][kID][0][0].reset();
    bool shown = false;
    CDialog::SetModalObserver([&](CDialog&) { shown = true; });
    D_TEQSetting d(nullptr, kLink, kID, 0);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    // A sub-ID of 0xFF must end the same way, before the dialog is shown.
    D_TEQSetting outside(nullptr, kLink, kID, 0xFF);
    EXPECT_EQ(outside.DoModal(), IDCANCEL);
    // The observer is static and its lambda refers to the local `shown`, so it has to be removed
    // before the test returns; otherwise the next modal dialog would write to a dead variable.
    CDialog::SetModalObserver(nullptr);
    EXPECT_FALSE(shown);
}

} // namespace
} // namespace teq_setting_open_tests
