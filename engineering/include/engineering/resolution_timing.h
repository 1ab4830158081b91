// The custom resolutions' timing calculator: a panel size and refresh rate worked out by the VESA
// Coordinated Video Timing formulas (standard CRT timing or reduced blanking), and the pixel-clock
// PLL dividers of a clock.
#pragma once

#include <string>

#include "moduledb/preset/preset_work_areas.h"

// The five PLL bytes of a pixel clock in MHz: N - 2, the post-divider code, M - 3, 0, 2, for the
// first N (3-129), then M (4-130), whose ratio M / N lies within the tolerance, widened until one does.
void CalcPixelClockPLL(float clockMHz, BYTE out[5]);

// Vertical sync width by the panel's aspect: 4:3 4, 16:9 5, 16:10 6, 5:4 and 15:9 7, any other 10.
int VSyncWidthOfAspect(int width, int height);

// The timing of a width x height panel at `refresh` Hz (kind, size, refresh in 0.1 Hz, totals,
// syncs, back porches, polarities, clock and horizontal frequency); the PLL bytes are left 0.
VModeEntry CalcCvtTiming(int width, int height, int refresh, bool reducedBlanking);

// "Manual Mode %.2d : %dx%d@%dHz" of entry (0-9) of an image, or "Manual Mode %.2d : Null"; the
// refresh rounded up to whole Hz, or cut down when `roundUp` is false.
std::string ManualModeLine(const BYTE* image, int entry, bool roundUp);
