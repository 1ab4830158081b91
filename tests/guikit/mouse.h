// Real mouse input for tests: QTest events through the window system path (hit testing, implicit
// grab, button state), at screen points; and scripts for the move and sizing loops.
#pragma once

#include <QPoint>

#include <string>
#include <vector>

#include "platform/wnd.h"

namespace guikit {

// The top-level window under which a screen point is delivered: that of `wnd`.
void MouseMove(CWnd* wnd, QPoint screen);
void MousePress(CWnd* wnd, QPoint screen, Qt::MouseButton button = Qt::LeftButton,
                Qt::KeyboardModifiers modifiers = Qt::NoModifier);
void MouseRelease(CWnd* wnd, QPoint screen, Qt::MouseButton button = Qt::LeftButton);
void MouseDoubleClick(CWnd* wnd, QPoint screen);

// While it exists, each move or sizing loop is driven by real mouse moves to these screen points,
// then the release at the last one.
class LoopDrive {
  public:
    explicit LoopDrive(std::vector<QPoint> points);
    ~LoopDrive();
    LoopDrive(const LoopDrive&) = delete;
    LoopDrive& operator=(const LoopDrive&) = delete;
    int loops = 0;

  private:
    std::vector<QPoint> m_points;
};

// A point of a window in screen coordinates: (x, y) from the window rectangle's top-left corner.
QPoint WindowPoint(CWnd* wnd, int x, int y);
// The child windows of a parent, topmost first.
std::vector<CWnd*> ZOrder(CWnd* parent);
// The centre, in screen coordinates, of a part of a scroll bar control as its style draws it: an
// arrow (QStyle::SC_ScrollBarAddLine, SC_ScrollBarSubLine) or the thumb (SC_ScrollBarSlider).
QPoint ScrollBarPoint(CWnd* bar, int part);

} // namespace guikit

class CMenu;
namespace guikit {
// Shows a popup menu offscreen at a screen point after its WM_INITMENUPOPUP pass, saves it as
// <build>/screenshots/<name>.png, closes it; returns the path.
std::string SavePopupScreenshot(CMenu* menu, CWnd* owner, QPoint at, const std::string& name);
} // namespace guikit
