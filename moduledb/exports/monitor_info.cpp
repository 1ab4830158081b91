// getmonitor_info: the monitors as the window system reports them.
#include <QGuiApplication>
#include <QScreen>
#include <cmath>
#include <cstring>

#include "moduledb/exported_helpers.h"
#include "platform/frame_metrics.h"

namespace {

// Frame, caption and menu bar sizes of a normal top-level window: those the window layer draws.
constexpr int kFrameWidth = frame_metrics::kSizingFrame;
constexpr int kFrameHeight = frame_metrics::kSizingFrame;
constexpr int kCaptionHeight = frame_metrics::kCaption;
constexpr int kMenuHeight = frame_metrics::kMenu;

// The record being filled and the next monitor slot; calls must not overlap.
monitorinfo* g_target = nullptr;
int g_index = 0;

// Bits each pixel takes: a 24-bit colour screen keeps its pixels in 32 bits (true colour).
int BitsPerPixelOfDepth(int depth) {
    return depth == 24 ? 32 : depth;
}

} // namespace

int getmonitor_info(monitorinfo* info) {
    g_target = info;
    g_index = 0;
    if (!g_target) return 1;
    const QList<QScreen*> screens = qGuiApp ? QGuiApplication::screens() : QList<QScreen*>();
    QScreen* primary = qGuiApp ? QGuiApplication::primaryScreen() : nullptr;
    const QRect virtualArea = primary ? primary->virtualGeometry() : QRect();
    g_target->virtualwidth = virtualArea.width();
    g_target->virtualheight = virtualArea.height();
    g_target->virtualleft = virtualArea.left();
    g_target->virtualtop = virtualArea.top();
    g_target->framewidth = kFrameWidth;
    g_target->frameheight = kFrameHeight;
    g_target->captionheight = kCaptionHeight;
    g_target->menuheight = kMenuHeight;
    g_target->count = static_cast<std::int32_t>(screens.size());

    for (QScreen* screen : screens) {
        if (g_index >= kMaxMonitors) break;
        const int i = g_index;
        g_target->hmonitor[i] = reinterpret_cast<HMONITOR>(screen);
        g_target->primary[i] = screen == primary ? 1 : 0;
        const QRect area = screen->geometry();
        WRect& r = g_target->rect[i];
        r.left = area.left();
        r.top = area.top();
        r.right = area.left() + area.width();
        r.bottom = area.top() + area.height();
        r.width = r.right - r.left;
        r.height = r.bottom - r.top;
        const QByteArray name = screen->name().toLocal8Bit();
        std::memset(g_target->device[i], 0, sizeof g_target->device[i]);
        std::strncpy(g_target->device[i], name.constData(), sizeof g_target->device[i] - 1);
        g_target->frequency[i] = static_cast<std::int32_t>(std::lround(screen->refreshRate()));
        g_target->bitsperpixel[i] = BitsPerPixelOfDepth(screen->depth());
        ++g_index;
    }
    return 1;
}
