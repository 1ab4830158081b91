// Message maps: a static table per window class of (message, control id or id range,
// notification, handler), linked to the base class's table.
//
// Entries:
//   OnMessage<&T::Fn>(message)            Fn(WPARAM, LPARAM) or Fn(), returning LRESULT, int or void
//   OnMessage<WM_SIZE, &T::OnSize>()      the handler of the message's MFC signature (see below)
//   OnCommand<&T::Fn>(id, code)           WM_COMMAND of one control or command id
//   OnCommandRange<&T::Fn>(first, last)   Fn(UINT id) for menu and accelerator commands of a range
//   OnUpdateCommandUI<&T::Fn>(id), OnUpdateCommandUIRange<&T::Fn>(first, last)
//                                         Fn(CCmdUI*): the enable query before a command or popup
#pragma once

#include <type_traits>
#include <vector>

#include "platform/geometry_types.h"

class CWnd;
class CMenu;
class CScrollBar;
class CDC;

struct CREATESTRUCT {
    CWnd* lpCreateParams = nullptr;
    int cx = 0, cy = 0, x = 0, y = 0;
    DWORD style = 0;
    const char* lpszName = nullptr;
};
using LPCREATESTRUCT = CREATESTRUCT*;

struct COPYDATASTRUCT {
    std::uintptr_t dwData = 0;
    DWORD cbData = 0;
    void* lpData = nullptr;
};
using PCOPYDATASTRUCT = COPYDATASTRUCT*;
using LPRECT = RECT*;

// The enable query of a command: handlers enable, check or rename it; with a menu it acts on the
// menu's item.
class CCmdUI {
  public:
    UINT m_nID = 0;
    UINT m_nIndex = 0;        // position in m_pMenu
    CMenu* m_pMenu = nullptr; // null for an accelerator or a command sent without a menu
    void Enable(BOOL on = TRUE);
    void SetCheck(int check = 1);
    void SetText(const char* text);
    BOOL m_bEnabled = TRUE; // as the handlers left it
    bool m_bHandled = false;
};

struct MessageEntry {
    UINT message;
    UINT id;   // WM_COMMAND: the control or command id (the first of a range); 0 matches any otherwise
    UINT code; // WM_COMMAND: the notification code; kUpdateEntry for enable queries
    LRESULT (*call)(CWnd&, WPARAM, LPARAM);
    UINT lastId = 0; // the last id of a range, 0 for one id
    bool Covers(UINT commandId) const {
        return lastId ? commandId >= id && commandId <= lastId : commandId == id;
    }
};

struct MessageMap {
    const MessageMap* base;
    std::vector<MessageEntry> entries;
};

namespace message_map_detail {
constexpr UINT kUpdateEntry = 0xFFFFFFFFu;
constexpr UINT kRangeEntry = 0xFFFFFFFEu;

template <class F> struct ClassOf;
template <class T, class R, class... A> struct ClassOf<R (T::*)(A...)> { using type = T; };

template <class F> LRESULT Result(F&& f) {
    if constexpr (std::is_void_v<decltype(f())>) {
        f();
        return 0;
    } else {
        return static_cast<LRESULT>(f());
    }
}

template <auto Fn> LRESULT Call(CWnd& w, WPARAM wp, LPARAM lp) {
    using T = typename ClassOf<decltype(Fn)>::type;
    auto& self = static_cast<T&>(w);
    if constexpr (std::is_invocable_v<decltype(Fn), T&, WPARAM, LPARAM>)
        return Result([&] { return (self.*Fn)(wp, lp); });
    else
        return Result([&] { return (self.*Fn)(); });
}

CWnd* WindowFromParam(std::uintptr_t handle);

// How each message's parameters become the arguments of its MFC-shaped handler.
template <UINT Msg> struct Crack; // no typed form: use OnMessage<&T::Fn>(message)

struct NoArgs {
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM, LPARAM) {
        return Result([&] { return (s.*f)(); });
    }
};
struct Mouse { // OnLButtonDown(UINT flags, CPoint point)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        return Result([&] { return (s.*f)(UINT(wp), CPoint(lp)); });
    }
};
struct Scroll { // OnHScroll(UINT code, UINT pos, CScrollBar* bar)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        return Result([&] {
            return (s.*f)(UINT(LOWORD(wp)), UINT(HIWORD(wp)),
                          reinterpret_cast<CScrollBar*>(WindowFromParam(std::uintptr_t(lp))));
        });
    }
};
struct Tracking { // OnMoving(UINT side, LPRECT rect)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        Result([&] { return (s.*f)(UINT(wp), reinterpret_cast<LPRECT>(lp)); });
        return TRUE;
    }
};

