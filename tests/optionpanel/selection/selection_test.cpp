// The panel's selection of the module, sub-ID and link, its router and the dock command, on a real
// control window.
#include "adjust/split_screen_panel.h"
#include "adjust/vga_router.h"
#include "common/emulator_link.h"
#include "common/twin_link.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/module_panel_fields.h"
#include "moduledb/tables/name_tables.h"
#include "selection_fixture.h"

namespace optionpanel_test::selection_tests {
namespace {

class Selection : public SelectionTest {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        for (int id : {0, 1, 2}) {
            Add(id, 16);
            Aspect169(kLink, id);
        }
        G_Module[kLink][1].B_Image[0][3].I_IsOpen = 0;
    }
};

TEST_F(Selection, TheIDRadioShowsTheNewModuleAndHidesTheOld) {
    for (int id : {0, 1}) // ZOL-8000 boards: the offline link leaves their images a height
        G_Module[kLink][id].I_Style = 17;
    W_ControlWnd& w = Make();
    for (int i = 0; i < 4; ++i) // the size limits the start-up derives for every module
        G_Module[kLink][1].B_Image[0][i].I_InputSize = G_Module[kLink][0].B_Image[0][i].I_InputSize;
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Visible(0, i));
    guikit::Click(&Panel(), D_Option::kFirstIDRadio + 1);
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nID, 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(Visible(0, i)) << i;
        EXPECT_EQ(Visible(1, i), i != 3) << i;
    }
    EXPECT_TRUE(RelaidOut(kLink, 1, 0));
    EXPECT_EQ(Panel().GetCheckedRadioButton(1001, 1015), 1002);
    EXPECT_EQ(Panel().m_PanelBusy, 0);
    guikit::SaveScreenshot(&w, "selection_module_change");
}

TEST_F(Selection, SelectingTheCurrentModuleAgainDoesNothing) {
    W_ControlWnd& w = Make();
    w.SetWindowText("unchanged");
    D_Option& p = StalePanel();
    p.SelectModuleID(1);
    p.SelectModule(0);
    EXPECT_EQ(w.GetWindowText(), "unchanged");
    EXPECT_EQ(p.m_PanelBusy, 1);
    EXPECT_FALSE(PanelRefreshed());
}

struct SubIDCase {
    const char* name;
    int type;
    DWORD bios;
    BYTE mask;
    int groupOf[4]; // iGroup of each sub-ID
    int before, after;
};

class SubIDOfNewModule : public Selection, public ::testing::WithParamInterface<SubIDCase> {};

TEST_P(SubIDOfNewModule, FollowsTheTypeAndFirmware) {
    const SubIDCase& c = GetParam();
    tmodule& m = Add(5, c.type, 4);
    m.B_SubIdMask = c.mask;
    for (int s = 0; s < 4; ++s)
        m.B_GroupIndex[s] = BYTE(c.groupOf[s]);
    G_ZOLNet[kLink].m_BIOSver[5] = c.bios;
    G_CurGroup.current = 2;
    Make();
    G_V.G_nSID = c.before;
    Panel().SelectModuleID(6);
    EXPECT_EQ(G_V.G_nID, 5);
    EXPECT_EQ(G_V.G_nSID, c.after);
}

