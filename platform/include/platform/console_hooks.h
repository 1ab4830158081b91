// The host hooks that the console installs in the device library: link messages and trace lines
// are queued to the user-interface thread by value and dropped when the window is gone.
#pragma once

#include "ctrl_zol/host_hooks.h"

ctrl_zol::HostHooks ConsoleHostHooks();
