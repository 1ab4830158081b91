// Small pieces the stacking code of the image windows shares.
#pragma once

#include "ctrl_zol/win_types.h"

class W_ImageWnd;
struct tmodule;

// BringWindowToTop of the window, then its redraw; nothing for null.
void RaiseAndRedraw(W_ImageWnd* wnd);
// The four-window series from the open images among the output's first `count`: a pair's top is its
// second image when that is open, else its first when that is open; otherwise the pair is kept.
void SeriesFromOpenImages(tmodule& m, int output, int count);
// The output's mode code for ZOL_BringToTop (G_OutputModeCode at the output's mode index).
int StackModeCode(const tmodule& m, int output);
// Family 17 in product mode 2 with firmware from 0x20130610 and the layer lock bit (bit 6 of byte 4
// of B_ExtOutput): the module keeps its own layer order.
bool IsLayerLocked(int link, int id);
// The group's full-screen image lies behind the other windows (G_GroupLayoutFullScreen, the
// window-group flag); a group index outside the table reads as no.
bool GroupFullScreenToBack(int group);
bool GroupFullScreen(int group);
// A module that shows a clock or logo window: family 15 or 16, or a type-17 clock module.
bool IsClockCapable(int link, int id);
// Raises the clock window of the output when there is one.
void RaiseClockWnd(int link, int id, int output);
// The clock raise of the layer-list branches: type-17 clock modules whose clock stays over the images.
void RaiseLayerClock(int link, int id, int output);
// Raises the TEQ meter windows of the sub-ID, as many as the first one's header counts (at most 64).
void RaiseTEQMeterWindows(int link, int id, int sid);
