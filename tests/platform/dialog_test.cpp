/*
 * Drives dialogs built from text templates through real Qt widgets: parsing, scaling by the font,
 * radio groups, rows and ranges, notifications, modal endings and the painting of a child pane.
 * Small dialog classes route messages through static maps to handlers that count calls or record
 * values, and a test compares these with what a simulated click, key or program call should cause.
 * Templates go into a store shared by the process, so they must be registered before a dialog is
 * created from them. Selections and positions set by the program stay silent, while the user's
 * input notifies.
 */
#include <QAbstractSlider>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScreen>
#include <QTest>
#include <gtest/gtest.h>

#include "guikit/gui_kit.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/image_list.h"
#include "platform/notify.h"

namespace dialog_tests {

namespace {

// The order of the controls carries meaning: checkbox 13 stands between radios of one group, and
// the group style on 15 starts another. The parser test also picks controls by position, where
// index 7 is control 20 and index 17 is the hidden 45, so inserting a line shifts those checks.
const char* kAllControls = R"(# every control kind once
dialog 9001
  size 260 170
  caption "All Controls"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 10 groupbox "Mode" 7 4 120 50
  control 11 radio "One" 14 16 50 10 group
  control 12 radio "Two" 14 28 50 10
  control 13 checkbox "Extra" 70 16 50 10
  control 14 radio "Three" 14 40 50 10
  control 15 radio "Other group A" 134 8 80 10 group
  control 16 radio "Other group B" 134 20 80 10
  control 20 static "&Name" 134 36 40 9 right
  control 21 edit "" 178 34 74 12 number
  control 30 combo "" 7 60 60 80 sort
  control 31 listbox "" 7 78 60 40
  control 32 listview "" 72 60 130 58 report
  control 40 progress "" 7 124 120 10
  control 41 slider "" 134 122 70 14
  control 42 scrollbar "" 208 60 10 58 vert
  control 43 spin "" 222 60 30 14
  control 44 ipaddress "" 134 140 80 13
  control 45 static "hidden" 7 140 40 9 hidden
  control 1 defbutton "OK" 148 154 50 14 group
  control 2 button "Cancel" 202 154 50 14
end
)";

// The list has no columns and allows a single selection, which the click test relies on.
const char* kIconList = R"(
dialog 9003
  size 200 120
  caption "Icons"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 50 listview "" 7 7 186 90 icon singlesel border
  control 2 button "Cancel" 143 101 50 14
end
)";

// Two narrow statics with the same two words: one breaks between them, one keeps its line; a one-line
// static keeps its line too.
const char* kNarrowStatics = R"(
dialog 9004
  size 80 60
  caption "Statics"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 60 static "Image Order" 7 7 28 16 left
  control 61 static "Image Order" 7 30 28 16 leftnowordwrap
  control 62 static "Display Resolution :" 7 48 60 8 left
end
)";

// A dialog without an OK button: Enter still ends it with IDOK; an address control whose field edits
// notify the dialog.
const char* kNoOkButton = R"(
dialog 9005
  size 120 50
  caption "No OK"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control 44 ipaddress "" 7 7 84 13 tabstop
  control 45 edit "" 7 24 40 13 tabstop
  control 46 combo "" 63 7 50 60 tabstop dropdown
  control 2 button "Cancel" 63 30 50 14
end
)";

// Counts the two notifications of the address control separately, and records the combo's text at
// the moment each edit notification arrives, so a test can see whether the text was already up to
// date.
class FieldDialog : public CDialog {
  public:
    FieldDialog() : CDialog(9005) {}
    const MessageMap* GetMessageMap() const override {
        // The map is built once and linked to the base class's map, which handles what is not
        // listed here.
        static const MessageMap map{CDialog::GetMessageMap(),
                                    {
                                        OnCommand<&FieldDialog::OnField>(44, IPN_FIELDCHANGED),
                                        OnCommand<&FieldDialog::OnChange>(44, EN_CHANGE),
                                        OnCommand<&FieldDialog::OnComboEdit>(46, CBN_EDITCHANGE),
                                    }};
        return &map;
    }
    void OnField() { ++fields; }
    void OnChange() { ++changes; }
    void OnComboEdit() { comboEdits.push_back(Control<CComboBox>(46)->GetWindowText()); }
    int fields = 0, changes = 0;
    std::vector<std::string> comboEdits;
};

