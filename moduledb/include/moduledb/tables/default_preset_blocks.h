// Factory presets of the newer families, written into their preset work areas. The preset loader lays a
// file over them, so a shorter file of an older format keeps the factory tail.
#pragma once

#include "ctrl_zol/win_types.h"

// Window records of a ZOL-8000 of this sub-type (also the total process count of its Module.sys):
// 2 for 0, 8 and 16; 4 for 1..4, 10, 12, 18, 20, 64 and 65; 8 for 5..7; 0 for any other.
int ZOL8000WindowCount(BYTE subType);

// G_PresetRUV8004: the header and four windows tiling a 1024 x 768 output 2 x 2.
void SetDefaultWindowBlocks_RUV8004();

// G_PresetZOL8000: the header and ZOL8000WindowCount(subType) window records. Layout selector 0 tiles a
// 1024 x 768 output; 1 puts one 668 x 768 window at the left of a column of 336 x 256 windows, 2 and 3
// put it at the right edge with the column at the left. The clock flags are 0 in product mode 2.
void SetDefaultWindowBlocks_ZOL8000(BYTE subType, int layoutSelector);

// G_PresetOstrell: input records 0..3 (and the fifth input's record when flags bit 0x80 is set), header.
void SetDefaultInputBlocks_Ostrell(BYTE flags);

// G_PresetRUV8001: input record 0 and the header. The argument is not used.
void SetDefaultInputBlocks_RUV8001(BYTE unused);

// G_PresetTEQ8000 for sub-ID sid: the header (with value at byte 6), one label item and four meter items.
void SetDefaultAudioBlocks_TEQ8000(int unused, int sid, int value);
