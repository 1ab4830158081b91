/*
 * Tests a menu and accelerator layer against one text description of menus and keys. The text is
 * parsed and registered once per process, and a test then loads its own menu or table by number,
 * edits it, opens it as a popup or feeds it keys. A window class that counts the messages and
 * commands it receives shows what reached the owner. Popup choices come from a queue of prepared
 * answers instead of a user. Accelerators take two routes to the same handler: as shortcuts
 * installed on the window, and through translation of key messages before they are dispatched.
 */
#include <QShortcut>
#include <QWidget>
#include <gtest/gtest.h>

#include <ostream>

#include "guikit/gui_kit.h"
#include "platform/menu.h"

namespace menu_tests {

namespace {

// Popup blocks nest and close with their own "end", and a word after an item's text is its
// starting state. Command 1323 belongs to a key but to no menu item, while Ctrl+A shares command
// 100 with the first item of the File popup.
const char* kMenus = R"(menu 9100
  popup "&File"
    item 100 "&Open"
    separator
    item 101 "E&xit" grayed
  end
  popup "&Settings"
    popup "Module &Parameter"
      item 200 "IP Address"
      item 201 "COM A" checked
    end
    item 202 "Aspect Detect"
  end
end
accelerators 9100
  key F11 ctrl alt shift 1323
  key A ctrl 100
end
)";

// The static's initialiser runs on the first call, so later calls register nothing again. It has
// to come before a menu or table is loaded. A parse error is reported in the test that called
// first, and parsing is not tried again after it.
void Load() {
    static const bool once = [] {
        std::vector<MenuTemplate> menus;
        std::vector<AcceleratorTemplate> accelerators;
        std::string error;
        EXPECT_TRUE(ParseMenuTemplates(kMenus, &menus, &accelerators, &error)) << error;
        AddMenuTemplates(menus, accelerators);
        return true;
    }();
    (void)once;
}

class MenuOwner : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        // The second argument of OnCommand is the notification code, which in Windows is 0 for a
        // menu choice and 1 for an accelerator. OnAspect therefore answers the menu and OnHidden
        // the key; swapping the codes would leave both counters at zero.
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<&MenuOwner::OnInitMenuPopup>(WM_INITMENUPOPUP),
                                        OnCommand<&MenuOwner::OnAspect>(202, 0),
                                        OnCommand<&MenuOwner::OnHidden>(1323, 1),
                                    }};
        return &map;
    }
    // Runs just before a popup opens, with the menu pointer carried in the message's first
    // parameter. Setting the mark from aspectOn here means the popup shows the current state and
    // not the one it was loaded with.
    void OnInitMenuPopup(WPARAM menu, LPARAM) {
        ++refreshes;
        reinterpret_cast<CMenu*>(menu)->CheckMenuItem(202,
                                                      MF_BYCOMMAND | (aspectOn ? MF_CHECKED : MF_UNCHECKED));
    }
    void OnAspect() { ++aspect; }
    void OnHidden() { ++hidden; }
    int refreshes = 0, aspect = 0, hidden = 0;
    bool aspectOn = true;
};

} // namespace

