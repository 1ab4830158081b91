// The private state of a window, shared by the files of the base window.
#pragma once

#include <QImage>
#include <QMenuBar>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <vector>

#include "platform/window_class.h"
#include "platform/wnd.h"

struct CWnd::Impl {
    QPointer<QWidget> widget;
    QPointer<QWidget> client; // the client area of a window with a non-client area of the layer
    bool owned = false;
    bool layerFrame = false;     // made by Create: non-client model, hit codes, WM_SETCURSOR
    bool frameDirty = false;     // frame styles changed: laid out at the next move or size
    std::vector<CWnd*> children; // in creation order
    std::map<UINT_PTR, std::unique_ptr<QTimer>> timers;
    CMenu* menu = nullptr;
    QPointer<QMenuBar> menuBar;
    WindowClass windowClass;
    std::unique_ptr<QImage> backing;   // what the window DC draws, shown by the paint event
    std::unique_ptr<QImage> ncBacking; // what CWindowDC draws over the whole window
    std::vector<std::unique_ptr<CDC>> windowDCs;
    // A paint handler of the window runs (WM_NCPAINT, WM_ERASEBKGND, WM_PAINT): what it asks to be
    // painted lands in this paint, it schedules none.
    int painting = 0;
    bool ncPainting = false;     // WM_NCPAINT: the frame's painter is open
    bool drawnInPaint = false;   // the window DC drew during WM_PAINT: shown once the handler returns
    bool ncDrawnInPaint = false; // CWindowDC drew during WM_PAINT: the frame shows it without WM_NCPAINT
    bool droppedTraced = false;  // a dropped paint request was traced
    QSize ncBackingOnly;         // the frame's next paint at this size shows what CWindowDC drew, alone
    QPoint movedTo{-1000000, -1000000}; // client origin of the last WM_MOVE
};

CWnd::Impl& ImplOf(const CWnd& wnd);

// The message a window is handling, innermost last (Default and OnCmdMsg read it).
struct CurrentMessage {
    CWnd* wnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
const CurrentMessage* CurrentMessageOf(const CWnd* wnd);
