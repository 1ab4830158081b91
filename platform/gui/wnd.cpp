// The base window: handles, message dispatch, placement, timers, painting.
#include "platform/wnd.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QRegion>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <algorithm>

#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "bridge.h"
#include "nonclient.h"
#include "platform/controls.h"
#include "platform/dc.h"
#include "platform/frame_metrics.h"
#include "platform/menu.h"
#include "platform/notify.h"
#include "wnd_impl.h"

namespace {

// Guards the handle table, which other threads reach too, for example when they post a message.
// The lock is held for the table access and not while a window is used, so a handler can look up
// handles without locking itself out.
std::mutex g_windowsMutex;
std::unordered_map<HWND, CWnd*> g_windows;
// Attach takes handles in steps of 16: 0x10000, 0x10010, 0x10020. They are not handed out again
// when a window ends, so a stale handle finds nothing in the table instead of a newer window.
std::atomic<std::uintptr_t> g_nextHandle{0x10000};

// The widget carries the handle and not the CWnd pointer. WindowOf goes through the table, so a
// widget that outlives its window object yields null and not a dangling pointer.
const char* kHandleProperty = "quillon_hwnd";

bool OnUiThread() {
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// A rectangle whose right edge lies left of its left edge has a negative width; it becomes empty
// here: (10, 10, -5, 20) gives a width of 0 at the same origin.
QRect ToQRect(int x, int y, int w, int h) {
    return QRect(x, y, std::max(0, w), std::max(0, h));
}

// WM_NOTIFY entries match the control id and the code of the header; reflected ones the code.
bool NotifyMatches(const MessageEntry& e, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != WM_NOTIFY && message != WM_REFLECT_NOTIFY) return true;
    const auto* header = reinterpret_cast<const NMHDR*>(lParam);
    if (!header || e.code != header->code) return false;
    // A reflected notification arrives at the control that sent it, so the id says nothing more
    // and the code alone decides.
    return message == WM_REFLECT_NOTIFY || e.id == static_cast<UINT>(wParam);
}

} // namespace

// A stack, because a handler may send further messages before it returns: the innermost message is
// at the back. WindowProc and DispatchMapped both push here and pop when they leave, whichever way
// they return.
thread_local std::vector<CurrentMessage> g_current;
QPainter* g_ncPainter = nullptr; // the non-client painter while WM_NCPAINT is handled

// Searches from the back, since messages for other windows may lie above the one this window is
// handling. The pointer goes into the vector, so the next push can invalidate it: read it before
// anything is dispatched.
const CurrentMessage* CurrentMessageOf(const CWnd* wnd) {
    for (auto it = g_current.rbegin(); it != g_current.rend(); ++it)
        if (it->wnd == wnd) return &*it;
    return nullptr;
}

CWnd* message_map_detail::WindowFromParam(std::uintptr_t handle) {
    return CWnd::FromHandle(reinterpret_cast<HWND>(handle));
}

CWnd* WindowOf(const QObject* widget) {
    if (!widget) return nullptr;
    const QVariant v = widget->property(kHandleProperty);
    return v.isValid() ? CWnd::FromHandle(reinterpret_cast<HWND>(v.value<quintptr>())) : nullptr;
}

// Walks the message maps from the window's own class towards its bases and calls the first entry
// that matches, so a derived entry hides a base one. True means a handler ran, whatever it
// returned; result may be null when the caller has no use for the value.
bool DispatchMapped(CWnd* wnd, UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    // The paint, mouse and key bridges call this function without passing through WindowProc, so
    // without this entry Default() would find no message there.
    g_current.push_back({wnd, message, wParam, lParam}); // for Default()
    struct Pop {
        ~Pop() { g_current.pop_back(); }
    } pop;
    for (const MessageMap* map = wnd->GetMessageMap(); map; map = map->base)
        for (const auto& e : map->entries) {
            if (e.message != message) continue;
            // The low word of a command is the control id, the high word its notification code.
            // MAKEWPARAM(IDOK, BN_CLICKED) therefore needs an entry that covers IDOK and has the
            // code BN_CLICKED.
            if (message == WM_COMMAND && (!e.Covers(LOWORD(wParam)) || e.code != HIWORD(wParam))) continue;
            if (!NotifyMatches(e, message, wParam, lParam)) continue;
            // The handler may end the window. After the call nothing here touches wnd or its map
            // again; the value goes from a local to the caller.
            const LRESULT r = e.call(*wnd, wParam, lParam);
            if (result) *result = r;
            return true;
        }
    return false;
}

CWnd::CWnd() : m_impl(std::make_unique<Impl>()) {}

CWnd::Impl& ImplOf(const CWnd& wnd) {
    return *wnd.m_impl;
}

CWnd::~CWnd() {
    // By now the derived parts of the object are gone, so virtual calls made from here resolve to
    // CWnd. A class that wants its own handlers to see the destroy messages has to be destroyed by
    // DestroyWindow before its destructor runs.
    if (m_hWnd) CWnd::DestroyWindow();
}

const MessageMap* CWnd::GetMessageMap() const {
    // Ends the chain: with no map, the loop in DispatchMapped has nothing to walk and the message
    // falls through to DefWindowProc.
    return nullptr;
}

BOOL CWnd::PreTranslateMessage(MSG*) {
    return FALSE;
}

CWnd* CWnd::FromWidget(const QObject* widget) {
    return WindowOf(widget);
}

CWnd* CWnd::FromHandle(HWND wnd) {
    std::lock_guard lock(g_windowsMutex);
    const auto it = g_windows.find(wnd);
    return it == g_windows.end() ? nullptr : it->second;
}

BOOL IsWindow(HWND wnd) {
    std::lock_guard lock(g_windowsMutex);
    return g_windows.count(wnd) ? TRUE : FALSE;
}

QWidget* CWnd::GetWidget() const {
    return m_impl->widget.data();
}

QWidget* CWnd::GetClientWidget() const {
    // A window made by CreateEx has a separate client widget inside its frame widget. Where there
    // is none, the one widget serves as both, so the coordinate and size methods need no special
    // case.
    return m_impl->client ? m_impl->client.data() : m_impl->widget.data();
}

