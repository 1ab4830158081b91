// The UI script's dialog answers: a text put into a control or a click on a list row before the
// click, recorded in the log, and a dialog whose steps end without a click cancelled; a window line waits for
// its window to be enabled, as a user's click would; what a user cannot do (a greyed menu item, a
// disabled control) is refused.
#include <gtest/gtest.h>

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "guikit/gui_kit.h"
#include "platform/ddx.h"
#include "platform/dialog.h"
#include "platform/dialog_template.h"
#include "platform/menu.h"
#include "platform/notify.h"
#include "platform/ui_script.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"

namespace ui_script_tests {

namespace {

const char* kNamed = R"(
dialog 9231
  size 160 60
  caption "Named"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 10 edit "" 7 7 140 12
  control 11 edit "" 7 22 140 12
  control 1 defbutton "OK" 40 40 50 14 group
  control 2 button "Cancel" 100 40 50 14
end
dialog 9233
  size 200 120
  caption "Pressed"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 14 static "" 20 10 150 60 blackframe
  control 1 defbutton "OK" 40 100 50 14 group
  control 2 button "Cancel" 100 100 50 14
end
dialog 9232
  size 200 120
  caption "Listed"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 12 listview "" 7 7 186 80 icon singlesel border
  control 1 defbutton "OK" 40 100 50 14 group
  control 2 button "Cancel" 100 100 50 14
end
dialog 9234
  size 160 60
  caption "Panel"
  style popup caption sysmenu
  font 8 "MS Sans Serif"
  control 15 combo "" 7 7 60 60 tabstop
  control 16 radio "1" 7 30 30 10 group
  control 17 radio "2" 40 30 30 10
end
)";

// A frame the dialog itself takes clicks in, as the module preset dialog's strip; the clicks it got.
struct Pressed : CDialog {
    Pressed() : CDialog(9233) {}
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CDialog::GetMessageMap(),
                                    {OnMessage<WM_LBUTTONDOWN, &Pressed::OnLButtonDown>()}};
        return &map;
    }
    void OnLButtonDown(UINT flags, CPoint point) {
        RECT frame;
        GetDlgItem(14)->GetWindowRect(&frame);
        ScreenToClient(&frame);
        presses.push_back({static_cast<int>(flags), point.x - frame.left, point.y - frame.top});
    }
    std::vector<std::array<int, 3>> presses; // flags, x and y in the frame
};

// A list of files; what a click on a row notified and which row was selected at OK.
struct Listed : CDialog {
    Listed() : CDialog(9232) {}
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        for (const char* name : {"Morning.GP1", "Evening.GP1", "Night.GP1"})
            Control<CListCtrl>(12)->InsertItem(Control<CListCtrl>(12)->GetItemCount(), name);
        return TRUE;
    }
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CDialog::GetMessageMap(), {OnNotify<&Listed::OnClickList>(12, NM_CLICK)}};
        return &map;
    }
    void OnClickList(NMHDR*, LRESULT*) { ++clicks; }
    void OnOK() override {
        selected = Control<CListCtrl>(12)->GetNextItem(-1, LVNI_SELECTED);
        CDialog::OnOK();
    }
    int clicks = 0, selected = -2;
};

constexpr int kF5 = 0x74, kF11 = 0x7A; // virtual-key codes

// The keys offered to the dialog before its controls get them; Ctrl+Alt+Shift+F11 opens a Named.
struct Keyed : CDialog {
    Keyed() : CDialog(9233) {}
    BOOL PreTranslateMessage(MSG* msg) override {
        if (msg->message == WM_KEYDOWN) {
            keys.push_back(static_cast<int>(msg->wParam));
            if (msg->wParam == kF11) nestedResult = static_cast<int>(Nested().DoModal());
        }
        return CDialog::PreTranslateMessage(msg);
    }
    static CDialog& Nested();
    std::vector<int> keys;
    int nestedResult = -1;
};

struct Named : CDialog {
    Named() : CDialog(9231) {}
    void DoDataExchange(CDataExchange* pDX) override {
        DDX_Text(pDX, 10, first);
        DDX_Text(pDX, 11, second);
    }
    std::string first = "old", second = "kept";
};

