// A module's "Module.sys", read at start-up, laid over its family's default block and taken into the
// module record.
#pragma once

#include "ctrl_zol/win_types.h"

// The eight tally colours of the old tally settings: black, red, green, yellow, blue, magenta, cyan,
// white.
extern const BYTE kTallyPalette[8][3];

// The ZOL-8000 tally table (20 bytes) with each event pair's second entries taking the first one's value.
void ExpandTallyPairs(BYTE table[20]);

// Decodes the checked Module.sys image (length bytes) of module id, sub-unit sub (RUV-8001) on link into
// its record and returns the group number the file names for that sub-unit. groups receives the four
// group bytes of a TEQ-8000 file (for the other families: the one group number in entry 0). A short file
// leaves the family defaults in place; indices from the file are bounded to their tables.
//
// Image counts above 8 are stored as 4, group numbers of 100 or more are not stored (traced).
enum class ModuleSysReader {
    kStartup, // start-up: converted old tallies are sent to the module
    // Read back from the PC folder: no frame is sent; the TEQ-8000 and RUV-8001 images start from zeros,
    // every family but 17 to 20 reads the RUV layout from byte 0, and each family's system value goes to
    // G_StartupBaudCode.
    kFolder,
};
int DecodeModuleSys(int link, int id, int sub, const BYTE* image, int length, BYTE groups[4],
                    ModuleSysReader reader = ModuleSysReader::kStartup);