// Binds this object to a widget and makes it reachable by handle. The widget must not be null and
// the object must have no handle yet, which CreateEx and SubclassDlgItem check first. The owned
// flag decides whether DestroyWindow also deletes the widget.
void CWnd::Attach(QWidget* widget, CWnd* parent, UINT id, DWORD style, bool owned) {
    InstallKeyPreTranslation();
    InstallInputTracking();
    InstallAppActivation();
    m_hWnd = reinterpret_cast<HWND>(g_nextHandle.fetch_add(16));
    {
        std::lock_guard lock(g_windowsMutex);
        g_windows[m_hWnd] = this;
    }
    m_impl->widget = widget;
    m_impl->owned = owned;
    m_pParent = parent;
    m_nID = id;
    m_dwStyle = style;
    widget->setProperty(kHandleProperty, QVariant::fromValue(reinterpret_cast<quintptr>(m_hWnd)));
    if (parent) parent->RegisterChild(id, this);
}

// Undoes Attach without deleting the widget, which lets SubclassDlgItem pass a live widget on to
// another object. A second call finds no handle and does nothing.
void CWnd::Detach() {
    if (!m_hWnd) return;
    {
        std::lock_guard lock(g_windowsMutex);
        // With the entry gone, posted messages that are still queued find no window when they are
        // delivered, and are dropped.
        g_windows.erase(m_hWnd);
    }
    m_impl->timers.clear();
    // The widget can live on after this, waiting for deleteLater or under a new owner; with the
    // property cleared its late events no longer lead here.
    if (m_impl->widget) m_impl->widget->setProperty(kHandleProperty, QVariant());
    if (m_impl->client) m_impl->client->setProperty(kHandleProperty, QVariant());
    if (m_pParent) m_pParent->UnregisterChild(this);
    m_hWnd = nullptr;
    m_impl->widget = nullptr;
    m_impl->client = nullptr;
    m_impl->menuBar = nullptr;
    m_impl->menu = nullptr;
    m_impl->layerFrame = false;
}

// The id is not stored in the list: GetDlgItem compares the child's own m_nID. The list keeps the
// order of registration.
void CWnd::RegisterChild(UINT, CWnd* child) {
    m_impl->children.push_back(child);
}

void CWnd::UnregisterChild(CWnd* child) {
    std::erase(m_impl->children, child);
}

BOOL CWnd::Create(const char* title, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    return CreateEx(0, nullptr, title, style, rect, parent, id);
}

