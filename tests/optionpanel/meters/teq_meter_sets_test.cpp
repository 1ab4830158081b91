// TEQ meter window sets when a whole TEQ module or one of its sub-IDs changes group, at the emulated
// module over loopback TCP: the sets merged, left, joined, taken over and opened, with the label and
// meter frames the module receives.
#include <algorithm>
#include <array>

#include "move_fixture.h"

namespace optionpanel_test::teq_meter_sets_tests {
namespace {

// A meter window that records where it stands and whether it was destroyed (in a list of its own:
// the set deletes a destroyed window).
struct SlotMeter : CountingMeter {
    void SetSlot(int s, int i) override { sid = s, index = i; }
    void DestroyWindow() override { Destroyed().push_back(this); }
    void ShowWindow(bool show) override { shown = show; }
    int sid = -1, index = -1;
    bool shown = false;
    static std::vector<const SlotMeter*>& Destroyed() {
        static std::vector<const SlotMeter*> destroyed;
        return destroyed;
    }
    static bool WasDestroyed(const SlotMeter* w) {
        return std::find(Destroyed().begin(), Destroyed().end(), w) != Destroyed().end();
    }
};

class TEQSets : public MoveTest {
  protected:
    // TEQ module kId with four sub-IDs, dated before the per-output meter sets; module 3 a ZOL-4 member.
    tmodule& TEQ(DWORD date = 0x20070101) {
        tmodule& m = Module(19, date, 4);
        m.B_TEQInputCount = 16;
        Other(3, 16);
        return m;
    }
    // A set of windows under a board: window k holds the meters of the sub-IDs owners[k], `per` each.
    std::vector<SlotMeter*> Set(int board, const std::vector<std::vector<int>>& owners, int per = 2) {
        std::vector<SlotMeter*> out;
        const int n = static_cast<int>(owners.size());
        BYTE mask = 0;
        for (const auto& w : owners)
            for (int s : w)
                mask = BYTE(mask | (1 << s));
        for (int k = 0; k < n; ++k) {
            auto w = std::make_unique<SlotMeter>();
            teq::tteqheader& h = TEQHeader(w->m_PresetHeader.data());
            h.WindowCount = n;
            for (int q = 0; q < n; ++q)
                h.MetersPerWindow[q] = per * static_cast<int>(owners[size_t(q)].size());
            h.UsedBoard = mask;
            w->m_LabelInfo[0] = BYTE(0x80 | board);
            w->m_LabelInfo[1] = BYTE(k);
            w->m_LabelInfo[16] = 'B';
            w->m_LabelInfo[17] = BYTE('0' + board);
            int i = 0;
            for (int s : owners[size_t(k)])
                for (int j = 0; j < per; ++j, ++i) {
                    BYTE* item = w->m_MeterInfo.data() + i * kTEQMeterSize;
                    item[0] = 0xC0;
                    item[1] = BYTE(s * 64 + 2 * k + j);
                    item[3] = BYTE(8 * i + 40 * k);
                    item[7] = 6;
                }
            w->sid = board, w->index = k;
            out.push_back(w.get());
            G_pTEQMeterWnd[kLink][kId][board][k] = std::move(w);
        }
        return out;
    }
    static BYTE Mask(int board, int k = 0) {
        return G_pTEQMeterWnd[kLink][kId][board][k]->m_PresetHeader[141];
    }
    static int Count(int board, int k) {
        return TEQHeader(G_pTEQMeterWnd[kLink][kId][board][k]->m_PresetHeader.data()).MetersPerWindow[k];
    }
    static int Windows(int board) {
        int n = 0;
        while (n < kTEQMaxWindows && G_pTEQMeterWnd[kLink][kId][board][n])
            ++n;
        return n;
    }
    // After every call: each sub-ID names the host of its group's set, and that set carries its bit.
    static void ExpectEverySubIDHosted() {
        const tmodule& m = G_Module[kLink][kId];
        for (int s = 0; s < m.B_SubIdCount; ++s) {
            SCOPED_TRACE(s);
            const int host = m.B_TEQInNSid[s];
            ASSERT_LT(host, kOutputs);
            EXPECT_EQ(m.B_GroupIndex[host], m.B_GroupIndex[s]);
            ASSERT_TRUE(G_pTEQMeterWnd[kLink][kId][host][0]);
            EXPECT_TRUE(Mask(host) & (1 << s));
        }
    }
    // The label and meter blocks and the single records the module received.
    static std::vector<zolemu::TEQBlock> Sent() {
        std::vector<zolemu::TEQBlock> out = link.store->TEQBlocks();
        for (zolemu::TEQBlock& b : link.store->TEQSingles())
            out.push_back(std::move(b));
        return out;
    }
    static void Hosts(std::initializer_list<int> hosts) {
        int s = 0;
        for (int h : hosts)
            G_Module[kLink][kId].B_TEQInNSid[s++] = BYTE(h);
    }
};

// A whole module moving into the group of its other board: the larger board's windows join the smaller
// one's; past 64 windows the rest are switched off on the module and destroyed.
TEST_F(TEQSets, AMergeOverSixtyFourKeepsTheFirstSixtyFour) {
    tmodule& m = TEQ(0x20090101);
    m.B_SubIdCount = 2;
    m.B_SubIdMask = 3;
    Member(0, kId, 0);
    Member(0, 3, 0);
    Member(1, kId, 1);
    Groups(0);
    Hosts({0, 1});
    const auto low = Set(0, std::vector<std::vector<int>>(40, {0}));
    const auto high = Set(1, std::vector<std::vector<int>>(30, {1}), 3);
    high[0]->m_PresetHeader[141] |= 0x08;
    Traces traces;
    link.store->ClearTEQBlocks();
    Move(kId, 255, 1);

    EXPECT_EQ(Windows(0), 64);
    EXPECT_EQ(Windows(1), 0);
    for (int k = 0; k < 24; ++k) {
        SCOPED_TRACE(k);
        EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][0][40 + k].get(), high[size_t(k)]);
        EXPECT_EQ(high[size_t(k)]->sid, 0);
        EXPECT_EQ(high[size_t(k)]->index, 40 + k);
        EXPECT_EQ(high[size_t(k)]->m_LabelInfo[0], 0x80);
        EXPECT_EQ(high[size_t(k)]->m_LabelInfo[1], 40 + k);
        EXPECT_TRUE(high[size_t(k)]->shown);
    }
    EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][0][0].get(), low[0]);
    EXPECT_EQ(TEQHeader(low[0]->m_PresetHeader.data()).WindowCount, 64);
    EXPECT_EQ(Count(0, 39), 2);
    EXPECT_EQ(Count(0, 40), 3);
    EXPECT_TRUE(Mask(0) & 0x08) << "the source board's flag bits";
    // The six left over: their meters switched off on the module.
    int offBlocks = 0;
    for (const zolemu::TEQBlock& b : Sent()) {
        if (b.label) continue;
        ++offBlocks;
        ASSERT_EQ(b.records.size(), 3u);
        for (const auto& r : b.records)
            EXPECT_EQ(r[0] & 0x80, 0);
    }
    EXPECT_EQ(offBlocks, 6);
    EXPECT_EQ(m.B_TEQInNSid[0], 0);
    EXPECT_EQ(m.B_TEQInNSid[1], 0);
    EXPECT_EQ(m.B_GroupIndex[0], 1);
    EXPECT_EQ(m.B_GroupIndex[1], 1);
    ExpectEverySubIDHosted();
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("B_TEQInNSid 0 0 2 3 iGroup 1 1 2 3 ") == 1; }));
}

