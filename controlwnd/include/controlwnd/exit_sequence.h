// What the exit-and-save sequence shares between its steps.
#pragma once

#include <string>
#include <vector>

#include "ctrl_zol/win_types.h"

// The save decision of the sequence: the first question's answer, or none when nothing was asked.
enum class ExitDecision { None = IDCANCEL, Save = IDYES, Keep = IDNO };

struct ExitSaveState {
    ExitDecision decision = ExitDecision::None;
    bool declined = false; // Keep when the baud-rate check started
    bool report = false;   // the baud-rate report turned Keep into Save
    // Modules whose writes failed ("ID n" texts by link), shown once before the links close.
    std::vector<std::string> unsaved;
};

// "Latest" preset name of a module type.
std::string LatestPresetName(int type);

// The Module.sys a TEQ-8000 module keeps when the user keeps the modules unchanged: the PC copy cut
// to 121 bytes with the module's own field values, the master flag, the COM A settings and the TSL
// address table; length and CRC big-endian. Empty when the copy cannot be read.
std::vector<BYTE> RefreshTEQModuleSys(int link, int id, int sid, const std::string& pcCopy);
