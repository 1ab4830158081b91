// The default grid chooser: the minimum window height of a group and the grid it picks.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "layout/default_group_grid.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/tables/module_table.h"

namespace default_grid_tests {

namespace {

// Checks the default grid choice in two steps: the members of group 0 and the output width give a
// minimum window height, then that height and the output height give the grid, the densest one
// whose rows are still that tall. The cases fill global tables through Member and Label, so each
// fill has to run after SetUp has emptied them.
constexpr int kLink = 1;

// The fill is a stored function because gtest builds the cases before SetUp clears the tables;
// members added while building them would be lost.
struct ChooserCase {
    const char* name;
    std::function<void()> group; // fills group 0 on link 1
    int Wc, Hc;
    int m, grid;
};

tmodule& Member(int id, int type, BYTE subType = 0) {
    tmodule& m = G_Module[kLink][id];
    m.I_Style = type;
    m.B_SubType = subType;
    m.B_ImageCount[0] = 4;
    for (int i = 0; i < 4; ++i)
        m.B_Image[0][i].I_IsOpen = 1;
    // Members are appended in call order. The sid of 0 matches output index 0, whose images are
    // opened above.
    const int k = G_GroupHeader.memberCount[0];
    G_GroupMember[0][k].id = static_cast<BYTE>(id);
    G_GroupMember[0][k].sid = 0;
    G_GroupHeader.memberCount[0] = static_cast<signed char>(k + 1);
    return m;
}

// A label alone does not raise the height for type 17; its cases set I_ModuleOSDOn as well. The
// code is stored unchecked, so a case can pass one beyond the size table.
void Label(tmodule& m, int image, int code) {
    m.B_Image[0][image].I_Flags = 1;
    m.B_Image[0][image].I_LabelSize = code;
}

class Chooser : public ::testing::TestWithParam<ChooserCase> {
  protected:
    void SetUp() override {
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
        G_GroupHeader.groupCount = 1;
    }
};

TEST_P(Chooser, PicksTheDensestGridThatHoldsTheMinimum) {
    const ChooserCase& c = GetParam();
    c.group();
    const int m = DefaultGridMinimumHeight(kLink, 0, c.Wc);
    EXPECT_EQ(m, c.m);
    // Takes the computed m rather than c.m, so one wrong height can fail both checks.
    EXPECT_EQ(DefaultGridSize(m, c.Hc), c.grid);
}

INSTANTIATE_TEST_SUITE_P(
    Groups, Chooser,
    ::testing::Values(
        // 1080 / 10 = 108 < 124 <= 1080 / 8.
        ChooserCase{"OtherFamilies1080", [] { Member(0, 13), Member(1, 9); }, 1920, 1080, 124, 8},
        // 55 + 128 = 183 > 1080 / 6 = 180.
        ChooserCase{"ZOL8000Label55",
                    [] {
                        tmodule& m = Member(0, 17);
                        m.I_ModuleOSDOn = 1;
                        Label(m, 1, 2);
                    },
                    1920, 1080, 183, 5},
        // Labels only count with the label option byte at 1; a margin counts in pairs of pixels.
        ChooserCase{"ZOL8000LabelsOff", [] { Label(Member(0, 17), 1, 4); }, 1920, 1080, 128, 8},
        ChooserCase{"ZOL8000Margin",
                    [] {
                        tmodule& m = Member(0, 17);
                        m.I_ModuleOSDOn = 1;
                        // The low seven bits of 0x85 are 5, so the height is 128 + 2 * 5 = 138,
                        // just over 1080 / 8 = 135.
                        m.B_Image[0][2].I_Border = 0x85;
                    },
                    1920, 1080, 138, 7},
        // The cascade window in use: the width base of 1920 is 264 > 1080 / 5.
        ChooserCase{"OstrellNoLabels1920", [] { Member(0, 18, 0x80); }, 1920, 1080, 264, 4},
        ChooserCase{"OstrellFifthWindow",
                    [] {
                        // 1080 / 7 is about 154, less than 156, so six rows of 180 are the densest
                        // fit.
                        tmodule& m = Member(0, 18, 0x80);
                        m.B_DVIFullScreen = 1;
                        Label(m, 0, 1);
                    },
                    1920, 1080, 156, 6},
        ChooserCase{"OstrellWidth1280", [] { Member(0, 18, 0x80); }, 1280, 1024, 184, 5},
        // A type 18 without sub-type bit 7 forces D + 124 even beside a ZOL-8000.
        ChooserCase{"UnlistedOstrellWins",
                    [] {
                        tmodule& z = Member(0, 17);
                        z.I_ModuleOSDOn = 1;
                        Label(z, 0, 4);
                        // Member 0 alone would need at least 128, so the expected 124 shows this
                        // later member overriding it instead of a maximum being taken.
                        Member(1, 18, 0x00);
                    },
                    1920, 1080, 124, 8},
        ChooserCase{"StripMarkedLabel",
                    [] {
                        // 232 is more than 1080 / 5 = 216 but fits 1080 / 4 = 270.
                        tmodule& m = Member(0, 15);
                        m.B_AudioChannel[0][3] = 1;
                        Label(m, 3, 0x83);
                    },
                    1920, 1080, 72 + 160, 4},
        // A size code past the table counts as size 0 instead of reading beyond it.
        ChooserCase{"SizeCodePastTable",
                    [] {
                        // Size 0 adds 24, and 152 lies between 1080 / 8 = 135 and 1080 / 7, about
                        // 154.
                        tmodule& m = Member(0, 17);
                        m.I_ModuleOSDOn = 1;
                        Label(m, 0, 9);
                    },
                    1920, 1080, 24 + 128, 7},
        ChooserCase{"EmptyGroup", [] {}, 1920, 1080, 124, 8},
        ChooserCase{"EmptyGroupShortOutput", [] {}, 1024, 600, 124, 4}),
    [](const ::testing::TestParamInfo<ChooserCase>& row) { return std::string(row.param.name); });

} // namespace

} // namespace default_grid_tests
