// The system version fields: from uname's release text, and the running system's against `uname`.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/os_version.h"

namespace os_version_tests {
namespace {

// Returns all output of a shell command without the line ends at its close. Output longer than the
// buffer is joined from several reads. If the command cannot be started, the result is empty.
std::string Command(const char* command) {
    std::string out;
    if (FILE* p = ::popen(command, "r")) {
        char buffer[256];
        while (std::fgets(buffer, sizeof buffer, p))
            out += buffer;
        ::pclose(p);
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
        out.pop_back();
    return out;
}

struct ReleaseCase {
    const char* name;
    const char* release;
    int major, minor, build;
};

class OSVersionRelease : public ::testing::TestWithParam<ReleaseCase> {};

// Reading stops at the first character that does not continue the dotted numbers: in
// "6.1.0-18-amd64" the 18 is not used. Numbers that are absent count as 0, so "4.19-rt" gives 4,
// 19, 0 and an empty text gives three zeros.
TEST_P(OSVersionRelease, GivesTheFirstThreeNumbers) {
    const ReleaseCase& c = GetParam();
    const OSVersionInfo v = OSVersionFromRelease(c.release, "Linux", "x86_64");
    EXPECT_EQ(v.major, c.major);
    EXPECT_EQ(v.minor, c.minor);
    EXPECT_EQ(v.build, c.build);
    EXPECT_EQ(v.platformId, 2);
    // System name and machine name are joined with one blank.
    EXPECT_EQ(v.csdVersion, "Linux x86_64");
}

INSTANTIATE_TEST_SUITE_P(Releases, OSVersionRelease,
                         ::testing::Values(ReleaseCase{"Debian", "6.1.0-18-amd64", 6, 1, 0},
                                           ReleaseCase{"ThreeNumbers", "5.15.137", 5, 15, 137},
                                           ReleaseCase{"TwoNumbers", "4.19-rt", 4, 19, 0},
                                           ReleaseCase{"NoNumber", "custom", 0, 0, 0},
                                           ReleaseCase{"Empty", "", 0, 0, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(OSVersion, TheRunningSystemAgreesWithUname) {
    const OSVersionInfo v = GetOSVersionInfo();
    const OSVersionInfo expected =
        OSVersionFromRelease(Command("uname -r"), Command("uname -s"), Command("uname -m"));
    EXPECT_EQ(v.major, expected.major);
    EXPECT_EQ(v.minor, expected.minor);
    EXPECT_EQ(v.build, expected.build);
    EXPECT_EQ(v.csdVersion, expected.csdVersion);
    // If uname gave no output, the expected numbers would all be 0. This check keeps two such
    // empty results from passing as agreement.
    EXPECT_GT(v.major, 0);
}

} // namespace
} // namespace os_version_tests
