// The position of a scroll bar that its dialog handles by hand (WM_HSCROLL / WM_VSCROLL).
#pragma once

// The position for scroll code `code`: the line or page step from `current` (the position last
// applied), the thumb's position for SB_THUMBTRACK and SB_THUMBPOSITION, `current` for any other code
// (SB_TOP and SB_BOTTOM, the bar's "Left edge" and "Right edge", and SB_ENDSCROLL among them); clamped to
// lower .. upper.
int ScrollPosition(unsigned code, int thumb, int current, int line, int page, int lower, int upper);
