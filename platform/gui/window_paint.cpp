// The window DC and its backing image, painting at once, layered windows.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGraphicsOpacityEffect>
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <cstdio>

#include "bridge.h"
#include "platform/clock.h"
#include "platform/dc.h"
#include "wnd_impl.h"

namespace {

// Draws into the window's backing image; the client area shows it at its next paint, or at the end
// of the paint in progress when the window's own paint handler drew it.
class WindowDC : public CDC {
  public:
    // Keeps the handle instead of the CWnd pointer, so that the destructor can find out whether
    // the window still exists.
    WindowDC(QImage* image, CWnd* wnd, QWidget* client) : m_wnd(wnd->GetSafeHwnd()), m_client(client) {
        m_ownPainter = std::make_unique<QPainter>(image);
        m_ownPainter->setFont(client->font());
        Begin(m_ownPainter.get());
    }
    ~WindowDC() override {
        End();
        CWnd* wnd = CWnd::FromHandle(m_wnd);
        // During the window's own paint a flag is enough, as that paint shows the image at its
        // end; update() would queue another one.
        if (wnd && ImplOf(*wnd).painting) {
            ImplOf(*wnd).drawnInPaint = true;
            return;
        }
        if (m_client) m_client->update();
    }

  private:
    HWND m_wnd;
    QPointer<QWidget> m_client;
};

} // namespace

bool DropsPaintRequest(CWnd* wnd) {
    auto& impl = ImplOf(*wnd);
    if (!impl.painting) return false;
    // The message is written once per window, though each such request is dropped.
    if (!impl.droppedTraced) {
        impl.droppedTraced = true;
        std::fprintf(stderr, "paint request of window \"%s\" during its own paint dropped\n",
                     wnd->GetWindowText().c_str());
    }
    return true;
}

const QImage* BackingOf(const CWnd* wnd) {
    return ImplOf(*wnd).backing.get();
}

