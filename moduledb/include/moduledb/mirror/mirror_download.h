// Bringing the PC mirror of one module output up to date with the module's flash at start-up.
#pragma once

#include <vector>

#include "ctrl_zol/win_types.h"

// Lists the module's files, tidies the module (files of other groups deleted, default-group layout
// files renamed to the current group), downloads the output's preset files and "Latest" with their
// checksum checks (a TEQ-8000 "Latest" split into its per-output files), downloads the link's group
// files from the master module, and refreshes the file lists. *count receives the number of preset
// files of the output in the mirror afterwards. Returns 1 when it ran to its end, 0 when the listing
// failed or was too long, a read failed or a file could not be saved; what was saved stays.
// Progress goes to G_pStartupProgress.
int GetModulePresetInfo(int link, int id, int sid, int type, void* unused, int* count);

// Splits a TEQ-8000 "Latest" as the module keeps it (the payload of its container) into the per-output
// files of the mirror folder of output sid, as the download does; false when one cannot be saved.
bool SplitTEQLatestFile(int link, int id, int sid, const std::vector<BYTE>& data);