template <> struct Crack<WM_PAINT> : NoArgs {};
template <> struct Crack<WM_NCPAINT> : NoArgs {};
template <> struct Crack<WM_DESTROY> : NoArgs {};
template <> struct Crack<WM_NCDESTROY> : NoArgs {};
template <> struct Crack<WM_CLOSE> : NoArgs {};
template <> struct Crack<WM_ENTERSIZEMOVE> : NoArgs {};
template <> struct Crack<WM_EXITSIZEMOVE> : NoArgs {};
template <> struct Crack<WM_LBUTTONDOWN> : Mouse {};
template <> struct Crack<WM_LBUTTONUP> : Mouse {};
template <> struct Crack<WM_LBUTTONDBLCLK> : Mouse {};
template <> struct Crack<WM_RBUTTONDOWN> : Mouse {};
template <> struct Crack<WM_RBUTTONUP> : Mouse {};
template <> struct Crack<WM_RBUTTONDBLCLK> : Mouse {};
template <> struct Crack<WM_MOUSEMOVE> : Mouse {};
template <> struct Crack<WM_NCLBUTTONDOWN> : Mouse {}; // OnNcLButtonDown(UINT hit, CPoint screenPoint)
template <> struct Crack<WM_NCLBUTTONUP> : Mouse {};
template <> struct Crack<WM_NCLBUTTONDBLCLK> : Mouse {};
template <> struct Crack<WM_NCRBUTTONDOWN> : Mouse {};
template <> struct Crack<WM_NCMOUSEMOVE> : Mouse {};
template <> struct Crack<WM_HSCROLL> : Scroll {};
template <> struct Crack<WM_VSCROLL> : Scroll {};
template <> struct Crack<WM_MOVING> : Tracking {};
template <> struct Crack<WM_SIZING> : Tracking {};