INSTANTIATE_TEST_SUITE_P(
    Step5, SubIDOfNewModule,
    ::testing::Values(SubIDCase{"TEQNewFirstInGroup", 19, 0x20080102, 0x0F, {0, 1, 2, 2}, 0, 2},
                      SubIDCase{"TEQNewSkipsTheGap", 19, 0x20080102, 0x0B, {0, 1, 1, 2}, 0, 3},
                      SubIDCase{"TEQOldStopsAtTheGap", 19, 0x20080101, 0x0B, {0, 1, 1, 2}, 1, 1},
                      SubIDCase{"RUV8001New", 20, 0x20080102, 0x0F, {2, 2, 0, 0}, 1, 0},
                      SubIDCase{"RUV8001AtTheDateKeeps", 20, 0x20080101, 0x0F, {2, 2, 2, 2}, 1, 1},
                      SubIDCase{"OtherTypeTakesZero", 17, 0x20120101, 0x0F, {2, 2, 2, 2}, 3, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Selection, SubIDInProductMode3OnlyStores) {
    Make();
    D_Option& p = StalePanel();
    G_ProductMode = 3;
    p.SelectSubID(2, 1);
    EXPECT_EQ(G_V.G_nSID, 2);
    EXPECT_EQ(p.m_PanelBusy, 1);
    G_ProductMode = 0;
}

TEST_F(Selection, SubIDRadioSelectsAndRefreshes) {
    Add(6, 17, 2);
    Make();
    D_Option& p = Panel();
    p.SelectModuleID(7);
    StalePanel();
    p.SendMessage(WM_COMMAND, MAKEWPARAM(D_Option::kFirstSubIDRadio + 1, BN_CLICKED),
                  reinterpret_cast<LPARAM>(p.GetDlgItem(D_Option::kFirstSubIDRadio + 1)->GetSafeHwnd()));
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nSID, 1);
    EXPECT_TRUE(PanelRefreshed());
}

TEST_F(Selection, LinkComboBackOnTheCurrentLinkDoesNothing) {
    W_ControlWnd& w = Make();
    w.SetWindowText("unchanged");
    D_Option& p = StalePanel();
    p.OnSelchangeLink();
    EXPECT_EQ(w.GetWindowText(), "unchanged");
    EXPECT_EQ(p.m_PanelBusy, 1);
}

TEST_F(Selection, AnOfflineLinkKeepsTheSelectionAndTheComboOnTheCurrentLink) {
    constexpr int kOther = 2;
    G_LinkList[1] = kOther;
    G_LinkCount = 2;
    G_LinkAddressText[kOther] = "192.168.0.20";
    G_FoundID[kOther][0] = 3;
    G_FoundCount[kOther] = 1;
    G_ZOLNet[kOther].m_IsOnline = 0;
    Make();
    D_Option& p = Panel();
    ASSERT_EQ(p.m_LinkCombo.GetCount(), 2);
    MarkWindowRects();
    guikit::PickRow(&p, D_Option::kLinkCombo, 1);
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nCom, kLink);
    EXPECT_EQ(G_V.G_nID, 0);
    EXPECT_EQ(p.m_LinkCombo.GetCurSel(), 0);
    for (int i = 0; i < 15; ++i)
        EXPECT_FALSE(p.GetDlgItem(D_Option::kFirstIDRadio + i)->IsWindowEnabled()) << i;
    EXPECT_TRUE(RelaidOut(kLink, 0, 0)); // the old selection laid out again
    G_FoundCount[kOther] = 0;
    G_LinkAddressText[kOther].clear();
}

