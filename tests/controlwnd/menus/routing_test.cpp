// Command routing of the main window and the canvas group-layout popup.
#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QTimer>

#include <cstdio>

#include "common/temp_dir.h"
#include "control_wnd_fixture.h"
#include "controlwnd/group_layout_popup.h"
#include "controlwnd/swap_state.h"
#include "moduledb/image_geometry.h"
#include "startup/output_resolutions.h"
#include "startup/startup_state.h"
#include "trace_capture.h"

namespace controlwnd_test::routing_tests {
namespace {

// Drives the main window through messages and checks what they leave in the global module state,
// the menus and the image windows. Accelerator keys are first translated to command ids with table
// 371, then sent as WM_COMMAND. The fixtures fill the module and group tables before they create
// the window. The layout popup is covered twice: GroupLayoutGreys is called directly with
// hand-made sizes, and a real WM_CONTEXTMENU is sent to a window whose menu is read afterwards.
// Tests that change the product mode or the view divisor put them back themselves.
UINT KeyCommand(UINT vk, bool ctrl, bool alt) {
    CAccelerators keys;
    EXPECT_TRUE(keys.Load(371));
    return keys.Translate(vk, ctrl, alt, false);
}

class Routing : public ControlWndTest {
  protected:
    // Group 0 holds the IDs 0, 9 and 10 on one link. The gap leaves IDs such as 5 free for the key
    // that must do nothing.
    W_ControlWnd& MakeGroup() {
        Add(0, 15);
        Add(9, 15);
        Add(10, 15);
        SetGroupMember(0, 0, 0, kLink);
        SetGroupMember(0, 9, 0, kLink);
        SetGroupMember(0, 10, 0, kLink);
        G_IsSystem_agi = 1;
        return Make();
    }
};

TEST_F(Routing, MemberKeysSelectTheMemberOfTheCurrentGroup) {
    W_ControlWnd& w = MakeGroup();
    // The keys count from 1 while IDs count from 0: Ctrl+6 means ID 5, Ctrl+0 stands for the
    // tenth, ID 9, and Ctrl+Alt+1 goes on with ID 10.
    const UINT ctrl0 = KeyCommand('0', true, false), ctrlAlt1 = KeyCommand('1', true, true);
    EXPECT_EQ(ctrl0, 33196u);
    EXPECT_EQ(ctrlAlt1, 33197u);
    w.SendMessage(WM_COMMAND, ctrl0, 1);
    EXPECT_EQ(G_V.G_nID, 9);
    // The radio buttons start at 1001 for ID 0, so ID 9 is 1001 + 9 = 1010.
    EXPECT_EQ(w.m_pOption->GetCheckedRadioButton(1001, 1015), 1010);
    w.SendMessage(WM_COMMAND, ctrlAlt1, 1);
    EXPECT_EQ(G_V.G_nID, 10);
    // ID 5 is not a member: nothing.
    w.SendMessage(WM_COMMAND, KeyCommand('6', true, false), 1);
    EXPECT_EQ(G_V.G_nID, 10);
}

// A member with that ID on another link is not taken: the key would select a module of this link.
TEST_F(Routing, MemberKeyIgnoresAMemberOfAnotherLink) {
    Add(0, 15);
    Add(9, 15);
    SetGroupMember(0, 0, 0, kLink);
    SetGroupMember(0, 9, 0, kLink + 1);
    G_IsSystem_agi = 1;
    W_ControlWnd& w = Make();
    w.SendMessage(WM_COMMAND, 33196, 1);
    EXPECT_EQ(G_V.G_nID, 0);
}

// Product mode 2: GUI View 100 % greyed when the output is wider than three quarters of the screen,
// 25 % greyed below 1024; the divisor in use is checked.
TEST_F(Routing, GuiViewStatesInProductMode2) {
    G_ProductMode = 2;
    tmodule& m = Add(0, 17);
    m.B_SubType = 0x40;
    W_ControlWnd& w = Make();
    // 1024 and 1023 lie on either side of the 25 % limit; 640 is well below it.
    for (const int width : {1024, 1023, 640}) {
        m.B_OutputSize[0].width = width;
        G_GUI_DisplayNx = 2;
        w.RefreshMenuState(kLink, 0, 0);
        const int screen = GetSystemMetrics(SM_CXSCREEN);
        EXPECT_EQ(G_ScreenWidth, screen);
        const auto grey = [&](UINT id) {
            return (w.m_MainMenu.GetMenuState(id, MF_BYCOMMAND) & MF_GRAYED) != 0;
        };
        // The limit follows the real screen, so the test does not depend on one display. On a 1280
        // wide screen it is 1280 * 3 / 4 = 960: widths 1024 and 1023 grey the entry, 640 does not.
        // A width exactly at the limit stays enabled.
        EXPECT_EQ(grey(33341), width > screen * 3 / 4) << width;
        EXPECT_EQ(grey(33339), width < 1024) << width;
        // Command 33340 stands for divisor 2, the value set above, so it alone of these two
        // carries the check mark.
        EXPECT_EQ(w.m_MainMenu.GetMenuState(33340, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);
        EXPECT_EQ(w.m_MainMenu.GetMenuState(33341, MF_BYCOMMAND) & MF_CHECKED, 0u);
    }
    G_ProductMode = 0;
    G_GUI_DisplayNx = 4;
}

TEST_F(Routing, MemberKeyTakesTheFullScreenImageOutFirst) {
    W_ControlWnd& w = MakeGroup();
    // Full screen is written straight into the stored state, without the window having been
    // enlarged; the command has to work from these two fields.
    G_Module[kLink][0].B_FullScreen[0] = 1;
    G_Module[kLink][0].B_FullScreenImage[0] = 2;
    w.SendMessage(WM_COMMAND, 33196, 1);
    // The output left full screen (image 2 restored and framed) before the member is selected.
    EXPECT_EQ(G_Module[kLink][0].B_FullScreen[0], 0);
    // 99 is the value for no full-screen image.
    EXPECT_EQ(G_Module[kLink][0].B_FullScreenImage[0], 99);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][2]->m_IsFullScreen, 0);
    EXPECT_NE(G_pImageWnd[kLink][0][0][2]->GetStyle() & WS_THICKFRAME, 0u);
    EXPECT_EQ(G_V.G_nID, 9);
    // A slot that names no image indexes nothing: the stored state is left as it is.
    G_Module[kLink][0].B_FullScreen[0] = 1;
    G_Module[kLink][0].B_FullScreenImage[0] = 99;
    w.SendMessage(WM_COMMAND, 33196, 1);
    EXPECT_EQ(G_Module[kLink][0].B_FullScreen[0], 1);
    EXPECT_EQ(G_V.G_nID, 9);
}

TEST_F(Routing, EveryCommandCancelsAPendingSwapAndIsTraced) {
    Add(0, 15);
    W_ControlWnd& w = Make();
    TraceCapture trace;
    for (UINT id : {32870u, 32930u, 32931u, 33159u, 33160u, 33176u, 33180u, 33184u, 1732u, 32868u}) {
        // Armed anew in each round, because the command before has cleared it.
        G_Module[kLink][0].B_SwapImages[kSwapPending] = 1;
        G_Module[kLink][0].B_SwapImages[kSwapSource] = 2;
        W_ImageWnd* source = G_pImageWnd[kLink][0][0][2];
        ASSERT_NE(source, nullptr);
        source->m_SwapArmed = 1;
        // Image 1 is the control: it is armed as well but is not the stored source, so its flag
        // has to survive the command.
        G_pImageWnd[kLink][0][0][1]->m_SwapArmed = 1;
        w.SendMessage(WM_COMMAND, id, 1);
        EXPECT_EQ(G_Module[kLink][0].B_SwapImages[kSwapPending], 0) << id;
        EXPECT_EQ(G_Module[kLink][0].B_SwapImages[kSwapSource], kSwapSourceNone) << id;
        EXPECT_EQ(source->m_SwapArmed, 0) << id;
        EXPECT_EQ(G_pImageWnd[kLink][0][0][1]->m_SwapArmed, 1) << "only the source's flag " << id;
        G_pImageWnd[kLink][0][0][1]->m_SwapArmed = 0;
        const std::string line = "MWnd " + std::to_string(id);
        // Each id occurs once in the list, so a line traced in an earlier round cannot satisfy
        // this wait.
        EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has(line); })) << line;
    }
}

