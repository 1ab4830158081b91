/*
 * Defines a services pointer, initially null, and a table of owned windows.
 */
#include "moduledb/preset/preset_host.h"

ControlWndServices* G_pControlWndServices = nullptr;
std::unique_ptr<AnalogMeterWindow> G_pTEQMeterWnd[kLinkSlots][kModuleIDs][kOutputs][kTEQMaxWindows];
