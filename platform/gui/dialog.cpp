// Dialogs from templates.
#include "platform/dialog.h"

#include <QCursor>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QTimer>

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>

#include "bridge.h"
#include "fonts.h"
#include "platform/dc.h"
#include "platform/ddx.h"

namespace {

// Shared by all dialogs. DoModal calls it once per run, from inside the dialog's event loop.
std::function<void(CDialog&)> g_modalObserver;
// Names of dynamic widget properties. This one marks a window that the program itself is closing:
// EndDialog and DestroyWindow set it, closeEvent and DoModal read it.
const char* kEnding = "quillon_ending";
const char* kPopupFrame = "quillon_popup_frame";

// Rounds to the nearest whole number for non-negative input: 7 * 6 / 4 is (42 + 2) / 4 = 11. The
// product is taken in 64 bits so it cannot overflow an int, and a zero divisor gives 0.
int MulDiv(int a, int b, int c) {
    return c ? static_cast<int>((static_cast<long long>(a) * b + c / 2) / c) : 0;
}

// The class chosen here must agree with the casts in Build, which treats a Bitmap as a CStatic and
// a Spin as a CSpinButtonCtrl without checking.
std::unique_ptr<CControl> MakeControlObject(ControlKind kind) {
    switch (kind) {
    case ControlKind::Static:
    case ControlKind::Bitmap:
        return std::make_unique<CStatic>();
    case ControlKind::Button:
    case ControlKind::DefButton:
    case ControlKind::OwnerDrawButton:
    case ControlKind::CheckBox:
    case ControlKind::Radio:
    case ControlKind::GroupBox:
        return std::make_unique<CButton>();
    case ControlKind::Edit:
        return std::make_unique<CEdit>();
    case ControlKind::ComboBox:
        return std::make_unique<CComboBox>();
    case ControlKind::ListBox:
        return std::make_unique<CListBox>();
    case ControlKind::ListView:
        return std::make_unique<CListCtrl>();
    case ControlKind::Progress:
        return std::make_unique<CProgressCtrl>();
    case ControlKind::Slider:
        return std::make_unique<CSliderCtrl>();
    case ControlKind::ScrollBar:
        return std::make_unique<CScrollBar>();
    case ControlKind::Spin:
        return std::make_unique<CSpinButtonCtrl>();
    case ControlKind::IPAddress:
        return std::make_unique<CIPAddressCtrl>();
    case ControlKind::RichEdit:
        return std::make_unique<CRichEditCtrl>();
    case ControlKind::TreeView:
        return std::make_unique<CTreeCtrl>();
    case ControlKind::ComboBoxEx:
        return std::make_unique<CComboBoxEx>();
    }
    return std::make_unique<CControl>();
}

} // namespace

void DialogWidget::paintEvent(QPaintEvent* e) {
    Forwarder<QDialog>::paintEvent(e);
    if (!property(kPopupFrame).toBool()) return;
    QPainter p(this);
    p.setPen(palette().color(QPalette::Dark));
    // A one-pixel outline is drawn one pixel beyond the rectangle's size, so without the -1 the
    // right and bottom edges would fall outside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

// A close begun by EndDialog or DestroyWindow goes straight to QDialog, past the Forwarder
// handling that other closes get.
void DialogWidget::closeEvent(QCloseEvent* e) {
    if (property(kEnding).toBool()) {
        QDialog::closeEvent(e);
        return;
    }
    Forwarder<QDialog>::closeEvent(e);
}

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog() {
    if (m_hWnd) CDialog::DestroyWindow();
}

const MessageMap* CDialog::GetMessageMap() const {
    static const MessageMap map{nullptr,
                                {
                                    OnCommand<&CDialog::OnIdOk>(IDOK),
                                    OnCommand<&CDialog::OnIdCancel>(IDCANCEL),
                                }};
    return &map;
}

// Loads the controls from the variables. Build calls this once all controls exist and ignores the
// result; an override that leaves out this call must fill the controls itself.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // A failed check leaves the dialog open, with the focus on the control at fault.
    if (!UpdateData(TRUE)) return;
    EndDialog(IDOK);
}

