/*
 * Moves one window off another when their screen rectangles overlap, trying left, right, below and
 * above in that order.
 */
#include "controlwnd/place_clear_of.h"

#include <algorithm>

#include "platform/wnd.h"

void PlaceClearOf(CWnd& wnd, CWnd& other) {
    RECT r, o;
    wnd.GetWindowRect(&r);
    other.GetWindowRect(&o);
    // Right and bottom are exclusive, so windows that merely touch count as clear.
    if (r.right <= o.left || r.left >= o.right || r.bottom <= o.top || r.top >= o.bottom) return;
    const LONG w = r.right - r.left, h = r.bottom - r.top;
    const LONG screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    // The inner max keeps the clamp range valid for a window wider than the screen, which then
    // lands at 0.
    const auto keepX = [&](LONG x) { return std::clamp<LONG>(x, 0, std::max<LONG>(0, screenW - w)); };
    const auto keepY = [&](LONG y) { return std::clamp<LONG>(y, 0, std::max<LONG>(0, screenH - h)); };
    struct Side {
        LONG room, need, x, y;
    };
    const Side sides[] = {{o.left, w, o.left - w, keepY(r.top)},
                          {screenW - o.right, w, o.right, keepY(r.top)},
                          {screenH - o.bottom, h, keepX(r.left), o.bottom},
                          {o.top, h, keepX(r.left), o.top - h}};
    const Side* best = &sides[0];
    for (const Side& s : sides) {
        if (s.room >= s.need) {
            best = &s;
            break;
        }
        // Until a side fits, the smallest shortfall wins: 30 pixels short beats 50.
        if (s.room - s.need > best->room - best->need) best = &s;
    }
    const bool fits = best->room >= best->need;
    // When no side fits, clamping to the screen may leave some overlap.
    const LONG x = fits ? best->x : keepX(best->x), y = fits ? best->y : keepY(best->y);
    wnd.SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
}
