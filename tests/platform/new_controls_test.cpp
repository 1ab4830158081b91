// The common controls in one dialog, driven through DDX and by real input events: rich edit, a
// custom-drawn tree with a drag image, a list view in its three views, a ComboBoxEx of drives,
// frames, icon and bitmap buttons, a trackbar with ticks, an up-down with its buddy, owner-draw
// button and static; and a property page made by its run-time class name.
#include <QAbstractItemView>
#include <QComboBox>
#include <QGuiApplication>
#include <QListView>
#include <QMouseEvent>
#include <QSlider>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include "guikit/gui_kit.h"
#include "platform/dc.h"
#include "platform/ddx.h"
#include "platform/property_page.h"
#include "platform/window_class.h"

namespace new_controls_tests {

namespace {

// The numbers after a control's text are its position and size, and the words after them its
// style. The spin 132 has autobuddy, which pairs it with the control before it, so the edit 131
// must stay on the line directly above. The ids repeat in the enum of D_NewControls, and the two
// have to change together.
const char* kNewControls = R"(
dialog 9301
  size 336 216
  caption "New Controls"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
  control -1 static "Notes" 7 5 60 9
  control 100 richedit "" 7 15 155 40 multiline readonly border
  control -1 static "Modules" 7 59 60 9
  control 101 tree "" 7 69 155 92 hasbuttons haslines linesatroot border
  control -1 static "Files" 172 5 60 9
  control 102 listview "" 172 15 157 62 smallicon border
  control -1 static "Drive" 172 84 30 9
  control 103 comboex "" 204 82 70 80
  control 110 static "" 282 81 14 14 blackframe
  control 111 static "" 300 81 14 14 grayframe
  control 112 static "" 318 81 11 14 etchedframe
  control 113 static "" 282 99 14 8 blackrect
  control 114 static "" 300 99 14 8 grayrect
  control 115 static "" 172 112 157 2 etchedhorz
  control 120 button "" 172 97 24 12 icon
  control 121 button "" 200 97 24 12 bitmap
  control -1 static "Level" 172 120 30 9
  control 130 slider "" 204 117 125 20 autoticks both
  control -1 static "Count" 172 143 30 9
  control 131 edit "" 204 141 40 12 number
  control 132 spin "" 244 141 10 12 autobuddy setbuddyint alignright arrowkeys
  control 140 ownerdraw "Swatch" 7 170 70 16
  control 141 static "" 85 170 77 16 ownerdraw
  control -1 static "" 7 192 322 2 etchedhorz
  control 1 defbutton "OK" 222 198 50 14 group
  control 2 button "Cancel" 279 198 50 14
end
)";

// The drawing test searches the picture for this colour as the literal 0, 0, 192, so a change here
// needs the same change there.
constexpr COLORREF kLabelColour = RGB(0, 0, 192);

// The tree of the group setup: the label drawn by the control itself, after the default painting
// with the text in the background colour.
class DrawTree : public CTreeCtrl {
  public:
    const MessageMap* GetMessageMap() const override {
        // The map continues with the one of CTreeCtrl, so messages not listed here still find the
        // control's own handlers. The reflected entry lets the tree answer a notification that it
        // sends to its parent.
        static const MessageMap map{CTreeCtrl::GetMessageMap(),
                                    {OnNotifyReflect<&DrawTree::OnCustomDraw>(NM_CUSTOMDRAW)}};
        return &map;
    }
    // One paint comes through here in stages, and the result of a stage asks for the next. The
    // first asks for a call per item, the item's first call asks for another after its painting,
    // and that last call draws the label. Dropping one of these flags ends the chain, and the
    // labels stay invisible.
    void OnCustomDraw(NMHDR* header, LRESULT* result) {
        auto* cd = reinterpret_cast<NMTVCUSTOMDRAW*>(header);
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *result = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            ++itemPrePaints;
            // With text and background in one colour the default painting still draws icons, lines
            // and buttons but leaves no visible label. The post-paint stage then writes the label
            // on the clean row.
            cd->clrText = cd->clrTextBk;
            *result = CDRF_NEWFONT | CDRF_NOTIFYPOSTPAINT;
            break;
        case CDDS_ITEMPOSTPAINT: {
            ++itemPostPaints;
            RECT r;
            // For a tree the item field of the custom-draw structure holds the item's handle, not
            // an index.
            const auto item = reinterpret_cast<HTREEITEM>(cd->nmcd.dwItemSpec);
            if (GetItemRect(item, &r, TRUE)) { // client pixels, as the context draws
                cd->nmcd.hdc->SetTextColor(kLabelColour);
                // Mode 1 is TRANSPARENT in Windows: the text is drawn without filling the box
                // behind it.
                cd->nmcd.hdc->SetBkMode(1);
                cd->nmcd.hdc->TextOut(r.left + 1, r.top + 1, GetItemText(item));
            }
            *result = CDRF_DODEFAULT;
            break;
        }
        default:
            *result = CDRF_DODEFAULT;
        }
    }
    // The drawing test expects both counts to be equal, which shows that an item announced before
    // painting also came back after it.
    int itemPrePaints = 0, itemPostPaints = 0;
};

