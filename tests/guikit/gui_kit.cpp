/*
 * Lets tests act on dialogs and controls through the Qt widgets beneath them, then inspect the
 * outcome as images, pixels or event counts. Control helpers resolve an id through the parent and
 * report a missing control as a test failure. RunModal and DialogAnswers each install a callback
 * in the dialog layer, the first to run a script inside a modal loop, the second to answer
 * prompts. Both reset the callback to null rather than restoring an earlier one, so keep one
 * DialogAnswers alive at a time.
 */
#include "guikit/gui_kit.h"

#include "platform/menu.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdlib>

#include "platform/controls.h"

namespace guikit {

bool AddMenuText(const std::string& text, std::string* error) {
    std::vector<MenuTemplate> menus;
    std::vector<AcceleratorTemplate> accelerators;
    // Returning before the add means text that fails to parse leaves the resources unchanged.
    if (!ParseMenuTemplates(text, &menus, &accelerators, error)) return false;
    AddMenuTemplates(menus, accelerators);
    return true;
}

int RunTests(int argc, char** argv) {
    // The 0 keeps a platform already set in the environment. It has to precede the QApplication,
    // which picks its platform plugin on construction.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

void ProcessEvents(int ms) {
    QElapsedTimer t;
    t.start();
    // The test comes last, so the default of 0 ms still makes one full pass.
    do {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Objects released with deleteLater() are destroyed here explicitly, since processEvents()
        // alone can leave them waiting for an outer event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } while (t.elapsed() < ms);
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    // Asked again so that a condition met during the last pass counts even when time has run out.
    // After a success `done` has therefore run twice in a row and should have no side effects.
    return done();
}

namespace {

// A missing control is a non-fatal failure and yields null, which qobject_cast in the callers
// passes through, so the test carries on.
QWidget* ControlWidget(CWnd* parent, int id) {
    CWnd* c = parent ? parent->GetDlgItem(id) : nullptr;
    EXPECT_NE(c, nullptr) << "no control " << id;
    return c ? c->GetWidget() : nullptr;
}

} // namespace

void Click(CWnd* parent, int id) {
    if (auto* b = qobject_cast<QAbstractButton*>(ControlWidget(parent, id))) b->click();
}

void TypeText(CWnd* parent, int id, const std::string& text) {
    CWnd* c = parent ? parent->GetDlgItem(id) : nullptr;
    // A fatal assertion leaves only this function; the calling test continues unless it checks for
    // the failure itself.
    ASSERT_NE(c, nullptr) << "no control " << id;
    if (auto* e = qobject_cast<QLineEdit*>(c->GetWidget())) {
        e->setText(QString::fromStdString(text));
        // setText() emits textChanged but not textEdited, which Qt reserves for user edits, so it
        // is emitted by hand.
        emit e->textEdited(e->text());
        return;
    }
    c->SetWindowText(text); // address fields and the rest take the text as it is
}

void PickRow(CWnd* parent, int id, int row) {
    QWidget* w = ControlWidget(parent, id);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        combo->setCurrentIndex(row);
        // Qt emits activated only for a user's choice, so a programmatic change needs it sent
        // here. It goes out even if `row` was already current.
        emit combo->activated(row);
    } else if (auto* list = qobject_cast<QListWidget*>(w)) {
        list->setCurrentRow(row);
    } else {
        // Also reached with a null widget, so a missing control records two failures.
        ADD_FAILURE() << "control " << id << " has no rows";
    }
}

void SendKey(QWidget* widget, bool down, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QKeyEvent e(down ? QEvent::KeyPress : QEvent::KeyRelease, key, modifiers);
    QCoreApplication::sendEvent(widget, &e);
}

void PostClick(QWidget* w) {
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        // The held buttons describe the state after the event: left is down for the press, none
        // for the release.
        const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton;
        // postEvent() takes ownership of the event, which is why it is on the heap and not deleted
        // here.
        QCoreApplication::postEvent(
            w, new QMouseEvent(type, at, w->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier));
    }
}

void PressKey(QWidget* widget, Qt::Key key, Qt::KeyboardModifiers modifiers) {
    SendKey(widget, true, key, modifiers);
    SendKey(widget, false, key, modifiers);
}

KeyPressCounter::KeyPressCounter(QWidget* widget) : m_widget(widget) {
    if (widget) widget->installEventFilter(this);
}

// The QPointer turns null if the widget dies first, so the counter may outlive it.
KeyPressCounter::~KeyPressCounter() {
    if (m_widget) m_widget->removeEventFilter(this);
}

bool KeyPressCounter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == QEvent::KeyPress) ++count;
    // Returning false passes the event on, so counting does not change what the widget does.
    return false;
}

