// Arithmetic of the crop band, the pan step, the dual-monitor split and the sizing handles.
#include "imagewnd/mouse/mouse_support.h"

#include <algorithm>

#include "moduledb/image_geometry.h"
#include "platform/win_gui_types.h"

// The two points may come in any order, as a band can be drawn in any direction. Returns false,
// with out untouched, for a window no larger than its frame (w - 6 is a divisor) or an output
// without a size.
bool FitCropBand(POINT a, POINT b, int w, int h, int W, int H, tcropband* out) {
    if (w <= 6 || h <= 6 || W <= 0 || H <= 0) return false;
    POINT start{std::min(a.x, b.x), std::min(a.y, b.y)};
    const POINT far{std::max(a.x, b.x), std::max(a.y, b.y)};
    // The far corner scaled to the window without its 3-pixel frame on each side.
    POINT end{static_cast<LONG>(static_cast<long long>(w) * far.x / (w - 6)),
              static_cast<LONG>(static_cast<long long>(h) * far.y / (h - 6))};
    // The least band is 128 by 116 output pixels scaled to the window. A window 400 wide on a 1920
    // output gives 26, so a narrow band starting at 390 would end at 416 and is shifted to 374 to
    // 400.
    const int minW = w * 128 / W, minH = h * 116 / H;
    if (end.x - start.x < minW) {
        end.x = start.x + minW;
        if (end.x > w) {
            start.x = w - minW;
            end.x = w;
        }
    }
    if (end.y - start.y < minH) {
        end.y = start.y + minH;
        if (end.y > h) {
            start.y = h - minH;
            end.y = h;
        }
    }
    *out = {start, end};
    return true;
}

// The source moves against the drag and keeps its size at the borders. For 100 to 300 in a width
// of 400, dx 150 gives 0 to 200, and dx -150 gives 200 to 400.
RECT PanSourceRect(RECT s, int dx, int dy, int cw, int ch) {
    RECT n{};
    n.left = s.left - dx;
    n.right = s.right - dx;
    if (n.left < 0) {
        n.left = 0;
        n.right = s.right - s.left;
    }
    if (n.right > cw) {
        n.right = cw;
        n.left = s.left + cw - s.right;
    }
    n.top = s.top - dy;
    if (n.top < 0) {
        n.top = 0;
        n.bottom = s.bottom - s.top;
    } else {
        n.bottom = s.bottom - dy;
    }
    if (n.bottom > ch) {
        n.bottom = ch;
        n.top = s.top + ch - s.bottom;
    }
    return n;
}

// Rates run from 0 to 10000 and the size is kept. A span of 4000 pushed to 7000 comes back to
// 6000. Integer division drops small steps: cw 100 and dx 2 give no movement.
RECT PanSourceRate(RECT s, int dx, int dy, int cw, int ch) {
    const int sw = s.right - s.left, sh = s.bottom - s.top;
    int left = s.left - cw * dx / 250, top = s.top - ch * dy / 250;
    left = std::max(left, 0);
    top = std::max(top, 0);
    if (left + sw > 10000) left = 10000 - sw;
    if (top + sh > 10000) top = 10000 - sh;
    return RECT{left, top, left + sw, top + sh};
}

// Each half becomes a full 0 to 1 range of its monitor, while the vertical rates pass through. For
// l 0.25 and r 0.75, f is 0.5: the left goal is 0.5 to 1 from source 0 to 0.5, the right goal 0 to
// 0.5 from source 0.5 to 1.
tdualsplit SplitDualRates(double l, double t, double r, double b) {
    tdualsplit s;
    const auto set = [](double(&v)[4], double a, double bb, double c, double d) {
        v[0] = a;
        v[1] = bb;
        v[2] = c;
        v[3] = d;
    };
    if (l >= 0 && l <= 0.5 && r >= 0 && r <= 0.5) {
        s.left = true;
        set(s.leftGoal, 2 * l, t, 2 * r, b);
        set(s.leftSource, 0, 0, 1, 1);
    } else if (l >= 0.5 && l <= 1 && r >= 0.5 && r <= 1) {
        s.right = true;
        set(s.rightGoal, 2 * (l - 0.5), t, 2 * (r - 0.5), b);
        set(s.rightSource, 0, 0, 1, 1);
    } else {
        s.left = s.right = true;
        const double f = r != l ? (0.5 - l) / (r - l) : 0.5;
        set(s.leftGoal, 2 * l, t, 1, b);
        set(s.leftSource, 0, 0, f, 1);
        set(s.rightGoal, 0, t, 2 * (r - 0.5), b);
        set(s.rightSource, f, 0, 1, 1);
    }
    return s;
}

// Hits outside the sizing frame, such as the caption, give kHandleNone, which OnNcLButtonDown
// takes as no frame drag.
int HandleOfHit(UINT hit) {
    switch (hit) {
    case HTLEFT:
        return kHandleLeft;
    case HTRIGHT:
        return kHandleRight;
    case HTTOP:
        return kHandleTop;
    case HTTOPLEFT:
        return kHandleTopLeft;
    case HTTOPRIGHT:
        return kHandleTopRight;
    case HTBOTTOM:
        return kHandleBottom;
    case HTBOTTOMLEFT:
        return kHandleBottomLeft;
    case HTBOTTOMRIGHT:
        return kHandleBottomRight;
    default:
        return kHandleNone;
    }
}