// Keeps the old drawing at the top left; new area is transparent and anything beyond a smaller
// client is cut off.
void ResizeBacking(CWnd* wnd) {
    auto& backing = ImplOf(*wnd).backing;
    QWidget* client = wnd->GetClientWidget();
    // While a window DC is open its painter still draws into the image, which therefore must not
    // be replaced.
    if (!backing || !client || backing->size() == client->size() || !ImplOf(*wnd).windowDCs.empty()) return;
    // At least 1 by 1, because a QImage with a zero side is null and cannot be painted on.
    QImage grown(client->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QPainter(&grown).drawImage(0, 0, *backing);
    *backing = std::move(grown);
}

// The window owns the returned DC until ReleaseDC. The backing image is made on first use, so
// windows that never ask for a DC have none.
CDC* CWnd::GetDC() {
    QWidget* client = GetClientWidget();
    if (!client) return nullptr;
    auto& backing = m_impl->backing;
    if (!backing) {
        backing = std::make_unique<QImage>(client->size().expandedTo(QSize(1, 1)),
                                           QImage::Format_ARGB32_Premultiplied);
        backing->fill(Qt::transparent);
    } else {
        ResizeBacking(this);
    }
    m_impl->windowDCs.push_back(std::make_unique<WindowDC>(backing.get(), this, client));
    return m_impl->windowDCs.back().get();
}

// Erasing the entry destroys the WindowDC, and its destructor is what gets the drawing shown. A DC
// not in the list gives 0.
int CWnd::ReleaseDC(CDC* dc) {
    auto& dcs = m_impl->windowDCs;
    const auto it = std::find_if(dcs.begin(), dcs.end(), [dc](const auto& d) { return d.get() == dc; });
    if (it == dcs.end()) return 0;
    dcs.erase(it);
    return 1;
}

const QImage* NcBackingOf(const CWnd* wnd) {
    return ImplOf(*wnd).ncBacking.get();
}

// Draws with the painter of a DC borrowed from the window, so both write to the same backing
// image.
CClientDC::CClientDC(CWnd* wnd) : m_wnd(wnd), m_dc(wnd ? wnd->GetDC() : nullptr) {
    if (m_dc) Begin(m_dc->GetPainter());
}

CClientDC::~CClientDC() {
    // End() comes first because ReleaseDC destroys the borrowed painter. The window may have been
    // destroyed meanwhile, hence the check.
    End();
    if (m_dc && IsWindow(m_wnd->GetSafeHwnd())) m_wnd->ReleaseDC(m_dc);
}

// Covers the whole widget, not just the client area, and draws into a separate image that keeps
// its content when the size changes.
CWindowDC::CWindowDC(CWnd* wnd) : m_wnd(wnd) {
    QWidget* w = wnd ? wnd->GetWidget() : nullptr;
    if (!w) return;
    auto& image = ImplOf(*wnd).ncBacking;
    const QSize size = w->size().expandedTo(QSize(1, 1));
    if (!image || image->size() != size) {
        auto grown = std::make_unique<QImage>(size, QImage::Format_ARGB32_Premultiplied);
        grown->fill(Qt::transparent);
        if (image) QPainter(grown.get()).drawImage(0, 0, *image);
        image = std::move(grown);
    }
    m_ownPainter = std::make_unique<QPainter>(image.get());
    m_ownPainter->setFont(w->font());
    Begin(m_ownPainter.get());
}

CWindowDC::~CWindowDC() {
    End();
    // The painter must be finished before the image is shown or replaced.
    m_ownPainter.reset();
    QWidget* w = IsWindow(m_wnd->GetSafeHwnd()) ? m_wnd->GetWidget() : nullptr;
    if (!w) return;
    auto& impl = ImplOf(*m_wnd);
    if (impl.ncPainting) return; // WM_NCPAINT: the frame's paint shows it when the handler returns
    if (impl.painting) {
        impl.ncDrawnInPaint = true;
        return;
    }
    w->update();
}

// Returns at once for a window that is hidden, has no native window yet, is already exposed, or is
// minimised and so would only use up the wait.
void WaitExposed(QWidget* w) {
    QWindow* window = w && w->isVisible() ? w->window()->windowHandle() : nullptr;
    if (!window || window->isExposed() || (window->windowStates() & Qt::WindowMinimized)) return;
    // The window system maps the window; the program's own messages wait meanwhile.
    HeldMessages hold;
    QElapsedTimer t;
    t.start();
    // Gives up after two seconds, so a window that is never exposed cannot block the program. User
    // input stays queued meanwhile.
    while (!window->isExposed() && t.elapsed() < 2000)
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, 10);
}

void PumpWaitingMessages(int maxMs) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents, std::max(0, maxMs));
}

// Unlike PumpWaitingMessages, this also handles user input while it waits.
void WaitRunningMessages(DWORD ms) {
    SleepWithStep(ms, [] { QCoreApplication::processEvents(QEventLoop::AllEvents); });
}

void ShowOnScreenNow(QWidget* w) {
    if (!w || !w->isVisible()) return;
    WaitExposed(w);
    // repaint() paints before it returns, where update() would only queue the request.
    w->repaint(); // the window and its children
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
    QWidget* w = GetWidget();
    if (!w) return FALSE;
    if (!w->isWindow()) {
        // A child window: painted at that alpha over what its parent shows; no colour key.
        if (!(flags & LWA_ALPHA) || (flags & LWA_COLORKEY)) return FALSE;
        m_dwExStyle |= WS_EX_LAYERED;
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(w->graphicsEffect());
        // An existing opacity effect is reused, so repeated calls only change its value: alpha 128
        // gives about 0.5. The widget owns the effect.
        if (!effect) {
            effect = new QGraphicsOpacityEffect(w);
            w->setGraphicsEffect(effect);
        }
        effect->setOpacity(alpha / 255.0);
        return TRUE;
    }
    m_dwExStyle |= WS_EX_LAYERED;
    // The two flags act independently; without LWA_ALPHA the present opacity stays.
    if (flags & LWA_ALPHA) w->setWindowOpacity(alpha / 255.0);
    if (flags & LWA_COLORKEY) {
        // The key colour is transparent: the window shows only where it paints other colours.
        w->setAttribute(Qt::WA_TranslucentBackground, true);
        w->setProperty("quillon_colorkey", QVariant::fromValue(quint32(key)));
    }
    return TRUE;
}
