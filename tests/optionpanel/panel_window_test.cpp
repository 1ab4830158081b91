// The panel's initialisation in the normal product modes: link and group choices, the "Set to"
// popup, the link box caption, the radios, the bracket; Enter, Escape and WM_CLOSE keep it open.
#include "option_panel_fixture.h"
#include "platform/image_list.h"

namespace optionpanel_test::panel_window_tests {
namespace {

using Panel = OptionPanelTest;

// Tries each route by which a dialog normally closes: the keys, the close message, and the OK and
// Cancel commands those keys stand for.
TEST_F(Panel, EnterEscapeAndCloseLeaveItOpenAndUnchanged) {
    D_Option& p = Make();
    RECT before;
    p.GetWindowRect(&before);
    const std::string caption = p.GetWindowText();
    QWidget* combo = p.GetDlgItem(D_Option::kLinkCombo)->GetWidget();
    guikit::PressKey(combo, Qt::Key_Return);
    guikit::PressKey(combo, Qt::Key_Escape);
    guikit::PressKey(p.GetClientWidget(), Qt::Key_Enter);
    p.SendMessage(WM_CLOSE);
    // Unlike the sent message, the posted one waits in the queue and is handled only when events
    // are processed below.
    p.PostMessage(WM_CLOSE);
    p.SendMessage(WM_COMMAND, IDOK);
    p.SendMessage(WM_COMMAND, IDCANCEL);
    guikit::ProcessEvents(20);
    // The checks below use the window, so the test stops here if it is gone.
    ASSERT_TRUE(IsWindow(p.GetSafeHwnd()));
    EXPECT_TRUE(p.IsWindowVisible());
    RECT after;
    p.GetWindowRect(&after);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.Width(), before.Width());
    EXPECT_EQ(after.Height(), before.Height());
    EXPECT_EQ(p.GetWindowText(), caption);
}

// Detection went through links 1 to 3; link 2 had no module: its item is left out and link 3 moves
// up, so combo position k stays link G_LinkList[k].
TEST_F(Panel, LinkComboFollowsTheLinkListAndSkipsEmptyLinks) {
    // With link 1 from SetUp the list becomes {1, 3}: link 2 counts as scanned but has no modules,
    // so it gets no entry.
    AddLink(2, "192.168.0.11", 0);
    AddLink(3, "192.168.0.12", 2);
    D_Option& p = Make();
    ASSERT_EQ(p.m_LinkCombo.GetCount(), 2);
    EXPECT_EQ(p.m_LinkCombo.GetLBText(0), "192.168.0.10");
    EXPECT_EQ(p.m_LinkCombo.GetLBText(1), "192.168.0.12");
    // A combo position is not a link number. Position 1 is link 3 here, and the link has to be
    // looked up through G_LinkList.
    for (int k = 0; k < G_LinkCount; ++k)
        EXPECT_EQ(p.m_LinkCombo.GetLBText(k), G_LinkAddressText[G_LinkList[k]]);
    EXPECT_EQ(p.m_LinkCombo.GetCurSel(), 0);
}

TEST_F(Panel, SerialLinksShowTheirPortNumbers) {
    // The mode and the texts are set before Make(), since the combo is filled during creation.
    // Links 2 and 3 are skipped altogether, yet link 4 still takes combo position 1.
    G_CommMode = 0;
    G_LinkAddressText[kLink] = "01";
    AddLink(4, "04", 1);
    D_Option& p = Make();
    ASSERT_EQ(p.m_LinkCombo.GetCount(), 2);
    EXPECT_EQ(p.m_LinkCombo.GetLBText(0), "01");
    EXPECT_EQ(p.m_LinkCombo.GetLBText(1), "04");
}

// One communication mode and the caption expected on the link box. The name ends up in the test's
// name, so it can hold only letters and digits.
struct LinkBoxCase {
    const char* name;
    int commMode;
    const char* caption;
};
class LinkBoxCaption : public OptionPanelTest, public ::testing::WithParamInterface<LinkBoxCase> {};

TEST_P(LinkBoxCaption, IPForTypedOrSearchedLinksElseCOM) {
    G_CommMode = GetParam().commMode;
    D_Option& p = Make();
    EXPECT_EQ(p.GetDlgItemText(D_Option::kLinkBox), GetParam().caption);
}

INSTANTIATE_TEST_SUITE_P(Modes, LinkBoxCaption,
                         ::testing::Values(LinkBoxCase{"Scan", 0, "COM"}, LinkBoxCase{"TypedIP", 1, "IP"},
                                           LinkBoxCase{"Broadcast", 2, "IP"},
                                           LinkBoxCase{"OnePort", 3, "COM"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(Panel, RadiosOfTheCurrentIDAndSubIDAreChecked) {
    Module(6, 17);
    // The order is link, ID, sub-ID, the last two counted from 0. Module() gives ID 6 a single
    // sub-ID, yet radio 2 must still be checked: the radios follow this selection and not the
    // module's sub-ID count.
    G_V = {kLink, 6, 2};
    D_Option& p = Make();
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(p.IsDlgButtonChecked(D_Option::kFirstIDRadio + i), i == 6 ? 1u : 0u) << i;
    for (int s = 0; s < 4; ++s)
        EXPECT_EQ(p.IsDlgButtonChecked(D_Option::kFirstSubIDRadio + s), s == 2 ? 1u : 0u) << s;
}

TEST_F(Panel, GroupsInUseWithoutGroupsOfferOnlyNewGroup) {
    // The group count is still 0 from the reset, which gives groups in use but none defined.
    G_CurGroup.groupsInUse = 1;
    D_Option& p = Make();
    // The refresh that ends the initialisation turns the combo off again: no group view on the link.
    EXPECT_FALSE(p.m_GroupCombo.IsWindowEnabled());
    EXPECT_EQ(p.m_GroupCombo.GetCount(), 0);
    ASSERT_NE(p.m_pPopup, nullptr);
    // The first submenu of m_pPopup is "Set to". "New Group" takes the place of the template's
    // "Group1" and has the same ID, 32972, so the ID alone does not say which of the two an item
    // is.
    CMenu* setTo = p.m_pPopup->GetSubMenu(0);
    ASSERT_EQ(setTo->GetMenuItemCount(), 1u);
    EXPECT_EQ(setTo->GetMenuString(0, MF_BYPOSITION), "New Group");
    EXPECT_EQ(setTo->GetMenuItemID(0), 32972u);
}

TEST_F(Panel, ThreeGroupsFillTheComboAndTheSetToPopup) {
    G_CurGroup.groupsInUse = 1;
    // Groups count from 0 here and from 1 on screen, so this selects combo position 2, which shows
    // "3".
    G_CurGroup.current = 2;
    G_GroupHeader.groupCount = 3;
    D_Option& p = Make();
    ASSERT_EQ(p.m_GroupCombo.GetCount(), 3);
    for (int g = 0; g < 3; ++g)
        EXPECT_EQ(p.m_GroupCombo.GetLBText(g), std::to_string(g + 1));
    EXPECT_EQ(p.m_GroupCombo.GetCurSel(), 2);
    CMenu* setTo = p.m_pPopup->GetSubMenu(0);
    ASSERT_EQ(setTo->GetMenuItemCount(), 4u);
    const char* texts[] = {"Group1", "Group2", "Group3", "New Group"};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(setTo->GetMenuString(static_cast<UINT>(i), MF_BYPOSITION), texts[i]);
        // The three groups take 32972 to 32974 and "New Group" takes 32975. Its ID is thus 32972
        // plus the group count and moves whenever a group is added or removed.
        EXPECT_EQ(setTo->GetMenuItemID(i), static_cast<UINT>(32972 + i));
    }
}

TEST_F(Panel, GroupsNotInUseDisableTheGroupCombo) {
    // Three groups exist but groupsInUse stays 0, so the empty, disabled combo is due to that flag
    // and not to a lack of groups.
    G_GroupHeader.groupCount = 3;
    D_Option& p = Make();
    EXPECT_FALSE(p.m_GroupCombo.IsWindowEnabled());
    EXPECT_EQ(p.m_GroupCombo.GetCount(), 0);
    EXPECT_EQ(p.m_pPopup->GetSubMenu(0)->GetMenuString(0, MF_BYPOSITION), "Group1");
}

// Covers the state a new panel starts from, before any move, preset or dialog has changed it.
TEST_F(Panel, InitialisationResetsTheMembersAndEndsWithTheBracket) {
    D_Option& p = Make();
    EXPECT_EQ(p.m_PlayIdle, 1);
    // The 255 expected in both move members below lies outside the 0 to 14 of the ID radios and
    // the 0 to 3 of the sub-ID radios, so it cannot match a real selection.
    EXPECT_EQ(p.m_MoveID, 255);
    EXPECT_EQ(p.m_MoveSubID, 255);
    EXPECT_EQ(p.m_PanelBusy, 0);
    EXPECT_EQ(p.m_pTestDialog, nullptr);
    EXPECT_EQ(p.m_pBriefing, nullptr);
    EXPECT_EQ(p.m_PresetByte, 255);
    // With flags of 0 or 1, a sum of 1 means that exactly one of the five is set, whichever it is.
    EXPECT_EQ(p.m_PresetFlags[0] + p.m_PresetFlags[1] + p.m_PresetFlags[2] + p.m_PresetFlags[3] +
                  p.m_PresetFlags[4],
              1);
    // SetUp leaves the product mode at 0, and the HDMI Audio button appears only in mode 3.
    EXPECT_FALSE(p.GetDlgItem(2236)->IsWindowVisible());
    EXPECT_FALSE(p.GetDlgItem(D_Option::kTree)->IsWindowVisible());
    // The bracket ran: the ID radios carry their pictures.
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(p.m_IDRadio[k].GetIcon(), LoadIcon(D_Option::kFirstIDIcon + k)) << k;
}

// Eight statics, each exactly over its image's name static, shown and empty until refreshed.
TEST_F(Panel, EightLabelStaticsCoverTheImageNames) {
    D_Option& p = Make();
    for (int slot = 0; slot < 8; ++slot) {
        LabelStaticState s;
        // The state is read into s, so the test stops if the slot has no static to describe.
        ASSERT_TRUE(GetLabelStaticState(slot, &s)) << slot;
        EXPECT_EQ(s.parent, p.GetSafeHwnd());
        // Slots count from 0 and image names from 1, so slot 0 is compared with image 1. The
        // name's rectangle is converted to the panel's client coordinates to match the one in s.
        const RECT name = ClientRectOf(p, D_Option::ImageNameId(slot + 1));
        EXPECT_EQ(s.rect.left, name.left) << slot;
        EXPECT_EQ(s.rect.top, name.top) << slot;
        EXPECT_EQ(s.rect.right, name.right) << slot;
        EXPECT_EQ(s.rect.bottom, name.bottom) << slot;
        EXPECT_TRUE(s.visible);
    }
}

} // namespace
} // namespace optionpanel_test::panel_window_tests
