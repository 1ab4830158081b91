// The start-up load of a module's current preset from the PC mirror: "Latest", a family's older name or
// a TEQ group file, read, accepted and applied to the module record.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/module_table.h"

// COM A rate code of each module as its loaded preset gave it (the exit sequence compares), and the
// serial rate index of each link's connected module from its older-family "Latest".
extern int G_StartupBaudCode[kLinkSlots][kModuleIDs];
extern int G_LinkBaudIndex[kLinkSlots];
// The Brennic block of the last "Latest" loaded.
extern BYTE G_PresetBrennicLatest[kBrennicBlockSize];

// Name of the module's current preset in its mirror folder.
std::string LatestPresetName(int link, int id);

// 1 when done or nothing to do, 0 when the preset could not be found, read or accepted.
int LoadLatestPreset(int link, int id, int sid);
