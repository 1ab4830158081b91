// The layout restore shared by Set Output Mode, the video standard commands and Module Reset.
#pragma once

class W_ControlWnd;

// The special layouts of output 0 (VGA router of family 11, Full Screen, Split Screen): labels, the
// layout's top image to the front (the router with its fade level; no label refresh for image 5 of
// the Full Screen layout), the panel refreshed, PLOX_OpenCloseAllImage (ID, 1) (for families 13 and
// 14 only with openAllFor1314) and the open windows shown. False, with nothing done, when no special
// layout is in use.
bool RestoreSpecialLayout(W_ControlWnd& wnd, int link, int id, bool openAllFor1314);
// Families 8, 9 and 11: label settings of the images without a label, then for the front image of
// each pair its label placement (unless its label is dirty, or with onlyOpen when it is closed) and
// its OSD text.
void RestorePairLabels(int link, int id, bool onlyOpen);
