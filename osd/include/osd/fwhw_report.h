// The hardware and firmware report ("All_FWHWInfo"): the PC's and the program's lines, then the group
// walk (a group is selected) or the link walk.
#pragma once

#include <string>

// The whole report text, asking the modules as it goes; `year`, `month` and `day` are the save date.
std::string BuildFWHWReport(int year, int month, int day);