// An online link chosen in the combo becomes current with its first found module: the old
// module's windows hidden, the new one's shown, the ID radios usable.
TEST_F(Selection, AnOnlineLinkBecomesCurrentWithItsFirstModule) {
    constexpr int kOther = 2;
    zolemu::Emulator board;
    ASSERT_TRUE(board.Start());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kOther], board, 3000));
    G_Module[kOther][3] = G_Module[kLink][1];
    G_ZOLNet[kOther].m_Style[3] = 16;
    G_LinkList[1] = kOther;
    G_LinkCount = 2;
    G_LinkAddressText[kOther] = board.Address();
    G_FoundID[kOther][0] = 3;
    G_FoundCount[kOther] = 1;
    G_Module[kOther][3].B_OutputMode[0] = 7;
    Make();
    D_Option& p = Panel();
    ASSERT_NE(G_pControlWnd->m_pModuleLayoutWnd, nullptr);
    auto shown = [](int link, int id, int i) {
        W_ImageWnd* w = G_pImageWnd[link][id][0][i];
        return w && w->IsWindowVisible();
    };
    ASSERT_TRUE(shown(kLink, 0, 0));
    guikit::PickRow(&p, D_Option::kLinkCombo, 1);
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nCom, kOther);
    EXPECT_EQ(G_V.G_nID, 3);
    EXPECT_EQ(p.m_LinkCombo.GetCurSel(), 1);
    EXPECT_EQ(p.GetCheckedRadioButton(1001, 1015), 1004);
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(shown(kLink, 0, i)) << i;
        EXPECT_EQ(shown(kOther, 3, i), i != 3) << i;
    }
    EXPECT_TRUE(p.GetDlgItem(D_Option::kFirstIDRadio + 3)->IsWindowEnabled());
    EXPECT_EQ(G_pControlWnd->m_pModuleLayoutWnd->m_nCom, kOther);
    EXPECT_EQ(G_pControlWnd->m_nOutputModeIndex, 7) << "the new module's output mode";
    p.m_LinkCombo.SetCurSel(0); // back to link 1 before the window goes
    p.OnSelchangeLink();
    G_pControlWnd->DestroyWindow();
    guikit::ProcessEvents();
    DisconnectDataLink(G_ZOLNet[kOther]);
    board.Stop();
    G_FoundCount[kOther] = 0;
    G_LinkAddressText[kOther].clear();
}

TEST_F(Selection, DockingTwiceGivesTheSameRectangle) {
    W_ControlWnd& w = Make();
    D_Option& p = Panel();
    p.MoveWindow(1200, 150, 300, 500);
    guikit::ProcessEvents();
    RECT panel = Rect(&p);
    const RECT before = G_Module[kLink][0].B_CanvasRect[0];
    const int width = before.right - before.left, height = before.bottom - before.top;
    const RECT expected{panel.left - width, panel.top, panel.left, panel.top + height};
    for (int round = 0; round < 2; ++round) {
        p.SendMessage(WM_COMMAND, D_Option::kDockControlWindow, 0);
        guikit::ProcessEvents();
        const RECT stored = G_Module[kLink][0].B_CanvasRect[0];
        EXPECT_EQ(std::vector<LONG>({stored.left, stored.top, stored.right, stored.bottom}),
                  std::vector<LONG>({expected.left, expected.top, expected.right, expected.bottom}))
            << "round " << round;
        const RECT now = Rect(&w);
        EXPECT_EQ(now.right, panel.left);
        EXPECT_EQ(now.top, panel.top);
    }
}

// A TEQ-8000 sub-ID chosen on the panel: after 0x20080101 the meters of that sub-ID's own board are
// moved and raised; up to that date those of the board the sub-ID uses, and each of them shown only
// when its meter and its label are both marked on.
TEST_F(Selection, SubIDOfATEQMovesTheMetersOfItsBoard) {
    for (const DWORD bios : {DWORD{0x20080102}, DWORD{0x20080101}}) {
        SCOPED_TRACE(bios);
        TearDown();
        SetUp();
        Add(5, 19, 3, 0);
        G_ZOLNet[kLink].m_BIOSver[5] = bios;
        Make();
        G_Module[kLink][5].B_TEQInNSid[1] = 2;
        G_V.G_nID = 5;
        auto own = Meters(5, 1, 1);
        auto used = Meters(5, 2, 2);
        for (CountingMeter* m : {own[0], used[0], used[1]})
            m->shown = false;
        used[0]->m_MeterInfo[0] = used[0]->m_LabelInfo[0] = 0x80;
        used[1]->m_MeterInfo[0] = 0x80; // its label off
        Panel().SelectSubID(1, 0);
        EXPECT_EQ(G_V.G_nSID, 1);
        const bool newer = bios > 0x20080101;
        EXPECT_EQ(own[0]->moves, newer ? 1 : 0);
        EXPECT_EQ(own[0]->raises, newer ? 1 : 0);
        for (CountingMeter* m : used) {
            EXPECT_EQ(m->moves, newer ? 0 : 1);
            EXPECT_EQ(m->raises, newer ? 0 : 1);
        }
        EXPECT_EQ(used[0]->shown, !newer);
        EXPECT_FALSE(used[1]->shown);
        EXPECT_FALSE(own[0]->shown);
    }
}

