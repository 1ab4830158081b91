// The panel bracket by case: which controls a refresh leaves enabled, checked and captioned, and
// m_PanelBusy.
#include <functional>

#include "controlwnd/control_wnd.h"
#include "moduledb/groups/group_layout_state.h"
#include "panel_refresh_fixture.h"

namespace optionpanel_test::panel_refresh_tests {
namespace {

using D = D_Option;

// One row of the refresh table. The test runs `modules`, makes the panel, runs `panel`, refreshes
// once and then compares the controls and m_PanelBusy with the remaining fields.
struct RefreshCase {
    const char* name;
    std::function<void()> modules;        // before the panel is made
    // May be null when the case needs no change between making the panel and refreshing it.
    std::function<void(D_Option&)> panel; // after, before the refresh
    // An empty list skips this check. To say that every control is off, a case writes {0}: the 0
    // makes the list non-empty and is removed before the comparison.
    std::vector<int> onlyEnabled;         // when not empty: every other control is off
    // Control ID, enabled, checked and caption, with -1 for a state the case leaves open.
    std::vector<ControlRow> rows;
    // Expected m_PanelBusy after the refresh: 1 where the refresh leaves the panel switched off, 0
    // where it runs to its end.
    int busy;
};

// The table is built once, on the first call, when the tests are instantiated. The `modules` and
// `panel` lambdas run later, inside the test body, so they may change the globals the fixture has
// prepared. The row lambdas called on the spot with () run while the table is built and so use
// only constants.
const std::vector<RefreshCase>& Cases() {
    static const std::vector<RefreshCase> cases = {
        {"TimedPlayKeepsEverythingOff",
         [] { Board(0, 17, 4); },
         [](D_Option& p) { p.m_PlayIdle = 0; },
         {0},
         {},
         1},
        {"EmptyGroupInGroupModeKeepsEverythingOff",
         [] { Board(0, 17, 4); },
         [](D_Option&) { G_IsSystem_agi = 1; },
         {0},
         {},
         1},
        {"RUV8001ShowsItsOwnFewControls",
         [] {
             tmodule& m = Board(0, 20, 1, 1);
             m.B_SubIdCount = 4;
             m.B_SubIdMask = 0x0F;
             // Sub-IDs 1 and 3 are in group 0, 2 and 4 in group 1. With group 0 current, only the
             // first and third sub-ID radios are expected on, that is kFirstSubIDRadio and
             // kFirstSubIDRadio + 2.
             const BYTE groups[4] = {0, 1, 0, 1};
             std::copy(groups, groups + 4, m.B_GroupIndex);
             m.B_Image[0][0].I_Flags = 1;
             // The caption is expected as "Desk&&1", because a single ampersand in a Windows
             // caption marks the next character as a shortcut and is not shown.
             std::memcpy(m.B_Image[0][0].I_LabelText, "Desk&1", 6);
         },
         nullptr,
         {D::LabelSwitchId(1), D::ImageNameId(1), D::kAdjustment, D::kFirstSubIDRadio,
          D::kFirstSubIDRadio + 2, D::kSaveFile, D::kLoadFile, D::kLinkCombo, D::kFirstIDRadio},
         {{D::LabelSwitchId(1), 1, 1}, {D::ImageNameId(1), 1, -1, "Desk&&1"}},
         0},
        {"ImageNamesShowTheirCodePageCharacters",
         [] { std::memcpy(Board(0, 17, 4).B_Image[0][0].I_LabelText, "Caf\xE9 \x80", 7); },
         nullptr,
         {},
         {{D::ImageNameId(1), -1, -1, "Caf\xC3\xA9 \xE2\x82\xAC"}},
         0},
        {"OlderImageNamesShowTheirCodePageCharacters",
         [] { Board(0, 8, 4).B_Image[0][0].OSDString[0] = "Gr\xFC\xDF"; },
         nullptr,
         {},
         {{D::ImageNameId(1), -1, -1, "Gr\xC3\xBC\xC3\x9F"}},
         0},
        {"OutputInFullScreenOutsideGroupModeLeavesNoIDRadio",
         [] {
             // Both modules exist, yet the full-screen output of ID 0 is enough to turn off all 15
             // ID radios, ID 1 included.
             Board(0, 17, 4).B_FullScreen[0] = 1;
             Board(1, 17, 4);
         },
         nullptr,
         {},
         [] {
             std::vector<ControlRow> rows;
             for (int k = 0; k < 15; ++k)
                 rows.push_back({D::kFirstIDRadio + k, 0});
             rows.push_back({D::kSelectIDBox, -1, -1, "Select ID"});
             return rows;
         }(),
         0},
        {"FoundModulesGetTheirIDRadios",
         [] {
             Board(0, 17, 4);
             // A gap in the IDs shows that each radio follows its own module: radios 0 and 3 are
             // on, radio 1 between them is off. The group combo stays off outside group mode.
             Board(3, 17, 4);
         },
         nullptr,
         {},
         {{D::kFirstIDRadio, 1}, {D::kFirstIDRadio + 1, 0}, {D::kFirstIDRadio + 3, 1}, {D::kGroupCombo, 0}},
         0},
        {"GroupModeOffersTheGroupsMembers",
         [] {
             Board(0, 17, 4);
             Board(2, 17, 4);
             Board(4, 17, 4);
             G_IsSystem_agi = 1;
             G_LinkInUse[kLink] = 1;
             // Only IDs 0 and 2 join the group. ID 4 has a module too, but its radio has to be
             // off, as group mode offers members and not every module found. The group combo is on
             // in this mode and the link combo off.
             AddMember(0, 0, 0);
             AddMember(0, 2, 0);
         },
         nullptr,
         {},
         {{D::kFirstIDRadio, 1},
          {D::kFirstIDRadio + 2, 1},
          {D::kFirstIDRadio + 4, 0},
          {D::kGroupCombo, 1},
          {D::kLinkCombo, 0},
          {D::kSelectIDBox, -1, -1, "Select ID or Add to Other Group"}},
         0},
        {"OstrellWithNothingOpenToAdjust",
         [] {
             tmodule& m = Board(0, 18, 5, 0x80);
             // Indexes 1 and 3 are open, 0, 2 and 4 closed. The two open images are then set to
             // full screen, so no open window is left to move or size and Adjustment goes off.
             for (int i = 0; i < 5; ++i)
                 m.B_Image[0][i].I_IsOpen = i < 4 && i % 2 ? 1 : 0;
             m.B_Image[0][1].I_IsFullScreen = 1;
             m.B_Image[0][3].I_IsFullScreen = 1;
         },
         nullptr,
         {},
         {{D::kAdjustment, 0},
          {D::kPositionFine, 0},
          {D::kSizeFine, 0},
          {D::ImageNameId(5), 0, -1, "DVI-I Input"},
          {D::WindowSwitchId(5), 1, 0}},
         0},
        {"OstrellWithItsDviInputOpenKeepsAdjustment",
         [] {
             tmodule& m = Board(0, 18, 5, 0x80);
             // Unlike the case before, index 4 is left as Board made it. That fifth image alone
             // keeps Adjustment on.
             for (int i = 0; i < 4; ++i)
                 m.B_Image[0][i].I_IsOpen = 0;
         },
         nullptr,
         {},
         {{D::kAdjustment, 1}, {D::RaiseButtonId(5), 1}, {D::LabelSwitchId(5), 0}},
         0},
        {"ProductMode3HeadphoneAndHDMIAudio",
         [] {
             Board(0, 17, 4);
             // In this mode the window switch and raise button of image 1 go off while those of
             // image 2 stay usable, and the audio button gets its headphone caption.
             G_ProductMode = 3;
         },
         nullptr,
         {},
         {{D::kAudioButton, 1, -1, "Headphone Audio"},
          {D::kHDMIAudio, 1},
          {D::WindowSwitchId(1), 0},
          {D::RaiseButtonId(1), 0},
          {D::WindowSwitchId(2), 1, 1}},
         0},
        {"CheckAudioForFamilies15To19",
         [] { Board(0, 15, 4).B_AudioChannel[0][0] = 1; },
         nullptr,
         {},
         {{D::kAudioButton, 1, -1, "Check Audio"}},
         0},
        {"SetAudioSourceForTheOthers",
         [] { Board(0, 13, 4); },
         nullptr,
         {},
         {{D::kAudioButton, 0, -1, "Set Audio Source"}},
         0},
        {"OpenImagesOfAFamily16Board",
         [] {
             tmodule& m = Board(0, 16, 6);
             // Index 2 is image 3 on the panel. A closed image keeps its window switch, unchecked,
             // so that it can be opened again, but loses its raise button and label switch.
             m.B_Image[0][2].I_IsOpen = 0;
             // Full screen works the other way round for image 4: the window switch and raise
             // button go off, the label switch stays on.
             m.B_Image[0][3].I_IsFullScreen = 1;
             // Bit 0 of I_Flags is the label state, so the label switch of image 1 is checked.
             // Image 7 is off because the board has only six images.
             m.B_Image[0][0].I_Flags = 1;
         },
         nullptr,
         {},
         {{D::WindowSwitchId(1), 1, 1},
          {D::RaiseButtonId(1), 1},
          {D::LabelSwitchId(1), 1, 1},
          {D::WindowSwitchId(3), 1, 0},
          {D::RaiseButtonId(3), 0},
          {D::LabelSwitchId(3), 0},
          {D::WindowSwitchId(4), 0, 0},
          {D::RaiseButtonId(4), 0},
          {D::LabelSwitchId(4), 1},
          {D::WindowSwitchId(6), 1, 1},
          {D::WindowSwitchId(7), 0},
          {D::kSaveFile, 1},
          {D::kFaderControl, 0},
          {D::kImageTrim, 0}},
         0},
        {"TEQModuleHasNoImageControls",
         [] { Board(0, 19, 4); },
         nullptr,
         {},
         [] {
             std::vector<ControlRow> rows{{D::kSetCOMA, 1}, {D::kAudioButton, 1, -1, "Check Audio"}};
             // All eight image rows are expected off, unchecked and without a caption, even though
             // the board was given four images.
             for (int n = 1; n <= 8; ++n) {
                 rows.push_back({D::WindowSwitchId(n), 0, 0});
                 rows.push_back({D::LabelSwitchId(n), 0, 0});
                 rows.push_back({D::ImageNameId(n), -1, -1, ""});
             }
             return rows;
         }(),
         0},
        {"Family8NamesItsEvenImages",
         [] {
             tmodule& m = Board(0, 8, 4);
             m.B_Image[0][0].OSDString[2] = "Cam A";
             // "Even" counts from zero: indexes 0 and 2, which are images 1 and 3, are the ones
             // named. The name given to index 1 must not appear, so image 2 has an empty caption,
             // while image 3, with no name set, falls back to "Image 3".
             m.B_Image[0][1].OSDString[0] = "Cam B";
             m.B_Image[0][0].I_Flags = 1;
         },
         nullptr,
         {},
         {{D::ImageNameId(1), 1, -1, "Cam A"},
          {D::ImageNameId(2), -1, -1, ""},
          {D::ImageNameId(3), 1, -1, "Image 3"},
          {D::WindowSwitchId(1), 1, 1},
          {D::RaiseButtonId(1), 1},
          {D::LabelSwitchId(1), 1, 1},
          {D::WindowSwitchId(2), 0, 0},
          {D::RaiseButtonId(2), 0},
          {D::LabelSwitchId(2), 0},
          {D::WindowSwitchId(4), 0},
          {D::kFaderControl, 1},
          {D::kImageTrim, 1},
          {D::kPositionFine, 1},
          {D::kAudioButton, 0}},
         0},
        {"Family11NamesFromItsSourceAndVideoTables",
         [] {
             tmodule& m = Board(0, 11, 4);
             // Images 1 and 3 are named by their VGA input. Input 3 has no entry in
             // RouterSourceOSD and shows "Vga 3"; input 5 has one and shows "Deck". Images 2 and 4
             // use B_VideoName entries 0 and 1, giving the default "Video 1" and "Tape".
             m.B_Image[0][0].I_VgaInput = 3;
             m.B_Image[0][2].I_VgaInput = 5;
             m.RouterSourceOSD[5][1] = "Deck";
             G_ModulePanelFields[kLink][0].B_VideoName[1] = "Tape";
         },
         nullptr,
         {},
         {{D::ImageNameId(1), -1, -1, "Vga 3"},
          {D::ImageNameId(2), -1, -1, "Video 1"},
          {D::ImageNameId(3), -1, -1, "Deck"},
          {D::ImageNameId(4), -1, -1, "Tape"},
          {D::RaiseButtonId(2), 1}},
         0},
        {"Family9SplitScreenTurnsTheImagesOff",
         [] {
             tmodule& m = Board(0, 9, 4);
             // The accessor returns a reference, so this sets the layout flag in the module
             // itself. Windows, names and fine position go off, but the label switch of image 2
             // stays on and checked.
             m.I_IsSplitScreenLayout() = 1;
             m.B_Image[0][1].I_Flags = 1;
         },
         nullptr,
         {},
         {{D::WindowSwitchId(1), 0, 0},
          {D::RaiseButtonId(1), 0},
          {D::ImageNameId(1), 0},
          {D::LabelSwitchId(2), 1, 1},
          {D::kImageTrim, 0},
          {D::kSaveFile, 0},
          {D::kPositionFine, 0},
          {D::kFaderControl, 1}},
         0},
    };
    return cases;
}

class RefreshCases : public PanelRefreshTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshCases, LeavesThePanelAsTheTableSays) {
    const RefreshCase& c = GetParam();
    // The modules have to be in place before Make, because making the panel already fills its
    // controls from them.
    c.modules();
    D_Option& p = Make();
    if (c.panel) c.panel(p);
    p.RefreshPanel();
    if (!c.onlyEnabled.empty()) {
        std::vector<int> on = c.onlyEnabled;
        // Drops the 0 placeholder, so {0} becomes an empty list and ExpectOnlyEnabled demands that
        // no control is on.
        on.erase(std::remove(on.begin(), on.end(), 0), on.end());
        ExpectOnlyEnabled(p, on);
    }
    ExpectRows(p, c.rows);
    EXPECT_EQ(p.m_PanelBusy, c.busy);
}

INSTANTIATE_TEST_SUITE_P(Cases, RefreshCases, ::testing::ValuesIn(Cases()),
                         [](const auto& tc) { return std::string(tc.param.name); });

// The image-5 controls stay off in a circular group, whatever the type.
class CircularImage5 : public PanelRefreshTest, public ::testing::WithParamInterface<int> {};

TEST_P(CircularImage5, IsOffInACircularGroup) {
    Board(0, GetParam(), 8);
    G_GroupCircular[0] = 1;
    D_Option& p = Make();
    for (int id : {D::LabelSwitchId(5), D::RaiseButtonId(5), D::ImageNameId(5), D::WindowSwitchId(5)})
        EXPECT_FALSE(On(p, id)) << id;
    // Image 6 shows that only image 5 is held back by the circular group. Type 9 is left out of
    // this check.
    if (GetParam() != 9) {
        EXPECT_TRUE(On(p, D::WindowSwitchId(6)));
    }
    // Clearing the flag and refreshing brings image 5 back, which proves that the group and not
    // the board kept it off.
    G_GroupCircular[0] = 0;
    p.RefreshPanel();
    EXPECT_TRUE(On(p, D::WindowSwitchId(5)));
}

INSTANTIATE_TEST_SUITE_P(Types, CircularImage5, ::testing::Values(9, 13, 16, 17),
                         [](const auto& tc) { return "Type" + std::to_string(tc.param); });

// With the main window's panel lock on, a refresh changes nothing, m_PanelBusy included.
TEST_F(PanelRefreshTest, MainWindowLockLeavesEverythingAsItWas) {
    Board(0, 17, 4);
    new W_ControlWnd;
    guikit::ProcessEvents(20);
    ASSERT_NE(G_pControlWnd, nullptr);
    // The lock belongs to the main window, so this test uses that window's own panel and not one
    // from Make.
    D_Option& p = *G_pControlWnd->m_pOption;
    p.RefreshPanel();
    ASSERT_TRUE(On(p, D::WindowSwitchId(1)));
    // Two changes an unlocked refresh would act on: the closed image would uncheck its window
    // switch, and the busy mark would go back to 0.
    G_Module[kLink][0].B_Image[0][0].I_IsOpen = 0;
    p.m_PanelBusy = 1;
    G_pControlWnd->m_bPanelLocked = 1;
    p.RefreshPanel();
    EXPECT_EQ(p.m_PanelBusy, 1);
    EXPECT_TRUE(On(p, D::WindowSwitchId(1)));
    EXPECT_EQ(p.IsDlgButtonChecked(D::WindowSwitchId(1)), 1u);
    G_pControlWnd->m_bPanelLocked = 0;
    // The same refresh without the lock now applies both changes, so the lock alone held them
    // back.
    p.RefreshPanel();
    EXPECT_EQ(p.m_PanelBusy, 0);
    EXPECT_EQ(p.IsDlgButtonChecked(D::WindowSwitchId(1)), 0u);
    G_pControlWnd->DestroyWindow();
    guikit::ProcessEvents();
}

// DisablePanel alone: every control off and the panel busy until the next refresh.
TEST_F(PanelRefreshTest, DisableTurnsEveryControlOff) {
    Board(0, 16, 8);
    D_Option& p = Make();
    ASSERT_EQ(p.m_PanelBusy, 0);
    p.DisablePanel();
    EXPECT_EQ(p.m_PanelBusy, 1);
    for (int id : AllControls())
        EXPECT_FALSE(On(p, id)) << id;
    // The window switches are also unchecked, although the board has eight images and the refresh
    // in Make had just run.
    for (int n = 1; n <= 8; ++n)
        EXPECT_EQ(p.IsDlgButtonChecked(D::WindowSwitchId(n)), 0u) << n;
}

} // namespace
} // namespace optionpanel_test::panel_refresh_tests
