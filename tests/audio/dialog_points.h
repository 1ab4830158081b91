// Points of a dialog for the palette tests: a control's rectangle in client coordinates, a real left
// click at a client point, and colours compared as the screen keeps them.
#pragma once

#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "platform/dialog.h"

namespace audio_dialog_points {

inline RECT ItemRect(CDialog& d, int id) {
    RECT r;
    d.GetDlgItem(id)->GetWindowRect(&r);
    d.ScreenToClient(&r);
    return r;
}

inline void ClickAt(CDialog& d, int x, int y) {
    POINT p{x, y};
    d.ClientToScreen(&p);
    guikit::MousePress(&d, QPoint(p.x, p.y));
    guikit::MouseRelease(&d, QPoint(p.x, p.y));
    guikit::ProcessEvents(10);
}

// Within a few steps per component.
inline bool Near(COLORREF a, COLORREF b) {
    const auto close = [](int x, int y) { return x - y <= 4 && y - x <= 4; };
    return close(GetRValue(a), GetRValue(b)) && close(GetGValue(a), GetGValue(b)) &&
           close(GetBValue(a), GetBValue(b));
}

} // namespace audio_dialog_points
