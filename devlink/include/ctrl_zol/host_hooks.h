// How the library reaches windows: through hooks that the host program installs.
// With no hook installed, messages and trace lines go nowhere.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

namespace ctrl_zol {

// Posts (never sends) a private message to a window; may be called from any thread.
using PostMessageHook = void (*)(HWND wnd, UINT msg, WPARAM wParam, LPARAM lParam);

// Hands a per-command trace line (kMsgNetTraceLine from CZOL_Net, kMsgComTraceLine from CCOM) to a window.
// The text is passed by value: the host queues it; the library keeps nothing.
using TraceLineHook = void (*)(HWND wnd, UINT msg, std::string text);

// Shows a message box for the library (caption, text, icon flags). Called from any thread:
// the host decides where and whether it is shown. None installed: nothing is shown.
using MessageBoxHook = void (*)(const std::string& caption, const std::string& text, UINT flags);

struct HostHooks {
    PostMessageHook postMessage = nullptr;
    TraceLineHook traceLine = nullptr;
    MessageBoxHook messageBox = nullptr;
};

void SetHostHooks(const HostHooks& hooks);
HostHooks GetHostHooks();

// Called again and again, on the blocking thread, while a reply wait, a sleep of the library or a
// connect blocks: a host with windows keeps them painted meanwhile (and runs nothing else). May be
// called from any thread; the hook decides. None installed: nothing.
using BlockingStepHook = void (*)();
void SetBlockingStepHook(BlockingStepHook hook);
void BlockingStep();

} // namespace ctrl_zol