// An owner-draw button that paints itself. It gets its calls because DDX_Control ties the dialog's
// control to this object; the owner-draw static is painted by the dialog in OnDrawItem instead.
class SwatchButton : public CButton {
  public:
    void DrawItem(LPDRAWITEMSTRUCT item) override {
        ++draws;
        item->pDC->FillSolidRect(item->rcItem, RGB(0, 160, 80));
        item->pDC->Draw3dRect(item->rcItem, RGB(255, 255, 255), RGB(0, 0, 0));
    }
    int draws = 0;
};

// The dialog under test. Its data members hold the starting values, OnInitDialog readies the
// controls and sends the values in, and UpdateData or OK brings them back through DoDataExchange.
// The handlers just record what happened, for the tests to read.
class D_NewControls : public CDialog {
  public:
    static constexpr UINT kTemplate = 9301;
    enum : UINT {
        IDC_NOTES = 100,
        IDC_TREE = 101,
        IDC_FILES = 102,
        IDC_DRIVES = 103,
        IDC_OPEN = 120,
        IDC_PICTURE = 121,
        IDC_LEVEL = 130,
        IDC_COUNT = 131,
        IDC_COUNT_SPIN = 132,
        IDC_SWATCH = 140,
        IDC_SAMPLE = 141,
    };
    D_NewControls() : CDialog(kTemplate) {}

    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{CDialog::GetMessageMap(),
                                    {
                                        OnNotify<&D_NewControls::OnSelChanged>(IDC_TREE, TVN_SELCHANGED),
                                        OnNotify<&D_NewControls::OnBeginDrag>(IDC_TREE, TVN_BEGINDRAG),
                                        OnNotify<&D_NewControls::OnDblClkFile>(IDC_FILES, NM_DBLCLK),
                                        OnNotify<&D_NewControls::OnCountDelta>(IDC_COUNT_SPIN, UDN_DELTAPOS),
                                        OnCommand<&D_NewControls::OnOpen>(IDC_OPEN),
                                        OnMessage<&D_NewControls::OnDrawItem>(WM_DRAWITEM),
                                    }};
        return &map;
    }

    // Runs in both directions: members to controls at the start, controls to members on
    // UpdateData(TRUE) and OK. The control objects are attached first. A range check belongs
    // straight after the exchange of its own value, since a failed check refers to the control
    // exchanged last.
    void DoDataExchange(CDataExchange* pDX) override {
        CDialog::DoDataExchange(pDX);
        DDX_Control(pDX, IDC_NOTES, m_Notes);
        DDX_Control(pDX, IDC_TREE, m_Tree);
        DDX_Control(pDX, IDC_FILES, m_Files);
        DDX_Control(pDX, IDC_DRIVES, m_Drives);
        DDX_Control(pDX, IDC_LEVEL, m_Level);
        DDX_Control(pDX, IDC_COUNT_SPIN, m_CountSpin);
        DDX_Control(pDX, IDC_SWATCH, m_Swatch);
        DDX_Text(pDX, IDC_NOTES, m_strNotes);
        DDX_CBIndex(pDX, IDC_DRIVES, m_nDrive);
        DDX_Slider(pDX, IDC_LEVEL, m_nLevel);
        // The trackbar itself runs from 0 to 10, so positions 9 and 10 can be reached by hand but
        // fail this check. The modal test uses that gap to provoke the prompt.
        DDV_MinMaxInt(pDX, m_nLevel, 0, 8);
        DDX_Text(pDX, IDC_COUNT, m_nCount);
        DDV_MinMaxInt(pDX, m_nCount, 1, 20);
    }

    BOOL OnInitDialog() override {
        // Ranges and lists first: the exchange of the base puts the members into them.
        Control<CSliderCtrl>(IDC_LEVEL)->SetRange(0, 10);
        // On the range 0 to 10 a tick at every second position gives 0, 2, 4, 6, 8 and 10, the six
        // ticks that the modal test counts.
        Control<CSliderCtrl>(IDC_LEVEL)->SetTicFreq(2);
        // The same bounds as the check on m_nCount, so the arrows cannot produce a count that the
        // check refuses.
        Control<CSpinButtonCtrl>(IDC_COUNT_SPIN)->SetRange32(1, 20);
        SHFILEINFO info;
        // With SHGFI_SYSICONINDEX the call returns the system image list and puts the icon's place
        // in that list into info.iIcon. The list must be set on the drive box for the indices
        // stored below to mean anything.
        m_SystemIcons.Attach(reinterpret_cast<HIMAGELIST>(
            SHGetFileInfo("C:\\", 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON)));
        // The member m_Drives is not attached until the base class runs the exchange, so the
        // control is reached by its id here. The two entries have to exist by then, because
        // m_nDrive starts at 1 and selects the second.
        auto* drives = Control<CComboBoxEx>(IDC_DRIVES);
        drives->SetImageList(&m_SystemIcons);
        for (const char* d : {"C:\\", "D:\\"}) {
            SHGetFileInfo(d, 0, &info, sizeof info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
            // Turns "C:\" into "(C:)". The item structure points into this string, which lives
            // until the end of the pass, so the insertion has to happen within it.
            const std::string text = std::string("(") + d[0] + ":)";
            COMBOBOXEXITEM item;
            item.mask = CBEIF_TEXT | CBEIF_IMAGE | CBEIF_SELECTEDIMAGE | CBEIF_LPARAM;
            item.pszText = text.c_str();
            item.iImage = item.iSelectedImage = info.iIcon;
            // The drive letter travels as the item's data; the modal test reads 'C' back from
            // entry 0.
            item.lParam = d[0];
            drives->InsertItem(&item);
        }
        // Attaches the control members and copies the values into the controls. Code that uses
        // m_Notes, m_Tree or m_Files has to stay below this call.
        CDialog::OnInitDialog();

        // The end is exclusive: characters 0 to 5 are the word "Module". The formatting applies to
        // the selection, so it must be set first.
        m_Notes.SetSel(0, 6);
        CHARFORMAT cf;
        // The mask says which fields count. Without CFM_BOLD the bold effect would be ignored, and
        // without CFM_COLOR the red.
        cf.dwMask = CFM_COLOR | CFM_BOLD;
        cf.dwEffects = CFE_BOLD;
        cf.crTextColor = RGB(200, 0, 0);
        m_Notes.SetSelectionCharFormat(cf);
        // A start of -1 removes the selection, so the word is shown in its red and not as selected
        // text.
        m_Notes.SetSel(-1, 0);

        m_TreeIcons.Create(16, 16, ILC_COLOR16 | ILC_MASK, 6, 0);
        // The order fixes the image indices: 451 becomes 0 and 455 becomes 4. Those are the two
        // used below, 4 for a group and 0 for a module.
        for (UINT icon : {451u, 453u, 452u, 454u, 455u, 456u})
            m_TreeIcons.Add(LoadIcon(icon));
        m_Tree.SetImageList(&m_TreeIcons, TVSIL_NORMAL);
        for (int g = 1; g <= 3; ++g) {
            const HTREEITEM group = m_Tree.InsertItem("Group " + std::to_string(g), 4, 4);
            m_Tree.SetItemState(group, TVIS_BOLD, TVIS_BOLD);
            // Two modules per group, numbered from twice the group number: group 1 has 2 and 3,
            // group 2 has 4 and 5, group 3 has 6 and 7. With the three groups that makes nine
            // rows. The group is expanded after they are added, so that all of them are shown.
            for (int m = 0; m < 2; ++m)
                m_Tree.InsertItem("ID " + std::to_string(g * 2 + m) + " RUV-8016", 0, 0, group);
            m_Tree.Expand(group, TVE_EXPAND);
        }

        // Both lists get the same two icons in the same order, so one image index per row serves
        // the large and the small views alike.
        m_Large.Create(32, 32, ILC_COLOR32, 2, 0);
        m_Large.Add(LoadIcon(332));
        m_Large.Add(LoadIcon(262));
        m_Small.Create(16, 16, ILC_COLOR32, 2, 0);
        m_Small.Add(LoadIcon(332));
        m_Small.Add(LoadIcon(262));
        m_Files.SetImageList(&m_Large, LVSIL_NORMAL);
        m_Files.SetImageList(&m_Small, LVSIL_SMALL);
        m_Files.InsertColumn(0, "Name", 0, 150);
        for (int i = 0; i < 5; ++i) {
            // Row 0 is the way up, with image 1 and data -1; the others are files with image 0.
            // Row i carries the name "Preset" plus i, so row 2 is Preset2.csv.
            m_Files.InsertItem(i, i == 0 ? ".." : "Preset" + std::to_string(i) + ".csv", i == 0 ? 1 : 0);
            m_Files.SetItemData(i, DWORD_PTR(i == 0 ? -1 : 0x20));
        }

        Control<CButton>(IDC_OPEN)->SetIcon(LoadIcon(262));
        CBitmap bitmap;
        bitmap.LoadBitmap(287);
        Control<CButton>(IDC_PICTURE)->SetBitmap(&bitmap);
        return TRUE;
    }

    void OnSelChanged(NMHDR* header, LRESULT*) {
        selected = m_Tree.GetItemText(reinterpret_cast<NMTREEVIEW*>(header)->itemNew.hItem);
    }
    void OnBeginDrag(NMHDR* header, LRESULT*) {
        auto* n = reinterpret_cast<NMTREEVIEW*>(header);
        dragged = m_Tree.GetItemText(n->itemNew.hItem);
        // The caller owns the returned image, and it must last as long as the drag, so it is kept
        // in a member. A new drag frees the previous image.
        m_pDragImage.reset(m_Tree.CreateDragImage(n->itemNew.hItem));
        if (!m_pDragImage) return;
        // The hot spot lies 10 pixels above the image's top, so the image hangs 10 pixels below
        // the pointer. Moving to 40, 30 puts its corner at 40, 40, as the modal test checks.
        m_pDragImage->BeginDrag(0, {0, -10});
        CImageList::DragEnter(&m_Tree, n->ptDrag);
    }
    void OnDblClkFile(NMHDR* header, LRESULT*) {
        const int item = reinterpret_cast<NMITEMACTIVATE*>(header)->iItem;
        // A double click beside the rows comes with item -1 and clears the name.
        opened = item >= 0 ? m_Files.GetItemText(item, 0) : "";
    }
    void OnOpen() { ++opens; }
    LRESULT OnDrawItem(WPARAM id, LPARAM lp) {
        // FALSE tells the sender that this handler did not draw the control. The swatch, id 140,
        // is painted by its own DrawItem.
        if (id != IDC_SAMPLE) return FALSE;
        auto* item = reinterpret_cast<DRAWITEMSTRUCT*>(lp);
        ++sampleDraws;
        item->pDC->FillSolidRect(item->rcItem, RGB(255, 200, 0));
        item->pDC->SetBkMode(1);
        item->pDC->TextOut(4, 2, "Sample");
        return TRUE;
    }

    // The starting values satisfy the checks in DoDataExchange, so an exchange without input
    // raises no prompt.
    std::string m_strNotes = "Module notes: the group of this console.";
    int m_nDrive = 1;
    int m_nLevel = 4;
    int m_nCount = 5;
    CRichEditCtrl m_Notes;
    DrawTree m_Tree;
    CListCtrl m_Files;
    CComboBoxEx m_Drives;
    CSliderCtrl m_Level;
    CSpinButtonCtrl m_CountSpin;
    SwatchButton m_Swatch;
    // Kept as members so that the lists last as long as the dialog object, well beyond
    // OnInitDialog, where they are filled.
    CImageList m_SystemIcons, m_TreeIcons, m_Large, m_Small;
    std::unique_ptr<CImageList> m_pDragImage;
    std::string selected, dragged, opened;
    int opens = 0, sampleDraws = 0;
    // UDN_DELTAPOS: each step seen (position before, change), refused while refuseSteps is set.
    std::vector<std::pair<int, int>> steps;
    bool refuseSteps = false;
    void OnCountDelta(NMHDR* header, LRESULT* result) {
        const auto* change = reinterpret_cast<NMUPDOWN*>(header);
        steps.emplace_back(change->iPos, change->iDelta);
        *result = refuseSteps ? 1 : 0;
    }
};