// A modeless Named that counts the commands `id` it gets.
struct Commanded : CDialog {
    explicit Commanded(int id) : CDialog(9231), id(id) {}
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && LOWORD(wParam) == id) ++commands;
        return CDialog::WindowProc(message, wParam, lParam);
    }
    int id;
    int commands = 0;
};

class UiScriptDialogs : public ::testing::Test {
  protected:
    void SetUp() override {
        static const bool loaded = [] {
            std::string error;
            AddDialogTemplates(ParseDialogTemplates(kNamed, &error));
            EXPECT_EQ(error, "");
            return true;
        }();
        (void)loaded;
    }
    void TearDown() override {
        SetUserDialogAnswerer({});
        CDialog::SetModalObserver(nullptr);
        unsetenv("QUILLON_UI_SCRIPT");
        unsetenv("QUILLON_UI_LOG");
    }
    void Install(const std::string& script) {
        std::ofstream(dir.path() + "/script.txt") << script;
        setenv("QUILLON_UI_SCRIPT", (dir.path() + "/script.txt").c_str(), 1);
        setenv("QUILLON_UI_LOG", (dir.path() + "/ui.log").c_str(), 1);
        ASSERT_TRUE(InstallUiScriptFromEnvironment());
    }
    std::string Log() const {
        std::ifstream f(dir.path() + "/ui.log");
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    TempDir dir;
};

TEST_F(UiScriptDialogs, ATextLineFillsTheControlBeforeTheClick) {
    Install("dialog 9231 text 10 Show  two.N0G\ndialog 9231 1\n");
    Named d;
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.first, "Show  two.N0G") << "the text runs to the line's end, inner spaces kept";
    EXPECT_EQ(d.second, "kept");
    EXPECT_NE(Log().find("dialog 9231 text 10 Show  two.N0G\n"), std::string::npos) << Log();
}

// A file line answers the next file dialog with its path, spaces kept; with none left the dialog is
// cancelled.
TEST_F(UiScriptDialogs, AFileLineChoosesThePathOfTheNextFileDialog) {
    Install("file /tmp/some folder/labels.txt\n");
    CFileDialog save(FALSE, ".TXT", nullptr, 0, "Pos File(*.TXT)|*.TXT||");
    save.m_title = "Export";
    EXPECT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), "/tmp/some folder/labels.txt");
    CFileDialog open(TRUE, ".TXT", nullptr, 0, "Pos File(*.TXT)|*.TXT||");
    EXPECT_EQ(open.DoModal(), IDCANCEL);
    EXPECT_NE(Log().find("common dialog Export /tmp/some folder/labels.txt\n"), std::string::npos) << Log();
}

// The steps of one opening end at its click; the next opening takes the next steps, and an opening
// with only text steps left is cancelled.
TEST_F(UiScriptDialogs, EachOpeningTakesTheStepsUpToItsClick) {
    Install("dialog 9231 text 11 first\ndialog 9231 1\ndialog 9231 text 10 second\n");
    Named a;
    EXPECT_EQ(a.DoModal(), IDOK);
    EXPECT_EQ(a.first, "old");
    EXPECT_EQ(a.second, "first");
    Named b;
    EXPECT_EQ(b.DoModal(), IDCANCEL);
    EXPECT_EQ(b.first, "old") << "a cancelled dialog exchanges nothing";
    EXPECT_NE(Log().find("dialog 9231 text 10 second"), std::string::npos) << Log();
}

