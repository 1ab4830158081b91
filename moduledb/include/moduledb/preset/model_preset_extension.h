// The model extension a module's preset files bear ("N04", "N2D", ...), without the dot.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// The model extension of module id on link: families 8, 9 and 11 "N08", "N09", "N0B"; families 13 and
// 18 by their audio board option rows ("N0D".."N7D", "NAD".."NHD"; family 18 "N0I".."N7I"); every
// other family "N04". Empty when the option rows give none, or for a link or ID out of range.
std::string GetModelPresetExtension(int link, int id);

// The same table on a type code and the board option flags k0..k7 (B_BoardOption).
std::string ModelPresetExtension(int type, const BYTE boardOption[8]);
