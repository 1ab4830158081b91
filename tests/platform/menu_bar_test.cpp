// A top-level window with a menu bar from a template: the bar is non-client, opening it sends
// WM_INITMENU and WM_INITMENUPOPUP, commands pass OnCmdMsg (enable query, then command) before
// the map, range entries, update entries, accelerators of greyed items.
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "platform/input.h"
#include "platform/menu.h"
#include "platform/wnd.h"

namespace menu_bar_tests {

namespace {

// Puts a menu built from a text template on a real top-level window and follows commands from a
// click, a direct WM_COMMAND, an accelerator key or a tracked popup to their handlers. MenuWnd
// appends what it sees to one log, so the tests can compare order as well as content: menu
// messages first, then OnCmdMsg with code -1 for the enable query, then code 0 for the command,
// then the handler. The fixture loads the menu, creates the window and attaches the menu in that
// order, since the Qt bar is looked up only afterwards. The number here must match the one written
// in the template for both the menu and its accelerators.
constexpr UINT kMenu = 60143;

// The tests rely on the shape of this template: the first popup has 8 entries (six items, a
// separator and a nested popup at index 7), and the nested one has 1. Item 33192 lies just outside
// the handler range, and 33401 is greyed by the template itself, not by an update entry. An ASSERT
// that fails here leaves only this function, so SetUp still goes on.
void AddTestMenu() {
    std::string error;
    ASSERT_TRUE(guikit::AddMenuText(R"(menu 60143
  popup "&View"
    item 33187 "Output &1"
    item 33188 "Output &2"
    item 33189 "Output &3"
    item 33190 "Output &4"
    item 33191 "Output &5"
    item 33192 "Output &6"
    separator
    popup "&More"
      item 33340 "&Cascade item"
    end
  end
  popup "&Help"
    item 33400 "&About"
    item 33401 "&Greyed" grayed
  end
end
accelerators 60143
  key F5 33188
  key F6 33401
  key F7 33400
end
)",
                                    &error))
        << error;
}

class MenuWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<WM_INITMENU, &MenuWnd::OnInitMenu>(),
                                        OnMessage<WM_INITMENUPOPUP, &MenuWnd::OnInitMenuPopup>(),
                                        OnCommandRange<&MenuWnd::OnOutput>(33187, 33191),
                                        OnCommand<&MenuWnd::OnAbout>(33400),
                                        OnCommand<&MenuWnd::OnCascade>(33340),
                                        OnUpdateCommandUI<&MenuWnd::OnUpdateOutput2>(33188),
                                    }};
        return &map;
    }
    // Logs before passing on, so an entry appears even when no handler follows. The base call is
    // what reaches the message map; without it neither the update entry nor a command handler
    // would run.
    BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
        log.push_back("cmdmsg " + std::to_string(id) + " " + std::to_string(code));
        return CWnd::OnCmdMsg(id, code, extra, info);
    }
    void OnInitMenu(CMenu* menu) { log.push_back(menu == GetMenu() ? "initmenu bar" : "initmenu other"); }
    // The count includes separators and nested popups, so opening the first popup logs "initpopup
    // 0 8".
    void OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu) {
        log.push_back("initpopup " + std::to_string(index) + (sysMenu ? " sys" : "") + " " +
                      std::to_string(popup->GetMenuItemCount()));
    }
    void OnOutput(UINT id) {
        outputs.push_back(id);
        log.push_back("output " + std::to_string(id));
    }
    void OnAbout() { log.push_back("about"); }
    void OnCascade() { log.push_back("cascade"); }
    // The check mark is set whatever disable2 says, which lets a test see that the update pass ran
    // even when the item stays enabled.
    void OnUpdateOutput2(CCmdUI* ui) {
        ui->Enable(!disable2);
        ui->SetCheck(1);
    }
    std::vector<std::string> log;
    std::vector<UINT> outputs;
    // Read at each enable query, so a test sets it before it opens the popup or sends the command.
    bool disable2 = false;
};

class MenuBarTest : public ::testing::Test {
  protected:
    void SetUp() override {
        AddTestMenu();
        ASSERT_TRUE(menu.LoadMenu(kMenu));
        ASSERT_TRUE(
            wnd.Create("Menu window", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400}, nullptr));
        ASSERT_TRUE(wnd.SetMenu(&menu));
        guikit::ProcessEvents();
        bar = wnd.GetWidget()->findChild<QMenuBar*>();
        ASSERT_NE(bar, nullptr);
    }
    // Opens bar item `index` and clicks item `id` of its popup, with real mouse events.
    void Choose(int index, UINT id) {
        QAction* top = bar->actions()[index];
        const QPoint at = bar->mapToGlobal(bar->actionGeometry(top).center());
        guikit::MousePress(&wnd, at);
        guikit::MouseRelease(&wnd, at);
        QMenu* popup = top->menu();
        // The popup's item positions are used next, so it has to be on screen first. On a timeout
        // the ASSERT returns from Choose alone, not from the calling test.
        ASSERT_TRUE(guikit::WaitFor([&] { return popup->isVisible(); }));
        for (QAction* a : popup->actions())
            if (a->property("quillon_id").toUInt() == id) {
                // The position is relative to the popup, which is why the click goes to the
                // popup's own window and not to the main one.
                const QPoint p = popup->actionGeometry(a).center();
                QTest::mouseClick(popup->windowHandle(), Qt::LeftButton, Qt::NoModifier, p);
            }
        guikit::ProcessEvents(10);
    }
    // Declared before wnd, so it is destroyed after the window it is attached to.
    CMenu menu;
    MenuWnd wnd;
    QMenuBar* bar = nullptr;
};

