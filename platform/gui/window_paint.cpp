// The window DC and its backing image, painting at once, layered windows.
#include <QPainter>
#include <QWidget>
#include <QWindow>

#include "bridge.h"
#include "platform/dc.h"
#include "wnd_impl.h"

namespace {

// Draws into the window's backing image; the client area shows it at its next paint.
class WindowDC : public CDC {
  public:
    WindowDC(QImage* image, QWidget* client) : m_client(client) {
        m_ownPainter = std::make_unique<QPainter>(image);
        m_ownPainter->setFont(client->font());
        Begin(m_ownPainter.get());
    }
    ~WindowDC() override {
        End();
        if (m_client) m_client->update();
    }

  private:
    QPointer<QWidget> m_client;
};

} // namespace

const QImage* BackingOf(const CWnd* wnd) {
    return ImplOf(*wnd).backing.get();
}

void ResizeBacking(CWnd* wnd) {
    auto& backing = ImplOf(*wnd).backing;
    QWidget* client = wnd->GetClientWidget();
    if (!backing || !client || backing->size() == client->size() || !ImplOf(*wnd).windowDCs.empty()) return;
    QImage grown(client->size().expandedTo(QSize(1, 1)), QImage::Format_ARGB32_Premultiplied);
    grown.fill(Qt::transparent);
    QPainter(&grown).drawImage(0, 0, *backing);
    *backing = std::move(grown);
}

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
    m_impl->windowDCs.push_back(std::make_unique<WindowDC>(backing.get(), client));
    return m_impl->windowDCs.back().get();
}

int CWnd::ReleaseDC(CDC* dc) {
    auto& dcs = m_impl->windowDCs;
    const auto it = std::find_if(dcs.begin(), dcs.end(), [dc](const auto& d) { return d.get() == dc; });
    if (it == dcs.end()) return 0;
    dcs.erase(it);
    return 1;
}

void ShowOnScreenNow(QWidget* w) {
    if (!w || !w->isVisible()) return;
    w->repaint(); // the window and its children, without running the event loop
}

BOOL CWnd::SetLayeredWindowAttributes(COLORREF key, BYTE alpha, DWORD flags) {
    QWidget* w = GetWidget();
    if (!w || !w->isWindow()) return FALSE;
    m_dwExStyle |= WS_EX_LAYERED;
    if (flags & LWA_ALPHA) w->setWindowOpacity(alpha / 255.0);
    if (flags & LWA_COLORKEY) {
        // The key colour is transparent: the window shows only where it paints other colours.
        w->setAttribute(Qt::WA_TranslucentBackground, true);
        w->setProperty("quillon_colorkey", QVariant::fromValue(quint32(key)));
    }
    return TRUE;
}
