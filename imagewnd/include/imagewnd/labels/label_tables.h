// Tables of the module's label and OSD fonts, and the PC font heights the label code measures with.
#pragma once

#include "moduledb/tables/name_tables.h"

// The characters the module's width table knows: "!" to "z", then the space and "~".
extern const char G_WidthChars[93];
// Widths in output pixels of each character of G_WidthChars, one row per font size code 2 to 6.
extern const int G_CharWidth[5][92];

// PC "Arial" heights by label size index. A: the PLOX layout; families 15 and 16 with older OSD
// firmware (the window text heights). B: type 17, families 13, 14, 18, family 15 with newer OSD firmware.
inline constexpr const int (&G_PCFontHeightA)[7] = G_WindowTextHeightTable;
extern const int G_PCFontHeightB[4];

// Height A for a PLOX OSD size code 0 to 6: codes past the table take its last entry (59).
int PloxFontHeightA(int sizeCode);