// An icon-view list as the group preset dialog uses it: rows without a column, clicks, the popup.
class IconListDialog : public CDialog {
  public:
    IconListDialog() : CDialog(9003) {}
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CDialog::GetMessageMap(),
                                    {
                                        OnNotify<&IconListDialog::OnClickList>(50, NM_CLICK),
                                        OnMessage<WM_CONTEXTMENU, &IconListDialog::OnContextMenu>(),
                                    }};
        return &map;
    }
    // Reads the selection instead of the notification's data, so the result is right only if the
    // row is selected before NM_CLICK is sent.
    void OnClickList(NMHDR*, LRESULT*) { clicked = Control<CListCtrl>(50)->GetNextItem(-1, LVNI_SELECTED); }
    void OnContextMenu(CWnd* wnd, CPoint point) {
        menuFrom = wnd;
        menuAt = point;
    }
    // -2 means no click yet, as distinct from the -1 that a click without a selected row would
    // store.
    int clicked = -2;
    CWnd* menuFrom = nullptr;
    CPoint menuAt{-1, -1};
};

// Counts notifications per kind of control. The counters belong to the object and not the window,
// so they can still be read after the dialog is gone.
class ProbeDialog : public CDialog {
  public:
    explicit ProbeDialog(UINT id = 9001) : CDialog(id) {}
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CDialog::GetMessageMap(),
                                    {
                                        OnCommand<&ProbeDialog::OnRadio>(11),
                                        OnCommand<&ProbeDialog::OnCombo>(30, CBN_SELCHANGE),
                                        OnCommand<&ProbeDialog::OnList>(31, LBN_SELCHANGE),
                                        OnCommand<&ProbeDialog::OnEdit>(21, EN_CHANGE),
                                        OnMessage<&ProbeDialog::OnHScroll>(WM_HSCROLL),
                                    }};
        return &map;
    }
    BOOL OnInitDialog() override {
        ++inits;
        // Ending the dialog during its own start has to make DoModal return this code.
        if (endAtInit) EndDialog(77);
        return TRUE;
    }
    void OnRadio() { ++radios; }
    void OnCombo() { ++combos; }
    void OnList() { ++lists; }
    void OnEdit() { ++edits; }
    // The high word of wParam carries the scroll position; -1 in lastScroll means that no message
    // has come.
    void OnHScroll(WPARAM w, LPARAM) { lastScroll = int(HIWORD(w)); }
    int inits = 0, radios = 0, combos = 0, lists = 0, edits = 0, lastScroll = -1;
    bool endAtInit = false;
};

// Registers the shared templates from its constructor, and a parse error shows up as a failure of
// the test that first loads them.
struct TemplatesOnce {
    TemplatesOnce() {
        std::string error;
        const auto t = ParseDialogTemplates(kAllControls, &error);
        EXPECT_EQ(error, "");
        AddDialogTemplates(t);
        AddDialogTemplates(ParseDialogTemplates(kIconList, &error));
        EXPECT_EQ(error, "");
        AddDialogTemplates(ParseDialogTemplates(kNarrowStatics, &error));
        EXPECT_EQ(error, "");
        AddDialogTemplates(ParseDialogTemplates(kNoOkButton, &error));
        EXPECT_EQ(error, "");
    }
};

void LoadTemplates() {
    // A function static is constructed on the first call, so later calls register nothing again.
    static TemplatesOnce once;
}

// Goes through screen coordinates to get the control's rectangle relative to the dialog's client
// area, the same origin that MapDialogRect results are compared with.
RECT ChildRect(CWnd& dialog, int id) {
    RECT r;
    dialog.GetDlgItem(id)->GetWindowRect(&r);
    dialog.ScreenToClient(&r);
    return r;
}

const char* kChildPane = R"(# a child dialog without a frame
dialog 9008
  size 40 20
  style child
  font 8 "MS Sans Serif"
  control 1 button "OK" 2 2 30 12
end
)";