class LoneSubID : public TEQSets, public ::testing::WithParamInterface<int> {};

// A sub-ID alone in its new group: its meters leave the old set, and it gets one window of 2 x channels
// meters labelled "New Group", white on blue at Y 205, sent to the module.
TEST_P(LoneSubID, GetsADefaultSet) {
    tmodule& m = TEQ();
    m.B_TEQInputCount = static_cast<BYTE>(GetParam());
    m.B_SubIdCount = 2;
    m.B_SubIdMask = 3;
    Member(0, kId, 0);
    Member(0, kId, 1);
    Member(1, 3, 0);
    Groups(0);
    Hosts({0, 0});
    Set(0, {{0, 1}});
    link.store->ClearTEQBlocks();
    Traces traces;
    Move(kId, 1, 1);

    const int meters = 2 * GetParam();
    ASSERT_TRUE(G_pTEQMeterWnd[kLink][kId][1][0]);
    const AnalogMeterWindow& w = *G_pTEQMeterWnd[kLink][kId][1][0];
    const teq::tteqheader& h = TEQHeader(w.m_PresetHeader.data());
    EXPECT_EQ(h.WindowCount, 1);
    EXPECT_EQ(h.MetersPerWindow[0], meters);
    const teq::tlabel& label = TEQLabel(w.m_LabelInfo.data());
    EXPECT_STREQ(label.text, "New Group");
    EXPECT_EQ(label.FC[0] + label.FC[1] + label.FC[2], 3 * 255);
    EXPECT_EQ(label.BC[0] + label.BC[1], 0);
    EXPECT_EQ(label.BC[2], 255);
    EXPECT_EQ(TEQMeter(w.m_MeterInfo.data() + (meters - 1) * kTEQMeterSize).MeterID, 64 + meters - 1);
    EXPECT_EQ(TEQMeter(w.m_MeterInfo.data() + meters * kTEQMeterSize).control, 0);
    EXPECT_EQ(Count(0, 0), 2) << "sub-ID 0 keeps its own meters";
    EXPECT_EQ(Mask(0) & 2, 0);
    EXPECT_EQ(m.B_TEQInNSid[1], 1);
    ExpectEverySubIDHosted();

    // On the wire: the two meters of sub-ID 1 switched off, then the new set's meters and label.
    std::vector<int> labelY;
    int newMeters = 0, offMeters = 0;
    for (const zolemu::TEQBlock& b : Sent()) {
        for (const auto& r : b.records) {
            if (b.label && std::string(reinterpret_cast<const char*>(r.data() + 16)) == "New Group")
                labelY.push_back((r[4] << 8) | r[5]);
            if (!b.label && r[1] >= 64 && r[1] < 128) (r[0] & 0x80 ? newMeters : offMeters)++;
        }
    }
    EXPECT_EQ(offMeters, 2);
    EXPECT_EQ(newMeters, meters);
    ASSERT_FALSE(labelY.empty());
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("B_TEQInNSid 0 1 2 3 iGroup 0 1 2 3 ") == 1; }));
}