BOOL CWnd::CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id) {
    if (m_hWnd) return FALSE;
    WindowClass windowClass;
    if (className && *className) {
        const WindowClass* found = FindWindowClass(className);
        // An unknown class name fails before a widget exists, so there is nothing to clean up.
        if (!found) return FALSE;
        windowClass = *found;
    } else {
        windowClass.cursor = LoadCursor(nullptr, IDC_ARROW);
    }
    QWidget* w = nullptr;
    // WS_CHILD counts only with a parent that has a widget; otherwise the window becomes a
    // top-level one.
    const bool child = (style & WS_CHILD) && parent && parent->GetWidget();
    if (child) {
        // The child's Qt parent is the client widget, not the frame, so its position is in the
        // parent's client coordinates as a RECT for a child expects.
        w = new WindowWidget(parent->GetClientWidget());
        w->setGeometry(ToQRect(rect.left, rect.top, rect.Width(), rect.Height()));
    } else {
        // The layer draws the frame of its own top-level windows too, so the non-client messages
        // and the loops are the same everywhere.
        Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
        if (exStyle & WS_EX_TOOLWINDOW) flags |= Qt::Tool;
        if (exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
        w = new WindowWidget(parent ? parent->GetWidget() : nullptr, flags);
        w->move(rect.left, rect.top);
        w->resize(std::max(0, int(rect.Width())), std::max(0, int(rect.Height())));
    }
    w->setMouseTracking(true);
    // Qt then does not clear the background before a paint. Paint relies on this when it returns
    // early for a validated window and the last picture has to stay.
    w->setAttribute(Qt::WA_OpaquePaintEvent);
    // The outer widget holds the frame and this inner one the client area. Clicks give the focus
    // to the inner one.
    auto* client = new WindowWidget(w);
    client->setMouseTracking(true);
    client->setAttribute(Qt::WA_OpaquePaintEvent);
    client->setFocusPolicy(Qt::ClickFocus);
    Attach(w, child ? parent : nullptr, id, style, true);
    m_dwExStyle = exStyle;
    m_impl->client = client;
    m_impl->layerFrame = true;
    m_impl->windowClass = windowClass;
    // Both widgets now carry the same handle, so events of either reach this object. It has to
    // follow Attach, which sets the property that is copied.
    client->setProperty(kHandleProperty, w->property(kHandleProperty));
    // Set after Attach, which was given null: the owner does not list this window among its
    // children, so GetDlgItem does not find it and the owner's DestroyWindow does not walk to it.
    if (!child) m_pParent = parent; // the owner of a top-level window
    if (title) w->setWindowTitle(QString::fromLocal8Bit(title));
    if (style & WS_DISABLED) w->setEnabled(false);
    // Layout comes before the creation messages, so their handlers can already ask for the client
    // area.
    NonClient::Layout(this);
    client->show();
    // A creation handler may destroy the window or even the object. The copied handle can be
    // tested without touching a member, which is why each step below asks IsWindow(self) first.
    const HWND self = m_hWnd;
    SendMessage(WM_NCCREATE);
    // Lives on this stack frame, so a WM_CREATE handler must copy what it wants to keep.
    CREATESTRUCT cs{parent, rect.Width(), rect.Height(), rect.left, rect.top, style, title};
    // A handler that returns -1 refuses the creation, and the half-made window is destroyed here.
    // If the window has already ended, the test stops before the send.
    if (!IsWindow(self) || SendMessage(WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1) {
        if (IsWindow(self)) DestroyWindow();
        return FALSE;
    }
    if (!IsWindow(self)) return FALSE;
    // Shown after WM_CREATE, so children made in that handler appear together with the window.
    if (style & WS_VISIBLE) w->show();
    return TRUE;
}

// The order is WM_DESTROY while the children still exist, then the children, then WM_NCDESTROY,
// then the release of handle and widget. Returns FALSE when there is no window, so a second call
// does no harm to the first one's result.
BOOL CWnd::DestroyWindow() {
    if (!m_hWnd) return FALSE;
    SendMessage(WM_DESTROY);
    // A copy, because Detach removes a child from its parent's list while this loop runs.
    const auto children = m_impl->children;
    for (CWnd* child : children)
        child->DestroyWindow();
    // Taken before Detach clears the member. The QPointer turns null by itself if the widget is
    // deleted in the meantime.
    QPointer<QWidget> w = m_impl->widget;
    const bool owned = m_impl->owned;
    if (GetCapture() == this) ReleaseCapture();
    SendMessage(WM_NCDESTROY);
    // Must come before Detach: the main window is found through its handle, and once that has left
    // the table the comparison would fail and no quit would be posted.
    if (AfxGetMainWnd() == this) {
        AfxSetMainWnd(nullptr);
        PostQuitMessage(0);
    }
    m_impl->windowDCs.clear();
    Detach();
    // A widget taken over by SubclassDlgItem is not owned and stays. An owned one is hidden at
    // once but deleted later, since this call may be running inside one of its own events.
    if (w && owned) {
        w->hide();
        w->deleteLater();
    }
    // Last, because an override may delete the object: the handle is already null, so the
    // destructor would not destroy again, and no member is read after it.
    PostNcDestroy();
    return TRUE;
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return m_hWnd ? WindowProc(message, wParam, lParam) : 0;
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return ::PostMessage(m_hWnd, message, wParam, lParam);
}

// Commands go through RouteCommand, other messages through the window's own map; what finds no
// handler ends in DefWindowProc. The message is pushed here as well, so Default() also works in
// code that runs before or outside DispatchMapped.
LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    g_current.push_back({this, message, wParam, lParam});
    struct Pop {
        ~Pop() { g_current.pop_back(); }
    } pop;
    if (message == WM_COMMAND) {
        if (RouteCommand(this, wParam, lParam)) return 0;
        return DefWindowProc(message, wParam, lParam);
    }
    LRESULT result = 0;
    if (DispatchMapped(this, message, wParam, lParam, &result)) return result;
    return DefWindowProc(message, wParam, lParam);
}

// Lets a handler run the standard behaviour on top of its own. It replays the message as it
// arrived, so changes the handler made to its decoded arguments have no effect. Outside a message
// of this window it returns 0.
LRESULT CWnd::Default() {
    const CurrentMessage* m = CurrentMessageOf(this);
    return m ? DefWindowProc(m->message, m->wParam, m->lParam) : 0;
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    // A window that handles WM_CLOSE and does not call Default() stays open.
    case WM_CLOSE:
        DestroyWindow();
        return 0;
    case WM_NCHITTEST:
        return m_impl->layerFrame ? NonClient::HitTest(this, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)})
                                  : HTCLIENT;
    case WM_SETCURSOR:
        return m_impl->layerFrame ? NonClient::SetCursorFor(this, wParam, lParam) : FALSE;
    case WM_NCLBUTTONDOWN:
        switch (int(wParam)) {
        case HTCAPTION:
            // The hit code sits in the low four bits: with the Windows values SC_MOVE | HTCAPTION
            // is 0xF012, and the mask 0xFFF0 below brings it back to SC_MOVE.
            return SendMessage(WM_SYSCOMMAND, SC_MOVE | HTCAPTION, lParam);
        case HTLEFT:
        case HTRIGHT:
        case HTTOP:
        case HTTOPLEFT:
        case HTTOPRIGHT:
        case HTBOTTOM:
        case HTBOTTOMLEFT:
        case HTBOTTOMRIGHT:
            // Hit codes and sizing edges run in the same order, so a shift converts them:
            // HTBOTTOMRIGHT, 17, gives 17 - 10 + 1 = 8, which is WMSZ_BOTTOMRIGHT. The command is
            // then 0xF008, and SC_SIZE below takes the edge from the low four bits.
            return SendMessage(WM_SYSCOMMAND, SC_SIZE + (int(wParam) - HTLEFT + WMSZ_LEFT), lParam);
        case HTCLOSE:
            return SendMessage(WM_SYSCOMMAND, SC_CLOSE, lParam);
        default:
            return 0;
        }
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_MOVE:
            // An edge of 0 stands for moving, as the sizing edges start at 1.
            RunSizeMoveLoop(this, 0, lParam);
            return 0;
        case SC_SIZE:
            // A size command that names no edge sizes from the bottom-right corner.
            RunSizeMoveLoop(this, (wParam & 0xF) ? UINT(wParam & 0xF) : WMSZ_BOTTOMRIGHT, lParam);
            return 0;
        case SC_CLOSE:
            // Goes through WM_CLOSE and not straight to DestroyWindow, so the window's handler can
            // still refuse.
            return SendMessage(WM_CLOSE);
        default:
            return 0;
        }
    case WM_NCPAINT:
        // The painter is set while WindowBridge::Paint handles the frame; a WM_NCPAINT sent at
        // another time draws nothing here.
        if (g_ncPainter && m_impl->layerFrame) NonClient::PaintFrame(this, *g_ncPainter);
        return 0;
    case WM_ERASEBKGND:
        // In this layer wParam carries a pointer to a CDC, not a device handle. A null pointer or
        // a class without a background leaves the area as it is and returns FALSE.
        if (auto* dc = reinterpret_cast<CDC*>(wParam); dc && m_impl->windowClass.eraseBackground) {
            RECT r;
            GetClientRect(&r);
            dc->FillSolidRect(r, m_impl->windowClass.background);
            return TRUE;
        }
        return FALSE;
    default:
        return 0;
    }
}