TEST_F(MenuBarTest, BarIsNonClientBelowTheCaption) {
    EXPECT_EQ(wnd.GetMenu(), &menu);
    RECT window, client;
    wnd.GetWindowRect(&window);
    wnd.GetClientRect(&client);
    EXPECT_EQ(window.Width(), 400);
    EXPECT_EQ(window.Height(), 300);
    // The client area starts below a 3 pixel frame, the caption and the menu bar. The same 3
    // pixels at left and right make it 400 - 6 = 394 wide, and put its origin at x = 100 + 3 =
    // 103.
    const int top = 3 + GetSystemMetrics(SM_CYCAPTION) + GetSystemMetrics(SM_CYMENU);
    EXPECT_EQ(client.right, 400 - 6);
    EXPECT_EQ(client.bottom, 300 - 3 - top);
    POINT origin{0, 0};
    wnd.ClientToScreen(&origin);
    EXPECT_EQ(origin.x, 103);
    EXPECT_EQ(origin.y, 100 + top);
    const QPoint barPoint = bar->mapToGlobal(QPoint(5, 5));
    // The hit test takes screen coordinates, hence the mapping of a point 5 pixels inside the bar.
    EXPECT_EQ(wnd.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(unsigned(barPoint.x()), unsigned(barPoint.y()))),
              HTMENU);
}

TEST_F(MenuBarTest, ChosenEntryArrivesAsCommandAfterInitMenuAndTheEnableQuery) {
    Choose(0, 33190);
    ASSERT_GE(wnd.log.size(), 2u);
    EXPECT_EQ(wnd.log[0], "initmenu bar");
    EXPECT_EQ(wnd.log[1], "initpopup 0 8");
    // Each item's enable query before the popup shows, then the command's own two passes.
    const std::vector<std::string> tail(wnd.log.end() - 3, wnd.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"cmdmsg 33190 -1", "cmdmsg 33190 0", "output 33190"}));
    EXPECT_NE(std::find(wnd.log.begin(), wnd.log.end(), "cmdmsg 33188 -1"), wnd.log.end());
    EXPECT_EQ(menu.GetMenuState(33188, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED); // set by the update entry
}

TEST_F(MenuBarTest, RangeHandlerGetsTheFiveIdsOfItsRangeOnly) {
    // Sends seven ids, one beyond each end of the range: 33186 and 33192 must leave no output.
    for (UINT id = 33186; id <= 33192; ++id)
        wnd.SendMessage(WM_COMMAND, MAKEWPARAM(id, 0), 0);
    EXPECT_EQ(wnd.outputs, (std::vector<UINT>{33187, 33188, 33189, 33190, 33191}));
}

TEST_F(MenuBarTest, OnCmdMsgSeesCommandsBeforeTheMap) {
    // Sent straight to the window without opening a menu, so the log holds no initmenu or
    // initpopup entry.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(33400, 0), 0);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"cmdmsg 33400 -1", "cmdmsg 33400 0", "about"}));
}

