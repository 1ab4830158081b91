// The group choice: the combo and SelectGroup, their window passes, the "Set to" popup and combo
// upkeep, the group re-layout and the hidden tree.
#include "common/twin_link.h"
#include "controlwnd/swap_state.h"
#include "guikit/gui_kit.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/tables/swap_pending.h"
#include "selection_fixture.h"

namespace optionpanel_test::group_choice_tests {
namespace {

// The preset loads of the group reset that ends a re-layout, left out (a load asks its own questions).
class NoLoads : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string&, int) override {}
};

class Groups : public SelectionTest {
  protected:
    void TearDown() override {
        G_pPresetFileHost = nullptr;
        SelectionTest::TearDown();
    }
    void SetUp() override {
        SelectionTest::SetUp();
        G_IsSystem_agi = 1;
        G_CurGroup.groupsInUse = 1;
        G_LinkInUse[kLink] = 1;
        for (int id : {0, 1, 2, 3}) {
            Add(id, 16);
            Aspect169(kLink, id);
        }
        Member(0, 0, 0);
        Member(1, 1, 0);
        Member(1, 2, 0);
        Member(2, 3, 0);
        G_Module[kLink][2].B_Image[0][1].I_IsOpen = 0;
    }
    // The modules that are not current get the size limits of the current module's images, as the
    // start-up leaves them.
    W_ControlWnd& Make() {
        W_ControlWnd& w = ControlWndTest::Make();
        G_pPresetFileHost = &loads;
        for (int id : {1, 2, 3})
            for (int i = 0; i < 4; ++i)
                G_Module[kLink][id].B_Image[0][i].I_InputSize = G_Module[kLink][0].B_Image[0][i].I_InputSize;
        return w;
    }
    NoLoads loads;
    guikit::DialogAnswers answers; // the group reset's messages do not block
};

TEST_F(Groups, TheComboHidesTheOldMembersAndShowsTheNewOnes) {
    for (int id : {0, 1, 2}) // ZOL-8000 boards: the offline link leaves their images a height
        G_Module[kLink][id].I_Style = 17;
    W_ControlWnd& w = Make();
    D_Option& p = Panel();
    ASSERT_EQ(p.m_GroupCombo.GetCount(), 3);
    EXPECT_TRUE(Visible(0, 0));
    G_SwapPending[kLink] = 1; // an image swap armed
    G_SetSwapWndFromWnd = 2;
    guikit::PickRow(&p, D_Option::kGroupCombo, 1);
    guikit::ProcessEvents();
    EXPECT_EQ(G_SwapPending[kLink], 0) << "the swap cancelled";
    EXPECT_EQ(G_SetSwapWndFromWnd, kSwapSourceNone); // a value no image has
    EXPECT_EQ(G_CurGroup.current, 1);
    EXPECT_EQ(G_V.G_nID, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Visible(0, i)) << i;
        EXPECT_TRUE(Visible(1, i)) << i;
        EXPECT_EQ(Visible(2, i), i != 1) << i;
    }
    EXPECT_EQ(p.GetCheckedRadioButton(1001, 1015), 1002);
    EXPECT_TRUE(PanelRefreshed());
    guikit::SaveScreenshot(&w, "selection_group_change");
}

TEST_F(Groups, AFullScreenGroupMakesTheFirstMemberWithAFullScreenImageCurrent) {
    tmodule& teq = Add(5, 19);
    teq.B_Image[0][0].I_IsFullScreen = 1; // TEQ members do not count
    teq.B_TEQInNSid[0] = 255;
    teq.B_GroupIndex[0] = 1;
    G_GroupHeader.memberCount[1] = 3; // TEQ 5, module 2, module 1
    G_GroupMember[1][0] = MakeGroupMember(1, 5, 0, kLink);
    G_GroupMember[1][1] = MakeGroupMember(1, 2, 0, kLink);
    G_GroupMember[1][2] = MakeGroupMember(1, 1, 0, kLink);
    G_GroupFullScreen[1] = 1;
    G_Module[kLink][1].B_Image[0][3].I_IsFullScreen = 1;
    W_ControlWnd& w = Make();
    guikit::PickRow(&Panel(), D_Option::kGroupCombo, 1);
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nID, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Visible(1, i), i == 3) << i;
        EXPECT_FALSE(Visible(2, i)) << i;
    }
    guikit::SaveScreenshot(&w, "selection_full_screen_group");
}

