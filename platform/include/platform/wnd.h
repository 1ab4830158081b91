// The base window of the console: a Windows-shaped window over a Qt widget.
//
// Windows receive messages through their class's message map, a static table of
// (message, control id, notification code, handler) with a link to the base class's table.
// Posted messages may come from any thread; they are queued to the user-interface thread and
// dropped when the window is gone by then. Everything else runs on the user-interface thread.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/win_gui_types.h"

class QWidget;
class QTimer;
class CWnd;

struct MessageEntry {
    UINT message;
    UINT id;   // WM_COMMAND: the control or command id; 0 matches any for other messages
    UINT code; // WM_COMMAND: the notification code
    LRESULT (*call)(CWnd&, WPARAM, LPARAM);
};

struct MessageMap {
    const MessageMap* base;
    std::vector<MessageEntry> entries;
};

namespace message_map_detail {
template <class F> struct ClassOf;
template <class T, class R, class... A> struct ClassOf<R (T::*)(A...)> { using type = T; };

template <auto Fn> LRESULT Call(CWnd& w, WPARAM wp, LPARAM lp) {
    using T = typename ClassOf<decltype(Fn)>::type;
    auto& self = static_cast<T&>(w);
    if constexpr (std::is_invocable_v<decltype(Fn), T&, WPARAM, LPARAM>) {
        if constexpr (std::is_void_v<std::invoke_result_t<decltype(Fn), T&, WPARAM, LPARAM>>) {
            (self.*Fn)(wp, lp);
            return 0;
        } else {
            return static_cast<LRESULT>((self.*Fn)(wp, lp));
        }
    } else {
        (self.*Fn)();
        return 0;
    }
}
} // namespace message_map_detail

// A handler is a member function taking (WPARAM, LPARAM) or nothing, returning LRESULT, int or void.
template <auto Fn> MessageEntry OnMessage(UINT message) {
    return {message, 0, 0, &message_map_detail::Call<Fn>};
}
template <auto Fn> MessageEntry OnCommand(UINT id, UINT code = BN_CLICKED) {
    return {WM_COMMAND, id, code, &message_map_detail::Call<Fn>};
}

class CWnd {
  public:
    CWnd();
    virtual ~CWnd(); // destroys the window if it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A plain window: WS_CHILD windows live inside the parent, others are top-level.
    BOOL Create(const char* title, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0);
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND wnd); // null when no such window exists (user-interface thread)
    QWidget* GetWidget() const;
    CWnd* GetParent() const { return m_pParent; }
    UINT GetDlgCtrlID() const { return m_nID; }
    DWORD GetStyle() const { return m_dwStyle; }

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual const MessageMap* GetMessageMap() const;
    // Key messages (WM_KEYDOWN, WM_KEYUP and their WM_SYS forms) before they reach their window: first
    // the window the key is for, then each window it lies in up to its top-level window. TRUE consumes
    // the key. The base does nothing.
    virtual BOOL PreTranslateMessage(MSG* msg);

    // Placement; rectangles of top-level windows are in screen coordinates, of child windows in
    // the parent's client coordinates.
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    void MoveWindow(const RECT& r, BOOL repaint = TRUE) {
        MoveWindow(r.left, r.top, r.Width(), r.Height(), repaint);
    }
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    void GetWindowRect(RECT* r) const;
    void GetClientRect(RECT* r) const;
    void ScreenToClient(RECT* r) const;
    void ClientToScreen(POINT* p) const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void BringWindowToTop();
    BOOL IsTopmost() const;
    void SetFocus();
    void CenterWindow();

    // Text.
    virtual void SetWindowText(const std::string& text);
    virtual std::string GetWindowText() const;
    // Width and height of a text line in the window's font.
    SIZE MeasureText(const std::string& text) const;

    // Painting.
    void Invalidate(BOOL erase = TRUE);
    void UpdateWindow();
    BOOL RedrawWindow(UINT flags = RDW_INVALIDATE | RDW_UPDATENOW | RDW_ERASE);
    void SetRedraw(BOOL redraw = TRUE);

    // Timers: repeating until killed; a second SetTimer with the same id restarts it.
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);

    // Child windows by id (for a dialog: its controls).
    CWnd* GetDlgItem(int id) const;

    // Makes this object stand for the parent's existing control `id` (as MFC's SubclassDlgItem).
    BOOL SubclassDlgItem(UINT id, CWnd* parent);

    // Owner-draw entry of controls with the owner-draw style.
    virtual void DrawItem(LPDRAWITEMSTRUCT item);

  protected:
    // Binds a widget made by the layer to this object and registers the window handle.
    void Attach(QWidget* widget, CWnd* parent, UINT id, DWORD style, bool owned);
    void Detach();
    void RegisterChild(UINT id, CWnd* child);
    void UnregisterChild(CWnd* child);
    virtual void PostNcDestroy() {}

    HWND m_hWnd = nullptr;
    CWnd* m_pParent = nullptr;
    UINT m_nID = 0;
    DWORD m_dwStyle = 0;

  private:
    friend class CDialog;
    friend class WindowBridge;
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

// The wait cursor while it exists.
class CWaitCursor {
  public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

// Handle forms, safe from any thread: a message to a window that no longer exists goes nowhere.
BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
// From another thread this waits until the user-interface thread has handled the message.
LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a text by value: the handler gets wParam = const std::string* valid during the call.
BOOL PostTextMessage(HWND wnd, UINT message, std::string text);
BOOL IsWindow(HWND wnd);
// State of a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) as of the key message being handled: the high
// bit is set while it is down.
short GetKeyState(int virtualKey);
