// The fine adjustment dialogs' size limits by family, signal type and output, the signal types read
// from the emulated module.
#include "adjust/fine_size_limits.h"
#include "adjustment_fixture.h"

namespace adjust_test::fine_size_limits_tests {
namespace {

// Checks the largest and smallest window size that ComputeSizeLimits gives for one image, over a
// table of module kinds, outputs and modes. Each case builds the module, sets the output size and
// the global modes, and loads or refuses the signal types on the emulated board before the call.
// The four limits are then compared, and for some cases the geometry flags the call leaves in the
// module record. A new case needs its fields in the order of this struct, as the table fills them
// by position.
struct LimitCase {
    const char* name;
    ModuleKind kind;
    int W, H;
    int image;
    FineDialog dialog;
    int simulation, productMode, noSignalSize;
    std::vector<uint8_t> types; // family 15: the signal types (chip 8 at 41); "refuse": none
    bool refuse;
    FineSizeLimits want;
    int flags = -1; // the image's geometry flags after, -1 not looked at
};

class SizeLimits : public AdjustmentTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(SizeLimits, ByFamilySignalAndOutput) {
    const LimitCase& c = GetParam();
    tmodule& m = Module(c.kind);
    // Set after Module, which writes 1920 x 1080 for every case.
    m.B_OutputSize[0] = {c.W, c.H};
    G_SimulationMode = c.simulation;
    G_ProductMode = c.productMode;
    // The fixture does not reset this global, so each case writes it, and a value from the case
    // before cannot carry over.
    G_NoSignalSizeReferto = c.noSignalSize;
    // Kinds fills the list up to 30 with zeros. Four zeros therefore still count as types to load,
    // while an empty list leaves the board's memory untouched.
    if (!c.types.empty()) Kinds(c.types);
    // Comes after the types are loaded: the failed-read case has valid bytes on the board and must
    // still get the limits of a refused read.
    if (c.refuse) model->RefuseRead(kID, 8, 41);
    const FineSizeLimits l = ComputeSizeLimits(kLink, kID, 0, c.image, c.dialog);
    // Put back before the checks, so the simulation mode is on only around the call.
    G_SimulationMode = 0;
    // Compared as one list, so a failure prints all four limits together.
    EXPECT_EQ(std::vector<int>({l.maxWidth, l.maxHeight, l.minWidth, l.minHeight}),
              std::vector<int>({c.want.maxWidth, c.want.maxHeight, c.want.minWidth, c.want.minHeight}));
    if (c.flags >= 0) {
        EXPECT_EQ(m.B_GeometryFlags[c.image], c.flags);
    }
}

constexpr auto P = FineDialog::Position;
constexpr auto S = FineDialog::Size;

// In the case {8, 16, 8, 8}, image 1 has type 16 and gets a maximum height of 465, while image 2
// has type 8 and gets 560. With type 0 and the no-signal setting at 1 the height is 560 too, and a
// refused read gives 600. The fifth value of a module kind is its image count, raised to 5 or 8
// where the case looks at image 4 or 5. For image 4 of type 18 the minimum height changes with the
// output: 264 on 1920 x 1080, 220 on 1600 x 1200.
INSTANTIATE_TEST_SUITE_P(
    Kinds, SizeLimits,
    ::testing::Values(
        LimitCase{"Type18Image4On1920",
                  {18, 0, 0, 0x20120101, 5},
                  1920,
                  1080,
                  4,
                  P,
                  1,
                  0,
                  0,
                  {},
                  false,
                  {1920, 1080, 128, 264}},
        LimitCase{"Type18Image4On1600",
                  {18, 0, 0, 0x20120101, 5},
                  1600,
                  1200,
                  4,
                  P,
                  1,
                  0,
                  0,
                  {},
                  false,
                  {1600, 1200, 128, 220}},
        LimitCase{"Type18Image0NoSignalFirstGroup",
                  {18},
                  1920,
                  1080,
                  0,
                  P,
                  1,
                  0,
                  0,
                  {},
                  false,
                  {816, 460, 128, 120},
                  1},
        LimitCase{"Type18SubType40HighDefinition",
                  {18, 0x40},
                  1920,
                  1080,
                  0,
                  P,
                  1,
                  0,
                  0,
                  {},
                  false,
                  {960, 540, 128, 120},
                  0x81},
        LimitCase{
            "HDProcessorOn800x600", {13, 0, 1}, 800, 600, 0, P, 0, 0, 0, {}, false, {800, 768, 256, 160}},
        LimitCase{"HDProcessorSizeDialogOn1024x768",
                  {15, 0, 1},
                  1024,
                  768,
                  0,
                  S,
                  0,
                  0,
                  0,
                  {},
                  false,
                  {1024, 764, 256, 160}},
        LimitCase{"HDProcessorNarrowOutputTakesItsHeight",
                  {15, 0, 1},
                  720,
                  480,
                  0,
                  S,
                  0,
                  0,
                  0,
                  {},
                  false,
                  {720, 480, 256, 160}},
        LimitCase{"Family15NoSignalSecondGroup",
                  {15, 0, 0, 0x20070101},
                  1920,
                  1080,
                  0,
                  P,
                  0,
                  0,
                  1,
                  {0, 0, 0, 0},
                  false,
                  {816, 560, 64, 73}},
        LimitCase{"Family15NtscLike",
                  {15, 0, 0, 0x20070101},
                  1920,
                  1080,
                  1,
                  P,
                  0,
                  0,
                  1,
                  {8, 16, 8, 8},
                  false,
                  {816, 465, 64, 73},
                  0},
        LimitCase{"Family15PalLike",
                  {15, 0, 0, 0x20070101},
                  1920,
                  1080,
                  2,
                  P,
                  0,
                  0,
                  0,
                  {8, 16, 8, 8},
                  false,
                  {816, 560, 64, 73}},
        LimitCase{"Family15ImageBeyondTheReportedTypes",
                  {15, 0, 0, 0x20070101, 8},
                  1920,
                  1080,
                  5,
                  P,
                  0,
                  0,
                  0,
                  {8, 8, 8, 8},
                  false,
                  {816, 465, 64, 73}},
        LimitCase{"Family15FailedRead",
                  {15, 0, 0, 0x20070101},
                  1920,
                  1080,
                  0,
                  P,
                  0,
                  0,
                  0,
                  {1, 1, 1, 1},
                  true,
                  {816, 600, 64, 73}},
        LimitCase{"Type17ProductMode2", {17}, 1920, 1080, 0, P, 0, 2, 0, {}, false, {1920, 1080, 132, 64}},
        LimitCase{"Type17ModelOption0", {17}, 1366, 768, 0, P, 0, 0, 0, {}, false, {1366, 768, 144, 128}}),
    [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace adjust_test::fine_size_limits_tests
