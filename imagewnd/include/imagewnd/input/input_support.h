// Helpers of the source and input commands of the image menu.
#pragma once

#include <string>

// The other module of the link's dual-monitor pair for a window of module `id`, while the first found
// module is in the Dual Monitor layout: the first found module for the second, the second found
// module for any other; -1 without the layout or with fewer than two found modules.
int DualMonitorPartner(int link, int id);

// The Check Signal report of a type-17 module from its 46-byte signal block (chip 128): the name
// (at most its 32 bytes), the frequencies in kHz and Hz, totals, starts and the timing flag.
std::string SignalReport(const unsigned char (&block)[46]);

// VGA chip index of an image by the module's sub-type (Export Settings, the auto-detect switches);
// withAdjustmentTypes also gives sub-types 120 and 121 the image (VGA / DVI Adjustment).
int VgaChipIndex(int subType, int image, bool withAdjustmentTypes);

// "GainParameter.ini" in the data folder.
std::string GainParameterPath();
