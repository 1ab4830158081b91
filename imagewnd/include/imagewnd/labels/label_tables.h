// Tables of the module's label and OSD fonts, and the PC font heights the label code measures with.
#pragma once

// The characters the module's width table knows: "!" to "z", then the space and "~".
extern const char G_WidthChars[93];
// Widths in output pixels of each character of G_WidthChars, one row per font size code 2 to 6.
extern const int G_CharWidth[5][92];

// PC "Arial" heights by label size index.
extern const int G_PCFontHeightA[5]; // the PLOX layout; families 15 and 16 with older OSD firmware
extern const int G_PCFontHeightB[4]; // type 17, families 13, 14, 18, family 15 with newer OSD firmware

// Height A for a PLOX OSD size code 0 to 6: codes past the table take its last entry (59).
int PloxFontHeightA(int sizeCode);
