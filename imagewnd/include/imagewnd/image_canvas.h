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
