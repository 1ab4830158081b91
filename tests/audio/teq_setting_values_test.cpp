// The TEQ Setting dialog's value controls: the 0 VU and threshold sliders with their limits, texts and
// copies, the reaction counter, the meter width with its refusal, the canvas scroll and the input
// source.
#include "teq_setting_fixture.h"

namespace teq_setting_values_tests {
namespace {

using namespace teq_setting_test;

class TEQSettingValues : public TEQSetting {
  protected:
    static void Move(D_TEQSetting& d, int id, int pos) {
        Bar(d, id)->setSliderPosition(pos);
        guikit::ProcessEvents(2);
    }
    static void Step(D_TEQSetting& d, int id, QAbstractSlider::SliderAction action) {
        Bar(d, id)->triggerAction(action);
        guikit::ProcessEvents(2);
    }
};

// 0 VU between 100 and 600: above 600 back to 600 (ZVU 400), below 100 back to 100 (ZVU 900); the zones
// of the current meter follow.
TEST_F(TEQSettingValues, ZeroVUSliderKeepsItsLimits) {
    Group(0, 0, Levels(3, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        Move(d, 1821, 700);
        EXPECT_EQ(d.m_ZeroVUSlider.GetPos(), 600);
        EXPECT_EQ(d.Item(0, 0).ZVU, 400);
        EXPECT_EQ(d.GetDlgItemText(1030), "0VU:72");
        EXPECT_EQ(d.m_UpToDate, 0);
        // h = (210 - 84) / 2 = 63.
        EXPECT_EQ(CanvasPixel(d, 6, 62), RGB(255, 0, 0));
        EXPECT_EQ(CanvasPixel(d, 6, 63), RGB(255, 255, 0));
        EXPECT_EQ(CanvasPixel(d, 2, 100), RGB(255, 255, 255)) << "the marker stays";
        EXPECT_EQ(CanvasPixel(d, 16 + 6, 38), RGB(255, 255, 0)) << "slot 1 keeps ZVU 635";
        Move(d, 1821, 50);
        EXPECT_EQ(d.m_ZeroVUSlider.GetPos(), 100);
        EXPECT_EQ(d.Item(0, 0).ZVU, 900);
        EXPECT_EQ(d.GetDlgItemText(1030), "0VU:163");
        EXPECT_EQ(d.Item(0, 1).ZVU, 635);
    });
}

// A high threshold set to the low one stores low + 1, a low one set to the high one high - 1.
TEST_F(TEQSettingValues, ThresholdsStayApart) {
    Group(0, 0, Levels(2, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        Move(d, 1822, 255 - 100);
        EXPECT_EQ(d.Item(0, 0).MPHigh, 100);
        EXPECT_EQ(d.GetDlgItemText(1630), "H:100");
        Move(d, 1825, 255 - 100);
        EXPECT_EQ(d.Item(0, 0).MPLow, 99);
        EXPECT_EQ(d.m_LowSlider.GetPos(), 156);
        EXPECT_EQ(d.GetDlgItemText(1631), "L:99");
        Move(d, 1822, 255 - 99);
        EXPECT_EQ(d.Item(0, 0).MPHigh, 100);
        EXPECT_EQ(d.m_HighSlider.GetPos(), 155);
        EXPECT_EQ(d.Item(0, 1).MPHigh, 230);
        EXPECT_EQ(d.m_UpToDate, 0);
    });
}

// A phase group shows its thresholds as threshold x 8 / 255 with two decimals.
TEST_F(TEQSettingValues, PhaseGroupThresholdTexts) {
    Group(0, 0, {{3, 10}, {3, 11}}, 1);
    Open(0, [&](D_TEQSetting& d) {
        Move(d, 1822, 255 - 200);
        EXPECT_EQ(d.GetDlgItemText(1630), "H 6.27");
        Move(d, 1825, 255 - 60);
        EXPECT_EQ(d.GetDlgItemText(1631), "L 1.88");
    });
}

// The copies: with both "Audio Alarm" boxes checked the all-groups copy wins; the current group's copy
// alone stays in the group; without either only the current item changes.
TEST_F(TEQSettingValues, AlarmCopiesByTheTwoBoxes) {
    struct Case {
        bool all, current;
        int group0, group1; // items of group 0 and 1 that took the new values
    } cases[] = {{true, true, 3, 2}, {false, true, 3, 0}, {true, false, 3, 2}, {false, false, 1, 0}};
    Group(0, 0, Levels(3, 0), 2);
    Group(0, 1, Levels(2, 10), 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.all) + std::to_string(c.current));
        Open(0, [&](D_TEQSetting& d) {
            d.CheckDlgButton(1871, c.all ? BST_CHECKED : BST_UNCHECKED);
            d.CheckDlgButton(1872, c.current ? BST_CHECKED : BST_UNCHECKED);
            Step(d, 1832, QAbstractSlider::SliderPageStepAdd);
            Move(d, 1822, 255 - 150);
            Move(d, 1821, 300);
            int taken[2] = {};
            for (int g = 0; g < 2; ++g)
                for (int s = 0; s < 3; ++s) {
                    const teq::tmeter& m = d.Item(g, s);
                    if (m.ReactionCounter == 6 && m.MPHigh == 150 && m.ZVU == 700) ++taken[g];
                }
            EXPECT_EQ(taken[0], c.group0);
            EXPECT_EQ(taken[1], c.group1);
            EXPECT_EQ(d.GetDlgItemText(1833), "6");
        });
    }
}

