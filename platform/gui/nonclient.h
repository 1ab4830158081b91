// The non-client area of the layer's own windows: frame, caption and menu bands, hit codes, the
// default frame drawing, and the mouse path that turns Qt events into WM_NC* and client messages.
#pragma once

#include <QMouseEvent>
#include <QPainter>

#include "platform/wnd.h"

// Insets of the client area inside the window rectangle.
struct NcBands {
    int frameX = 0, frameY = 0; // each side
    int caption = 0;            // below the top frame
    int menu = 0;               // below the caption
    int Left() const { return frameX; }
    int Top() const { return frameY + caption + menu; }
    int Right() const { return frameX; }
    int Bottom() const { return frameY; }
};

NcBands BandsOf(DWORD style, bool hasMenu);

class NonClient {
  public:
    // Places the client widget and the menu bar inside the window after a size or style change.
    static void Layout(CWnd* wnd);
    static NcBands Bands(const CWnd* wnd);
    // Default WM_NCHITTEST: the hit code of a screen point.
    static LRESULT HitTest(CWnd* wnd, POINT screen);
    // Default WM_NCPAINT: the frame and caption the style gives.
    static void PaintFrame(CWnd* wnd, QPainter& p);
    // Default WM_SETCURSOR.
    static LRESULT SetCursorFor(CWnd* wnd, WPARAM wParam, LPARAM lParam);
    // A mouse event on the window's frame or client widget: WM_NCHITTEST, WM_SETCURSOR, then the
    // client or non-client message. False when no window of the layer takes it.
    static bool Mouse(CWnd* wnd, QWidget* from, QMouseEvent* e);
    // Mouse events while a window has the capture go to it as client messages.
    static bool CapturedMouse(QMouseEvent* e);
    static bool IsLayerWindow(const CWnd* wnd);
};

// Mouse message of a Qt event relative to the client area, and the key flags (MK_*) of the event.
UINT MouseKeyFlags(const QMouseEvent* e);