// Registers template 9301 on the first call and does nothing later. A test must call it before it
// creates the dialog. A parse error fails the test that came first.
void LoadOnce() {
    static const bool loaded = [] {
        std::string error;
        AddDialogTemplates(ParseDialogTemplates(kNewControls, &error));
        EXPECT_EQ(error, "");
        return true;
    }();
    (void)loaded;
}

// The id must belong to a control of a dialog whose window exists, since the result of the lookup
// is used directly.
QWidget* WidgetOf(CDialog& d, int id) {
    return d.GetDlgItem(id)->GetWidget();
}

// The centre of a tree item in the tree's viewport.
QPoint ItemCentre(D_NewControls& d, HTREEITEM item) {
    RECT r;
    d.m_Tree.GetItemRect(item, &r, TRUE);
    auto* tree = static_cast<QAbstractItemView*>(WidgetOf(d, D_NewControls::IDC_TREE));
    // The rectangle is in the tree's own coordinates, while the mouse events go to the viewport
    // inside it. Without the mapping a click would be off by the width of the frame.
    return tree->viewport()->mapFrom(tree, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
}

// A double click as the window system delivers it: press, release, then the double-click event.
void DoubleClick(QWidget* w, QPoint at) {
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, w->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(w, &dbl);
    // Ends the second press; without it the widget would be left with its button held down for the
    // events that follow.
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

// Pictures taken on an X server get a name of their own, so they do not overwrite those of another
// platform.
std::string Suffix() {
    return QGuiApplication::platformName() == "xcb" ? "_xvfb" : "";
}

// Pixels near a colour (text is antialiased).
int CountColour(const QImage& image, QRgb colour) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb p = image.pixel(x, y);
            // The comparison adds 1 or 0. The three channel differences together must stay below
            // 120: against 0, 0, 192 a pixel 30, 30, 220 differs by 88 and counts, while 60, 60,
            // 210 differs by 138 and does not.
            n += std::abs(qRed(p) - qRed(colour)) + std::abs(qGreen(p) - qGreen(colour)) +
                     std::abs(qBlue(p) - qBlue(colour)) <
                 120;
        }
    return n;
}

} // namespace

