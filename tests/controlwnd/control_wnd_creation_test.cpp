// The control window's construction: the menu by product mode, placement, the panel, the
// satellite windows of every module, the first display and the title.
#include <QPainter>

#include "control_wnd_fixture.h"
#include "controlwnd/control_window_title.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"

namespace controlwnd_test::control_wnd_creation_tests {
namespace {

// A product mode and module sub-type with the menu resource they must give, and whether the module
// layout window exists. `name` becomes the test's suffix.
struct MenuCase {
    int mode;
    BYTE subType;
    UINT menu;
    bool layoutWindow;
    const char* name;
};

class MenuByMode : public ControlWndTest, public ::testing::WithParamInterface<MenuCase> {};

// Mode and sub-type are set before the window is made, because construction picks the menu. The
// choice is checked twice: as the bare rule in MainMenuOf, then on the window by comparing its
// bar, text by text, with a fresh load of the expected resource.
TEST_P(MenuByMode, AttachesItsMenu) {
    const MenuCase& c = GetParam();
    G_ProductMode = c.mode;
    Add(0, 17).B_SubType = c.subType;
    W_ControlWnd& w = Make();
    EXPECT_EQ(W_ControlWnd::MainMenuOf(c.mode, c.subType), c.menu);
    CMenu expected;
    ASSERT_TRUE(expected.LoadMenu(c.menu));
    CMenu* bar = w.GetMenu();
    ASSERT_EQ(bar, &w.m_MainMenu);
    ASSERT_EQ(bar->GetMenuItemCount(), expected.GetMenuItemCount());
    for (UINT p = 0; p < bar->GetMenuItemCount(); ++p)
        EXPECT_EQ(bar->GetMenuString(p, MF_BYPOSITION), expected.GetMenuString(p, MF_BYPOSITION));
    EXPECT_EQ(w.m_pModuleLayoutWnd != nullptr, c.layoutWindow);
    // The panel starts out shown, so the item that toggles it starts out checked.
    EXPECT_TRUE(bar->GetMenuState(32772, MF_BYCOMMAND) & MF_CHECKED);
    // All these style bits must be set; others may be set as well.
    EXPECT_EQ(w.GetStyle() & 0x2CC0000u, 0x2CC0000u);
}

// Only mode 3 is listed with several sub-types: 0x78 has a menu of its own, 0x79 and 0x7A share
// one. The layout window belongs to modes 0 and 1.
INSTANTIATE_TEST_SUITE_P(
    Modes, MenuByMode,
    ::testing::Values(MenuCase{0, 0, 131, true, "Mode0"}, MenuCase{1, 0x10, 457, true, "Mode1"},
                      MenuCase{2, 0x40, 458, false, "Mode2"}, MenuCase{3, 0x78, 459, false, "Mode3RX"},
                      MenuCase{3, 0x79, 460, false, "Mode3TX"}, MenuCase{3, 0x7A, 460, false, "Mode3CA"}),
    [](const ::testing::TestParamInfo<MenuCase>& p) { return std::string(p.param.name); });

// Left and top go to the even number nearer zero, and right and bottom shift by the same amount,
// so the size is kept. In the first row 101 becomes 100 and the right edge follows from 901 to
// 900; in the third, left and top are even already, so the odd 901 and 601 stay.
TEST_F(ControlWndTest, PlacementRoundsLeftAndTopTowardZeroOnly) {
    struct Case {
        RECT stored, placed;
    } cases[] = {
        {{101, 101, 901, 700}, {100, 100, 900, 699}},
        {{-101, -101, 700, 500}, {-100, -100, 701, 501}},
        {{100, 100, 901, 601}, {100, 100, 901, 601}},
        {{0, 3, 5, 8}, {0, 2, 5, 7}},
    };
    for (const Case& c : cases) {
        const RECT r = W_ControlWnd::PlacementOf(c.stored);
        EXPECT_EQ(r.left, c.placed.left);
        EXPECT_EQ(r.top, c.placed.top);
        EXPECT_EQ(r.right, c.placed.right);
        EXPECT_EQ(r.bottom, c.placed.bottom);
    }
    // The same rule seen on a real window: 101, 51 is placed at 100, 50 and the size stays 800 x
    // 600.
    Add(0, 17).B_CanvasRect[0] = RECT{101, 51, 901, 651};
    W_ControlWnd& w = Make();
    const RECT me = Rect(&w);
    EXPECT_EQ(me.left, 100);
    EXPECT_EQ(me.top, 50);
    EXPECT_EQ(me.right - me.left, 800);
    EXPECT_EQ(me.bottom - me.top, 600);
}

// Runs the panel through docked, moved, hidden and shown again. Each step starts from the state
// the one before it left, so their order matters.
TEST_F(ControlWndTest, PanelDockedAtTheRightEdgeAndDockOnlyWhileShown) {
    Add(0, 17);
    W_ControlWnd& w = Make();
    ASSERT_TRUE(w.m_pOption->GetSafeHwnd());
    const RECT panel = Rect(w.m_pOption);
    EXPECT_EQ(panel.left, Rect(&w).right);
    EXPECT_EQ(panel.top, Rect(&w).top);
    EXPECT_EQ(w.m_bOptionShown, 1);
    EXPECT_NE(w.m_pOption->GroupCombo(), nullptr);

    // Moved away, Dock brings it back with its size kept.
    w.m_pOption->MoveWindow(10, 10, panel.right - panel.left, panel.bottom - panel.top);
    // The main window moves too, so a Dock that only restored the panel's old place would fail:
    // the new right edge is 200 + 700 = 900.
    w.MoveWindow(200, 120, 700, 500);
    w.SendMessage(WM_COMMAND, 32808);
    RECT docked = Rect(w.m_pOption);
    EXPECT_EQ(docked.left, 900);
    EXPECT_EQ(docked.top, 120);
    EXPECT_EQ(docked.right - docked.left, panel.right - panel.left);

    // Open Option Menu hides it: no check, Dock greyed and doing nothing.
    w.SendMessage(WM_COMMAND, 32772);
    EXPECT_EQ(w.m_bOptionShown, 0);
    EXPECT_FALSE(w.m_pOption->IsWindowVisible());
    EXPECT_TRUE(w.m_MainMenu.GetMenuState(32808, MF_BYCOMMAND) & MF_GRAYED);
    CCmdUI ui; // the query the Select menu's item gets when the menu opens
    ui.m_nID = 32772;
    // In MFC a CCmdUI changes its menu item by position, so the menu and index here must lead to
    // the item that is read back by its command ID below.
    ui.m_pMenu = w.m_MainMenu.GetSubMenu(0);
    ui.m_nIndex = 0;
    w.OnCmdMsg(32772, CN_UPDATE_COMMAND_UI, &ui, nullptr);
    EXPECT_TRUE(ui.m_bHandled);
    EXPECT_FALSE(w.m_MainMenu.GetMenuState(32772, MF_BYCOMMAND) & MF_CHECKED);
    // Off its docked place, so that a Dock that still worked would show: left would be 900, not
    // 10.
    w.m_pOption->MoveWindow(10, 10, panel.right - panel.left, panel.bottom - panel.top);
    w.SendMessage(WM_COMMAND, 32808);
    EXPECT_EQ(Rect(w.m_pOption).left, 10);
    // Shown again: checked, Dock enabled.
    w.SendMessage(WM_COMMAND, 32772);
    EXPECT_TRUE(w.m_pOption->IsWindowVisible());
    EXPECT_FALSE(w.m_MainMenu.GetMenuState(32808, MF_BYCOMMAND) & MF_GRAYED);
}

// Output 2 is clear in the mask and ends the run, so module 0 gets windows for outputs 0 and 1
// with images 0 to 2, six in all. Every slot is checked, so a window too many fails as well.
TEST_F(ControlWndTest, ImageWindowsPerImageUpToTheFirstOutputNotInUse) {
    tmodule& a = Add(0, 17, 4, 3);
    a.B_SubIdMask = 0x0B; // outputs 0, 1, 3: output 3 is past the gap
    // Module 1 is not added, so this also shows that a gap between modules does not end the
    // creation.
    tmodule& b = Add(2, 13, 1, 2);
    (void)b;
    Make();
    for (int s = 0; s < kOutputs; ++s)
        for (int i = 0; i < kImagesPerOutput; ++i)
            EXPECT_EQ(G_pImageWnd[kLink][0][s][i] != nullptr, s < 2 && i < 3) << s << " " << i;
    EXPECT_NE(G_pImageWnd[kLink][2][0][1], nullptr);
    // The panel is every link's message target.
    EXPECT_EQ(G_ZOLNet[kLink].m_hOptionWnd.load(), G_pControlWnd->m_pOption->GetSafeHwnd());
}

// What the clock rule looks at, and whether a clock window is expected. The two versions compare
// as plain numbers, so 0x20070514 is just below 0x20070515.
struct ClockCase {
    int type;
    BYTE mbStyle, subType;
    DWORD bios, mbd;
    bool clock;
    const char* name;
};

class ClockRule : public ControlWndTest, public ::testing::WithParamInterface<ClockCase> {};

TEST_P(ClockRule, ClockWindowByModule) {
    const ClockCase& c = GetParam();
    tmodule& m = Add(3, c.type);
    m.MBStyle = c.mbStyle;
    m.B_SubType = c.subType;
    G_ZOLNet[kLink].m_BIOSver[3] = c.bios;
    G_ZOLNet[kLink].m_MBDBIOSver[3] = c.mbd;
    G_V.G_nID = 3;
    Make();
    EXPECT_EQ(G_pClockWnd[kLink][3][0] != nullptr, c.clock);
    // The clock window is created hidden. The check for null is needed because some rows expect no
    // window, and a failed EXPECT does not end the test.
    if (G_pClockWnd[kLink][3][0]) {
        EXPECT_FALSE(G_pClockWnd[kLink][3][0]->IsWindowVisible());
    }
    // Whatever the module, only output 0 may have a clock window.
    for (int s = 1; s < kOutputs; ++s)
        EXPECT_EQ(G_pClockWnd[kLink][3][s], nullptr);
}

// For type 17 with style 'z' the limit is 0x20070515, and a main board version one below it is
// enough to lose the clock. Sub-types 0x40 and 0x41 have one even with main board version 0. 0x8F
// is 15 with bit 0x80 set and counts as 15; type 18 has none despite 'z' and late versions.
INSTANTIATE_TEST_SUITE_P(
    Modules, ClockRule,
    ::testing::Values(ClockCase{17, 'z', 0, 0x20070514, 0x20070514, false, "ZBoardAt0514"},
                      ClockCase{17, 'z', 0, 0x20070515, 0x20070515, true, "ZBoardAt0515"},
                      ClockCase{17, 'z', 0, 0x20070515, 0x20070514, false, "ZBoardMainBoardAt0514"},
                      ClockCase{17, 0, 0x40, 0x20050101, 0, true, "Halvard4H"},
                      ClockCase{17, 0, 0x41, 0x20050101, 0, true, "Halvard2H2U"},
                      ClockCase{17, 0, 0x10, 0x20120101, 0x20120101, false, "PlainZOL8000"},
                      ClockCase{15, 0, 0, 0x20050101, 0, true, "Family15"},
                      ClockCase{0x8F, 0, 0, 0x20050101, 0, true, "Family15WithSubIDs"},
                      ClockCase{18, 'z', 0, 0x20120101, 0x20120101, false, "Ostrell"}),
    [](const ::testing::TestParamInfo<ClockCase>& p) { return std::string(p.param.name); });

struct TitleCase {
    int commMode, baudCode, type;
    DWORD bios;
    bool mode16;
    const char* suffix; // after the prefix and the mode name
    int cut;            // characters the type-20 rule drops from prefix + name
    const char* name;
};

class Title : public ControlWndTest, public ::testing::WithParamInterface<TitleCase> {};

// The expected title is built from the prefix and the current mode name, then compared with the
// title function before a window exists and with the window's own text afterwards.
TEST_P(Title, PrefixModeNameAndBaudPart) {
    const TitleCase& c = GetParam();
    tmodule& m = Add(0, c.type);
    G_CommMode = c.commMode;
    G_LinkBaudIndex[kLink] = c.baudCode;
    G_ZOLNet[kLink].m_BIOSver[0] = c.bios;
    // The module stores an index into the mode table, not the code, so the rows for code 16 look
    // up its index; the others use 4.
    int index = 4;
    if (c.mode16)
        for (int i = 0; i < kOutputModeCount; ++i)
            if (G_OutputModeCode[i] == 16) index = i;
    ASSERT_TRUE(!c.mode16 || G_OutputModeCode[index] == 16);
    m.B_OutputMode[0] = index;
    std::string mode;
    // Takes no module or mode, so it has to come after the set-up above.
    GetOutputModeName(&mode);
    std::string head = G_TitlePrefix + mode;
    // A cut of 6 drops the last six characters of prefix and name together; 0 leaves them whole.
    head.resize(head.size() - static_cast<size_t>(c.cut));
    EXPECT_EQ(ControlWindowTitle(), head + c.suffix);
    W_ControlWnd& w = Make();
    EXPECT_EQ(w.GetWindowText(), head + c.suffix);
    EXPECT_EQ(w.m_nOutputModeIndex, index);
}

// Link modes 1 and 2 end in a single space whatever the baud code; 0 and 3 name the rate. Code 11
// reads 9600 like code 6, and 12 and -1 leave the number out. Output mode code 16 drops the whole
// part, even the space. Type 20 is cut at 0x20071231 but not at 0x20080101.
INSTANTIATE_TEST_SUITE_P(
    Links, Title,
    ::testing::Values(TitleCase{1, 6, 17, 0x20120101, false, " ", 0, "TypedIP"},
                      TitleCase{2, 6, 17, 0x20120101, false, " ", 0, "Broadcast"},
                      TitleCase{3, 0, 17, 0x20120101, false, "  - Baud: 14400 bps", 0, "ComCode0"},
                      TitleCase{0, 1, 17, 0x20120101, false, "  - Baud: 300 bps", 0, "ScanCode1"},
                      TitleCase{3, 6, 17, 0x20120101, false, "  - Baud: 9600 bps", 0, "ComCode6"},
                      TitleCase{3, 10, 17, 0x20120101, false, "  - Baud: 115200 bps", 0, "ComCode10"},
                      TitleCase{3, 11, 17, 0x20120101, false, "  - Baud: 9600 bps", 0, "ComCode11"},
                      TitleCase{3, 12, 17, 0x20120101, false, "  - Baud: ", 0, "ComUnknownCode"},
                      TitleCase{3, -1, 17, 0x20120101, false, "  - Baud: ", 0, "ComNegativeCode"},
                      TitleCase{3, 6, 17, 0x20120101, true, "", 0, "Mode16NoBaud"},
                      TitleCase{1, 6, 20, 0x20071231, false, " ", 6, "RUV8001Old"},
                      TitleCase{1, 6, 20, 0x20080101, false, " ", 0, "RUV8001New"}),
    [](const ::testing::TestParamInfo<TitleCase>& p) { return std::string(p.param.name); });

// The main window with the panel beside it, as the screen shows them.
void SaveWithPanel(W_ControlWnd& w, const std::string& name) {
    const QImage main = guikit::Grab(&w), panel = guikit::Grab(w.m_pOption);
    QImage both(main.width() + panel.width(), std::max(main.height(), panel.height()), QImage::Format_RGB32);
    // A new QImage has undefined pixels, and the strip below the shorter picture is never drawn
    // on.
    both.fill(Qt::white);
    QPainter p(&both);
    p.drawImage(0, 0, main);
    p.drawImage(main.width(), 0, panel);
    // Ends the painting before the image is saved.
    p.end();
    both.save(QString::fromStdString(std::string(QUILLON_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// Expects nothing of its own: it writes one picture per product mode, named after the mode, for a
// person to look at.
TEST_F(ControlWndTest, ScreenshotsOfProductModes) {
    const struct {
        int mode;
        BYTE subType;
    } modes[] = {{0, 0x10}, {1, 0x10}, {2, 0x40}, {3, 0x78}};
    for (const auto& c : modes) {
        // The modes share one test, so the fixture is set up again for each round; the window of
        // the round before is already destroyed by then.
        SetUp();
        G_ProductMode = c.mode;
        tmodule& m = Add(0, 17, 1, 4);
        m.B_SubType = c.subType;
        m.B_OutputMode[0] = 4;
        W_ControlWnd& w = Make();
        for (W_ImageWnd* i : G_pImageWnd[kLink][0][0])
            if (i) i->ShowWindow(SW_SHOW);
        // Lets the windows just shown paint themselves before they are grabbed.
        guikit::ProcessEvents(50);
        SaveWithPanel(w, "control_window_mode" + std::to_string(c.mode));
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
}

} // namespace
} // namespace controlwnd_test::control_wnd_creation_tests
