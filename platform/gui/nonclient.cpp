// The non-client area of the layer's windows: bands, hit codes, default frame, mouse path.
#include "nonclient.h"

#include <QLinearGradient>
#include <QWindow>

#include "bridge.h"
#include "platform/input.h"
#include "platform/size_move_loop.h"
#include "wnd_impl.h"

namespace {

// The title as the window system shows it (the program's, or with the signs the desktop adds).
QString CaptionText(const QWidget* outer) {
    // The title is read from the native window handle where there is one; before the widget has a
    // handle, its own windowTitle stands in.
    const QWindow* window = outer->windowHandle();
    return window ? window->title() : outer->windowTitle();
}

QColor Colour(COLORREF c) {
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

// Each coordinate is cut to 16 bits, so a negative one survives only as its two's complement
// pattern: x = -5 is packed as 0xFFFB. Whoever unpacks the value must sign-extend both words,
// since points left of or above the origin do occur.
LPARAM PackPoint(QPoint p) {
    return MAKELPARAM(unsigned(p.x()), unsigned(p.y()));
}

// Caption buttons, right to left: close, maximise, minimise.
struct CaptionButtons {
    QRect close, maximise, minimise;
};

// Rectangles are in window coordinates, and a button that the style does not give stays a default,
// invalid QRect, which PaintFrame tests for and which contains no point in HitTest. With a caption
// of 19, frameX 3 and width 200, buttons are 16 by 14: close starts at x 179, maximise at 161 and
// minimise at 145.
CaptionButtons ButtonsOf(const CWnd* wnd, int width) {
    CaptionButtons b;
    const NcBands bands = NonClient::Bands(wnd);
    if (!bands.caption || !(wnd->GetStyle() & WS_SYSMENU)) return b;
    const int h = bands.caption - 5, w = h + 2;
    int right = width - bands.frameX - 2;
    b.close = QRect(right - w, bands.frameY + 2, w, h);
    right = b.close.left() - 2;
    const bool topLevel = !(wnd->GetStyle() & WS_CHILD);
    // Either box style yields both rectangles, so the layout is the same whichever of the two is
    // set.
    if (topLevel && (wnd->GetStyle() & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX))) {
        b.maximise = QRect(right - w, b.close.top(), w, h);
        b.minimise = QRect(b.maximise.left() - w, b.close.top(), w, h);
    }
    return b;
}

// The dark lines are drawn after the light ones and so own the shared top-right and bottom-left
// corners; the softer shadow then goes one pixel inside the dark edge.
void Raised(QPainter& p, const QRect& r) {
    p.fillRect(r, Colour(GetSysColor(COLOR_BTNFACE)));
    p.setPen(Colour(GetSysColor(COLOR_BTNHIGHLIGHT)));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(Colour(GetSysColor(COLOR_3DDKSHADOW)));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());
    p.setPen(Colour(GetSysColor(COLOR_BTNSHADOW)));
    p.drawLine(r.bottomLeft() + QPoint(1, -1), r.bottomRight() + QPoint(-1, -1));
    p.drawLine(r.topRight() + QPoint(-1, 1), r.bottomRight() + QPoint(-1, -1));
}

