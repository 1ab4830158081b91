// The console's host hooks for the device library.
#include "platform/console_hooks.h"

#include <QCoreApplication>
#include <QTimer>

#include "bridge.h"

#include "ctrl_zol/private_messages.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"

namespace {

// Progress of an upload or a reboot wait: a routine on the user-interface thread blocks it, so a
// queued message would move nothing until the job has ended.
bool IsProgress(UINT msg) {
    return msg == ctrl_zol::kMsgRebootText || msg == ctrl_zol::kMsgMainProgress;
}

// The status-text form of the progress message.
constexpr LPARAM kProgressText = 3;

void PostHook(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (IsProgress(msg) && IsUserInterfaceThread())
        SendMessage(wnd, msg, wParam, lParam);
    else
        PostMessage(wnd, msg, wParam, lParam);
}

void TraceHook(HWND wnd, UINT msg, std::string text) {
    if (msg != ctrl_zol::kMsgRebootText) {
        PostTextMessage(wnd, msg, std::move(text));
    } else if (IsUserInterfaceThread()) {
        SendMessage(wnd, msg, reinterpret_cast<WPARAM>(text.c_str()), kProgressText);
    } else {
        PostCharTextMessage(wnd, msg, std::move(text), kProgressText);
    }
}

// Shown from the user-interface thread; the calling link thread does not wait for the answer. While
// the thread's messages are held (a blocking step painting its windows) the box waits too, and while
// another box is on the screen it comes once that one is answered: one box at a time.
void MessageBoxHook(const std::string& caption, const std::string& text, UINT flags) {
    auto* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(
        app,
        [caption, text, flags] {
            if (HeldMessages::Active())
                MessageBoxHook(caption, text, flags);
            else if (MessageBoxOpen())
                QTimer::singleShot(50, [caption, text, flags] { MessageBoxHook(caption, text, flags); });
            else
                MessageBox(nullptr, text, caption, flags);
        },
        Qt::QueuedConnection);
}

} // namespace

ctrl_zol::HostHooks ConsoleHostHooks() {
    return {&PostHook, &TraceHook, &MessageBoxHook};
}
