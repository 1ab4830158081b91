// The base window of the console: a Windows-shaped window over a Qt widget.
//
// Windows receive messages through their class's message map (platform/message_map.h).
// Posted messages may come from any thread; they are queued to the user-interface thread and
// dropped when the window is gone by then. Everything else runs on the user-interface thread.
//
// A window made by Create has a non-client area drawn by the layer: the frame its style gives
// (WS_THICKFRAME: SM_CXFRAME on each side, WS_BORDER alone: SM_CXBORDER, WS_CAPTION: a caption
// band), and the menu bar of SetMenu. GetWindowRect covers it, GetClientRect, client coordinates,
// child windows and painting exclude it. Mouse input over it arrives as WM_NCHITTEST, WM_SETCURSOR
// and WM_NC* messages with the hit code; default processing of WM_NCLBUTTONDOWN starts the move or
// sizing loop.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/message_map.h"
#include "platform/win_gui_types.h"

class QObject;
class QWidget;
class QTimer;
class CWnd;
class CMenu;
class CDC;

class CWnd {
  public:
    CWnd();
    virtual ~CWnd(); // destroys the window if it still exists
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;

    // A plain window: WS_CHILD windows live inside the parent, others are top-level.
    BOOL Create(const char* title, DWORD style, const RECT& rect, CWnd* parent, UINT id = 0);
    // The same with a window class registered by RegisterWindowClass (null: the default class).
    BOOL CreateEx(DWORD exStyle, const char* className, const char* title, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id = 0);
    virtual BOOL DestroyWindow();

    HWND GetSafeHwnd() const { return m_hWnd; }
    static CWnd* FromHandle(HWND wnd);              // null when no such window exists (user-interface thread)
    static CWnd* FromWidget(const QObject* widget); // the window a widget of the layer stands for
    QWidget* GetWidget() const;                     // the whole window, non-client area included
    QWidget* GetClientWidget() const;               // its client area (the whole window when it has no frame)
    CWnd* GetParent() const { return m_pParent; }
    UINT GetDlgCtrlID() const { return m_nID; }
    DWORD GetStyle() const { return m_dwStyle; }
    DWORD GetExStyle() const { return m_dwExStyle; }
    // Frame styles (WS_THICKFRAME, WS_BORDER, WS_CAPTION) change the non-client area at the next move
    // or size, or at once with SWP_FRAMECHANGED in flags.
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT flags = 0);

    // Messages.
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual const MessageMap* GetMessageMap() const;
    // Default processing of the message being handled (for handlers that pass it on).
    LRESULT Default();
    // Every WM_COMMAND passes here: menu and accelerator commands (lParam 0) twice, first as
    // CN_UPDATE_COMMAND_UI with a CCmdUI in extra, then, unless that disabled it, as CN_COMMAND;
    // control notifications once with their notification code. The base routes to the message
    // map (update entries, then command and range entries); TRUE: handled.
    virtual BOOL OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo);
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
    void ScreenToClient(POINT* p) const;
    void ClientToScreen(POINT* p) const;
    void ClientToScreen(RECT* r) const;
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL IsIconic() const; // minimised
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void BringWindowToTop();
    // The window's top-level window raised and made the active one.
    BOOL SetForegroundWindow();
    BOOL IsTopmost() const;
    void SetFocus();
    void CenterWindow();

    // Text.
    virtual void SetWindowText(const std::string& text);
    virtual std::string GetWindowText() const;
    // Width and height of a text line in the window's font.
    SIZE MeasureText(const std::string& text) const;

    // Menu bar of a top-level window: non-client, between the caption and the client area.
    BOOL SetMenu(CMenu* menu);
    CMenu* GetMenu() const;
    void DrawMenuBar();

    // Mouse capture: every mouse message goes to this window until ReleaseCapture.
    CWnd* SetCapture(); // returns the window that had it

    // Painting. The window DC draws into the window's backing image at any time on the
    // user-interface thread; the screen shows it at the next paint (UpdateWindow: at once).
    CDC* GetDC();
    int ReleaseDC(CDC* dc);
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void ValidateRect(const RECT* rect);
    // A top-level window's opacity or colour key; a child window is painted at the alpha over its
    // parent (LWA_ALPHA only).
    BOOL SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags);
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
    // Base handlers that do the default processing, for derived handlers that call them.
    void OnNcLButtonDown(UINT hit, CPoint point);
    void OnNcMouseMove(UINT hit, CPoint point);
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message);
    void OnSysCommand(UINT id, LPARAM lParam);
    void OnNcPaint();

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
    DWORD m_dwExStyle = 0;

  private:
    friend class CDialog;
    friend class WindowBridge;
    friend class NonClient;
    friend class SizeMoveLoop;
    struct Impl;
    friend Impl& ImplOf(const CWnd& wnd);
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

// Lets waiting messages, timers and paints run for at most maxMs milliseconds while the user-interface
// thread waits on other work; input from the window system stays queued until the wait ends.
void PumpWaitingMessages(int maxMs);
// Waits `ms` milliseconds on the layer's clock while every message runs, input included: a long
// operation on the user-interface thread that the user can still stop.
void WaitRunningMessages(DWORD ms);

// Handle forms, safe from any thread: a message to a window that no longer exists goes nowhere.
BOOL PostMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
// From another thread this waits until the user-interface thread has handled the message.
LRESULT SendMessage(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam);
// Posts a text by value: the handler gets wParam = const std::string* valid during the call.
BOOL PostTextMessage(HWND wnd, UINT message, std::string text);
// The same with wParam = the text's zero-terminated characters (const char*) and the given lParam.
BOOL PostCharTextMessage(HWND wnd, UINT message, std::string text, LPARAM lParam);
// True on the thread that runs the windows' messages.
bool IsUserInterfaceThread();
BOOL IsWindow(HWND wnd);
// The main window: destroying it ends the message loop (PostQuitMessage), after which the
// program's ExitInstance runs.
void AfxSetMainWnd(CWnd* wnd);
CWnd* AfxGetMainWnd();
// Ends the message loop with that code once the current message is handled.
void PostQuitMessage(int exitCode);
// State of a modifier key (VK_SHIFT, VK_CONTROL, VK_MENU) as of the key message being handled: the high
// bit is set while it is down.
short GetKeyState(int virtualKey);
