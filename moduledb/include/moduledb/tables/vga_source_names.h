// Names of the Marcato VGA inputs of each module: for each of the eight inputs, one per image of the
// output (I_VgaSourceName of the module record).
#pragma once

#include <string>

#include "moduledb/tables/module_table.h"

constexpr int kVgaInputs = 8, kVgaNamesPerInput = 4;

extern std::string G_VgaSourceName[kLinkSlots][kModuleIDs][kVgaInputs][kVgaNamesPerInput];

// Every name empty.
void ClearVgaSourceNames();