TEST_F(Groups, AnEmptyGroupIsRefusedAndTheComboGoesBack) {
    Make();
    D_Option& p = Panel();
    p.AddGroup(); // group 4, no members
    ASSERT_EQ(p.m_GroupCombo.GetCount(), 4);
    guikit::DialogAnswers answers;
    guikit::PickRow(&p, D_Option::kGroupCombo, 3);
    guikit::ProcessEvents();
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Group 4 doesn't exist!!");
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    EXPECT_EQ(answers.Asked()[0].flags & MB_ICONEXCLAMATION, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(p.m_GroupCombo.GetCurSel(), 0);
    EXPECT_EQ(G_CurGroup.current, 0);
    EXPECT_TRUE(Visible(0, 0));
}

TEST_F(Groups, MembersWithNegativeIDsAreSkipped) {
    G_GroupMember[1][0].id = 0xF0; // -16
    Make();
    Panel().SelectGroup(1);
    EXPECT_EQ(G_V.G_nID, 2);
    EXPECT_TRUE(Visible(2, 0));
    EXPECT_FALSE(Visible(1, 0));
}

TEST_F(Groups, SingleGroupModeShowsTheGroupThatIsCurrent) {
    G_CurGroup.singleGroup = 1;
    Make();
    Panel().SelectGroup(2);
    EXPECT_EQ(G_CurGroup.current, 0);
    EXPECT_EQ(Panel().m_GroupCombo.GetCurSel(), 0);
}

struct WindowGroupCase {
    const char* name;
    int productMode;
    std::vector<bool> shown; // images 0..3 of module 2: image 1 closed, layer list entry 2 is image 3
};

class WindowGroupPass : public Groups, public ::testing::WithParamInterface<WindowGroupCase> {};

TEST_P(WindowGroupPass, FollowsTheProductMode) {
    G_GroupLayoutFullScreen[1] = 1;
    const BYTE layers[8] = {0, 1, 3, 2, 4, 5, 6, 7};
    std::copy(layers, layers + 8, G_Module[kLink][2].B_LayerOrder);
    Make();
    G_ProductMode = GetParam().productMode;
    Panel().SelectGroup(1);
    G_ProductMode = 0;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Visible(2, i), GetParam().shown[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(SelectGroup, WindowGroupPass,
                         ::testing::Values(WindowGroupCase{"Mode0OpenImages", 0, {true, false, true, true}},
                                           WindowGroupCase{
                                               "Mode1OpenButTheThirdLayer", 1, {true, false, true, false}},
                                           WindowGroupCase{"Mode3None", 3, {false, false, false, false}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---- The "Set to" popup and the combo.

std::vector<std::pair<UINT, std::string>> Items(CMenu* menu) {
    std::vector<std::pair<UINT, std::string>> out;
    for (UINT p = 0; p < menu->GetMenuItemCount(); ++p)
        out.emplace_back(menu->GetMenuItemID(int(p)), menu->GetMenuString(p, MF_BYPOSITION));
    return out;
}
std::vector<std::string> ComboItems(CComboBox& c) {
    std::vector<std::string> out;
    for (int i = 0; i < c.GetCount(); ++i)
        out.push_back(c.GetLBText(i));
    return out;
}

struct UpkeepCase {
    const char* name;
    std::function<void(D_Option&)> act;
    std::vector<std::pair<UINT, std::string>> menu;
    std::vector<std::string> combo;
};

class GroupUpkeep : public Groups, public ::testing::WithParamInterface<UpkeepCase> {};

TEST_P(GroupUpkeep, MenuAndComboFollowTheGroupCount) {
    Make();
    D_Option& p = Panel();
    GetParam().act(p);
    EXPECT_EQ(Items(p.SetToMenu()), GetParam().menu);
    EXPECT_EQ(ComboItems(p.m_GroupCombo), GetParam().combo);
}

INSTANTIATE_TEST_SUITE_P(
    Table, GroupUpkeep,
    ::testing::Values(
        UpkeepCase{"ThreeGroups",
                   [](D_Option&) {},
                   {{32972, "Group1"}, {32973, "Group2"}, {32974, "Group3"}, {32975, "New Group"}},
                   {"1", "2", "3"}},
        UpkeepCase{"RebuiltTwice",
                   [](D_Option& p) {
                       p.RebuildGroupMenu();
                       p.RebuildGroupMenu();
                   },
                   {{32972, "Group1"}, {32973, "Group2"}, {32974, "Group3"}, {32975, "New Group"}},
                   {"1", "2", "3"}},
        UpkeepCase{"AddGroup",
                   [](D_Option& p) { p.AddGroup(); },
                   {{32972, "Group1"},
                    {32973, "Group2"},
                    {32974, "Group3"},
                    {32975, "Group4"},
                    {32976, "New Group"}},
                   {"1", "2", "3", "4"}},
        UpkeepCase{"RemoveLastGroup",
                   [](D_Option& p) { p.RemoveLastGroup(); },
                   {{32972, "Group1"}, {32973, "Group2"}, {32974, "New Group"}},
                   {"1", "2"}},
        UpkeepCase{"ClearGroups", [](D_Option& p) { p.ClearGroups(); }, {{32972, "New Group"}}, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---- Re-layout.

TEST_F(Groups, WithoutGroupModeTheConsecutiveUsedSubIDsAreRelaidOut) {
    G_IsSystem_agi = 0;
    tmodule& m = G_Module[kLink][1];
    m.B_SubIdCount = 3;
    m.B_SubIdMask = 0b101;
    Make();
    MarkWindowRects();
    Panel().SelectGroup(1);
    EXPECT_EQ(G_Module[kLink][1].B_CanvasRect[2].right, kMarkedRect.right);
    EXPECT_NE(G_Module[kLink][1].B_CanvasRect[0].right, kMarkedRect.right);
}

// A TEQ member dated exactly 0x20080101, its meters held by another sub-ID: new to SelectGroup's hide
// pass, old to the combo handler and to the group re-layout.
class TEQAtTheDate : public Groups {
  protected:
    void SetUp() override {
        Groups::SetUp();
        Add(6, 19, 2, 0);
        G_ZOLNet[kLink].m_BIOSver[6] = 0x20080101;
        Member(0, 6, 0);
    }
    // The meters of both sub-IDs held by sub-ID 1 (set after the window's start-up, which sets its own).
    void Make() {
        Groups::Make();
        G_Module[kLink][6].B_TEQInNSid[0] = G_Module[kLink][6].B_TEQInNSid[1] = 1;
    }
};

TEST_F(TEQAtTheDate, SelectGroupHidesItsMeters) {
    Make();
    auto meters = Meters(6, 0, 2);
    Panel().SelectGroup(1);
    for (CountingMeter* m : meters)
        EXPECT_FALSE(m->shown);
}

TEST_F(TEQAtTheDate, TheComboLeavesThem) {
    Make();
    auto meters = Meters(6, 0, 2);
    guikit::PickRow(&Panel(), D_Option::kGroupCombo, 1);
    guikit::ProcessEvents();
    EXPECT_EQ(G_CurGroup.current, 1);
    for (CountingMeter* m : meters)
        EXPECT_TRUE(m->shown);
}

TEST_F(TEQAtTheDate, GroupRelayoutRescalesOnlyTheBoardItHolds) {
    Make();
    auto own = Meters(6, 0, 2);
    Member(0, 6, 1);
    auto held = Meters(6, 1, 1);
    // The group reset that ends the re-layout rescales every TEQ meter window again; it is kept out
    // here (no System.agi groups, no found module to reset) so that the re-layout's own is seen.
    G_IsSystem_agi = 0;
    const int found = G_FoundCount[kLink];
    G_FoundCount[kLink] = 0;
    Panel().RelayoutGroupWindows();
    G_FoundCount[kLink] = found;
    EXPECT_EQ(own[0]->rescales, 0);
    EXPECT_GE(held[0]->rescales, 1); // the canvas re-layout rescales them too
    EXPECT_EQ(held[0]->m_PresetHeader[6], G_OutputModeCode[G_Module[kLink][6].B_OutputMode[1]]);
    EXPECT_EQ(G_V.G_nID, 0); // the remembered module
}

TEST_F(Groups, GroupRelayoutKeepsTheSelectionAndRefreshes) {
    Make();
    Panel().SelectGroup(1);
    MarkWindowRects();
    StalePanel();
    Panel().RelayoutGroupWindows();
    EXPECT_EQ(G_V.G_nID, 1);
    EXPECT_NE(G_Module[kLink][1].B_CanvasRect[0].right, kMarkedRect.right);
    EXPECT_NE(G_Module[kLink][2].B_CanvasRect[0].right, kMarkedRect.right);
    EXPECT_EQ(G_Module[kLink][0].B_CanvasRect[0].right, kMarkedRect.right); // not a member
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(G_pControlWnd->m_LabelTestStep, 1) << "the group reset ran to its end";
    EXPECT_EQ(G_pControlWnd->m_bPanelLocked, 0);
}

// A ZOL-8000 member is placed from the last entry of its layer list to the first; each placement
// raises its image, so the list and the canvas end as they were, every image placed once.
TEST_F(Groups, GroupRelayoutPlacesAType17FromTheBottomOfItsLayers) {
    tmodule& m = G_Module[kLink][0];
    m.I_Style = 17;
    m.B_SubType = 2; // four images in two pairs
    const BYTE layers[8] = {2, 3, 0, 1, 4, 5, 6, 7};
    std::copy(layers, layers + 8, m.B_LayerOrder);
    W_ControlWnd& w = Make();
    // The group reset that ends the re-layout (it stacks every module afresh) is kept out: no
    // System.agi groups, no found module to reset.
    G_IsSystem_agi = 0;
    const int found = G_FoundCount[kLink];
    G_FoundCount[kLink] = 0;
    Panel().RelayoutGroupWindows();
    G_FoundCount[kLink] = found;
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 8), std::vector<BYTE>(layers, layers + 8));
    std::vector<int> order;
    for (CWnd* c : guikit::ZOrder(&w))
        for (int i = 0; i < 4; ++i)
            if (c == G_pImageWnd[kLink][0][0][i]) order.push_back(i);
    EXPECT_EQ(order, (std::vector<int>{2, 3, 0, 1}));
}

struct Type17ClockCase {
    const char* name;
    DWORD flags;
    bool fullScreenGroup, raised;
};

class GroupRelayoutType17Clock : public Groups, public ::testing::WithParamInterface<Type17ClockCase> {};

// After the re-layout the clock of a ZOL-8000 member (a Halvard 4H, not the current module) comes to
// the top when it is on outside full-screen presentation, or on and kept in it.
TEST_P(GroupRelayoutType17Clock, FollowsTheFlagsOfOutputZero) {
    const Type17ClockCase& c = GetParam();
    tmodule& m = G_Module[kLink][2];
    m.I_Style = 17;
    m.B_SubType = 64;
    m.B_Clock[0].ClockFlags = c.flags;
    W_ControlWnd& w = Make();
    CWnd* clock = G_pClockWnd[kLink][2][0];
    ASSERT_NE(clock, nullptr);
    Panel().SelectGroup(1);
    ASSERT_EQ(G_V.G_nID, 1);
    G_GroupFullScreen[1] = c.fullScreenGroup ? 1 : 0;
    // The group reset that ends the re-layout is kept out (no System.agi groups, no found module to
    // reset): its waits cost seconds and it raises no clock.
    G_IsSystem_agi = 0;
    const int found = G_FoundCount[kLink];
    G_FoundCount[kLink] = 0;
    Panel().RelayoutGroupWindows();
    G_FoundCount[kLink] = found;
    G_GroupFullScreen[1] = 0;
    EXPECT_EQ(G_V.G_nID, 1);
    const std::vector<CWnd*> z = guikit::ZOrder(&w);
    EXPECT_EQ(z.front() == clock, c.raised);
}

INSTANTIATE_TEST_SUITE_P(Flags, GroupRelayoutType17Clock,
                         ::testing::Values(Type17ClockCase{"OnOutsideFullScreen", 1, false, true},
                                           Type17ClockCase{"OnInFullScreen", 1, true, false},
                                           Type17ClockCase{"KeptInFullScreen", 3, true, true},
                                           Type17ClockCase{"Off", 2, false, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Groups, TheTreeHandlersAreSafeOnTheirEmptyTable) {
    Make();
    D_Option& p = Panel();
    guikit::DialogAnswers answers;
    LRESULT result = 5;
    p.OnTreeRightClick(nullptr, &result);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(p.m_hTreeHit, nullptr);
    p.SendMessage(WM_COMMAND, D_Option::kTreeExpand, 0);
    p.SendMessage(WM_COMMAND, D_Option::kTreeCollapse, 0);
    EXPECT_EQ(p.m_Tree.GetCount(), 0u);
}

} // namespace
} // namespace optionpanel_test::group_choice_tests

namespace optionpanel_test::group_choice_tests {
namespace {

// The group re-layout places the images of these types on the canvas alone: the board hears only the
// signal-type reads of the window sizing, where a placement of its own sends the position.
class GroupRelayoutWire : public SelectionTest, public TwinLinks, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        SelectionTest::TearDown();
    }
    // Frames of the board that are neither signal-type nor parameter reads (the Ostrell's panel read).
    std::vector<std::vector<uint8_t>> OtherFrames() {
        twinEmu.ClearRecords();
        unsigned char types[8] = {};
        twin.RUV_Check_SignalType(0, types, 0);
        twinEmu.WaitFrames(1, 500);
        const auto reads = Raw(twinEmu);
        emu.WaitFrames(emu.Frames().size() + 1, 300);
        std::vector<std::vector<uint8_t>> out;
        for (const auto& f : emu.Frames()) {
            const bool parameterRead = f.valid && f.data.size() >= 2 && f.data[0] == 0x83 && f.data[1] == 'R';
            if (!parameterRead && std::find(reads.begin(), reads.end(), f.raw) == reads.end())
                out.push_back(f.raw);
        }
        return out;
    }
};

TEST_P(GroupRelayoutWire, SendsNoPlacement) {
    const int type = GetParam();
    tmodule& m = Add(0, type);
    m.B_OutputMode[0] = 2;
    if (type == 18) m.B_SubType = 0x40; // an Ostrell that is told its window positions
    G_ZOLNet[kLink].m_Style[0] = twin.m_Style[0] = static_cast<uint8_t>(type);
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20120101;
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    Member(0, 0, 0);
    W_ControlWnd& w = Make();
    // The canvas re-layout sends what its fit changed unless the window keeps the resolutions; here
    // it does, so that the group placement alone is heard.
    w.m_KeepModuleResolution = 1;
    emu.ClearRecords();
    // The group reset that ends the re-layout has nothing to send here: no System.agi groups and no
    // found module to reset.
    G_IsSystem_agi = 0;
    const int found = G_FoundCount[kLink];
    G_FoundCount[kLink] = 0;
    Panel().RelayoutGroupWindows();
    G_FoundCount[kLink] = found;
    w.m_KeepModuleResolution = 0;
    EXPECT_TRUE(OtherFrames().empty());
    emu.ClearRecords();
    G_pImageWnd[kLink][0][0][0]->ApplyGeometry(kLink, 0, 0, 0, 0, 0);
    EXPECT_FALSE(OtherFrames().empty()); // the same placement with sending
}

INSTANTIATE_TEST_SUITE_P(Families, GroupRelayoutWire, ::testing::Values(15, 16, 17, 18, 20),
                         [](const auto& tc) { return "Type" + std::to_string(tc.param); });

} // namespace
} // namespace optionpanel_test::group_choice_tests
