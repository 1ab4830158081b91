// Canvas helpers shared by the image window code.
#pragma once

#include "platform/geometry_types.h"

class W_ImageWnd;

// Families 8, 9 and 11 (and types outside 0..254): the four-window family.
bool IsFourWindowFamily(int type);
// Canvas size of an output: its control-window rectangle less the non-client totals.
SIZE CanvasSizeOf(int link, int id, int output);
// The window of a stored image slot when the slot is 0..7, below the output's image count and has a
// window; otherwise null, with a trace line naming `what`.
W_ImageWnd* StoredImageWnd(int link, int id, int output, int image, const char* what);

// The special-layout flags among the module's layout values (slots not yet cross-checked with the
// preset formats: split screen 3, full screen 4, VGA router 5, briefing 6, dual monitor 8).
struct tmodule;
int& IsSplitScreenLayout(tmodule& m);
int& IsFullScreenLayout(tmodule& m);
int& IsVgaRouterLayout(tmodule& m);
int& IsBriefingLayout(tmodule& m);
int& IsDualMonitor(tmodule& m);