// A black window, and a red child dialog in it.
class BlackWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        // The null base ends the chain here: WM_PAINT is the one message this window maps.
        static const MessageMap map{nullptr, {OnMessage<WM_PAINT, &BlackWnd::OnPaint>()}};
        return &map;
    }
    void OnPaint() {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(r, RGB(0, 0, 0));
    }
};

class RedPane : public CDialog {
  public:
    RedPane() : CDialog(9008) {}
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CDialog::GetMessageMap(), {OnMessage<WM_PAINT, &RedPane::OnPaint>()}};
        return &map;
    }
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        // The button would otherwise cover part of the red area whose pixels are read.
        ShowDlgItem(IDOK, SW_HIDE);
        return TRUE;
    }
    void OnPaint() {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(r, RGB(200, 0, 0));
    }
};

} // namespace

// A template with the child style lies in its parent's client area: at (0, 0), moved and sized in the
// parent's coordinates by the program (no fixed size), destroyed with its parent; with an alpha it is
// painted blended over what the parent shows.
TEST(Dialog, AChildTemplateLiesInItsParentAndBlendsAtItsAlpha) {
    std::string error;
    AddDialogTemplates(ParseDialogTemplates(kChildPane, &error));
    ASSERT_EQ(error, "");
    BlackWnd parent;
    // A popup without caption or border has its client area at its window corner, so the child's
    // (0, 0) is (100, 100) on the screen.
    ASSERT_TRUE(parent.Create("parent", WS_POPUP | WS_VISIBLE, {100, 100, 300, 200}, nullptr));
    RedPane pane;
    ASSERT_TRUE(pane.Create(9008, &parent));
    EXPECT_FALSE(pane.GetWidget()->isWindow());
    RECT r;
    pane.GetWindowRect(&r);
    EXPECT_EQ(r.left, 100);
    EXPECT_EQ(r.top, 100);
    pane.MoveWindow(20, 10, 120, 60);
    pane.ShowWindow(SW_SHOW);
    pane.GetWindowRect(&r);
    // The move is in the parent's coordinates: 20 + 100 = 120 and 10 + 100 = 110, then 120 wide
    // and 60 high gives 240 and 170.
    EXPECT_EQ(r, (RECT{120, 110, 240, 170}));
    // Painting happens in the event loop, so it has to run before pixels are read.
    guikit::ProcessEvents(20);
    EXPECT_EQ(guikit::PixelAt(guikit::Grab(&parent), 60, 40), RGB(200, 0, 0));
    EXPECT_TRUE(pane.SetLayeredWindowAttributes(0, 128, LWA_ALPHA));
    EXPECT_FALSE(pane.SetLayeredWindowAttributes(RGB(1, 2, 3), 0, LWA_COLORKEY))
        << "no colour key on a child";
    guikit::ProcessEvents(20);
    const QImage shot = guikit::Grab(&parent);
    // Red 200 at alpha 128 over black gives 200 * 128 / 255, about 100; the tolerance covers
    // rounding.
    EXPECT_NEAR(GetRValue(guikit::PixelAt(shot, 60, 40)), 100, 2);
    EXPECT_EQ(guikit::PixelAt(shot, 10, 5), RGB(0, 0, 0));
    parent.DestroyWindow();
    // Destroying the parent must also clear the child's handle, or the pane object would refer to
    // a dead window.
    EXPECT_EQ(pane.GetSafeHwnd(), nullptr);
}