// Oldest firmware with meters in slots 0, 3 and 4: the threshold copies of "Audio Alarm" reach the
// three meters and leave the empty slots between them alone.
TEST_F(TEQSettingValues, ThresholdCopiesPassOverEmptySlots) {
    Date(kOldest);
    Group(0, 0, {{0, 1, 100, 6}, {0, 2, 122, 6}, {0, 3, 132, 6}}, 1);
    Open(0, [&](D_TEQSetting& d) {
        ASSERT_EQ(d.SlotKind(0, 1), 255);
        ASSERT_EQ(d.SlotKind(0, 2), 255);
        ASSERT_EQ(d.SlotKind(0, 3), 0);
        ASSERT_EQ(d.SlotKind(0, 4), 0);
        const BYTE emptyHigh = d.Item(0, 1).MPHigh, emptyLow = d.Item(0, 2).MPLow;
        d.CheckDlgButton(1872, BST_CHECKED);
        Move(d, 1822, 255 - 150);
        Move(d, 1825, 255 - 40);
        for (int s : {0, 3, 4}) {
            EXPECT_EQ(d.Item(0, s).MPHigh, 150) << "slot " << s;
            EXPECT_EQ(d.Item(0, s).MPLow, 40) << "slot " << s;
        }
        EXPECT_EQ(d.Item(0, 1).MPHigh, emptyHigh);
        EXPECT_EQ(d.Item(0, 2).MPLow, emptyLow);
    });
}

