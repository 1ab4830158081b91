// Key messages offered to PreTranslateMessage before their window gets them.
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QWidget>

#include <algorithm>
#include <memory>
#include <vector>

#include "bridge.h"

namespace {

// The window of the layer at or above a widget, within the widget's own top-level window.
CWnd* WindowAt(QWidget* w) {
    for (; w; w = w->parentWidget()) {
        if (CWnd* wnd = WindowOf(w)) return wnd;
        if (w->isWindow()) break;
    }
    return nullptr;
}

// PreTranslateMessage of msg.hwnd, then of each window above it up to its top-level window; true
// when one of them consumed the message.
bool WalkPreTranslate(MSG& msg) {
    for (HWND h = msg.hwnd; h;) {
        CWnd* wnd = CWnd::FromHandle(h);
        if (!wnd) return false;
        if (wnd->PreTranslateMessage(&msg)) return true;
        wnd = CWnd::FromHandle(h); // the call may have destroyed it
        QWidget* w = wnd ? wnd->GetWidget() : nullptr;
        if (!w || w->isWindow()) return false;
        CWnd* above = WindowAt(w->parentWidget());
        h = above ? above->GetSafeHwnd() : nullptr;
    }
    return false;
}

class KeyPreTranslation : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        const bool down = event->type() == QEvent::KeyPress;
        if (!down && event->type() != QEvent::KeyRelease) return false;
        if (std::find(m_passing.begin(), m_passing.end(), event) != m_passing.end()) return false;
        auto* key = static_cast<QKeyEvent*>(event);
        NoteKeyModifiers(key->modifiers());
        CWnd* target = object->isWidgetType() ? WindowAt(static_cast<QWidget*>(object)) : nullptr;
        const UINT vk = VirtualKeyOf(key->key());
        if (!target || !vk) return false;
        const bool sys = (key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier);
        MSG msg;
        msg.hwnd = target->GetSafeHwnd();
        msg.message = sys ? (down ? WM_SYSKEYDOWN : WM_SYSKEYUP) : (down ? WM_KEYDOWN : WM_KEYUP);
        msg.wParam = vk;
        const QPointer<QObject> receiver(object);
        event->accept(); // either way Qt offers it to no further widget
        if (WalkPreTranslate(msg) || !receiver) return true;
        // The key goes on to its widget, and from there to the widgets above it, as a copy that this
        // filter lets pass: no window is offered one key twice.
        const std::unique_ptr<QEvent> copy(event->clone());
        m_passing.push_back(copy.get());
        QCoreApplication::sendEvent(receiver, copy.get());
        std::erase(m_passing, copy.get());
        return true;
    }

  private:
    std::vector<const QEvent*> m_passing; // copies being delivered (nested while a key opens a dialog)
};

} // namespace

void InstallKeyPreTranslation() {
    static bool installed = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (installed || !app) return;
    app->installEventFilter(new KeyPreTranslation(app));
    installed = true;
}
