// Controls over Qt widgets: creation by kind, state by id, notifications to the parent.
#include "platform/controls.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSlider>
#include <QSpinBox>
#include <QStyleOptionFocusRect>
#include <QTreeWidget>

#include "bridge.h"
#include "control_widgets.h"
#include "ip_address_widget.h"
#include "platform/common_controls.h"
#include "platform/dc.h"
#include "platform/notify.h"

namespace {

const char* kRawText = "quillon_text"; // a static's text with its '&' marks

// Reads the bytes in the system's 8-bit encoding and stops at the first NUL, since only c_str() is
// passed on.
QString FromText(const std::string& s) {
    return QString::fromLocal8Bit(s.c_str());
}
// The way back from FromText. Characters that the system's 8-bit encoding lacks do not survive the
// trip.
std::string ToText(const QString& s) {
    return s.toLocal8Bit().toStdString();
}

// A static shows '&' as a mnemonic underline; QLabel would show it as it is.
QString StaticText(const std::string& s) {
    QString out;
    const QString in = FromText(s);
    // A '&' is dropped and the character after it is taken as it is, so "&File" gives "File" and
    // "A && B" gives "A & B". A '&' at the very end has nothing to mark and stays, which the bound
    // check on i + 1 also needs.
    for (int i = 0; i < in.size(); ++i) {
        if (in[i] == '&' && i + 1 < in.size()) ++i;
        out += in[i];
    }
    return out;
}

// The two low bits of the style hold the alignment. A value that is neither centre nor right
// counts as left, and the text hangs from the top edge in each case.
Qt::Alignment StaticAlignment(DWORD style) {
    const DWORD a = style & 3;
    return Qt::AlignTop | (a == SS_CENTER  ? Qt::AlignHCenter
                           : a == SS_RIGHT ? Qt::AlignRight
                                           : Qt::AlignLeft);
}

// The owner-draw push button: its window draws it in DrawItem.
class OwnerDrawButton : public QPushButton {
  public:
    using QPushButton::QPushButton;

  protected:
    // The base class is not called, so Qt draws no button of its own and the window's DrawItem has
    // to fill the whole rectangle. A button without a window object stays unpainted. The CDC works
    // through the painter, so the painter is declared first and outlives it.
    void paintEvent(QPaintEvent*) override {
        CWnd* wnd = WindowOf(this);
        if (!wnd) return;
        QPainter painter(this);
        CDC dc(&painter);
        DRAWITEMSTRUCT item;
        item.CtlID = wnd->GetDlgCtrlID();
        item.hwndItem = wnd->GetSafeHwnd();
        item.pDC = &dc;
        item.rcItem = {0, 0, width(), height()};
        // The states are collected anew at each paint from the widget itself, so several can be
        // set at once, such as pressed and focused.
        if (isDown()) item.itemState |= ODS_SELECTED;
        if (hasFocus()) item.itemState |= ODS_FOCUS;
        if (!isEnabled()) item.itemState |= ODS_DISABLED;
        if (isDefault()) item.itemState |= ODS_DEFAULT;
        wnd->DrawItem(&item);
    }
};

// Finds the widget by its Qt class and also accepts derived classes: As<QLabel> matches both kinds
// of static and As<QSlider> matches the trackbar. The result is null for a null control or another
// kind of widget, and the methods below use that as their check.
template <class W> W* As(const CWnd* c) {
    return c ? qobject_cast<W*>(c->GetWidget()) : nullptr;
}

// The rows live in the tree in each view, because the icon view works on the same model. The row
// and column methods of CListCtrl therefore go through the tree even while the icons are shown.
QTreeWidget* ListTree(const CWnd* c) {
    auto* box = WidgetAs<ListViewBox>(c);
    return box ? box->tree : nullptr;
}

const char* kIconHandle = "quillon_icon";
// Extra values kept beside the visible text of an item. In list views both are stored on column 0;
// combo boxes use the data role as well.
constexpr int kImageRole = Qt::UserRole + 1;
constexpr int kDataRole = Qt::UserRole + 2;

// A button showing a picture in place of its text; a picture taller than the button is shown at the
// button's height (less a pixel each side), so that it is never cut.
void ShowPicture(QAbstractButton* b, const QPixmap& p) {
    // The text is really removed, not just hidden, so CButton::GetWindowText answers an empty
    // string afterwards until a new text is set.
    b->setText(QString());
    b->setIcon(QIcon(p));
    // A 32x32 picture on a button 22 high has room for 20 and is shown at 20x20. A button without
    // a usable height yet leaves no room to measure, so the picture keeps its own size.
    const int room = b->height() - 2;
    b->setIconSize(room > 0 && p.height() > room ? p.size().scaled(p.width(), room, Qt::KeepAspectRatio)
                                                 : p.size());
}

} // namespace

// Notifications look the control up by its widget, so a control taken over by SubclassDlgItem
// notifies as its new object.
class ControlFactory {
  public:
    static QWidget* Make(ControlKind kind, const std::string& caption, DWORD style, QWidget* parent);
    static void Notify(QWidget* w, UINT code) {
        if (auto* c = dynamic_cast<CControl*>(WindowOf(w))) c->NotifyParent(code);
    }
    // Trackbars and scroll bars report here with WM_HSCROLL or WM_VSCROLL instead of WM_COMMAND.
    // The handle in LPARAM lets the parent tell which control is scrolling. Nothing is sent while
    // the control is quiet or has no parent.
    static void NotifyScroll(QWidget* w, UINT message, UINT code, int pos) {
        auto* c = dynamic_cast<CControl*>(WindowOf(w));
        if (!c || c->m_quiet || !c->GetParent()) return;
        c->GetParent()->SendMessage(message, MAKEWPARAM(code, unsigned(pos)),
                                    reinterpret_cast<LPARAM>(c->GetSafeHwnd()));
    }
};