TEST(DialogTemplate, ParsesAndReportsTheLineOfAnError) {
    const auto good = ParseDialogTemplates(kAllControls);
    ASSERT_EQ(good.size(), 1u);
    const DialogTemplate& d = good[0];
    EXPECT_EQ(d.number, 9001u);
    EXPECT_EQ(d.caption, "All Controls");
    EXPECT_EQ(d.width, 260);
    EXPECT_EQ(d.controls.size(), 20u);
    EXPECT_EQ(d.controls[7].caption, "&Name");
    // The lowest two bits are enough to tell left, centre and right alignment apart.
    EXPECT_EQ(d.controls[7].style & 3u, SS_RIGHT);
    EXPECT_EQ(d.controls[17].style & WS_VISIBLE, 0u);
    // The template gives position and size, the parsed rectangle holds edges: 7 + 120 = 127 and 4
    // + 50 = 54.
    EXPECT_EQ(d.controls[0].rect, (RECT{7, 4, 127, 54}));

    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"dialog x\nend\n", "line 1: expected: dialog <number>"},
        {"dialog 1\n  size 1 2\n  control 5 knob \"\" 1 2 3 4\nend\n", "line 3: expected: control"},
        {"dialog 1\n  control 5 static \"\" 1 2 3 4 shiny\nend\n", "line 2: unknown control style shiny"},
        {"dialog 1\n  caption \"open\nend\n", "line 2: unterminated text"},
        {"dialog 1\n  size 1 2\n", "line 2: missing end"},
    };
    for (const auto& b : bad) {
        std::string error;
        // One bad line discards the whole text: no template is returned, not even a partly read
        // one.
        EXPECT_TRUE(ParseDialogTemplates(b.text, &error).empty());
        // Only the start of the message is compared, so the listed texts may be shorter than the
        // full error.
        EXPECT_EQ(error.substr(0, std::string(b.error).size()), b.error) << b.text;
    }
}

TEST(DialogTemplate, TheProgramsTemplatesAreLinkedIn) {
    // No template is registered in this test; these ids must be present from program start.
    for (UINT id : {156u, 182u, 195u, 270u, 271u, 292u, 337u, 353u})
        EXPECT_NE(FindDialogTemplate(id), nullptr) << id;
    EXPECT_EQ(FindDialogTemplate(156)->controls.size(), 5u);
}

TEST(Dialog, ControlsAreScaledFromDialogUnitsByTheFont) {
    LoadTemplates();
    ProbeDialog d;
    ASSERT_TRUE(d.Create(9001));
    // The base units are the font's average character width and its height. A horizontal dialog
    // unit is a quarter of the first, a vertical one an eighth of the second: with a width of 6,
    // 260 units are 260 * 6 / 4 = 390 pixels.
    const SIZE base = d.BaseUnits();
    EXPECT_GT(base.cx, 3);
    EXPECT_GT(base.cy, 8);
    RECT client;
    d.GetClientRect(&client);
    // The template's size is that of the client area, so the frame and caption come on top of it.
    EXPECT_EQ(client, d.MapDialogRect({0, 0, 260, 170}));
    EXPECT_EQ(ChildRect(d, 31), d.MapDialogRect({7, 78, 67, 118}));
    EXPECT_EQ(ChildRect(d, 1), d.MapDialogRect({148, 154, 198, 168}));
    EXPECT_EQ(d.inits, 1);
    EXPECT_FALSE(d.GetDlgItem(45)->IsWindowVisible());
    EXPECT_EQ(d.GetDlgItemText(20), "&Name");
    // The ampersand marks the access key: the dialog's text keeps it, the label on screen does not
    // show it.
    EXPECT_EQ(qobject_cast<QLabel*>(d.GetDlgItem(20)->GetWidget())->text().toStdString(), "Name");
    guikit::SaveScreenshot(&d, "platform_all_controls");
    d.DestroyWindow();
}

