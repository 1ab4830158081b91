// TEQ-8000 presets: the analog meter windows of the output follow the preset's label items.
#include "preset_fixture.h"

namespace preset_test::preset_teq8000_tests {
namespace {

// Applies a TEQ-8000 preset from the global work area to one output and checks which meter windows
// are created, moved, shown or destroyed and what data they receive. Preset fills the header,
// label and meter tables, Apply runs the code under test, and results are read from the window
// table, the output mode and the log of the fake main window. Preset has to come before Apply,
// because the two meet in the same global tables. Windows outlive an Apply, so a second one in a
// test starts from the windows of the first.
class TEQ8000Preset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        Module(19, 0);
        // To begin with, each sub-ID answers for itself, so Apply(sid) works on output sid until a
        // test changes this table.
        for (int s = 0; s < kOutputs; ++s)
            M().B_TEQInNSid[s] = static_cast<BYTE>(s);
        SetDates(0x20090101, 0);
        G_pControlWndServices = &wnd;
    }
    // A preset of windows with the given meter item counts; item j carries ID j in its second byte.
    static void Preset(const std::vector<int>& counts, BYTE labelControl = 0x80, BYTE meterControl = 0x80) {
        // Without this, a shorter preset would leave labels, counts and items of the earlier one
        // in the work area.
        ClearPresetWorkAreas();
        BYTE* h = G_PresetTEQ8000.header;
        PutBE(h, kTEQHeaderSize);
        h[6] = 16;
        PutBE(h + 9, static_cast<int>(counts.size()));
        int items = 0;
        // The word at byte 13 + 2k is the item count of window k: counts {2, 3} put 2 at byte 13
        // and 3 at byte 15. The list must not be longer than the label table.
        for (size_t k = 0; k < counts.size(); ++k) {
            PutBE(h + 13 + 2 * k, counts[k]);
            G_PresetTEQ8000.label[k][0] = labelControl;
            G_PresetTEQ8000.label[k][1] = static_cast<BYTE>(k);
            items += counts[k];
        }
        // Meter items form one flat list without window numbers; the counts alone tell which
        // window owns an item. Writing stops at kTEQMaxMeters even when the counts add up to more.
        for (int j = 0; j < items && j < kTEQMaxMeters; ++j) {
            G_PresetTEQ8000.meter[j][0] = meterControl;
            G_PresetTEQ8000.meter[j][1] = static_cast<BYTE>(j);
        }
    }
    static void Apply(int sid = 0) { UpdataLoadIDImageData_TEQ8000(kLink, kId, sid); }
    static AnalogMeterWindow* W(int sid, int k) { return G_pTEQMeterWnd[kLink][kId][sid][k].get(); }
    // The meter IDs handed to window k.
    static std::vector<int> MeterIDs(int sid, int k) {
        std::vector<int> ids;
        const auto& info = W(sid, k)->m_MeterInfo;
        // A control byte of 0 ends the list, so an item left over from an earlier preset would
        // show up as an extra ID. Window k must exist, as W can return null.
        for (int j = 0; j < kTEQMaxMeters && info[j * kTEQMeterSize] != 0; ++j)
            ids.push_back(info[j * kTEQMeterSize + 1]);
        return ids;
    }
    // Must stay above wnd: members are constructed in the order of their declaration, and wnd is
    // built on log.
    HostLog log;
    FakeControlWnd wnd{log};
};

TEST_F(TEQ8000Preset, WindowsCreatedMovedAndDestroyed) {
    Preset({1, 1, 1});
    Apply(1);
    // The numbers after "create" are link, ID, sub-ID and window. A window is created, initialised
    // and shown before the next one is begun.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"create 3/5/1/0", "init 0", "show 0", "create 3/5/1/1", "init 1",
                                        "show 1", "create 3/5/1/2", "init 2", "show 2"}));
    EXPECT_EQ(M().B_OutputMode[1], 13);
    EXPECT_EQ(M().B_DVISwitch, 3);

    // Five after three: the three are hidden and moved, two are created.
    log.events.clear();
    Preset({1, 1, 1, 1, 1});
    Apply(1);
    // All the old windows are hidden before the first one moves, and a window that is reused gets
    // no second init.
    EXPECT_EQ(log.events,
              (std::vector<std::string>{"hide 0", "hide 1", "hide 2", "move 0", "show 0", "move 1", "show 1",
                                        "move 2", "show 2", "create 3/5/1/3", "init 3", "show 3",
                                        "create 3/5/1/4", "init 4", "show 4"}));

    // Three after five: windows 3 and 4 are destroyed and their entries null.
    log.events.clear();
    Preset({1, 1, 1});
    Apply(1);
    // Surplus windows go after the hiding and before the first move, with destroy ahead of delete
    // for both.
    EXPECT_EQ(log.events, (std::vector<std::string>{"hide 0", "hide 1", "hide 2", "destroy 3", "delete 3",
                                                    "destroy 4", "delete 4", "move 0", "show 0", "move 1",
                                                    "show 1", "move 2", "show 2"}));
    EXPECT_EQ(W(1, 3), nullptr);
    EXPECT_EQ(W(1, 4), nullptr);
    EXPECT_NE(W(1, 2), nullptr);
}

