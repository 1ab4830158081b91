// The detection results the rest of the program walks.
#include "startup/detection_state.h"

BYTE G_PortFound[kLinkSlots] = {};
BYTE G_PortIdentity[kLinkSlots][2] = {};
// 99 marks a free entry. Detection packs at most ten links from index 0, so the eleventh entry
// still ends a full list.
int G_LinkList[kLinkSlots] = {99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};
int G_LinkCount = 0;
int G_FoundCount[kLinkSlots] = {};
int G_FoundID[kLinkSlots][kModuleIDs] = {};
int G_ModuleCount = 0;
int G_LinkScanCount = 0;
BYTE G_SystemAgiState = 1;
BYTE G_GroupChanged[kMaxGroups] = {};
BYTE G_GroupsAltered = 0;
BYTE G_SetMonitorPos = 0;
int G_ModuleOutputPosition[kLinkSlots][kModuleIDs] = {};
int G_BaudChanged[kLinkSlots][kModuleIDs] = {};
int G_HasOldFamilyModule = 0;
int G_HasNewFamilyModule = 0;
int Imbeded_nFile[kLinkSlots][kModuleIDs][kOutputs] = {};
int G_StartupPresetFileCount[kLinkSlots][kModuleIDs][kOutputs] = {};
// In milliseconds, so 100 seconds. CloseOnlineLinks may wait this long again for late probes.
int G_ParallelScanTimeoutMs = 100000;