TEST_F(Routing, GuiViewStoresTheDivisorInTheIni) {
    Add(0, 15);
    W_ControlWnd& w = Make();
    TempDir dir;
    // Set before the first command, so that the divisor is written into the temporary directory.
    G_InitialDataIni = dir.file("Initial.ini");
    Aspect169(kLink, 0);
    MarkWindowRects();
    w.SendMessage(WM_COMMAND, 33339, 1);
    EXPECT_EQ(G_GUI_DisplayNx, 4);
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    // The second command must replace the 4 stored by the first, which is why 2 is expected in the
    // file.
    w.SendMessage(WM_COMMAND, 33340, 1);
    // Python's configparser reads the file back, independently of the code that wrote it. It
    // rejects a duplicate key by default, so a second entry added beside the old one would fail
    // the test too.
    const std::string cmd =
        std::string(DEBIAN_PYTHON) +
        " -c 'import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
        "print(c[\"Halvard-4H\"][\"GUI_DisplayNx\"])' " +
        G_InitialDataIni;
    FILE* p = popen(cmd.c_str(), "r");
    ASSERT_NE(p, nullptr);
    int value = 0;
    // If the script fails it prints no number, and fscanf does not return 1.
    EXPECT_EQ(fscanf(p, "%d", &value), 1);
    pclose(p);
    EXPECT_EQ(value, 2);
    G_GUI_DisplayNx = 4;
}

