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

// The mirror folder of module id (output sid) on the current link G_V.G_nCom: G_DataRoot, G_TempFolder,
// then the model folder; the sub-type, output count and firmware date are those of that module.
void GetModuleTempFolder(BYTE type, BYTE id, BYTE sid, std::string* out);
// The same on `link`, whatever the current link.
std::string LinkModuleTempFolder(int link, BYTE type, BYTE id, BYTE sid);