// TRUE saves from the controls to the variables, FALSE loads them. DoDataExchange always runs to
// its end, and the failure flag alone decides the result.
BOOL CDialog::UpdateData(BOOL saveAndValidate) {
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.Failed() ? FALSE : TRUE;
}

// Ends the program with a message that tells three cases apart: no such control, a control of
// another class, or a window that is no control at all. `wanted` is a mangled type name.
void ControlLookupFailed(UINT templateId, int id, const CWnd* found, const char* wanted) {
    int status = 0;
    // The demangled name is allocated with malloc and is freed once the message is built. If
    // demangling fails, the raw name is printed.
    char* name = abi::__cxa_demangle(wanted, nullptr, nullptr, &status);
    std::string what = "no control " + std::to_string(id);
    if (const auto* c = dynamic_cast<const CControl*>(found))
        what = "control " + std::to_string(id) + " is a " + ControlKindName(c->Kind()) + ", not a " +
               (status == 0 && name ? name : wanted);
    else if (found)
        what = "control " + std::to_string(id) + " is not a " + (status == 0 && name ? name : wanted);
    std::free(name);
    std::fprintf(stderr, "dialog template %u: %s\n", templateId, what.c_str());
    // abort need not flush streams, so the message is flushed first.
    std::fflush(stderr);
    std::abort();
}

void CDialog::OnIdOk() {
    OnOK();
}
void CDialog::OnIdCancel() {
    OnCancel();
}

LRESULT CDialog::DefWindowProc(UINT message, WPARAM, LPARAM) {
    // Closing the window acts as a click on Cancel, so both take the same path through OnIdCancel.
    if (message == WM_CLOSE) SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
    return 0;
}

void CDialog::SetModalObserver(std::function<void(CDialog&)> observer) {
    g_modalObserver = std::move(observer);
}

// The fallback serves until Build has made the font. A later Build replaces that font, so the
// reference should not be kept across one.
const QFont& CDialog::GetDialogFont() const {
    static const QFont fallback;
    return m_font ? *m_font : fallback;
}

SIZE CDialog::BaseUnits() const {
    return m_base;
}

// A horizontal dialog unit is a quarter of the base width and a vertical one an eighth of the base
// height. With a base of 6 by 13, 50 units across are 75 pixels and 14 down are 23. Build must
// have set m_base first.
RECT CDialog::MapDialogRect(const RECT& d) const {
    return {MulDiv(d.left, m_base.cx, 4), MulDiv(d.top, m_base.cy, 8), MulDiv(d.right, m_base.cx, 4),
            MulDiv(d.bottom, m_base.cy, 8)};
}