// Kind 0 is a cross, 1 a box with a thickened top edge, and any other value a line along the
// bottom. Antialiasing is switched off again at the end so that the straight edges drawn next stay
// sharp.
void Glyph(QPainter& p, const QRect& r, int kind) {
    p.setPen(QPen(Qt::black, 1.6));
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRectF g =
        QRectF(r).adjusted(r.width() * 0.3, r.height() * 0.28, -r.width() * 0.3, -r.height() * 0.28);
    if (kind == 0) {
        p.drawLine(g.topLeft(), g.bottomRight());
        p.drawLine(g.topRight(), g.bottomLeft());
    } else if (kind == 1) {
        p.drawRect(g);
        p.drawLine(g.topLeft() + QPointF(0, 1), g.topRight() + QPointF(0, 1));
    } else {
        p.drawLine(QPointF(g.left(), g.bottom()), g.bottomRight());
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

// Any button other than the left counts as the right one, so callers must first filter events
// through Tracked. A result of 0 means there is nothing to send.
UINT ClientMessage(const QMouseEvent* e, bool doubleClicks) {
    const bool left = e->button() == Qt::LeftButton;
    switch (e->type()) {
    case QEvent::MouseMove:
        return WM_MOUSEMOVE;
    case QEvent::MouseButtonPress:
        return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
    case QEvent::MouseButtonDblClick:
        // A window class without CS_DBLCLKS gets the second press of a double click as an ordinary
        // button down, so quick clicking loses no press.
        if (!doubleClicks) return left ? WM_LBUTTONDOWN : WM_RBUTTONDOWN;
        return left ? WM_LBUTTONDBLCLK : WM_RBUTTONDBLCLK;
    case QEvent::MouseButtonRelease:
        return left ? WM_LBUTTONUP : WM_RBUTTONUP;
    default:
        return 0;
    }
}

// Unlike ClientMessage, this takes no class style: a left double click is reported as such in any
// case. A right double click becomes another button down, and a right release gives 0, so Mouse
// sends nothing for it.
UINT NcMessage(const QMouseEvent* e) {
    const bool left = e->button() == Qt::LeftButton;
    switch (e->type()) {
    case QEvent::MouseMove:
        return WM_NCMOUSEMOVE;
    case QEvent::MouseButtonPress:
        return left ? WM_NCLBUTTONDOWN : WM_NCRBUTTONDOWN;
    case QEvent::MouseButtonDblClick:
        return left ? WM_NCLBUTTONDBLCLK : WM_NCRBUTTONDOWN;
    case QEvent::MouseButtonRelease:
        return left ? WM_NCLBUTTONUP : 0;
    default:
        return 0;
    }
}

// Moves pass whatever button is held; other events pass only for the left and right buttons. This
// is what lets the message functions treat "not left" as "right".
bool Tracked(const QMouseEvent* e) {
    return e->type() == QEvent::MouseMove || e->button() == Qt::LeftButton || e->button() == Qt::RightButton;
}

// Sends a client mouse message and, after a right button release, WM_CONTEXTMENU.
void SendClient(CWnd* wnd, const QMouseEvent* e, bool doubleClicks) {
    const UINT message = ClientMessage(e, doubleClicks);
    if (!message) return;
    // The handle is taken before sending, because the handler may destroy the window; the handle
    // can still be tested afterwards.
    const HWND self = wnd->GetSafeHwnd();
    const QPoint global = e->globalPosition().toPoint();
    // The position is mapped afresh from the global point, since the event may have arrived at
    // another widget, such as the frame or, during capture, a different window. The result can
    // therefore lie outside the client area. WM_CONTEXTMENU gets the global point instead.
    const QPoint p = wnd->GetClientWidget()->mapFromGlobal(global);
    wnd->SendMessage(message, MouseKeyFlags(e), PackPoint(p));
    if (message == WM_RBUTTONUP && IsWindow(self))
        wnd->SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(self), PackPoint(global));
}

} // namespace

// CustomizeWindowHint turns off Qt's default title bar hints, so the buttons follow the style bits
// alone. The close button comes with WS_SYSMENU.
Qt::WindowFlags CaptionFlags(DWORD style) {
    Qt::WindowFlags flags = Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (style & WS_SYSMENU) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    if (style & WS_MINIMIZEBOX) flags |= Qt::WindowMinimizeButtonHint;
    if (style & WS_MAXIMIZEBOX) flags |= Qt::WindowMaximizeButtonHint;
    return flags;
}

