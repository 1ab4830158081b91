/*
 * Provides one global byte per group, zero at program start.
 */
#include "moduledb/groups/group_preset_applied.h"

BYTE G_GroupPresetApplied[kMaxGroups];
