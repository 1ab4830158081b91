// The platform's colour dialog over a label colour held as R, G, B bytes.
#pragma once

#include "platform/win_gui_types.h"

class CWnd;

// Opens the colour dialog (fully open) at the colour; OK writes the choice into rgb: true.
bool ChooseLabelColour(CWnd* owner, BYTE* rgb);