// Reads buttons(), the set held down after the event, not button(), the one that caused it. A left
// release thus no longer carries MK_LBUTTON.
UINT MouseKeyFlags(const QMouseEvent* e) {
    UINT keys = 0;
    if (e->buttons() & Qt::LeftButton) keys |= MK_LBUTTON;
    if (e->buttons() & Qt::RightButton) keys |= MK_RBUTTON;
    if (e->modifiers() & Qt::ShiftModifier) keys |= MK_SHIFT;
    if (e->modifiers() & Qt::ControlModifier) keys |= MK_CONTROL;
    return keys;
}

// The frame kinds exclude each other and are tried from thickest claim to thinnest: a sizing frame
// wins over a dialog frame, and that over a plain border. With none of them the frame insets stay
// 0.
NcBands BandsOf(DWORD style, bool hasMenu) {
    NcBands b;
    if (style & WS_THICKFRAME) {
        b.frameX = GetSystemMetrics(SM_CXFRAME);
        // WS_CAPTION is made of WS_BORDER and WS_DLGFRAME together, so the whole mask must be
        // compared. A plain non-zero test would give every bordered window a caption.
        b.frameY = GetSystemMetrics(SM_CYFRAME);
    } else if ((style & WS_CAPTION) == WS_CAPTION || (style & WS_DLGFRAME)) {
        b.frameX = GetSystemMetrics(SM_CXDLGFRAME);
        b.frameY = GetSystemMetrics(SM_CYDLGFRAME);
    } else if (style & WS_BORDER) {
        b.frameX = GetSystemMetrics(SM_CXBORDER);
        b.frameY = GetSystemMetrics(SM_CYBORDER);
    }
    if ((style & WS_CAPTION) == WS_CAPTION) b.caption = GetSystemMetrics(SM_CYCAPTION);
    if (hasMenu) b.menu = GetSystemMetrics(SM_CYMENU);
    return b;
}

bool NonClient::IsLayerWindow(const CWnd* wnd) {
    return wnd && wnd->m_impl->layerFrame;
}

// A window without a layer frame has all insets 0, which makes its whole area client area for
// Layout and HitTest.
NcBands NonClient::Bands(const CWnd* wnd) {
    if (!IsLayerWindow(wnd)) return {};
    return BandsOf(wnd->GetStyle(), wnd->m_impl->menuBar != nullptr);
}

// The dirty mark is cleared only once both widgets exist, so an early call leaves it standing.
// With a frame of 4, a caption of 19 and a menu of 20, a window of 200 by 100 gets its client at
// (4, 43), sized 192 by 53. Sizes stop at 0 when the window is smaller than its bands.
void NonClient::Layout(CWnd* wnd) {
    QWidget* outer = wnd->GetWidget();
    QWidget* client = wnd->m_impl->client;
    if (!outer || !client) return;
    wnd->m_impl->frameDirty = false;
    const NcBands b = Bands(wnd);
    client->setGeometry(b.Left(), b.Top(), std::max(0, outer->width() - b.Left() - b.Right()),
                        std::max(0, outer->height() - b.Top() - b.Bottom()));
    if (QMenuBar* bar = wnd->m_impl->menuBar)
        bar->setGeometry(b.frameX, b.frameY + b.caption, std::max(0, outer->width() - 2 * b.frameX), b.menu);
    outer->update();
}