TEST(Menu, ItemsByCommandAndByPosition) {
    Load();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9100));
    EXPECT_EQ(menu.GetMenuItemCount(), 2u);
    CMenu* file = menu.GetSubMenu(0);
    ASSERT_NE(file, nullptr);
    // Separators count as entries: Open, the separator and Exit make three.
    EXPECT_EQ(file->GetMenuItemCount(), 3u);
    EXPECT_EQ(file->GetMenuItemID(0), 100u);
    EXPECT_EQ(file->GetMenuItemID(1), 0u);         // separator
    EXPECT_EQ(menu.GetMenuItemID(1), kMenuFailed); // a popup
    EXPECT_EQ(menu.GetMenuState(101, MF_BYCOMMAND), MF_GRAYED);
    EXPECT_EQ(menu.GetMenuState(201, MF_BYCOMMAND), MF_CHECKED); // found in a nested popup
    EXPECT_EQ(menu.GetMenuState(1, MF_BYPOSITION) & MF_POPUP, MF_POPUP);

    // The call returns the state from before the change, so it reports grayed although it has just
    // enabled the item. CheckMenuItem below returns the old mark in the same way.
    EXPECT_EQ(menu.EnableMenuItem(101, MF_BYCOMMAND | MF_ENABLED), MF_GRAYED);
    EXPECT_EQ(menu.GetMenuState(101, MF_BYCOMMAND), 0u);
    CMenu* settings = menu.GetSubMenu(1);
    EXPECT_EQ(settings->EnableMenuItem(0, MF_BYPOSITION | MF_GRAYED), MF_ENABLED); // a popup by position
    EXPECT_EQ(settings->GetMenuState(0, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(menu.CheckMenuItem(201, MF_BYCOMMAND | MF_UNCHECKED), MF_CHECKED);
    // The entry gets a new id along with its text, so a later lookup of 202 fails and 203 finds
    // it.
    EXPECT_TRUE(menu.ModifyMenu(202, MF_BYCOMMAND, 203, "Aspect Detect > On"));
    EXPECT_EQ(menu.GetMenuString(203, MF_BYCOMMAND), "Aspect Detect > On");
    EXPECT_EQ(menu.GetMenuState(202, MF_BYCOMMAND), kMenuFailed);
    // Insertion at position 1 goes ahead of the separator. The count runs from 3 to 4 here, to 5
    // with the appended separator, and back to 4 when 150 is removed through the top menu.
    EXPECT_TRUE(file->InsertMenu(1, MF_BYPOSITION, 150, "Save"));
    EXPECT_EQ(file->GetMenuItemID(1), 150u);
    EXPECT_TRUE(file->AppendMenu(MF_SEPARATOR));
    EXPECT_EQ(file->GetMenuItemCount(), 5u);
    EXPECT_TRUE(menu.RemoveMenu(150, MF_BYCOMMAND));
    EXPECT_FALSE(menu.RemoveMenu(150, MF_BYCOMMAND));
    EXPECT_EQ(file->GetMenuItemCount(), 4u);
    EXPECT_EQ(menu.EnableMenuItem(999, MF_BYCOMMAND), kMenuFailed);
}

TEST(Menu, StringEntryReplacesAPopupByPosition) {
    Load();
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9100));
    CMenu* settings = menu.GetSubMenu(1);
    ASSERT_NE(settings->GetSubMenu(0), nullptr);
    // With MF_POPUP the entry keeps its submenu and only changes its text.
    EXPECT_TRUE(settings->ModifyMenu(0, MF_BYPOSITION | MF_POPUP, 0, "Renamed"));
    EXPECT_NE(settings->GetSubMenu(0), nullptr);
    EXPECT_EQ(settings->GetMenuItemID(0), kMenuFailed);
    // A plain string entry replaces it: a command with the new id, no submenu.
    EXPECT_TRUE(settings->ModifyMenu(0, MF_BYPOSITION | MF_STRING, 17, "Frame Lock"));
    EXPECT_EQ(settings->GetSubMenu(0), nullptr);
    EXPECT_EQ(settings->GetMenuItemID(0), 17u);
    EXPECT_EQ(settings->GetMenuState(0, MF_BYPOSITION) & MF_POPUP, 0u);
    EXPECT_EQ(menu.GetMenuString(17, MF_BYCOMMAND), "Frame Lock");
    EXPECT_EQ(menu.EnableMenuItem(17, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
}

// The request a test answers says where the popup was asked to open.
TEST(Menu, PopupRequestCarriesItsScreenPoint) {
    Load();
    MenuOwner owner;
    ASSERT_TRUE(owner.Create("owner", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9100));
    guikit::DialogAnswers answers;
    // The second point lies left of the origin and far below the owner, so the request must carry
    // the coordinates unchanged and not fitted to a window. No answer is queued, which ends the
    // popup with result 0.
    for (POINT at : {POINT{37, 58}, POINT{-20, 1500}}) {
        EXPECT_EQ(menu.GetSubMenu(1)->TrackPopupMenu(TPM_RETURNCMD, at.x, at.y, &owner), 0u);
        ASSERT_FALSE(answers.Asked().empty());
        EXPECT_EQ(answers.Asked().back().kind, UserDialogRequest::PopupMenu);
        EXPECT_EQ(answers.Asked().back().point.x, at.x);
        EXPECT_EQ(answers.Asked().back().point.y, at.y);
    }
}

TEST(Menu, PopupRefreshesThenSendsTheChoice) {
    Load();
    MenuOwner owner;
    ASSERT_TRUE(owner.Create("owner", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr));
    CMenu menu;
    ASSERT_TRUE(menu.LoadMenu(9100));
    CMenu* settings = menu.GetSubMenu(1);
    guikit::DialogAnswers answers;
    // The choice is queued before the popup opens, because the tracking call takes it as the
    // user's answer.
    answers.Push(202);
    EXPECT_TRUE(settings->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, 10, 10, &owner));
    EXPECT_EQ(owner.refreshes, 1);
    EXPECT_EQ(settings->GetMenuState(202, MF_BYCOMMAND), MF_CHECKED);
    // Without TPM_RETURNCMD the choice goes to the owner as a command, which may arrive after the
    // tracking call has returned, hence the wait.
    ASSERT_TRUE(guikit::WaitFor([&] { return owner.aspect == 1; }));
    EXPECT_EQ(answers.Asked().back().kind, UserDialogRequest::PopupMenu);

    menu.EnableMenuItem(202, MF_BYCOMMAND | MF_GRAYED);
    answers.Push(202); // a grey item cannot be chosen
    EXPECT_EQ(settings->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0u);
    EXPECT_EQ(settings->TrackPopupMenu(TPM_RETURNCMD, 10, 10, &owner), 0u); // dismissed
    // Gives a command sent by mistake time to arrive before the count is checked.
    guikit::ProcessEvents(10);
    EXPECT_EQ(owner.aspect, 1);
}

