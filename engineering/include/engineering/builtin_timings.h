// The built-in timings the manual resolution editor starts from: VESA DMT and CVT timings of the
// common panel sizes at 50, 60 and 75 Hz, in the timing entry layout (native byte order).
#pragma once

#include "moduledb/preset/preset_work_areas.h"

constexpr int kBuiltInTimings = 34;
// Refresh as nominal 0.1 Hz, horizontal frequency rounded to 0.1 kHz, PLL bytes of the clock.
extern const VModeEntry (&G_BuiltInTimings)[kBuiltInTimings];