// A TEQ-8000 chosen in the group view: after 0x20080101 the meters of every sub-ID in the current
// group are moved, shown and raised, those of a sub-ID in another group left; up to that date those
// of the board its sub-ID uses are moved and shown.
TEST_F(Selection, TEQInTheGroupViewBringsItsGroupsMetersForward) {
    for (const DWORD bios : {DWORD{0x20080102}, DWORD{0x20080101}}) {
        SCOPED_TRACE(bios);
        TearDown();
        SetUp();
        tmodule& teq = Add(5, 19, 3, 0);
        G_ZOLNet[kLink].m_BIOSver[5] = bios;
        Make();
        G_LinkInUse[kLink] = 1;
        G_CurGroup.current = 2;
        teq.B_GroupIndex[0] = 2, teq.B_GroupIndex[1] = 0, teq.B_GroupIndex[2] = 2;
        teq.B_TEQInNSid[0] = 1;
        auto first = Meters(5, 0, 1), other = Meters(5, 1, 1), third = Meters(5, 2, 1);
        for (CountingMeter* m : {first[0], other[0], third[0]})
            m->shown = false;
        Panel().SelectModuleID(6);
        EXPECT_EQ(G_V.G_nID, 5);
        EXPECT_EQ(G_V.G_nSID, 0);
        if (bios > 0x20080101) {
            EXPECT_TRUE(third[0]->shown);
            EXPECT_EQ(third[0]->moves, 1);
            EXPECT_EQ(third[0]->raises, 1);
            EXPECT_TRUE(first[0]->shown);
            EXPECT_FALSE(other[0]->shown) << "its sub-ID is in another group";
            EXPECT_EQ(other[0]->moves, 0);
        } else {
            EXPECT_TRUE(other[0]->shown) << "the board sub-ID 0 uses";
            EXPECT_GE(other[0]->moves, 1);
            EXPECT_FALSE(third[0]->shown);
            EXPECT_EQ(third[0]->moves, 0);
        }
    }
}

// A sub-ID chosen with its title in the group view raises the module's windows in their stored order
// (the top window last) and renews the main window's title; without the title neither happens.
TEST_F(Selection, SubIDWithTitleRaisesTheGroupWindows) {
    for (const int withTitle : {1, 0}) {
        SCOPED_TRACE(withTitle);
        TearDown();
        SetUp();
        W_ControlWnd& w = Make();
        G_Module[kLink][0].B_WndTop_ZOL4x[0] = 1;
        G_LinkInUse[kLink] = 1;
        w.SetWindowText("old");
        for (int i : {1, 0, 2, 3}) // image 1 lowest
            G_pImageWnd[kLink][0][0][i]->BringWindowToTop();
        Panel().SelectSubID(0, withTitle);
        EXPECT_EQ(TopImageOf(&w, kLink, 0), withTitle ? 1 : 3);
        EXPECT_EQ(w.GetWindowText() != "old", withTitle == 1);
        G_LinkInUse[kLink] = 0;
    }
}

