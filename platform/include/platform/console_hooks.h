// The host hooks that the console installs in the device library: link messages and trace lines
// are queued to the user-interface thread by value and dropped when the window is gone. Progress
// (WM_USER+4, WM_USER+5) raised on the user-interface thread itself is sent at once, since the routine
// raising it blocks that thread; a text sent as WM_USER+4 arrives with wParam its zero-terminated
// characters and lParam 3, from any thread.
#pragma once

#include "ctrl_zol/host_hooks.h"

ctrl_zol::HostHooks ConsoleHostHooks();
