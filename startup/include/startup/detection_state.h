// What start-up detection and synchronisation leave for the rest of the program: the links that hold
// modules, the modules found on each, and what changed in the groups.
#pragma once

#include "ctrl_zol/win_types.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/module_file_lists.h" // Imbeded_nFile
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/globals.h"

// Per link 1..10: 1 a module answered, 0 none; 9 while the parallel scan has not heard from the port.
extern BYTE G_PortFound[kLinkSlots];
// Per link: [0] ID of the module the PC is connected to, [1] its style byte.
extern BYTE G_PortIdentity[kLinkSlots][2];
// G_LinkBaudIndex (per COM port, the baud-table index at which the modules answered) and
// G_StartupBaudCode live with the Latest preset loader, which sets them too.
// The master module of each link (the board the PC connects to).
inline auto& G_ConnectToPcID = G_MasterID;

// The links that hold at least one module, ascending; unused entries are 99.
extern int G_LinkList[kLinkSlots];
extern int G_LinkCount;
// Per link: the number of modules and their IDs in detection order; the total.
extern int G_FoundCount[kLinkSlots];
extern int G_FoundID[kLinkSlots][kModuleIDs];
extern int G_ModuleCount;
// Calls visit(id) for each module found on the link, in detection order (IDs outside 0..14 skipped).
template <class F> void ForEachFoundModule(int link, F visit) {
    for (int i = 0; i < G_FoundCount[link] && i < kModuleIDs; ++i)
        if (G_FoundID[link][i] >= 0 && G_FoundID[link][i] < kModuleIDs) visit(G_FoundID[link][i]);
}
// Link indexes walked by the last detection run (10 after a complete run).
extern int G_LinkScanCount;

// 1 no System.agi read yet, 0 a valid one was read, 2 a read or check failed after a valid one.
extern BYTE G_SystemAgiState;
// Per group: 1 when detection added a member to it or removed one.
extern BYTE G_GroupChanged[kMaxGroups];
// 1 once detection added any module to a group.
extern BYTE G_GroupsAltered;

// [AllDVI] "S_SetMonitorpos", as the detection dialog read it.
extern BYTE G_SetMonitorPos;
// Per module: the output position digit from [Module Output Position]; 1 marks a module whose output
// goes to the display (Set Module Output Position edits it).
extern int G_ModuleOutputPosition[kLinkSlots][kModuleIDs];
// The "changed" marks of the exit sequence.
extern int G_BaudChanged[kLinkSlots][kModuleIDs];
// Module generations present: families 8, 9 and 11, and every other family.
extern int G_HasOldFamilyModule;
extern int G_HasNewFamilyModule;
// The same two flags as the Initial Settings dialog names them: the PLOX kind (families 8, 9, 11) and
// the Lumbo kind (every other type).
inline int& G_HasPloxModules = G_HasOldFamilyModule;
inline int& G_HasLumboModules = G_HasNewFamilyModule;
// Preset files downloaded per module at start-up (sub-ID 0 of the families without per-output folders).
extern int G_StartupPresetFileCount[kLinkSlots][kModuleIDs][kOutputs];

// How long the parallel COM scan waits for its ten probes (100 s).
extern int G_ParallelScanTimeoutMs;
