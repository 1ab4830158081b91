// The restore's per-file conversions: a backup file brought to the layouts the module record says the
// module uses now, before it is written to the module.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// True for a preset of the backup: any file but Module.sys, System.agi, Software.inf and, for type 17,
// ManualVMode.inf.
bool IsRestorePreset(int type, const std::string& name);

// Converts data (the file's bytes as read, at most 30720) of backup file `name` for module id, restored
// sub-ID sid, on link, and returns the bytes to write. Presets are loaded into the record on the way
// and, where the family asks for it, their labels sent and the module told to store its setting under
// the name (file operation 9). A file no rule names comes back unchanged.
std::vector<BYTE> ConvertRestoreFile(int link, int id, int sid, const std::string& name,
                                     const std::vector<BYTE>& data);
