// Pieces of the move of a module or an output to another group: the refusal texts, the output files
// that follow the module, the cascade series, Software.inf in the mirror and the trace of the groups.
#pragma once

#include <string>

#include "ctrl_zol/win_types.h"

namespace move_group {

constexpr DWORD kMoveFirmware = 0x20061030;    // the move needs a later firmware
constexpr DWORD kTEQSharedMeters = 0x20080101; // TEQ sub-IDs share meter sets before this date
constexpr int kNoBoard = 9;                    // the move's own value for "no sub-ID in that group"
constexpr int kGroupLimit = 50;                // "New Group" is refused from this many groups
constexpr int kSeriesEntries = 15;             // entries of a cascade series
constexpr int kManualVModeEntrySize = 32;

// Shows an "Error" message with the stop icon through the main window.
void ErrorBox(const std::string& text);

// The output mode of (link, id, sid) as the resolution refusal names it: a custom mode by its size
// and refresh, any other by its name without the last 6 characters.
std::string RefusalModeName(int link, int id, int sid);

// The 32-byte record of custom mode v (51 to 60) in the table of module id.
const BYTE* CustomRecord(int id, int v);
inline bool IsCustomMode(int v) {
    return v >= 51 && v <= 60;
}

// Whole module: the preset files of output 0 tagged with group `from`. Layout files of a module with
// the layout-file flag are renamed to group `to` (written under the new name, then the old one
// deleted, on the module and then in the mirror); every other file is deleted. Names that are no
// safe file names are skipped.
void MoveOutput0Files(int link, int id, int from, int to);
// One output of a module that is not TEQ: every preset file deleted, the list emptied.
void DeleteOutputFiles(int link, int id, int sid);

// The cascade series of a group in its member order (the first 15), length byte the member count.
void SetSeriesFromMembers(int group);
// Software.inf of every member of every group with members, written into its mirror folder.
void WriteMembersSoftwareInf(int link);
// "G %d Tol module %d" with the members, one line per group, then 96 '*' and a blank line.
void TraceGroups();

} // namespace move_group
