// What a window's timers are set to, for tests that check a window's cadence.
#pragma once

#include "platform/win_gui_types.h"

class CWnd;

// The period timer `id` of the window runs with; 0 when it is not set.
UINT TimerElapse(const CWnd& wnd, UINT_PTR id);
