// What the start-up load of every module's "Latest" leaves for module initialisation, the control
// window and the image windows.
#pragma once

#include "moduledb/tables/module_table.h"

// Per link and module ID: 1 = the record holds the module's loaded "Latest" (or was never probed),
// 0 = it holds start-up defaults.
extern int G_LatestLoaded[kLinkSlots][kModuleIDs];
// Per link and module ID: 1 = the module's "Latest" was not loaded at this start-up.
extern int G_LatestMissing[kLinkSlots][kModuleIDs];
