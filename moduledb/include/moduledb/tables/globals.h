// Program-wide state: the current selection, identity and folder texts, link state shared by the Parts.
#pragma once

#include <string>

#include "ctrl_zol/ccom.h"
#include "ctrl_zol/czol_net.h"
#include "ctrl_zol/win_types.h"
#include "moduledb/tables/module_table.h"

// The current link, module ID and sub-ID; only the option panel changes them.
struct tselection {
    int G_nCom = 0; // link index 1..10
    int G_nID = 0;  // module ID 0..14
    int G_nSID = 0; // sub-ID 0..3
};
extern tselection G_V;

// Link objects by link index: every link, and the serial-only links of COM 1 to 10.
extern CZOL_Net G_ZOLNet[15];
extern CCOM G_COM[11];

// Product mode 0 normal, 1 Halvard 2-series, 2 Halvard 4H/2H2U, 3 Brennic (set by detection).
extern int G_ProductMode;
// Connection mode 0 COM scan, 1 typed IP, 2 broadcast search, 3 one chosen COM port.
extern int G_CommMode;
// Simulation mode 0 off, 1 simulator program, 2 simulator configuration file.
extern int G_SimulationMode;
// Program INI [RUV] "NoSignalSize_Referto": an input without signal is sized as NTSC (0) or PAL (1).
extern int G_NoSignalSizeReferto;

// IPv4 address of each link in host order (first octet in the top byte), by link index.
extern DWORD G_LinkIP[15];
// Master module ID of each link (99 = none).
extern int G_MasterID[kLinkSlots];
// Non-zero while a new group configuration is not yet saved to the modules.
extern int G_NewConfiguration;
// 1 once the link's group configuration is held in memory as loaded from (or rebuilt for) System.agi.
extern int G_SystemAgiLoaded;
// Set to 1 by a firmware upload that succeeded.
extern int G_UpdateSucceeded;
// Link address text: dotted IPv4 in the network modes, else "%.2d" of the link index.
extern std::string G_LinkAddressText[kLinkSlots];

// Image swap on a group canvas: the image indexes of the swap source and target (5 = none; start-up
// sets 9), and per link index the module IDs of the source and the target.
extern int G_SetSwapWndFromWnd;
extern int G_SetSwapWndToIDWnd;
extern int G_SwapFromModule[kLinkSlots];
extern int G_SwapToModule[kLinkSlots];

// Group state of the option panel: current group (255 none), single-group flag,
// group mode from System.agi, groups in use.
struct tcurgroup {
    BYTE current = 0;
    BYTE singleGroup = 0;
    BYTE isSystemAgi = 0;
    BYTE groupsInUse = 0;
};
extern tcurgroup G_CurGroup;
// 1 = the system runs in group mode from System.agi (the third byte of G_CurGroup).
inline BYTE& G_IsSystem_agi = G_CurGroup.isSystemAgi;

// Identity texts.
extern const std::string G_BuildDate;
extern const std::string G_TitlePrefix;
extern const std::string G_ProgramName;
extern const std::string G_ProgramVersion;
extern const std::string G_SplashFile;
extern const std::string G_RUVFolderPrefix;
extern const std::string G_Halvard4HName;
extern const std::string G_ControllerVersionText;

// Folders below the data root, joined with '/'.
extern std::string G_TempFolder;       // "/Korvane_ZOL/Temporary"; the simulations append a link folder
extern const std::string G_DataFolder; // "/Korvane_ZOL"

// Path texts, empty until start-up fills them.
extern std::string G_DataRoot;
extern std::string G_SoftwareDir;
extern std::string G_InitialDataIni;
extern std::string G_DefaultBackupPath;
extern std::string G_BackupPath;
extern std::string G_Preset2ASCIIPath;
extern std::string G_InitialPageText[4];

// Briefing play list entry.
struct tbriefprocess {
    std::string name;
    std::string path;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
};
extern tbriefprocess G_BriefProcess[100];

// Texts owned by other features, constructed here.
extern std::string G_PresetFileNames[kLinkSlots][kModuleIDs][kOutputs][31];
extern std::string G_ModuleFileNames[kLinkSlots][kModuleIDs][kOutputs][31];
extern std::string G_PresetFilePaths[kLinkSlots][kModuleIDs][kOutputs][31];
extern std::string G_GroupFileNames[kLinkSlots][31];
extern std::string G_GroupFilePaths[kLinkSlots][31];
extern std::string G_GroupFileNameList[kLinkSlots][255];
extern std::string G_PresetOSDString[64];
extern std::string G_PresetOSDExtra[4];
extern std::string G_PresetRouterSourceOSD[40];
extern std::string G_BriefText[80];
extern std::string G_FamilyText[30];

// Per link: 1 while the control window uses it (its System.agi travels with the preset upload).
extern int G_LinkInUse[kLinkSlots];
