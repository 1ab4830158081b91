// Chains of a circular cascade series, and the windows of the current chain on a canvas.
#include "controlwnd/clock_wnd.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "panel_refresh_fixture.h"

namespace optionpanel_test::cascade_chain_tests {
namespace {

constexpr int A = 1, B = 2, C = 3, D = 4, E = 5;

class CascadeChains : public PanelRefreshTest {
  protected:
    // Module `id` on the link, a slave when its Cascade In switch is on.
    static void Cascade(int id, bool slave, int type = 17) {
        tmodule& m = Board(id, type, 1);
        m.B_DVISwitch = slave ? 1 : 0;
    }
    static void Series(int group, std::initializer_list<int> ids, BYTE lengthFlags = 0) {
        int k = 0;
        for (int id : ids)
            G_GroupName[group][k++] = static_cast<char>(id);
        G_GroupNameLen[group] = static_cast<BYTE>(k | lengthFlags);
    }
    static std::vector<int> Chain(const CascadeChain& c) { return std::vector<int>(c.begin(), c.end()); }
    static std::vector<int> Padded(std::vector<int> ids) {
        ids.resize(kChainLength, kNoChainMember);
        return ids;
    }
    static CascadeChainTable Table(int group) {
        const BYTE* entries = nullptr;
        const int length = CascadeSeriesOf(group, &entries);
        return BuildCascadeChains(kLink, entries, length);
    }
};

TEST_F(CascadeChains, ASeriesThatStartsWithAMasterHasNoWrapChain) {
    Cascade(A, false), Cascade(B, true), Cascade(C, false), Cascade(D, true), Cascade(E, true);
    Series(0, {A, B, C, D, E});
    const CascadeChainTable t = Table(0);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(Chain(t.chains[0]), Padded({A, B}));
    EXPECT_EQ(Chain(t.chains[1]), Padded({C, D, E}));
    for (int c = 2; c < kChainLength; ++c)
        EXPECT_EQ(Chain(t.chains[c]), Padded({})) << c;
}

TEST_F(CascadeChains, ASeriesThatStartsWithASlaveWrapsToItsLastMaster) {
    Cascade(A, false), Cascade(B, true), Cascade(C, false), Cascade(D, true), Cascade(E, true);
    Series(0, {B, C, D, A, E});
    const CascadeChainTable t = Table(0);
    ASSERT_EQ(t.count, 2);
    EXPECT_EQ(Chain(t.chains[0]), Padded({A, E, B}));
    EXPECT_EQ(Chain(t.chains[1]), Padded({C, D}));
    G_GroupCircular[0] = 1;
    CascadeChain chain;
    ASSERT_TRUE(D_Option().GetCircularChain(B, &chain));
    EXPECT_EQ(Chain(chain), Padded({A, E, B}));
    ASSERT_TRUE(D_Option().GetCircularChain(D, &chain));
    EXPECT_EQ(Chain(chain), Padded({C, D}));
}

// The sub-ID nibble does not matter; bit 7 of the length byte is no part of the length.
TEST_F(CascadeChains, SubIDNibbleAndLengthBit7AreNotMembers) {
    Cascade(A, false), Cascade(B, true);
    Series(0, {0x30 | A, 0x10 | B}, 0x80);
    const CascadeChainTable t = Table(0);
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(Chain(t.chains[0]), Padded({A, B}));
}

TEST_F(CascadeChains, NoChainForSlavesOnlyForType20OrOutsideCircularMode) {
    Cascade(A, true), Cascade(B, true);
    Series(0, {A, B});
    G_GroupCircular[0] = 1;
    CascadeChain chain;
    chain.fill(kNoChainMember);
    D_Option panel;
    EXPECT_FALSE(panel.GetCircularChain(A, &chain));
    EXPECT_EQ(Chain(chain), Padded({}));

    Cascade(C, false, 20), Cascade(D, true);
    Series(0, {C, D});
    EXPECT_FALSE(panel.GetCircularChain(C, &chain));
    Cascade(C, false);
    EXPECT_TRUE(panel.GetCircularChain(D, &chain));
    G_GroupCircular[0] = 0;
    EXPECT_FALSE(panel.GetCircularChain(D, &chain));
}

// A module the series leaves out, an ID nibble of 15 and a group without a series (64 and up) stand
// in no chain.
TEST_F(CascadeChains, ModulesOutsideTheSeriesAndGroupsWithoutOneGetNoChain) {
    Cascade(A, false), Cascade(B, true), Cascade(C, false);
    Series(0, {A, 0x0F, B});
    G_GroupCircular[0] = 1;
    D_Option panel;
    CascadeChain chain;
    EXPECT_FALSE(panel.GetCircularChain(C, &chain));
    ASSERT_TRUE(panel.GetCircularChain(B, &chain));
    EXPECT_EQ(Chain(chain), Padded({A, B}));
    // Low seven bits above 15 are taken as 15.
    G_GroupNameLen[0] = 0x7F;
    const BYTE* entries = nullptr;
    EXPECT_EQ(CascadeSeriesOf(0, &entries), 15);
    EXPECT_EQ(CascadeSeriesOf(kGroupNameCount, &entries), 0);
    G_CurGroup.current = 70;
    G_GroupCircular[70] = 1;
    EXPECT_FALSE(panel.GetCircularChain(B, &chain));
}

// Five members of a circular group, each with one image window on a canvas: only the current
// chain's open images show.
class ChainWindows : public CascadeChains {
  protected:
    void SetUp() override {
        CascadeChains::SetUp();
        m_canvas = std::make_unique<CWnd>();
        ASSERT_TRUE(m_canvas->Create("canvas", WS_POPUP | WS_VISIBLE, RECT{0, 0, 560, 150}, nullptr));
        Cascade(A, false), Cascade(B, true), Cascade(C, false), Cascade(D, true), Cascade(E, true);
        Series(0, {B, C, D, A, E});
        G_GroupCircular[0] = 1;
        for (int id : {A, B, C, D, E}) {
            AddMember(0, id, 0);
            auto* w = new W_ImageWnd(m_canvas.get(), kLink, id, 0, 0);
            w->MoveWindow(10 + (id - 1) * 110, 20, 100, 110);
            w->ShowWindow(SW_SHOW);
        }
        guikit::ProcessEvents(20);
    }
    void TearDown() override {
        for (auto& module : G_pImageWnd[kLink])
            for (auto& output : module)
                for (W_ImageWnd*& w : output) {
                    delete w;
                    w = nullptr;
                }
        m_canvas->DestroyWindow();
        CascadeChains::TearDown();
    }
    static std::vector<int> Shown() {
        std::vector<int> ids;
        for (int id : {A, B, C, D, E})
            if (G_pImageWnd[kLink][id][0][0]->IsWindowVisible()) ids.push_back(id);
        return ids;
    }
    std::unique_ptr<CWnd> m_canvas;
};

TEST_F(ChainWindows, EachChainShowsItsOwnMembers) {
    D_Option panel;
    G_Module[kLink][E].B_Image[0][0].I_IsOpen = 0; // a closed image stays hidden
    G_pImageWnd[kLink][E][0][0]->ShowWindow(SW_HIDE);
    panel.ShowChainWindows(B);
    guikit::ProcessEvents(20);
    EXPECT_EQ(Shown(), (std::vector<int>{A, B}));
    EXPECT_FALSE(guikit::SaveScreenshot(m_canvas.get(), "cascade_chain_AEB").empty());
    panel.ShowChainWindows(C);
    guikit::ProcessEvents(20);
    EXPECT_EQ(Shown(), (std::vector<int>{C, D}));
    EXPECT_FALSE(guikit::SaveScreenshot(m_canvas.get(), "cascade_chain_CD").empty());
    // Outside the series: nothing changes.
    Board(7, 17, 1);
    panel.ShowChainWindows(7);
    EXPECT_EQ(Shown(), (std::vector<int>{C, D}));
    // Not circular: nothing changes.
    G_GroupCircular[0] = 0;
    panel.ShowChainWindows(A);
    EXPECT_EQ(Shown(), (std::vector<int>{C, D}));
}

// An Ostrell with its cascade-in window keeps its fifth image hidden even in its own chain.
TEST_F(ChainWindows, OstrellCascadeInImageStaysHidden) {
    tmodule& m = Board(C, 18, 5, 0x80);
    m.B_DVISwitch = 0;
    m.B_DVIFullScreen = 1;
    auto* fifth = new W_ImageWnd(m_canvas.get(), kLink, C, 0, 4);
    fifth->ShowWindow(SW_HIDE);
    D_Option panel;
    panel.ShowChainWindows(D);
    EXPECT_TRUE(G_pImageWnd[kLink][C][0][0]->IsWindowVisible());
    EXPECT_FALSE(fifth->IsWindowVisible());
    m.B_DVIFullScreen = 0;
    panel.ShowChainWindows(D);
    EXPECT_TRUE(fifth->IsWindowVisible());
}

// Clock windows of output 0 follow their module's chain where the module has one: family 15, a type 17
// of kind 'z' with both dates after 2007-05-14, or a Halvard 4H / 2H2U, with the clock switched on
// (bit 0); in a full-screen group only clocks that stay there (bit 1) show.
TEST_F(ChainWindows, ClockWindowsFollowTheChain) {
    auto clockOf = [&](int id, int type, DWORD flags) {
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_Clock[0].ClockFlags = flags;
        const double left = (10 + (id - 1) * 110) / 560.0;
        m.B_Clock[0].ClockRate[0] = left;
        m.B_Clock[0].ClockRate[1] = 0.0;
        m.B_Clock[0].ClockRate[2] = left + 70 / 560.0;
        m.B_Clock[0].ClockRate[3] = 0.12;
        auto* w = new W_ClockWnd(m_canvas.get(), kLink, id, 0);
        G_pClockWnd[kLink][id][0] = w;
        return w;
    };
    std::vector<std::unique_ptr<W_ClockWnd>> clocks;
    clocks.emplace_back(clockOf(A, 15, 1)); // family 15
    clocks.emplace_back(clockOf(E, 17, 1)); // kind 'z', dates after 2007-05-14
    clocks.emplace_back(clockOf(B, 17, 3)); // Halvard 4H, stays in a full-screen group
    clocks.emplace_back(clockOf(C, 17, 1)); // kind 'z', a date not after 2007-05-14: no clock
    clocks.emplace_back(clockOf(D, 17, 2)); // clock off
    G_Module[kLink][E].MBStyle = G_Module[kLink][C].MBStyle = 'z';
    G_Module[kLink][B].B_SubType = 64;
    G_ZOLNet[kLink].m_BIOSver[E] = G_ZOLNet[kLink].m_MBDBIOSver[E] = 0x20070515;
    G_ZOLNet[kLink].m_BIOSver[C] = 0x20070515;
    G_ZOLNet[kLink].m_MBDBIOSver[C] = 0x20070514;
    for (auto& c : clocks)
        c->ShowWindow(SW_HIDE);
    clocks[4]->ShowWindow(SW_SHOW);
    auto shown = [&] {
        std::vector<int> ids;
        for (int id : {A, B, C, D, E})
            if (G_pClockWnd[kLink][id][0]->IsWindowVisible()) ids.push_back(id);
        return ids;
    };
    D_Option panel;
    panel.ShowChainWindows(B);
    guikit::ProcessEvents(20);
    EXPECT_EQ(shown(), (std::vector<int>{A, B, D, E}));
    EXPECT_FALSE(guikit::SaveScreenshot(m_canvas.get(), "cascade_chain_AEB_clocks").empty());
    clocks[3]->ShowWindow(SW_SHOW); // C's window is not the chain's to change
    panel.ShowChainWindows(D);
    guikit::ProcessEvents(20);
    EXPECT_EQ(shown(), (std::vector<int>{C, D}));
    EXPECT_FALSE(guikit::SaveScreenshot(m_canvas.get(), "cascade_chain_CD_clocks").empty());
    G_GroupFullScreen[0] = 1;
    panel.ShowChainWindows(E);
    EXPECT_EQ(shown(), (std::vector<int>{B, C, D})) << "only the clock that stays in full screen";
    G_GroupFullScreen[0] = 0;
}

} // namespace
} // namespace optionpanel_test::cascade_chain_tests
