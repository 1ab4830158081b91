// Helpers of the source and input commands of the image menu.
#pragma once

#include <string>

// The second module of the link's dual-monitor pair (the second found module, while the first found
// module is in the Dual Monitor layout), or -1: no layout, fewer than two found modules, or `id`
// is that module itself.
int DualMonitorPartner(int link, int id);

// The Check Signal report of a type-17 module from its 46-byte signal block (chip 128): the name
// (at most its 32 bytes), the frequencies in kHz and Hz, totals, starts and the timing flag.
std::string SignalReport(const unsigned char (&block)[46]);

// VGA chip index of an image by the module's sub-type (Export Settings, the auto-detect switches);
// withAdjustmentTypes also gives sub-types 120 and 121 the image (VGA / DVI Adjustment).
int VgaChipIndex(int subType, int image, bool withAdjustmentTypes);

// "GainParameter.ini" in the data folder.
std::string GainParameterPath();
