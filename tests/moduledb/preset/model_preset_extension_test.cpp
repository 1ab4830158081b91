// The preset extension table: families 13 and 18 by the audio board option rows in their order, the
// fixed extensions of the other families, and the listings and text-preset names that use it.
#include <gtest/gtest.h>

#include <string>

#include "moduledb/mirror/module_file_lists.h"
#include "moduledb/preset/model_preset_extension.h"
#include "moduledb/preset/preset_text_ini.h"
#include "moduledb/tables/globals.h"

namespace model_preset_extension_tests {

namespace {

constexpr int kLink = 2;
constexpr int kId = 4;

// k0 board, k1 kind, k4 D, k5 A, k6 H, k7 P.
struct ExtensionRow {
    // Becomes the last part of the test's name, so it must be unique and made of letters, digits
    // and underscores.
    std::string name;
    int type;
    int board, kind, d, a, h, p;
    // Without the leading dot. Empty means that no row of the table matches.
    std::string extension;
};

// The module table is global. It is cleared before each row so that old options cannot pick a
// match, and afterwards so that nothing is left for other tests.
class ModelExtension : public ::testing::TestWithParam<ExtensionRow> {
  protected:
    void SetUp() override { ClearModuleTable(); }
    void TearDown() override { ClearModuleTable(); }
};

TEST_P(ModelExtension, FirstMatchingRowGivesTheExtension) {
    const ExtensionRow& row = GetParam();
    tmodule& m = G_Module[kLink][kId];
    m.I_Style = row.type;
    // Puts the named columns at their option indexes. Options 2 and 3 take no part in these rows
    // and stay 0.
    const int flags[8] = {row.board, row.kind, 0, 0, row.d, row.a, row.h, row.p};
    for (int k = 0; k < 8; ++k)
        m.B_BoardOption[k] = static_cast<BYTE>(flags[k]);
    // The extension is asked twice, by the module's place in the table and by its type and option
    // bytes, and both ways must agree.
    EXPECT_EQ(GetModelPresetExtension(kLink, kId), row.extension);
    EXPECT_EQ(ModelPresetExtension(row.type, m.B_BoardOption), row.extension);
}

// The order of the table matters: with kind 2, A and D together give N2D, D alone N3D and neither
// N1D, so the row for both must be tried before the row for D. P changes the digit for type 13, as
// from N0D to NAD, but not for type 18, which has N0I with P set. A board without kind or options
// gives no extension, and types 8, 9 and 11 ignore the options.
INSTANTIATE_TEST_SUITE_P(Rows, ModelExtension,
                         ::testing::Values(ExtensionRow{"Ruv_NoBoard", 13, 0, 0, 0, 0, 0, 0, "N0D"},
                                           ExtensionRow{"Ruv_NoBoard_P", 13, 0, 0, 0, 0, 0, 1, "NAD"},
                                           ExtensionRow{"Ostrell_NoBoard", 18, 0, 0, 0, 0, 0, 1, "N0I"},
                                           ExtensionRow{"Ruv_Kind0_NoOption", 13, 1, 0, 0, 0, 0, 0, ""},
                                           ExtensionRow{"Ruv_Kind2_A_and_D", 13, 1, 2, 1, 1, 0, 0, "N2D"},
                                           ExtensionRow{"Ruv_Kind2_D", 13, 1, 2, 1, 0, 0, 0, "N3D"},
                                           ExtensionRow{"Ruv_Kind2_Plain", 13, 1, 2, 0, 0, 0, 0, "N1D"},
                                           ExtensionRow{"Ruv_Kind2_H_P", 13, 1, 2, 0, 0, 1, 1, "NGD"},
                                           ExtensionRow{"Ruv_A_NoKind", 13, 1, 0, 0, 1, 0, 0, "N4D"},
                                           ExtensionRow{"Ruv_D_NoKind_P", 13, 1, 0, 1, 0, 0, 1, "NFD"},
                                           ExtensionRow{"Ruv_H", 13, 1, 0, 0, 0, 1, 0, "N6D"},
                                           ExtensionRow{"Ruv_H_D_P", 13, 1, 0, 1, 0, 1, 1, "NHD"},
                                           ExtensionRow{"Ostrell_H_D", 18, 1, 0, 1, 0, 1, 1, "N7I"},
                                           ExtensionRow{"Duxel", 8, 1, 2, 1, 1, 1, 1, "N08"},
                                           ExtensionRow{"Pravo", 9, 0, 0, 0, 0, 0, 0, "N09"},
                                           ExtensionRow{"Marcato", 11, 0, 0, 0, 0, 0, 0, "N0B"},
                                           ExtensionRow{"Ruv8004", 15, 1, 2, 1, 1, 0, 0, "N04"},
                                           ExtensionRow{"Ruv8004Sub", 0x8F, 0, 0, 0, 0, 0, 0, "N04"},
                                           ExtensionRow{"Zol8000", 17, 0, 0, 0, 0, 0, 0, "N04"},
                                           ExtensionRow{"Teq8000", 19, 0, 0, 0, 0, 0, 0, "N04"},
                                           ExtensionRow{"Family12", 12, 0, 0, 0, 0, 0, 0, "N04"}),
                         [](const ::testing::TestParamInfo<ExtensionRow>& row) { return row.param.name; });

TEST(ModelExtensionUsers, ListingAndTextPresetNamesTakeTheTable) {
    ClearModuleTable();
    tmodule& m = G_Module[kLink][kId];
    m.I_Style = 13;
    // Board, kind 2, D, A and P. The same row without P gives N2D in the table test, and P turns
    // it into NCD.
    const BYTE kind2AD[8] = {1, 2, 0, 0, 1, 1, 0, 1};
    std::copy(kind2AD, kind2AD + 8, m.B_BoardOption);
    EXPECT_EQ(PresetFilePattern(kLink, kId, 0, 13, "/nowhere/"), "*.NCD");
    std::string generic, model;
    ASSERT_TRUE(PresetINIExtensions(kLink, kId, &generic, &model));
    // The text preset names carry the dot, which the table itself leaves out.
    EXPECT_EQ(model, ".NCD");
    m.I_Style = 18;
    ASSERT_TRUE(PresetINIExtensions(kLink, kId, &generic, &model));
    // The options are unchanged, but type 18 takes no notice of P and so keeps the digit 2.
    EXPECT_EQ(model, ".N2I");
    const BYTE none[8] = {1, 0, 0, 0, 0, 0, 0, 0};
    std::copy(none, none + 8, m.B_BoardOption);
    m.I_Style = 13;
    // Without an extension the whole pattern is empty, not "*." with nothing after it.
    EXPECT_EQ(PresetFilePattern(kLink, kId, 0, 13, "/nowhere/"), "");
    // Ids run from 0 to kModuleIDs - 1, so this is the first one past the end. It gives an empty
    // extension.
    EXPECT_EQ(GetModelPresetExtension(kLink, kModuleIDs), "");
    ClearModuleTable();
}

} // namespace

} // namespace model_preset_extension_tests
