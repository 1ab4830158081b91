// Paint events only, during the blocking steps of the user-interface thread.
#include "platform/blocking_step_painting.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QPointer>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include "bridge.h"
#include "platform/clock.h"
#include "platform/wnd.h"

namespace {

// User-interface thread only.
QElapsedTimer g_clock;
qint64 g_lastLoop = -1; // when the message loop last ran, on g_clock
bool g_painting = false;

// What the desktop shows of a program that takes no input: the wait cursor over its windows after
// kHeldCursorMs, and " (Not Responding)" after the main window's title after kNotRespondingMs, until
// the thread is back at its messages. Measured on the layer's tick, from the last time the thread was
// at its own messages (the painting's own pass does not count).
constexpr DWORD kHeldCursorMs = 1000;
constexpr DWORD kNotRespondingMs = 5000;
const QString kNotResponding = QStringLiteral(" (Not Responding)");
DWORD g_heldSince = 0;
bool g_waitCursor = false;
QPointer<QWidget> g_ghost; // the main window while its title says so

void EndHeldSigns() {
    if (g_waitCursor) QGuiApplication::restoreOverrideCursor();
    g_waitCursor = false;
    // The title the program gave it (the widget's own, which it may have changed meanwhile).
    if (g_ghost && g_ghost->windowHandle()) {
        g_ghost->windowHandle()->setTitle(g_ghost->windowTitle());
        g_ghost->update(); // the caption the layer draws
    }
    g_ghost = nullptr;
}

void ShowHeldSigns() {
    const DWORD held = GetTickCount() - g_heldSince;
    if (held >= kHeldCursorMs && !g_waitCursor) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        g_waitCursor = true;
    }
    if (held < kNotRespondingMs || g_ghost) return;
    CWnd* main = AfxGetMainWnd();
    QWidget* w = main && main->GetWidget() ? main->GetWidget()->window() : nullptr;
    QWindow* window = w && w->isVisible() ? w->windowHandle() : nullptr;
    if (!window) return;
    // The window system's title only: the program reads its own title as it set it.
    window->setTitle(w->windowTitle() + kNotResponding);
    w->update();
    g_ghost = w;
}

// The loop's every wake-up and sleep tells when the thread was last at its messages.
void WatchTheLoop() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    g_clock.start();
    g_heldSince = GetTickCount();
    auto atTheLoop = [] {
        g_lastLoop = g_clock.elapsed();
        if (g_painting || HeldMessages::Active()) return; // no input is taken there
        g_heldSince = GetTickCount();
        EndHeldSigns();
    };
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        QObject::connect(d, &QAbstractEventDispatcher::awake, atTheLoop);
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, atTheLoop);
    }
}

// Closes a window once the thread is back at its messages (a close asked meanwhile waits, as the
// message that asks for it would).
void CloseLater(QPointer<QWidget> w) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [w] {
            if (HeldMessages::Active())
                CloseLater(w);
            else if (w)
                w->close();
        },
        Qt::QueuedConnection);
}

// While painting: a window system's request to close a window is kept for later.
class CloseDeferral : public QObject {
  public:
    CloseDeferral() { QCoreApplication::instance()->installEventFilter(this); }
    ~CloseDeferral() override { QCoreApplication::instance()->removeEventFilter(this); }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() != QEvent::Close || !o->isWidgetType()) return false;
        e->ignore();
        CloseLater(static_cast<QWidget*>(o));
        return true;
    }
};

} // namespace

void PaintDuringBlockingStep() {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || g_painting || QThread::currentThread() != app->thread()) return;
    WatchTheLoop();
    ShowHeldSigns();
    const qint64 now = g_clock.elapsed();
    if (g_lastLoop < 0) g_lastLoop = now;
    if (now - g_lastLoop < kBlockedPaintMs) return;
    g_painting = true;
    {
        HeldMessages hold;
        CloseDeferral closes;
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    g_painting = false;
    g_lastLoop = g_clock.elapsed();
}
