// Header steps shared by the little-endian families (Ostrell and RUV-8001).
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/tables/module_table.h"

// Output mode, full screen, top image, overlay, size limit and the group rule from header bytes 3..9;
// header byte 5 becomes 99 when module full screen is off. Returns the full-screen image (99 = none).
int ApplyLittleEndianHeader(tmodule& m, int sid, BYTE* header);
// The label name of a window record (34 bytes) with "DVI-I Input" for the fifth image.
void ApplyLittleEndianLabel(timage& image, int i, const BYTE* name);
