// WM_ACTIVATEAPP from the window system's activation: when a window of the program gets the focus after
// another program's (wParam TRUE), and when another program's window takes it (FALSE), every top-level
// window of the program is told, as the desktop tells a program.
#include <QApplication>
#include <QPointer>
#include <QWidget>

#include <vector>

#include "bridge.h"
#include "platform/wnd.h"

namespace {

class AppActivation : public QObject {
  public:
    explicit AppActivation(QGuiApplication* app)
        : QObject(app), m_active(app->applicationState() == Qt::ApplicationActive) {
        connect(app, &QGuiApplication::applicationStateChanged, this, &AppActivation::Changed);
    }

  private:
    void Changed(Qt::ApplicationState state) {
        const bool active = state == Qt::ApplicationActive;
        if (active == m_active) return;
        m_active = active;
        Tell(active);
    }
    // The program's own messages wait while it is held (a blocking step painting): told afterwards.
    void Tell(bool active) {
        if (HeldMessages::Active()) {
            QMetaObject::invokeMethod(
                this, [this, active] { Tell(active); }, Qt::QueuedConnection);
            return;
        }
        if (active != m_active) return; // changed again meanwhile: the later change tells
        std::vector<QPointer<QWidget>> windows;
        for (QWidget* w : QApplication::topLevelWidgets())
            windows.emplace_back(w);
        for (const QPointer<QWidget>& w : windows)
            if (CWnd* wnd = w ? CWnd::FromWidget(w) : nullptr)
                wnd->SendMessage(WM_ACTIVATEAPP, active ? TRUE : FALSE, 0);
    }

    bool m_active;
};

} // namespace

void InstallAppActivation() {
    static bool installed = false;
    auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (installed || !app) return;
    new AppActivation(app);
    installed = true;
}