void CWnd::OnNcLButtonDown(UINT, CPoint) {
    // The parameters are unused because Default() takes the original message from the stack. The
    // same holds for the handlers below.
    Default();
}
void CWnd::OnNcMouseMove(UINT, CPoint) {
    Default();
}
BOOL CWnd::OnSetCursor(CWnd*, UINT, UINT) {
    return static_cast<BOOL>(Default());
}
void CWnd::OnSysCommand(UINT, LPARAM) {
    Default();
}
void CWnd::OnNcPaint() {
    Default();
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags) {
    if (!m_hWnd) return FALSE;
    const DWORD before = m_dwStyle;
    m_dwStyle = (m_dwStyle & ~remove) | add;
    constexpr DWORD frame = WS_THICKFRAME | WS_CAPTION | WS_DLGFRAME;
    // The exclusive or leaves the bits that changed, so setting a style the window already has
    // does not mark the frame.
    if ((before ^ m_dwStyle) & frame) m_impl->frameDirty = true;
    // Without SWP_FRAMECHANGED the mark stays, and a later MoveWindow or Moved picks up the new
    // frame.
    if (m_impl->frameDirty && (flags & SWP_FRAMECHANGED)) WindowBridge::Resized(GetWidget());
    return TRUE;
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT flags) {
    if (!m_hWnd) return FALSE;
    m_dwExStyle = (m_dwExStyle & ~remove) | add;
    if (flags & SWP_FRAMECHANGED) SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER);
    return TRUE;
}

namespace {

// A counter and not a flag, so scopes can nest: when the inner of two ends, the count goes from 2
// to 1 and messages are still held.
std::atomic<int> g_held{0};

// Queues a delivery to the user-interface thread; while messages are held it queues itself again,
// so the order of posted messages stays.
void Queue(std::function<void()> deliver) {
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [deliver = std::move(deliver)]() mutable {
            if (HeldMessages::Active())
                Queue(std::move(deliver));
            else
                deliver();
        },
        Qt::QueuedConnection);
}

} // namespace

HeldMessages::HeldMessages() {
    ++g_held;
}
HeldMessages::~HeldMessages() {
    --g_held;
}
bool HeldMessages::Active() {
    return g_held.load() > 0;
}

namespace {
// A handle and not a pointer, so a main window that has ended reads as null.
HWND g_mainWnd = nullptr;
} // namespace

void AfxSetMainWnd(CWnd* wnd) {
    g_mainWnd = wnd ? wnd->GetSafeHwnd() : nullptr;
}

CWnd* AfxGetMainWnd() {
    return g_mainWnd ? CWnd::FromHandle(g_mainWnd) : nullptr;
}

void PostQuitMessage(int exitCode) {
    // Queued, so the exit runs from the event loop and not in the middle of the handler that asked
    // for it.
    if (auto* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(
            app, [exitCode] { QCoreApplication::exit(exitCode); }, Qt::QueuedConnection);
}

BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* app = QCoreApplication::instance();
    // TRUE means queued, not delivered. The window is looked up again on delivery because it may
    // end in between. Pointers in the parameters must stay valid until then; for text the two
    // functions below keep a copy.
    if (!app || !IsWindow(wnd)) return FALSE;
    Queue([wnd, message, wParam, lParam] {
        if (CWnd* w = CWnd::FromHandle(wnd)) w->SendMessage(message, wParam, lParam);
    });
    return TRUE;
}

BOOL PostTextMessage(HWND wnd, UINT message, std::string text) {
    auto* app = QCoreApplication::instance();
    if (!app || !IsWindow(wnd)) return FALSE;
    // The closure owns the text, and the handler receives a pointer to that std::string in wParam.
    // It is valid during the call, so a handler that wants to keep the text must copy it.
    Queue([wnd, message, text = std::move(text)] {
        if (CWnd* w = CWnd::FromHandle(wnd)) w->SendMessage(message, reinterpret_cast<WPARAM>(&text), 0);
    });
    return TRUE;
}

// Differs from PostTextMessage in what the handler gets: wParam is a zero-terminated character
// pointer, and lParam is passed through. The pointer too is valid for the duration of the call.
BOOL PostCharTextMessage(HWND wnd, UINT message, std::string text, LPARAM lParam) {
    auto* app = QCoreApplication::instance();
    if (!app || !IsWindow(wnd)) return FALSE;
    Queue([wnd, message, text = std::move(text), lParam] {
        if (CWnd* w = CWnd::FromHandle(wnd))
            w->SendMessage(message, reinterpret_cast<WPARAM>(text.c_str()), lParam);
    });
    return TRUE;
}

bool IsUserInterfaceThread() {
    return OnUiThread();
}

LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    auto* app = QCoreApplication::instance();
    if (!app) return 0;
    LRESULT result = 0;
    // Captures by reference are sound because the sender waits in both branches until the delivery
    // is done.
    auto deliver = [&] {
        if (CWnd* w = CWnd::FromHandle(wnd)) result = w->SendMessage(message, wParam, lParam);
    };
    // The direct call is needed and not just quicker: a blocking queued call from the receiver's
    // own thread would wait for itself for good.
    if (OnUiThread())
        deliver();
    else if (IsWindow(wnd))
        QMetaObject::invokeMethod(app, deliver, Qt::BlockingQueuedConnection);
    return result;
}

void CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    QWidget* w = GetWidget();
    if (!w) return;
    if (w->isWindow()) {
        // The given size includes the frame, while Qt sizes a window without it. With a frame 16
        // wide and 39 high, a request for 416 x 339 resizes the widget to 400 x 300; for a
        // frameless window the difference is 0.
        const QSize frame = w->frameGeometry().size() - w->size();
        const QSize size(std::max(0, width - frame.width()), std::max(0, height - frame.height()));
        w->move(x, y);
        // Equal limits would clamp a plain resize back to the old size, so both limits move along.
        if (w->minimumSize() == w->maximumSize())
            w->setFixedSize(size); // a dialog without a sizing frame: only the program sizes it
        else
            w->resize(size);
    } else {
        w->setGeometry(ToQRect(x, y, width, height));
    }
    // A move that leaves the size unchanged brings no resize event, so a pending frame change is
    // taken up here.
    if (m_impl->frameDirty) WindowBridge::Resized(w);
    if (repaint && !DropsPaintRequest(this)) w->update();
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    RECT r;
    GetWindowRect(&r);
    // GetWindowRect gives screen coordinates, but a child is placed in its parent's client
    // coordinates. Without this step a call that only resizes would shift the child.
    if (!w->isWindow() && m_pParent) m_pParent->ScreenToClient(&r);
    if (!(flags & SWP_NOMOVE)) r = {x, y, x + r.Width(), y + r.Height()};
    // Uses the origin that the line above may have changed. From {10, 10, 110, 60}, moving to 30,
    // 40 gives {30, 40, 130, 90}, and a size of 200 x 80 then gives {30, 40, 230, 120}.
    if (!(flags & SWP_NOSIZE)) r.right = r.left + cx, r.bottom = r.top + cy;
    if (!(flags & (SWP_NOMOVE)) || !(flags & SWP_NOSIZE)) MoveWindow(r, TRUE);
    if (!(flags & SWP_NOZORDER)) {
        if (insertAfter == HWND_TOPMOST || insertAfter == HWND_NOTOPMOST) {
            const bool top = insertAfter == HWND_TOPMOST;
            // Changed only when the state differs, because Qt hides a window whose flags change;
            // that is also why a visible one is shown again.
            if (w->isWindow() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) != top) {
                const bool visible = w->isVisible();
                w->setWindowFlag(Qt::WindowStaysOnTopHint, top);
                if (visible) w->show();
            }
            w->raise();
        } else if (insertAfter == HWND_TOP) {
            w->raise();
        } else if (insertAfter == HWND_BOTTOM) {
            w->lower();
        } else if (CWnd* other = FromHandle(insertAfter); other && other->GetWidget()) {
            w->stackUnder(other->GetWidget());
        }
    }
    if (flags & SWP_SHOWWINDOW) w->show();
    if (flags & SWP_HIDEWINDOW) w->hide();
    return TRUE;
}

void CWnd::GetWindowRect(RECT* r) const {
    const QWidget* w = GetWidget();
    if (!w) {
        *r = {};
        return;
    }
    QRect g = w->isWindow() ? w->frameGeometry() : QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
    *r = {g.left(), g.top(), g.left() + g.width(), g.top() + g.height()};
}

void CWnd::GetClientRect(RECT* r) const {
    const QWidget* w = GetClientWidget();
    *r = w ? RECT{0, 0, w->width(), w->height()} : RECT{};
}

void CWnd::ScreenToClient(RECT* r) const {
    const QWidget* w = GetClientWidget();
    if (!w) return;
    // Maps the top-left corner and keeps the size, as the mapping is a pure shift.
    const QPoint o = w->mapFromGlobal(QPoint(r->left, r->top));
    *r = {o.x(), o.y(), o.x() + r->Width(), o.y() + r->Height()};
}

void CWnd::ScreenToClient(POINT* p) const {
    const QWidget* w = GetClientWidget();
    if (!w) return;
    const QPoint o = w->mapFromGlobal(QPoint(p->x, p->y));
    *p = {o.x(), o.y()};
}

void CWnd::ClientToScreen(POINT* p) const {
    const QWidget* w = GetClientWidget();
    if (!w) return;
    const QPoint g = w->mapToGlobal(QPoint(p->x, p->y));
    *p = {g.x(), g.y()};
}

void CWnd::ClientToScreen(RECT* r) const {
    POINT p{r->left, r->top};
    ClientToScreen(&p);
    *r = {p.x, p.y, p.x + r->Width(), p.y + r->Height()};
}

BOOL CWnd::ShowWindow(int command) {
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    // The result tells whether the window was visible before the call, not whether the call
    // worked.
    const BOOL was = w->isVisible() ? TRUE : FALSE;
    switch (command) {
    case SW_HIDE:
        w->hide();
        break;
    case SW_SHOWMINIMIZED:
    case SW_MINIMIZE:
        w->showMinimized();
        break;
    case SW_SHOWMAXIMIZED:
        w->showMaximized();
        break;
    case SW_RESTORE: // a minimised or maximised window back to its normal size
        if (w->isWindow()) {
            w->showNormal();
            // The windows it owns that the window system minimised with it come back with it, as
            // the desktop shows a restored window's owned windows again: a modal dialog left
            // minimised would hold every other window of the program without being seen.
            for (QWidget* owned : QApplication::topLevelWidgets())
                if (owned != w && owned->isVisible() && owned->isMinimized() && owned->parentWidget() &&
                    owned->parentWidget()->window() == w)
                    owned->showNormal();
        } else {
            w->show();
        }
        break;
    default:
        w->show();
        break;
    }
    // Qt knows nothing of m_dwStyle, so the visible bit is kept in step by hand. A minimised
    // window counts as visible.
    if (command == SW_HIDE)
        m_dwStyle &= ~WS_VISIBLE;
    else
        m_dwStyle |= WS_VISIBLE;
    if (command != SW_HIDE) WaitExposed(w);
    return was;
}

BOOL CWnd::IsWindowVisible() const {
    const QWidget* w = GetWidget();
    return w && w->isVisible() ? TRUE : FALSE;
}

BOOL CWnd::EnableWindow(BOOL enable) {
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    // Returns the earlier state, as Windows does: TRUE when the window was disabled before the
    // call.
    const BOOL wasDisabled = w->isEnabled() ? FALSE : TRUE;
    w->setEnabled(enable != 0);
    return wasDisabled;
}

BOOL CWnd::IsIconic() const {
    const QWidget* w = GetWidget();
    // Asks the top-level window, so a child counts as minimised when the window around it is.
    return w && w->window()->isMinimized() ? TRUE : FALSE;
}

BOOL CWnd::SetForegroundWindow() {
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    QWidget* top = w->window();
    top->raise();
    top->activateWindow();
    return TRUE;
}

BOOL CWnd::IsWindowEnabled() const {
    const QWidget* w = GetWidget();
    return w && w->isEnabled() ? TRUE : FALSE;
}

void CWnd::BringWindowToTop() {
    if (QWidget* w = GetWidget()) {
        w->raise();
        if (w->isWindow()) w->activateWindow();
    }
}

BOOL CWnd::IsTopmost() const {
    const QWidget* w = GetWidget();
    return w && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint) ? TRUE : FALSE;
}

void CWnd::SetFocus() {
    if (QWidget* w = GetWidget()) w->setFocus();
}