// The Special Screen Layout and VGA Router dialogs of the module left are hidden where they exist and
// their layout is active; those of the new module are shown again only on a link without groups.
TEST_F(Selection, TheLayoutDialogsAreHiddenAndShownAroundTheSelection) {
    for (const int inUse : {0, 1}) {
        SCOPED_TRACE(inUse);
        TearDown();
        SetUp();
        Make();
        G_LinkInUse[kLink] = inUse;
        tmodule& left = G_Module[kLink][0];
        left.B_LayoutValues[5] = left.B_LayoutValues[6] = 1; // both dialogs made, both active
        left.I_IsSplitScreenLayout() = left.I_IsVgaRouterLayout() = 1;
        tmodule& next = G_Module[kLink][1];
        next.B_LayoutValues[5] = next.B_LayoutValues[6] = 1; // both made, the router active
        next.I_IsVgaRouterLayout() = 1;
        G_Module[kLink][2].I_IsSplitScreenLayout() = 1; // active, its dialog never made
        // The panels of the module left (shown) and the router of the next one (hidden).
        D_SpecialScreenLayout leftSplit(G_pControlWnd, kLink, 0);
        leftSplit.Create(D_SpecialScreenLayout::IDD, G_pControlWnd);
        left.m_pSpecialScreenLayoutDlg = &leftSplit;
        leftSplit.ShowWindow(SW_SHOW);
        D_VGARouter leftRouter(G_pControlWnd, kLink, 0), nextRouter(G_pControlWnd, kLink, 1);
        leftRouter.Create(D_VGARouter::IDD, G_pControlWnd);
        nextRouter.Create(D_VGARouter::IDD, G_pControlWnd);
        left.m_pVGARouterDlg = &leftRouter;
        next.m_pVGARouterDlg = &nextRouter;
        leftRouter.ShowWindow(SW_SHOW);
        nextRouter.ShowWindow(SW_HIDE);
        Panel().SelectModuleID(2);
        EXPECT_EQ(G_Module[kLink][2].m_pSpecialScreenLayoutDlg, nullptr) << "the selection makes no dialog";
        EXPECT_FALSE(leftSplit.IsWindowVisible());
        EXPECT_FALSE(leftRouter.IsWindowVisible());
        EXPECT_EQ(nextRouter.IsWindowVisible() != FALSE, !inUse);
        left.m_pVGARouterDlg = next.m_pVGARouterDlg = nullptr;
        left.m_pSpecialScreenLayoutDlg = nullptr;
        leftSplit.DestroyWindow();
        leftRouter.DestroyWindow();
        nextRouter.DestroyWindow();
        G_LinkInUse[kLink] = 0;
    }
}

// The new module in a window group, where the group raise leaves its windows: its top image comes
// forward over the old module's windows, then the clocks of the group's members that stay in full
// screen (bits 0 and 1). A clock with bit 0 alone and one of another group stay behind.
TEST_F(Selection, InAWindowGroupTheTopImageAndTheStayingClocksComeForward) {
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    for (int id : {3, 4, 5}) // family 15, with a clock window
        Add(id, 0x8F, 1, 1);
    for (int id : {0, 1, 3, 5})
        Member(0, id, 0);
    Member(1, 4, 0);
    G_GroupLayoutFullScreen[0] = 1;
    G_Module[kLink][1].B_WndTop_ZOL4x[0] = 2;
    G_Module[kLink][3].B_Clock[0].ClockFlags = 3;
    G_Module[kLink][4].B_Clock[0].ClockFlags = 3;
    G_Module[kLink][5].B_Clock[0].ClockFlags = 1;
    W_ControlWnd& w = Make();
    const auto clock = [](int id) -> CWnd* { return G_pClockWnd[kLink][id][0]; };
    const auto image = [](int id, int i) -> CWnd* { return G_pImageWnd[kLink][id][0][i]; };
    for (int id : {3, 4, 5})
        ASSERT_NE(clock(id), nullptr) << id;
    for (int i = 0; i < 4; ++i)
        image(0, i)->BringWindowToTop();
    Panel().SelectModuleID(2);
    ASSERT_EQ(G_V.G_nID, 1);
    const std::vector<CWnd*> z = guikit::ZOrder(&w);
    const auto at = [&](CWnd* c) { return std::find(z.begin(), z.end(), c) - z.begin(); };
    EXPECT_EQ(z.front(), clock(3));
    EXPECT_EQ(TopImageOf(&w, kLink, 1), 2);
    for (int i = 0; i < 4; ++i) {
        EXPECT_LT(at(image(1, 2)), at(image(0, i))) << i;
        EXPECT_GT(at(clock(4)), at(image(0, i))) << "another group's clock, " << i;
        EXPECT_GT(at(clock(5)), at(image(0, i))) << "a clock with bit 0 alone, " << i;
    }
}