TEST_F(Routing, StartHoverTimerTwiceStartsOneTimer) {
    Add(0, 15);
    W_ControlWnd& w = Make();
    w.m_bHovering = 0;
    w.StartHoverTimer();
    w.StartHoverTimer();
    // The flag stays 1 after the second call; a counter would have reached 2.
    EXPECT_EQ(w.m_bHovering, 1);
}

// Help > About: the About box (template 195) over the main window, inside the panel bracket.
TEST_F(Routing, AboutRunsInsideThePanelBracket) {
    Add(0, 15);
    W_ControlWnd& w = Make();
    UINT opened = 0;
    // -1 tells a box that was never seen from one that opened with the panel not busy.
    int busyInDialog = -1;
    bool ownedByMain = false;
    QTimer poll;
    // SendMessage does not return while the modal box is open, so everything about the open box
    // has to be sampled from this timer, which also closes it.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* d = modal ? dynamic_cast<CDialog*>(CWnd::FromWidget(modal)) : nullptr;
        // Ticks before the box is up, or after it was handled once, do nothing.
        if (!d || opened) return;
        opened = d->GetTemplateId();
        // Read while the box is open, since the panel is busy only inside the bracket.
        busyInDialog = w.m_pOption->m_PanelBusy;
        ownedByMain = modal->parentWidget() && modal->parentWidget()->window() == w.GetWidget()->window();
        // Without this click the SendMessage below would never come back.
        guikit::Click(d, IDOK);
    });
    poll.start(20);
    w.SendMessage(WM_COMMAND, 32837, 0);
    poll.stop();
    EXPECT_EQ(opened, 195u);
    EXPECT_EQ(busyInDialog, 1);
    EXPECT_TRUE(ownedByMain);
    EXPECT_TRUE(PanelRefreshed());
}

// Popup greys: (kind, W, H, W0, labels, borders, meters, product mode) -> greyed layouts.
struct PopupRow {
    // Becomes part of the test name, so it must be unique and hold only letters, digits and
    // underscores.
    std::string name;
    GroupLayoutScan scan;
    GroupLayoutOutput out;
    std::vector<UINT> greyed;
};

class PopupGreys : public ::testing::TestWithParam<PopupRow> {};

