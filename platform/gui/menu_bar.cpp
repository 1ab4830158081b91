// The menu bar of a top-level window: a non-client band below the caption. Opening it sends
// WM_INITMENU once, each popup and cascade WM_INITMENUPOPUP and its items' enable queries before
// it shows; a chosen item arrives as WM_COMMAND (id, 0).
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

#include "bridge.h"
#include "nonclient.h"
#include "wnd_impl.h"

namespace {

const char* kIdProperty = "quillon_id";
const char* kOpenProperty = "quillon_menu_open";

bool AnyPopupVisible(QMenuBar* bar) {
    for (QAction* a : bar->actions())
        if (a->menu() && a->menu()->isVisible()) return true;
    return false;
}

// WM_INITMENUPOPUP and the enable queries of a popup (and, as each opens, its cascades).
void WatchPopup(QMenuBar* bar, HWND owner, CMenu* popup, UINT index, CMenu* bar_menu) {
    QObject::connect(popup->GetQMenu(), &QMenu::aboutToShow, bar, [bar, owner, popup, index, bar_menu] {
        CWnd* wnd = CWnd::FromHandle(owner);
        if (!wnd) return;
        if (!bar->property(kOpenProperty).toBool()) {
            bar->setProperty(kOpenProperty, true);
            wnd->SendMessage(WM_INITMENU, reinterpret_cast<WPARAM>(bar_menu), 0);
            if (!IsWindow(owner)) return;
        }
        wnd->SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), MAKELPARAM(index, 0));
        if (IsWindow(owner)) UpdateMenuItems(wnd, popup);
    });
    QObject::connect(popup->GetQMenu(), &QMenu::aboutToHide, bar, [bar] {
        QTimer::singleShot(0, bar, [bar] {
            if (!AnyPopupVisible(bar)) bar->setProperty(kOpenProperty, false);
        });
    });
    const UINT count = popup->GetMenuItemCount();
    for (UINT i = 0; i < count; ++i)
        if (CMenu* sub = popup->GetSubMenu(int(i))) WatchPopup(bar, owner, sub, i, bar_menu);
}

} // namespace

BOOL CWnd::SetMenu(CMenu* menu) {
    QWidget* outer = GetWidget();
    if (!outer || !NonClient::IsLayerWindow(this) || (m_dwStyle & WS_CHILD)) return FALSE;
    auto& impl = ImplOf(*this);
    delete impl.menuBar.data();
    impl.menu = menu;
    if (menu && menu->GetQMenu()) {
        auto* bar = new QMenuBar(outer);
        bar->setNativeMenuBar(false);
        impl.menuBar = bar;
        const HWND self = m_hWnd;
        const UINT count = menu->GetMenuItemCount();
        // A chosen item is taken from its own popup (or, on the bar, its own action), not from the
        // bar: an item chosen in the bar's overflow popup ("»") never reaches the bar.
        const auto choose = [self](QAction* a) {
            KeepCheck(a);
            const UINT id = a->property(kIdProperty).toUInt();
            if (id) ::PostMessage(self, WM_COMMAND, MAKEWPARAM(id, 0), 0);
        };
        for (UINT i = 0; i < count; ++i) {
            if (CMenu* sub = menu->GetSubMenu(int(i))) {
                bar->addMenu(sub->GetQMenu());
                WatchPopup(bar, self, sub, i, menu);
                QObject::connect(sub->GetQMenu(), &QMenu::triggered, bar, choose);
            } else {
                QAction* a = menu->GetQMenu()->actions()[int(i)];
                bar->addAction(a);
                QObject::connect(a, &QAction::triggered, bar, [choose, a] { choose(a); });
            }
        }
        bar->show();
    }
    NonClient::Layout(this);
    const QWidget* client = GetClientWidget();
    SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(unsigned(client->width()), unsigned(client->height())));
    return TRUE;
}

CMenu* CWnd::GetMenu() const {
    return ImplOf(*this).menu;
}

void CWnd::DrawMenuBar() {
    if (QMenuBar* bar = ImplOf(*this).menuBar) bar->update();
}
