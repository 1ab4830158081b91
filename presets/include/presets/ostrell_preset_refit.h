// The rewrite of an Ostrell (little-endian) preset for another output mode.
#pragma once

#include <vector>

#include "ctrl_zol/win_types.h"

// Header byte 3 = code; `windows` records of `recordLength` bytes after the header, each width x height
// halved, the first four in the quadrants (windows 4 and above keep x and y); length and CRC-16 rewritten.
// False, and the file left alone, when its header or records do not lie within its bytes or the size is 0.
bool RefitOstrellPreset(std::vector<BYTE>& file, BYTE code, int width, int height, int windows,
                        int recordLength);
