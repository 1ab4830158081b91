// Screenshots of the Image Adjustment dialog on four module kinds (build/screenshots/).
#include "adjustment_fixture.h"

namespace adjust_test::adjustment_screenshots_tests {
namespace {

// Opens the dialog once for each module kind and saves a picture of it. The one check is that
// SaveScreenshot returns something that is not empty, so what the picture shows is not compared.
// The test sets the product mode and fills the module record first, then Run opens the dialog and
// its script repaints, saves and clicks OK.
struct ShotCase {
    const char* name;
    ModuleKind kind;
    int productMode;
};

class Screenshot : public AdjustmentTest, public ::testing::WithParamInterface<ShotCase> {};

TEST_P(Screenshot, OfTheDialog) {
    const ShotCase& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Module(c.kind);
    // Written before Run, because the dialog is constructed there and should find these values in
    // the record from its opening on.
    std::fill(m.B_Gamma[0], m.B_Gamma[0] + 3, BYTE(30));
    std::fill(m.B_VGAGain[0], m.B_VGAGain[0] + 3, BYTE(60));
    std::strcpy(reinterpret_cast<char*>(m.B_Image[0][0].I_LabelText), "Camera 1");
    Run([&](D& d) {
        d.Invalidate();
        EXPECT_FALSE(guikit::SaveScreenshot(&d, std::string("image_adjustment_") + c.name).empty());
        guikit::Click(&d, IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(Kinds, Screenshot,
                         ::testing::Values(ShotCase{"family8", {8}, 0},
                                           ShotCase{"family15_hd_board", {15, 0, 1, 0x20070101}, 0},
                                           ShotCase{"type17_product_mode3", {17, 120}, 3},
                                           ShotCase{"type19", {19, 0, 0, 0x20120101, 0}, 0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace adjust_test::adjustment_screenshots_tests
