// Widgets that turn Qt events into the messages of their window.
#pragma once

#include <QAction>
#include <QCloseEvent>
#include <QDialog>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWidget>

#include "platform/menu.h"
#include "platform/wnd.h"

// The window a widget stands for, or null.
CWnd* WindowOf(const QObject* widget);
// Windows virtual-key code of a Qt key (letters, digits, function and editing keys).
UINT VirtualKeyOf(int qtKey);
// Dispatches through the window's map; false when no entry handles the message.
bool DispatchMapped(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result = nullptr);

// WM_COMMAND through OnCmdMsg: the enable query for menu and accelerator commands, then the command.
bool RouteCommand(CWnd* wnd, WPARAM wParam, LPARAM lParam);
// The window manager's caption buttons of a top-level window with a caption: close, and the
// minimise and maximise buttons only with WS_MINIMIZEBOX and WS_MAXIMIZEBOX.
Qt::WindowFlags CaptionFlags(DWORD style);
// Undoes Qt's toggle of a checkable menu item that was chosen.
void KeepCheck(QAction* chosen);
// The enable query of each item of a popup about to show (after its WM_INITMENUPOPUP).
void UpdateMenuItems(CWnd* owner, CMenu* popup);
// The window DC's image, null when the window has none; kept at the client size.
const QImage* BackingOf(const CWnd* wnd);
void ResizeBacking(CWnd* wnd);
// What CWindowDC drew over the whole window, null when nothing.
const QImage* NcBackingOf(const CWnd* wnd);
// True while a paint handler of the window runs: a paint request then would repaint the window
// without end, so it is dropped (and traced, once per window).
bool DropsPaintRequest(CWnd* wnd);
// Paints a window and its children on the screen now, without running other messages.
void ShowOnScreenNow(QWidget* w);
// Waits until the window system shows a window just shown (its messages held meanwhile).
void WaitExposed(QWidget* w);
// While one exists, posted messages wait and timer ticks are dropped (Windows merges them anyway).
class HeldMessages {
  public:
    HeldMessages();
    ~HeldMessages();
    HeldMessages(const HeldMessages&) = delete;
    HeldMessages& operator=(const HeldMessages&) = delete;
    static bool Active();
};

// Offers every key event to PreTranslateMessage of its window and the windows above it, once per key
// (installed on the application object the first time a window is made).
void InstallKeyPreTranslation();
// Tracks the cursor position and buttons of every mouse event and sends mouse input to the capture.
void InstallInputTracking();
// Sends WM_ACTIVATEAPP to the program's top-level windows when the program becomes or stops being active.
void InstallAppActivation();
void NoteKeyModifiers(Qt::KeyboardModifiers modifiers);
QPoint LastCursorPos();
// The widget whose cursor SetCursor changes: the one under the mouse.
void NoteCursorWidget(QWidget* widget);
// The move (edge 0) or sizing loop (edge WMSZ_*) from a screen point (0: the cursor position).
void RunSizeMoveLoop(CWnd* wnd, UINT edge, LPARAM from);

class WindowBridge {
  public:
    static bool Paint(QWidget* w);
    static bool Mouse(QWidget* w, QMouseEvent* e, bool press, bool dbl);
    static bool MouseMove(QWidget* w, QMouseEvent* e);
    static bool Key(QWidget* w, QKeyEvent* e, bool down);
    static void Resized(QWidget* w);
    static void Moved(QWidget* w);
    static void Close(QWidget* w);
};

template <class Base> class Forwarder : public Base {
  public:
    using Base::Base;

  protected:
    void paintEvent(QPaintEvent* e) override {
        if (!WindowBridge::Paint(this)) Base::paintEvent(e);
    }
    void mousePressEvent(QMouseEvent* e) override {
        if (!WindowBridge::Mouse(this, e, true, false)) Base::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent* e) override {
        if (!WindowBridge::Mouse(this, e, false, false)) Base::mouseReleaseEvent(e);
    }
    void mouseDoubleClickEvent(QMouseEvent* e) override {
        if (!WindowBridge::Mouse(this, e, true, true)) Base::mouseDoubleClickEvent(e);
    }
    void mouseMoveEvent(QMouseEvent* e) override {
        if (!WindowBridge::MouseMove(this, e)) Base::mouseMoveEvent(e);
    }
    void keyPressEvent(QKeyEvent* e) override {
        if (!WindowBridge::Key(this, e, true)) Base::keyPressEvent(e);
    }
    void keyReleaseEvent(QKeyEvent* e) override {
        if (!WindowBridge::Key(this, e, false)) Base::keyReleaseEvent(e);
    }
    void resizeEvent(QResizeEvent* e) override {
        Base::resizeEvent(e);
        WindowBridge::Resized(this);
    }
    void moveEvent(QMoveEvent* e) override {
        Base::moveEvent(e);
        WindowBridge::Moved(this);
    }
    void closeEvent(QCloseEvent* e) override {
        e->ignore(); // the window decides: WM_CLOSE destroys it, or a dialog cancels
        WindowBridge::Close(this);
    }
};

using WindowWidget = Forwarder<QWidget>;

class DialogWidget : public Forwarder<QDialog> {
  public:
    using Forwarder<QDialog>::Forwarder;
    void reject() override; // Escape: the dialog's IDCANCEL command

  protected:
    void keyPressEvent(QKeyEvent* e) override; // Enter: the default button, else IDOK
    void closeEvent(QCloseEvent* e) override;  // accepted only while the dialog ends
    void paintEvent(QPaintEvent* e) override;  // and the frame of a popup without a caption
};