// Only the expected list is sorted, so rows may name layouts in any order, while GroupLayoutGreys
// itself has to return them in ascending order.
TEST_P(PopupGreys, GreysTheLayoutsThatDoNotFit) {
    bool position0 = false;
    std::vector<UINT> got = GroupLayoutGreys(GetParam().scan, GetParam().out, &position0);
    std::vector<UINT> want = GetParam().greyed;
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

GroupLayoutScan Kind(int kind, int w = 0, bool hd = false) {
    GroupLayoutScan s;
    s.kind = kind;
    s.w = w;
    s.hd = hd;
    return s;
}
// Sets width and width0 to the same value, so no row covers an output where the two differ.
GroupLayoutOutput Out(int w, int h, int mode = 0) {
    GroupLayoutOutput o;
    o.width = o.width0 = w;
    o.height = h;
    o.productMode = mode;
    return o;
}

// Cell sizes help when reading the rows. At 1920 x 1080 a 10x10 cell is 192 x 108 and an 8x8 cell
// 240 x 135, and the rows without a w value expect the limit between them. A w of 300 already
// greys 3x3, with cells of 640 x 360. On 1024 x 768 the HD row keeps 4x4 (256 x 192) and greys 5x5
// (about 204 x 153).
INSTANTIATE_TEST_SUITE_P(
    Rows, PopupGreys,
    ::testing::Values(PopupRow{"Type17FullHdNoLabels", Kind(2), Out(1920, 1080), {kLayout10x10}},
                      PopupRow{"Family15HdOn1024x768",
                               Kind(1, 0, true),
                               Out(1024, 768),
                               {kLayout5x5, kLayout6x6, kLayout7x7, kLayout8x8, kLayout10x10}},
                      PopupRow{"Type17LargeLabelsFailStep3",
                               Kind(2, 300),
                               Out(1920, 1080),
                               {kLayout3x3, kLayout3x4, kLayout4x3, kLayout4x4, kLayout5x5, kLayout6x6,
                                kLayout7x7, kLayout8x8, kLayout10x10}},
                      PopupRow{
                          "Type17ProductMode2SmallerMinimum", Kind(2), Out(1920, 1080, 2), {kLayout10x10}},
                      PopupRow{"Kind3Base120On1080", Kind(3), Out(1920, 1080), {kLayout10x10}},
                      PopupRow{"NoKindNothing", Kind(0), Out(800, 600), {}}),
    [](const ::testing::TestParamInfo<PopupRow>& row) { return row.param.name; });

TEST(GroupLabelHeights, SizesAboveFourTakeSizeFour) {
    EXPECT_EQ(GroupLabelHeight(0), 24);
    EXPECT_EQ(GroupLabelHeight(4), 86);
    // 0x8F is 143; taken as a signed byte it would be -113 and slip past a check of the upper
    // limit alone.
    EXPECT_EQ(GroupLabelHeight(0x8F), 86);
}

class Popup : public ControlWndTest {
  protected:
    // Meets the conditions for the popup: group mode on and module 0, a member of group 0, as
    // master of the link. NoPopupOutsideGroupModeOrWithoutMaster takes them away one at a time.
    W_ControlWnd& MakeWall(int type) {
        tmodule& m = Add(0, type);
        SetGroupMember(0, 0, 0, kLink);
        m.B_GroupIndex[0] = 0;
        G_IsSystem_agi = 1;
        G_MasterID[kLink] = 0;
        G_ZOLNet[kLink].m_BoardClass[0] = 2;
        return Make();
    }
};

TEST_F(Popup, OpensAtThePointWithTheLayoutsGreyed) {
    W_ControlWnd& w = MakeWall(17);
    // Has to exist before the message is sent, as it records the popup request that is checked
    // below.
    guikit::DialogAnswers answers;
    w.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(300, 200));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::PopupMenu);
    // The menu belongs to the window and keeps its greys after the popup has closed, so they can
    // be read here.
    CMenu* popup = w.m_GroupLayoutMenu.GetSubMenu(0);
    EXPECT_EQ(popup->GetMenuState(kLayout10x10, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(popup->GetMenuState(kLayout8x8, MF_BYCOMMAND) & MF_GRAYED, 0u);
    for (UINT twoByTwo : {33035u, 33204u, 33205u})
        EXPECT_EQ(popup->GetMenuState(twoByTwo, MF_BYCOMMAND) & MF_GRAYED, 0u);
    // The first two entries swap with the module type: type 17 enables entry 0 and greys entry 1,
    // type 19 does the reverse.
    EXPECT_EQ(popup->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(popup->GetMenuState(1, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    QMenu* q = popup->GetQMenu();
    q->adjustSize();
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(q->grab().save(QStringLiteral("screenshots/canvas_group_layout_popup.png")));
    QMenu* layouts = popup->GetSubMenu(0) ? popup->GetSubMenu(0)->GetQMenu() : nullptr;
    if (layouts) {
        layouts->adjustSize();
        EXPECT_TRUE(layouts->grab().save(QStringLiteral("screenshots/canvas_group_layouts.png")));
    }
}

TEST_F(Popup, NoPopupOutsideGroupModeOrWithoutMaster) {
    W_ControlWnd& w = MakeWall(17);
    guikit::DialogAnswers answers;
    G_IsSystem_agi = 0;
    w.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(300, 200));
    // Each condition is restored before the next is broken, so every message is refused for one
    // reason only.
    G_IsSystem_agi = 1;
    G_MasterID[kLink] = 99;
    w.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(300, 200));
    G_MasterID[kLink] = 0;
    G_ProductMode = 3;
    w.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(300, 200));
    G_ProductMode = 0;
    // The requests add up over the test, so one check covers all three messages.
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(Popup, TEQModuleEnablesTheTEQLayout) {
    W_ControlWnd& w = MakeWall(19);
    guikit::DialogAnswers answers;
    w.SendMessage(WM_CONTEXTMENU, 0, MAKELPARAM(10, 10));
    CMenu* popup = w.m_GroupLayoutMenu.GetSubMenu(0);
    EXPECT_EQ(popup->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(popup->GetMenuState(1, MF_BYPOSITION) & MF_GRAYED, 0u);
}

} // namespace
} // namespace controlwnd_test::routing_tests