BOOL CDialog::Build(CWnd* parent) {
    const DialogTemplate* t = FindDialogTemplate(m_nIDTemplate);
    // A dialog whose window still exists cannot be built again.
    if (!t || m_hWnd) return FALSE;
    m_controls.clear();
    // A dialog that closes without EndDialog therefore counts as cancelled.
    m_nResult = IDCANCEL;

    Qt::WindowFlags flags = Qt::Dialog;
    // WS_CAPTION consists of two bits, one of them WS_BORDER, so the whole mask is compared; a
    // border alone is no caption.
    if ((t->style & WS_CAPTION) != WS_CAPTION)
        flags |= Qt::FramelessWindowHint;
    else
        flags |= CaptionFlags(t->style);
    // A child dialog lies in its parent's client area, as a control does.
    const bool child = (t->style & WS_CHILD) && parent && parent->GetClientWidget();
    auto* w = new DialogWidget(child    ? parent->GetClientWidget()
                               : parent ? parent->GetWidget()
                                        : nullptr,
                               flags);
    // The widget was constructed with dialog flags, which would make it a separate window even
    // with a parent.
    if (child) w->setWindowFlags(Qt::Widget);
    if ((t->style & WS_CAPTION) != WS_CAPTION && (t->style & (DS_MODALFRAME | WS_BORDER))) {
        // A popup without a caption still shows its frame.
        w->setProperty(kPopupFrame, true);
    }
    m_font = std::make_unique<QFont>(DialogFont(t->fontFace, t->fontPoints));
    w->setFont(*m_font);
    const QFontMetrics fm(*m_font);
    const int avg = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // Half of the width per letter pair, rounded up: 52 letters of 338 pixels give 338 / 26 = 13
    // and (13 + 1) / 2 = 7. Every MapDialogRect below depends on this.
    m_base = {(avg / 26 + 1) / 2, fm.height()};
    Attach(w, child ? parent : nullptr, 0, t->style, true);
    m_pParent = parent;
    w->setWindowTitle(QString::fromLocal8Bit(t->caption.c_str()));
    const RECT client = MapDialogRect({0, 0, t->width, t->height});
    w->resize(client.right, client.bottom);
    if (!(t->style & WS_THICKFRAME) && !child) w->setFixedSize(client.right, client.bottom);

    int radioGroup = 0;
    for (const auto& c : t->controls) {
        // Any control with WS_GROUP starts a new number, not just a radio button. Radio buttons
        // starting at one, following it, and starting another group get 1, 1 and 2, the same
        // borders DDX_Radio uses.
        if (c.style & WS_GROUP) ++radioGroup;
        auto control = MakeControlObject(c.kind);
        RECT r = MapDialogRect(c.rect);
        if (c.kind == ControlKind::ComboBox || c.kind == ControlKind::ComboBoxEx)
            r.bottom = r.top + fm.height() + 8; // the closed drop-down list
        // A bitmap's caption is its resource number, so it is not passed on as text.
        control->CreateControl(c.kind, c.kind == ControlKind::Bitmap ? "" : c.caption, c.style, r, this,
                               c.id);
        control->m_dwStyle = c.style | WS_CHILD;
        if (c.kind == ControlKind::Radio) control->GetWidget()->setProperty("radio_group", radioGroup);
        if (c.kind == ControlKind::Bitmap) {
            CBitmap bitmap;
            if (bitmap.LoadBitmap(static_cast<UINT>(std::atoi(c.caption.c_str())))) {
                static_cast<CStatic*>(control.get())->SetBitmap(&bitmap);
                // The bitmap's own size replaces the one in the template.
                control->GetWidget()->resize(bitmap.GetSize().cx, bitmap.GetSize().cy);
            }
        }
        // The buddy is the control created just before, so this must run before the spin control
        // itself is added to m_controls.
        if (c.kind == ControlKind::Spin && (c.style & UDS_AUTOBUDDY) && !m_controls.empty())
            static_cast<CSpinButtonCtrl*>(control.get())->SetBuddy(m_controls.back().get());
        m_controls.push_back(std::move(control));
    }

    if (child) {
        w->move(0, 0);
    } else if (t->style & DS_CENTERMOUSE) {
        const QPoint m = QCursor::pos();
        w->move(m.x() - client.right / 2, m.y() - client.bottom / 2);
    } else {
        CenterWindow();
    }
    // Sent only now, when controls, size and position are in place. A handler may already call
    // EndDialog here; DoModal allows for that.
    SendMessage(WM_INITDIALOG);
    OnInitDialog();
    return TRUE;
}

INT_PTR CDialog::DoModal() {
    // Set before Build because OnInitDialog may call EndDialog, which acts differently for a modal
    // dialog.
    m_bModal = true;
    if (!Build(m_pParentWnd)) {
        m_bModal = false;
        return -1;
    }
    auto* w = static_cast<DialogWidget*>(GetWidget());
    // If EndDialog was already called during Build, exec would open the dialog and wait for an end
    // that has passed.
    if (w && !w->property(kEnding).toBool()) {
        if (g_modalObserver)
            QTimer::singleShot(0, w, [this] {
                if (auto observer = g_modalObserver) observer(*this); // a copy: it may replace itself
            });
        w->exec();
    }
    // The value comes from EndDialog through m_nResult; what exec returns is not used.
    const int result = m_nResult;
    DestroyWindow();
    m_bModal = false;
    return result;
}

