// Sleep and tick of the console.
#pragma once

#include "ctrl_zol/win_types.h"

void Sleep(DWORD ms);
// Milliseconds on a steady clock; wraps like the Windows tick count.
DWORD GetTickCount();