// Areas are tested from the inside out by exclusion: client first, then the frame, then the
// caption. What is left can only be the menu band. Points outside the window give HTNOWHERE.
LRESULT NonClient::HitTest(CWnd* wnd, POINT screen) {
    QWidget* outer = wnd->GetWidget();
    if (!outer) return HTNOWHERE;
    const QPoint p = outer->mapFromGlobal(QPoint(screen.x, screen.y));
    const int w = outer->width(), h = outer->height();
    if (!outer->rect().contains(p)) return HTNOWHERE;
    const NcBands b = Bands(wnd);
    if (QRect(b.Left(), b.Top(), w - b.Left() - b.Right(), h - b.Top() - b.Bottom()).contains(p))
        return HTCLIENT;
    const int x = p.x(), y = p.y();
    if (x < b.frameX || x >= w - b.frameX || y < b.frameY || y >= h - b.frameY) {
        // Without a sizing frame the edge gives HTBORDER, so no sizing code is reported for it.
        if (!(wnd->GetStyle() & WS_THICKFRAME)) return HTBORDER;
        // Corners reach along each edge as far as a caption is high.
        const int corner = GetSystemMetrics(SM_CYCAPTION) + b.frameY;
        // The first line finds the edges the point lies on, the next two widen these into corners.
        // With a caption of 19 and a frame of 4, corner is 23, so the point (0, 10) is on the left
        // edge and, as 10 < 23, also counts as top: HTTOPLEFT. In a window too small for separate
        // corners, top wins over bottom and left over right.
        bool l = x < b.frameX, r = x >= w - b.frameX, t = y < b.frameY, btm = y >= h - b.frameY;
        if (l || r) t = t || y < corner, btm = btm || y >= h - corner;
        if (t || btm) l = l || x < corner, r = r || x >= w - corner;
        if (t) return l ? HTTOPLEFT : r ? HTTOPRIGHT : HTTOP;
        if (btm) return l ? HTBOTTOMLEFT : r ? HTBOTTOMRIGHT : HTBOTTOM;
        return l ? HTLEFT : HTRIGHT;
    }
    if (y < b.frameY + b.caption) {
        const CaptionButtons buttons = ButtonsOf(wnd, w);
        if (buttons.close.contains(p)) return HTCLOSE;
        if (buttons.maximise.contains(p)) return HTMAXBUTTON;
        if (buttons.minimise.contains(p)) return HTMINBUTTON;
        return HTCAPTION;
    }
    return HTMENU;
}

// Draws from back to front: the frame fill covers the whole window, so the caption band, its text
// and the buttons must follow it.
void NonClient::PaintFrame(CWnd* wnd, QPainter& p) {
    QWidget* outer = wnd->GetWidget();
    const NcBands b = Bands(wnd);
    const QRect all = outer->rect();
    if (b.frameX == 1) {
        p.setPen(Colour(GetSysColor(COLOR_3DDKSHADOW)));
        // A one-pixel pen draws a rectangle's right and bottom lines just beyond its size, so the
        // rectangle is shrunk by one to keep them inside the window.
        p.drawRect(all.adjusted(0, 0, -1, -1));
    } else if (b.frameX > 1) {
        p.fillRect(all, Colour(GetSysColor(COLOR_BTNFACE)));
        Raised(p, all);
    }
    if (b.caption) {
        const QRect band(b.frameX, b.frameY, all.width() - 2 * b.frameX, b.caption - 1);
        QLinearGradient g(band.topLeft(), band.topRight());
        g.setColorAt(0, QColor(10, 36, 106));
        g.setColorAt(1, QColor(166, 202, 240));
        p.fillRect(band, g);
        const CaptionButtons buttons = ButtonsOf(wnd, all.width());
        QFont f = outer->font();
        f.setBold(true);
        f.setPixelSize(std::max(8, b.caption - 8));
        p.setFont(f);
        p.setPen(Qt::white);
        // The text ends at the leftmost button present, or at the band's edge when there are none.
        const int textRight = buttons.minimise.isValid() ? buttons.minimise.left()
                              : buttons.close.isValid()  ? buttons.close.left()
                                                         : band.right();
        p.drawText(
            QRect(band.left() + 4, band.top(), textRight - band.left() - 6, band.height()),
            Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
            outer->fontMetrics().elidedText(CaptionText(outer), Qt::ElideRight, textRight - band.left()));
        if (buttons.close.isValid()) Raised(p, buttons.close), Glyph(p, buttons.close, 0);
        if (buttons.maximise.isValid()) Raised(p, buttons.maximise), Glyph(p, buttons.maximise, 1);
        if (buttons.minimise.isValid()) Raised(p, buttons.minimise), Glyph(p, buttons.minimise, 2);
    }
}

