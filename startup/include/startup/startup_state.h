// Program-wide state that start-up sets.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"
#include "moduledb/exported_helpers.h"
#include "moduledb/tables/globals.h" // G_SimulationMode: 0 none, 1 simulator window, 2 "simulatorcfg.csv"

extern monitorinfo G_monitorinfo;
extern std::string G_WndClassName;
extern BYTE G_UseSoftwareDirectory; // LocalSystemInfo.inf [Options_System] "Use Software Directory"
extern int G_OSVersion;
extern BYTE G_WindowsStandardScheme;
extern int G_UseBroadcastLoadFile; // [RUV] "UseBroadcastLoadFile"
extern int G_SetMonitorpos;        // [AllDVI] "S_SetMonitorpos"
extern int G_AutoBKInfo;           // [RUV] "AutoBKInfo"
extern BYTE G_GUI_DisplayNx;       // [Halvard-4H] "GUI_DisplayNx"
extern BYTE G_BMPLabelChanged;     // with the flag beside it that the BMP-label writers set
extern BYTE G_BMPLabelWritten;

// The simulator program whose window selects simulation mode 1.
constexpr const char* kSimulatorTitle = "Simulate Control ZOL4 Program (Korvane Video System)";
// Every end of the program, by failure, cancel or normal shutdown.
constexpr int kProgramExitCode = 139810;
