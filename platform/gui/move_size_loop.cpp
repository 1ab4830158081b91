// The modal move and sizing loops.
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTimer>
#include <QWidget>

#include "bridge.h"
#include "nonclient.h"
#include "platform/input.h"
#include "platform/size_move_loop.h"
#include "platform/user_dialogs.h"
#include "wnd_impl.h"

namespace {

// Runs a nested event loop while a window is moved or resized, with an application-wide event
// filter turning mouse moves into new window rectangles. Each rectangle is offered to the window
// through WM_MOVING or WM_SIZING, whose handler may alter it, and is then applied. A registered
// observer can drive the loop in place of the mouse, and the loop ends when it returns. Handlers
// may destroy the window at any step, so it is held by handle and looked up again after messages.
std::function<void(CWnd&)> g_observer;
// Set by Run and cleared by End on each way out after that; RunSizeMoveLoop reads it to refuse a
// nested loop.
bool g_inLoop = false;

} // namespace

void SetSizeMoveLoopObserver(std::function<void(CWnd&)> observer) {
    g_observer = std::move(observer);
}

bool InSizeMoveLoop() {
    return g_inLoop;
}

// edge: 0 for a move, else the WMSZ_ code of the edge or corner being dragged.
class SizeMoveLoop : public QObject {
  public:
    SizeMoveLoop(CWnd* wnd, UINT edge, LPARAM from) : m_hWnd(wnd->GetSafeHwnd()), m_edge(edge) {
        wnd->GetWindowRect(&m_start);
        const QPoint p = LastCursorPos();
        m_from = from ? POINT{GET_X_LPARAM(from), GET_Y_LPARAM(from)} : POINT{p.x(), p.y()};
    }

    void Run() {
        CWnd* wnd = CWnd::FromHandle(m_hWnd);
        const bool scripted = g_observer != nullptr;
        if (!scripted &&
            (UserDialogAnswererInstalled() || !(QGuiApplication::mouseButtons() & Qt::LeftButton)))
            return; // nothing would end the loop
        g_inLoop = true;
        wnd->SendMessage(WM_ENTERSIZEMOVE);
        if (!IsWindow(m_hWnd)) return End();
        SetCursor(LoadCursor(nullptr, CursorOfEdge()));
        QCoreApplication::instance()->installEventFilter(this);
        // The timer fires only once m_loop is running, so the observer acts inside the loop.
        // Finish follows even if the window is gone, since nothing else need end a scripted loop.
        if (scripted)
            QTimer::singleShot(0, &m_loop, [this] {
                if (CWnd* w = CWnd::FromHandle(m_hWnd); w && g_observer) g_observer(*w);
                Finish();
            });
        m_loop.exec();
        QCoreApplication::instance()->removeEventFilter(this);
        // Sent before End, so InSizeMoveLoop is still true in this handler.
        if (IsWindow(m_hWnd)) CWnd::FromHandle(m_hWnd)->SendMessage(WM_EXITSIZEMOVE);
        End();
    }

  protected:
    bool eventFilter(QObject*, QEvent* event) override {
        switch (event->type()) {
        case QEvent::MouseMove: {
            auto* e = static_cast<QMouseEvent*>(event);
            // A move without the left button means its release went unseen, so the drag ends here.
            if (!(e->buttons() & Qt::LeftButton)) {
                Finish();
                return true;
            }
            Step(e->globalPosition().toPoint());
            return true;
        }
        case QEvent::MouseButtonRelease:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) Finish();
            return true;
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            return true;
        case QEvent::KeyPress:
            if (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
                // Escape puts the window back at its starting rectangle before the loop ends.
                Apply(m_start);
                Finish();
            }
            return true;
        default:
            return false;
        }
    }

  private:
    UINT CursorOfEdge() const {
        switch (m_edge) {
        case 0:
            return IDC_SIZEALL;
        case WMSZ_LEFT:
        case WMSZ_RIGHT:
            return IDC_SIZEWE;
        case WMSZ_TOP:
        case WMSZ_BOTTOM:
            return IDC_SIZENS;
        case WMSZ_TOPLEFT:
        case WMSZ_BOTTOMRIGHT:
            return IDC_SIZENWSE;
        default:
            return IDC_SIZENESW;
        }
    }

    void Step(QPoint to) {
        if (m_done || m_last == to) return;
        m_last = to;
        const int dx = to.x() - m_from.x, dy = to.y() - m_from.y;
        // Each step starts from the original rectangle, so a handler's adjustments do not add up.
        // With a start of {50,50,250,200} and the pointer going from (100,100) to (130,90), a move
        // gives {80,40,280,190} and the bottom right corner gives {50,50,280,190}.
        RECT r = m_start;
        if (m_edge == 0) {
            r = {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
        } else {
            if (m_edge == WMSZ_LEFT || m_edge == WMSZ_TOPLEFT || m_edge == WMSZ_BOTTOMLEFT) r.left += dx;
            if (m_edge == WMSZ_RIGHT || m_edge == WMSZ_TOPRIGHT || m_edge == WMSZ_BOTTOMRIGHT) r.right += dx;
            if (m_edge == WMSZ_TOP || m_edge == WMSZ_TOPLEFT || m_edge == WMSZ_TOPRIGHT) r.top += dy;
            if (m_edge == WMSZ_BOTTOM || m_edge == WMSZ_BOTTOMLEFT || m_edge == WMSZ_BOTTOMRIGHT)
                r.bottom += dy;
        }
        CWnd* wnd = CWnd::FromHandle(m_hWnd);
        if (!wnd) return Finish();
        wnd->SendMessage(m_edge ? WM_SIZING : WM_MOVING, m_edge, reinterpret_cast<LPARAM>(&r));
        if (!IsWindow(m_hWnd)) return Finish();
        Apply(r);
    }

    // Places the window at a screen rectangle; the bridge sends WM_MOVE and WM_SIZE.
    void Apply(RECT r) {
        CWnd* wnd = CWnd::FromHandle(m_hWnd);
        if (!wnd) return;
        // A child window is placed in its parent's client coordinates, while the drag works in
        // screen coordinates.
        if ((wnd->GetStyle() & WS_CHILD) && wnd->GetParent()) wnd->GetParent()->ScreenToClient(&r);
        // An edge dragged past the opposite one gives zero size, not a negative one: left 300 with
        // right 250 becomes right 300.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        wnd->MoveWindow(r, TRUE);
        if (QWidget* w = IsWindow(m_hWnd) ? wnd->GetWidget() : nullptr; w && w->isWindow())
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents); // the platform's move
    }

    void Finish() {
        // Events can still arrive before exec returns; the flag makes Step ignore them.
        m_done = true;
        m_loop.quit();
    }

    void End() { g_inLoop = false; }

    HWND m_hWnd;
    UINT m_edge;
    RECT m_start;
    POINT m_from;
    // Far from real cursor positions, so the first Step is not taken for a repeat.
    QPoint m_last{-100000, -100000};
    bool m_done = false;
    QEventLoop m_loop;
};

void RunSizeMoveLoop(CWnd* wnd, UINT edge, LPARAM from) {
    if (!wnd || g_inLoop) return;
    SizeMoveLoop loop(wnd, edge, from);
    loop.Run();
}
