// The zone list of the clock settings against ICU's Windows-zone mapping and tzdata's offsets.
#include <gtest/gtest.h>
#include <unicode/ucal.h>
#include <unicode/ustring.h>

#include <cstdio>
#include <string>

#include "osd/clock_settings.h"
#include "osd/time_zones.h"

namespace time_zones_tests {

namespace {

// The list must run from west to east without gaps in order: the neighbour check allows equal
// offsets, since several zones can share one, but no step back.
TEST(ClockTimeZones, SeventyFourEntriesGreenwichAt25) {
    const auto& zones = ClockTimeZones();
    ASSERT_EQ(zones.size(), std::size_t(kTimeZoneCount));
    EXPECT_EQ(zones.front().name, "(GMT-12:00) International Date Line West");
    EXPECT_EQ(zones.back().name.substr(0, 11), "(GMT+13:00)");
    EXPECT_EQ(zones[kGreenwichZone].offsetMinutes, 0);
    EXPECT_EQ(zones[kGreenwichZone].name.substr(0, 5), "(GMT)");
    for (std::size_t i = 1; i < zones.size(); ++i)
        EXPECT_LE(zones[i - 1].offsetMinutes, zones[i].offsetMinutes) << zones[i].name;
    // The hour codes of the named offsets.
    const auto codeOf = [&](const char* prefix) {
        // The first entry whose name starts with the prefix gives the code. The closing bracket in
        // "(GMT)" matters, as a bare "(GMT" would already match the first entry, "(GMT-12:00)".
        for (std::size_t i = 0; i < zones.size(); ++i)
            if (zones[i].name.rfind(prefix, 0) == 0) return ClockTimeZoneHourCode(int(i));
        return -1;
    };
    EXPECT_EQ(codeOf("(GMT-12:00)"), 12);
    EXPECT_EQ(codeOf("(GMT-03:30)"), 21);
    EXPECT_EQ(codeOf("(GMT)"), 0);
    EXPECT_EQ(codeOf("(GMT+05:45)"), 5);
    EXPECT_EQ(codeOf("(GMT+13:00)"), 13);
    EXPECT_EQ(ClockTimeZoneHourCode(200), 0); // beyond the list: the Greenwich entry
}

// Maps a Windows zone id to its IANA name through ICU; "001" is the world region, which picks the
// zone's default city. An empty string means there is no mapping or ICU failed.
std::string IanaOf(const std::string& windowsId) {
    UChar id[128], out[128];
    u_uastrncpy(id, windowsId.c_str(), 127);
    // u_uastrncpy writes no terminator when the id fills the count, and the -1 length below relies
    // on one.
    id[127] = 0;
    UErrorCode status = U_ZERO_ERROR;
    const int32_t n = ucal_getTimeZoneIDForWindowsID(id, -1, "001", out, 128, &status);
    if (U_FAILURE(status) || n <= 0) return {};
    char text[128];
    u_austrncpy(text, out, 127);
    text[127] = 0;
    return text;
}

TEST(ClockTimeZones, EveryEntryIsAZoneWhoseStandardOffsetItsNameGives) {
    // tzdata's standard offset (UTC offset less daylight saving) in January and July of 2007, the
    // list's time: both must equal the entry's "(GMT+hh:mm)".
    std::string zones;
    for (const ClockTimeZone& z : ClockTimeZones()) {
        const std::string iana = IanaOf(z.windowsId);
        ASSERT_FALSE(iana.empty()) << z.windowsId;
        // Names are appended in list order, so line k of the script's output belongs to entry k.
        zones += iana + " ";
    }
    // The shell splits the names after the quoted script into sys.argv[1:]. For London in July, 60
    // minutes of UTC offset less 60 of daylight saving prints 0.
    const std::string command =
        "/usr/bin/python3 -c 'import sys, datetime, zoneinfo\n"
        "for name in sys.argv[1:]:\n"
        "    z = zoneinfo.ZoneInfo(name)\n"
        "    o = [datetime.datetime(2007, m, 15, 12, tzinfo=z) for m in (1, 7)]\n"
        "    print(*[int((d.utcoffset() - d.dst()).total_seconds()) // 60 for d in o])' " +
        zones;
    std::string out;
    // If the pipe can't be opened, out stays empty and the first sscanf below fails the test.
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    std::size_t at = 0;
    for (const ClockTimeZone& z : ClockTimeZones()) {
        int january = 9999, july = 9999, used = 0;
        // %n stores the characters consumed and isn't counted in the result, so 2 means both
        // offsets were read; used then moves at to the next line.
        ASSERT_EQ(std::sscanf(out.c_str() + at, "%d %d\n%n", &january, &july, &used), 2) << z.name;
        at += std::size_t(used);
        EXPECT_EQ(january, z.offsetMinutes) << z.name << " " << IanaOf(z.windowsId);
        EXPECT_EQ(july, z.offsetMinutes) << z.name << " " << IanaOf(z.windowsId);
    }
}

} // namespace

} // namespace time_zones_tests
