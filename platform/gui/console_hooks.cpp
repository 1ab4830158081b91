// The console's host hooks for the device library.
#include "platform/console_hooks.h"

#include <QCoreApplication>

#include "bridge.h"

#include "platform/user_dialogs.h"
#include "platform/wnd.h"

namespace {

void PostHook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    PostMessage(wnd, msg, wParam, lParam);
}

void TraceHook(HWND wnd, UINT msg, std::string text) {
    PostTextMessage(wnd, msg, std::move(text));
}

// Shown from the user-interface thread; the calling link thread does not wait for the answer. While
// the thread's messages are held (a blocking step painting its windows) the box waits too.
void MessageBoxHook(const std::string& caption, const std::string& text, UINT flags) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [caption, text, flags] {
            if (HeldMessages::Active())
                MessageBoxHook(caption, text, flags);
            else
                MessageBox(nullptr, text, caption, flags);
        },
        Qt::QueuedConnection);
}

} // namespace

ctrl_zol::HostHooks ConsoleHostHooks() {
    return {&PostHook, &TraceHook, &MessageBoxHook};
}
