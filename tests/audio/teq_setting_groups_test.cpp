// The TEQ Setting dialog's meters and groups: the free pool kept whole through every add, remove,
// Clear and group operation, insertion and removal in a group, deleting and adding groups, and each
// refusal with its message and the data left as it was.
#include <set>

#include "platform/c_number_text.h"
#include "teq_setting_fixture.h"

namespace teq_setting_groups_tests {
namespace {

using namespace teq_setting_test;

constexpr int kAddMeter = 1032, kRemoveMeter = 1033, kAddSecond = 1034, kClear = 1421, kAddGroup = 1860,
              kDeleteGroup = 1861, kGroupCombo = 1819, kCanvas = 1827;
constexpr UINT kExclamation = 0x30, kStop = 0x10;

// A button's command, as its click sends it, also to a disabled button.
void Command(D_TEQSetting& d, int id) {
    d.SendMessage(WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0);
}

class TEQSettingGroups : public TEQSetting {
  public:
    // The meters in slots of the groups in use.
    static int SlotItems(D_TEQSetting& d) {
        int n = 0;
        for (int g = 0; g < d.GroupCount(); ++g)
            for (int s = 0; s < 512; ++s)
                if (d.SlotKind(g, s) != 255) ++n;
        return n;
    }
    static int Counted(D_TEQSetting& d) {
        int n = 0;
        for (int g = 0; g < d.GroupCount(); ++g)
            n += d.MeterCount(g);
        return n;
    }
    static void Select(D_TEQSetting& d, int slot) {
        const RECT f = ItemRect(d, kCanvas);
        const int pitch = d.NewFirmware() ? 16 : d.m_Pitch[d.m_CurGroup];
        ClickAt(d, f.left + pitch * slot + pitch / 2, f.top + 50);
    }
    static std::vector<int> IDs(D_TEQSetting& d, int g) {
        std::vector<int> out;
        for (int s = 0; s < 512; ++s)
            if (d.SlotKind(g, s) != 255) out.push_back(d.Item(g, s).MeterID);
        return out;
    }
    // Everything the handlers may change.
    static std::string Snapshot(D_TEQSetting& d) {
        std::string out(d.m_Header.begin(), d.m_Header.end());
        out.append(d.m_Labels.begin(), d.m_Labels.end());
        out.append(d.m_Meters.begin(), d.m_Meters.end());
        out.append(d.m_SlotKind.begin(), d.m_SlotKind.end());
        out.append(d.m_FreeMeters.begin(), d.m_FreeMeters.end());
        return out + std::to_string(d.m_FreeCount);
    }
};

// After every step of each sequence the slot items and the pool together hold the capacity, and the
// groups' counts equal their slots.
TEST_F(TEQSettingGroups, PoolStaysWholeThroughEveryOperation) {
    struct Sequence {
        const char* name;
        DWORD date;
        std::vector<std::string> steps;
    } sequences[] = {
        {"new firmware",
         kNew,
         {"add", "add", "sel 1", "remove", "group", "add", "add", "sel 0", "add", "delete", "sel 2", "remove",
          "clear", "group", "add", "add", "group", "add", "delete"}},
        {"old firmware",
         kOld,
         {"sel 6", "add", "add", "second", "sel 3", "second", "sel 1", "remove", "group", "sel 0", "add",
          "second", "delete", "clear", "group", "sel 2", "add", "second"}},
    };
    for (const Sequence& q : sequences) {
        SCOPED_TRACE(q.name);
        TearDown();
        SetUp();
        Date(q.date);
        std::vector<M> meters;
        for (int i = 0; i < 4; ++i)
            meters.push_back({0, i, 100 + 10 * i, q.date == kNew ? 8 : 6});
        Group(0, 0, meters, 1);
        Open(0, [&](D_TEQSetting& d) {
            guikit::DialogAnswers answers;
            EXPECT_EQ(SlotItems(d) + d.m_FreeCount, d.m_Capacity);
            for (const std::string& step : q.steps) {
                SCOPED_TRACE(step);
                if (step.rfind("sel ", 0) == 0)
                    Select(d, std::stoi(step.substr(4)));
                else
                    guikit::Click(&d, step == "add"      ? kAddMeter
                                      : step == "remove" ? kRemoveMeter
                                      : step == "second" ? kAddSecond
                                      : step == "clear"  ? kClear
                                      : step == "group"  ? kAddGroup
                                                         : kDeleteGroup);
                EXPECT_EQ(SlotItems(d) + d.m_FreeCount, d.m_Capacity);
                EXPECT_EQ(Counted(d), SlotItems(d));
                std::set<int> ids;
                for (int g = 0; g < d.GroupCount(); ++g)
                    for (const int id : IDs(d, g))
                        EXPECT_TRUE(ids.insert(id).second) << id;
                for (int j = 0; j < d.m_FreeCount; ++j)
                    EXPECT_TRUE(ids.insert(d.FreeItem(j).MeterID).second) << d.FreeItem(j).MeterID;
            }
            EXPECT_EQ(d.GetDlgItemText(1862).find(std::to_string(d.m_FreeCount)) != std::string::npos, true);
        });
    }
}

// New firmware: with the third of five meters selected the new meter goes into slot 3 and is selected;
// removing it closes the gap again.
TEST_F(TEQSettingGroups, NewFirmwareInsertsAfterTheSelectedMeter) {
    Group(0, 0, Levels(5, 0), 1);
    Open(0, [&](D_TEQSetting& d) {
        Select(d, 2);
        guikit::Click(&d, kAddMeter);
        EXPECT_EQ(IDs(d, 0), (std::vector<int>{0, 1, 2, 5, 3, 4}));
        EXPECT_EQ(d.m_CurSlot, 3);
        EXPECT_EQ(d.MeterCount(0), 6);
        EXPECT_EQ(d.Item(0, 3).control, 0x80);
        EXPECT_EQ(d.Item(0, 3).ZVU, 635);
        EXPECT_EQ(d.m_GroupEdited[0], 1);
        EXPECT_EQ(d.m_UpToDate, 0);
        EXPECT_EQ(d.GetDlgItemText(1862), "Meter : 58 / 64");
        EXPECT_EQ(CanvasPixel(d, 16 * 3 + 2, 100), RGB(255, 255, 255)) << "the new meter is marked";
        guikit::Click(&d, kRemoveMeter);
        EXPECT_EQ(IDs(d, 0), (std::vector<int>{0, 1, 2, 3, 4}));
        EXPECT_EQ(d.MeterCount(0), 5);
        EXPECT_EQ(d.m_FreeCount, 59);
        EXPECT_EQ(d.FreeItem(58).MeterID, 5);
        Select(d, 4);
        guikit::Click(&d, kAddMeter); // after the last meter: appended, the selection past it
        EXPECT_EQ(IDs(d, 0), (std::vector<int>{0, 1, 2, 3, 4, 5}));
        EXPECT_EQ(d.m_CurSlot, 6);
    });
}

// Deleting index 2 of five groups moves groups 3 and 4 down with LabelIDs 2 and 3.
TEST_F(TEQSettingGroups, DeletingAGroupMovesTheLaterOnesDown) {
    for (int g = 0; g < 5; ++g)
        Group(0, g, Levels(g + 1, 10 * g), 5);
    Open(0, [&](D_TEQSetting& d) {
        guikit::PickRow(&d, kGroupCombo, 2);
        EXPECT_EQ(d.m_CurGroup, 2);
        guikit::Click(&d, kDeleteGroup);
        EXPECT_EQ(d.GroupCount(), 4);
        ASSERT_EQ(d.m_GroupCombo.GetCount(), 4);
        EXPECT_EQ(d.m_GroupCombo.GetLBText(3), "4");
        EXPECT_EQ(IDs(d, 2), (std::vector<int>{30, 31, 32, 33}));
        EXPECT_EQ(IDs(d, 3), (std::vector<int>{40, 41, 42, 43, 44}));
        EXPECT_EQ(d.Label(2).LabelID, 2);
        EXPECT_EQ(d.Label(3).LabelID, 3);
        EXPECT_EQ(d.MeterCount(4), 0);
        EXPECT_EQ(d.m_CurGroup, 1);
        EXPECT_EQ(d.m_FreeCount, 64 - 15 + 3);
    });
}

// Deleting a group with LabelIDs out of index order: a moved group takes its new index only when no
// other group holds it, else the lowest LabelID free; LabelIDs stay unique.
TEST_F(TEQSettingGroups, DeletingAGroupKeepsLabelIDsUnique) {
    struct Case {
        std::vector<int> labelIDs;
        int deleted;
        std::vector<int> after;
    } cases[] = {{{1, 0, 2}, 1, {1, 0}}, {{1, 0, 2, 3}, 0, {0, 1, 2}}, {{2, 0, 1}, 0, {0, 1}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deleted);
        TearDown();
        SetUp();
        const int n = static_cast<int>(c.labelIDs.size());
        for (int g = 0; g < n; ++g)
            TEQLabel(Group(0, g, Levels(2, 10 * g), n).m_LabelInfo.data()).LabelID =
                static_cast<BYTE>(c.labelIDs[g]);
        Open(0, [&](D_TEQSetting& d) {
            guikit::PickRow(&d, kGroupCombo, c.deleted);
            guikit::Click(&d, kDeleteGroup);
            ASSERT_EQ(d.GroupCount(), n - 1);
            std::vector<int> ids;
            for (int g = 0; g < n - 1; ++g)
                ids.push_back(d.Label(g).LabelID);
            EXPECT_EQ(ids, c.after);
        });
    }
}

// Selecting a group that starts with a phase meter shows that meter's thresholds on the sliders and
// as "H %.2f" / "L %.2f"; a slider step then moves the phase meter's own threshold.
TEST_F(TEQSettingGroups, SelectingAPhaseGroupShowsItsThresholds) {
    Group(0, 0, {{0, 0, 100, 8, 635, 0, 200, 40}, {0, 1, 112, 8, 635, 1, 200, 40}}, 2);
    Group(0, 1, {{3, 10, 100, 8, 635, 2, 160, 51}, {3, 11, 112, 8, 635, 3, 160, 51}}, 2);
    Open(0, [&](D_TEQSetting& d) {
        EXPECT_EQ(d.m_HighSlider.GetPos(), 255 - 200);
        guikit::PickRow(&d, kGroupCombo, 1);
        ASSERT_EQ(d.m_CurGroup, 1);
        EXPECT_EQ(d.m_HighSlider.GetPos(), 255 - 160);
        EXPECT_EQ(d.m_LowSlider.GetPos(), 255 - 51);
        EXPECT_EQ(d.GetDlgItemText(1630), "H 5.02");
        EXPECT_EQ(d.GetDlgItemText(1631), "L 1.60");
        guikit::SaveScreenshot(&d, "teq_phase_group_selected");
        Bar(d, 1822)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        guikit::ProcessEvents(2);
        EXPECT_EQ(d.Item(1, 0).MPHigh, 159);
        EXPECT_EQ(d.Item(0, 0).MPHigh, 200);
    });
}

// Deleting a pending new group: on old firmware Update is on again; new firmware keeps it off as the
// opening set it (its layout and "Latest" are written by OK).
TEST_F(TEQSettingGroups, DeletingAPendingGroupAndUpdate) {
    for (const DWORD date : {kOld, kNew}) {
        SCOPED_TRACE(date);
        TearDown();
        SetUp();
        Date(date);
        Group(0, 0, Levels(2, 0), 1);
        Open(0, [&](D_TEQSetting& d) {
            guikit::Click(&d, kAddGroup);
            ASSERT_EQ(d.m_NewGroupPending, 1);
            guikit::Click(&d, kDeleteGroup);
            EXPECT_EQ(d.m_NewGroupPending, 0);
            EXPECT_EQ(Enabled(d, 1886), date == kOld);
        });
    }
}

// Clear leaves no group and every meter ID of the board in the pool.
TEST_F(TEQSettingGroups, ClearGivesEveryMeterBack) {
    Group(0, 0, Levels(5, 0), 2);
    Group(0, 1, Levels(3, 20), 2);
    Open(0, [&](D_TEQSetting& d) {
        guikit::Click(&d, kClear);
        EXPECT_EQ(d.GroupCount(), 0);
        EXPECT_EQ(d.m_GroupCombo.GetCount(), 0);
        EXPECT_EQ(d.m_FreeCount, 64);
        std::set<int> ids;
        for (int j = 0; j < d.m_FreeCount; ++j) {
            ids.insert(d.FreeItem(j).MeterID);
            EXPECT_EQ(d.FreeItem(j).control & 0x80, 0);
        }
        EXPECT_EQ(ids.size(), 64u);
        EXPECT_EQ(*ids.begin(), 0);
        EXPECT_EQ(*ids.rbegin(), 63);
        EXPECT_EQ(d.GetDlgItemText(1862), "64 / 64");
    });
}

// Clear on either side of 0x20080630: a phase meter in two slots gives back its two IDs once each; a
// phase item whose partner reads as a level meter holds one slot and gives back its own, with no copy
// of an ID the pool holds. The pool never passes the capacity and holds no ID twice.
TEST_F(TEQSettingGroups, ClearOfAPhaseSlotByDate) {
    for (const DWORD date : {0x20080629u, 0x20080630u, 0x20080701u}) {
        for (const bool lone : {false, true}) {
            SCOPED_TRACE(CFormat("%08X%s", date, lone ? " lone" : ""));
            TearDown();
            SetUp();
            Date(date);
            Group(0, 0, Levels(2, 0), 2);
            Group(0, 1, {{3, 10}, {lone ? 0 : 3, 11}}, 2);
            Open(0, [&](D_TEQSetting& d) {
                ASSERT_EQ(d.SlotKind(1, 0), 3);
                ASSERT_EQ(d.SlotKind(1, 1), lone ? 0 : 3);
                const int before = d.m_FreeCount;
                guikit::Click(&d, kClear);
                EXPECT_EQ(d.m_FreeCount - before, 2 + 2);
                EXPECT_EQ(d.m_FreeCount, d.m_Capacity);
                std::set<int> ids;
                for (int j = 0; j < d.m_FreeCount; ++j)
                    EXPECT_TRUE(ids.insert(d.FreeItem(j).MeterID).second)
                        << "ID " << int(d.FreeItem(j).MeterID);
                EXPECT_EQ(d.GetDlgItemText(1862), "64 / 64");
            });
        }
    }
}

// A new group: the label and the lowest LabelID free; a second one is refused until it has a meter.
TEST_F(TEQSettingGroups, AddingGroups) {
    CountingMeter& w = Group(0, 0, Levels(2, 0), 1);
    TEQLabel(w.m_LabelInfo.data()).LabelID = 1;
    Module().B_OutputSize[0] = {1920, 1080};
    Open(0, [&](D_TEQSetting& d) {
        guikit::DialogAnswers answers;
        guikit::Click(&d, kAddGroup);
        EXPECT_EQ(d.GroupCount(), 2);
        EXPECT_EQ(d.m_CurGroup, 1);
        const teq::tlabel& label = d.Label(1);
        EXPECT_EQ(label.control, 0x8C);
        EXPECT_EQ(label.LabelID, 0) << "the lowest LabelID no group uses";
        EXPECT_STREQ(label.text, "2");
        EXPECT_EQ(label.FC[0], 255);
        EXPECT_EQ(label.BC[2], 255);
        EXPECT_EQ(d.m_Pitch[1], 10);
        EXPECT_EQ(d.m_GroupHeight[1], 1080 / 4 - 29);
        EXPECT_EQ(d.m_NewGroupPending, 1);
        EXPECT_EQ(d.m_LayoutReset, 1);
        EXPECT_EQ(d.m_GroupCombo.GetLBText(1), "2");
        EXPECT_EQ(d.IsDlgButtonChecked(2122), 1u);
        guikit::Click(&d, kAddGroup);
        ASSERT_EQ(answers.Asked().size(), 1u);
        EXPECT_EQ(answers.Asked()[0].text, "TEQ Group 2 is empty, Cannot add new TEQ Group!!");
        EXPECT_EQ(d.GroupCount(), 2);
        guikit::Click(&d, kAddMeter);
        EXPECT_EQ(d.MeterCount(1), 1);
        EXPECT_EQ(d.m_NewGroupPending, 0);
        guikit::Click(&d, kAddGroup);
        EXPECT_EQ(d.GroupCount(), 3);
        EXPECT_EQ(d.Label(2).LabelID, 2);
        guikit::SaveScreenshot(&d, "teq_setting_groups_added");
    });
}

// With 2 free meters "Add TEQGroup" is enabled only while no phase meter exists.
TEST_F(TEQSettingGroups, TwoFreeMetersAndAPhaseMeter) {
    for (const bool phase : {false, true}) {
        SCOPED_TRACE(phase);
        TearDown();
        SetUp();
        Group(0, 0, Levels(59, 0), 2);
        Group(0, 1, phase ? std::vector<M>{{3, 60}, {3, 61}} : Levels(2, 60), 2);
        Open(0, [&](D_TEQSetting& d) {
            EXPECT_EQ(d.m_FreeCount, 3);
            guikit::Click(&d, kAddMeter);
            EXPECT_EQ(d.m_FreeCount, 2);
            guikit::PickRow(&d, kGroupCombo, 0);
            EXPECT_EQ(Enabled(d, kAddGroup), !phase);
        });
    }
}

// Old firmware: adding at a slot that holds a phase meter leaves the slot as it is.
TEST_F(TEQSettingGroups, OldFirmwareAddKeepsAPhaseSlot) {
    Date(kOld);
    Group(0, 0, {{0, 1, 100, 6}, {3, 2, 110, 6}, {3, 3, 120, 6}}, 1);
    Open(0, [&](D_TEQSetting& d) {
        Select(d, 1);
        const int free = d.m_FreeCount;
        guikit::Click(&d, kAddMeter);
        EXPECT_EQ(d.SlotKind(0, 1), 3);
        EXPECT_EQ(d.Item(0, 1).MeterID, 2);
        EXPECT_EQ(d.m_FreeCount, free);
        EXPECT_EQ(d.MeterCount(0), 3);
    });
}

// Every refusal: its text, caption and icon, and nothing changed.
TEST_F(TEQSettingGroups, RefusalsLeaveTheDataAsItWas) {
    struct Refusal {
        int sid;
        const char* text;
        const char* caption;
        UINT icon;
        DWORD date;
        std::function<void(TEQSetting&)> make;
        std::function<void(D_TEQSetting&)> act;
    };
    const std::vector<Refusal> refusals = {
        {0, "Can't Add Meter (Max = 255).", "Warning", kExclamation, kOld,
         [](TEQSetting& t) {
             std::vector<M> meters;
             for (int i = 0; i < 255; ++i)
                 meters.push_back({0, i, 10 * i, 6});
             t.Group(0, 0, meters, 1);
         },
         [](D_TEQSetting& d) { Command(d, kAddMeter); }},
        {1, "Can't Add Meter (Max = 64).", "Warning", kExclamation, kNew,
         [](TEQSetting& t) { t.Group(1, 0, TEQSetting::Levels(64, 64), 1); },
         [](D_TEQSetting& d) { Command(d, kAddMeter); }},
        {0, "Calculates all meters position, finally meter position surpasses the monitor boundary!! ",
         "Error", kStop, kOld,
         [](TEQSetting& t) {
             TEQSetting::Module().B_OutputSize[0] = {80, 480};
             std::vector<M> meters;
             for (int i = 0; i < 10; ++i)
                 meters.push_back({0, i, 10 * i, 6});
             t.Group(0, 0, meters, 1);
         },
         [](D_TEQSetting& d) {
             TEQSettingGroups::Select(d, 10);
             guikit::Click(&d, kAddMeter);
         }},
        {0, "TEQ window surpasses the monitor boundary!! ", "Error", kStop, kNew,
         [](TEQSetting& t) {
             TEQSetting::Module().B_OutputSize[0] = {64, 480};
             CountingMeter& w = t.Group(0, 0, TEQSetting::Levels(3, 0), 1);
             TEQLabel(w.m_LabelInfo.data()).control = 0x8C;
         },
         [](D_TEQSetting& d) { guikit::Click(&d, kAddMeter); }},
        {0, "TEQ Group cannot empty!! ", "WARNING", kExclamation, kNew,
         [](TEQSetting& t) { t.Group(0, 0, TEQSetting::Levels(1, 0), 1); },
         [](D_TEQSetting& d) { guikit::Click(&d, kRemoveMeter); }},
        {0, "Cannot add TEQ Group!! ", "WARNING", kExclamation, kNew,
         [](TEQSetting& t) {
             for (int g = 0; g < 64; ++g)
                 t.Group(0, g, {{0, g % 64}}, 64, 0x0F);
         },
         [](D_TEQSetting& d) { Command(d, kAddGroup); }},
        {0, "TEQ Group 2 is empty, Cannot add new TEQ Group!!", "WARNING", kExclamation, kNew,
         [](TEQSetting& t) {
             t.Group(0, 0, TEQSetting::Levels(2, 0), 3);
             t.Group(0, 1, {}, 3);
             t.Group(0, 2, TEQSetting::Levels(2, 10), 3);
         },
         [](D_TEQSetting& d) { guikit::Click(&d, kAddGroup); }},
    };
    for (const Refusal& r : refusals) {
        SCOPED_TRACE(r.text);
        TearDown();
        SetUp();
        Date(r.date);
        r.make(*this);
        Open(r.sid, [&](D_TEQSetting& d) {
            guikit::DialogAnswers answers;
            const std::string before = Snapshot(d);
            r.act(d);
            ASSERT_EQ(answers.Asked().size(), 1u);
            EXPECT_EQ(answers.Asked()[0].text, r.text);
            EXPECT_EQ(answers.Asked()[0].caption, r.caption);
            EXPECT_EQ(answers.Asked()[0].flags & 0xF0u, r.icon);
            EXPECT_EQ(Snapshot(d) == before, true);
        });
    }
}

} // namespace
} // namespace teq_setting_groups_tests