// The reaction counter moves by 1 and 4 within 1 to 254.
TEST_F(TEQSettingValues, ReactionCounterSteps) {
    Group(0, 0, {{0, 1, 100, 8, 635, 0, 230, 25, 252}}, 1);
    Open(0, [&](D_TEQSetting& d) {
        Step(d, 1832, QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(d.Item(0, 0).ReactionCounter, 253);
        Step(d, 1832, QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(d.Item(0, 0).ReactionCounter, 254);
        EXPECT_EQ(d.GetDlgItemText(1833), "254");
        Move(d, 1832, 1);
        EXPECT_EQ(d.Item(0, 0).ReactionCounter, 1);
    });
}

// Old firmware: a width that makes the group wider than the output is refused with its message and the
// old width comes back; a width that fits takes the pitch, for every group with "Width" checked.
TEST_F(TEQSettingValues, WidthWiderThanTheOutputIsRefused) {
    Date(kOld);
    Module().B_OutputSize[0] = {200, 480};
    std::vector<M> meters;
    for (int i = 0; i < 20; ++i)
        meters.push_back({0, i, 100 + 10 * i, 6});
    Group(0, 0, meters, 2);
    Group(0, 1, {{0, 40, 100, 6}}, 2);
    Open(0, [&](D_TEQSetting& d) {
        guikit::DialogAnswers answers;
        Move(d, 1829, 8); // pitch 12: 20 x 10 = 200, rounded (200 + 8) / 16 x 16 = 208 > 200
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "TEQ Group Width surpasses Resolution Width!! ");
        EXPECT_EQ(answers.Asked()[0].caption, "Error");
        EXPECT_EQ(answers.Asked()[0].flags & 0xF0u, MB_ICONHAND);
        EXPECT_EQ(d.m_Pitch[0], 10);
        EXPECT_EQ(d.m_WidthScroll.GetScrollPos(), 6);
        EXPECT_EQ(d.m_GroupResized[0], 0);
        Module().B_OutputSize[0] = {400, 480};
        d.CheckDlgButton(1870, BST_CHECKED);
        Move(d, 1829, 9); // even values only
        EXPECT_EQ(d.m_Pitch[0], 12);
        EXPECT_EQ(d.m_Pitch[1], 12);
        EXPECT_EQ(d.GetDlgItemText(1830), "8");
        EXPECT_EQ(d.m_GroupResized[0], 1);
        EXPECT_EQ(CanvasPixel(d, 12 + 1, 100), RGB(0, 255, 0)) << "slot 1 at the new pitch";
        EXPECT_EQ(CanvasPixel(d, 24, 100), RGB(128, 128, 128));
        EXPECT_EQ(answers.Asked().size(), 1u);
    });
}

// The canvas thumb stops at multiples of 16, lines move 16 and pages 32; scrolling alone leaves the
// layout to be applied.
TEST_F(TEQSettingValues, CanvasScrollSteps) {
    Group(0, 0, Levels(40, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        EXPECT_EQ(d.m_UpToDate, 1);
        Move(d, 1818, 37);
        EXPECT_EQ(d.m_ScrollPos, 32);
        EXPECT_EQ(d.m_CanvasScroll.GetScrollPos(), 32);
        EXPECT_EQ(d.m_UpToDate, 0);
        Step(d, 1818, QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(d.m_ScrollPos, 48);
        Step(d, 1818, QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(d.m_ScrollPos, 80);
        Move(d, 1818, 499);
        EXPECT_EQ(d.m_ScrollPos, 496);
        // At 32 the canvas shows from meter (32 / 16) x 6 = 12 on: its bar, then the legend.
        Move(d, 1818, 32);
        guikit::ProcessEvents(10);
        const QImage shot = guikit::Grab(&d);
        const RECT f = ItemRect(d, 1827);
        EXPECT_EQ(guikit::PixelAt(shot, f.left + 13, f.top + 100) & 0xFFFFFF, RGB(0, 255, 0));
        EXPECT_EQ(guikit::PixelAt(shot, f.left + 14, f.top + 100) & 0xFFFFFF, RGB(10, 20, 30));
        EXPECT_EQ(d.Item(0, 12).MeterID, 12);
    });
}

// The input source sets bits 0-4 of a level meter's source, keeping bits 5-7; with per-bank
// ballistics the list is refreshed: with every input above 16 it takes its normal form.
TEST_F(TEQSettingValues, InputSourceKeepsTheChannelBits) {
    Module().B_TEQInputCount = 32;
    Module().B_TEQBankMode = 1;
    Group(0, 0, {{0, 1, 100, 8, 635, 0xA2}, {0, 2, 112, 8, 635, 0x13}}, 1);
    Open(0, [&](D_TEQSetting& d) {
        EXPECT_EQ(d.m_SourceCombo.GetCount(), 32);
        EXPECT_EQ(d.m_MixedInputs, 1);
        EXPECT_EQ(d.m_PPMSplit, 1);
        EXPECT_EQ(d.m_BallisticsCombo.GetLBText(0), "PPM-L");
        guikit::PickRow(&d, 1820, 20);
        EXPECT_EQ(d.Item(0, 0).source, 0xA0 | 20);
        EXPECT_EQ(d.m_UpToDate, 0);
        EXPECT_EQ(d.m_PPMSplit, 0);
        ASSERT_EQ(d.m_BallisticsCombo.GetCount(), 3);
        EXPECT_EQ(d.m_BallisticsCombo.GetLBText(2), "EBU-D");
    });
}

// The ballistics list of new firmware by Options bits 2-3.
TEST_F(TEQSettingValues, BallisticsListFollowsTheHeader) {
    const struct {
        BYTE options;
        int selection;
    } cases[] = {{0x04, 0}, {0x00, 1}, {0x08, 2}, {0x0C, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        CountingMeter& w = Group(0, 0, Levels(1, 0), 1);
        TEQHeader(w.m_PresetHeader.data()).Options = c.options;
        Open(0, [&](D_TEQSetting& d) {
            EXPECT_EQ(d.m_BallisticsCombo.GetCount(), 3);
            EXPECT_EQ(d.m_BallisticsCombo.GetCurSel(), c.selection);
            EXPECT_EQ(d.m_Ballistics, c.selection);
        });
    }
}

} // namespace
} // namespace teq_setting_values_tests