TEST(NewControls, ValuesGoInAreEditedByInputAndComeOutWithUpdateData) {
    LoadOnce();
    D_NewControls d;
    guikit::DialogAnswers answers;
    // Must be queued before the dialog runs, as the prompt appears in the middle of the input
    // below.
    answers.Push(IDOK); // the range prompt of the level
    bool closedAfterFix = false, openAfterFailure = false;
    // The function runs while the dialog is open in its modal loop, and its last click on OK ends
    // that loop. An ASSERT that fails inside it leaves the function, not the test.
    const INT_PTR result = guikit::RunModal(d, [&](CDialog& dlg) {
        auto& self = static_cast<D_NewControls&>(dlg);
        guikit::ProcessEvents(50);
        // In: the members are in the controls.
        EXPECT_EQ(self.m_Notes.GetWindowText(), self.m_strNotes);
        EXPECT_EQ(self.m_Drives.GetCurSel(), 1);
        EXPECT_EQ(self.m_Level.GetPos(), 4);
        EXPECT_EQ(dlg.GetDlgItemText(D_NewControls::IDC_COUNT), "5");
        EXPECT_EQ(self.m_CountSpin.GetBuddy(), dlg.GetDlgItem(D_NewControls::IDC_COUNT));
        EXPECT_EQ(self.m_Level.GetNumTics(), 6) << "0, 2, .. 10";
        guikit::SaveScreenshot(&dlg, "platform_new_controls_small_icons" + Suffix());

        // Input: arrows of the spin, keys on the trackbar and the drive box, clicks and a drag on the
        // tree, a double click on a file, a click on the icon button.
        auto* spin = dynamic_cast<QWidget*>(WidgetOf(dlg, D_NewControls::IDC_COUNT_SPIN));
        // The first tool button of the spin is the up arrow; three clicks take the count from 5 to
        // 8.
        auto* up = spin->findChildren<QToolButton*>().at(0);
        for (int i = 0; i < 3; ++i)
            QTest::mouseClick(up, Qt::LeftButton);
        EXPECT_EQ(dlg.GetDlgItemText(D_NewControls::IDC_COUNT), "8");
        auto* slider = static_cast<QSlider*>(WidgetOf(dlg, D_NewControls::IDC_LEVEL));
        slider->setFocus();
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(slider, Qt::Key_Right);
        QTest::keyClick(WidgetOf(dlg, D_NewControls::IDC_DRIVES), Qt::Key_Up);

        auto* tree = static_cast<QAbstractItemView*>(WidgetOf(dlg, D_NewControls::IDC_TREE));
        // The second root item is Group 2, and its first child is module 4, since numbering starts
        // at twice the group number.
        const HTREEITEM group2 = self.m_Tree.GetNextSiblingItem(self.m_Tree.GetRootItem());
        const HTREEITEM module = self.m_Tree.GetChildItem(group2);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, ItemCentre(self, group2));
        EXPECT_EQ(self.selected, "Group 2");
        EXPECT_EQ(self.m_Tree.GetSelectedItem(), group2);
        const QPoint from = ItemCentre(self, module);
        QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, from);
        // The move has to exceed the distance at which Qt takes a press for a drag; 12 across and
        // 8 down is enough.
        QTest::mouseMove(tree->viewport(), from + QPoint(12, 8));
        EXPECT_EQ(self.dragged, "ID 4 RUV-8016");
        QWidget* dragWindow = CImageList::DragWindow();
        ASSERT_NE(dragWindow, nullptr);
        EXPECT_TRUE(dragWindow->isVisible());
        // Wider than the 16 pixel icon alone, so the drag image includes the label.
        EXPECT_GT(dragWindow->width(), 40);
        CImageList::DragMove({40, 30});
        EXPECT_EQ(dragWindow->pos(), tree->mapToGlobal(QPoint(40, 30 + 10)));
        QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, from + QPoint(12, 8));
        self.m_Tree.SelectDropTarget(group2);
        guikit::SaveScreenshot(&dlg, "platform_new_controls_drag" + Suffix());
        // The drag is taken down in order: hide the image over the tree, end the drag, then clear
        // the drop highlight, which would otherwise remain in later painting.
        CImageList::DragLeave(&self.m_Tree);
        CImageList::EndDrag();
        self.m_Tree.SelectDropTarget(nullptr);

        // The control's widget is a container, and the view that shows the rows is a child of it.
        // Clicks have to go to that view's viewport.
        auto* files =
            static_cast<QListView*>(WidgetOf(dlg, D_NewControls::IDC_FILES)->findChild<QListView*>());
        ASSERT_NE(files, nullptr);
        const QRect row = files->visualRect(files->model()->index(2, 0));
        DoubleClick(files->viewport(), row.center());
        EXPECT_EQ(self.opened, "Preset2.csv");
        QTest::mouseClick(WidgetOf(dlg, D_NewControls::IDC_OPEN), Qt::LeftButton);
        EXPECT_EQ(self.opens, 1);

        // Out.
        EXPECT_TRUE(dlg.UpdateData(TRUE));
        EXPECT_EQ(self.m_nCount, 8);
        // Two presses of the right arrow took the level from 4 to 6, and the up key took the drive
        // from entry 1 to entry 0.
        EXPECT_EQ(self.m_nLevel, 6);
        EXPECT_EQ(self.m_nDrive, 0);
        EXPECT_EQ(self.m_Drives.GetItemData(0), DWORD_PTR('C'));

        // The level out of its check's range: OK keeps the dialog open after the prompt.
        QTest::keyClick(slider, Qt::Key_End);
        // End moved the level to 10, above the limit of 8, so the exchange fails and the queued
        // answer closes the prompt. Two steps to the left give 8, which the check accepts because
        // its bounds are inclusive.
        guikit::Click(&dlg, IDOK);
        openAfterFailure = dlg.IsWindowVisible() != 0;
        QTest::keyClick(slider, Qt::Key_Left);
        QTest::keyClick(slider, Qt::Key_Left);
        guikit::Click(&dlg, IDOK);
        closedAfterFix = !dlg.IsWindowVisible();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(openAfterFailure);
    EXPECT_TRUE(closedAfterFix);
    // One prompt in all: neither the UpdateData in the middle nor the second OK raised another.
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Please enter an integer between 0 and 8.");
    EXPECT_EQ(d.m_nLevel, 8);
}

