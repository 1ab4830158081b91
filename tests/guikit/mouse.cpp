/*
 * Feeds simulated mouse input to the top-level QWindow of a CWnd, leaving Qt to find the child
 * under the point. Callers give screen coordinates, which are mapped to that window just before
 * each event. LoopDrive does the same from inside a move or sizing loop through an observer, and
 * the remaining helpers supply screen points, stacking order and popup pictures.
 */
#include "guikit/mouse.h"

#include <QDir>
#include <QMenu>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>
#include <QWindow>

#include "guikit/gui_kit.h"
#include "platform/menu.h"
#include "platform/size_move_loop.h"

namespace guikit {

namespace {

// A widget has no window handle until its native window is created; the result is then null and
// the mouse functions do nothing.
QWindow* TopWindow(CWnd* wnd) {
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    return w ? w->window()->windowHandle() : nullptr;
}

QPoint Local(QWindow* window, QPoint screen) {
    return window->mapFromGlobal(screen);
}

} // namespace

void MouseMove(CWnd* wnd, QPoint screen) {
    if (QWindow* w = TopWindow(wnd)) QTest::mouseMove(w, Local(w, screen));
}

void MousePress(CWnd* wnd, QPoint screen, Qt::MouseButton button, Qt::KeyboardModifiers modifiers) {
    if (QWindow* w = TopWindow(wnd)) QTest::mousePress(w, button, modifiers, Local(w, screen));
}

void MouseRelease(CWnd* wnd, QPoint screen, Qt::MouseButton button) {
    if (QWindow* w = TopWindow(wnd)) QTest::mouseRelease(w, button, Qt::NoModifier, Local(w, screen));
}

void MouseDoubleClick(CWnd* wnd, QPoint screen) {
    if (QWindow* w = TopWindow(wnd)) QTest::mouseDClick(w, Qt::LeftButton, Qt::NoModifier, Local(w, screen));
}

LoopDrive::LoopDrive(std::vector<QPoint> points) : m_points(std::move(points)) {
    SetSizeMoveLoopObserver([this](CWnd& wnd) {
        ++loops;
        // The handle is taken up front because a move may destroy `wnd`; afterwards only the
        // handle can be tested.
        const HWND h = wnd.GetSafeHwnd();
        QWindow* w = TopWindow(&wnd);
        if (!w) return;
        for (const QPoint& p : m_points) {
            QTest::mouseMove(w, Local(w, p));
            if (!IsWindow(h)) return; // a handler destroyed it
        }
        // back() needs a non-empty list, so without points no release is sent.
        if (!m_points.empty())
            QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, Local(w, m_points.back()));
    });
}

LoopDrive::~LoopDrive() {
    SetSizeMoveLoopObserver(nullptr);
}

// With the window's corner at (100, 50), the point (5, 8) gives (105, 58).
QPoint WindowPoint(CWnd* wnd, int x, int y) {
    RECT r;
    wnd->GetWindowRect(&r);
    return QPoint(r.left + x, r.top + y);
}

QPoint ScrollBarPoint(CWnd* bar, int part) {
    auto* w = qobject_cast<QScrollBar*>(bar ? bar->GetWidget() : nullptr);
    // Anything but a scroll bar yields the point (0, 0).
    if (!w) return {};
    QStyleOptionSlider o;
    o.initFrom(w);
    o.orientation = w->orientation();
    o.minimum = w->minimum();
    o.maximum = w->maximum();
    o.sliderPosition = o.sliderValue = w->sliderPosition();
    o.pageStep = w->pageStep();
    o.singleStep = w->singleStep();
    const QRect r = w->style()->subControlRect(QStyle::CC_ScrollBar, &o, QStyle::SubControl(part), w);
    return w->mapToGlobal(r.center());
}

std::vector<CWnd*> ZOrder(CWnd* parent) {
    std::vector<CWnd*> out;
    QWidget* client = parent ? parent->GetClientWidget() : nullptr;
    if (!client) return out;
    const auto kids = client->children();
    // Qt keeps sibling widgets bottom to top, raise() moving one to the end of the list, so
    // walking backwards gives the topmost first.
    for (auto it = kids.rbegin(); it != kids.rend(); ++it)
        if ((*it)->isWidgetType())
            if (CWnd* w = CWnd::FromWidget(*it)) out.push_back(w);
    return out;
}

} // namespace guikit

namespace guikit {

std::string SavePopupScreenshot(CMenu* menu, CWnd* owner, QPoint at, const std::string& name) {
    if (!menu || !menu->GetQMenu()) return {};
    // Runs before the menu is shown, so changes made by its handlers appear in the picture.
    menu->InitPopup(owner, 0);
    QMenu* q = menu->GetQMenu();
    // popup() returns at once, unlike exec(), so events must be processed before the grab.
    q->popup(at);
    ProcessEvents();
    QDir().mkpath(QUILLON_SCREENSHOT_DIR);
    const std::string path = std::string(QUILLON_SCREENSHOT_DIR) + "/" + name + ".png";
    const bool saved = q->grab().save(QString::fromStdString(path));
    q->close();
    return saved ? path : std::string();
}

} // namespace guikit
