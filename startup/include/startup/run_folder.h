// The PC mirror of one run, G_DataRoot + G_TempFolder: the Temporary folder with the folder of the
// run's link below it ("COM_%d" or "IP%d.%d.%d.%d"). Detection and the simulations lay it out alike.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

// "IP" and the dotted address (first octet from the high byte) when ip, else "COM_" and the port.
std::string RunFolderName(bool ip, int port, DWORD address);

// Appends "/" and name to G_TempFolder unless it carries a run folder already; true when appended.
bool EnterRunFolder(const std::string& name);

// Deletes the run's mirror when a run folder was entered (the mirror of other links stays).
void DeleteRunFolder();