// Text pixels (darker than the face) in the lower half of a control.
int DarkPixelsInLowerHalf(const QImage& image, const RECT& r) {
    int dark = 0;
    // Starts at the middle of the control, so a single line at the top leaves this area without
    // dark pixels and a second line does not.
    for (int y = (r.top + r.bottom) / 2; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            if (qGray(image.pixel(x, y)) < 100) ++dark;
    return dark;
}

TEST(Dialog, LeftStaticsBreakBetweenWordsAndTheNoWrapKindKeepsOneLine) {
    LoadTemplates();
    CDialog d(9004);
    ASSERT_TRUE(d.Create(9004));
    d.ShowWindow(SW_SHOW);
    const QImage image = guikit::Grab(&d);
    EXPECT_GT(DarkPixelsInLowerHalf(image, ChildRect(d, 60)), 10) << "\"Order\" on the second line";
    EXPECT_EQ(DarkPixelsInLowerHalf(image, ChildRect(d, 61)), 0);
    EXPECT_TRUE(qobject_cast<QLabel*>(d.GetDlgItem(60)->GetWidget())->wordWrap());
    EXPECT_FALSE(qobject_cast<QLabel*>(d.GetDlgItem(62)->GetWidget())->wordWrap()) << "one line high";
    guikit::SaveScreenshot(&d, "platform_narrow_statics");
    d.DestroyWindow();
}

TEST(Dialog, ARadioButtonWithTheCheckBoxStyleTogglesOutOfItsGroup) {
    LoadTemplates();
    ProbeDialog d;
    ASSERT_TRUE(d.Create(9001));
    // The new style takes control 12 out of the radio group and lets it toggle by itself, while
    // its neighbours 11 and 14 stay in one group.
    d.Control<CButton>(12)->SetButtonStyle(BS_AUTOCHECKBOX);
    guikit::Click(&d, 11);
    guikit::Click(&d, 12);
    EXPECT_EQ(d.IsDlgButtonChecked(12), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(11), 1u); // no longer in the radio group
    guikit::Click(&d, 14);
    EXPECT_EQ(d.IsDlgButtonChecked(11), 0u);
    EXPECT_EQ(d.IsDlgButtonChecked(12), 1u); // the group's radios leave it alone
    guikit::Click(&d, 12);
    EXPECT_EQ(d.IsDlgButtonChecked(12), 0u); // a second click clears it
    EXPECT_EQ(d.GetCheckedRadioButton(11, 14), 14);
    // Back as a radio button it joins the group again, so checking it clears 14.
    d.Control<CButton>(12)->SetButtonStyle(BS_AUTORADIOBUTTON);
    guikit::Click(&d, 12);
    EXPECT_EQ(d.GetCheckedRadioButton(11, 14), 12);
    EXPECT_EQ(d.IsDlgButtonChecked(14), 0u);
    d.DestroyWindow();
}

TEST(Dialog, RadioGroupsFollowTheGroupStyle) {
    LoadTemplates();
    ProbeDialog d;
    ASSERT_TRUE(d.Create(9001));
    // Checked before any click, so that clicks in the first group can be shown to leave the second
    // group alone.
    d.CheckDlgButton(15, BST_CHECKED);
    guikit::Click(&d, 11);
    EXPECT_EQ(d.radios, 1);
    EXPECT_EQ(d.GetCheckedRadioButton(11, 14), 11);
    guikit::Click(&d, 14); // a check box between radios does not end their group
    EXPECT_EQ(d.IsDlgButtonChecked(11), 0u);
    EXPECT_EQ(d.IsDlgButtonChecked(14), 1u);
    EXPECT_EQ(d.IsDlgButtonChecked(15), 1u); // another group
    guikit::Click(&d, 14);                   // clicking a checked radio keeps it checked
    EXPECT_EQ(d.IsDlgButtonChecked(14), 1u);
    d.CheckRadioButton(11, 14, 12);
    EXPECT_EQ(d.GetCheckedRadioButton(11, 14), 12);
    // The program may clear a radio without checking another; the query then answers 0 for none.
    d.CheckDlgButton(12, BST_UNCHECKED);
    EXPECT_EQ(d.GetCheckedRadioButton(11, 14), 0);
    guikit::Click(&d, 13);
    EXPECT_EQ(d.IsDlgButtonChecked(13), 1u);
    d.EnableDlgItem(13, FALSE);
    // The checkbox was checked just before, so a click that got through would show as a cleared
    // box.
    guikit::Click(&d, 13); // a disabled control ignores the user
    EXPECT_EQ(d.IsDlgButtonChecked(13), 1u);
    d.DestroyWindow();
}

TEST(Dialog, RowsRangesAndNotifications) {
    LoadTemplates();
    ProbeDialog d;
    ASSERT_TRUE(d.Create(9001));
    auto* combo = d.Control<CComboBox>(30);
    for (const char* s : {"b", "c", "a"})
        combo->AddString(s);
    EXPECT_EQ(combo->GetLBText(0), "a"); // sorted
    // After sorting the rows are a, b, c, so row 2 is "c".
    EXPECT_EQ(combo->SetCurSel(2), 2);
    EXPECT_EQ(d.combos, 0); // the program's own selection does not notify
    guikit::PickRow(&d, 30, 1);
    EXPECT_EQ(d.combos, 1);
    EXPECT_EQ(combo->GetCurSel(), 1);
    // A row beyond the end is an error and also drops the present selection, as the next line
    // shows.
    EXPECT_EQ(combo->SetCurSel(9), CB_ERR);
    EXPECT_EQ(combo->GetCurSel(), -1);

    auto* list = d.Control<CListBox>(31);
    list->AddString("10.0.0.1");
    list->AddString("10.0.0.2");
    EXPECT_EQ(list->GetCurSel(), LB_ERR);
    guikit::PickRow(&d, 31, 1);
    EXPECT_EQ(d.lists, 1);
    EXPECT_EQ(list->GetCurSel(), 1);
    list->ResetContent();
    EXPECT_EQ(list->GetCount(), 0);

    auto* view = d.Control<CListCtrl>(32);
    view->InsertColumn(0, "States", 0, 120);
    view->InsertColumn(1, "More", 0, 60);
    for (int i = 0; i < 30; ++i)
        view->InsertItem(i, "row " + std::to_string(i));
    view->SetItemText(3, 1, "x");
    EXPECT_EQ(view->GetItemCount(), 30);
    EXPECT_EQ(view->GetItemText(3, 1), "x");
    EXPECT_EQ(view->GetColumnHeading(0), "States");
    EXPECT_EQ(view->GetColumnWidth(0), 120);
    RECT r0, r1;
    ASSERT_TRUE(view->GetItemRect(0, &r0));
    ASSERT_TRUE(view->GetItemRect(1, &r1));
    // Rows follow each other without a gap, which is why scrolling by twice a row's height puts
    // row 2 exactly on top.
    EXPECT_EQ(r1.top - r0.top, r1.Height());
    view->Scroll({0, 2 * r1.Height()});
    EXPECT_EQ(view->GetTopIndex(), 2);
    EXPECT_FALSE(view->GetItemRect(30, &r0));
    EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), -1);
    EXPECT_EQ(view->GetNextItem(-1, LVNI_ALL), 0);
    // The search starts after the given row, so nothing follows the last row, 29; -1 as the start
    // includes row 0.
    EXPECT_EQ(view->GetNextItem(29, LVNI_ALL), -1);
    view->SetItemState(7, TRUE);
    EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), 7);
    EXPECT_EQ(view->GetNextItem(7, LVNI_SELECTED), -1);
    view->SetItemState(12, TRUE); // one row at a time in this view
    EXPECT_EQ(view->GetNextItem(-1, LVNI_SELECTED), 12);
    EXPECT_EQ(view->GetNextItem(3, LVNI_ALL), 4);

    auto* bar = d.Control<CProgressCtrl>(40);
    bar->SetRange32(0, 500);
    // SetPos returns the position before the change, here the initial 0.
    EXPECT_EQ(bar->SetPos(250), 0);
    EXPECT_EQ(bar->GetPos(), 250);
    int lo = -1, hi = -1;
    bar->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 500);

    auto* slider = d.Control<CSliderCtrl>(41);
    slider->SetRange(0, 20);
    slider->SetPos(5);
    EXPECT_EQ(d.lastScroll, -1); // set by the program: no notification
    slider->GetWidget()->setFocus();
    // Unlike SetPos, a triggered step counts as the user's and is reported to the dialog: one step
    // from 5 gives 6.
    static_cast<QAbstractSlider*>(slider->GetWidget())->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(d.lastScroll, 6);

    d.SetDlgItemInt(21, 1234);
    // At least one, because writing an edit's text notifies even when the program does it, unlike
    // the combo's selection above.
    EXPECT_GE(d.edits, 1);
    BOOL ok = FALSE;
    EXPECT_EQ(d.GetDlgItemInt(21, &ok), 1234);
    EXPECT_TRUE(ok);
    d.SetDlgItemText(21, "");
    // An empty edit is no number; the flag tells that apart from a real 0.
    d.GetDlgItemInt(21, &ok);
    EXPECT_FALSE(ok);

    auto* ip = d.Control<CIPAddressCtrl>(44);
    EXPECT_TRUE(ip->IsBlank());
    // The first field is the highest byte: C0, A8, 01 and 64 are 192, 168, 1 and 100.
    ip->SetAddress(0xC0A80164);
    DWORD a = 0;
    EXPECT_EQ(ip->GetAddress(a), 4);
    EXPECT_EQ(a, 0xC0A80164u);
    EXPECT_EQ(ip->GetWindowText(), "192.168.1.100");
    ip->SetWindowText("10.1..4");
    // The result counts the filled fields, three of four here, while the address still takes a
    // full value with 0 for the blank one.
    EXPECT_EQ(ip->GetAddress(a), 3); // a blank field counts as 0
    EXPECT_EQ(a, 0x0A010004u);
    ip->ClearAddress();
    EXPECT_TRUE(ip->IsBlank());
    d.DestroyWindow();
}