// A pick clicks the row showing the text, as the user does: the list notifies its parent of the click
// and the row is selected; a text no row shows is logged and clicks nothing.
TEST_F(UiScriptDialogs, APickClicksTheRowShowingTheText) {
    Install("dialog 9232 pick 12 Evening.GP1\ndialog 9232 1\ndialog 9232 pick 12 Noon.GP1\ndialog 9232 1\n");
    Listed a;
    EXPECT_EQ(a.DoModal(), IDOK);
    EXPECT_EQ(a.clicks, 1);
    EXPECT_EQ(a.selected, 1);
    Listed b;
    EXPECT_EQ(b.DoModal(), IDOK);
    EXPECT_EQ(b.clicks, 0);
    EXPECT_EQ(b.selected, -1);
    EXPECT_NE(Log().find("dialog 9232 pick 12 Evening.GP1\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("dialog 9232 pick 12 Noon.GP1 (no such row)"), std::string::npos) << Log();
}

// A pick on a modal dialog's drop-down list opens the list and clicks the row, as the user does: the
// selection changes and the dialog is told.
TEST_F(UiScriptDialogs, APickOnADropDownListOpensItAndClicksTheRow) {
    struct Choice : CDialog {
        Choice() : CDialog(9234) {}
        const MessageMap* GetMessageMap() const override {
            static const MessageMap map{CDialog::GetMessageMap(),
                                        {OnCommand<&Choice::OnGroup>(15, CBN_SELCHANGE)}};
            return &map;
        }
        BOOL OnInitDialog() override {
            CDialog::OnInitDialog();
            for (const char* row : {"1", "2", "16"})
                Control<CComboBox>(15)->AddString(row);
            return TRUE;
        }
        void OnGroup() { picked = Control<CComboBox>(15)->GetCurSel(); }
        int picked = -1;
    } d;
    Install("dialog 9234 pick 15 16\ndialog 9234 pick 15 17\ndialog 9234 2\n");
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.picked, 2);
    EXPECT_NE(Log().find("dialog 9234 pick 15 16\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("dialog 9234 pick 15 17 (no such row)"), std::string::npos) << Log();
}

// A press clicks at a point inside a control; the frame leaves the click to the dialog, which gets it
// at that point with the left button down.
TEST_F(UiScriptDialogs, APressClicksInsideTheControl) {
    Install("dialog 9233 press 14 5 6\ndialog 9233 1\ndialog 9233 press 99 1 1\n");
    Pressed a;
    EXPECT_EQ(a.DoModal(), IDOK);
    ASSERT_EQ(a.presses.size(), 1u);
    EXPECT_EQ(a.presses[0], (std::array<int, 3>{static_cast<int>(MK_LBUTTON), 5, 6}));
    Pressed b;
    EXPECT_EQ(b.DoModal(), IDCANCEL);
    EXPECT_TRUE(b.presses.empty());
    EXPECT_NE(Log().find("dialog 9233 press 14 5 6\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("dialog 9233 press 99 1 1 (no such control)"), std::string::npos) << Log();
}

CDialog& Keyed::Nested() {
    static Named named;
    return named;
}

// A key line presses the keys on the dialog; a dialog they open runs its own lines, then the first
// dialog's lines go on.
TEST_F(UiScriptDialogs, AKeyLinePressesTheKeysOnTheDialog) {
    Install("dialog 9233 key Ctrl+Alt+Shift+F11\ndialog 9231 1\ndialog 9233 key F5\ndialog 9233 1\n");
    Keyed d;
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_EQ(d.keys, (std::vector<int>{kF11, kF5}));
    EXPECT_EQ(d.nestedResult, IDOK);
    EXPECT_NE(Log().find("dialog 9233 key Ctrl+Alt+Shift+F11\ndialog 9231"), std::string::npos) << Log();
}

// A wait line leaves the dialog to the user: it runs until the user ends it (here with its OK).
TEST_F(UiScriptDialogs, ADialogWaitLineLeavesTheDialogToTheUser) {
    Install("dialog 9231 wait\n");
    Named d;
    QTimer::singleShot(300, [&] {
        if (d.GetSafeHwnd()) guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(d.DoModal(), IDOK);
    EXPECT_NE(Log().find("dialog 9231 wait\ndialog 9231 ended by the user"), std::string::npos) << Log();
}

// A command line for a disabled window waits until it is enabled again (a panel busy with the last
// command), then the window gets the command.
TEST_F(UiScriptDialogs, AWindowLineWaitsForItsWindowToBeEnabled) {
    Commanded d(4242);
    ASSERT_TRUE(d.Create(9231, nullptr));
    d.ShowWindow(SW_SHOW);
    d.EnableWindow(FALSE);
    Install("window \"Named\" command 4242\n");
    guikit::ProcessEvents(400);
    EXPECT_EQ(d.commands, 0);
    d.EnableWindow(TRUE);
    EXPECT_TRUE(guikit::WaitFor([&] { return d.commands == 1; })) << Log();
    EXPECT_NE(Log().find("window Named command 4242"), std::string::npos) << Log();
    d.DestroyWindow();
}

// A wait line holds the window lines after it until the test makes its file.
TEST_F(UiScriptDialogs, AWaitLineHoldsTheNextLinesUntilItsFileIsThere) {
    Commanded d(4243);
    ASSERT_TRUE(d.Create(9231, nullptr));
    d.ShowWindow(SW_SHOW);
    const std::string go = dir.path() + "/go";
    Install("wait " + go + "\nwindow \"Named\" command 4243\n");
    guikit::ProcessEvents(400);
    EXPECT_EQ(d.commands, 0);
    std::ofstream(go) << "";
    EXPECT_TRUE(guikit::WaitFor([&] { return d.commands == 1; })) << Log();
    EXPECT_NE(Log().find("wait " + go + "\nwindow Named command 4243"), std::string::npos) << Log();
    d.DestroyWindow();
}

// Click and pick lines act on a modeless window's controls as the user's clicks do: the drop-down
// list opened and its row clicked notifies the selection change, the radio button is checked and
// notifies its click; a row no list shows is logged and changes nothing. A read line logs a text.
TEST_F(UiScriptDialogs, WindowLinesClickAControlPickADropDownRowAndReadAText) {
    struct Panel : CDialog {
        Panel() : CDialog(9234) {}
        const MessageMap* GetMessageMap() const override {
            static const MessageMap map{
                CDialog::GetMessageMap(),
                {OnCommand<&Panel::OnGroup>(15, CBN_SELCHANGE), OnCommand<&Panel::OnSecond>(17)}};
            return &map;
        }
        void OnGroup() { picked.push_back(Control<CComboBox>(15)->GetCurSel()); }
        void OnSecond() { ++seconds; }
        std::vector<int> picked;
        int seconds = 0;
    } d;
    ASSERT_TRUE(d.Create(9234, nullptr));
    for (const char* row : {"1", "2", "3"})
        d.Control<CComboBox>(15)->AddString(row);
    d.Control<CComboBox>(15)->SetCurSel(0);
    d.ShowWindow(SW_SHOW);
    Install("window \"Panel\" pick 15 3\nwindow \"Panel\" pick 15 9\nwindow \"Panel\" click 17\n"
            "window \"Panel\" read 17\nwindow \"Panel\" read 98\nwindow \"Panel\" click 99\n");
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("click 99") != std::string::npos; })) << Log();
    EXPECT_EQ(d.picked, std::vector<int>{2});
    EXPECT_EQ(d.Control<CComboBox>(15)->GetCurSel(), 2);
    EXPECT_EQ(d.seconds, 1);
    EXPECT_TRUE(d.IsDlgButtonChecked(17));
    EXPECT_NE(Log().find("window Panel pick 15 3\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("window Panel pick 15 9 (no such row)"), std::string::npos) << Log();
    EXPECT_NE(Log().find("window Panel click 17\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("window Panel click 99 (no such control)"), std::string::npos) << Log();
    EXPECT_NE(Log().find("window Panel read 17 2\n"), std::string::npos) << Log();
    EXPECT_NE(Log().find("window Panel read 98 (no such control)"), std::string::npos) << Log();
    d.DestroyWindow();
}

// A grab line saves the window as it is drawn, its own size, as a PNG the image reader takes back.
TEST_F(UiScriptDialogs, AGrabLineSavesThePictureOfTheWindow) {
    CDialog d(9231);
    ASSERT_TRUE(d.Create(9231, nullptr));
    d.ShowWindow(SW_SHOW);
    const std::string png = dir.file("named.png");
    Install("window \"Named\" grab " + png + "\n");
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("window Named grab") != std::string::npos; }))
        << Log();
    EXPECT_NE(Log().find("window Named grab " + png + "\n"), std::string::npos) << Log();
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), d.GetWidget()->size());
    d.DestroyWindow();
}

// A dialog grab line saves the dialog's picture as it opens, then the dialog takes its next step.
TEST_F(UiScriptDialogs, ADialogGrabLineSavesThePictureOfTheDialog) {
    const std::string png = dir.file("dialog.png");
    Install("dialog 9231 grab " + png + "\ndialog 9231 2\n");
    CDialog d(9231);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_NE(Log().find("dialog 9231 grab " + png + "\n"), std::string::npos) << Log();
    const QImage image(QString::fromStdString(png));
    ASSERT_FALSE(image.isNull());
    EXPECT_GT(image.width(), 10);
}

// A menu line logs the state of the item in the window's menu as the window shows it.
TEST_F(UiScriptDialogs, AMenuLineLogsTheStateOfTheItem) {
    std::string error;
    ASSERT_TRUE(guikit::AddMenuText(R"(menu 9240
  popup "&File"
    item 4301 "&Open"
    item 4302 "&Greyed" grayed
    item 4303 "&Checked"
  end
end
)",
                                    &error))
        << error;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9240));
    menu.CheckMenuItem(4303, MF_BYCOMMAND | MF_CHECKED);
    CWnd wnd;
    ASSERT_TRUE(wnd.Create("Menued", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300}, nullptr));
    ASSERT_TRUE(wnd.SetMenu(&menu));
    Install("window \"Menued\" menu 4301\nwindow \"Menued\" menu 4302\nwindow \"Menued\" menu 4303\n"
            "window \"Menued\" menu 4399\n");
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("menu 4399") != std::string::npos; })) << Log();
    EXPECT_EQ(Log(), "window Menued menu 4301 enabled\nwindow Menued menu 4302 grayed\n"
                     "window Menued menu 4303 enabled checked\nwindow Menued menu 4399 none\n");
    wnd.DestroyWindow();
}