void CWnd::CenterWindow() {
    QWidget* w = GetWidget();
    if (!w) return;
    QRect area;
    QScreen* screen = QGuiApplication::primaryScreen();
    if (m_pParent && m_pParent->GetWidget()) {
        area = m_pParent->GetWidget()->frameGeometry();
        if (QScreen* s = QGuiApplication::screenAt(area.center())) screen = s;
    } else if (screen) {
        area = screen->geometry();
    }
    const QSize size = w->frameGeometry().size();
    int x = area.center().x() - size.width() / 2, y = area.center().y() - size.height() / 2;
    // As on the system: kept within the work area of the parent's monitor, its top-left corner first.
    if (screen) {
        const QRect work = screen->availableGeometry();
        // right() is inclusive, hence the + 1. On a work area 1920 wide starting at 0, a window
        // 400 wide goes no further than x = 1520. One 2000 wide first gets -80, and the outer max
        // brings it to 0, so its left edge stays reachable.
        x = std::max(work.left(), std::min(x, work.right() + 1 - size.width()));
        y = std::max(work.top(), std::min(y, work.bottom() + 1 - size.height()));
    }
    w->move(x, y);
}

void CWnd::SetWindowText(const std::string& text) {
    if (QWidget* w = GetWidget()) w->setWindowTitle(QString::fromLocal8Bit(text.c_str()));
}

std::string CWnd::GetWindowText() const {
    const QWidget* w = GetWidget();
    return w ? w->windowTitle().toLocal8Bit().toStdString() : std::string();
}

SIZE CWnd::MeasureText(const std::string& text) const {
    const QWidget* w = GetClientWidget();
    if (!w) return {};
    const QFontMetrics fm(w->font());
    return {fm.horizontalAdvance(QString::fromLocal8Bit(text.c_str())), fm.height()};
}

void CWnd::Invalidate(BOOL erase) {
    InvalidateRect(nullptr, erase);
}

void CWnd::InvalidateRect(const RECT* rect, BOOL erase) {
    QWidget* w = GetClientWidget();
    if (!w || DropsPaintRequest(this)) return;
    // Paint reads this mark and clears it, so it holds for one paint.
    if (!erase) w->setProperty("quillon_noerase", true);
    // A new request overrides an earlier ValidateRect; with that mark left in place the coming
    // paint would return without drawing.
    w->setProperty("quillon_validated", QVariant());
    if (rect)
        w->update(ToQRect(rect->left, rect->top, rect->Width(), rect->Height()));
    else
        w->update();
}

void CWnd::ValidateRect(const RECT* rect) {
    // The whole client area: the pending paint shows what the window last drew, without WM_PAINT.
    // Qt keeps no update region to take a part from: for a rectangle the paint still comes.
    if (QWidget* w = GetClientWidget(); w && !rect) w->setProperty("quillon_validated", true);
}

void CWnd::UpdateWindow() {
    ShowOnScreenNow(GetWidget());
}

BOOL CWnd::RedrawWindow(UINT flags) {
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    if ((flags & RDW_INVALIDATE) && !DropsPaintRequest(this)) {
        w->update();
        // Frame and client are separate widgets, so each gets its own request.
        if (QWidget* c = GetClientWidget(); c != w) c->update();
    }
    if (flags & RDW_UPDATENOW) ShowOnScreenNow(w);
    return TRUE;
}

void CWnd::SetRedraw(BOOL redraw) {
    if (QWidget* w = GetWidget()) w->setUpdatesEnabled(redraw != 0);
}

UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) {
    if (!m_hWnd) return 0;
    // Setting an existing id again restarts its timer with the new interval and keeps the one
    // connection, so ticks do not double.
    auto& timer = m_impl->timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setTimerType(Qt::PreciseTimer);
        const HWND self = m_hWnd;
        QObject::connect(timer.get(), &QTimer::timeout, [self, id] {
            // Ticks that fall in a held period are dropped, not queued like posted messages; the
            // timer goes on running.
            if (HeldMessages::Active()) return;
            if (CWnd* w = CWnd::FromHandle(self)) w->SendMessage(WM_TIMER, id, 0);
        });
    }
    timer->start(static_cast<int>(elapseMs));
    return id;
}

BOOL CWnd::KillTimer(UINT_PTR id) {
    return m_impl->timers.erase(id) ? TRUE : FALSE;
}

// Searches direct children in the order they were registered, so with duplicate ids the first one
// wins.
CWnd* CWnd::GetDlgItem(int id) const {
    for (CWnd* child : m_impl->children)
        if (child->m_nID == static_cast<UINT>(id)) return child;
    return nullptr;
}

// Moves the widget from the object that has it to this one, which must have no window yet. The old
// object stays behind without a handle, and this one gets a new handle, so the old value no longer
// finds a window.
BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    CWnd* old = parent ? parent->GetDlgItem(static_cast<int>(id)) : nullptr;
    if (!old || m_hWnd || !old->GetWidget()) return FALSE;
    QWidget* w = old->GetWidget();
    const DWORD style = old->m_dwStyle;
    if (auto* oldControl = dynamic_cast<CControl*>(old)) {
        if (auto* mine = dynamic_cast<CControl*>(this)) mine->m_kind = oldControl->m_kind;
    }
    // The widget, style and kind were read above because Detach clears the link to the widget. It
    // must also run before Attach: afterwards it would wipe the new handle from the widget.
    old->Detach();
    Attach(w, parent, id, style, false);
    return TRUE;
}

void CWnd::DrawItem(LPDRAWITEMSTRUCT) {}

// ---- event bridge

namespace {

// A paint handler of the window runs for the scope's life (the window may end inside it).
class PaintHandlerScope {
  public:
    PaintHandlerScope(CWnd* wnd, bool nonClient) : m_self(wnd->GetSafeHwnd()), m_nonClient(nonClient) {
        ++ImplOf(*wnd).painting;
        if (nonClient) ImplOf(*wnd).ncPainting = true;
    }
    // Looks the window up by its handle, since the handler may have destroyed it; then there is no
    // state left to restore. The count in painting allows for nested paint handlers.
    ~PaintHandlerScope() {
        CWnd* wnd = CWnd::FromHandle(m_self);
        if (!wnd) return;
        --ImplOf(*wnd).painting;
        if (m_nonClient) ImplOf(*wnd).ncPainting = false;
    }
    PaintHandlerScope(const PaintHandlerScope&) = delete;
    PaintHandlerScope& operator=(const PaintHandlerScope&) = delete;

