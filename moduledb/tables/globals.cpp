/*
 * Defines the state that the table and preset code shares across the program: the current
 * selection, the links, modes, paths and file name lists. Most of it starts empty or zero and is
 * filled while the program runs. Objects with constructors are set up before main in the order of
 * their definitions here, but C++ fixes no such order against other source files, so initialisers
 * elsewhere must not rely on them.
 */
#include "moduledb/tables/globals.h"
#include "moduledb/tables/swap_pending.h"
#include "platform/data_root.h"

// GetModelName takes the current link from G_nCom in here and accepts it only from 1 up.
tselection G_V;
CZOL_Net G_ZOLNet[15];
CCOM G_COM[11];
// The value 2 changes a header byte of the ZOL-8000 default preset.
int G_ProductMode = 0;
int G_CommMode = 0;
int G_SimulationMode = 0;
int G_NoSignalSizeReferto = 1;

DWORD G_LinkIP[15] = {};
int G_MasterID[kLinkSlots] = {};
int G_NewConfiguration = 0;
int G_SystemAgiLoaded = 0;
int G_UpdateSucceeded = 0;
std::string G_LinkAddressText[kLinkSlots];
tcurgroup G_CurGroup;
int G_SetSwapWndFromWnd = 0;
int G_SetSwapWndToIDWnd = 0;
int G_SwapFromModule[kLinkSlots] = {};
int G_SwapToModule[kLinkSlots] = {};
int G_SwapPending[kLinkSlots] = {};

const std::string G_BuildDate = "2014 / 06 / 13";
const std::string G_TitlePrefix = " Korvane Quillon-G - ";
const std::string G_ProgramName = "Quillon-G";
const std::string G_ProgramVersion = "Quillon-G - V1.04";
const std::string G_SplashFile = "BMPLOGO.bmp";
const std::string G_RUVFolderPrefix = "RUVF";
// Type17Suffix returns this text for sub-type 64, so a change here also changes that model name.
const std::string G_Halvard4HName = "Halvard 4H";
const std::string G_ControllerVersionText = "Korvane ZOL Module Controller Version V2.00";

std::string G_TempFolder = "/Korvane_ZOL/Temporary";
const std::string G_DataFolder = "/Korvane_ZOL";

// Start-up sets it again (the software folder may replace it); until then the default data root,
// never the file system's root.
std::string G_DataRoot = GetDataRoot();
std::string G_SoftwareDir;
// While this is empty, the factory addresses come from their built-in defaults.
std::string G_InitialDataIni;
std::string G_DefaultBackupPath;
std::string G_BackupPath;
std::string G_Preset2ASCIIPath;
std::string G_InitialPageText[4];

tbriefprocess G_BriefProcess[100];

std::string G_PresetFileNames[kLinkSlots][kModuleIDs][kOutputs][31];
std::string G_ModuleFileNames[kLinkSlots][kModuleIDs][kOutputs][31];
std::string G_PresetFilePaths[kLinkSlots][kModuleIDs][kOutputs][31];
std::string G_GroupFileNames[kLinkSlots][31];
std::string G_GroupFilePaths[kLinkSlots][31];
std::string G_GroupFileNameList[kLinkSlots][255];
std::string G_PresetOSDString[64];
std::string G_PresetOSDExtra[4];
std::string G_PresetRouterSourceOSD[40];
std::string G_BriefText[80];
std::string G_FamilyText[30];

int G_LinkInUse[kLinkSlots];
