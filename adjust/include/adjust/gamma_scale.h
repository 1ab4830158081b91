// The gamma scale of the Image Adjustment dialog: positions 1 to 90 as the value shown and as the
// 256-entry curve that the dialog draws (the module receives the positions themselves).
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// The value shown for a position; `plain` leaves out the special value of position 22 (the channel
// radios show the plain one).
double GammaValue(int position, bool plain = false);
// "%.3f" of the value.
std::string GammaText(int position, bool plain = false);
// The curve of a position; positions outside 1 to 90 are taken as the nearest end.
void GammaCurve(int position, BYTE table[256]);
