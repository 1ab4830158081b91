// The per-module readouts of the hardware and firmware report: identity block, board versions,
// signal formats, window timings and the HYD keypad controllers, each asked of the module on its link.
#pragma once

#include <string>

// The group walk reads every member fully; the link walk gives the shorter readouts.
enum class ReportWalk { Group, Link };

// The identity lines of a family-15 module (both walks) or a type-18 module (group walk), appended to
// *out; true when the identity was found. Other modules append nothing.
bool ReadModuleInformation(int link, int id, ReportWalk walk, std::string* out);
// The text that follows "**BIOS Version**\t\t". A type-17 module's sub-type is refreshed from its
// board state reply on the way (group walk).
std::string FormatBoardVersions(int link, int id, int sid, ReportWalk walk);
// The signal format line of the group walk.
void FormatSignalFormat(int link, int id, int sid, std::string* out);
// The window timings of a type-17 module (group walk).
void WriteTimingDetails(int link, int id, std::string* out);
// The HYD list of the link's master module (group walk).
void WriteHYDVersions(int link, std::string* out);