TEST(Dialog, ModalEndsWithTheCodeItWasGiven) {
    LoadTemplates();
    ProbeDialog ok;
    EXPECT_EQ(guikit::RunModal(ok, [](CDialog& d) { guikit::Click(&d, IDOK); }), IDOK);
    // The window is destroyed when the modal call ends, though the dialog object lives on.
    EXPECT_EQ(ok.GetSafeHwnd(), nullptr);

    ProbeDialog escape;
    EXPECT_EQ(guikit::RunModal(escape, [](CDialog& d) { qobject_cast<QDialog*>(d.GetWidget())->reject(); }),
              IDCANCEL);
    ProbeDialog closed;
    EXPECT_EQ(guikit::RunModal(closed, [](CDialog& d) { d.GetWidget()->close(); }), IDCANCEL);

    ProbeDialog early;
    early.endAtInit = true;
    EXPECT_EQ(early.DoModal(), 77);

    ProbeDialog forgotten;
    bool leftOpen = false;
    // The callback does nothing, so the dialog is still open when it returns; RunModal reports
    // that through leftOpen and the call ends as a cancel.
    EXPECT_EQ(guikit::RunModal(
                  forgotten, [](CDialog&) {}, &leftOpen),
              IDCANCEL);
    EXPECT_TRUE(leftOpen);

    ProbeDialog missing(4242);
    // Without a template there is no window to run, and DoModal answers -1 instead of a button
    // code.
    EXPECT_EQ(missing.DoModal(), -1);
}

