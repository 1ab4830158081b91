// Layouts 2, 3, 5 and 6 on a real control window: the layout dialogs are opened by name, the modeless
// ones created once per module and re-initialised later.
#include "common/temp_dir.h"
#include "controlwnd/module_layout_wnd.h"
#include "params/briefing.h"
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::dialog_layouts_tests {
namespace {

constexpr UINT kLayout2Others = 32879, kLayout2Wide = 32889, kLayout3 = 32848, kLayout5 = 32847,
               kLayout6 = 32862;

class DialogLayouts : public SpecialLayouts {};

TEST_F(DialogLayouts, Layout3CreatesTheDialogOnceThenResetsIt) {
    tmodule& m = Plain(0, 8, 1024, 768);
    W_ControlWnd& w = Window();
    w.m_bStartingUp = 0;
    Command(kLayout3);
    EXPECT_EQ(m.B_LayoutNumber, 2);
    EXPECT_EQ(m.B_LayoutValues[5], 1);
    EXPECT_EQ(m.I_IsSplitScreenLayout(), 1);
    ASSERT_NE(m.m_pSpecialScreenLayoutDlg, nullptr);
    D_SpecialScreenLayout* panel = m.m_pSpecialScreenLayoutDlg;
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(m.B_SplitFlags(), 0x50);

    // While active: the images closed and the kind set, nothing more.
    emu.ClearRecords();
    m.B_LayoutNumber = 0;
    w.m_pOption->m_PanelBusy = 0;
    m.B_SplitVLinePos() = 20;
    Command(kLayout3);
    EXPECT_EQ(m.B_LayoutNumber, 2);
    EXPECT_EQ(m.B_SplitVLinePos(), 20) << "the panel is left alone";
    EXPECT_EQ(w.m_pOption->m_PanelBusy, 0) << "the panel is not disabled";
    EXPECT_EQ(Occurrences([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 0); }), 1);

    // Ended by its "Restore": the next command re-initialises the same panel.
    guikit::Click(panel, IDCANCEL);
    EXPECT_FALSE(panel->IsWindowVisible());
    Command(kLayout3);
    EXPECT_EQ(m.B_LayoutValues[7], 1);
    EXPECT_EQ(m.m_pSpecialScreenLayoutDlg, panel);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(m.B_SplitVLinePos(), 16) << "the line in the middle again";
}

// Layout 5 the same with the router's flags, and without leaving the panel disabled: the router panel
// made once and kept in the record, shown; chosen again after its "Restore", the same panel re-routed.
TEST_F(DialogLayouts, Layout5KeepsThePanel) {
    tmodule& m = Plain(0, 11, 1024, 768);
    W_ControlWnd& w = Window();
    w.m_bStartingUp = 0;
    w.m_pOption->m_PanelBusy = 0;
    Command(kLayout5);
    EXPECT_EQ(m.B_LayoutNumber, 4);
    EXPECT_EQ(m.B_LayoutValues[6], 1);
    EXPECT_EQ(m.I_IsVgaRouterLayout(), 1);
    EXPECT_EQ(w.m_pOption->m_PanelBusy, 0);
    ASSERT_NE(m.m_pVGARouterDlg, nullptr);
    D_VGARouter* panel = m.m_pVGARouterDlg;
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(m.B_RouterImages(), 0x02);
    guikit::Click(panel, IDCANCEL); // "Restore"
    EXPECT_FALSE(panel->IsWindowVisible());
    m.B_RouterImages() = 0x20;
    Command(kLayout5);
    EXPECT_EQ(m.B_LayoutValues[8], 1);
    EXPECT_EQ(m.m_pVGARouterDlg, panel);
    EXPECT_TRUE(panel->IsWindowVisible());
    EXPECT_EQ(m.B_RouterImages(), 0x02) << "routed afresh";
}

// The start-up creation: hidden, with the start-up pair, once.
TEST_F(DialogLayouts, StartUpCreationIsHiddenWithTheStartUpPair) {
    Plain(0, 8, 1024, 768);
    tmodule& m = Plain(2, 11, 1024, 768);
    W_ControlWnd& w = Window();
    w.m_bStartingUp = 1;
    w.ShowSpecialScreenLayoutDlg(kLink, 2);
    w.m_bStartingUp = 0;
    EXPECT_EQ(w.m_nLayoutDlgLink, kLink);
    EXPECT_EQ(w.m_nLayoutDlgID, 2);
    EXPECT_EQ(m.B_LayoutNumber, 2);
    EXPECT_EQ(m.B_LayoutValues[5], 1);
    ASSERT_NE(m.m_pSpecialScreenLayoutDlg, nullptr);
    EXPECT_FALSE(m.m_pSpecialScreenLayoutDlg->IsWindowVisible());
    w.ShowVGARouterDlg(kLink, 2);
    EXPECT_EQ(m.B_LayoutNumber, 4);
    D_VGARouter* panel = m.m_pVGARouterDlg;
    ASSERT_NE(panel, nullptr);
    EXPECT_FALSE(panel->IsWindowVisible());
    EXPECT_EQ(panel->m_ModuleID, 2);
    w.ShowVGARouterDlg(kLink, 2);
    EXPECT_EQ(m.m_pVGARouterDlg, panel) << "once";
}

// The created and re-activated flags come back from the module's preset after a restart, with no panel
// behind them: the start-up creation and Layouts 3 and 5 make the panel all the same.
TEST_F(DialogLayouts, FlagsFromAPresetWithoutAPanelStillGetOne) {
    tmodule& m = Plain(0, 9, 1024, 768);
    W_ControlWnd& w = Window();
    m.B_LayoutValues[5] = m.B_LayoutValues[6] = m.B_LayoutValues[7] = m.B_LayoutValues[8] = 1;
    w.m_bStartingUp = 1;
    w.ShowVGARouterDlg(kLink, 0);
    w.ShowSpecialScreenLayoutDlg(kLink, 0);
    w.m_bStartingUp = 0;
    ASSERT_NE(m.m_pVGARouterDlg, nullptr);
    ASSERT_NE(m.m_pSpecialScreenLayoutDlg, nullptr);

    tmodule& other = Plain(2, 9, 1024, 768);
    other.B_LayoutValues[5] = other.B_LayoutValues[6] = 1;
    G_V.G_nID = 2;
    w.m_pOption->m_PanelBusy = 0;
    Command(kLayout5);
    ASSERT_NE(other.m_pVGARouterDlg, nullptr);
    EXPECT_TRUE(other.m_pVGARouterDlg->IsWindowVisible());
    EXPECT_EQ(other.I_IsVgaRouterLayout(), 1);
}

// Layout 6 marks every found module when the link is in group view and runs the Briefing modally, the
// layout menu off around it; the panel points at the dialog while it runs, and its close clears the
// marks again.
TEST_F(DialogLayouts, Layout6MarksTheFoundModulesAndRunsBriefingModally) {
    TempDir dir;
    const std::string savedRoot = G_DataRoot, savedIni = G_InitialDataIni;
    G_DataRoot = dir.path();
    G_InitialDataIni = dir.file("JRPInitialdata.ini");
    for (const int inUse : {0, 1}) {
        tmodule& a = Plain(0, 16);
        tmodule& b = Plain(4, 16);
        a.I_IsBriefingLayout() = b.I_IsBriefingLayout() = 0;
        W_ControlWnd& w = Window();
        G_LinkInUse[kLink] = inUse;
        bool menuOffDuring = false, pointed = false;
        std::vector<int> marksDuring;
        CDialog::SetModalObserver([&](CDialog& d) {
            CDialog::SetModalObserver(nullptr);
            EXPECT_NE(dynamic_cast<D_Briefing*>(&d), nullptr);
            if (w.m_pModuleLayoutWnd)
                menuOffDuring =
                    (w.m_pModuleLayoutWnd->m_Menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED) != 0;
            pointed = w.m_pOption && w.m_pOption->m_pBriefing == &d;
            marksDuring = {a.I_IsBriefingLayout(), b.I_IsBriefingLayout()};
            guikit::Click(&d, IDOK);
        });
        Command(kLayout6);
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(marksDuring, (std::vector<int>{1, inUse})) << inUse;
        EXPECT_TRUE(pointed) << inUse;
        EXPECT_EQ(w.m_pOption->m_pBriefing, nullptr);
        EXPECT_EQ(a.I_IsBriefingLayout(), 0) << inUse;
        EXPECT_EQ(b.I_IsBriefingLayout(), 0) << inUse;
        if (w.m_pModuleLayoutWnd) {
            EXPECT_TRUE(menuOffDuring);
            EXPECT_FALSE(w.m_pModuleLayoutWnd->m_Menu.GetMenuState(0, MF_BYPOSITION) & MF_GRAYED);
        }
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
    G_DataRoot = savedRoot;
    G_InitialDataIni = savedIni;
}

// Layout 2 opens the real dialogs; OK re-tiles output 0 of the module.
TEST_F(DialogLayouts, Layout2OpensTheDialogOfTheModule) {
    tmodule& m = Plain(0, 16);
    Window();
    std::vector<UINT> opened;
    CDialog::SetModalObserver([&](CDialog& d) {
        opened.push_back(d.GetTemplateId());
        guikit::Click(&d, d.GetTemplateId() == 295 ? 1329 : 1346);
        guikit::Click(&d, IDOK);
    });
    Command(kLayout2Others);
    const int n = m.B_ImageCount[0];
    ASSERT_GT(n, 0);
    EXPECT_NEAR(m.B_Image[0][0].I_CropGoalRightRate, 0.25, 0.01) << "column 0";
    Command(kLayout2Wide);
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(opened, (std::vector<UINT>{295, 296}));
    EXPECT_NEAR(m.B_Image[0][1].I_CropGoalLeftRate, 0.0, 0.01) << "image 1 large, on the left";
    EXPECT_NEAR(m.B_Image[0][0].I_CropGoalLeftRate, 0.75, 0.01);
}

} // namespace
} // namespace screen_layouts_test::dialog_layouts_tests