// A window with a menu whose items the window greys as its popups open (WM_INITMENUPOPUP and an
// enable query), as the console does; it counts the commands it gets.
struct Greying : CWnd {
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CWnd::GetMessageMap(),
                                    {OnMessage<WM_INITMENUPOPUP, &Greying::OnInitMenuPopup>(),
                                     OnUpdateCommandUI<&Greying::OnUpdateQueried>(4313)}};
        return &map;
    }
    void OnInitMenuPopup(CMenu* popup, UINT, BOOL) {
        popup->EnableMenuItem(4312, MF_BYCOMMAND | MF_GRAYED);
        ++inits;
    }
    void OnUpdateQueried(CCmdUI* ui) { ui->Enable(FALSE); }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::vector<int> commands;
    int inits = 0;
};

// A command line chooses the command as the user does, the popups on its way opened: an item the
// template greys, one the window greys as its popup opens, one its enable query greys and one in a
// greyed cascade are refused; an enabled item and a command the menu does not hold (a key's) go.
TEST_F(UiScriptDialogs, ACommandLineIsRefusedForAGreyedMenuItem) {
    std::string error;
    ASSERT_TRUE(guikit::AddMenuText(R"(menu 9241
  popup "&File"
    item 4310 "&Open"
    item 4311 "&Greyed" grayed
    item 4312 "&Greyed on opening"
    item 4313 "&Queried"
    popup "&More"
      item 4314 "&Inner"
    end
    popup "&Shut"
      item 4315 "&Behind"
    end
  end
end
)",
                                    &error))
        << error;
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9241));
    menu.GetSubMenu(0)->EnableMenuItem(5, MF_BYPOSITION | MF_GRAYED); // the "Shut" cascade
    Greying wnd;
    ASSERT_TRUE(wnd.Create("Greying", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 400, 300}, nullptr));
    ASSERT_TRUE(wnd.SetMenu(&menu));
    std::string script;
    for (int id : {4310, 4311, 4312, 4313, 4314, 4315, 4399})
        script += "window \"Greying\" command " + std::to_string(id) + "\n";
    Install(script);
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("4399") != std::string::npos; })) << Log();
    guikit::ProcessEvents(200);
    EXPECT_EQ(wnd.commands, (std::vector<int>{4310, 4314, 4399}));
    EXPECT_GT(wnd.inits, 0);
    EXPECT_EQ(Log(), "window Greying command 4310\nwindow Greying command 4311 (refused: greyed)\n"
                     "window Greying command 4312 (refused: greyed)\n"
                     "window Greying command 4313 (refused: greyed)\nwindow Greying command 4314\n"
                     "window Greying command 4315 (refused: greyed)\nwindow Greying command 4399\n");
    wnd.DestroyWindow();
}

