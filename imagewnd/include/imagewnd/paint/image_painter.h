// What the image window painter computes beside the drawing.
#pragma once

#include "ctrl_zol/win_types.h"

// Shift of the ID text and the label strip for the desktop's frame metrics (G_OSMajorVersion,
// G_LeftOffset, G_TopOffset, G_IsStyledScheme); (0, 0) on other systems.
POINT ImagePlacementOffset(int link, int id, int output, int image);