// Builds the bare widget and connects its signals; CreateControl places and attaches it
// afterwards. The caption goes in through the constructor, before the signals are connected, so
// creating an edit with text does not report a change.
QWidget* ControlFactory::Make(ControlKind kind, const std::string& caption, DWORD style, QWidget* parent) {
    const QString text = FromText(caption);
    switch (kind) {
    case ControlKind::Static: {
        const DWORD type = style & SS_TYPEMASK;
        // These kinds draw themselves, and the caption is not kept for them: GetWindowText answers
        // an empty string until SetWindowText stores one.
        if ((type >= SS_BLACKRECT && type <= SS_WHITEFRAME) || type == SS_OWNERDRAW ||
            (type >= SS_ETCHEDHORZ && type <= SS_ETCHEDFRAME))
            return new FrameStatic(type, parent);
        // The simple and no-wrap kinds never break their text.
        auto* w = new TextStatic(type == SS_ICON ? QString() : StaticText(caption), type <= SS_RIGHT, parent);
        // The label shows the text without its marks, so the original is kept beside it. For
        // "&Name" the label shows "Name" and GetWindowText still returns "&Name".
        w->setProperty(kRawText, text);
        w->setAlignment(StaticAlignment(style));
        if (style & SS_SUNKEN) w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        return w;
    }
    case ControlKind::Bitmap: {
        auto* w = new QLabel(parent);
        w->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        return w;
    }
    case ControlKind::Button:
    case ControlKind::DefButton: {
        // A button meant for a picture starts without its caption, which would otherwise show
        // until the picture is set.
        auto* w = new QPushButton((style & (BS_ICON | BS_BITMAP)) ? QString() : text, parent);
        // Qt makes push buttons in a dialog auto-default, so that the focused one would take the
        // Enter key. Here just the button created as the default one has that role.
        w->setAutoDefault(false);
        w->setDefault(kind == ControlKind::DefButton);
        QObject::connect(w, &QPushButton::clicked, [w] { Notify(w, BN_CLICKED); });
        return w;
    }
    case ControlKind::OwnerDrawButton: {
        auto* w = new OwnerDrawButton(text, parent);
        w->setAutoDefault(false);
        QObject::connect(w, &QPushButton::clicked, [w] { Notify(w, BN_CLICKED); });
        return w;
    }
    case ControlKind::CheckBox: {
        // The box toggles itself before clicked is emitted, so a handler of BN_CLICKED already
        // reads the new state with GetCheck.
        auto* w = new QCheckBox(text, parent);
        QObject::connect(w, &QCheckBox::clicked, [w] { Notify(w, BN_CLICKED); });
        return w;
    }
    case ControlKind::Radio: {
        auto* w = new QRadioButton((style & (BS_ICON | BS_BITMAP)) ? QString() : text, parent);
        w->setAutoExclusive(false); // groups follow the template's group style, not the parent
        QObject::connect(w, &QRadioButton::clicked, [w] {
            if (auto* b = dynamic_cast<CButton*>(WindowOf(w))) {
                // With auto-exclusion off, Qt would switch a checked radio button off when it is
                // clicked again, so it is set back on here. SetCheck also clears the rest of the
                // group, and it has to run before the parent is told, so that the handler sees the
                // final state.
                if (b->Kind() == ControlKind::Radio) b->SetCheck(BST_CHECKED); // a check box toggled itself
                b->NotifyParent(BN_CLICKED);
            }
        });
        return w;
    }
    case ControlKind::GroupBox: {
        auto* w = new QGroupBox(text, parent);
        // A group box may lie above the controls it frames, being a sibling and not their parent.
        // Without this attribute it would take the clicks meant for them.
        w->setAttribute(Qt::WA_TransparentForMouseEvents);
        return w;
    }
    case ControlKind::Edit: {
        // A multi-line edit is a different Qt class from a one-line edit, so the CEdit methods try
        // both classes where they support both.
        if (style & ES_MULTILINE) {
            auto* w = new QPlainTextEdit(text, parent);
            w->setReadOnly(style & ES_READONLY);
            QObject::connect(w, &QPlainTextEdit::textChanged, [w] { Notify(w, EN_CHANGE); });
            return w;
        }
        auto* w = new QLineEdit(text, parent);
        w->setReadOnly(style & ES_READONLY);
        // The validator limits what the user types to whole numbers from 0 to 2147483647. Text set
        // from code with setText is not checked by it. The edit owns the validator as its Qt
        // parent.
        if (style & ES_NUMBER) w->setValidator(new QIntValidator(0, 2147483647, w));
        if (style & ES_CENTER) w->setAlignment(Qt::AlignCenter);
        QObject::connect(w, &QLineEdit::textChanged, [w] { Notify(w, EN_CHANGE); });
        return w;
    }
    case ControlKind::ComboBox: {
        auto* w = new QComboBox(parent);
        if ((style & 3) == CBS_DROPDOWN) {
            // This must come before the connection below: a combo box has a line edit only once it
            // is editable, and lineEdit() is null until then.
            w->setEditable(true);
            QObject::connect(w->lineEdit(), &QLineEdit::textEdited, [w] { Notify(w, CBN_EDITCHANGE); });
        }
        // The activated signal comes from a choice by the user, also when the same entry is picked
        // again, and not from setCurrentIndex in code.
        QObject::connect(w, &QComboBox::activated, [w] { Notify(w, CBN_SELCHANGE); });
        return w;
    }
    case ControlKind::ListBox: {
        auto* w = new QListWidget(parent);
        if (style & LBS_SORT) w->setSortingEnabled(true);
        // Unlike activated of a combo box, this signal also fires when code moves the current row
        // or inserts and removes rows. The CListBox methods that do so raise m_quiet for that
        // reason.
        QObject::connect(w, &QListWidget::currentRowChanged, [w] { Notify(w, LBN_SELCHANGE); });
        QObject::connect(w, &QListWidget::itemDoubleClicked, [w] { Notify(w, LBN_DBLCLK); });
        return w;
    }
    case ControlKind::ListView: {
        auto* w = new ListViewBox(style, parent);
        // Both views get the same connections, since either can be the visible one, and both
        // report in the name of the one list view control.
        for (QAbstractItemView* view :
             {static_cast<QAbstractItemView*>(w->tree), static_cast<QAbstractItemView*>(w->icons)}) {
            // Sends the click as a notification structure with row and column, where an invalid
            // index becomes row -1 and column 0. The control is looked up at the time of the click
            // and may be another object than at creation.
            auto notify = [w, view](const QModelIndex& index, UINT code) {
                auto* c = dynamic_cast<CControl*>(WindowOf(w));
                if (!c) return;
                NMITEMACTIVATE n;
                n.iItem = index.isValid() ? index.row() : -1;
                n.iSubItem = index.isValid() ? index.column() : 0;
                // The Qt signals carry no mouse position, so the cursor is read here and converted
                // to the coordinates of the whole box, not of the inner view.
                const QPoint at = view->viewport()->mapTo(w, view->viewport()->mapFromGlobal(QCursor::pos()));
                n.ptAction = {at.x(), at.y()};
                SendNotify(c, &n.hdr, code);
            };
            QObject::connect(view, &QAbstractItemView::clicked,
                             [notify](const QModelIndex& i) { notify(i, NM_CLICK); });
            QObject::connect(view, &QAbstractItemView::doubleClicked,
                             [notify](const QModelIndex& i) { notify(i, NM_DBLCLK); });
        }
        return w;
    }
    case ControlKind::Progress: {
        auto* w = new QProgressBar(parent);
        w->setTextVisible(false);
        w->setRange(0, 100);
        w->setValue(0);
        return w;
    }
    case ControlKind::Slider: {
        auto* w = new TrackbarWidget(style, parent);
        const UINT msg = (style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        // Uses sliderPosition and not value, because Qt emits actionTriggered after the thumb has
        // moved but before the value follows. The parent would otherwise get the old position.
        w->notify = [w, msg](UINT code) { NotifyScroll(w, msg, code, w->sliderPosition()); };
        return w;
    }
    case ControlKind::ScrollBar: {
        auto* w = new ScrollBarWidget((style & SBS_VERT) ? Qt::Vertical : Qt::Horizontal, parent);
        const UINT msg = (style & SBS_VERT) ? WM_VSCROLL : WM_HSCROLL;
        w->notify = [w, msg](UINT code) { NotifyScroll(w, msg, code, w->sliderPosition()); };
        return w;
    }
    case ControlKind::Spin: {
        auto* w = new UpDownWidget(style, parent);
        // The buttons only say which arrow was pressed. CSpinButtonCtrl::Step turns that into plus
        // or minus one, depending on which way the range runs.
        for (auto [button, direction] : {std::pair{w->up, 1}, std::pair{w->down, -1}})
            QObject::connect(button, &QToolButton::clicked, [w, direction] {
                if (auto* c = dynamic_cast<CSpinButtonCtrl*>(WindowOf(w))) c->Step(direction);
            });
        return w;
    }
    case ControlKind::IPAddress: {
        auto* w = new IPAddressWidget(parent);
        QObject::connect(w, &IPAddressWidget::edited, [w] {
            Notify(w, EN_CHANGE);
            Notify(w, IPN_FIELDCHANGED);
        });
        return w;
    }
    case ControlKind::RichEdit:
        return MakeRichEdit(style, caption, parent);
    case ControlKind::TreeView:
        return MakeTreeView(style, parent);
    case ControlKind::ComboBoxEx: {
        QWidget* w = MakeComboBoxEx(parent);
        // The cast relies on MakeComboBoxEx returning a widget derived from QComboBox.
        QObject::connect(static_cast<QComboBox*>(w), &QComboBox::activated,
                         [w] { Notify(w, CBN_SELCHANGE); });
        return w;
    }
    }
    // A kind without a case above gets a plain empty widget, so CreateControl can use the result
    // without a null check.
    return new QWidget(parent);
}

BOOL CControl::CreateControl(ControlKind kind, const std::string& caption, DWORD style, const RECT& rect,
                             CWnd* parent, UINT id) {
    // An object that already has a window is refused, as is a parent without a client widget to
    // hold the new control. Nothing has been created at this point, so there is nothing to undo.
    if (m_hWnd || !parent || !parent->GetClientWidget()) return FALSE;
    m_kind = kind;
    QWidget* w = ControlFactory::Make(kind, caption, style, parent->GetClientWidget());
    // Negative widths and heights become 0 before they reach Qt.
    w->setGeometry(rect.left, rect.top, std::max(0, int(rect.Width())), std::max(0, int(rect.Height())));
    Attach(w, parent, id, style | WS_CHILD, false);
    if (style & WS_DISABLED) w->setEnabled(false);
    // Set in both cases: a child hidden explicitly stays hidden when its parent is shown, whereas
    // an untouched child would appear along with it.
    w->setVisible(style & WS_VISIBLE);
    return TRUE;
}

// The common way out for WM_COMMAND notifications. m_quiet is a count and not a flag, so a quiet
// method can call another one without ending the silence too early; each increment needs its
// decrement on every path out.
void CControl::NotifyParent(UINT code) {
    if (m_quiet || !m_pParent || !m_hWnd) return;
    m_pParent->SendMessage(WM_COMMAND, MAKEWPARAM(m_nID, code), reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- statics and buttons

void CStatic::SetWindowText(const std::string& text) {
    if (auto* w = As<QLabel>(this)) {
        // The label gets the text without marks and the property gets the original; the two must
        // change together, because GetWindowText reads the property alone.
        w->setText(StaticText(text));
        w->setProperty(kRawText, FromText(text));
    }
}

std::string CStatic::GetWindowText() const {
    auto* w = As<QLabel>(this);
    return w ? ToText(w->property(kRawText).toString()) : std::string();
}

void CStatic::SetAlignment(DWORD ssAlign) {
    if (auto* w = As<QLabel>(this)) w->setAlignment(StaticAlignment(ssAlign));
    // Replaces just the two alignment bits and keeps the rest of the style. This happens even
    // without a label, so GetAlignment, which reads the style, answers what was set last.
    m_dwStyle = (m_dwStyle & ~DWORD(3)) | (ssAlign & 3);
}

DWORD CStatic::GetAlignment() const {
    return m_dwStyle & 3;
}

void CStatic::SetBitmap(const CBitmap* bitmap) {
    // No bitmap means an empty pixmap, which clears the picture shown before.
    if (auto* w = As<QLabel>(this)) w->setPixmap(bitmap ? QPixmap::fromImage(bitmap->Image()) : QPixmap());
}

HICON CStatic::SetIcon(HICON icon) {
    const HICON old = GetIcon();
    if (auto* w = As<QLabel>(this)) {
        w->setPixmap(icon ? *IconPixmap(icon) : QPixmap());
        // The handle cannot be read back from the pixmap, so its value is stored on the widget for
        // GetIcon. A null icon is stored too and makes GetIcon return null.
        w->setProperty(kIconHandle, QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
    }
    return old;
}

HICON CStatic::GetIcon() const {
    auto* w = As<QLabel>(this);
    return w ? reinterpret_cast<HICON>(w->property(kIconHandle).value<quintptr>()) : nullptr;
}

BOOL CButton::Create(const char* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                     bool ownerDraw) {
    // The automatic check box style makes a check box, as Windows does; other styles a push button.
    const ControlKind kind = ownerDraw                           ? ControlKind::OwnerDrawButton
                             : (style & 0x0F) == BS_AUTOCHECKBOX ? ControlKind::CheckBox
                                                                 : ControlKind::Button;
    if (!CreateControl(kind, caption ? caption : "", style, rect, parent, id)) return FALSE;
    // The control exists fully when WM_CREATE is sent, so a handler can use it. An answer of -1
    // refuses the creation, and the control is destroyed again before the failure is returned.
    if (SendMessage(WM_CREATE) == -1) {
        DestroyWindow();
        return FALSE;
    }
    return TRUE;
}

// A group box belongs to CButton on this side but is no QAbstractButton in Qt, so its title needs
// a branch of its own here and in GetWindowText.
void CButton::SetWindowText(const std::string& text) {
    if (auto* b = As<QAbstractButton>(this))
        b->setText(FromText(text));
    else if (auto* g = As<QGroupBox>(this))
        g->setTitle(FromText(text));
}

std::string CButton::GetWindowText() const {
    if (auto* b = As<QAbstractButton>(this)) return ToText(b->text());
    if (auto* g = As<QGroupBox>(this)) return ToText(g->title());
    return {};
}

void CButton::SetCheck(int state) {
    auto* b = As<QAbstractButton>(this);
    if (!b) return;
    ++m_quiet;
    b->setChecked(state == BST_CHECKED);
    // An automatic radio button clears the other radio buttons of its group.
    if (state == BST_CHECKED && m_kind == ControlKind::Radio && m_pParent) {
        // The group is a property on the widget, compared among children of the same parent
        // widget. Buttons that carry no such value compare equal and so form one group together.
        const QVariant group = b->property("radio_group");
        for (QObject* o : b->parentWidget()->children()) {
            auto* other = qobject_cast<QRadioButton*>(o);
            if (!other || other == b || other->property("radio_group") != group) continue;
            // A radio widget with no CButton object behind it still counts as a radio button and
            // is cleared.
            if (auto* button = dynamic_cast<CButton*>(WindowOf(other));
                button && button->Kind() != ControlKind::Radio)
                continue; // a radio button turned check box keeps its state
            other->setChecked(false);
        }
    }
    --m_quiet;
}

void CButton::SetButtonStyle(UINT style, BOOL redraw) {
    if (m_kind != ControlKind::Radio && m_kind != ControlKind::CheckBox) return;
    if (!qobject_cast<QRadioButton*>(GetWidget())) return; // only a template's radio button changes kind
    // Only the recorded kind changes; the widget stays a QRadioButton. The click handler in
    // ControlFactory::Make and the group loop in SetCheck ask for this kind, and that is what
    // makes the button act as a check box from now on.
    if (style == BS_AUTOCHECKBOX) m_kind = ControlKind::CheckBox;
    if (style == BS_AUTORADIOBUTTON) m_kind = ControlKind::Radio;
    if (redraw) GetWidget()->update();
}

int CButton::GetCheck() const {
    auto* b = As<QAbstractButton>(this);
    return b && b->isChecked() ? BST_CHECKED : BST_UNCHECKED;
}

void CButton::Click() {
    // Goes the same way as a click by the user: the state changes and the parent receives
    // BN_CLICKED. Qt ignores the call on a disabled button.
    if (auto* b = As<QAbstractButton>(this)) b->click();
}

HICON CButton::SetIcon(HICON icon) {
    const HICON old = GetIcon();
    if (auto* b = As<QAbstractButton>(this)) {
        if (icon)
            ShowPicture(b, *IconPixmap(icon));
        else
            b->setIcon(QIcon());
        b->setProperty(kIconHandle, QVariant::fromValue(reinterpret_cast<quintptr>(icon)));
    }
    return old;
}

HICON CButton::GetIcon() const {
    auto* b = As<QAbstractButton>(this);
    return b ? reinterpret_cast<HICON>(b->property(kIconHandle).value<quintptr>()) : nullptr;
}

void CButton::SetBitmap(const CBitmap* bitmap) {
    auto* b = As<QAbstractButton>(this);
    if (!b) return;
    // An empty bitmap is treated like none and removes the picture. The text that ShowPicture
    // cleared does not come back by itself.
    if (bitmap && !bitmap->IsNull())
        ShowPicture(b, QPixmap::fromImage(bitmap->Image()));
    else
        b->setIcon(QIcon());
}

// ---- edit

void CEdit::SetWindowText(const std::string& text) {
    if (auto* e = As<QLineEdit>(this))
        e->setText(FromText(text));
    else if (auto* p = As<QPlainTextEdit>(this))
        p->setPlainText(FromText(text));
}

std::string CEdit::GetWindowText() const {
    if (auto* e = As<QLineEdit>(this)) return ToText(e->text());
    if (auto* p = As<QPlainTextEdit>(this)) return ToText(p->toPlainText());
    return {};
}

void CEdit::SetReadOnly(BOOL readOnly) {
    if (auto* e = As<QLineEdit>(this))
        e->setReadOnly(readOnly);
    else if (auto* p = As<QPlainTextEdit>(this))
        p->setReadOnly(readOnly);
}

void CEdit::SetLimitText(UINT max) {
    // Zero asks for the largest limit, for which Qt's own default of 32767 is used. A text already
    // longer than the limit is cut by Qt. A multi-line edit is left as it is.
    if (auto* e = As<QLineEdit>(this)) e->setMaxLength(max ? int(max) : 32767);
}

void CEdit::SetSel(int start, int end) {
    auto* e = As<QLineEdit>(this);
    if (!e) return;
    const int length = int(e->text().size());
    // A negative start removes the selection, while a negative or too large end means the end of
    // the text. With "hello", SetSel(0, -1) selects all five characters and SetSel(2, 99) selects
    // the last three.
    if (start < 0) {
        e->deselect();
        return;
    }
    if (end < 0 || end > length) end = length;
    start = std::min(start, length);
    e->setSelection(start, end - start); // the caret follows to `end`; the edit keeps it in view
}

void CEdit::GetSel(int& start, int& end) const {
    start = end = 0;
    auto* e = As<QLineEdit>(this);
    if (!e) return;
    // Without a selection both ends are the caret position. A multi-line edit or a missing widget
    // leaves both at 0.
    if (e->hasSelectedText()) {
        start = e->selectionStart();
        end = start + int(e->selectedText().size());
    } else {
        start = end = e->cursorPosition();
    }
}

// ---- combo box

int CComboBox::AddString(const std::string& text) {
    auto* w = As<QComboBox>(this);
    if (!w) return CB_ERR;
    ++m_quiet;
    // Walks past entries that sort before the new text or equal it, ignoring case, so an equal
    // text lands after those already there: adding "BETA" to "alpha", "Beta" gives index 2.
    // Finding the place by a scan relies on the entries being in order already.
    if (m_dwStyle & CBS_SORT) {
        int i = 0;
        while (i < w->count() && QString::compare(w->itemText(i), FromText(text), Qt::CaseInsensitive) <= 0)
            ++i;
        w->insertItem(i, FromText(text));
        --m_quiet;
        return i;
    }
    w->addItem(FromText(text));
    --m_quiet;
    return w->count() - 1;
}

int CComboBox::InsertString(int index, const std::string& text) {
    auto* w = As<QComboBox>(this);
    if (!w) return CB_ERR;
    // An index below 0 or past the end appends, so the caller must use the returned index and not
    // the one passed in.
    const int at = index < 0 || index > w->count() ? w->count() : index;
    ++m_quiet;
    w->insertItem(at, FromText(text));
    --m_quiet;
    return at;
}

int CComboBox::DeleteString(int index) {
    auto* w = As<QComboBox>(this);
    if (!w || index < 0 || index >= w->count()) return CB_ERR;
    // No need to be quiet here: removing an entry from code emits neither activated nor
    // textEdited, the signals this control reports. The result is the number of entries left.
    w->removeItem(index);
    return w->count();
}

void CComboBox::ResetContent() {
    if (auto* w = As<QComboBox>(this)) w->clear();
}

int CComboBox::GetCount() const {
    auto* w = As<QComboBox>(this);
    return w ? w->count() : 0;
}

int CComboBox::GetCurSel() const {
    auto* w = As<QComboBox>(this);
    return w ? w->currentIndex() : CB_ERR;
}

void CComboBox::SetWindowText(const std::string& text) {
    auto* w = As<QComboBox>(this);
    // Only an editable combo box has a text of its own to set; the others fall back to the general
    // window text, and GetWindowText makes the same choice.
    if (w && w->isEditable())
        w->setEditText(QString::fromLocal8Bit(text.c_str()));
    else
        CControl::SetWindowText(text);
}

std::string CComboBox::GetWindowText() const {
    const auto* w = As<QComboBox>(this);
    return w && w->isEditable() ? w->currentText().toLocal8Bit().toStdString() : CControl::GetWindowText();
}

int CComboBox::SetCurSel(int index) {
    auto* w = As<QComboBox>(this);
    if (!w) return CB_ERR;
    ++m_quiet;
    // An index out of range removes the selection and the method returns CB_ERR, so SetCurSel(-1)
    // clears the box on purpose and still gets the error value.
    w->setCurrentIndex(index >= 0 && index < w->count() ? index : -1);
    --m_quiet;
    return index >= 0 && index < w->count() ? index : CB_ERR;
}

std::string CComboBox::GetLBText(int index) const {
    auto* w = As<QComboBox>(this);
    return w && index >= 0 && index < w->count() ? ToText(w->itemText(index)) : std::string();
}

int CComboBox::FindStringExact(int start, const std::string& text) const {
    auto* w = As<QComboBox>(this);
    if (!w) return CB_ERR;
    // The search begins after `start`, so -1 looks from the first entry and 3 from the fifth. It
    // ends at the last entry.
    for (int i = std::max(0, start + 1); i < w->count(); ++i)
        if (QString::compare(w->itemText(i), FromText(text), Qt::CaseInsensitive) == 0) return i;
    return CB_ERR;
}

int CComboBox::FindString(int start, const std::string& text) const {
    auto* w = As<QComboBox>(this);
    if (!w) return CB_ERR;
    // The same walk as FindStringExact, but an entry matches as soon as it begins with the text,
    // ignoring case.
    for (int i = std::max(0, start + 1); i < w->count(); ++i)
        if (w->itemText(i).startsWith(FromText(text), Qt::CaseInsensitive)) return i;
    return CB_ERR;
}

DWORD_PTR CComboBox::GetItemData(int index) const {
    auto* w = As<QComboBox>(this);
    return w && index >= 0 && index < w->count() ? w->itemData(index, kDataRole).value<quintptr>() : 0;
}

int CComboBox::SetItemData(int index, DWORD_PTR data) {
    auto* w = As<QComboBox>(this);
    if (!w || index < 0 || index >= w->count()) return CB_ERR;
    // Stored as a quintptr because GetItemData reads that type back. An entry that never had data
    // answers 0, the same as one with 0 stored.
    w->setItemData(index, QVariant::fromValue(quintptr(data)), kDataRole);
    return 0;
}

// ---- list box

int CListBox::AddString(const std::string& text) {
    auto* w = As<QListWidget>(this);
    if (!w) return LB_ERR;
    ++m_quiet;
    auto* item = new QListWidgetItem(FromText(text));
    w->addItem(item);
    --m_quiet;
    // With LBS_SORT the list moves the new item to its sorted place, so its row is asked for
    // afterwards and not taken from the count.
    return w->row(item);
}

int CListBox::InsertString(int index, const std::string& text) {
    auto* w = As<QListWidget>(this);
    if (!w) return LB_ERR;
    const int at = index < 0 || index > w->count() ? w->count() : index;
    ++m_quiet;
    w->insertItem(at, FromText(text));
    --m_quiet;
    return at;
}

int CListBox::DeleteString(int index) {
    auto* w = As<QListWidget>(this);
    if (!w || index < 0 || index >= w->count()) return LB_ERR;
    ++m_quiet;
    // takeItem only removes the item from the list and hands it to the caller, who has to delete
    // it.
    delete w->takeItem(index);
    --m_quiet;
    return w->count();
}

void CListBox::ResetContent() {
    if (auto* w = As<QListWidget>(this)) {
        ++m_quiet;
        w->clear();
        --m_quiet;
    }
}

int CListBox::GetCount() const {
    auto* w = As<QListWidget>(this);
    return w ? w->count() : 0;
}

int CListBox::GetCurSel() const {
    auto* w = As<QListWidget>(this);
    if (!w) return LB_ERR;
    // Reads the selection and not the current row, because Qt can have a current row that is not
    // selected.
    const auto selected = w->selectedItems();
    return selected.isEmpty() ? LB_ERR : w->row(selected.first());
}

int CListBox::SetCurSel(int index) {
    auto* w = As<QListWidget>(this);
    if (!w) return LB_ERR;
    ++m_quiet;
    // An index out of range clears both the selection, which GetCurSel reads, and the current row.
    // Clearing the current row matters for later: currentRowChanged fires only on a change, so
    // choosing the same row again would otherwise go unreported.
    if (index >= 0 && index < w->count())
        w->setCurrentRow(index);
    else
        w->clearSelection(), w->setCurrentRow(-1);
    --m_quiet;
    return index >= 0 && index < w->count() ? index : LB_ERR;
}

std::string CListBox::GetText(int index) const {
    auto* w = As<QListWidget>(this);
    return w && index >= 0 && index < w->count() ? ToText(w->item(index)->text()) : std::string();
}

// ---- list view (report)

int CListCtrl::InsertColumn(int column, const std::string& heading, int, int width) {
    // The tree widget cannot insert a heading in the middle, so the headings are read out,
    // extended and set again. Inserting C at 1 into A, B gives A, C, B. The position is clamped to
    // 0 up to the column count, and a negative width leaves the column as Qt sized it.
    auto* w = ListTree(this);
    if (!w) return -1;
    QStringList labels;
    for (int i = 0; i < w->columnCount(); ++i)
        labels << w->headerItem()->text(i);
    const int at = std::clamp(column, 0, int(labels.size()));
    labels.insert(at, FromText(heading));
    w->setColumnCount(int(labels.size()));
    w->setHeaderLabels(labels);
    if (width >= 0) w->setColumnWidth(at, width);
    return at;
}

int CListCtrl::InsertItem(int index, const std::string& text) {
    auto* w = ListTree(this);
    if (!w) return -1;
    if (w->columnCount() == 0) w->setColumnCount(1); // the label column exists without InsertColumn
    // A position past the end appends and a negative one goes to the top. The clamped row is
    // returned, and the caller needs that one for SetItemText.
    const int at = std::clamp(index, 0, w->topLevelItemCount());
    auto* item = new QTreeWidgetItem(QStringList{FromText(text)});
    w->insertTopLevelItem(at, item);
    return at;
}

BOOL CListCtrl::SetItemText(int item, int column, const std::string& text) {
    auto* w = ListTree(this);
    // topLevelItem returns null for a row out of range, so this one test covers a missing widget
    // and a bad row. The other row methods rely on the same.
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    if (!it || column < 0 || column >= w->columnCount()) return FALSE;
    it->setText(column, FromText(text));
    return TRUE;
}

std::string CListCtrl::GetItemText(int item, int column) const {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    return it ? ToText(it->text(column)) : std::string();
}

BOOL CListCtrl::DeleteItem(int item) {
    auto* w = ListTree(this);
    // Taking the item out passes its ownership to this method, hence the delete.
    QTreeWidgetItem* it = w ? w->takeTopLevelItem(item) : nullptr;
    delete it;
    return it ? TRUE : FALSE;
}

BOOL CListCtrl::DeleteAllItems() {
    auto* w = ListTree(this);
    if (!w) return FALSE;
    w->clear();
    return TRUE;
}

int CListCtrl::GetItemCount() const {
    auto* w = ListTree(this);
    return w ? w->topLevelItemCount() : 0;
}

int CListCtrl::GetColumnWidth(int column) const {
    auto* w = ListTree(this);
    return w ? w->columnWidth(column) : 0;
}

BOOL CListCtrl::SetColumnWidth(int column, int width) {
    auto* box = WidgetAs<ListViewBox>(this);
    if (!box || column < 0 || width < 0) return FALSE;
    if (column < box->tree->columnCount()) box->tree->setColumnWidth(column, width);
    // In these views there are no columns to size, so the width becomes that of one cell,
    // whichever column was named. With icons 16 high and a font 14 high the cell is 20 high: the
    // taller of the two plus 4.
    if (box->View() == LV_VIEW_SMALLICON || box->View() == LV_VIEW_LIST) {
        const int row = std::max(box->icons->iconSize().height(), box->icons->fontMetrics().height()) + 4;
        box->icons->setGridSize(QSize(width, row));
    }
    return TRUE;
}

std::string CListCtrl::GetColumnHeading(int column) const {
    auto* w = ListTree(this);
    return w && column < w->columnCount() ? ToText(w->headerItem()->text(column)) : std::string();
}

int CListCtrl::GetSelectionMark() const {
    auto* w = ListTree(this);
    if (!w || !w->currentItem()) return -1;
    return w->indexOfTopLevelItem(w->currentItem());
}

int CListCtrl::GetNextItem(int item, UINT flags) const {
    auto* w = ListTree(this);
    if (!w) return -1;
    // Starts after `item`, so -1 begins at the first row. With rows 1 and 4 selected, feeding each
    // result back in gives 1, 4 and then -1. Of the flags only LVNI_SELECTED is looked at; without
    // it the next row matches.
    for (int i = std::max(item + 1, 0); i < w->topLevelItemCount(); ++i)
        if (!(flags & LVNI_SELECTED) || w->topLevelItem(i)->isSelected()) return i;
    return -1;
}

BOOL CListCtrl::SetItemState(int item, BOOL selected) {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    if (!it) return FALSE;
    // A single-selection list keeps one selected row, as Windows does.
    if (selected && w->selectionMode() == QAbstractItemView::SingleSelection) w->clearSelection();
    it->setSelected(selected != 0);
    // Selecting a row also makes it the current one, which GetSelectionMark and LVIS_FOCUSED
    // report. Deselecting leaves the current row where it is.
    if (selected) w->setCurrentItem(it);
    return TRUE;
}

UINT CListCtrl::GetItemState(int item, UINT mask) const {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    if (!it) return 0;
    UINT state = 0;
    if (it->isSelected()) state |= LVIS_SELECTED;
    if (w->currentItem() == it) state |= LVIS_FOCUSED;
    // Only the selected and focused states are known here; other bits asked for in the mask come
    // back as 0.
    return state & mask;
}

BOOL CListCtrl::GetItemRect(int item, RECT* r) const {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    if (!it || !r) return FALSE;
    QRect q = w->visualItemRect(it);
    if (!q.isValid()) { // not laid out yet: the uniform row height below the header
        const int h = w->sizeHintForRow(0) > 0 ? w->sizeHintForRow(0) : w->fontMetrics().height() + 2;
        // Counts rows from the first visible one: row 7 with row 2 on top and a height of 20
        // starts at 100. A row above the top gets a negative position.
        q = QRect(0, (item - GetTopIndex()) * h, w->columnWidth(0), h);
    }
    // Qt measures from the viewport, which begins below the header, so the offset is added to get
    // coordinates of the tree itself. Right and bottom are then built from the width and height,
    // because QRect::right() is one less than the exclusive edge a RECT holds.
    const QPoint o = w->viewport()->mapTo(w, QPoint(0, 0));
    q.translate(o);
    *r = {q.left(), q.top(), q.left() + q.width(), q.top() + q.height()};
    return TRUE;
}

int CListCtrl::GetTopIndex() const {
    auto* w = ListTree(this);
    // The scroll bar value is taken as a row number, which holds while the tree scrolls by items
    // and not by pixels. GetItemRect and Scroll depend on the same.
    return w ? w->verticalScrollBar()->value() : 0;
}

int CListCtrl::GetCountPerPage() const {
    auto* w = ListTree(this);
    if (!w) return 0;
    // An empty list has no row to measure, so the height is estimated from the font. Scroll uses
    // the same rule, and h stays above 0 for the divisions.
    const int h = w->sizeHintForRow(0) > 0 ? w->sizeHintForRow(0) : w->fontMetrics().height() + 2;
    // Counts whole rows and reports at least 1, so that a caller paging by this number moves even
    // in a very low view.
    return std::max(1, w->viewport()->height() / h);
}

BOOL CListCtrl::Scroll(SIZE size) {
    auto* w = ListTree(this);
    if (!w) return FALSE;
    const int h = w->sizeHintForRow(0) > 0 ? w->sizeHintForRow(0) : w->fontMetrics().height() + 2;
    // The distance comes in pixels but the bar moves by rows. With rows 20 high, 50 pixels down
    // are two rows and a rest of 10, and a rest of half a row or more counts as another, which
    // makes 3.
    const int rows = size.cy / h + ((size.cy % h) * 2 >= h ? 1 : 0);
    QScrollBar* bar = w->verticalScrollBar();
    bar->setValue(bar->value() + rows);
    if (size.cx) w->horizontalScrollBar()->setValue(w->horizontalScrollBar()->value() + size.cx);
    return TRUE;
}

BOOL CListCtrl::EnsureVisible(int item) {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    if (!it) return FALSE;
    w->scrollToItem(it);
    return TRUE;
}

DWORD CListCtrl::SetView(DWORD view) {
    auto* box = WidgetAs<ListViewBox>(this);
    if (!box || view > LV_VIEW_LIST) return DWORD(-1);
    box->SetView(view);
    // Has to follow the change of view, since the view decides which of the two image lists the
    // rows take their icons from.
    ShowImages();
    return 1;
}

DWORD CListCtrl::GetView() const {
    auto* box = WidgetAs<ListViewBox>(this);
    return box ? box->View() : LV_VIEW_DETAILS;
}

CImageList* CListCtrl::SetImageList(CImageList* list, int kind) {
    auto* box = WidgetAs<ListViewBox>(this);
    if (!box) return nullptr;
    CImageList* old = GetImageList(kind);
    // Only the address is stored and the list is not copied, so it must live as long as the
    // control shows its images. ShowImages reads it again at each refresh.
    box->setProperty(kind == LVSIL_NORMAL ? "quillon_normal" : "quillon_small",
                     QVariant::fromValue(reinterpret_cast<quintptr>(list)));
    ShowImages();
    return old;
}

CImageList* CListCtrl::GetImageList(int kind) const {
    auto* box = WidgetAs<ListViewBox>(this);
    if (!box) return nullptr;
    return reinterpret_cast<CImageList*>(
        box->property(kind == LVSIL_NORMAL ? "quillon_normal" : "quillon_small").value<quintptr>());
}

// Icons of the rows from the image list of the view.
void CListCtrl::ShowImages() {
    auto* box = WidgetAs<ListViewBox>(this);
    if (!box) return;
    // The large icons belong to the icon view alone; the other views share the small list. Without
    // a list the icon size falls back to 16x16.
    CImageList* list = GetImageList(box->View() == LV_VIEW_ICON ? LVSIL_NORMAL : LVSIL_SMALL);
    const SIZE size = list ? list->GetImageSize() : SIZE{16, 16};
    box->icons->setIconSize(QSize(size.cx, size.cy));
    box->tree->setIconSize(QSize(size.cx, size.cy));
    // This calls the box's own SetView and not CListCtrl::SetView, which would come back here and
    // never end.
    if (box->View() == LV_VIEW_ICON) box->SetView(LV_VIEW_ICON); // the grid follows the icon size
    for (int i = 0; i < box->tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem* it = box->tree->topLevelItem(i);
        const QVariant image = it->data(0, kImageRole);
        const QPixmap* p =
            list && image.isValid() ? ImageListPixmap(list->GetSafeHandle(), image.toInt()) : nullptr;
        // A row without an image number, or a number the list has no picture for, gets an empty
        // icon. That also clears the old icons when the list is taken away.
        it->setIcon(0, p ? QIcon(*p) : QIcon());
    }
}

int CListCtrl::InsertItem(int index, const std::string& text, int image) {
    const int at = InsertItem(index, text);
    // Uses the row returned by the insertion, as `index` may have been clamped.
    if (at >= 0) SetItemImage(at, image);
    return at;
}

BOOL CListCtrl::SetItemImage(int item, int image) {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    if (!it) return FALSE;
    it->setData(0, kImageRole, image);
    // Refreshes the icons of the whole list and not just this row, so the cost of setting many
    // images grows with the number of rows.
    ShowImages();
    return TRUE;
}

int CListCtrl::GetItemImage(int item) const {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    // A row that never had an image answers -1. Without the validity test it would read as 0,
    // which is itself a usable image number.
    return it && it->data(0, kImageRole).isValid() ? it->data(0, kImageRole).toInt() : -1;
}

DWORD_PTR CListCtrl::GetItemData(int item) const {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    return it ? it->data(0, kDataRole).value<quintptr>() : 0;
}

BOOL CListCtrl::SetItemData(int item, DWORD_PTR data) {
    auto* w = ListTree(this);
    QTreeWidgetItem* it = w ? w->topLevelItem(item) : nullptr;
    if (!it) return FALSE;
    it->setData(0, kDataRole, QVariant::fromValue(quintptr(data)));
    return TRUE;
}

// ---- progress, slider, scroll bar, spin

namespace {

// Range and value of a slider, scroll bar or spin box, changed by the layer (no notifications).
template <class W> void SetRangeQuietly(const CWnd* c, int& quiet, int lower, int upper) {
    if (auto* w = As<W>(c)) {
        // `quiet` refers to the control's own m_quiet, which lets this free function silence
        // NotifyParent and NotifyScroll for the duration of the change.
        ++quiet;
        w->setRange(lower, upper);
        --quiet;
    }
}

// Returns the previous value, 0 when the control is not of that kind.
template <class W> int SetValueQuietly(const CWnd* c, int& quiet, int value) {
    auto* w = As<W>(c);
    if (!w) return 0;
    // Read before the change, because Qt also limits the new value to the range, and the old one
    // could not be recovered afterwards.
    const int old = w->value();
    ++quiet;
    w->setValue(value);
    --quiet;
    return old;
}

} // namespace

void CProgressCtrl::SetRange32(int lower, int upper) {
    // An upper bound below the lower one is raised to it, so 10 and 5 give the range 10 to 10.
    if (auto* w = As<QProgressBar>(this)) w->setRange(lower, std::max(lower, upper));
}

void CProgressCtrl::GetRange(int& lower, int& upper) const {
    auto* w = As<QProgressBar>(this);
    lower = w ? w->minimum() : 0;
    upper = w ? w->maximum() : 0;
}

int CProgressCtrl::SetPos(int pos) {
    auto* w = As<QProgressBar>(this);
    if (!w) return 0;
    // A progress bar that was reset holds a value one below its minimum, such as -1 for 0 to 100.
    // Callers are given the minimum instead, and GetPos does the same.
    const int old = w->value() < w->minimum() ? w->minimum() : w->value();
    // Qt ignores a progress value outside the range, so it is clamped first; 150 on a bar from 0
    // to 100 then fills it.
    w->setValue(std::clamp(pos, w->minimum(), w->maximum()));
    return old;
}

int CProgressCtrl::GetPos() const {
    auto* w = As<QProgressBar>(this);
    return w ? std::max(w->value(), w->minimum()) : 0;
}

void CSliderCtrl::SetRange(int lower, int upper, BOOL) {
    SetRangeQuietly<QSlider>(this, m_quiet, lower, upper);
}

int CSliderCtrl::GetRangeMin() const {
    auto* w = As<QSlider>(this);
    return w ? w->minimum() : 0;
}

int CSliderCtrl::GetRangeMax() const {
    auto* w = As<QSlider>(this);
    return w ? w->maximum() : 0;
}

void CSliderCtrl::SetPos(int pos) {
    SetValueQuietly<QSlider>(this, m_quiet, pos);
}

// TBM_GETPOS: the thumb's own position, also inside a notification before the value follows it.
int CSliderCtrl::GetPos() const {
    auto* w = As<QSlider>(this);
    return w ? w->sliderPosition() : 0;
}

void CSliderCtrl::SetPageSize(int size) {
    if (auto* w = As<QSlider>(this)) w->setPageStep(size);
}

int CSliderCtrl::GetPageSize() const {
    auto* w = As<QSlider>(this);
    return w ? w->pageStep() : 0;
}

void CSliderCtrl::SetLineSize(int size) {
    if (auto* w = As<QSlider>(this)) w->setSingleStep(size);
}

int CSliderCtrl::GetLineSize() const {
    auto* w = As<QSlider>(this);
    return w ? w->singleStep() : 0;
}

void CSliderCtrl::SetRangeMin(int lower, BOOL) {
    // A lower bound above the current maximum takes the maximum along: 150 on a range of 0 to 100
    // gives 150 to 150.
    SetRangeQuietly<QSlider>(this, m_quiet, lower, std::max(lower, GetRangeMax()));
}

void CSliderCtrl::SetRangeMax(int upper, BOOL) {
    // The mirror case of SetRangeMin: an upper bound below the minimum pulls the minimum down to
    // it.
    SetRangeQuietly<QSlider>(this, m_quiet, std::min(upper, GetRangeMin()), upper);
}

void CSliderCtrl::SetTicFreq(int frequency) {
    if (auto* w = WidgetAs<TrackbarWidget>(this)) {
        w->frequency = std::max(0, frequency);
        w->update();
    }
}

BOOL CSliderCtrl::SetTic(int position) {
    auto* w = WidgetAs<TrackbarWidget>(this);
    // Ticks outside the current range are refused. Accepted ones are appended as they come, and
    // Marks puts them in ascending order.
    if (!w || position < w->minimum() || position > w->maximum()) return FALSE;
    w->single.push_back(position);
    w->update();
    return TRUE;
}

void CSliderCtrl::ClearTics(BOOL) {
    if (auto* w = WidgetAs<TrackbarWidget>(this)) {
        w->single.clear();
        w->update();
    }
}

std::vector<int> CSliderCtrl::GetTics() const {
    auto* w = WidgetAs<TrackbarWidget>(this);
    std::vector<int> out;
    if (!w) return out;
    // The two end marks are left out here but counted by GetNumTics. With marks at 0, 50 and 100
    // this returns only 50, while GetNumTics answers 3.
    for (int p : w->Marks())
        if (p != w->minimum() && p != w->maximum()) out.push_back(p);
    return out;
}

int CSliderCtrl::GetNumTics() const {
    auto* w = WidgetAs<TrackbarWidget>(this);
    return w ? int(w->Marks().size()) : 0;
}

void CScrollBar::SetScrollRange(int lower, int upper, BOOL) {
    SetRangeQuietly<QScrollBar>(this, m_quiet, lower, upper);
}

void CScrollBar::GetScrollRange(int* lower, int* upper) const {
    auto* w = As<QScrollBar>(this);
    // Either pointer may be null when the caller wants just one bound.
    if (lower) *lower = w ? w->minimum() : 0;
    if (upper) *upper = w ? w->maximum() : 0;
}

int CScrollBar::SetScrollPos(int pos, BOOL) {
    return SetValueQuietly<QScrollBar>(this, m_quiet, pos);
}

int CScrollBar::GetScrollPos() const {
    auto* w = As<QScrollBar>(this);
    return w ? w->value() : 0;
}

void CScrollBar::EndTrack() {
    // Stops a drag under way without sending SB_THUMBPOSITION or SB_ENDSCROLL, and does nothing
    // when the thumb is not held.
    if (auto* w = WidgetAs<ScrollBarWidget>(this)) w->EndTrack();
}

void CSpinButtonCtrl::SetRange32(int lower, int upper) {
    auto* w = WidgetAs<UpDownWidget>(this);
    if (!w) return;
    w->lower = lower;
    w->upper = upper;
    // The range may run downwards, as the initial 100 to 0 does, while clamp needs its bounds in
    // order. The buddy's text is not rewritten here.
    w->pos = std::clamp(w->pos, std::min(lower, upper), std::max(lower, upper));
}

void CSpinButtonCtrl::GetRange32(int& lower, int& upper) const {
    auto* w = WidgetAs<UpDownWidget>(this);
    lower = w ? w->lower : 0;
    upper = w ? w->upper : 0;
}

int CSpinButtonCtrl::SetPos32(int pos) {
    auto* w = WidgetAs<UpDownWidget>(this);
    if (!w) return 0;
    const int old = w->pos;
    w->pos = std::clamp(pos, std::min(w->lower, w->upper), std::max(w->lower, w->upper));
    // The buddy must show the new position at once, because GetPos32 and Step read it back from
    // there.
    w->ShowInBuddy();
    return old;
}

int CSpinButtonCtrl::GetPos32() const {
    auto* w = WidgetAs<UpDownWidget>(this);
    if (!w) return 0;
    w->ReadBuddy(); // the user may have typed into the buddy
    return w->pos;
}

CWnd* CSpinButtonCtrl::SetBuddy(CWnd* buddy) {
    auto* w = WidgetAs<UpDownWidget>(this);
    if (!w) return nullptr;
    CWnd* old = GetBuddy();
    // The pointer is a QPointer and turns null when the buddy's widget is destroyed, after which
    // GetBuddy answers null.
    w->buddy = buddy ? buddy->GetWidget() : nullptr;
    w->AlignToBuddy();
    w->ShowInBuddy();
    return old;
}

CWnd* CSpinButtonCtrl::GetBuddy() const {
    auto* w = WidgetAs<UpDownWidget>(this);
    return w && w->buddy ? WindowOf(w->buddy) : nullptr;
}

void CSpinButtonCtrl::Step(int direction) {
    auto* w = WidgetAs<UpDownWidget>(this);
    if (!w) return;
    // A number typed into the buddy since the last step counts as the starting point, so it is
    // taken over before anything is calculated.
    w->ReadBuddy();
    const int lo = std::min(w->lower, w->upper), hi = std::max(w->lower, w->upper);
    // The up arrow moves towards the upper bound, whichever way the range runs.
    const int delta = w->upper >= w->lower ? direction : -direction;
    // The parent is asked before the position changes, and an answer other than 0 cancels the
    // step. For a range from 100 down to 0 the up arrow is announced with a delta of -1, so 40
    // would become 39.
    if (m_pParent && !m_quiet) {
        NMUPDOWN change;
        change.iPos = w->pos;
        change.iDelta = delta;
        if (SendNotify(this, &change.hdr, UDN_DELTAPOS) != 0) return;
    }
    int next = w->pos + delta;
    // On a range of 0 to 10, a step up from 10 gives 11, which becomes 0 with UDS_WRAP and stays
    // at 10 without it.
    if (next > hi) next = (m_dwStyle & UDS_WRAP) ? lo : hi;
    if (next < lo) next = (m_dwStyle & UDS_WRAP) ? hi : lo;
    w->pos = next;
    // Comes before the scroll message, since a handler that calls GetPos32 reads the buddy first
    // and would otherwise bring the old number back.
    w->ShowInBuddy();
    if (m_pParent && !m_quiet)
        m_pParent->SendMessage((m_dwStyle & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL,
                               MAKEWPARAM(SB_THUMBPOSITION, unsigned(next)),
                               reinterpret_cast<LPARAM>(m_hWnd));
}

// ---- IP address

void CIPAddressCtrl::SetAddress(DWORD a) {
    // The first field is the highest byte: 0xC0A80001 is split into 192, 168, 0 and 1.
    SetAddress(BYTE(a >> 24), BYTE(a >> 16), BYTE(a >> 8), BYTE(a));
}

void CIPAddressCtrl::SetAddress(BYTE f0, BYTE f1, BYTE f2, BYTE f3) {
    auto* w = As<IPAddressWidget>(this);
    if (!w) return;
    ++m_quiet;
    const BYTE f[4] = {f0, f1, f2, f3};
    for (int i = 0; i < 4; ++i)
        w->SetField(i, f[i]);
    --m_quiet;
}

int CIPAddressCtrl::GetAddress(DWORD& address) const {
    BYTE f[4];
    const int n = GetAddress(f[0], f[1], f[2], f[3]);
    // Each byte is widened to DWORD before the shift; as a plain int, a first field of 128 or more
    // would be shifted into the sign bit.
    address = (DWORD(f[0]) << 24) | (DWORD(f[1]) << 16) | (DWORD(f[2]) << 8) | DWORD(f[3]);
    return n;
}

int CIPAddressCtrl::GetAddress(BYTE& f0, BYTE& f1, BYTE& f2, BYTE& f3) const {
    auto* w = As<IPAddressWidget>(this);
    BYTE* f[4] = {&f0, &f1, &f2, &f3};
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int v = w ? w->Field(i) : -1;
        *f[i] = BYTE(v < 0 ? 0 : v);
        n += v >= 0;
    }
    return n;
}

void CIPAddressCtrl::ClearAddress() {
    if (auto* w = As<IPAddressWidget>(this)) {
        ++m_quiet;
        for (int i = 0; i < 4; ++i)
            w->SetField(i, -1);
        --m_quiet;
    }
}

BOOL CIPAddressCtrl::IsBlank() const {
    DWORD a = 0;
    return GetAddress(a) == 0 ? TRUE : FALSE;
}

void CIPAddressCtrl::SetWindowText(const std::string& text) {
    const QStringList parts = FromText(text).split('.');
    // Anything but four parts empties the control, so "10.0.0" or an empty text clears it.
    if (parts.size() != 4) {
        ClearAddress();
        return;
    }
    auto* w = As<IPAddressWidget>(this);
    if (!w) return;
    for (int i = 0; i < 4; ++i) {
        bool ok = false;
        const int v = parts[i].toInt(&ok);
        // Numbers are limited to a byte and parts that are no number become blank: "10..0.300"
        // sets 10, blank, 0 and 255.
        w->SetField(i, ok ? std::clamp(v, 0, 255) : -1);
    }
}

std::string CIPAddressCtrl::GetWindowText() const {
    // A control with no field filled gives an empty text. If only some are filled, the blank ones
    // are written as 0.
    if (IsBlank()) return {};
    BYTE f[4];
    GetAddress(f[0], f[1], f[2], f[3]);
    return std::to_string(f[0]) + "." + std::to_string(f[1]) + "." + std::to_string(f[2]) + "." +
           std::to_string(f[3]);
}
