// The zone list from the resources ("strings/time_zones.txt": name, tab, Windows ID).
#include "osd/time_zones.h"

#include <QFile>
#include <QTextStream>

#include "osd/clock_settings.h"

namespace {

// "(GMT)" or "(GMT+05:45)" at the start of the name.
int OffsetOf(const QString& name) {
    // "(GMT)" has its closing bracket at index 4, where the longer form has its sign. A name under
    // 11 characters counts as offset 0 too.
    if (name.size() < 11 || name[4] == ')') return 0;
    // The digits sit at fixed places, so "(GMT+05:45)" gives 5 * 60 + 45 = 345 minutes.
    const int minutes = name.mid(5, 2).toInt() * 60 + name.mid(8, 2).toInt();
    return name[4] == '-' ? -minutes : minutes;
}

std::vector<ClockTimeZone> Load() {
    std::vector<ClockTimeZone> zones;
    QFile file(":/resources/strings/time_zones.txt");
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return zones;
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QString line = in.readLine();
        const qsizetype tab = line.indexOf('\t');
        // Passing the whole line to OffsetOf below works because the name comes first in it.
        if (line.startsWith('#') || tab < 0) continue;
        zones.push_back({line.left(tab).toStdString(), line.mid(tab + 1).toStdString(), OffsetOf(line)});
    }
    return zones;
}

} // namespace

const std::vector<ClockTimeZone>& ClockTimeZones() {
    // The file is read once, on the first call; if it can't be opened, the list stays empty for
    // the whole run.
    static const std::vector<ClockTimeZone> zones = Load();
    return zones;
}

int ClockTimeZoneHourCode(int index) {
    const auto& zones = ClockTimeZones();
    if (index < 0 || index >= int(zones.size())) index = kGreenwichZone;
    // The second range check covers a list that is empty or too short for the Greenwich fallback;
    // the code is then 0.
    return index < int(zones.size()) ? ZoneHourCode(zones[std::size_t(index)].offsetMinutes) : 0;
}
