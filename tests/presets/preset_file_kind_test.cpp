// The kind of a preset file by its name, and the Latest rule.
#include <gtest/gtest.h>

#include <string>

#include "presets/preset_file_kind.h"

namespace preset_file_kind_tests {

namespace {

struct KindCase {
    const char* name;
    const char* path;
    int family;
    int group; // 0-based current group
    PresetFileKind kind;
    int boardClass = 0;
};

class PresetFileKindTable : public ::testing::TestWithParam<KindCase> {};

TEST_P(PresetFileKindTable, ChosenByTheName) {
    const KindCase& c = GetParam();
    EXPECT_EQ(ChoosePresetFileKind(c.path, c.family, c.group, c.boardClass), c.kind) << c.path;
}

constexpr auto kNew = PresetFileKind::NewFamily;
constexpr auto kOld = PresetFileKind::Older;
constexpr auto kIni = PresetFileKind::Text;

INSTANTIATE_TEST_SUITE_P(
    Names, PresetFileKindTable,
    ::testing::Values(
        KindCase{"N08", "/m/A.N08", 8, 0, kOld}, KindCase{"N04", "/m/A.N04", 13, 0, kOld},
        KindCase{"N0B", "/m/A.N0B", 11, 0, kOld}, KindCase{"NHD", "/m/A.NHD", 13, 0, kOld},
        KindCase{"N7I", "/m/A.N7I", 15, 0, kOld}, KindCase{"ListedIsCaseSensitive", "/m/A.n08", 8, 0, kIni},
        KindCase{"N8DIsNotListed", "/m/A.N8D", 13, 0, kIni},
        KindCase{"GroupTextAnyCase", "/m/A.gp3", 15, 2, kNew},
        KindCase{"GroupTextOfAnotherGroup", "/m/A.GP3", 15, 0, kIni},
        KindCase{"GroupTextOlderFamily", "/m/A.GP1", 9, 0, kOld}, KindCase{"NND", "/m/A.NND", 17, 0, kNew},
        // A board of class 2 or 3 writes its group presets in the module layout, the older families too;
        // its other older files keep their trailer.
        KindCase{"GroupTextOlderFamilyClass1", "/m/A.GP1", 9, 0, kOld, 1},
        KindCase{"GroupTextOlderFamilyClass2", "/m/A.GP1", 9, 0, kNew, 2},
        KindCase{"GroupTextOlderFamilyClass3", "/m/A.gp2", 8, 1, kNew, 3},
        KindCase{"N09OnClass2", "/m/A.N09", 9, 0, kOld, 2},
        KindCase{"LatestN09OnClass2", "/m/Latest.N09", 9, 0, kOld, 2},
        KindCase{"NNDFamily14", "/m/A.NND", 14, 0, kOld}, KindCase{"NNDFamily13", "/m/A.NND", 13, 0, kNew},
        KindCase{"Latest", "/m/Latest", 18, 0, kNew}, KindCase{"LatestGP1", "/m/Latest.GP1", 19, 5, kNew},
        KindCase{"LowerLatestIsText", "/m/latest", 18, 0, kIni},
        // Group 10 and above: the group text is five characters, the listed ones still four.
        KindCase{"N08InGroup10", "/m/A.N08", 8, 9, kOld}, KindCase{"GP10", "/m/A.GP10", 15, 9, kNew},
        KindCase{"GP10InGroup1", "/m/A.GP10", 15, 0, kIni}, KindCase{"Ini", "/m/A.ZOL2V", 8, 0, kIni},
        KindCase{"Short", "A", 8, 0, kIni}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(PresetLatestPath, LatestAtTheEndOrBeforeAFourCharacterExtension) {
    EXPECT_TRUE(IsLatestPresetPath("/mirror/ZOL81_3/Latest"));
    EXPECT_TRUE(IsLatestPresetPath("/mirror/ZOL81_3/Latest.GP1"));
    EXPECT_FALSE(IsLatestPresetPath("/mirror/ZOL81_3/Latest.GP12")) << "five characters after it";
    EXPECT_FALSE(IsLatestPresetPath("/mirror/ZOL81_3/latest"));
    EXPECT_FALSE(IsLatestPresetPath("/mirror/ZOL81_3/LATEST.GP1"));
    // Shorter than ten characters: looked at from the start.
    EXPECT_TRUE(IsLatestPresetPath("Latest"));
    EXPECT_TRUE(IsLatestPresetPath("Latest.N"));
    EXPECT_TRUE(IsLatestPresetPath("LatestAB"));
    EXPECT_FALSE(IsLatestPresetPath("ALatest.N"));
    EXPECT_FALSE(IsLatestPresetPath(""));
    EXPECT_FALSE(IsLatestPresetPath("Late"));
}

} // namespace

} // namespace preset_file_kind_tests