TEST_F(MenuBarTest, DisabledByItsUpdateEntryItIsGreyedAndNotCarriedOut) {
    wnd.disable2 = true;
    Choose(0, 33188); // a greyed item cannot be chosen
    EXPECT_EQ(menu.GetMenuState(33188, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // This bypasses the popup, so here the enable query alone has to stop the command. The empty
    // outputs below cover both the click and this message.
    wnd.SendMessage(WM_COMMAND, MAKEWPARAM(33188, 1), 0); // as an accelerator sends it
    EXPECT_TRUE(wnd.outputs.empty());
}

TEST_F(MenuBarTest, AcceleratorOfAGreyedMenuItemIsNotSent) {
    HACCEL table = LoadAccelerators(kMenu);
    ASSERT_NE(table, nullptr);
    for (const int vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
        SetTestKeyState(vk, false); // no modifier held, whatever earlier input left
    MSG msg;
    msg.hwnd = wnd.GetSafeHwnd();
    msg.message = WM_KEYDOWN;
    msg.wParam = 0x75; // F6: the greyed item
    // The key counts as handled (1) although nothing is sent: the log stays empty, without even an
    // enable query.
    EXPECT_EQ(TranslateAccelerator(wnd.GetSafeHwnd(), table, &msg), 1);
    EXPECT_TRUE(wnd.log.empty());
    msg.wParam = 0x76; // F7: an enabled item, through both passes
    EXPECT_EQ(TranslateAccelerator(wnd.GetSafeHwnd(), table, &msg), 1);
    EXPECT_EQ(wnd.log, (std::vector<std::string>{"cmdmsg 33400 -1", "cmdmsg 33400 0", "about"}));
    SetTestKeyState(VK_CONTROL, true); // with Ctrl held F7 is no accelerator of the table
    EXPECT_EQ(TranslateAccelerator(wnd.GetSafeHwnd(), table, &msg), 0);
    for (const int vk : {VK_SHIFT, VK_CONTROL, VK_MENU})
        SetTestKeyState(vk, std::nullopt);
}

TEST_F(MenuBarTest, TrackedPopupInitialisesEachCascadeOnTheWayToTheChoice) {
    guikit::DialogAnswers answers;
    // The choice is queued before the call, because TrackPopupMenu returns only with the result.
    // Item 33340 sits in the nested popup, so both popups must be initialised on the way: index 0
    // with 8 entries, then index 7 with 1.
    answers.Push(33340);
    CMenu* view = menu.GetSubMenu(0);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->TrackPopupMenu(TPM_LEFTALIGN | TPM_RETURNCMD, 200, 200, &wnd), 33340u);
    ASSERT_GE(wnd.log.size(), 2u);
    EXPECT_EQ(wnd.log.front(), "initpopup 0 8");
    EXPECT_NE(std::find(wnd.log.begin(), wnd.log.end(), "initpopup 7 1"), wnd.log.end());
    // One question covers the whole tracked menu, not one for each nested popup.
    EXPECT_EQ(answers.Asked().size(), 1u);
}

// A bar too narrow for its popups shows the rest behind Qt's overflow button ("»"); an item of a popup
// opened there, chosen with real clicks, arrives as its command after its enable query, as from the bar.
TEST_F(MenuBarTest, AnItemChosenFromTheOverflowPopupArrivesAsItsCommand) {
    wnd.MoveWindow(100, 100, 70, 300);
    // This is the object name Qt itself gives the overflow button.
    auto* more = bar->findChild<QToolButton*>("qt_menubar_ext_button");
    ASSERT_TRUE(guikit::WaitFor([&] { return more && more->isVisible(); }));
    QMenu* help = menu.GetSubMenu(1)->GetQMenu();
    // The overflow popup runs its own loop from the press: each step is taken once its popup shows.
    auto* steps = new QTimer(bar);
    int step = 0;
    QObject::connect(steps, &QTimer::timeout, [&] {
        auto* open = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!open) return;
        // The overflow popup is recognised by holding the action of the help popup. Advancing step
        // after each click keeps a later tick from clicking the same entry again.
        if (step == 0 && open != help && open->actions().contains(help->menuAction())) {
            QTest::mouseClick(open->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                              open->actionGeometry(help->menuAction()).center());
            step = 1;
        } else if (step == 1 && open == help) {
            for (QAction* a : help->actions())
                if (a->property("quillon_id").toUInt() == 33400)
                    QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                      help->actionGeometry(a).center());
            step = 2;
        }
    });
    steps->start(50);
    QTest::mousePress(more, Qt::LeftButton, Qt::NoModifier, more->rect().center());
    EXPECT_TRUE(guikit::WaitFor([&] { return step == 2 && QApplication::activePopupWidget() == nullptr; }));
    // The timer's lambda holds references to local variables, so it must be stopped before the
    // test returns. The wait above is an EXPECT for that reason: an ASSERT would leave with the
    // timer still running.
    steps->stop();
    QTest::mouseRelease(more, Qt::LeftButton, Qt::NoModifier, more->rect().center());
    EXPECT_TRUE(guikit::WaitFor([&] {
        return std::find(wnd.log.begin(), wnd.log.end(), "about") != wnd.log.end();
    })) << step;
    const std::vector<std::string> tail(wnd.log.end() - 3, wnd.log.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"cmdmsg 33400 -1", "cmdmsg 33400 0", "about"}));
    // The tail alone would also match if the command had arrived twice.
    EXPECT_EQ(std::count(wnd.log.begin(), wnd.log.end(), "about"), 1);
}

TEST_F(MenuBarTest, ScreenshotsOfTheMenuBarAndAnOpenPopup) {
    wnd.disable2 = true;
    EXPECT_FALSE(guikit::SaveScreenshot(&wnd, "menu_bar_window").empty());
    // The bottom left corner of the bar in screen coordinates, where the popup is placed for its
    // picture.
    const QPoint below = bar->mapToGlobal(QPoint(0, bar->height()));
    EXPECT_FALSE(guikit::SavePopupScreenshot(menu.GetSubMenu(0), &wnd, below, "menu_bar_popup").empty());
    EXPECT_EQ(menu.GetMenuState(33188, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED); // the update pass ran
}

} // namespace

} // namespace menu_bar_tests
