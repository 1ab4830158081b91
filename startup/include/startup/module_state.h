// The module-database state that the start-up windows read and set. The module database and
// the window layer each declare their own RECT and POINT, so the windows reach this state through
// these functions (module_state.cpp is the one file here that includes the module database).
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

int& CommMode();                        // G_CommMode
DWORD& LinkIP(int link);                // G_LinkIP[link], 0..14
std::string& ProgramIni();              // G_InitialDataIni
std::string& LinkAddressText(int link); // G_LinkAddressText[link]; outside 1..10 an empty scratch text