  private:
    HWND m_self;
    bool m_nonClient;
};

} // namespace

// Paints one of the window's two widgets. The frame widget gets WM_NCPAINT or the layer's frame;
// the client gets the erase, the image kept from the window DCs, and then WM_PAINT. Since a
// handler can end the window at several points, the handle is copied first and tested before the
// window is used again.
bool WindowBridge::Paint(QWidget* w) {
    CWnd* wnd = WindowOf(w);
    if (!wnd) return false;
    if (!NonClient::IsLayerWindow(wnd)) {
        const PaintHandlerScope handler(wnd, false);
        return DispatchMapped(wnd, WM_PAINT, 0, 0); // such a window shows no window DC's image
    }
    const HWND self = wnd->GetSafeHwnd();
    if (w == wnd->GetWidget() && w != wnd->GetClientWidget()) {
        // The non-client area: the window's WM_NCPAINT (which may draw through CWindowDC), or the
        // layer's frame; only what CWindowDC drew when the client's WM_PAINT drew it.
        QPainter p(w);
        auto& impl = ImplOf(*wnd);
        // A one-time mark: the exchange resets it to an invalid size that matches no widget, so
        // ordinary paints run the handler. If the window was resized after the mark was set, the
        // sizes differ and the frame is painted in full.
        if (std::exchange(impl.ncBackingOnly, QSize()) != w->size()) {
            // The previous painter is kept and put back, so a paint nested in another one does not
            // leave the outer without its painter.
            QPainter* outer = std::exchange(g_ncPainter, &p);
            {
                const PaintHandlerScope handler(wnd, true);
                if (!DispatchMapped(wnd, WM_NCPAINT, 1, 0)) NonClient::PaintFrame(wnd, p);
            }
            g_ncPainter = outer;
        }
        if (const QImage* drawn = IsWindow(self) ? NcBackingOf(wnd) : nullptr) p.drawImage(0, 0, *drawn);
        return true;
    }
    const bool erase = !w->property("quillon_noerase").toBool();
    // Cleared before the handlers run, so an InvalidateRect made inside one of them counts for the
    // next paint.
    w->setProperty("quillon_noerase", QVariant());
    if (w->property("quillon_validated").toBool()) {
        w->setProperty("quillon_validated", QVariant());
        return true; // the opaque widget keeps its last picture
    }
    {
        const PaintHandlerScope handler(wnd, false);
        {
            // The inner block ends this painter before WM_PAINT, because Qt allows one active
            // painter on a widget and the handler needs to open its own.
            QPainter p(w);
            CDC dc(&p);
            if (erase) wnd->SendMessage(WM_ERASEBKGND, reinterpret_cast<WPARAM>(&dc), 0);
            if (const QImage* backing = BackingOf(wnd)) p.drawImage(0, 0, *backing);
        }
        if (IsWindow(self)) DispatchMapped(wnd, WM_PAINT, 0, 0);
    }
    if (!IsWindow(self)) return true;
    // What the handler drew through the window DCs: the client's part in this paint, the frame's by a
    // paint of the non-client area that runs no handler.
    auto& impl = ImplOf(*wnd);
    if (std::exchange(impl.drawnInPaint, false))
        if (const QImage* backing = BackingOf(wnd)) QPainter(w).drawImage(0, 0, *backing);
    if (std::exchange(impl.ncDrawnInPaint, false)) {
        QWidget* frame = wnd->GetWidget();
        impl.ncBackingOnly = frame->size();
        // The client's area is cut out of the region so that its WM_PAINT does not run again;
        // painting it here would set the same mark anew and could go on without end.
        frame->update(QRegion(frame->rect()).subtracted(QRegion(w->geometry())));
    }
    return true;
}

bool WindowBridge::Mouse(QWidget* w, QMouseEvent* e, bool press, bool dbl) {
    CWnd* wnd = WindowOf(w);
    if (!wnd) return false;
    if (NonClient::IsLayerWindow(wnd)) return NonClient::Mouse(wnd, w, e);
    const bool left = e->button() == Qt::LeftButton;
    const bool right = e->button() == Qt::RightButton;
    if (!left && !right) return false;
    UINT message = 0;
    if (dbl)
        message = left ? WM_LBUTTONDBLCLK : WM_RBUTTONDOWN;
    else if (press)
        message = left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    else
        message = left ? WM_LBUTTONUP : WM_RBUTTONUP;
    const QPoint p = e->position().toPoint();
    bool handled =
        DispatchMapped(wnd, message, MouseKeyFlags(e), MAKELPARAM(unsigned(p.x()), unsigned(p.y())));
    if (right && !press && !dbl) {
        const QPoint g = e->globalPosition().toPoint();
        // Looked up again because the button-up handler may have destroyed the window. The context
        // menu message takes screen coordinates, where the button messages take those of the
        // widget.
        if (CWnd* still = WindowOf(w))
            handled |= DispatchMapped(still, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(still->GetSafeHwnd()),
                                      MAKELPARAM(unsigned(g.x()), unsigned(g.y())));
    }
    return handled;
}

bool WindowBridge::MouseMove(QWidget* w, QMouseEvent* e) {
    CWnd* wnd = WindowOf(w);
    if (!wnd) return false;
    if (NonClient::IsLayerWindow(wnd)) return NonClient::Mouse(wnd, w, e);
    const QPoint p = e->position().toPoint();
    return DispatchMapped(wnd, WM_MOUSEMOVE, MouseKeyFlags(e) & (MK_LBUTTON | MK_RBUTTON),
                          MAKELPARAM(unsigned(p.x()), unsigned(p.y())));
}

