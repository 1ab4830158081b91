// Per-group wall-layout state that the preset applications set: one byte per group of the group table.
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/groups/group_table.h"

extern BYTE G_GroupFullScreen[kMaxGroups];      // 1 = the group shows full screen
extern BYTE G_GroupFullScreenCount[kMaxGroups]; // outputs counted as full screen while presets are applied
extern BYTE
    G_GroupLayoutFullScreen[kMaxGroups]; // 1 = a window group: a module full-screen layout (kind 0x84)
extern BYTE G_GroupLayoutSeen[kMaxGroups];
extern BYTE G_GroupLayoutFlags[kMaxGroups]; // bit 0 the group's layout flag
extern BYTE G_GroupCircular[kMaxGroups];    // bit 0 = the group runs in circular mode

// Every table back to 0.
void ResetGroupLayoutState();
