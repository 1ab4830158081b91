// Switching off the TEQ-8000 labels and meters that no meter window shows, as the emulated module
// receives the blocks of records.
#include "moduledb/groups/group_table.h"
#include "presets_fixture.h"

namespace presets_test::idle_teq_items_tests {
namespace {

class IdleTEQItems : public PresetsTest {
  protected:
    // Window w of output sid showing label `label` and the meters; the output's header (window 0's)
    // gives `windows` windows and, for w, the meter count.
    static void Window(int sid, int w, int windows, int label, const std::vector<int>& meters) {
        auto wnd = std::make_unique<CountingMeter>();
        wnd->m_LabelInfo[0] = 0x80;
        wnd->m_LabelInfo[1] = static_cast<BYTE>(label);
        for (size_t j = 0; j < meters.size(); ++j) {
            wnd->m_MeterInfo[j * 17] = 0x80;
            wnd->m_MeterInfo[j * 17 + 1] = static_cast<BYTE>(meters[j]);
        }
        auto& row = G_pTEQMeterWnd[kLink][kId][sid];
        row[static_cast<size_t>(w)] = std::move(wnd);
        BYTE* h = row[0]->m_PresetHeader.data();
        h[9] = static_cast<BYTE>(windows >> 8);
        h[10] = static_cast<BYTE>(windows & 0xFF);
        h[13 + 2 * w] = static_cast<BYTE>(meters.size() >> 8);
        h[14 + 2 * w] = static_cast<BYTE>(meters.size() & 0xFF);
    }
    // The current group 0 with these members (ID, sub-ID).
    static void Group(const std::vector<std::pair<int, int>>& members) {
        for (size_t k = 0; k < members.size(); ++k) {
            G_GroupMember[0][k].id = static_cast<BYTE>(members[k].first);
            G_GroupMember[0][k].sid = static_cast<BYTE>(members[k].second);
        }
        G_GroupHeader.memberCount[0] = static_cast<signed char>(members.size());
    }
    static std::vector<BYTE> Meter(int number) {
        std::vector<BYTE> r(17, 0);
        r[1] = static_cast<BYTE>(number);
        return r;
    }
    static std::vector<BYTE> Label(int sid, int number) {
        std::vector<BYTE> r(51, 0);
        r[0] = static_cast<BYTE>(sid & 3);
        r[1] = static_cast<BYTE>(number);
        r[16] = 'T';
        r[17] = 'E';
        r[18] = 'Q';
        return r;
    }
    void SetUp() override {
        PresetsTest::SetUp();
        link.store->ClearTEQBlocks();
    }
};

TEST_F(IdleTEQItems, DatedFirmwareSwitchesOffTheOutputsOwnUnusedMeters) {
    tmodule& m = Module(19, 0x20090101, 2);
    m.B_GroupIndex[1] = 0;
    G_V = {kLink, kId, 1};
    Window(1, 0, 1, 3, {64, 65});
    Group({{0, 0}, {kId, 1}}); // ID 0 is a family-13 module: skipped
    Wnd().SwitchOffIdleTEQItems();

    const auto blocks = link.store->TEQBlocks();
    ASSERT_EQ(blocks.size(), 1u) << "meters only";
    EXPECT_FALSE(blocks[0].label);
    std::vector<std::vector<BYTE>> expected;
    for (int n = 66; n < 128; ++n)
        expected.push_back(Meter(n));
    EXPECT_EQ(blocks[0].records, expected);
}

TEST_F(IdleTEQItems, OlderFirmwareSwitchesOffLabelsPerOutputAndMetersOfTheModule) {
    tmodule& m = Module(19, 0x20070101, 3);
    m.B_TEQInNSid[1] = 0xFF;
    m.B_TEQInNSid[2] = 0;
    G_V = {kLink, kId, 0};
    // Sub-ID 0 shows label 5 and meters 3 and 7 in window 0, a label numbered 70 (ignored) and meter 9 in
    // window 1; its header claims 300 windows.
    Window(0, 0, 300, 5, {3, 7});
    Window(0, 1, 300, 70, {9});
    Window(2, 0, 1, 6, {12});              // sub-ID 2 answers on sub-ID 0: its windows count for nothing
    Group({{kId, 1}, {kId, 2}, {kId, 0}}); // the first two are not their own entries: nothing for them
    Wnd().SwitchOffIdleTEQItems();

    const auto blocks = link.store->TEQBlocks();
    ASSERT_EQ(blocks.size(), 4u);
    std::vector<std::vector<BYTE>> labels0, labels1, labels2, meters;
    for (int n = 0; n < 64; ++n) {
        if (n != 5) labels0.push_back(Label(0, n));
        labels1.push_back(Label(1, n));
        labels2.push_back(Label(2, n));
    }
    for (int n = 0; n < 256; ++n)
        if (n != 3 && n != 7 && n != 9) meters.push_back(Meter(n));
    EXPECT_TRUE(blocks[0].label);
    EXPECT_EQ(blocks[0].records, labels0);
    EXPECT_EQ(blocks[1].records, labels1) << "entry 0xFF: every label of sub-ID 1";
    EXPECT_EQ(blocks[2].records, labels2) << "entry 0: every label of sub-ID 2";
    EXPECT_FALSE(blocks[3].label);
    EXPECT_EQ(blocks[3].records, meters);
}

} // namespace
} // namespace presets_test::idle_teq_items_tests
