// The pan overlay: a child of the preview painted at alpha 128, dragged by its body or its eight
// handles with the mouse captured, kept inside the preview and at the pan dialog's smallest size.
#include <algorithm>

#include "moduledb/tables/globals.h"
#include "output/pan_region_of_interest.h"
#include "platform/dc.h"
#include "platform/input.h"

namespace {

constexpr UINT kMoveCursor = 204;
// Painting and hit testing both use this size, so the handles stay where the mouse finds them.
constexpr int kHandle = 8;
constexpr UINT kReleaseMs = 50;

// v within lo .. hi; lo wins when the range is empty.
LONG Within(LONG v, LONG lo, LONG hi) {
    return std::max(lo, std::min(v, hi));
}

} // namespace

// The pan dialog is used without a null test, so it must be given and must outlive the overlay.
D_PanOverlay::D_PanOverlay(CWnd* parent, D_PanRegionOfInterest* pan) : CDialog(IDD, parent), m_pPan(pan) {}

const MessageMap* D_PanOverlay::GetMessageMap() const {
    static const MessageMap map{CDialog::GetMessageMap(),
                                {
                                    OnMessage<WM_PAINT, &D_PanOverlay::OnPaint>(),
                                    OnMessage<WM_MOUSEMOVE, &D_PanOverlay::OnMouseMove>(),
                                    OnMessage<WM_LBUTTONDOWN, &D_PanOverlay::OnLButtonDown>(),
                                    OnMessage<WM_LBUTTONUP, &D_PanOverlay::OnLButtonUp>(),
                                    OnMessage<WM_TIMER, &D_PanOverlay::OnTimer>(),
                                }};
    return &map;
}

BOOL D_PanOverlay::OnInitDialog() {
    CDialog::OnInitDialog();
    ShowDlgItem(IDOK, SW_HIDE);
    ShowDlgItem(IDCANCEL, SW_HIDE);
    // The layered style has to be set first, as the alpha value can only be given to a layered
    // window.
    ModifyStyleEx(0, WS_EX_LAYERED);
    SetLayeredWindowAttributes(0, 128, LWA_ALPHA);
    m_bDragging = 0;
    return TRUE;
}

void D_PanOverlay::OnPaint() {
    CPaintDC dc(this);
    RECT c{};
    GetClientRect(&c);
    const int w = c.right, h = c.bottom;
    dc.FillSolidRect(c, RGB(128, 0, 0));
    CBrush grey(RGB(128, 128, 128));
    dc.FrameRect(c, &grey);
    dc.FrameRect(RECT{1, 1, w - 1, h - 1}, &grey);
    // Start positions of the handles: a width of 100 gives 0, 46 and 92. The loops leave out the
    // middle pair, which is the body.
    const int xs[3] = {0, (w - kHandle) / 2, w - kHandle}, ys[3] = {0, (h - kHandle) / 2, h - kHandle};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            if (i != 1 || j != 1) dc.FillSolidRect(xs[i], ys[j], kHandle, kHandle, RGB(255, 255, 0));
}

// Corners are tested before edges, so where handles overlap on a very small overlay a corner wins.
// With a width of 100 the middle handle answers to x from 47 to 53.
D_PanOverlay::Zone D_PanOverlay::HitZone(POINT p) const {
    RECT c{};
    GetClientRect(&c);
    const LONG W8 = c.right - kHandle, H8 = c.bottom - kHandle;
    const bool midX = p.x > W8 / 2 && p.x<W8 / 2 + kHandle, midY = p.y> H8 / 2 && p.y < H8 / 2 + kHandle;
    if (p.x < kHandle && p.y < kHandle) return kTopLeft;
    if (p.x > W8 && p.y > H8) return kBottomRight;
    if (p.x < kHandle && p.y > H8) return kBottomLeft;
    if (p.x > W8 && p.y < kHandle) return kTopRight;
    if (midX && p.y < kHandle) return kTop;
    if (midX && p.y > H8) return kBottom;
    if (midY && p.x < kHandle) return kLeft;
    if (midY && p.x > W8) return kRight;
    return kBody;
}

UINT D_PanOverlay::CursorOf(Zone zone) {
    switch (zone) {
    case kTopLeft:
    case kBottomRight:
        return IDC_SIZENWSE;
    case kBottomLeft:
    case kTopRight:
        return IDC_SIZENESW;
    case kTop:
    case kBottom:
        return IDC_SIZENS;
    case kLeft:
    case kRight:
        return IDC_SIZEWE;
    case kBody:
        break;
    }
    return IDC_ARROW;
}

