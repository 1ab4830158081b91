// The first display of the current group in group mode: which image and clock windows show, the
// group combo and the selection, and the device raise of full-screen images.
#include "control_wnd_fixture.h"
#include "panel_bracket_probe.h"

namespace controlwnd_test::first_display_tests {
namespace {

class FirstDisplay : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_IsSystem_agi = 1;
        G_GroupHeader.groupCount = 3;
        G_CurGroup.current = 1;
        for (const int id : {2, 5}) {
            tmodule& m = Add(id, 17, 1, 3);
            m.B_GroupIndex[0] = 1;
            m.B_Image[0][2].I_IsOpen = 0;
            SetGroupMember(1, static_cast<BYTE>(id), 0, kLink);
        }
        G_V.G_nID = 2;
    }
    static bool Visible(int id, int i) { return G_pImageWnd[kLink][id][0][i]->IsWindowVisible() != 0; }
};

TEST_F(FirstDisplay, OpenImagesShownGroupComboAndSelection) {
    W_ControlWnd& w = Make();
    for (const int id : {2, 5}) {
        EXPECT_TRUE(Visible(id, 0));
        EXPECT_TRUE(Visible(id, 1));
        EXPECT_FALSE(Visible(id, 2));
        EXPECT_EQ(G_Module[kLink][id].B_LayoutNumber, 8);
    }
    EXPECT_EQ(G_LinkInUse[kLink], 1);
    CComboBox* combo = w.m_pOption->GroupCombo();
    ASSERT_EQ(combo->GetCount(), 3);
    EXPECT_EQ(combo->GetLBText(2), "3");
    EXPECT_EQ(combo->GetCurSel(), 1);
    // The "Set to" popup holds the three groups and "New Group", once each.
    CMenu* setTo = w.m_pOption->SetToMenu();
    ASSERT_NE(setTo, nullptr);
    ASSERT_EQ(setTo->GetMenuItemCount(), 4u);
    EXPECT_EQ(setTo->GetMenuString(2, MF_BYPOSITION), "Group3");
    EXPECT_EQ(setTo->GetMenuString(3, MF_BYPOSITION), "New Group");
    EXPECT_EQ(setTo->GetMenuItemID(3), 32975u);
    EXPECT_EQ(G_V.G_nID, 2); // the group's first member
    EXPECT_EQ(TopImageOf(&w, kLink, 2), 0);
    EXPECT_EQ(G_Module[kLink][2].B_WndTop_ZOL4x[0], 0);
    // The panel's own initialisation saw no group view yet; the refresh after the first display does.
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_EQ(w.m_pOption->GetDlgItemText(D_Option::kSelectIDBox), "Select ID or Add to Other Group");
}

TEST_F(FirstDisplay, FullScreenGroupShowsOnlyFullScreenImages) {
    G_GroupFullScreen[1] = 1;
    G_Module[kLink][5].B_Image[0][1].I_IsFullScreen = 1;
    PanelBracketProbe probe(CurrentPanel);
    Make();
    EXPECT_FALSE(Visible(2, 0));
    EXPECT_FALSE(Visible(5, 0));
    EXPECT_TRUE(Visible(5, 1));
    // The display disables the panel; the refresh after it brings it back.
    EXPECT_EQ(probe.BusyAt("Top Wnd"), 1);
    EXPECT_EQ(probe.BusyAt("W_ControlWnd Start"), 0);
}

TEST_F(FirstDisplay, AnImageSentToBackShowsTheOpenImagesOfEveryMember) {
    G_Module[kLink][5].B_Image[0][0].I_ToBack = 1;
    G_Module[kLink][2].B_Image[0][1].I_IsOpen = 0;
    Make();
    EXPECT_TRUE(Visible(5, 0));
    EXPECT_TRUE(Visible(2, 0));
    EXPECT_FALSE(Visible(2, 1));
    EXPECT_TRUE(Visible(5, 1));
    EXPECT_FALSE(Visible(5, 2));
}

TEST_F(FirstDisplay, WithoutGroupModeTheCurrentModulesOpenImages) {
    G_IsSystem_agi = 0;
    W_ControlWnd& w = Make();
    EXPECT_TRUE(Visible(2, 0));
    EXPECT_FALSE(Visible(2, 2));
    EXPECT_FALSE(Visible(5, 0));
    EXPECT_EQ(G_LinkInUse[kLink], 0);
    EXPECT_EQ(w.m_pOption->SetToMenu()->GetMenuItemCount(), 1u); // the popup was not rebuilt
}

} // namespace
} // namespace controlwnd_test::first_display_tests
