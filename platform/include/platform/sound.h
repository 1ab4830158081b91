// The PC speaker's tone. The console has no speaker of its own: the tone rings the terminal's bell when
// the program has one and lasts its length. A hook (tests: counting) takes the tone in its place.
#pragma once

#include <functional>

#include "ctrl_zol/win_types.h"

// A tone of `frequency` Hz for `ms` milliseconds; returns when it has ended.
BOOL Beep(DWORD frequency, DWORD ms);

// Receives every tone instead of the bell and the wait; empty: the bell again.
using BeepHook = std::function<void(DWORD frequency, DWORD ms)>;
void SetBeepHook(BeepHook hook);