// Enter that no control takes is the default button's, or else IDOK, as Windows sends it; an edit's
// Enter reaches the dialog too. A field typed into an address control notifies its field change.
TEST(Dialog, EnterWithoutAnOkButtonEndsWithOkAndAddressFieldsNotify) {
    LoadTemplates();
    FieldDialog d;
    EXPECT_EQ(guikit::RunModal(d,
                               [](CDialog& dlg) {
                                   auto& self = static_cast<FieldDialog&>(dlg);
                                   auto fields = dlg.GetDlgItem(44)->GetWidget()->findChildren<QLineEdit*>();
                                   ASSERT_EQ(fields.size(), 4);
                                   fields[1]->setText("7");
                                   // Qt's setText does not emit textEdited, so the signal of a
                                   // user's edit is sent by hand.
                                   emit fields[1]->textEdited("7");
                                   EXPECT_EQ(self.fields, 1);
                                   EXPECT_EQ(self.changes, 1);
                                   self.Control<CIPAddressCtrl>(44)->SetAddress(0x0A000001);
                                   EXPECT_EQ(self.fields, 1); // set by the program: no notification
                                   dlg.GetDlgItem(45)->GetWidget()->setFocus();
                                   // The key goes to the edit, so this also checks that the edit
                                   // passes Enter on to its dialog.
                                   guikit::PressKey(dlg.GetDlgItem(45)->GetWidget(), Qt::Key_Return);
                               }),
              IDOK);
    ProbeDialog withOk; // its OK is the default button
    EXPECT_EQ(
        guikit::RunModal(withOk, [](CDialog& dlg) { guikit::PressKey(dlg.GetWidget(), Qt::Key_Enter); }),
        IDOK);
}