template <> struct Crack<WM_CREATE> { // int OnCreate(LPCREATESTRUCT)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM, LPARAM lp) {
        return Result([&] { return (s.*f)(reinterpret_cast<LPCREATESTRUCT>(lp)); });
    }
};
template <> struct Crack<WM_SIZE> { // OnSize(UINT type, int cx, int cy)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        return Result([&] {
            return (s.*f)(UINT(wp), int(LOWORD(std::uintptr_t(lp))), int(HIWORD(std::uintptr_t(lp))));
        });
    }
};
template <> struct Crack<WM_MOVE> { // OnMove(int x, int y)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM, LPARAM lp) {
        return Result([&] { return (s.*f)(GET_X_LPARAM(lp), GET_Y_LPARAM(lp)); });
    }
};
template <> struct Crack<WM_TIMER> { // OnTimer(UINT_PTR id)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM) {
        return Result([&] { return (s.*f)(UINT_PTR(wp)); });
    }
};
template <> struct Crack<WM_SETCURSOR> { // BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        const auto l = std::uintptr_t(lp);
        return Result(
            [&] { return (s.*f)(WindowFromParam(wp), UINT(std::int16_t(LOWORD(l))), UINT(HIWORD(l))); });
    }
};
template <> struct Crack<WM_NCHITTEST> { // LRESULT OnNcHitTest(CPoint screenPoint)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM, LPARAM lp) {
        return Result([&] { return (s.*f)(CPoint(lp)); });
    }
};
template <> struct Crack<WM_CONTEXTMENU> { // OnContextMenu(CWnd* wnd, CPoint screenPoint)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        return Result([&] { return (s.*f)(WindowFromParam(wp), CPoint(lp)); });
    }
};
template <> struct Crack<WM_INITMENU> { // OnInitMenu(CMenu* menu)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM) {
        return Result([&] { return (s.*f)(reinterpret_cast<CMenu*>(wp)); });
    }
};
template <> struct Crack<WM_INITMENUPOPUP> { // OnInitMenuPopup(CMenu* popup, UINT index, BOOL sysMenu)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        const auto l = std::uintptr_t(lp);
        return Result([&] { return (s.*f)(reinterpret_cast<CMenu*>(wp), UINT(LOWORD(l)), BOOL(HIWORD(l))); });
    }
};
template <> struct Crack<WM_COPYDATA> { // BOOL OnCopyData(CWnd* from, COPYDATASTRUCT* data)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        return Result([&] { return (s.*f)(WindowFromParam(wp), reinterpret_cast<PCOPYDATASTRUCT>(lp)); });
    }
};
template <> struct Crack<WM_ACTIVATEAPP> { // OnActivateApp(BOOL active, DWORD threadId)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        return Result([&] { return (s.*f)(BOOL(wp != 0), DWORD(lp)); });
    }
};
template <> struct Crack<WM_ERASEBKGND> { // BOOL OnEraseBkgnd(CDC* dc)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM) {
        return Result([&] { return (s.*f)(reinterpret_cast<CDC*>(wp)); });
    }
};
template <> struct Crack<WM_SYSCOMMAND> { // OnSysCommand(UINT id, LPARAM lParam)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        return Result([&] { return (s.*f)(UINT(wp), lp); });
    }
};
template <> struct Crack<WM_KEYDOWN> { // OnKeyDown(UINT key, UINT repeat, UINT flags)
    template <class S, class F> static LRESULT Run(S& s, F f, WPARAM wp, LPARAM lp) {
        const auto l = std::uintptr_t(lp);
        return Result([&] { return (s.*f)(UINT(wp), UINT(LOWORD(l)), UINT(HIWORD(l))); });
    }
};
template <> struct Crack<WM_KEYUP> : Crack<WM_KEYDOWN> {};

template <UINT Msg, auto Fn> LRESULT CallTyped(CWnd& w, WPARAM wp, LPARAM lp) {
    using T = typename ClassOf<decltype(Fn)>::type;
    return Crack<Msg>::Run(static_cast<T&>(w), Fn, wp, lp);
}
template <auto Fn> LRESULT CallRange(CWnd& w, WPARAM wp, LPARAM) {
    using T = typename ClassOf<decltype(Fn)>::type;
    (static_cast<T&>(w).*Fn)(UINT(LOWORD(wp)));
    return 0;
}
template <auto Fn> LRESULT CallUpdate(CWnd& w, WPARAM, LPARAM lp) {
    using T = typename ClassOf<decltype(Fn)>::type;
    (static_cast<T&>(w).*Fn)(reinterpret_cast<CCmdUI*>(lp));
    return 0;
}
} // namespace message_map_detail

template <auto Fn> MessageEntry OnMessage(UINT message) {
    return {message, 0, 0, &message_map_detail::Call<Fn>};
}
template <UINT Msg, auto Fn> MessageEntry OnMessage() {
    return {Msg, 0, 0, &message_map_detail::CallTyped<Msg, Fn>};
}
template <auto Fn> MessageEntry OnCommand(UINT id, UINT code = 0) {
    return {WM_COMMAND, id, code, &message_map_detail::Call<Fn>};
}
template <auto Fn> MessageEntry OnCommandRange(UINT first, UINT last) {
    return {WM_COMMAND, first, message_map_detail::kRangeEntry, &message_map_detail::CallRange<Fn>, last};
}
template <auto Fn> MessageEntry OnUpdateCommandUI(UINT id) {
    return {WM_COMMAND, id, message_map_detail::kUpdateEntry, &message_map_detail::CallUpdate<Fn>};
}
template <auto Fn> MessageEntry OnUpdateCommandUIRange(UINT first, UINT last) {
    return {WM_COMMAND, first, message_map_detail::kUpdateEntry, &message_map_detail::CallUpdate<Fn>, last};
}