INSTANTIATE_TEST_SUITE_P(Channels, LoneSubID, ::testing::Values(16, 32),
                         [](const auto& tc) { return std::to_string(tc.param) + "Channels"; });

// Sub-ID 2 joins the set of host 1: bit 2 in host 1's windows, nothing else of that set changes.
TEST_F(TEQSets, JoiningALowerHostOnlyAddsItsBit) {
    TEQ();
    Member(0, kId, 0);
    Member(0, kId, 2);
    Member(1, kId, 1);
    Member(1, kId, 3);
    Member(0, 3, 0);
    Groups(0);
    Hosts({0, 1, 0, 1});
    Set(0, {{0, 2}});
    const auto host1 = Set(1, {{1}, {3}});
    const std::array<BYTE, kTEQLabelSize> label = host1[1]->m_LabelInfo;
    link.store->ClearTEQBlocks();
    Move(kId, 2, 1);

    EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][1][0].get(), host1[0]);
    EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][1][1].get(), host1[1]);
    EXPECT_EQ(Mask(1, 0), 0x0E);
    EXPECT_EQ(Mask(1, 1), 0x0E);
    EXPECT_EQ(host1[1]->m_LabelInfo, label);
    EXPECT_EQ(Windows(2), 0);
    EXPECT_EQ(Count(0, 0), 2);
    EXPECT_EQ(G_Module[kLink][kId].B_TEQInNSid[2], 1);
    for (const zolemu::TEQBlock& b : Sent()) {
        if (b.label) {
            EXPECT_NE(b.records[0][0] & 0x03, 1) << "nothing sent again for host 1";
        }
    }
    ExpectEverySubIDHosted();
}

