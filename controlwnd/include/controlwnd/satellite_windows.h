// The control window's satellite windows: the clock windows, the module layout window and the TEQ
// meter windows.
#pragma once

#include "audio/analog_meter_wnd.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/module_layout_wnd.h"