bool WindowBridge::Key(QWidget* w, QKeyEvent* e, bool down) {
    CWnd* wnd = WindowOf(w);
    const UINT vk = VirtualKeyOf(e->key());
    // A key without a virtual key code gives 0 and is reported as not handled.
    return wnd && vk && DispatchMapped(wnd, down ? WM_KEYDOWN : WM_KEYUP, vk, 0);
}

void WindowBridge::Resized(QWidget* w) {
    CWnd* wnd = WindowOf(w);
    // The client widget carries the same handle, so without this test its own resize would send
    // WM_SIZE a second time.
    if (!wnd || w != wnd->GetWidget()) return; // the client widget follows the window
    NonClient::Layout(wnd);
    QWidget* client = wnd->GetClientWidget();
    // The layout has to come first, as WM_SIZE reports the client size it produces, and the kept
    // image is adjusted before a handler can draw in reply.
    ResizeBacking(wnd);
    wnd->SendMessage(WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(unsigned(client->width()), unsigned(client->height())));
}

void WindowBridge::Moved(QWidget* w) {
    CWnd* wnd = WindowOf(w);
    if (!wnd || w != wnd->GetWidget()) return;
    if (wnd->m_impl->frameDirty) Resized(w);
    if (!IsWindow(wnd->GetSafeHwnd())) return;
    // The client area's origin, in the parent's client coordinates (screen for top-level windows).
    QPoint origin = wnd->GetClientWidget()->mapTo(w, QPoint(0, 0)) + w->pos();
    if (w->isWindow()) origin = wnd->GetClientWidget()->mapToGlobal(QPoint(0, 0));
    // Moves that leave the client origin where it was send no second WM_MOVE.
    if (origin == wnd->m_impl->movedTo) return;
    wnd->m_impl->movedTo = origin;
    wnd->SendMessage(WM_MOVE, 0, MAKELPARAM(unsigned(origin.x()), unsigned(origin.y())));
}

void WindowBridge::Close(QWidget* w) {
    if (CWnd* wnd = WindowOf(w)) wnd->SendMessage(WM_CLOSE);
}

// Enter that no control took: the default push button, or else the dialog's IDOK command as Windows
// sends it for a dialog without one.
void DialogWidget::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    if (!enter || (e->modifiers() & ~Qt::KeypadModifier)) {
        Forwarder<QDialog>::keyPressEvent(e);
        return;
    }
    // The window's own WM_KEYDOWN handler has the first say; if it takes the key, neither the
    // button nor IDOK is triggered.
    if (WindowBridge::Key(this, e, true)) return;
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->isDefault() && b->isVisible() && b->window() == this) {
            // Goes straight to QDialog, which clicks the default button; the window's handlers
            // have been offered the key already.
            QDialog::keyPressEvent(e);
            return;
        }
    if (CWnd* wnd = WindowOf(this)) wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
}

// Does not call QDialog::reject, so the dialog stays open until the IDCANCEL command is handled
// and ends it. Escape arrives here as well.
void DialogWidget::reject() {
    if (CWnd* wnd = WindowOf(this)) wnd->SendMessage(WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), 0);
}

UINT VirtualKeyOf(int key) {
    // For digits and capital letters Qt's key values and the virtual key codes are the same ASCII
    // codes: Key_A is 0x41 in both.
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z)) return UINT(key);
    // Both sets number the function keys in a row, so F5 gives 0x70 + 4 = 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return UINT(0x70 + (key - Qt::Key_F1));
    switch (key) {
    case Qt::Key_Backspace:
        return 0x08;
    case Qt::Key_Tab:
        return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        return 0x0D;
    case Qt::Key_Shift:
        return 0x10;
    case Qt::Key_Control:
        return 0x11;
    case Qt::Key_Alt:
        return 0x12;
    case Qt::Key_Escape:
        return 0x1B;
    case Qt::Key_Space:
        return 0x20;
    case Qt::Key_PageUp:
        return 0x21;
    case Qt::Key_PageDown:
        return 0x22;
    case Qt::Key_End:
        return 0x23;
    case Qt::Key_Home:
        return 0x24;
    case Qt::Key_Left:
        return 0x25;
    case Qt::Key_Up:
        return 0x26;
    case Qt::Key_Right:
        return 0x27;
    case Qt::Key_Down:
        return 0x28;
    case Qt::Key_Insert:
        return 0x2D;
    case Qt::Key_Delete:
        return 0x2E;
    default:
        return 0;
    }
}

CWaitCursor::CWaitCursor() {
    // Qt keeps override cursors on a stack, so nested objects work as long as each constructor is
    // matched by its destructor's restore.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
}
CWaitCursor::~CWaitCursor() {
    QGuiApplication::restoreOverrideCursor();
}

// Fixed colours, independent of the desktop's theme, so windows look the same everywhere. An index
// not listed gives black.
COLORREF GetSysColor(int index) {
    switch (index) {
    case COLOR_WINDOW:
        return RGB(255, 255, 255);
    case COLOR_WINDOWTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNFACE:
        return RGB(240, 240, 240);
    case COLOR_BTNSHADOW:
        return RGB(160, 160, 160);
    case COLOR_GRAYTEXT:
        return RGB(109, 109, 109);
    case COLOR_BTNTEXT:
        return RGB(0, 0, 0);
    case COLOR_BTNHIGHLIGHT:
        return RGB(255, 255, 255);
    case COLOR_3DDKSHADOW:
        return RGB(105, 105, 105);
    case COLOR_3DLIGHT:
        return RGB(227, 227, 227);
    default:
        return RGB(0, 0, 0);
    }
}

int GetSystemMetrics(int index) {
    const QScreen* s = QGuiApplication::primaryScreen();
    // Without a screen even the fixed frame sizes come back as 0, so a caller should not divide by
    // a result.
    if (!s) return 0;
    switch (index) {
    case SM_CXSCREEN:
        return s->geometry().width();
    case SM_CYSCREEN:
        return s->geometry().height();
    case SM_CXFRAME:
    case SM_CYFRAME:
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return frame_metrics::kSizingFrame;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return frame_metrics::kBorder;
    case SM_CYCAPTION:
        return frame_metrics::kCaption;
    case SM_CYMENU:
        return frame_metrics::kMenu;
    default:
        return 0;
    }
}
