// Shared by the module preset dialog's files: the current module, its mirror folder and its INI key.
#pragma once

#include <string>

// True when the current link and module ID name a slot of the module table.
bool CurrentModuleValid();
// The mirror folder (ending in '/') of the current module as a module of that type code, at sub-ID 0.
std::string CurrentMirrorFolder(int type);
// The extension (with its dot) of the module's "Latest" state file: the one the open-mode check reads
// at start-up, or the one "Load Latest State File" names; empty when the module has none.
std::string LatestStateExtension(int family, bool startupCheck);
// Section and key of the module-file setting of a family in the program INI.
void ModeSettingKey(int family, std::string* section, std::string* key);
