// Per group: 1 once a group preset was applied to the group (the group preset loader sets it, the
// group preset dialog clears it when it opens).
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/groups/group_table.h"

extern BYTE G_GroupPresetApplied[kMaxGroups];