EventCounter::EventCounter(QWidget* widget, QEvent::Type type) : m_widget(widget), m_type(type) {
    if (widget) widget->installEventFilter(this);
}

EventCounter::~EventCounter() {
    if (m_widget) m_widget->removeEventFilter(this);
}

bool EventCounter::eventFilter(QObject*, QEvent* event) {
    if (event->type() == m_type) ++count;
    return false;
}

INT_PTR RunModal(CDialog& dialog, const std::function<void(CDialog&)>& script, bool* leftOpen) {
    bool open = false;
    CDialog::SetModalObserver([&](CDialog& d) {
        CDialog::SetModalObserver(nullptr); // dialogs the script opens run on their own
        script(d);
        // Ending a dialog that is still up lets DoModal() return instead of blocking the test.
        if (d.GetSafeHwnd() && d.IsWindowVisible()) {
            open = true;
            d.EndDialog(IDCANCEL);
        }
    });
    const INT_PTR result = dialog.DoModal();
    // The lambda refers to locals of this call, so it must go even when DoModal() returned without
    // running it.
    CDialog::SetModalObserver(nullptr);
    if (leftOpen) *leftOpen = open;
    return result;
}

DialogAnswers::DialogAnswers() {
    SetUserDialogAnswerer([this](const UserDialogRequest& request) {
        // Recorded before an answer is chosen, so Asked() includes the requests that found the
        // queue empty.
        m_asked.push_back(request);
        if (m_queue.empty()) {
            ++m_unanswered;
            // The mask drops icon bits: MB_OK | MB_ICONWARNING is 0x30, and 0x30 & 0x0F leaves 0,
            // which is MB_OK.
            UserDialogAnswer a;
            if (request.kind == UserDialogRequest::PopupMenu)
                a.result = 0; // nothing chosen
            else if (request.kind == UserDialogRequest::MessageBox && (request.flags & MB_TYPEMASK) == MB_OK)
                a.result = IDOK;
            else
                a.result = IDCANCEL;
            return a;
        }
        // All kinds of request share one queue, so answers must be pushed in the order the prompts
        // will appear.
        UserDialogAnswer a = m_queue.front();
        m_queue.erase(m_queue.begin());
        return a;
    });
}

DialogAnswers::~DialogAnswers() {
    SetUserDialogAnswerer(nullptr);
}

void DialogAnswers::Push(int result) {
    UserDialogAnswer a;
    a.result = result;
    m_queue.push_back(a);
}

void DialogAnswers::Push(const UserDialogAnswer& answer) {
    m_queue.push_back(answer);
}

QImage Grab(CWnd* wnd) {
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w) return {};
    // Pending layout and paint work runs first, so the image shows the current state.
    ProcessEvents();
    return w->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

std::string SaveScreenshot(CWnd* wnd, const std::string& name) {
    QDir().mkpath(QUILLON_SCREENSHOT_DIR);
    const std::string path = std::string(QUILLON_SCREENSHOT_DIR) + "/" + name + ".png";
    const QImage image = Grab(wnd);
    return !image.isNull() && image.save(QString::fromStdString(path)) ? path : std::string();
}

COLORREF PixelAt(const QImage& image, int x, int y) {
    const QRgb p = image.pixel(x, y);
    // QRgb holds red in the high colour byte and COLORREF in the low one: 0xFFFF0000 becomes
    // 0x000000FF.
    return RGB(qRed(p), qGreen(p), qBlue(p));
}

// QSlider's own initStyleOption() is protected, so the option is filled by hand from public
// getters.
QRect SliderHandle(QSlider* slider) {
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.orientation = slider->orientation();
    opt.minimum = slider->minimum();
    opt.maximum = slider->maximum();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    // QSlider draws a horizontal slider upside down when inverted, a vertical one when not.
    opt.upsideDown = slider->orientation() == Qt::Horizontal ? slider->invertedAppearance()
                                                             : !slider->invertedAppearance();
    opt.rect = slider->rect();
    return slider->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider);
}

QRect ScrollBarPart(QScrollBar* bar, QStyle::SubControl part) {
    QStyleOptionSlider opt;
    opt.initFrom(bar);
    opt.orientation = bar->orientation();
    opt.minimum = bar->minimum();
    opt.maximum = bar->maximum();
    opt.sliderPosition = bar->sliderPosition();
    opt.sliderValue = bar->value();
    opt.singleStep = bar->singleStep();
    // The page step sets the thumb's length, usually pageStep / (range + pageStep): 25 over a
    // range of 100 gives a fifth of the groove.
    opt.pageStep = bar->pageStep();
    opt.rect = bar->rect();
    return bar->style()->subControlRect(QStyle::CC_ScrollBar, &opt, part, bar);
}

} // namespace guikit