TEST(NewControls, TheTreeDrawsItsLabelsItselfAndOwnerDrawControlsAreDrawnByTheirOwners) {
    LoadOnce();
    D_NewControls d;
    ASSERT_TRUE(d.Create(D_NewControls::kTemplate));
    d.ShowWindow(SW_SHOW);
    guikit::ProcessEvents(50);
    const QImage tree = guikit::Grab(&d.m_Tree);
    // Three groups and six modules make nine rows. It is a lower bound, because showing the window
    // may already have painted them before the grab.
    EXPECT_GE(d.m_Tree.itemPrePaints, 9);
    EXPECT_EQ(d.m_Tree.itemPostPaints, d.m_Tree.itemPrePaints);
    EXPECT_GT(CountColour(tree, qRgb(0, 0, 192)), 40) << "the labels in the control's own colour";
    for (HTREEITEM g = d.m_Tree.GetRootItem(); g; g = d.m_Tree.GetNextSiblingItem(g)) {
        RECT r;
        ASSERT_TRUE(d.m_Tree.GetItemRect(g, &r, TRUE));
        const QImage label = tree.copy(r.left, r.top, r.right - r.left, r.bottom - r.top);
        // The label's own blue is 192 away from black, above the limit of 120 in CountColour, so a
        // hit here would come from default text.
        EXPECT_EQ(CountColour(label, qRgb(0, 0, 0)), 0) << "the default text is in the background colour";
        EXPECT_GT(CountColour(label, qRgb(0, 0, 192)), 5);
    }
    EXPECT_GT(d.m_Swatch.draws, 0);
    EXPECT_GT(d.sampleDraws, 0);
    const QImage all = guikit::Grab(&d);
    RECT r;
    d.GetDlgItem(D_NewControls::IDC_SAMPLE)->GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, while the grabbed picture starts at the dialog's
    // client corner. The rectangle has to be converted before a pixel is read. The sample is then
    // read near its right edge, clear of the text drawn from the left.
    d.ScreenToClient(&r);
    EXPECT_EQ(guikit::PixelAt(all, r.right - 3, r.top + 3), RGB(255, 200, 0));
    d.GetDlgItem(110)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    EXPECT_EQ(guikit::PixelAt(all, r.left, r.top + 5), RGB(0, 0, 0)) << "black frame";
    EXPECT_NE(guikit::PixelAt(all, r.left + 5, r.top + 5), RGB(0, 0, 0)) << "a frame is hollow";
    d.GetDlgItem(113)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    EXPECT_EQ(guikit::PixelAt(all, r.left + 5, r.top + 3), RGB(0, 0, 0)) << "black rectangle";

    // The rich edit's first word is red and bold, the rest in the default colour.
    CHARFORMAT cf;
    d.m_Notes.SetSel(0, 3);
    d.m_Notes.GetSelectionCharFormat(cf);
    EXPECT_EQ(cf.crTextColor, RGB(200, 0, 0));
    EXPECT_TRUE(cf.dwEffects & CFE_BOLD);
    // Characters 7 to 10 of "Module notes" are "note", just past the formatted word and the space.
    d.m_Notes.SetSel(7, 11);
    EXPECT_EQ(d.m_Notes.GetSelText(), "note");
    d.m_Notes.GetSelectionCharFormat(cf);
    EXPECT_NE(cf.crTextColor, RGB(200, 0, 0));

    // The three views of the list show the same rows.
    for (DWORD view : {LV_VIEW_ICON, LV_VIEW_DETAILS, LV_VIEW_SMALLICON}) {
        d.m_Files.SetView(view);
        EXPECT_EQ(d.m_Files.GetView(), view);
        EXPECT_EQ(d.m_Files.GetItemCount(), 5);
        if (view == LV_VIEW_ICON) guikit::SaveScreenshot(&d, "platform_new_controls_icons" + Suffix());
    }
    // Read after the round through the views, so it also shows that image and data survive a
    // change of view.
    EXPECT_EQ(d.m_Files.GetItemImage(0), 1);
    EXPECT_EQ(d.m_Files.GetItemData(0), DWORD_PTR(-1));
    // Selection and focus states of the rows.
    d.m_Files.SetColumnWidth(0, 120); // small icons: cells of that width
    auto* cells = WidgetOf(d, D_NewControls::IDC_FILES)->findChild<QListView*>();
    ASSERT_NE(cells, nullptr);
    EXPECT_EQ(cells->gridSize().width(), 120);
    EXPECT_EQ(d.m_Files.GetColumnWidth(0), 120);
    // TRUE selects the row and gives it the focus together, as the next line expects both flags.
    d.m_Files.SetItemState(3, TRUE);
    EXPECT_EQ(d.m_Files.GetItemState(3, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    EXPECT_EQ(d.m_Files.GetItemState(3, LVIS_SELECTED), LVIS_SELECTED);
    EXPECT_EQ(d.m_Files.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), 0u);
    d.m_Files.SetItemState(3, FALSE);
    EXPECT_EQ(d.m_Files.GetItemState(3, LVIS_SELECTED), 0u);
    // Row 9 does not exist, and asking for its state gives 0.
    EXPECT_EQ(d.m_Files.GetItemState(9, LVIS_SELECTED | LVIS_FOCUSED), 0u);
    guikit::SaveScreenshot(&d, "platform_new_controls" + Suffix());
    d.DestroyWindow();
}

TEST(NewControls, TrackbarTicksAndSpinRanges) {
    LoadOnce();
    D_NewControls d;
    ASSERT_TRUE(d.Create(D_NewControls::kTemplate));
    d.m_Level.SetTicFreq(5);
    d.m_Level.SetTic(3);
    // The list of ticks leaves out the two ends, but the count includes them: 0, 3, 5 and 10 make
    // four. Clearing removes the tick set by hand and keeps those of the frequency, which leaves
    // 5.
    EXPECT_EQ(d.m_Level.GetTics(), (std::vector<int>{3, 5}));
    EXPECT_EQ(d.m_Level.GetNumTics(), 4);
    d.m_Level.ClearTics();
    EXPECT_EQ(d.m_Level.GetTics(), (std::vector<int>{5}));
    // The trackbar ends at 10, so a tick at 11 is refused.
    EXPECT_FALSE(d.m_Level.SetTic(11));

    // The up arrow goes towards the upper bound also when the range runs downwards; the ends hold.
    d.m_CountSpin.SetRange32(20, 1);
    // With a range from 20 down to 1 the upper bound is 1, so a step up from 19 gives 18. At 1 the
    // end is reached and a further step changes nothing.
    d.m_CountSpin.SetPos32(19);
    d.m_CountSpin.Step(1);
    EXPECT_EQ(d.m_CountSpin.GetPos32(), 18);
    d.m_CountSpin.SetPos32(1);
    d.m_CountSpin.Step(1);
    EXPECT_EQ(d.m_CountSpin.GetPos32(), 1);
    // A number typed into the buddy is the position.
    d.SetDlgItemText(D_NewControls::IDC_COUNT, "12");
    EXPECT_EQ(d.m_CountSpin.GetPos32(), 12);
    d.m_CountSpin.SetRange32(0, 5000);
    d.m_CountSpin.SetPos32(1234);
    // The spin writes its position into the buddy with a thousands separator.
    EXPECT_EQ(d.GetDlgItemText(D_NewControls::IDC_COUNT), "1,234");
    // Each step asks the parent first (UDN_DELTAPOS); a non-zero result keeps the position.
    d.steps.clear();
    d.m_CountSpin.Step(1);
    d.refuseSteps = true;
    d.m_CountSpin.Step(-1);
    // The first step starts at 1234 and is allowed. The second is offered from 1235 and refused,
    // so it appears in the list although the position stays at 1235.
    EXPECT_EQ(d.steps, (std::vector<std::pair<int, int>>{{1234, 1}, {1235, -1}}));
    EXPECT_EQ(d.m_CountSpin.GetPos32(), 1235);
    d.refuseSteps = false;
    // Aligned right: the spin sits on the buddy's right edge and the buddy gave it the room.
    RECT edit, spin;
    d.GetDlgItem(D_NewControls::IDC_COUNT)->GetWindowRect(&edit);
    d.m_CountSpin.GetWindowRect(&spin);
    EXPECT_EQ(spin.left, edit.right);
    EXPECT_EQ(spin.top, edit.top);
    d.DestroyWindow();
}

// A single-line rich edit, as in Windows, has no scroll bars; a multi-line one scrolls as needed.
TEST(NewControls, ASingleLineRichEditShowsNoScrollBars) {
    std::string error;
    AddDialogTemplates(ParseDialogTemplates(R"(
dialog 9302
  size 120 60
  caption "Rich Edits"
  style popup caption
  font 8 "MS Sans Serif"
  control 100 richedit "80" 7 7 26 12 readonly
  control 101 richedit "" 7 24 100 30 multiline
end
)",
                                            &error));
    // Stops here on a parse error, since the rest needs template 9302 to be registered.
    ASSERT_EQ(error, "");
    CDialog d(9302);
    ASSERT_TRUE(d.Create(9302));
    auto* line = static_cast<QTextEdit*>(WidgetOf(d, 100));
    auto* multi = static_cast<QTextEdit*>(WidgetOf(d, 101));
    EXPECT_EQ(line->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(line->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(multi->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
    EXPECT_EQ(d.GetDlgItemText(100), "80");
    d.DestroyWindow();
}

// A small-icon list without columns shows its rows' labels, and a single-selection list keeps one
// row selected.
TEST(NewControls, ASmallIconListNeedsNoColumnsAndSelectsOneRow) {
    std::string error;
    AddDialogTemplates(ParseDialogTemplates(R"(
dialog 9303
  size 120 80
  caption "Folders"
  style popup caption
  font 8 "MS Sans Serif"
  control 100 listview "" 7 7 100 60 smallicon singlesel border
end
)",
                                            &error));
    ASSERT_EQ(error, "");
    CDialog d(9303);
    ASSERT_TRUE(d.Create(9303));
    d.ShowWindow(SW_SHOW);
    auto* list = d.Control<CListCtrl>(100);
    list->InsertItem(0, "Alpha", 1);
    list->InsertItem(1, "Beta", 1);
    // Lets the view lay out its rows before their rectangles are asked for.
    guikit::ProcessEvents();
    auto* view = WidgetOf(d, 100)->findChild<QListView*>();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->model()->index(1, 0).data().toString(), "Beta");
    EXPECT_TRUE(view->visualRect(view->model()->index(1, 0)).isValid());
    list->SetItemState(0, TRUE);
    // Selecting the second row must take the selection from the first, because the template says
    // singlesel.
    list->SetItemState(1, TRUE);
    EXPECT_EQ(list->GetItemState(0, LVIS_SELECTED), 0u);
    EXPECT_EQ(list->GetItemState(1, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
    d.DestroyWindow();
}

// A property page made by the name of its class.
class D_TestPage : public CPropertyPage {
    DECLARE_DYNCREATE(D_TestPage)
  public:
    // Uses the template of the big dialog by number; the test makes the object without creating a
    // window for it.
    D_TestPage() : CPropertyPage(9301) {}
};
// Makes the class available to CRuntimeClass::FromName under its plain name, without the namespace
// around it.
IMPLEMENT_DYNCREATE(D_TestPage, CPropertyPage)

TEST(NewControls, APropertyPageIsMadeByItsRunTimeClassName) {
    LoadOnce();
    const CRuntimeClass* c = CRuntimeClass::FromName("D_TestPage");
    ASSERT_NE(c, nullptr);
    EXPECT_STREQ(c->m_lpszClassName, "D_TestPage");
    EXPECT_EQ(CRuntimeClass::FromName("D_NoSuchPage"), nullptr);
    // The object is created on the heap and belongs to the caller, so the smart pointer takes it
    // at once. It arrives as a CObject and has to be cast to reach the page's members.
    std::unique_ptr<CObject> made(c->CreateObject());
    auto* page = dynamic_cast<CPropertyPage*>(made.get());
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->GetTemplateId(), 9301u);
    EXPECT_TRUE(page->IsKindOf(RUNTIME_CLASS(CPropertyPage)));
    EXPECT_TRUE(page->IsKindOf(RUNTIME_CLASS(D_TestPage)));
}

// A picture taller than its button is shown at the button's height, a smaller one at its own size.
TEST(NewControls, AButtonPictureTallerThanTheButtonIsShownAtItsHeight) {
    CWnd parent;
    ASSERT_TRUE(
        parent.CreateEx(0, AfxRegisterWndClass(0), "Pictures", WS_POPUP, RECT{0, 0, 200, 100}, nullptr));
    CButton small, large;
    ASSERT_TRUE(small.Create("", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_ICON, RECT{4, 4, 40, 20},
                             &parent, 1001));
    ASSERT_TRUE(large.Create("", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | BS_ICON, RECT{4, 30, 60, 70},
                             &parent, 1002));
    const HICON icon = LoadIcon(262); // 32 x 32
    small.SetIcon(icon);
    large.SetIcon(icon);
    EXPECT_EQ(small.GetIcon(), icon);
    // The button is 20 - 4 = 16 high and leaves 14 for the picture, so the 32 pixel icon shrinks
    // in both directions. The other button is 70 - 30 = 40 high, which has room for the icon at
    // its own size.
    EXPECT_EQ(qobject_cast<QAbstractButton*>(small.GetWidget())->iconSize(), QSize(14, 14));
    EXPECT_EQ(qobject_cast<QAbstractButton*>(large.GetWidget())->iconSize(), QSize(32, 32));
}

// A button created with the automatic check box style is a check box: a click toggles it and tells the
// parent.
TEST(NewControls, ACreatedAutoCheckBoxToggles) {
    // Notes the id of a clicked control on its way through command routing and then passes the
    // call on, so the normal handling still takes place.
    struct Parent : CWnd {
        UINT clicked = 0;
        BOOL OnCmdMsg(UINT id, int code, void* extra, void* info) override {
            if (code == BN_CLICKED) clicked = id;
            return CWnd::OnCmdMsg(id, code, extra, info);
        }
    } parent;
    ASSERT_TRUE(parent.CreateEx(0, AfxRegisterWndClass(0), "Boxes", WS_POPUP, RECT{0, 0, 200, 100}, nullptr));
    CButton box;
    ASSERT_TRUE(box.Create("", WS_CHILD | WS_VISIBLE | BS_AUTOCHECKBOX, RECT{4, 4, 20, 20}, &parent, 2000));
    EXPECT_EQ(box.GetCheck(), BST_UNCHECKED);
    // Clicks the Qt widget and not the wrapper, so both the toggle and the message to the parent
    // have to come from the widget's own signal path.
    qobject_cast<QAbstractButton*>(box.GetWidget())->click();
    EXPECT_EQ(box.GetCheck(), BST_CHECKED);
    EXPECT_EQ(parent.clicked, 2000u);
    // The lookup by id returns the very object that created the control, not another wrapper for
    // the same window.
    EXPECT_EQ(parent.GetDlgItem(2000), &box);
}

} // namespace new_controls_tests
