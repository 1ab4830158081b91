// The module kinds that detection notes: families 8, 9 and 11 are the PLOX kind, every other valid type
// code (0 to 254) the Lumbo kind; an empty slot (255) is neither.
#include <gtest/gtest.h>

#include "startup/detection_state.h"
#include "startup/identification.h"

namespace detection_test::module_kind_flags_tests {
namespace {

struct KindCase {
    int type;
    int plox, lumbo;
};

class ModuleKindFlags : public ::testing::TestWithParam<KindCase> {
  protected:
    void TearDown() override { G_HasPloxModules = G_HasLumboModules = 0; }
};

TEST_P(ModuleKindFlags, NotedByFamily) {
    G_HasPloxModules = G_HasLumboModules = 0;
    NoteModuleFamily(GetParam().type);
    EXPECT_EQ(G_HasPloxModules, GetParam().plox);
    EXPECT_EQ(G_HasLumboModules, GetParam().lumbo);
    EXPECT_EQ(G_HasOldFamilyModule, GetParam().plox) << "one flag under both names";
}

INSTANTIATE_TEST_SUITE_P(Types, ModuleKindFlags,
                         ::testing::Values(KindCase{8, 1, 0}, KindCase{9, 1, 0}, KindCase{11, 1, 0},
                                           KindCase{0x89, 1, 0}, KindCase{10, 0, 1}, KindCase{13, 0, 1},
                                           KindCase{0, 0, 1}, KindCase{254, 0, 1}, KindCase{255, 0, 0}),
                         [](const auto& p) { return "Type" + std::to_string(p.param.type); });

} // namespace
} // namespace detection_test::module_kind_flags_tests
