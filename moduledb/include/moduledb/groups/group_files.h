// Small group services beside the preset files: family search in a group and a bit setter.
#pragma once

#include "ctrl_zol/win_types.h"

// 1 when a member of the group, on the current link, has exactly that type code; else 0.
int GroupHasFamily(int group, int type);

// Sets (on = 1) or clears (any other value) bit 0..7 of *byte; a larger bit number changes nothing.
void SetBitInByte(BYTE* byte, int bit, int on);
