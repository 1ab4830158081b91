// Mouse and key state: the cursor position and buttons as the input left them, modifier keys,
// mouse capture, and the states tests set.
#include <QCoreApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include <map>
#include <optional>

#include "bridge.h"
#include "nonclient.h"
#include "platform/input.h"

namespace {

// Answers the Windows calls for keys, cursor and capture from a few globals. An application-wide
// event filter records position and buttons from each mouse event and, while a window has the
// capture, hands widget mouse events to NonClient. Key modifiers are noted from outside through
// NoteKeyModifiers, and states set by tests override both.
Qt::KeyboardModifiers g_keyModifiers; // as of the key message being handled
Qt::MouseButtons g_buttons;           // as of the last mouse event
QPoint g_cursorPos;                   // screen position of the last mouse event or SetCursorPos
// Held with inclusive edges, as QRect has them; empty means no clipping.
std::optional<QRect> g_clip;
HWND g_capture = nullptr;
std::map<int, bool> g_testKeys;

class InputTracker : public QObject {
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject* object, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            g_cursorPos = e->globalPosition().toPoint();
            g_buttons = e->buttons();
            // The position and buttons are stored first, so code run by the captured window
            // already reads the new state. The result decides whether the widget still gets the
            // event.
            if (object->isWidgetType() && g_capture) return NonClient::CapturedMouse(e);
            return false;
        }
        default:
            return false;
        }
    }
};

Qt::KeyboardModifier ModifierOf(int vk) {
    switch (vk) {
    case VK_SHIFT:
        return Qt::ShiftModifier;
    case VK_CONTROL:
        return Qt::ControlModifier;
    case VK_MENU:
        return Qt::AltModifier;
    default:
        return Qt::NoModifier;
    }
}

Qt::MouseButton ButtonOf(int vk) {
    switch (vk) {
    case VK_LBUTTON:
        return Qt::LeftButton;
    case VK_RBUTTON:
        return Qt::RightButton;
    case VK_MBUTTON:
        return Qt::MiddleButton;
    default:
        return Qt::NoButton;
    }
}

// A test state wins over real input. A key that is neither a known modifier nor a mouse button
// reads as up. Down is 0x8000, the sign bit of a short, so callers can test for a negative value.
short State(int vk, Qt::KeyboardModifiers modifiers, Qt::MouseButtons buttons) {
    if (const auto it = g_testKeys.find(vk); it != g_testKeys.end()) return it->second ? short(0x8000) : 0;
    bool down = false;
    if (const auto m = ModifierOf(vk); m != Qt::NoModifier) down = modifiers & m;
    if (const auto b = ButtonOf(vk); b != Qt::NoButton) down = buttons & b;
    return down ? static_cast<short>(0x8000) : 0;
}

} // namespace

void InstallInputTracking() {
    static bool installed = false;
    QCoreApplication* app = QCoreApplication::instance();
    // A call made before the application exists leaves the flag unset, so a later call can still
    // install the filter.
    if (installed || !app) return;
    app->installEventFilter(new InputTracker(app));
    installed = true;
}

void NoteKeyModifiers(Qt::KeyboardModifiers modifiers) {
    g_keyModifiers = modifiers;
}

QPoint LastCursorPos() {
    return g_cursorPos;
}

short GetKeyState(int virtualKey) {
    return State(virtualKey, g_keyModifiers, g_buttons);
}

// Asks Qt for the state at this moment, where GetKeyState uses what was last recorded.
short GetAsyncKeyState(int virtualKey) {
    return State(virtualKey, QGuiApplication::queryKeyboardModifiers(), QGuiApplication::mouseButtons());
}

void SetTestKeyState(int virtualKey, std::optional<bool> down) {
    if (down)
        g_testKeys[virtualKey] = *down;
    else
        g_testKeys.erase(virtualKey);
}

BOOL SetCursorPos(int x, int y) {
    QPoint p(x, y);
    if (g_clip)
        p = QPoint(std::clamp(x, g_clip->left(), g_clip->right()),
                   std::clamp(y, g_clip->top(), g_clip->bottom()));
    // Stored here so that LastCursorPos is right at once, without waiting for a mouse event.
    g_cursorPos = p;
    QCursor::setPos(p);
    return TRUE;
}

BOOL ClipCursor(const RECT* rect) {
    // RECT excludes its right and bottom edges and QRect includes them: 0 to 100 is kept as 0 to
    // 99, and GetClipCursor adds the 1 back.
    if (rect)
        g_clip = QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1));
    else
        g_clip.reset();
    return TRUE;
}

BOOL GetClipCursor(RECT* rect) {
    if (!rect) return FALSE;
    if (g_clip)
        *rect = {g_clip->left(), g_clip->top(), g_clip->right() + 1, g_clip->bottom() + 1};
    else
        *rect = {-32768, -32768, 32767, 32767};
    return TRUE;
}

CWnd* GetCapture() {
    CWnd* w = g_capture ? CWnd::FromHandle(g_capture) : nullptr;
    // A handle that no longer maps to a window drops the capture.
    if (!w) g_capture = nullptr;
    return w;
}

BOOL ReleaseCapture() {
    CWnd* had = GetCapture();
    // Cleared before the message, so a handler that calls GetCapture finds none.
    g_capture = nullptr;
    if (had) had->SendMessage(WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

CWnd* CWnd::SetCapture() {
    CWnd* had = GetCapture();
    g_capture = m_hWnd;
    // Sent after the switch and only to a different window; taking the capture again sends
    // nothing.
    if (had && had != this) had->SendMessage(WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(m_hWnd));
    return had;
}
