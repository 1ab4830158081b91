// CPoint, CSize and CRect: value types over POINT, SIZE and RECT with the usual helpers.
#pragma once

#include <algorithm>

#include "platform/win_gui_types.h"

// Thin value classes over the plain structs SIZE, POINT and RECT, adding arithmetic, comparison
// and edge handling but no data members. Implicit constructors from the base structs let results
// pass between both forms. Points and sizes combine by operators, while the rectangle's changing
// methods edit its four edges in place. Width and height are derived from the edges, so an
// inverted rectangle stays representable until it is normalized.
class CSize : public SIZE {
  public:
    constexpr CSize() = default;
    constexpr CSize(int x, int y) : SIZE{x, y} {}
    constexpr CSize(const SIZE& s) : SIZE(s) {}
    constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CPoint : public POINT {
  public:
    constexpr CPoint() = default;
    constexpr CPoint(int px, int py) : POINT{px, py} {}
    constexpr CPoint(const POINT& p) : POINT(p) {}
    // The packed coordinates of a mouse message's lParam.
    explicit constexpr CPoint(LPARAM l) : POINT{GET_X_LPARAM(l), GET_Y_LPARAM(l)} {}
    constexpr void Offset(int dx, int dy) { x += dx, y += dy; }
    constexpr CPoint operator+(const CSize& s) const { return {x + s.cx, y + s.cy}; }
    constexpr CPoint operator-(const CSize& s) const { return {x - s.cx, y - s.cy}; }
    constexpr CSize operator-(const POINT& p) const { return {x - p.x, y - p.y}; }
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CRect : public RECT {
  public:
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} {}
    constexpr CRect(const RECT& r) : RECT(r) {}
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy} {}

    // Points at this object itself, so a function that fills a RECT writes straight into it; the
    // pointer is valid only as long as the rectangle.
    operator RECT*() { return this; }
    operator const RECT*() const { return this; }

    CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Integer division truncates toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Right and bottom edges are outside, as in Windows.
    constexpr bool PtInRect(const POINT& p) const {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    constexpr void SetRect(int l, int t, int r, int b) { left = l, top = t, right = r, bottom = b; }
    constexpr void OffsetRect(int dx, int dy) { left += dx, right += dx, top += dy, bottom += dy; }
    constexpr void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    // Each side moves, so the width grows by twice dx: 10..20 with dx 3 becomes 7..23. Negative
    // amounts can invert the edges, which IsRectEmpty then reports as empty.
    constexpr void InflateRect(int dx, int dy) { left -= dx, right += dx, top -= dy, bottom += dy; }
    constexpr void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    constexpr void NormalizeRect() {
        if (left > right) std::swap(left, right);
        if (top > bottom) std::swap(top, bottom);
    }
    // False (and an empty rectangle) when they do not overlap.
    constexpr bool IntersectRect(const RECT& a, const RECT& b) {
        // The four edges are computed before any is stored, so a or b may be this rectangle. Spans
        // 0..10 and 20..30 give left 20, right 10, which counts as empty.
        SetRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                std::min(a.bottom, b.bottom));
        if (IsRectEmpty()) *this = CRect();
        return !IsRectEmpty();
    }
    bool operator==(const CRect& o) const { return RECT::operator==(o); }
};