TEST(Accelerators, KeysSendCommandsToTheirWindow) {
    Load();
    CAccelerators table;
    ASSERT_TRUE(table.Load(9100));
    // 0x7A is the virtual key code of F11, and the flags are Ctrl, Alt and Shift in that order.
    // The modifiers must match the table entry, so the same key without Shift gives 0.
    EXPECT_EQ(table.Translate(0x7A, true, true, true), 1323u); // Ctrl+Alt+Shift+F11
    EXPECT_EQ(table.Translate(0x7A, true, true, false), 0u);
    EXPECT_EQ(table.Translate('A', true, false, false), 100u);
    MenuOwner owner;
    ASSERT_TRUE(owner.Create("owner", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr));
    ASSERT_TRUE(table.Install(&owner));
    // The key press itself needs an active window, which the offscreen platform does not give.
    const QKeySequence wanted(
        QKeyCombination(Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier, Qt::Key_F11));
    int found = 0;
    // The installed keys are found as QShortcut children of the owner's widget. Emitting the
    // signal stands for the key press, and counting the matches shows that the key was installed
    // once.
    for (QObject* child : owner.GetWidget()->children())
        if (auto* s = qobject_cast<QShortcut*>(child); s && s->key() == wanted) {
            ++found;
            emit s->activated();
        }
    EXPECT_EQ(found, 1);
    EXPECT_EQ(owner.hidden, 1);
}

namespace {

// A window that translates table 9100 in PreTranslateMessage, as the dialogs with hidden keys do.
class TranslatingOwner : public MenuOwner {
  public:
    BOOL PreTranslateMessage(MSG* msg) override {
        // The message is recorded before translation, so a key that the table swallows appears in
        // the list too.
        seen.push_back({msg->hwnd, msg->message, msg->wParam});
        return TranslateAccelerator(m_hWnd, table, msg);
    }
    struct Seen {
        HWND hwnd;
        UINT message;
        WPARAM key;
        bool operator==(const Seen&) const = default;
        friend void PrintTo(const Seen& s, std::ostream* os) {
            *os << "{" << s.hwnd << ", 0x" << std::hex << s.message << ", 0x" << s.key << std::dec << "}";
        }
    };
    // Loaded while the object is constructed, so Load() must have run before a TranslatingOwner is
    // made.
    HACCEL table = LoadAccelerators(9100);
    std::vector<Seen> seen;
};

} // namespace

// A key for a child window is offered once to the child and then to the window above it, even though the
// child leaves it to its parent; a key that the table translates goes no further.
TEST(Accelerators, PreTranslateMessageSeesEachKeyOnceAndATranslatedKeyStops) {
    Load();
    EXPECT_EQ(LoadAccelerators(9999), nullptr);
    TranslatingOwner owner;
    ASSERT_NE(owner.table, nullptr);
    ASSERT_TRUE(owner.Create("owner", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr));
    CWnd child;
    ASSERT_TRUE(child.Create("child", WS_CHILD | WS_VISIBLE, {0, 0, 50, 20}, &owner, 7));
    const HWND c = child.GetSafeHwnd(), o = owner.GetSafeHwnd();
    const auto all = Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier;
    {
        // The counters see key presses that arrive at the widgets, after PreTranslateMessage has
        // had its chance to stop them.
        guikit::KeyPressCounter atChild(child.GetWidget()), atOwner(owner.GetWidget());
        guikit::SendKey(child.GetWidget(), true, Qt::Key_F11, all);
        EXPECT_EQ(owner.hidden, 1);
        EXPECT_EQ(atChild.count, 0);
        guikit::SendKey(child.GetWidget(), false, Qt::Key_F11, all);
        // Alt alone is not in the table, so the press reaches the child and then its parent.
        // Without Ctrl it is a system key, WM_SYSKEYDOWN in the list below.
        guikit::SendKey(child.GetWidget(), true, Qt::Key_F11, Qt::AltModifier);
        guikit::SendKey(owner.GetWidget(), true, Qt::Key_F11, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(owner.hidden, 1);
        EXPECT_EQ(atChild.count, 1);
        EXPECT_EQ(atOwner.count, 2) << "the child's key passed on to its parent, and the owner's own";
    }
    // The Alt press appears once, under the child's handle, although the parent's widget received
    // it as well.
    EXPECT_EQ(
        owner.seen,
        (std::vector<TranslatingOwner::Seen>{
            {c, WM_KEYDOWN, 0x7A}, {c, WM_KEYUP, 0x7A}, {c, WM_SYSKEYDOWN, 0x7A}, {o, WM_KEYDOWN, 0x7A}}));
}

} // namespace menu_tests