// Modeless: returns at once. EndDialog only hides such a dialog, and the window lives on until
// DestroyWindow.
BOOL CDialog::Create(UINT templateId, CWnd* parent) {
    m_nIDTemplate = templateId;
    m_pParentWnd = parent;
    m_bModal = false;
    if (!Build(parent)) return FALSE;
    if ((m_dwStyle & WS_VISIBLE) && GetWidget()) GetWidget()->show();
    return TRUE;
}

void CDialog::EndDialog(int result) {
    m_nResult = result;
    auto* w = qobject_cast<QDialog*>(GetWidget());
    if (!w) return;
    if (m_bModal) {
        // Marked before done, so that a close event it causes is not handled as a request by the
        // user.
        w->setProperty(kEnding, true);
        w->done(result);
    } else {
        w->hide();
    }
}

BOOL CDialog::DestroyWindow() {
    if (auto* w = qobject_cast<QDialog*>(GetWidget())) w->setProperty(kEnding, true);
    return CWnd::DestroyWindow();
}

void CDialog::SetDlgItemText(int id, const std::string& text) {
    if (CWnd* c = GetDlgItem(id)) c->SetWindowText(text);
}

std::string CDialog::GetDlgItemText(int id) const {
    const CWnd* c = GetDlgItem(id);
    return c ? c->GetWindowText() : std::string();
}

void CDialog::SetDlgItemInt(int id, int value, BOOL isSigned) {
    // Unsigned output reinterprets the bits, so -1 is shown as 4294967295.
    SetDlgItemText(id, isSigned ? std::to_string(value) : std::to_string(static_cast<unsigned>(value)));
}

int CDialog::GetDlgItemInt(int id, BOOL* ok, BOOL) const {
    const std::string text = GetDlgItemText(id);
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The whole text must be a number: "12px" gives 0 with ok set to FALSE, which is how a caller
    // tells it from a real 0. Empty text needs its own test, as strtol stops at its terminator
    // too.
    const bool good = !text.empty() && end && *end == '\0';
    if (ok) *ok = good ? TRUE : FALSE;
    return good ? static_cast<int>(v) : 0;
}

void CDialog::CheckDlgButton(int id, int state) {
    if (auto* b = FindControl<CButton>(id)) b->SetCheck(state);
}

UINT CDialog::IsDlgButtonChecked(int id) const {
    const auto* b = FindControl<CButton>(id);
    // A missing button reads the same as an unchecked one.
    return b ? static_cast<UINT>(b->GetCheck()) : 0;
}

// Covers the ids from first to last inclusive and passes over those that are not radio buttons. A
// `checked` outside the range clears them all.
void CDialog::CheckRadioButton(int first, int last, int checked) {
    for (int id = first; id <= last; ++id)
        if (auto* b = FindControl<CButton>(id); b && b->Kind() == ControlKind::Radio)
            b->SetCheck(id == checked ? BST_CHECKED : BST_UNCHECKED);
}

int CDialog::GetCheckedRadioButton(int first, int last) const {
    for (int id = first; id <= last; ++id)
        if (auto* b = FindControl<CButton>(id); b && b->Kind() == ControlKind::Radio && b->GetCheck())
            return id;
    return 0;
}

void CDialog::EnableDlgItem(int id, BOOL enable) {
    if (CWnd* c = GetDlgItem(id)) c->EnableWindow(enable);
}

void CDialog::ShowDlgItem(int id, int command) {
    if (CWnd* c = GetDlgItem(id)) c->ShowWindow(command);
}