// ---- The router, driven by keys on the panel and by menu commands.

class Router : public Selection {
  protected:
    void SetUp() override {
        Selection::SetUp();
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        Add(4, 17, 2);
        Member(0, 0, 0);
        Member(0, 1, 0);
        Member(1, 4, 0);
    }
    QWidget* Keys() { return Panel().GetDlgItem(D_Option::kLinkCombo)->GetWidget(); }
};

TEST_F(Router, EveryCommandTracesOnBothPasses) {
    Make();
    Traces traces;
    guikit::PressKey(Keys(), Qt::Key_F3, Qt::ControlModifier); // 33178
    guikit::ProcessEvents(20);
    EXPECT_TRUE(guikit::WaitFor([&] { return traces.Count("OWnd 33178") == 2; }));
}

TEST_F(Router, CtrlNSelectsTheGroupMemberWithThatID) {
    Make();
    guikit::PressKey(Keys(), Qt::Key_2, Qt::ControlModifier); // module ID 1
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nID, 1);
    EXPECT_EQ(Panel().GetCheckedRadioButton(1001, 1015), 1002);
}

// With the current output in full screen, Ctrl+n first takes its full-screen image out of full
// screen on its own window, then selects the member.
TEST_F(Router, CtrlNLeavesTheCurrentFullScreenFirst) {
    tmodule& m = G_Module[kLink][0];
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 1;
    m.B_Image[0][1].I_IsFullScreen = 1;
    Make();
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][1];
    w->m_IsFullScreen = 1;
    guikit::PressKey(Keys(), Qt::Key_2, Qt::ControlModifier); // module ID 1
    guikit::ProcessEvents();
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 0);
    EXPECT_EQ(w->m_IsFullScreen, 0);
    EXPECT_EQ(G_V.G_nID, 1);
}

TEST_F(Router, CtrlNWithoutSuchAMemberDoesNothing) {
    W_ControlWnd& w = Make();
    w.SetWindowText("unchanged");
    guikit::PressKey(Keys(), Qt::Key_3, Qt::ControlModifier); // ID 2 is found but in no member
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nID, 0);
    EXPECT_EQ(w.GetWindowText(), "unchanged");
}

TEST_F(Router, TwoMembersOfOneModuleSelectItOnceWithItsSubID) {
    Member(0, 4, 1);
    Member(0, 4, 0);
    Make();
    G_V.G_nSID = 1;
    guikit::PressKey(Keys(), Qt::Key_5, Qt::ControlModifier);
    guikit::ProcessEvents();
    EXPECT_EQ(G_V.G_nID, 4);
    EXPECT_EQ(G_V.G_nSID, 0); // step 5: any type but 19 and 20 takes sub-ID 0
    EXPECT_EQ(Panel().GetCheckedRadioButton(1001, 1015), 1005);
    EXPECT_EQ(Panel().GetCheckedRadioButton(1700, 1703), 1700);
}

TEST_F(Router, TheClickMarkIsClearedAfterACommand) {
    Make();
    tpanelfields& f = G_ModulePanelFields[kLink][0];
    f.I_ClickMarked = 1;
    f.I_ClickMarkImage = 2;
    G_pImageWnd[kLink][0][0][2]->m_ClickMark = 1;
    guikit::PressKey(Keys(), Qt::Key_F4, Qt::ControlModifier);
    guikit::ProcessEvents();
    EXPECT_EQ(f.I_ClickMarked, 0);
    EXPECT_EQ(f.I_ClickMarkImage, 5);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][2]->m_ClickMark, 0);
}

struct MoveCase {
    const char* name;
    BYTE systemAgi;
    int linkInUse;
    UINT command;
    int group; // the group module 1 ends in
};

class SetToCommand : public Router, public ::testing::WithParamInterface<MoveCase> {};

