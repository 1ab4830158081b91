// The TEQ Setting dialog's default layouts: the groups, labels, meters and pool of each layout in its
// current and legacy form, the selection the "Set" button leaves, the pool limit, and screenshots.
#include <string>
#include <vector>

#include "teq_setting_fixture.h"

namespace teq_setting_layouts_tests {
namespace {

using namespace teq_setting_test;

constexpr int kLayoutCombo = 1867, kLayoutSet = 1868;

class TEQSettingLayouts : public TEQSetting {
  public:
    // Layout `layout` (1..5) picked in the combo and set.
    static void SetLayout(D_TEQSetting& d, int layout) {
        guikit::PickRow(&d, kLayoutCombo, layout - 1);
        guikit::Click(&d, kLayoutSet);
        guikit::ProcessEvents(5);
    }
    static std::vector<std::string> Labels(D_TEQSetting& d) {
        std::vector<std::string> out;
        for (int g = 0; g < d.GroupCount(); ++g)
            out.emplace_back(d.Label(g).text);
        return out;
    }
    static std::vector<int> Counts(D_TEQSetting& d) {
        std::vector<int> out;
        for (int g = 0; g < d.GroupCount(); ++g)
            out.push_back(d.MeterCount(g));
        return out;
    }
    // "slot:source:id" of every placed meter of group g.
    static std::string Meters(D_TEQSetting& d, int g) {
        std::string out;
        for (int s = 0; s < 512; ++s)
            if (d.SlotKind(g, s) != 255)
                out += std::to_string(s) + ":" + std::to_string(d.Item(g, s).source) + ":" +
                       std::to_string(d.Item(g, s).MeterID) + " ";
        return out;
    }
};

// The current form: groups of 16, 8, 4, 2 and 1 meters, left and right alternating, IDs from
// sub-ID x 64, the last group closed with the meters it has, the pool renumbered after them.
TEST_F(TEQSettingLayouts, CurrentVariantGroupsAndLabels) {
    struct Case {
        const char* name;
        int inputs, layout;
        std::vector<std::string> labels;
        std::vector<int> counts;
    } cases[] = {
        {"8 inputs, layout 1", 8, 1, {"1~16"}, {16}},
        {"32 inputs, layout 1", 32, 1, {"1~16", "17~32", "33~48", "49~62"}, {16, 16, 16, 16}},
        {"4 inputs, layout 1", 4, 1, {"1~16"}, {8}},
        {"5 inputs, layout 2", 5, 2, {"1~8", "9~16"}, {8, 2}},
        {"3 inputs, layout 3", 3, 3, {"1~4", "5~8"}, {4, 2}},
        {"3 inputs, layout 4", 3, 4, {"1", "2", "3"}, {2, 2, 2}},
        {"2 inputs, layout 5", 2, 5, {"1-L", "1-R", "2-L", "2-R"}, {1, 1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Module().B_TEQInputCount = static_cast<BYTE>(c.inputs);
        Group(1, 0, Levels(3, 64 + 10), 1);
        Open(1, [&](D_TEQSetting& d) {
            d.m_UpToDate = 1;
            SetLayout(d, c.layout);
            EXPECT_EQ(Labels(d), c.labels);
            EXPECT_EQ(Counts(d), c.counts);
            // Every window's header carries the counts: none past the last group.
            for (int g = d.GroupCount(); g < 64; ++g)
                EXPECT_EQ(int(d.Header().MetersPerGroup[g]), 0) << g;
            EXPECT_EQ(d.Header().Byte7, 0x1B);
            EXPECT_EQ(d.m_UpToDate, 0);
            EXPECT_EQ(d.m_LayoutReset, 1);
            const int size = c.layout == 1   ? 16
                             : c.layout == 2 ? 8
                             : c.layout == 3 ? 4
                             : c.layout == 4 ? 2
                                             : 1;
            for (int j = 0; j < 2 * c.inputs; ++j) {
                const teq::tmeter& item = d.Item(j / size, j % size);
                ASSERT_EQ(d.SlotKind(j / size, j % size), 0) << j;
                EXPECT_EQ(item.source, j / 2 + (j & 1 ? 0x20 : 0)) << j;
                EXPECT_EQ(item.MeterID, 64 + j) << j;
                EXPECT_EQ(item.control, 0xC0) << j;
                EXPECT_EQ(int(item.W), 8);
                EXPECT_EQ(int(item.ZVU), 635);
                EXPECT_EQ(item.MPHigh, 230);
                EXPECT_EQ(item.MPLow, 25);
                EXPECT_EQ(item.ReactionCounter, 2);
            }
            for (int g = 0; g < d.GroupCount(); ++g) {
                EXPECT_EQ(d.m_Pitch[g], 8);
                EXPECT_EQ(d.m_GroupHeight[g], 1080 / 4 - 29);
                EXPECT_EQ(d.Label(g).control, 0x8D);
                EXPECT_EQ(d.Label(g).LabelID, g);
                EXPECT_EQ(d.Label(g).BC[2], 255);
            }
            ASSERT_EQ(d.m_FreeCount, 64 - 2 * c.inputs);
            for (int k = 0; k < d.m_FreeCount; ++k)
                EXPECT_EQ(d.FreeItem(k).MeterID, 64 + 2 * c.inputs + k) << k;
            EXPECT_FALSE(Enabled(d, 1886));
            EXPECT_FALSE(Enabled(d, 1880));
            EXPECT_EQ(Enabled(d, 1861), d.GroupCount() > 1);
            EXPECT_EQ(d.GetDlgItem(1862)->GetWindowText(), std::to_string(d.m_FreeCount) + " / 64");
        });
    }
}

// More inputs than the pool holds: placing stops when the pool is empty, and no layout opens a 65th
// group.
TEST_F(TEQSettingLayouts, PlacingStopsWhenThePoolIsEmpty) {
    Module().B_TEQInputCount = 40;
    Group(0, 0, Levels(2, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        SetLayout(d, 5);
        EXPECT_EQ(d.GroupCount(), 64);
        EXPECT_EQ(d.m_FreeCount, 0);
        EXPECT_EQ(Labels(d).back(), "32-R");
        SetLayout(d, 1);
        EXPECT_EQ(Counts(d), (std::vector<int>{16, 16, 16, 16}));
        EXPECT_EQ(d.m_FreeCount, 0);
        EXPECT_FALSE(Enabled(d, 1032));
        EXPECT_FALSE(Enabled(d, 1860));
    });
}

// The legacy form: one group for layouts 1 and 2 (width 4, pitch 8 on an 800-pixel output), a group
// per input or pair, IDs from the sub-ID's input block, and the pool counted down from 63.
TEST_F(TEQSettingLayouts, LegacyVariantSlotsAndWidths) {
    struct Case {
        const char* name;
        int layout, outputWidth;
        std::vector<std::string> labels;
        std::string group0;
        int width, pitch, flags;
    } cases[] = {
        {"layout 1", 1, 1920, {"Layout 1"}, "0:0:128 1:32:129 2:1:130 3:33:131 ", 6, 10, 0x19},
        {"layout 2 at 800", 2, 800, {"Layout 2"}, "0:0:128 2:32:129 4:1:130 6:33:131 ", 4, 8, 0x1B},
        {"layout 2 at 1024", 2, 1024, {"Layout 2"}, "0:0:128 2:32:129 4:1:130 6:33:131 ", 6, 10, 0x1B},
        {"layout 3", 3, 1920, {"1", "2"}, "0:0:128 2:32:129 ", 6, 10, 0x1B},
        {"layout 4", 4, 1920, {"1"}, "0:0:128 1:32:129 3:1:130 4:33:131 ", 6, 10, 0x1B},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Date(kOld);
        Module().B_TEQInputCount = 2;
        Module().B_TEQInNSid[1] = 2;
        Module().B_TEQInNSid[2] = 0xFF;
        Module().B_OutputSize[1] = {c.outputWidth, 768};
        Group(1, 0, Levels(3, 64), 1);
        Open(1, [&](D_TEQSetting& d) {
            SetLayout(d, c.layout);
            EXPECT_EQ(Labels(d), c.labels);
            EXPECT_EQ(Meters(d, 0), c.group0);
            EXPECT_EQ(int(d.Item(0, 0).W), c.width);
            EXPECT_EQ(d.m_Pitch[0], c.pitch);
            EXPECT_EQ(d.m_GroupHeight[0], 768 / 4 - 29);
            EXPECT_EQ(d.Header().Byte7, c.flags);
            EXPECT_EQ(d.Label(0).control, 0x81);
            ASSERT_EQ(d.m_FreeCount, 60);
            // No other sub-ID carries input block 2: the pool stays on board 1, from 63 down.
            for (int k = 0; k < d.m_FreeCount; ++k)
                EXPECT_EQ(d.FreeItem(k).MeterID, 64 + 63 - k) << k;
            EXPECT_EQ(d.GetDlgItem(1830)->GetWindowText(), std::to_string(c.pitch - 4));
            EXPECT_TRUE(Enabled(d, 1886));
            EXPECT_TRUE(Enabled(d, 1032));
        });
    }
}

// The legacy pool renumbering moves to the next sub-ID with the same inputs before item 0 (and 64,
// ...) and, with 16 inputs, before item 32.
TEST_F(TEQSettingLayouts, LegacyPoolRenumberingFollowsTheSearch) {
    Date(kOldest);
    for (const int inputs : {2, 16}) {
        SCOPED_TRACE(inputs);
        TearDown();
        SetUp();
        Date(kOldest);
        Module().B_TEQInputCount = static_cast<BYTE>(inputs);
        Module().B_TEQInNSid[0] = Module().B_TEQInNSid[2] = 5;
        Group(0, 0, Levels(2, 0), 1);
        Open(0, [&](D_TEQSetting& d) {
            ASSERT_EQ(d.m_Capacity, 128);
            SetLayout(d, 1);
            ASSERT_EQ(d.m_FreeCount, 128 - 2 * inputs);
            if (inputs == 2) {
                // The search before item 0 finds sub-ID 2 at once.
                EXPECT_EQ(d.FreeItem(0).MeterID, 2 * 64 + 63);
                EXPECT_EQ(d.FreeItem(63).MeterID, 2 * 64);
                EXPECT_EQ(d.FreeItem(64).MeterID,
                          (2 * 64 + 255) & 0xFF); // no further sub-ID: the count runs on
            } else {
                EXPECT_EQ(d.FreeItem(0).MeterID, 63);
                EXPECT_EQ(d.FreeItem(31).MeterID, 32);
                EXPECT_EQ(d.FreeItem(32).MeterID, 2 * 64 + 63);
            }
        });
    }
}

// Legacy layout 5 fills four meters per group from the whole pool, the IDs board by board of the
// used boards; the groups run over the module's input pairs again and again (8 inputs: pairs 0-3).
TEST_F(TEQSettingLayouts, LegacyLayout5TakesBoardsInTurn) {
    Date(kOldest);
    Module().B_TEQInputCount = 8;
    Module().B_TEQInNSid[0] = Module().B_TEQInNSid[1] = 7;
    Group(0, 0, Levels(2, 0), 1, 0x0A); // boards 1 and 3
    Open(0, [&](D_TEQSetting& d) {
        ASSERT_EQ(d.m_Capacity, 128);
        SetLayout(d, 5);
        ASSERT_EQ(d.GroupCount(), 32);
        EXPECT_EQ(d.m_FreeCount, 0);
        EXPECT_EQ(Meters(d, 0), "0:0:64 1:32:65 3:1:66 4:33:67 ");
        EXPECT_EQ(Meters(d, 5), "0:2:84 1:34:85 3:3:86 4:35:87 ");
        EXPECT_EQ(Meters(d, 9), "0:2:100 1:34:101 3:3:102 4:35:103 ");
        for (int g = 0; g < d.GroupCount(); ++g)
            for (int s = 0; s < 512; ++s) {
                if (d.SlotKind(g, s) == 255) continue;
                EXPECT_LT(d.Item(g, s).source & 0x1F, 8) << g << " " << s;
            }
        EXPECT_EQ(Meters(d, 16), "0:0:192 1:32:193 3:1:194 4:33:195 ");
        EXPECT_EQ(Labels(d)[31], "32");
    });
}

// After every layout "Set" selects meter 0 of group 0, frames it in white and shows input 1, "Left".
TEST_F(TEQSettingLayouts, SetSelectsTheFirstMeter) {
    for (const DWORD date : {kNew, kOld}) {
        SCOPED_TRACE(date);
        TearDown();
        SetUp();
        Date(date);
        Module().B_TEQInputCount = 4;
        Group(0, 0, Levels(3, 5), 2);
        Group(0, 1, Levels(3, 9), 2);
        Open(0, [&](D_TEQSetting& d) {
            guikit::PickRow(&d, 1819, 1);
            for (int layout = 1; layout <= 5; ++layout) {
                SCOPED_TRACE(layout);
                SetLayout(d, layout);
                EXPECT_EQ(d.m_CurGroup, 0);
                EXPECT_EQ(d.m_CurSlot, 0);
                EXPECT_EQ(d.m_GroupCombo.GetCurSel(), 0);
                EXPECT_EQ(d.m_SourceCombo.GetLBText(d.m_SourceCombo.GetCurSel()), "1");
                EXPECT_EQ(d.m_ChannelCombo.GetLBText(d.m_ChannelCombo.GetCurSel()), "Left");
                EXPECT_EQ(CanvasPixel(d, 2, 100), 0xFFFFFFu);
                EXPECT_EQ(CanvasPixel(d, 13, 100), 0xFFFFFFu);
                EXPECT_TRUE(Enabled(d, 1832));
            }
        });
    }
}

TEST_F(TEQSettingLayouts, Screenshots) {
    for (const DWORD date : {kNew, kOld}) {
        TearDown();
        SetUp();
        Date(date);
        Module().B_TEQInputCount = 8;
        Group(0, 0, Levels(3, 5), 1);
        Open(0, [&](D_TEQSetting& d) {
            SetLayout(d, 4);
            guikit::ProcessEvents(20);
            guikit::SaveScreenshot(&d, date == kNew ? "teq_layout4_new" : "teq_layout4_old");
        });
    }
}

} // namespace
} // namespace teq_setting_layouts_tests
