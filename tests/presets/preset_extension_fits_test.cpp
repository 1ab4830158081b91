// The group preset loader's extension test: by model extension, by the group tag on boards that keep
// group presets, case-sensitive, and never for a module without a model extension.
#include <gtest/gtest.h>

#include <string>

#include "group_preset_fixture.h"
#include "optionpanel/option_panel.h"

namespace preset_extension_fits_tests {

namespace {

using namespace group_preset_test;

// One row is a module set-up plus a path and the expected result. The result is an int compared
// for equality, so 1 and 0 are the exact return values wanted, not just true and false.
struct FitsRow {
    std::string name;
    int boardClass;
    int type;
    int group; // B_GroupIndex[0]
    // Copied whole into B_BoardOption; a row that gives {} gets eight zero bytes, so no option
    // from an earlier row stays set.
    BYTE options[8];
    std::string path;
    int fits;
};

// Combines the group preset fixture with a row as parameter, hence WithParamInterface rather than
// TestWithParam, which would bring in a second Test base.
class PresetExtensionFits : public GroupPresetFixture, public ::testing::WithParamInterface<FitsRow> {};

TEST_P(PresetExtensionFits, TailAgainstTheModulesExtension) {
    const FitsRow& row = GetParam();
    SetBoardClass(row.boardClass);
    // The slot number 3 here must match the first argument of PresetExtensionFits below, or the
    // call would look at a module this row did not set up.
    tmodule& m = Module(3, row.type);
    // The group index is zero-based while the tag in the file name counts from one: index 9 goes
    // with GP10 and index 4 with GP5.
    m.B_GroupIndex[0] = static_cast<BYTE>(row.group);
    std::copy(row.options, row.options + 8, m.B_BoardOption);
    EXPECT_EQ(D_Option::PresetExtensionFits(3, row.path), row.fits);
}

// The row names become test names through the lambda at the end, so they must be unique and hold
// just letters, digits and underscores. The two type 13 rows with the first option byte set expect
// 0 for N04 and for N0D: without a model extension nothing matches.
INSTANTIATE_TEST_SUITE_P(
    Rows, PresetExtensionFits,
    ::testing::Values(FitsRow{"Ruv8004_N04", 0, 15, 0, {}, "/d/Show_3.N04", 1},
                      FitsRow{"Ruv8004_GP1", 0, 15, 0, {}, "/d/Show.GP1", 0},
                      FitsRow{"Ruv8004_lowercase", 0, 15, 0, {}, "/d/Show_3.n04", 0},
                      FitsRow{"Duxel_N08", 0, 8, 0, {}, "/d/Show_3.N08", 1},
                      FitsRow{"Duxel_Group10_Tag", 2, 8, 9, {}, "/m/Show.GP10", 1},
                      FitsRow{"Duxel_Group10_N08", 2, 8, 9, {}, "/m/Show.N08", 0},
                      FitsRow{"Duxel_Group1_N08", 3, 8, 0, {}, "/m/Show.N08", 1},
                      FitsRow{"Pravo_N09", 1, 9, 0, {}, "Show.N09", 1},
                      FitsRow{"Marcato_N08", 1, 11, 0, {}, "Show.N08", 0},
                      FitsRow{"Ruv_NAD", 0, 13, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "Show_3.NAD", 1},
                      FitsRow{"Ruv_N0D_given_P", 0, 13, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "Show_3.N0D", 0},
                      FitsRow{"Ruv_NoExtension", 0, 13, 0, {1, 0, 0, 0, 0, 0, 0, 0}, "Show_3.N04", 0},
                      FitsRow{"Ruv_NoExtension_Any", 0, 13, 0, {1, 0, 0, 0, 0, 0, 0, 0}, "Show_3.N0D", 0},
                      FitsRow{"Ostrell_N0I", 0, 18, 0, {0, 0, 0, 0, 0, 0, 0, 1}, "Show_3.N0I", 1},
                      FitsRow{"Zol8000_GroupTag", 2, 17, 4, {}, "/m/Show.GP5", 1},
                      FitsRow{"Zol8000_OtherGroup", 2, 17, 4, {}, "/m/Show.GP1", 0},
                      FitsRow{"Zol8000_Lowercase", 2, 17, 4, {}, "/m/Show.gp5", 0},
                      FitsRow{"Teq8000_GroupTag", 3, 19, 0, {}, "/m/Show.GP1", 1},
                      FitsRow{"Teq8000_N04", 3, 19, 0, {}, "/m/Show.N04", 0},
                      FitsRow{"RuvSub_GroupTag", 2, 0x8D, 11, {}, "/m/Show.GP12", 1},
                      FitsRow{"Ruv8004Sub_GroupTag", 0, 0x8F, 1, {}, "/m/Show.GP2", 1},
                      FitsRow{"Ruv8004Sub_N04", 0, 0x8F, 1, {}, "/m/Show.N04", 0}),
    [](const ::testing::TestParamInfo<FitsRow>& p) { return p.param.name; });

} // namespace

} // namespace preset_extension_fits_tests