TEST_F(TEQ8000Preset, MeterItemsHandedOutInTurn) {
    Preset({2, 3});
    Apply();
    // The counts 2 and 3 cut the flat list: IDs 0 and 1 go to window 0, IDs 2 to 4 to window 1,
    // where they start again at slot 0.
    EXPECT_EQ(MeterIDs(0, 0), (std::vector<int>{0, 1}));
    EXPECT_EQ(MeterIDs(0, 1), (std::vector<int>{2, 3, 4}));
    EXPECT_EQ(W(0, 1)->m_LabelInfo[1], 1);
    EXPECT_EQ(W(0, 1)->m_PresetHeader[10], 2); // the whole header
    // A later preset refills the buffers: nothing of the old items stays.
    Preset({1, 1});
    Apply();
    // Window 0 held two items before. If its second slot were not cleared, MeterIDs would return
    // two IDs here.
    EXPECT_EQ(MeterIDs(0, 0), (std::vector<int>{0}));
    EXPECT_EQ(MeterIDs(0, 1), (std::vector<int>{1}));
}

TEST_F(TEQ8000Preset, ShownOnlyWithLabelAndMeterBits) {
    struct Row {
        BYTE label, meter;
        bool shown;
    };
    // Both control bytes need bit 0x80. The last row shows that 0x40 in the meter byte does not
    // stand in for it.
    for (const Row& row : {Row{0x80, 0x80, true}, Row{0x00, 0x80, false}, Row{0x80, 0x40, false}}) {
        SCOPED_TRACE(int(row.label) * 256 + row.meter);
        Preset({1}, row.label, row.meter);
        Apply();
        // The window exists in all three rows and differs only in being shown, so a hidden window
        // still has its table entry.
        EXPECT_EQ(static_cast<FakeMeterWnd*>(W(0, 0))->shown, row.shown);
    }
}

TEST_F(TEQ8000Preset, AnsweringSubIDAndGroupCopyByFirmware) {
    Module(19, 0, 2);
    M().B_TEQInNSid[0] = 2;
    M().B_TEQInNSid[1] = 1;
    M().B_TEQInNSid[3] = 3;
    M().B_GroupIndex[3] = 9;
    struct Row {
        uint32_t date;
        int target;
        bool copied;
    };
    // The dates lie on both sides of two limits. With 0x20080102 a preset for sub-ID 0 stays on
    // output 0, with 0x20080101 it goes to output 2, and with 0x20071231 output 1 of the same
    // group gets it too.
    for (const Row& row : {Row{0x20080102, 0, false}, Row{0x20080101, 2, false}, Row{0x20071231, 2, true}}) {
        SCOPED_TRACE(row.date);
        SetDates(row.date, 0);
        // Cleared for each row, since a 13 left by an earlier row could pass for a result of this
        // one.
        for (auto& mode : M().B_OutputMode)
            mode = 0;
        M().B_TEQInNSid[1] = 1;
        Preset({1});
        Apply(0);
        EXPECT_EQ(M().B_OutputMode[row.target], 13);
        EXPECT_NE(W(row.target, 0), nullptr);
        EXPECT_EQ(M().B_OutputMode[1], row.copied ? 13 : 0);
        EXPECT_EQ(M().B_TEQInNSid[1], row.copied ? 2 : 1);
        EXPECT_EQ(M().B_OutputMode[3], 0); // another group
    }
    // An answering sub-ID that is not set reads as the sub-ID itself.
    SetDates(0x20070101, 0);
    M().B_TEQInNSid[1] = 0xFF;
    Apply(1);
    EXPECT_EQ(M().B_OutputMode[1], 13);
}

TEST_F(TEQ8000Preset, WithoutTheMainWindowOnlyTheOutputMode) {
    G_pControlWndServices = nullptr;
    Preset({1, 1});
    Apply();
    EXPECT_TRUE(log.events.empty());
    EXPECT_EQ(W(0, 0), nullptr);
    EXPECT_EQ(M().B_OutputMode[0], 13);
}

TEST_F(TEQ8000Preset, WindowsBelongToTheGivenLinkAndID) {
    // Apply passes link 3 and ID 5, so a window in entry [1][9] would mean that these globals were
    // used in place of the arguments.
    G_V.G_nCom = 1;
    G_V.G_nID = 9;
    Preset({1});
    Apply(2);
    EXPECT_EQ(log.events.front(), "create 3/5/2/0");
    EXPECT_NE(W(2, 0), nullptr);
    EXPECT_EQ(G_pTEQMeterWnd[1][9][2][0], nullptr);
}

TEST_F(TEQ8000Preset, CountsBoundedToTheTableAndItems) {
    Preset({200, 200});
    // The header now claims 70 windows although just two have a count. Windows with a count of 0
    // are still created, up to the size of the table.
    PutBE(G_PresetTEQ8000.header + 9, 70);
    Apply();
    int windows = 0;
    for (int k = 0; k < kTEQMaxWindows; ++k)
        windows += W(0, k) != nullptr;
    EXPECT_EQ(windows, kTEQMaxWindows);
    EXPECT_EQ(MeterIDs(0, 0).size(), 200u);
    EXPECT_EQ(MeterIDs(0, 1).size(), 56u); // the rest of the 256 items
}

} // namespace
} // namespace preset_test::preset_teq8000_tests
