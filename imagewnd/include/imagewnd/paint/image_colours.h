// Colour tables of the image windows (COLORREF 0x00BBGGRR).
#pragma once

#include "platform/win_gui_types.h"

// Ring colours by image number; images 4-7 take the first four background palette entries.
extern const COLORREF G_WindowColour[8];
// Ring colours by VGA input.
extern const COLORREF G_VgaInputColour[10];
// Text and background colours of the box by palette index.
extern const COLORREF G_BoxPalette[16];
// Label colours of product mode 3 by a 4-bit index (0 keeps the stored colours).
extern const COLORREF G_LabelPaletteMode3[9];

// The VGA colour of an input; an input outside the table reads as entry 0.
COLORREF VgaInputColour(int input);
// A box colour by OSD palette index: 0-15 from G_BoxPalette, 16-52 the rest of the OSD palette
// (39 white, 50 the filter gray); an index outside 0-52 reads as entry 0.
COLORREF BoxPaletteColour(int index);
// The two box palette indices (text, background) of an image of the four-window family: one
// entry for the even images of family 11 (the VGA inputs), one per pair for the others.
void FourWindowBoxColours(int family, int image, int* text, int* back);