// A menu command reaches the panel as the enable query and then as the command; the move runs once:
// module 1 leaves group 1 for the chosen group, and the closing warning comes once.
TEST_P(SetToCommand, MovesOnTheEnablePassOnly) {
    Make();
    G_IsSystem_agi = GetParam().systemAgi;
    G_LinkInUse[kLink] = GetParam().linkInUse;
    guikit::DialogAnswers answers;
    Panel().m_MoveID = 1;
    Panel().SendMessage(WM_COMMAND, GetParam().command, 0);
    guikit::ProcessEvents();
    const int g = GetParam().group;
    EXPECT_EQ(G_Module[kLink][1].B_GroupIndex[0], g);
    EXPECT_EQ(IsInGroup(BYTE(g), kLink, 1, 0), 1);
    EXPECT_EQ(G_GroupHeader.groupCount, g == 2 ? 3 : 2);
    int warnings = 0;
    for (const UserDialogRequest& r : answers.Asked())
        warnings += r.caption == "WARNING" && r.text.rfind("Configuration had been changed.", 0) == 0;
    EXPECT_EQ(warnings, g == 0 ? 0 : 1);
    EXPECT_EQ(Panel().m_MoveID, g == 0 ? 1 : 255);
}

INSTANTIATE_TEST_SUITE_P(Passes, SetToCommand,
                         ::testing::Values(MoveCase{"GroupModeInUse", 1, 1, 32973, 1},
                                           MoveCase{"NewGroupItem", 1, 1, 32974, 2},
                                           MoveCase{"PastTheNewGroupItem", 1, 1, 32975, 0},
                                           MoveCase{"NoGroupMode", 0, 1, 32973, 0},
                                           MoveCase{"LinkNotInUse", 1, 0, 32973, 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---- Z-order helpers of the four-window families.

class FourWindowOrder : public SelectionTest, public TwinLinks {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
        tmodule& m = Add(0, 8);
        twin.m_Style[0] = G_ZOLNet[kLink].m_Style[0] = 8;
        twin.m_BIOSver[0] = 0x20120101;
        m.B_OutputMode[0] = 2;
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        SelectionTest::TearDown();
    }
};

// The new module's output in full screen with its full-screen image sent to the back: that image goes
// down in the layer list on the canvas alone; the module hears no stacking command.
class ToBackOnSelection : public SelectionTest, public TwinLinks {
  protected:
    void SetUp() override {
        SelectionTest::SetUp();
        std::copy(std::begin(G_ZOLNet[kLink].m_Style), std::end(G_ZOLNet[kLink].m_Style), m_styles);
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
    }
    void TearDown() override {
        std::copy(std::begin(m_styles), std::end(m_styles), G_ZOLNet[kLink].m_Style);
        CloseTwinLinks(G_ZOLNet[kLink]);
        SelectionTest::TearDown();
    }
    BYTE m_styles[16] = {};
};

TEST_F(ToBackOnSelection, TheFullScreenImageGoesDownWithoutTheModule) {
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    Add(0, 16);
    tmodule& m = Add(4, 17);
    m.B_SubType = 2; // four images in two pairs
    const BYTE layers[8] = {2, 3, 0, 1, 4, 5, 6, 7};
    std::copy(layers, layers + 8, m.B_LayerOrder);
    m.B_OutputMode[0] = 2;
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 2;
    m.B_Image[0][2].I_IsFullScreen = 1;
    m.B_Image[0][2].I_ToBack = 1;
    for (int id : {0, 4})
        twin.m_Style[id] = G_ZOLNet[kLink].m_Style[id] = static_cast<uint8_t>(G_Module[kLink][id].I_Style);
    Member(0, 0, 0);
    Member(0, 4, 0);
    W_ControlWnd& w = Make();
    emu.ClearRecords();
    Panel().SelectModuleID(5);
    ASSERT_EQ(G_V.G_nID, 4);
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 8),
              (std::vector<BYTE>{0, 1, 3, 2, 4, 5, 6, 7}));
    std::vector<int> order;
    for (CWnd* c : guikit::ZOrder(&w))
        for (int i = 0; i < 4; ++i)
            if (c == G_pImageWnd[kLink][4][0][i]) order.push_back(i);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 3, 2}));
    const auto stacking = FramesOf([&](CZOL_Net& n) {
        for (int id : {0, 4})
            for (int i = 0; i < 4; ++i)
                n.ZOL_BringToTop(id, G_OutputModeCode[G_Module[kLink][id].B_OutputMode[0]], i, 0);
    });
    ASSERT_EQ(stacking.size(), 8u);
    for (const auto& f : Settled(emu))
        EXPECT_EQ(std::find(stacking.begin(), stacking.end(), f), stacking.end()) << "a stacking command";
}