// Sub-ID 0, host of its set, moves into the group of host 3: its set passes to its heir (sub-ID 1), and
// sub-ID 0 takes host 3's windows into row 0.
TEST_F(TEQSets, SubIDZeroTakesOverTheWindowsOfHostThree) {
    tmodule& m = TEQ();
    Member(0, kId, 0);
    Member(0, kId, 1);
    Member(0, kId, 2);
    Member(1, kId, 3);
    Member(1, 3, 0);
    Groups(0);
    Hosts({0, 0, 0, 3});
    const auto own = Set(0, {{0, 1, 2}});
    const auto three = Set(3, {{3}, {3}});
    m.B_OutputMode[0] = m.B_OutputMode[3] = 7; // the two groups' modes agree
    link.store->ClearTEQBlocks();
    Move(kId, 0, 1);

    EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][0][0].get(), three[0]);
    EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][0][1].get(), three[1]);
    EXPECT_EQ(Windows(3), 0);
    EXPECT_EQ(three[1]->sid, 0);
    EXPECT_EQ(three[1]->index, 1);
    EXPECT_EQ(three[0]->m_LabelInfo[0] & 0x03, 0);
    EXPECT_EQ(Mask(0), 0x09);
    EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][1][0].get(), own[0]) << "the heir keeps the old set";
    EXPECT_EQ(own[0]->sid, 1);
    EXPECT_EQ(Mask(1) & 0x07, 0x06);
    EXPECT_EQ(Count(1, 0), 4) << "sub-ID 0's meters left the set";
    EXPECT_EQ(m.B_OutputMode[1], 7);
    EXPECT_EQ(m.B_TEQInNSid[0], 0);
    EXPECT_EQ(m.B_TEQInNSid[1], 1);
    EXPECT_EQ(m.B_TEQInNSid[2], 1);
    EXPECT_EQ(m.B_TEQInNSid[3], 0);
    // Host 3's labels (text "B3") went off under sub-ID 3 and came back under sub-ID 0.
    int offUnder3 = 0, onUnder0 = 0;
    for (const zolemu::TEQBlock& b : Sent())
        if (b.label && b.records[0][16] == 'B' && b.records[0][17] == '3') {
            const BYTE c = b.records[0][0];
            offUnder3 += (c & 0x80) == 0 && (c & 3) == 3;
            onUnder0 += (c & 0x80) != 0 && (c & 3) == 0;
        }
    EXPECT_EQ(offUnder3, 2);
    EXPECT_EQ(onUnder0, 2);
    ExpectEverySubIDHosted();
}

// A guest whose meters filled a window of its host's set: that window goes, the later one moves down.
TEST_F(TEQSets, AGuestThatFilledAWindowRemovesIt) {
    TEQ();
    Member(0, kId, 0);
    Member(0, kId, 1);
    Member(1, 3, 0);
    G_Module[kLink][kId].B_SubIdCount = 2;
    G_Module[kLink][kId].B_SubIdMask = 3;
    Groups(0);
    Hosts({0, 0});
    const auto set = Set(0, {{0}, {1}, {0}});
    link.store->ClearTEQBlocks();
    SlotMeter::Destroyed().clear();
    Move(kId, 1, 1);

    EXPECT_TRUE(SlotMeter::WasDestroyed(set[1]));
    EXPECT_FALSE(SlotMeter::WasDestroyed(set[0]));
    EXPECT_FALSE(SlotMeter::WasDestroyed(set[2]));
    EXPECT_EQ(Windows(0), 2);
    EXPECT_EQ(G_pTEQMeterWnd[kLink][kId][0][1].get(), set[2]);
    EXPECT_EQ(set[2]->index, 1);
    EXPECT_EQ(TEQHeader(set[0]->m_PresetHeader.data()).WindowCount, 2);
    EXPECT_EQ(TEQHeader(set[2]->m_PresetHeader.data()).WindowCount, 2);
    EXPECT_EQ(Count(0, 1), 2);
    // The removed window's label went off on the module.
    bool labelOff = false;
    for (const zolemu::TEQBlock& b : Sent())
        if (b.label && b.records[0][1] == 1 && (b.records[0][0] & 0x80) == 0) labelOff = true;
    EXPECT_TRUE(labelOff);
    ExpectEverySubIDHosted();
}

} // namespace
} // namespace optionpanel_test::teq_meter_sets_tests