// A child asks its parent first, and the parent's own default does the same, so the question
// climbs the chain of layer windows before an answer is chosen here.
LRESULT NonClient::SetCursorFor(CWnd* wnd, WPARAM wParam, LPARAM lParam) {
    // A child's parent decides first; TRUE stops.
    if ((wnd->GetStyle() & WS_CHILD) && IsLayerWindow(wnd->GetParent()) &&
        wnd->GetParent()->SendMessage(WM_SETCURSOR, wParam, lParam))
        return TRUE;
    // LOWORD is unsigned while hit codes may be negative, so the cast restores the sign.
    const int hit = static_cast<std::int16_t>(LOWORD(std::uintptr_t(lParam)));
    UINT id = IDC_ARROW;
    switch (hit) {
    case HTCLIENT:
        // The class cursor applies over the client area only. A window with no class name falls
        // through to the arrow, while a named class without a cursor returns FALSE and leaves the
        // cursor as it is.
        if (wnd->m_impl->windowClass.cursor) {
            SetCursor(wnd->m_impl->windowClass.cursor);
            return TRUE;
        }
        if (!wnd->m_impl->windowClass.name.empty())
            return FALSE; // a class without cursor: the window sets it
        break;
    case HTLEFT:
    case HTRIGHT:
        id = IDC_SIZEWE;
        break;
    case HTTOP:
    case HTBOTTOM:
        id = IDC_SIZENS;
        break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        id = IDC_SIZENWSE;
        break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        id = IDC_SIZENESW;
        break;
    default:
        break;
    }
    SetCursor(LoadCursor(nullptr, id));
    return TRUE;
}

// The hit code from WM_NCHITTEST steers both later messages, so the order is fixed. Each message
// can run a handler that destroys the window, hence the IsWindow checks before wnd is used again.
// True means the event is used up, even when the window has gone.
bool NonClient::Mouse(CWnd* wnd, QWidget* from, QMouseEvent* e) {
    if (!Tracked(e)) return false;
    // While a size or move loop runs, the event is swallowed here; CapturedMouse leaves it alone
    // in the same state.
    if (InSizeMoveLoop()) return true;
    const HWND self = wnd->GetSafeHwnd();
    const QPoint global = e->globalPosition().toPoint();
    NoteCursorWidget(from);
    const LRESULT hit = wnd->SendMessage(WM_NCHITTEST, 0, PackPoint(global));
    if (!IsWindow(self)) return true;
    // A release sends no WM_SETCURSOR. For the rest, the high word of lParam names the triggering
    // message, and a double click is given as a plain button down.
    if (e->type() != QEvent::MouseButtonRelease) {
        const UINT trigger = e->type() == QEvent::MouseMove  ? WM_MOUSEMOVE
                             : e->button() == Qt::LeftButton ? WM_LBUTTONDOWN
                                                             : WM_RBUTTONDOWN;
        wnd->SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(self),
                         MAKELPARAM(unsigned(hit) & 0xFFFF, trigger));
        if (!IsWindow(self)) return true;
    }
    if (hit == HTCLIENT) {
        SendClient(wnd, e, wnd->m_impl->windowClass.style & CS_DBLCLKS);
    } else if (const UINT message = NcMessage(e)) {
        wnd->SendMessage(message, WPARAM(hit), PackPoint(global));
    }
    return true;
}

// No hit test or cursor message is sent during capture: whatever lies under the pointer, the
// capturing window gets client messages. False leaves the event to the caller.
bool NonClient::CapturedMouse(QMouseEvent* e) {
    CWnd* capture = GetCapture();
    if (!capture || !capture->GetClientWidget() || !Tracked(e)) return false;
    if (InSizeMoveLoop()) return false;
    SendClient(capture, e, capture->m_impl->windowClass.style & CS_DBLCLKS);
    return true;
}
