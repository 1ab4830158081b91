// The PC mirror folder of a module (and of an output for the families whose outputs keep files).
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// Model folder below the mirror root: it begins and ends with '/', so a file name can be appended.
// The link number follows the model tag ("/ZOL81_3/" on link 1, "/ZOL82_3/" on link 2), so two links'
// modules of one family and ID keep apart. outputCount is the module's sub-ID count, biosDate its
// firmware date (0xYYYYMMDD); sid matters only for the per-output folders of types 19 and 20.
std::string ModuleTempFolderName(int link, int type, int subType, int outputCount, DWORD biosDate, int id,
                                 int sid);