TEST(Dialog, AnIconListWithoutColumnsIsClickedAndAsksForItsPopup) {
    LoadTemplates();
    IconListDialog d;
    ASSERT_TRUE(d.Create(9003));
    d.ShowWindow(SW_SHOW);
    auto* list = d.Control<CListCtrl>(50);
    CImageList icons;
    icons.Create(32, 32, ILC_COLOR16, 0, 1);
    icons.Add(LoadIcon(332));
    list->SetImageList(&icons, LVSIL_NORMAL);
    for (int i = 0; i < 3; ++i)
        list->InsertItem(i, "Group file " + std::to_string(i) + ".N0G", 0);
    // Lets the view lay out its rows; their rectangles are needed for the clicks below.
    guikit::ProcessEvents(20);
    auto* view = list->GetWidget()->findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    const QRect r = view->visualRect(view->model()->index(1, 0));
    ASSERT_FALSE(r.isEmpty()) << "rows without a column still have their place";
    EXPECT_GE(r.height(), 32 + 12) << "the icon and its label";
    // Row 1 is used because its index differs from both the unset value and the first row.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, r.center());
    EXPECT_EQ(d.clicked, 1);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, r.center());
    EXPECT_EQ(d.menuFrom, list);
    // The popup request carries screen coordinates, so the clicked point is converted from the
    // viewport before comparing.
    const QPoint global = view->viewport()->mapToGlobal(r.center());
    EXPECT_EQ(d.menuAt.x, global.x());
    EXPECT_EQ(d.menuAt.y, global.y());
    d.DestroyWindow();
}

// Centred on a parent at the edge of the screen, a dialog is kept within the screen's work area.
TEST(Dialog, CentredOnAParentAtTheScreensEdgeItStaysOnTheScreen) {
    LoadTemplates();
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    CWnd parent;
    ASSERT_TRUE(parent.Create("edge", WS_POPUP | WS_VISIBLE,
                              RECT{work.right() - 60, work.top() + 10, work.right() - 10, work.top() + 40},
                              nullptr));
    ProbeDialog d;
    ASSERT_TRUE(d.Create(9001, &parent));
    const QRect r = d.GetWidget()->frameGeometry();
    // Both sides are Qt rectangles, whose right() is the last pixel inside, so they compare
    // directly.
    EXPECT_EQ(r.right(), work.right()) << "moved in from the right edge";
    EXPECT_EQ(r.top(), work.top()) << "and down from the top";
    d.DestroyWindow();
    parent.DestroyWindow();
}

// A drop-down combo's edit field holds a text that no item shows; choosing an item replaces it.
TEST(Dialog, ADropDownComboKeepsATextOutsideItsList) {
    LoadTemplates();
    FieldDialog d;
    ASSERT_TRUE(d.Create(9005));
    auto* combo = d.Control<CComboBox>(46);
    combo->AddString("one");
    combo->AddString("two");
    combo->SetCurSel(-1);
    // The selection was cleared first; the typed text matches no row and must not select one.
    combo->SetWindowText("typed");
    EXPECT_EQ(combo->GetCurSel(), -1);
    EXPECT_EQ(combo->GetWindowText(), "typed");
    combo->SetCurSel(1);
    EXPECT_EQ(combo->GetWindowText(), "two");
    EXPECT_TRUE(d.comboEdits.empty()) << "the program's own texts do not notify";
    d.DestroyWindow();
}

// Typing into a drop-down combo's edit field notifies CBN_EDITCHANGE per key, with the text so far.
TEST(Dialog, TypingIntoADropDownComboSendsEditChange) {
    LoadTemplates();
    FieldDialog d;
    ASSERT_TRUE(d.Create(9005));
    auto* combo = d.Control<CComboBox>(46);
    combo->AddString("one");
    combo->SetCurSel(-1);
    d.ShowWindow(SW_SHOW);
    // The keys go to the inner line edit, since that is the widget which takes the typing in an
    // editable combo.
    QWidget* edit = static_cast<QComboBox*>(combo->GetWidget())->lineEdit();
    edit->setFocus();
    QTest::keyClicks(edit, "30");
    // "3" before "30" shows one notification per key, sent after the text has changed.
    EXPECT_EQ(d.comboEdits, (std::vector<std::string>{"3", "30"}));
    d.DestroyWindow();
}

} // namespace dialog_tests
