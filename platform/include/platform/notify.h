// WM_NOTIFY: notifications of the common controls to their parent, and their reflection to the
// control itself when the parent's map has no entry for them.
#pragma once

#include "platform/wnd.h"

constexpr UINT WM_NOTIFY = 0x004E;
// A notification the parent left unhandled, offered to the control's own map.
constexpr UINT WM_REFLECT_NOTIFY = 0xBC00 + WM_NOTIFY;

struct NMHDR {
    HWND hwndFrom = nullptr;
    UINT_PTR idFrom = 0;
    UINT code = 0;
};

// Common notification codes (negative in Windows, as UINT here).
constexpr UINT NM_CLICK = UINT(-2);
constexpr UINT NM_DBLCLK = UINT(-3);
constexpr UINT NM_RCLICK = UINT(-5);
constexpr UINT NM_CUSTOMDRAW = UINT(-12);

// Up-down control: sent before an arrow step moves the position; a non-zero result refuses the step.
constexpr UINT UDN_FIRST = UINT(-721);
constexpr UINT UDN_DELTAPOS = UDN_FIRST - 1;
struct NMUPDOWN {
    NMHDR hdr;
    int iPos = 0;   // the position before the step
    int iDelta = 0; // the change the step would make to the position
};
using LPNMUPDOWN = NMUPDOWN*;

// Custom draw stages and results.
constexpr DWORD CDDS_PREPAINT = 0x00000001;
constexpr DWORD CDDS_POSTPAINT = 0x00000002;
constexpr DWORD CDDS_ITEM = 0x00010000;
constexpr DWORD CDDS_ITEMPREPAINT = CDDS_ITEM | CDDS_PREPAINT;
constexpr DWORD CDDS_ITEMPOSTPAINT = CDDS_ITEM | CDDS_POSTPAINT;
constexpr LRESULT CDRF_DODEFAULT = 0x00;
constexpr LRESULT CDRF_NEWFONT = 0x02;
constexpr LRESULT CDRF_SKIPDEFAULT = 0x04;
constexpr LRESULT CDRF_NOTIFYPOSTPAINT = 0x10;
constexpr LRESULT CDRF_NOTIFYITEMDRAW = 0x20;
constexpr UINT CDIS_SELECTED = 0x0001;
constexpr UINT CDIS_FOCUS = 0x0010;

class CDC;

struct NMCUSTOMDRAW {
    NMHDR hdr;
    DWORD dwDrawStage = 0;
    CDC* hdc = nullptr; // the control's painting context during the stage
    RECT rc{};
    UINT_PTR dwItemSpec = 0; // the item: a tree item handle, a list row
    UINT uItemState = 0;
    LPARAM lItemlParam = 0;
};
using LPNMCUSTOMDRAW = NMCUSTOMDRAW*;

namespace message_map_detail {
template <auto Fn> LRESULT CallNotify(CWnd& w, WPARAM, LPARAM lp) {
    using T = typename ClassOf<decltype(Fn)>::type;
    LRESULT result = 0;
    (static_cast<T&>(w).*Fn)(reinterpret_cast<NMHDR*>(lp), &result);
    return result;
}
} // namespace message_map_detail

// void Handler(NMHDR*, LRESULT* result): a notification `code` of control `id`.
template <auto Fn> MessageEntry OnNotify(UINT id, UINT code) {
    return {WM_NOTIFY, id, code, &message_map_detail::CallNotify<Fn>};
}
// The same in the control's own map, for a notification its parent does not handle.
template <auto Fn> MessageEntry OnNotifyReflect(UINT code) {
    return {WM_REFLECT_NOTIFY, 0, code, &message_map_detail::CallNotify<Fn>};
}

// Sends the notification to the control's parent, or reflects it to the control when the parent
// does not handle it; returns the handler's result (0 when nobody handles it).
LRESULT SendNotify(CWnd* control, NMHDR* header, UINT code);