struct OrderCase {
    const char* name;
    int slave[2]; // B_SlaveSeries
    int top1, top2;
    std::vector<int> sent; // images brought to top, in order
};

class ReapplyOrder : public FourWindowOrder, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(ReapplyOrder, SendsThePairsInTheirOrder) {
    const OrderCase& c = GetParam();
    tmodule& m = G_Module[kLink][0];
    m.B_SlaveSeries[0] = c.slave[0];
    m.B_SlaveSeries[1] = c.slave[1];
    m.B_WndSeries_Slave1[1] = c.top1;
    m.B_WndSeries_Slave2[1] = c.top2;
    Make();
    emu.ClearRecords();
    Panel().ReapplyImageOrder();
    for (int image : c.sent)
        twin.ZOL_BringToTop(0, G_OutputModeCode[2], image, 0);
    twinEmu.WaitFrames(twinEmu.Frames().size(), 500);
    emu.WaitFrames(twinEmu.Frames().size() + 1, c.sent.empty() ? 300 : 800);
    EXPECT_EQ(Raw(emu), Raw(twinEmu));
}

INSTANTIATE_TEST_SUITE_P(Series, ReapplyOrder,
                         ::testing::Values(OrderCase{"FirstPairFirst", {0, 1}, 1, 2, {0, 1, 3, 2}},
                                           OrderCase{"SecondPairFirst", {1, 0}, 0, 3, {2, 3, 1, 0}},
                                           OrderCase{"RecordOutsideItsPair", {0, 0}, 2, 3, {2, 3}},
                                           OrderCase{"BothSet", {1, 1}, 1, 2, {}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(FourWindowOrder, FullScreenLayersRaiseThePartners) {
    tmodule& m = G_Module[kLink][0];
    m.B_ImageCount[0] = 8;
    m.B_WndSeries_Slave2[0] = 3;
    m.B_WndSeries_Slave2[1] = 2;
    W_ControlWnd& w = Make();
    D_Option& p = Panel();
    EXPECT_EQ(p.RaiseFullScreenLayers(1), TRUE); // no to-back image
    m.B_FullScreen[0] = 1;
    EXPECT_EQ(p.RaiseFullScreenLayers(1), TRUE);
    m.B_Image[0][5].I_ToBack = 1;
    G_pImageWnd[kLink][0][0][6]->BringWindowToTop();
    EXPECT_EQ(p.RaiseFullScreenLayers(1), FALSE);
    EXPECT_EQ(TopImageOf(&w, kLink, 0), 6); // nothing raised
    m.B_Image[0][0].I_ToBack = 1;
    EXPECT_EQ(p.RaiseFullScreenLayers(1), FALSE);
    std::vector<int> order;
    for (CWnd* c : guikit::ZOrder(&w))
        for (int i = 0; i < 4; ++i)
            if (c == G_pImageWnd[kLink][0][0][i]) order.push_back(i);
    EXPECT_EQ(order.front(), 2); // window 1, then 3, then 2 on top
    EXPECT_EQ(order[1], 3);
    EXPECT_EQ(order[2], 1);
}

} // namespace
} // namespace optionpanel_test::selection_tests
