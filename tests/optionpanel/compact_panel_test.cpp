// The compact panels of product modes 2 and 3, and screenshots of the panel in modes 0, 2 and 3 with
// Unicode label texts in the statics.
#include "option_panel_fixture.h"

namespace optionpanel_test::compact_panel_tests {
namespace {

// Mode3Panel and PanelScreenshot derive from this class, and
// Mode2KeepsFourImageRowsAndTheButtonRows uses it directly. The helpers are static and read a
// panel that already exists, so the product mode has to be set and Make called before them;
// NormalWidth is the exception, as it builds a panel of its own.
class CompactPanel : public OptionPanelTest {
  protected:
    static bool Shown(D_Option& p, int id) { return p.GetDlgItem(id)->IsWindowVisible() != 0; }
    // Checks the horizontal edges and the height only. The vertical place is left to ExpectRows,
    // so a button moved up or down alone does not fail here.
    static void ExpectSpan(D_Option& p, int id, int left, int right, int height) {
        const RECT r = ClientRectOf(p, id);
        EXPECT_EQ(r.left, left) << id;
        EXPECT_EQ(r.right, right) << id;
        EXPECT_EQ(r.Height(), height) << id;
    }
    // Each row of buttons starts 6 pixels below the one before.
    static void ExpectRows(D_Option& p, const std::vector<int>& firstOfRows) {
        // Takes one control per row, from top to bottom. With rows 20 pixels high, each top lies
        // 26 below the one before. Buttons that share a row need a check of their own.
        for (size_t i = 1; i < firstOfRows.size(); ++i)
            EXPECT_EQ(ClientRectOf(p, firstOfRows[i]).top, ClientRectOf(p, firstOfRows[i - 1]).bottom + 6)
                << firstOfRows[i];
    }
    // The image names are hidden in the compact modes, but their rectangles still tell where the
    // statics belong. Slots count from 0 and name IDs from 1, so slot 0 lies over name 1.
    static void ExpectStaticsOverNames(D_Option& p, int count) {
        for (int slot = 0; slot < count; ++slot) {
            LabelStaticState s;
            ASSERT_TRUE(GetLabelStaticState(slot, &s)) << slot;
            EXPECT_EQ(s.parent, p.GetSafeHwnd());
            const RECT name = ClientRectOf(p, D_Option::ImageNameId(slot + 1));
            EXPECT_EQ(s.rect.left, name.left);
            EXPECT_EQ(s.rect.top, name.top);
            EXPECT_EQ(s.rect.right, name.right);
            EXPECT_EQ(s.rect.bottom, name.bottom);
        }
        for (int slot = count; slot < 8; ++slot) {
            LabelStaticState s;
            // A slot past the count passes when it has no static or when its static has another
            // parent. The parent is read only after the state was obtained.
            EXPECT_FALSE(GetLabelStaticState(slot, &s) && s.parent == p.GetSafeHwnd()) << slot;
        }
    }
    // The client width of the normal panel (product mode 0), shown as Make shows it.
    static int NormalWidth() {
        // The caller has already set its mode, and Make must still find it afterwards, so the mode
        // is put back before returning.
        const int mode = G_ProductMode;
        G_ProductMode = 0;
        D_Option normal;
        normal.Create();
        normal.ShowWindow(SW_SHOW);
        guikit::ProcessEvents(20);
        RECT r;
        normal.GetClientRect(&r);
        normal.DestroyWindow();
        G_ProductMode = mode;
        return r.Width();
    }
    static void ExpectHiddenChoices(D_Option& p) {
        for (int id : {1206, 1207, D_Option::kSubIDBox, D_Option::kButtonBox, D_Option::kGroupCombo,
                       D_Option::kGroupBox, D_Option::kSelectIDBox, D_Option::kTree, 2114, 1379})
            EXPECT_FALSE(Shown(p, id)) << id;
        for (int i = 0; i < 15; ++i)
            EXPECT_FALSE(Shown(p, D_Option::kFirstIDRadio + i));
        for (int s = 0; s < 4; ++s)
            EXPECT_FALSE(Shown(p, D_Option::kFirstSubIDRadio + s));
        for (int n = 1; n <= 8; ++n)
            EXPECT_FALSE(Shown(p, D_Option::ImageNameId(n)));
        // The link box is not among the hidden controls; in both compact modes it carries this
        // short text.
        EXPECT_EQ(p.GetDlgItemText(D_Option::kLinkBox), "IP");
    }
};

TEST_F(CompactPanel, Mode2KeepsFourImageRowsAndTheButtonRows) {
    G_CommMode = 1;
    G_ProductMode = 2;
    // Measured before Make, so that the temporary panel is gone when the tested one is created.
    const int normalWidth = NormalWidth();
    D_Option& p = Make();
    ExpectHiddenChoices(p);
    for (int n = 1; n <= 8; ++n) {
        EXPECT_EQ(Shown(p, D_Option::RaiseButtonId(n)), n <= 4) << n;
        EXPECT_EQ(Shown(p, D_Option::WindowSwitchId(n)), n <= 4) << n;
        EXPECT_EQ(Shown(p, D_Option::LabelSwitchId(n)), n <= 4) << n;
    }
    // Two buttons share a row: 80 pixels, a gap of 5 and another 80 fill the same 165 pixels, 4 to
    // 169, as a single wide button.
    ExpectSpan(p, 1035, 4, 84, 20);
    ExpectSpan(p, 1036, 89, 169, 20);
    ExpectSpan(p, 1018, 4, 84, 20);
    ExpectSpan(p, 1146, 89, 169, 20);
    ExpectSpan(p, 1055, 4, 169, 20);
    ExpectSpan(p, 1056, 4, 169, 20);
    ExpectSpan(p, 1366, 4, 169, 20);
    ExpectRows(p, {1035, 1018, 1055, 1056, 1366});
    EXPECT_EQ(ClientRectOf(p, 1036).top, ClientRectOf(p, 1035).top);
    EXPECT_FALSE(Shown(p, 2236));
    RECT client;
    p.GetClientRect(&client);
    // Compared with a measured width, so a change to the normal panel does not break this test as
    // long as the difference stays 100.
    EXPECT_EQ(client.Width(), normalWidth - 100);
    EXPECT_EQ(client.bottom, ClientRectOf(p, 1366).bottom + 10);
    EXPECT_EQ(p.m_PanelWidth, client.Width());
    // The switch rows stay under the link box, inside their frame.
    const RECT box = ClientRectOf(p, D_Option::kSwitchBox);
    EXPECT_GT(box.top, ClientRectOf(p, D_Option::kLinkBox).bottom);
    EXPECT_LT(ClientRectOf(p, D_Option::RaiseButtonId(4)).bottom, box.bottom);
    EXPECT_LT(box.bottom, ClientRectOf(p, 1035).top);
    ExpectStaticsOverNames(p, 4);
}

struct Mode3Case {
    const char* name;
    int subType;
    bool audioSource;
};
class Mode3Panel : public CompactPanel, public ::testing::WithParamInterface<Mode3Case> {};

TEST_P(Mode3Panel, OneImageRowAndHDMIAudioAcrossThePanel) {
    G_ProductMode = 3;
    // The module is set up before either panel is created, so both are built from the same module
    // data.
    Module(0, 17, GetParam().subType);
    const int normalWidth = NormalWidth();
    D_Option& p = Make();
    ExpectHiddenChoices(p);
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(Shown(p, D_Option::WindowSwitchId(n)), n == 1) << n;
    for (int id : {1146, 1055, 1056})
        EXPECT_FALSE(Shown(p, id)) << id;
    ExpectSpan(p, 1035, 4, 84, 20);
    ExpectSpan(p, 1036, 89, 169, 20);
    ExpectSpan(p, 2236, 4, 169, 20);
    EXPECT_TRUE(Shown(p, 2236));
    EXPECT_EQ(Shown(p, 1366), GetParam().audioSource);
    // Holds only the rows that are visible. With the audio source the order is 1035, 1018, 1366,
    // 2236; without it 2236 must follow 1018 directly, which proves that the hidden button leaves
    // no gap.
    std::vector<int> rows{1035, 1018};
    if (GetParam().audioSource) {
        ExpectSpan(p, 1366, 4, 169, 20);
        rows.push_back(1366);
    }
    rows.push_back(2236);
    ExpectRows(p, rows);
    RECT client;
    p.GetClientRect(&client);
    EXPECT_EQ(client.Width(), normalWidth - 100);
    EXPECT_EQ(client.bottom, ClientRectOf(p, 2236).bottom + 10);
    // Four statics are expected here although only the first window switch is visible.
    ExpectStaticsOverNames(p, 4);
}

INSTANTIATE_TEST_SUITE_P(SubTypes, Mode3Panel,
                         ::testing::Values(Mode3Case{"SubType120", 120, true},
                                           Mode3Case{"SubType121", 121, false},
                                           Mode3Case{"SubType0", 0, false}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Label texts as a refresh puts them into the statics: Japanese, accented Latin, a full 16 units.
void FillLabels(int count) {
    // Eight texts, one per slot, so count must not exceed 8.
    const char16_t* texts[] = {u"カメラ１", u"Été à Zürich", u"Señal Ñandú", u"Студия B",
                               u"Pult 5",   u"中継車",       u"Øresund",     u"Ölçüm"};
    for (int slot = 0; slot < count; ++slot) {
        std::vector<BYTE> bytes = Utf16(texts[slot]);
        // The call gets 16 units of two bytes each, so the buffer must be 32 bytes. A text of 12
        // units fills 24 bytes and the other 8 are zero.
        bytes.resize(32, 0);
        JRP_SetStaticText(bytes.data(), 16, slot);
    }
}

struct ShotCase {
    const char* name;
    int productMode;
    // Both the number of labels filled and the number of statics expected over the names.
    int statics;
};
class PanelScreenshot : public CompactPanel, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(PanelScreenshot, SavesThePanelWithUnicodeLabels) {
    G_ProductMode = GetParam().productMode;
    G_CurGroup.groupsInUse = 1;
    G_GroupHeader.groupCount = 2;
    G_MasterID[kLink] = 0;
    G_ZOLNet[kLink].m_IsOnline = 1;
    AddLink(2, "192.168.0.11", 1);
    D_Option& p = Make();
    p.UpdateTitle();
    FillLabels(GetParam().statics);
    p.CheckDlgButton(D_Option::WindowSwitchId(1), BST_CHECKED);
    p.CheckDlgButton(D_Option::LabelSwitchId(1), BST_CHECKED);
    guikit::ProcessEvents(30);
    // Checks only that a picture was saved, not what it shows. The case name goes into the file
    // name, so the modes do not overwrite each other.
    EXPECT_FALSE(guikit::SaveScreenshot(&p, std::string("option_panel_") + GetParam().name).empty());
    LabelStaticState s;
    // Slot 1 is filled in all three cases, and its accented text shows whether the 16-bit units
    // come back intact. The assertion stops the test before an unset state is read.
    ASSERT_TRUE(GetLabelStaticState(1, &s));
    EXPECT_EQ(s.text, "Été à Zürich");
    ExpectStaticsOverNames(p, GetParam().statics);
}

INSTANTIATE_TEST_SUITE_P(Modes, PanelScreenshot,
                         ::testing::Values(ShotCase{"mode0", 0, 8}, ShotCase{"mode2", 2, 4},
                                           ShotCase{"mode3", 3, 4}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace optionpanel_test::compact_panel_tests