// A click on a disabled or hidden control of a window, and a pick on a disabled list, act on nothing
// and are refused; a command line for a disabled control is refused too.
TEST_F(UiScriptDialogs, WindowLinesAreRefusedForADisabledOrHiddenControl) {
    struct Panel : CDialog {
        Panel() : CDialog(9234) {}
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_COMMAND && LOWORD(wParam) != 15) commands.push_back(LOWORD(wParam));
            return CDialog::WindowProc(message, wParam, lParam);
        }
        std::vector<int> commands;
    } d;
    ASSERT_TRUE(d.Create(9234, nullptr));
    d.Control<CComboBox>(15)->AddString("1");
    d.Control<CComboBox>(15)->AddString("2");
    d.Control<CComboBox>(15)->SetCurSel(0);
    d.GetDlgItem(15)->EnableWindow(FALSE);
    d.GetDlgItem(16)->ShowWindow(SW_HIDE);
    d.GetDlgItem(17)->EnableWindow(FALSE);
    d.ShowWindow(SW_SHOW);
    Install("window \"Panel\" pick 15 2\nwindow \"Panel\" click 16\nwindow \"Panel\" click 17\n"
            "window \"Panel\" command 17\n");
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("command 17") != std::string::npos; })) << Log();
    guikit::ProcessEvents(200);
    EXPECT_TRUE(d.commands.empty());
    EXPECT_EQ(d.Control<CComboBox>(15)->GetCurSel(), 0);
    EXPECT_FALSE(d.IsDlgButtonChecked(17));
    EXPECT_EQ(Log(), "window Panel pick 15 2 (refused: disabled)\nwindow Panel click 16 (refused: hidden)\n"
                     "window Panel click 17 (refused: disabled)\n"
                     "window Panel command 17 (refused: disabled)\n");
    d.DestroyWindow();
}

