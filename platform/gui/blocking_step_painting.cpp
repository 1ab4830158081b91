// Paint events only, during the blocking steps of the user-interface thread.
#include "platform/blocking_step_painting.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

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
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
    g_painting = false;
    g_lastLoop = g_clock.elapsed();
}
