// Bringing a module's flash in step with its output's mirror folder: preset files no longer listed are
// deleted, marked ones uploaded, the system files rebuilt and uploaded, and the files burned to flash.
#pragma once

#include "ctrl_zol/win_types.h"

constexpr int kSoftwareInfSize = 338;

// "Software.inf" as last sent: length, CRC-16/ARC of bytes 4.. (both in the module's byte order), then
// the group name table with the speaker IDs of outputs 0 to 3.
extern BYTE G_SoftwareInfImage[kSoftwareInfSize];
// Builds G_SoftwareInfImage for module id on link (type gives the byte order): kind 1, the module's
// speaker IDs and the group name table.
void BuildSoftwareInf(int link, int id, int type);

// Uploads the rows of G_PresetFileNames of (link, id, sid) in state 2 or 3 (at most 31 of count rows),
// deletes on the module the names of G_ModuleFileNames the PC no longer lists, then, on a link of board
// class 2 or 3, sends "Module.sys", "System.agi" (to the module only with withSystemAgi) and
// "Software.inf"; with burn, burns and resets a RUV-8004 module's tally states when anything changed.
// A row whose upload failed twice keeps its state. Progress goes to G_pControlProgress. Returns 1.
int UploadModulePresets(int link, int id, int sid, int count, int type, int unused, int burn,
                        int withSystemAgi);