// A dialog whose OK is disabled: the click on it is refused and the dialog cancelled, exchanging
// nothing; text into a disabled edit is refused and the edit keeps its text.
TEST_F(UiScriptDialogs, ADialogClickOnADisabledButtonIsRefusedAndTheDialogCancelled) {
    struct Shut : Named {
        BOOL OnInitDialog() override {
            Named::OnInitDialog();
            GetDlgItem(IDOK)->EnableWindow(FALSE);
            GetDlgItem(11)->EnableWindow(FALSE);
            return TRUE;
        }
    } d;
    Install("dialog 9231 text 11 typed\ndialog 9231 text 10 new\ndialog 9231 1\n");
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    EXPECT_EQ(d.first, "old");
    EXPECT_EQ(d.second, "kept");
    EXPECT_NE(Log().find("dialog 9231 text 11 typed (refused: disabled)\ndialog 9231 text 10 new\n"
                         "dialog 9231 1 (refused: disabled)\n"),
              std::string::npos)
        << Log();
}

} // namespace

// A child window whose right click opens a context menu of its own (33101 offered, 33102 greyed, and
// 33103 in a greyed cascade) and that counts the commands it gets.
struct ContextMenued : CWnd {
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CWnd::GetMessageMap(),
                                    {OnMessage<WM_CONTEXTMENU, &ContextMenued::OnContextMenu>()}};
        return &map;
    }
    void OnContextMenu(CWnd*, CPoint point) {
        popup = std::make_unique<CMenu>();
        popup->CreatePopupMenu();
        popup->AppendMenu(MF_STRING, 33101, "Offered");
        popup->AppendMenu(MF_STRING | MF_GRAYED, 33102, "Greyed");
        popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, this);
        ++opened;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND) commands.push_back(LOWORD(wParam));
        return CWnd::WindowProc(message, wParam, lParam);
    }
    std::unique_ptr<CMenu> popup;
    std::vector<int> commands;
    int opened = 0;
};

