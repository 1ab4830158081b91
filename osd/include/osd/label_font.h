// The one label font of the program: section [Label] of the program INI, for every label (images
// and clocks alike).
#pragma once

#include <string>

#include "platform/win_gui_types.h"

// The font of `ini`'s [Label]; an absent or empty "lfFaceName" gives "Arial" with every other field 0
// (no other key is read). lfHeight is the caller's, from its size table: it is left 0.
LOGFONT ReadLabelFont(const std::string& ini);
// The font dialog's starting font: the same, with "lfHeight" read too.
LOGFONT ReadLabelFontWithHeight(const std::string& ini);
// Writes the nine [Label] keys of lf.
void WriteLabelFont(const std::string& ini, const LOGFONT& lf);
