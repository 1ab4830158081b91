// The program's label font given to every window that shows a label.
#pragma once

#include <functional>

#include "platform/win_gui_types.h"

// Sets the font on every image window (type 19 aside) of every module found on links 1 to 10 and on
// the clock windows of the modules for which clockTakesFont(link, id) holds; each is repainted.
void ApplyLabelFontEverywhere(const LOGFONT& lf, const std::function<bool(int link, int id)>& clockTakesFont);
