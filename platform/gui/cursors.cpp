// Cursors: the system ones mapped to Qt's shapes, the program's own from resources/cursors
// (XPM pictures whose values line carries the hot spot), and the cursor currently set.
#include <QCursor>
#include <QFile>
#include <QGuiApplication>
#include <QPixmap>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

#include <map>
#include <memory>

#include "bridge.h"
#include "platform/input.h"

// Hands out cursor handles and remembers which one is set. LoadCursor keeps an entry per id in one
// of two tables, system or own, and the handle is the address of that entry. SetCursor takes such
// a handle and shows it on the client widget of the capture window, or without a capture on the
// widget last given to NoteCursorWidget.
struct CursorResource {
    UINT id = 0;
    QCursor cursor;
};

namespace {

// Nothing here erases an entry, and the unique_ptr keeps its address fixed while the map grows, so
// a handle stays good for as long as the tables live.
std::map<UINT, std::unique_ptr<CursorResource>> g_system, g_own;
HCURSOR g_current = nullptr;
// Turns null by itself when the widget is destroyed, so SetCursor cannot reach a dead one.
QPointer<QWidget> g_cursorWidget;
// Only the address counts: it is the non-null instance that sends LoadCursor to g_own.
int g_instance;

bool SystemShape(UINT id, Qt::CursorShape* shape) {
    static const std::map<UINT, Qt::CursorShape> shapes{
        {IDC_ARROW, Qt::ArrowCursor},        {IDC_IBEAM, Qt::IBeamCursor},
        {IDC_WAIT, Qt::WaitCursor},          {IDC_CROSS, Qt::CrossCursor},
        {IDC_UPARROW, Qt::UpArrowCursor},    {IDC_SIZENWSE, Qt::SizeFDiagCursor},
        {IDC_SIZENESW, Qt::SizeBDiagCursor}, {IDC_SIZEWE, Qt::SizeHorCursor},
        {IDC_SIZENS, Qt::SizeVerCursor},     {IDC_SIZEALL, Qt::SizeAllCursor},
        {IDC_NO, Qt::ForbiddenCursor},       {IDC_HAND, Qt::PointingHandCursor},
        {IDC_APPSTARTING, Qt::BusyCursor}};
    const auto it = shapes.find(id);
    if (it == shapes.end()) return false;
    *shape = it->second;
    return true;
}

std::unique_ptr<CursorResource> LoadOwn(UINT id) {
    const QString path = QStringLiteral(":/resources/cursors/%1.xpm").arg(id);
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return nullptr;
    // The pixmap does not give the hot spot, so the file is also read as text: "32 32 3 1 5 7"
    // yields 5, 7.
    const QString text = QString::fromLatin1(f.readAll());
    const QPixmap picture(path, "XPM");
    if (picture.isNull()) return nullptr;
    // "width height colours chars-per-pixel hot-x hot-y"
    static const QRegularExpression values(
        QStringLiteral("\"\\s*\\d+\\s+\\d+\\s+\\d+\\s+\\d+\\s+(\\d+)\\s+(\\d+)\\s*\""));
    const auto m = values.match(text);
    auto r = std::make_unique<CursorResource>();
    r->id = id;
    // A values line with only four numbers does not match; Qt then puts the hot spot at the centre
    // of the picture.
    r->cursor =
        m.hasMatch() ? QCursor(picture, m.captured(1).toInt(), m.captured(2).toInt()) : QCursor(picture);
    return r;
}

} // namespace

HINSTANCE AfxGetInstanceHandle() {
    return &g_instance;
}

HCURSOR LoadCursor(HINSTANCE instance, UINT id) {
    auto& table = instance ? g_own : g_system;
    // An id that cannot be loaded leaves a null slot, so the next call tries again.
    auto& slot = table[id];
    if (!slot) {
        if (instance) {
            slot = LoadOwn(id);
        } else if (Qt::CursorShape shape; SystemShape(id, &shape)) {
            slot = std::make_unique<CursorResource>();
            slot->id = id;
            slot->cursor = QCursor(shape);
        }
    }
    return slot.get();
}

HCURSOR LoadAppCursor(UINT id) {
    return LoadCursor(AfxGetInstanceHandle(), id);
}

UINT CursorId(HCURSOR cursor) {
    return cursor ? cursor->id : 0;
}

const QCursor& QCursorOf(HCURSOR cursor) {
    static const QCursor arrow(Qt::ArrowCursor);
    return cursor ? cursor->cursor : arrow;
}

void NoteCursorWidget(QWidget* widget) {
    g_cursorWidget = widget;
}

// Null hides the pointer here, while QCursorOf turns null into the arrow. The handle is recorded
// even when there is no widget to show it on.
HCURSOR SetCursor(HCURSOR cursor) {
    const HCURSOR previous = g_current;
    g_current = cursor;
    QWidget* target = g_cursorWidget;
    if (CWnd* capture = GetCapture()) target = capture->GetClientWidget();
    if (target) {
        if (cursor)
            target->setCursor(cursor->cursor);
        else
            target->setCursor(Qt::BlankCursor);
    }
    return previous;
}

HCURSOR GetCursor() {
    return g_current;
}

BOOL GetCursorPos(POINT* point) {
    if (!point) return FALSE;
    const QPoint p = LastCursorPos();
    *point = {p.x(), p.y()};
    return TRUE;
}
