// The preset files of a module output and the group files of a link, as listed from their PC mirror
// folders, with the counts and states the preset dialogs, the transfers and the exit sequence share.
// The name and path tables themselves are in globals.h (G_PresetFileNames and the others).
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"
#include "moduledb/tables/module_table.h"

constexpr int kPresetFileRows = 31; // rows per output and per link
constexpr int kGroupFileNameListRows = 255;

// Rows in use of G_PresetFileNames per (link, module ID, sub-ID): the PC's set.
extern int Imbeded_nFile[kLinkSlots][kModuleIDs][kOutputs];
// Rows in use of G_ModuleFileNames: the set on the module.
extern int G_ModuleFileCount[kLinkSlots][kModuleIDs][kOutputs];
// Per row of G_PresetFileNames: 2 saved again on the PC, 3 added on the PC, 0 in step with the module.
extern int G_PresetFileState[kLinkSlots][kModuleIDs][kOutputs][kPresetFileRows];
// 1 when the list of (link, module ID, sub-ID) changed on the PC and the module must be brought in line.
extern BYTE G_FileListDirty[kLinkSlots][kModuleIDs][kOutputs];
// Drops row `row` of the PC's list of (link, id, sid): later rows move up, the last one is cleared.
void RemovePresetFileRow(int link, int id, int sid, int row);
// Rows in use of G_GroupFileNames (the PC's set) and of G_GroupFileNameList (the module's set as of
// the last download), per link.
extern int G_GroupFileCount[kLinkSlots];
extern int G_GroupFileNameListCount[kLinkSlots];
// Per row of G_GroupFileNames: 2 written into the mirror and to be sent to the master module.
extern int G_GroupFileState[kLinkSlots][kGroupFileNameListRows];

// Board class of the link's master module (the link object's m_BoardClass of G_MasterID); 0 without one.
int LinkBoardClass(int link);

// The family-13 option-flag pattern of flags k0..k7: "*.N0D".."*.N7D", "*.NAD".."*.NHD" or "*.N04";
// empty when the flags give no pattern.
std::string OptionFlagPattern(const BYTE flags[8]);

// The preset file pattern of output sid of module (link, id) of that type code, whose mirror folder is
// folder (ending in '/'); empty when the family-13 option flags give none.
std::string PresetFilePattern(int link, int id, int sid, int type, const std::string& folder);

// Lists the preset files of the output found in folder into rows 0.. of G_PresetFileNames,
// G_ModuleFileNames and G_PresetFilePaths of (link, id, sid), leaving out "Latest", "Module",
// "System" and "Software"; returns the rows filled (at most kPresetFileRows).
int ListModuleFiles(int link, int id, int sid, int type, const std::string& folder);
// Lists the "*.N1G" files of folder, but "Latest", into rows 0.. of G_GroupFileNames,
// G_GroupFileNameList and G_GroupFilePaths of the link; returns the rows filled. id is not used.
int ListGroupFiles(int link, int id, const std::string& folder);
