// Paint events only, during the blocking steps of the user-interface thread.
#include "platform/blocking_step_painting.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QWidget>

#include "bridge.h"

namespace {

// User-interface thread only.
QElapsedTimer g_clock;
qint64 g_lastLoop = -1; // when the message loop last ran, on g_clock
bool g_painting = false;

// The loop's every wake-up and sleep tells when the thread was last at its messages.
void WatchTheLoop() {
    static bool watching = false;
    if (watching) return;
    watching = true;
    g_clock.start();
    if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance()) {
        QObject::connect(d, &QAbstractEventDispatcher::awake, [] { g_lastLoop = g_clock.elapsed(); });
        QObject::connect(d, &QAbstractEventDispatcher::aboutToBlock, [] { g_lastLoop = g_clock.elapsed(); });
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
