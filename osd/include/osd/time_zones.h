// The time zones of the clock settings: the zone list of the Setting Clock dialog, by stored index.
#pragma once

#include <string>
#include <vector>

struct ClockTimeZone {
    std::string name;      // "(GMT-03:30) Newfoundland"
    std::string windowsId; // "Newfoundland Standard Time"
    int offsetMinutes = 0; // the GMT offset of the name
};

// The 74 entries of the program's resources, index 25 the Greenwich entry.
const std::vector<ClockTimeZone>& ClockTimeZones();
// The hour code of entry `index` (the Greenwich entry's beyond the list).
int ClockTimeZoneHourCode(int index);