// An "at" line right-clicks the child window under the point and chooses its command from the
// context menu that opens, as the user does: only that child gets it; a greyed item, a point on no
// child and a child with no context menu act on nothing and say so.
TEST_F(UiScriptDialogs, AnAtLineChoosesFromTheContextMenuOfTheChildUnderThePoint) {
    CWnd top, plain;
    ContextMenued left, right;
    ASSERT_TRUE(top.Create("Canvas", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400}, nullptr));
    ASSERT_TRUE(left.Create("", WS_CHILD | WS_VISIBLE, {10, 10, 110, 90}, &top));
    ASSERT_TRUE(right.Create("", WS_CHILD | WS_VISIBLE, {200, 10, 300, 90}, &top));
    ASSERT_TRUE(plain.Create("", WS_CHILD | WS_VISIBLE, {10, 150, 110, 190}, &top));
    Install("window \"Canvas\" at 250 50 command 33101\nwindow \"Canvas\" at 250 50 command 33102\n"
            "window \"Canvas\" at 150 200 command 33101\nwindow \"Canvas\" at 50 160 command 33101\n");
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("50 160") != std::string::npos; })) << Log();
    guikit::ProcessEvents();
    EXPECT_EQ(right.commands, std::vector<int>{33101});
    EXPECT_EQ(right.opened, 2);
    EXPECT_EQ(left.opened, 0);
    EXPECT_TRUE(left.commands.empty());
    EXPECT_EQ(Log(), "window Canvas at 250 50 command 33101\n"
                     "window Canvas at 250 50 command 33102 (refused: greyed)\n"
                     "window Canvas at 150 200 command 33101 (no window there)\n"
                     "window Canvas at 50 160 command 33101 (refused: no menu there)\n");
    for (CWnd* w : {static_cast<CWnd*>(&left), static_cast<CWnd*>(&right), &plain, &top})
        w->DestroyWindow();
}

// A "press" at a point clicks the child window under it with the left button, at that point of the
// child; a point outside every child clicks nothing and says so.
TEST_F(UiScriptDialogs, AnAtLinePressClicksTheChildUnderThePoint) {
    struct Pressed : CWnd {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_LBUTTONDOWN) downs.push_back({GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)});
            if (message == WM_LBUTTONUP) ++ups;
            return CWnd::WindowProc(message, wParam, lParam);
        }
        std::vector<std::pair<int, int>> downs;
        int ups = 0;
    };
    Pressed top, left, right;
    ASSERT_TRUE(top.Create("Pressed", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400}, nullptr));
    ASSERT_TRUE(left.Create("", WS_CHILD | WS_VISIBLE, {10, 10, 110, 90}, &top));
    ASSERT_TRUE(right.Create("", WS_CHILD | WS_VISIBLE, {200, 10, 300, 90}, &top));
    Install("window \"Pressed\" at 250 50 press\nwindow \"Pressed\" at 150 200 press\n");
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("150 200") != std::string::npos; })) << Log();
    guikit::ProcessEvents();
    EXPECT_EQ(right.downs, (std::vector<std::pair<int, int>>{{50, 40}}));
    EXPECT_EQ(right.ups, 1);
    EXPECT_TRUE(left.downs.empty());
    EXPECT_TRUE(top.downs.empty());
    EXPECT_EQ(Log(), "window Pressed at 250 50 press\n"
                     "window Pressed at 150 200 press (no window there)\n");
    for (CWnd* w : {&left, &right, &top})
        w->DestroyWindow();
}

// A drag line presses the child under the point; the move loop its press starts carries the child by
// the distance and ends with the release. A drag on no child moves nothing.
TEST_F(UiScriptDialogs, AnAtLineDragCarriesTheChildInItsMoveLoop) {
    struct Carried : CWnd {
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
            if (message == WM_LBUTTONDOWN) SendMessage(WM_NCLBUTTONDOWN, HTCAPTION, 0);
            if (message == WM_EXITSIZEMOVE) ++loopsEnded;
            return CWnd::WindowProc(message, wParam, lParam);
        }
        int loopsEnded = 0;
    };
    CWnd top;
    Carried child;
    ASSERT_TRUE(top.Create("Carried", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {100, 100, 500, 400}, nullptr));
    ASSERT_TRUE(child.Create("", WS_CHILD | WS_VISIBLE, {10, 10, 110, 90}, &top));
    Install("window \"Carried\" at 50 50 drag 120 -5\nwindow \"Carried\" at 300 300 drag 10 10\n");
    EXPECT_TRUE(guikit::WaitFor([&] { return Log().find("300 300") != std::string::npos; })) << Log();
    guikit::ProcessEvents();
    RECT r{};
    child.GetWindowRect(&r);
    top.ScreenToClient(&r);
    EXPECT_EQ(r.left, 130);
    EXPECT_EQ(r.top, 5);
    EXPECT_EQ(r.right - r.left, 100);
    EXPECT_EQ(child.loopsEnded, 1);
    EXPECT_EQ(Log(), "window Carried at 50 50 drag 120 -5\n"
                     "window Carried at 300 300 drag 10 10 (no window there)\n");
    child.DestroyWindow();
    top.DestroyWindow();
}
} // namespace ui_script_tests
