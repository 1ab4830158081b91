// The mode lists against the output-mode tables: each entry's mode code and resolution name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "moduledb/tables/mode_lists.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"

namespace mode_lists_tests {

namespace {

// One expected list entry; code is the mode code itself, not an index into the mode tables.
struct Entry {
    int code;
    const char* name;
};

// "code name" of each list index of a list.
std::vector<std::string> Described(const int* list, int n) {
    // A list holds indexes into the mode tables, not codes. Each index leads straight to the code,
    // but the name takes one more step: G_ModeNameIndex turns it into a name index, which then
    // selects the text. n must be the length of the list, as nothing else ends the loop.
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i)
        out.push_back(std::to_string(G_OutputModeCode[list[i]]) + " " +
                      G_ResolutionName[G_ModeNameIndex[list[i]]]);
    return out;
}

// Uses the same "code name" form as Described, so comparing the two vectors checks length, order,
// code and name at once, and a failure prints readable entries. The match is exact, including the
// capital X in "1360X768".
std::vector<std::string> Expected(const std::vector<Entry>& entries) {
    std::vector<std::string> out;
    for (const Entry& e : entries)
        out.push_back(std::to_string(e.code) + " " + e.name);
    return out;
}

TEST(ModeLists, EachEntryNamesItsModeCodeAndResolution) {
    // Comes before the first lookup because Described reads the output-mode tables.
    ResetOutputModeTables();
    // The order is that of the list, by resolution, and the codes do not rise with it: 1280x1024
    // stands at index 4 with code 9, after code 22.
    EXPECT_EQ(Described(G_ModeList60Hz, kModeListLength), Expected({{1, "800x600 (60Hz)"},
                                                                    {2, "1024x768 (60Hz)"},
                                                                    {15, "1280x720 (60Hz)"},
                                                                    {22, "1280x768 (60Hz)"},
                                                                    {9, "1280x1024 (60Hz)"},
                                                                    {20, "1360X768 (60Hz)"},
                                                                    {35, "1400x1050 (60Hz)"},
                                                                    {45, "1440x900 (60Hz)"},
                                                                    {10, "1600x1200 (60Hz)"},
                                                                    {40, "1680x1050 (60Hz)"},
                                                                    {26, "1920x1080 (1080p)(60Hz)"},
                                                                    {36, "1920x1200 (60Hz)"}}));
    // Has the same twelve resolutions in the same order as the 60 Hz list, so one index means the
    // same resolution in both: index 4 is 1280x1024, code 9 at 60 Hz and 29 at 50 Hz. An entry
    // added to one list needs its partner in the other.
    EXPECT_EQ(Described(G_ModeList50Hz, kModeListLength), Expected({{42, "800x600 (50Hz)"},
                                                                    {31, "1024x768 (50Hz)"},
                                                                    {30, "1280x720 (50Hz)"},
                                                                    {32, "1280x768 (50Hz)"},
                                                                    {29, "1280x1024 (50Hz)"},
                                                                    {38, "1360X768 (50Hz)"},
                                                                    {34, "1400x1050 (50Hz)"},
                                                                    {46, "1440x900 (50Hz)"},
                                                                    {39, "1600x1200 (50Hz)"},
                                                                    {41, "1680x1050 (50Hz)"},
                                                                    {28, "1920x1080 (1080p)(50Hz)"},
                                                                    {37, "1920x1200 (50Hz)"}}));
    // Mixes both rates: twelve 60 Hz entries, ten 50 Hz entries, then 1920x1200 at 60 Hz on its
    // own at the end. Position therefore does not tell the rate. 1400x1050 appears twice per rate
    // under different codes, 27 and 35, then 33 and 34, so the resolution alone does not identify
    // an entry either.
    EXPECT_EQ(
        Described(G_OutputResolutionChoice, kOutputResolutionChoices),
        Expected({{2, "1024x768 (60Hz)"},   {9, "1280x1024 (60Hz)"},         {10, "1600x1200 (60Hz)"},
                  {22, "1280x768 (60Hz)"},  {23, "LMD 230 1280x768 (60Hz)"}, {24, "768x1280 (60Hz)"},
                  {25, "768x1366 (60Hz)"},  {26, "1920x1080 (1080p)(60Hz)"}, {15, "1280x720 (60Hz)"},
                  {20, "1360X768 (60Hz)"},  {27, "JVC 1400x1050 (60Hz)"},    {35, "1400x1050 (60Hz)"},
                  {31, "1024x768 (50Hz)"},  {30, "1280x720 (50Hz)"},         {32, "1280x768 (50Hz)"},
                  {29, "1280x1024 (50Hz)"}, {38, "1360X768 (50Hz)"},         {33, "JVC 1400x1050 (50Hz)"},
                  {34, "1400x1050 (50Hz)"}, {39, "1600x1200 (50Hz)"},        {28, "1920x1080 (1080p)(50Hz)"},
                  {37, "1920x1200 (50Hz)"}, {36, "1920x1200 (60Hz)"}}));
}

// The 17-name list runs from "800x600 (60Hz)" to "1920x1080 (1080p)(60Hz)": item i names the mode
// of G_NameToModeIndex[i].
TEST(ModeLists, TheNameListItemsNameTheirModes) {
    // Going from name to mode and back must return the same name index.
    for (int i = 0; i < kNameToModeIndexLength; ++i)
        EXPECT_EQ(G_ModeNameIndex[G_NameToModeIndex[i]], i) << i;
    // The loop compares indexes only, so these two checks tie the first and last of the 17 items,
    // 0 and 16, to their actual texts.
    EXPECT_EQ(G_ResolutionName[0], "800x600 (60Hz)");
    EXPECT_EQ(G_ResolutionName[16], "1920x1080 (1080p)(60Hz)");
}

} // namespace

} // namespace mode_lists_tests