void D_PanOverlay::OnMouseMove(UINT, CPoint point) {
    if (!m_bDragging) {
        SetCursor(LoadCursor(nullptr, CursorOf(HitZone(point))));
        return;
    }
    // The point is taken to the parent's coordinates because the overlay moves during the drag,
    // and its own client coordinates would shift along with it.
    POINT p = point;
    ClientToScreen(&p);
    GetParent()->ScreenToClient(&p);
    const RECT r = DraggedRect(p);
    RECT now{};
    GetWindowRect(&now);
    GetParent()->ScreenToClient(&now);
    // Stops here when the limits hold the rectangle in place, so pushing against an edge does not
    // send the same crop again and again.
    if (r == now) return;
    MoveWindow(r, TRUE);
    Invalidate(TRUE);
    // Outside product mode 3 the crop follows the drag, and once more 50 ms after its last step.
    if (G_ProductMode != 3) {
        m_pPan->ApplyOverlayRect(true);
        SetTimer(kReleaseTimer, kReleaseMs);
    }
}

void D_PanOverlay::OnLButtonDown(UINT, CPoint point) {
    m_Zone = HitZone(point);
    SetCursor(m_Zone == kBody ? LoadAppCursor(kMoveCursor) : LoadCursor(nullptr, CursorOf(m_Zone)));
    m_bDragging = 1;
    // With the capture, moves and the release still arrive when the mouse leaves the overlay.
    SetCapture();
    POINT p = point;
    ClientToScreen(&p);
    GetParent()->ScreenToClient(&p);
    // The start point and start rectangle stay fixed for the whole drag, and DraggedRect works
    // from them at each step, so the limits leave no accumulated error.
    m_From = p;
    GetWindowRect(&m_Start);
    GetParent()->ScreenToClient(&m_Start);
}

void D_PanOverlay::OnLButtonUp(UINT, CPoint) {
    if (!m_bDragging) return;
    m_bDragging = 0;
    ReleaseCapture();
    // In product mode 3 this is the only time a drag is applied, since OnMouseMove neither applies
    // nor starts the timer there.
    m_pPan->ApplyOverlayRect(true);
}

void D_PanOverlay::OnTimer(UINT_PTR id) {
    if (id != kReleaseTimer) return;
    // A window timer repeats until it is killed, so this makes it fire once per pause.
    KillTimer(kReleaseTimer);
    Invalidate(TRUE);
    // After the release nothing is left to do, because OnLButtonUp has applied the final
    // rectangle.
    if (m_bDragging) m_pPan->ApplyOverlayRect(true);
}

RECT D_PanOverlay::DraggedRect(POINT p) const {
    const SIZE size = m_pPan->PreviewSize();
    const LONG mw = m_pPan->m_MinWidth, mh = m_pPan->m_MinHeight;
    const LONG dx = p.x - m_From.x, dy = p.y - m_From.y;
    RECT r = m_Start;
    // Moving keeps the size and limits the position only. A rectangle from 10 to 50 in a preview
    // 100 wide, dragged by 80, would start at 90 but is held at 60 and ends at 100.
    if (m_Zone == kBody) {
        const LONG w = r.Width(), h = r.Height();
        r.left = Within(m_Start.left + dx, 0, size.cx - w);
        r.top = Within(m_Start.top + dy, 0, size.cy - h);
        r.right = r.left + w;
        r.bottom = r.top + h;
        return r;
    }
    const bool left = m_Zone == kTopLeft || m_Zone == kBottomLeft || m_Zone == kLeft;
    const bool right = m_Zone == kTopRight || m_Zone == kBottomRight || m_Zone == kRight;
    const bool top = m_Zone == kTopLeft || m_Zone == kTopRight || m_Zone == kTop;
    const bool bottom = m_Zone == kBottomLeft || m_Zone == kBottomRight || m_Zone == kBottom;
    // Each dragged edge is limited by the opposite edge, which stays where it was. From 10 to 50
    // with a smallest width of 16, dragging the left edge by 60 stops it at 34. A corner moves one
    // edge in each direction.
    if (left) r.left = Within(m_Start.left + dx, 0, m_Start.right - mw);
    if (right) r.right = Within(m_Start.right + dx, m_Start.left + mw, size.cx);
    if (top) r.top = Within(m_Start.top + dy, 0, m_Start.bottom - mh);
    if (bottom) r.bottom = Within(m_Start.bottom + dy, m_Start.top + mh, size.cy);
    return r;
}
