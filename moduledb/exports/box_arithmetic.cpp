// Window-box arithmetic of the exported helpers.

#include "moduledb/exported_helpers.h"

namespace {

// The four predicates define the edge codes: 0 left, 1 top, 2 right, 3 bottom, 4 top left, 5 top
// right, 6 bottom right, 7 bottom left. Code 8 moves no side.
bool MovesLeft(int edge) {
    return edge == 0 || edge == 4 || edge == 7;
}
bool MovesRight(int edge) {
    return edge == 2 || edge == 5 || edge == 6;
}
bool MovesTop(int edge) {
    return edge == 1 || edge == 4 || edge == 5;
}
bool MovesBottom(int edge) {
    return edge == 3 || edge == 6 || edge == 7;
}

// The moving horizontal side follows the width; the other side stays.
void FollowWidth(int edge, WRect* box) {
    if (MovesLeft(edge))
        box->left = box->right - box->width;
    else if (MovesRight(edge))
        box->right = box->left + box->width;
}

void FollowHeight(int edge, WRect* box) {
    if (MovesTop(edge))
        box->top = box->bottom - box->height;
    else if (MovesBottom(edge))
        box->bottom = box->top + box->height;
}

// Rounds up to a multiple of step, which must not be zero: 100 with step 16 gives 6 whole steps
// and a remainder, so 112.
int RoundUpToStep(int value, int step) {
    return (value / step + (value % step > 0 ? 1 : 0)) * step;
}

} // namespace

void rateAtoN(int edge, int mode, WRect* box) {
    // The unsigned cast rejects negative edges together with those above 8.
    if (!box || static_cast<unsigned>(edge) > 8u || (mode != 0 && mode != 1)) return;
    // Both heights derive from the width: 640 gives 480 for 4:3 and 360 for 16:9.
    const int h43 = static_cast<int>(box->width * 0.75);
    const int h169 = static_cast<int>(box->width * 0.5625);
    const int s = box->width < 384 ? box->width : 384;
    // When the top side is the one being dragged, the bottom stays and the top follows the new
    // height.
    const bool keepsBottom = edge == 1 || edge == 4 || edge == 5;
    if (mode == 0) {
        box->height = h43;
        if (keepsBottom)
            box->top = box->bottom - h43;
        else
            box->bottom = box->top + h43;
        return;
    }
    if (edge == 8) {
        box->height = h169;
        box->bottom = box->top + h169;
        return;
    }
    // Mode 1 with a dragged edge makes the size square, at most 384 on a side.
    box->width = s;
    box->height = s;
    if (keepsBottom)
        box->top = box->bottom - s;
    else
        box->bottom = box->top + s;
}

// Leaves the box exactly as it was passed in.
void rateNto43(int, int, WRect*, int, int, int, int, int, int) {}

void size16x(int edge, WRect* box) {
    if (!box) return;
    const int incomingLeft = box->left;
    box->left = box->left / 16 * 16;
    box->width = RoundUpToStep(box->width, 16);
    // With the left side moving, the snapped left is replaced: right 300 and width 100 give width
    // 112 and left 188.
    if (MovesLeft(edge))
        box->left = box->right - box->width;
    else if (MovesRight(edge))
        box->right = incomingLeft + box->width;
}

void ZOL4size16x(int edge, int divisor, int dividend, WRect* box) {
    if (!box || divisor == 0) return;
    const double exact = static_cast<double>(dividend) / divisor * 16;
    // A step below one pixel (or beyond int) would divide by zero: the box stays as it is.
    if (!(exact >= 1.0 && exact < 2147483647.0)) return;
    // The fraction is cut off: dividend 4 and divisor 3 give 21.33, so step 21, which turns left
    // 50 into 42 and width 100 into 105.
    const int step = static_cast<int>(exact);
    const int incomingLeft = box->left;
    box->left = box->left / step * step;
    box->width = RoundUpToStep(box->width, step);
    if (MovesLeft(edge))
        box->left = box->right - box->width;
    else if (MovesRight(edge))
        box->right = incomingLeft + box->width;
    else if (edge != 1 && edge != 3 && edge != 8)
        box->right = box->left + box->width;
}

// Shifts the box back inside without resizing it; width and height must already be set and fit
// into maxX and maxY. With maxX 1920 and width 400, a right of 2000 becomes 1920 and left becomes
// 1520.
void checkposition(WRect* box, int maxX, int maxY) {
    if (!box) return;
    if (box->left < 1) {
        box->left = 0;
        box->right = box->width;
    } else if (box->right > maxX) {
        box->right = maxX;
        box->left = maxX - box->width;
    }
    if (box->top < 1) {
        box->top = 0;
        box->bottom = box->height;
    } else if (box->bottom > maxY) {
        box->bottom = maxY;
        box->top = maxY - box->height;
    }
}

void checksize(int edge, WRect* box) {
    if (!box) return;
    // The upper limits are tested first, and a box that reaches one returns before the lower
    // limits of 128 and 96 are looked at.
    if (box->width >= 512) {
        box->width = 512;
        FollowWidth(edge, box);
        if (box->height >= 384) {
            box->height = 384;
            FollowHeight(edge, box);
        }
        return;
    }
    if (box->height >= 384) {
        box->height = 384;
        FollowHeight(edge, box);
        return;
    }
    if (box->width <= 128) {
        box->width = 128;
        FollowWidth(edge, box);
    }
    if (box->height <= 96) {
        box->height = 96;
        FollowHeight(edge, box);
    }
}

void GetVideoWndSize(double left, double top, double right, double bottom, POINT size, RECT* out) {
    if (!out) return;
    // Adding 0.5 before the cast rounds a non-negative position to the nearest pixel.
    out->left = static_cast<int>(size.x * left + 0.5);
    out->top = static_cast<int>(size.y * top + 0.5);
    out->right = static_cast<int>(size.x * right + 0.5);
    out->bottom = static_cast<int>(size.y * bottom + 0.5);
    // A bottom on the full height is pulled up one pixel, for example 1080 to 1079; right has no
    // such step.
    if (out->bottom == size.y) out->bottom = size.y - 1;
}

void GetImageWndSize(double left, double top, double right, double bottom, POINT size, RECT* out) {
    if (!out) return;
    const int x = static_cast<int>(size.x * left + 0.5);
    const int y = static_cast<int>(size.y * top + 0.5);
    out->left = x;
    out->top = y;
    // Here right and bottom receive a width and a height, not positions. Subtracting rounded edges
    // lets neighbours meet: in 100 pixels, 0.333 to 0.667 gives x 33 and width 34, and the next
    // box starts at 67.
    out->right = static_cast<int>(size.x * right + 0.5) - x;
    out->bottom = static_cast<int>(size.y * bottom + 0.5) - y;
}
