// Fresh group presets of a TEQ-8000 module: one per group of its outputs, as mirror files with their
// analog meter windows (mode 1) or as one "Latest" container written to the module (mode 0).
#pragma once

#include "ctrl_zol/win_types.h"

constexpr int kNewGroupBodySize = 751; // header 156, one 51-byte meter record, 32 label records of 17
constexpr int kNewGroupFileSize = kNewGroupBodySize + 4;

// Default group preset body of the group whose first output is g, into body (kNewGroupBodySize bytes),
// with the member mask of the outputs that follow g; also left in G_PresetTEQ8000. Returns its length.
int BuildNewGroupPreset(int link, int id, int g, BYTE* body);

// Mode (low byte) 1: returns the module's output count; 0: the result of the closing load command;
// any other mode is returned with nothing done.
int CreateNewGroupFile(int link, int id, int mode);
