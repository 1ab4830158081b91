// The fine adjustment dialogs' geometry rules at the emulator: the placement each family receives, the
// x alignment, and the limited apply that holds a rectangle between the image's limits.
#include "adjust/fine_geometry.h"
#include "adjustment_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"

namespace adjust_test::fine_geometry_tests {
namespace {

// The control window's frame offsets and margins, none in these tests: the record's canvas is the
// test canvas, 816 x 465.
class FineGeometry : public AdjustmentTest {
  protected:
    // The base fixture comes first, then the six globals are stored and set to 0. Their order in
    // `saved` is the order TearDown reads them back by index, so both lists have to change
    // together.
    void SetUp() override {
        AdjustmentTest::SetUp();
        saved = {G_LeftOffset, G_RightOffset, G_TopOffset, G_FrameHeight, G_HorzMargin, G_VertMargin};
        G_LeftOffset = G_RightOffset = G_TopOffset = G_FrameHeight = G_HorzMargin = G_VertMargin = 0;
    }
    // Puts the globals back before the base fixture closes the links. One test also calls this by
    // hand between two passes, so it must leave a state from which SetUp can run again.
    void TearDown() override {
        G_LeftOffset = saved[0], G_RightOffset = saved[1], G_TopOffset = saved[2], G_FrameHeight = saved[3];
        G_HorzMargin = saved[4], G_VertMargin = saved[5];
        AdjustmentTest::TearDown();
    }
    // The module on a `W` x `H` output, the images' limits in canvas pixels.
    tmodule& Place(const ModuleKind& k, int W, int H, tinputsize limits = {480, 270, 64, 36, 1.0}) {
        tmodule& m = Module(k);
        // Module has just written 1920 x 1080 and its own input sizes, so these overrides have to
        // follow it.
        m.B_OutputSize[0] = {W, H};
        m.B_CanvasRect[0] = {0, 0, 816, 465};
        for (auto& im : m.B_Image[0]) {
            // The limits read maximum width and height, then minimum width and height, in canvas
            // pixels. On an output twice the canvas the default 480 x 270 and 64 x 36 become 960 x
            // 540 and 128 x 72.
            im.I_InputSize = limits;
            im.I_SDAspect = {16, 9};
            im.I_HDAspect = {4, 3};
        }
        m.B_VideoStandard[0] = 2;
        // Four different values, so that two offsets swapped in a frame would show. The expected
        // calls repeat them as the literals 4, 6, 8, 10 and must be changed along with them.
        m.B_InputOffset[0][0] = 4, m.B_InputOffset[0][1] = 6, m.B_InputOffset[0][2] = 8,
        m.B_InputOffset[0][3] = 10;
        return m;
    }
    // Turns the stored rates into pixels of any area: the tests pass the output size to check the
    // placement and 816 x 465 to check the canvas window.
    static RECT Pixels(const timage& im, int W, int H) {
        RECT r{};
        RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                   im.I_CropGoalBottomRate, W, H, &r);
        return r;
    }
    // The family-13 window placement of image 0 at `w` (output pixels) as the twin sends it.
    static void Family13Placement(CZOL_Net& n, const tmodule& m, RECT w, int reserve, bool videoPos) {
        const timage& im = m.B_Image[0][0];
        n.RUV_Insidevari(kID, 0, 2, im.I_DisplayValue);
        // The Size dialog's apply is expected to send the first call only; the Position dialog's
        // sends the video position after it.
        if (!videoPos) return;
        RECT crop{};
        // The crop is the whole area, rates 0 to 1, converted at the output's size. The label
        // reserve below is taken from the window's bottom edge alone and leaves the crop as it is.
        ModuleRateToRect(kLink, kID, 0, 0, 1, 1, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &crop);
        n.Tessel_Set_VideoPos(kID, 0, 2, G_OutputModeCode[kMode], w.left, w.top, w.right, w.bottom - reserve,
                              4, 6, 8, 10, 0, crop.left, crop.top, crop.right, crop.bottom, 0, im.I_SDAspect,
                              im.I_HDAspect, 0, nullptr);
    }
    std::array<int, 6> saved{};
};

TEST_F(FineGeometry, PloxFamiliesSendPositionAndCropWithTheTrim) {
    tmodule& m = Place({8}, 1920, 1080);
    timage& im = m.B_Image[0][1];
    im.I_Trim[0] = 3, im.I_Trim[1] = 5, im.I_Trim[2] = 7, im.I_Trim[3] = 9; // top, bottom, left, right
    // Drops what building the module may have sent, as ExpectFrames compares everything recorded
    // since the last clearing.
    ClearFrames();
    SendImagePosition({kLink, kID, 0, 1}, 1920, false);
    RECT w{}, c{};
    ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &w);
    // The crop goes through the 1366 variant of the conversion, while the window above uses the
    // plain one.
    ModuleRateToRect1366(kLink, kID, 0, 0, 1, 1, 1920, 1080, &c);
    ExpectFrames([&](CZOL_Net& n) {
        // The trim is stored as top, bottom, left, right but sent as a RECT of left, top, right,
        // bottom, so 3, 5, 7, 9 becomes {7, 3, 9, 5}.
        n.PLOX_Set_PosCrop(kID, 1, 2, POINT{1920, 1080}, c, w, RECT{4, 6, 8, 10}, RECT{7, 3, 9, 5}, 1);
    });
}

TEST_F(FineGeometry, OtherFamiliesSendInsidevariThenTheVideoPositionLessTheLabelReserve) {
    for (const FineDialog dialog : {FineDialog::Position, FineDialog::Size}) {
        SCOPED_TRACE(dialog == FineDialog::Position ? "Position" : "Size");
        tmodule& m = Place({13}, 1920, 1080);
        timage& im = m.B_Image[0][0];
        im.I_Flags = 1;
        im.I_LabelSize = 0x21; // size 1 with a flag above the index: 36 lines
        im.I_DisplayValue = 77;
        ClearFrames();
        SendImagePosition({kLink, kID, 0, 0, dialog}, 1920, true);
        RECT w{};
        ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, 1920, 1080, &w);
        ExpectFrames([&](CZOL_Net& n) { Family13Placement(n, m, w, 36, dialog == FineDialog::Position); });
        // Gives the second dialog fresh links and a fresh module. The SetUp after the last pass is
        // matched by the TearDown that gtest runs itself.
        TearDown();
        SetUp();
    }
}

TEST_F(FineGeometry, LabelSizeBeyondTheTableReservesNothing) {
    tmodule& m = Place({13}, 1920, 1080);
    timage& im = m.B_Image[0][0];
    im.I_Flags = 1;
    im.I_LabelSize = 6; // & 7 is past the five heights
    ClearFrames();
    SendImagePosition({kLink, kID, 0, 0}, 1920, false);
    RECT w{};
    ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &w);
    // The label is switched on, yet the expected bottom edge is the full one, with a reserve of 0.
    // The target names no dialog, and the video position is still expected, as for Position.
    ExpectFrames([&](CZOL_Net& n) { Family13Placement(n, m, w, 0, true); });
}

TEST_F(FineGeometry, AlignmentSnapsTheLeftEdgeAndWidthAndKeepsThe1680Edge) {
    tmodule& m = Place({8}, 1920, 1080);
    timage& im = m.B_Image[0][0];
    // Neither value starts on the grid: 101 is 6 * 16 + 5 and the width 307 is 19 * 16 + 3, so
    // both checks below need a real change.
    SetImageRates(kLink, kID, 0, 101, 100, 101 + 307, 400, 1920, 1080, 0);
    AlignImageXRates({kLink, kID, 0, 0}, 1920);
    const RECT p = Pixels(im, 1920, 1080);
    EXPECT_EQ(p.left % 16, 0);
    EXPECT_EQ((p.right - p.left) % 16, 0);
    EXPECT_EQ(p.top, 100) << "only the x rates are stored";

    tmodule& hd = Place({18, 0x40}, 1680, 1050);
    hd.B_OutputSize[0] = {1680, 1050};
    // The right edge starts at 1670, ten pixels short of the output. It is expected to end on
    // 1680, which is 105 * 16, and so at the output's edge.
    SetImageRates(kLink, kID, 1, 840, 100, 1670, 400, 1680, 1050, 0);
    AlignImageXRates({kLink, kID, 0, 1}, 1680);
    EXPECT_EQ(Pixels(hd.B_Image[0][1], 1680, 1050).right, 1680);
}

TEST_F(FineGeometry, BasisWidthIs1360InTheWideOutputModesOfFamilies13And18) {
    tmodule& m = Place({13}, 1366, 768);
    // Each entry is family, output mode and expected width. The last two are the counterexamples:
    // family 13 in another mode, and another family in mode 9, both keep 1366. Of the two widths
    // only 1360 is a multiple of 16.
    for (const auto& [family, mode, want] : std::vector<std::tuple<int, int, int>>{
             {13, 9, 1360}, {13, 31, 1360}, {18, 9, 1360}, {13, 2, 1366}, {15, 9, 1366}}) {
        // Family and mode are changed in the record alone, without building the module again,
        // since the width is worked out from a call that sends nothing to compare.
        m.I_Style = family;
        m.B_OutputMode[0] = mode;
        EXPECT_EQ(FineBasisWidth({kLink, kID, 0, 0}), want) << family << " mode " << mode;
    }
}

// One rectangle asked for and the one expected back, both in output pixels. `labelSize` is also
// the index of the label's height, which the test adds to what it expects as the reserve.
struct ApplyCase {
    const char* name;
    RECT r;
    int labelSize; // -1 no label
    FineDialog dialog;
    int sizeMaxHeight; // the Size dialog's maximum height
    RECT want;         // output pixels after
};

class LimitedApply : public FineGeometry, public ::testing::WithParamInterface<ApplyCase> {};

// Family 13 on 1632 x 930, twice the canvas: limits 960 x 540 at most, 128 x 72 at least.
TEST_P(LimitedApply, HoldsTheRectangleAndSendsIt) {
    const ApplyCase& c = GetParam();
    tmodule& m = Place({13}, 1632, 930);
    timage& im = m.B_Image[0][0];
    if (c.labelSize >= 0) im.I_Flags = 1, im.I_LabelSize = c.labelSize;
    ClearFrames();
    FineSizeLimits limits;
    limits.maxHeight = c.sizeMaxHeight;
    const RECT got = ApplyRectWithLimits({kLink, kID, 0, 0, c.dialog}, c.r, limits);
    EXPECT_EQ(std::vector<long>({got.left, got.top, got.right, got.bottom}),
              std::vector<long>({c.want.left, c.want.top, c.want.right, c.want.bottom}));
    // The expected window is worked out from the rates the call stored, not from the returned
    // rectangle, so any rounding on the way through the rates is the same on both sides.
    RECT w{};
    ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1632, 930, &w);
    const int reserve = c.labelSize >= 0 ? G_LabelFontHeight[c.labelSize & 7] : 0;
    ExpectFrames([&](CZOL_Net& n) { Family13Placement(n, m, w, reserve, c.dialog == FineDialog::Position); });
    const RECT q = Pixels(im, 816, 465);
    RECT moved{};
    W_ImageWnd* wnd = G_pImageWnd[kLink][kID][0][0];
    wnd->GetWindowRect(&moved);
    // GetWindowRect gives screen coordinates; they are brought into the canvas before the
    // comparison with canvas pixels.
    canvas->ScreenToClient(&moved);
    EXPECT_EQ(moved.right - moved.left, q.right - q.left) << "the canvas window follows";
    EXPECT_EQ(wnd->m_IsSizeTracking, 1);
}

constexpr auto kPos = FineDialog::Position;
constexpr auto kSize = FineDialog::Size;

// The heights follow from the limits. 792 lines are cut to 540, so the bottom is 108 + 540 = 648,
// or 684 with the 36 lines of label size 1. 22 lines grow to 72, or to 108 with the label. In the
// last case 900 + 108 would pass 930, so the rectangle moves up to 822. The Size dialog's 465
// gives 108 + 465 = 573.
INSTANTIATE_TEST_SUITE_P(
    Family13, LimitedApply,
    ::testing::Values(
        ApplyCase{"WidthOfExactlyTheMaximumStays", {96, 108, 1056, 378}, -1, kPos, 0, {96, 108, 1056, 378}},
        ApplyCase{"TooNarrowTakesTheMinimum", {96, 108, 196, 378}, -1, kPos, 0, {96, 108, 224, 378}},
        ApplyCase{"TooLowTakesTheMinimum", {96, 108, 416, 130}, -1, kPos, 0, {96, 108, 416, 180}},
        ApplyCase{"TooHighTakesTheMaximum", {96, 108, 416, 900}, -1, kPos, 0, {96, 108, 416, 648}},
        ApplyCase{"LabelAddsToTheMaximumAndTheMinimum", {96, 108, 416, 900}, 1, kPos, 0, {96, 108, 416, 684}},
        ApplyCase{"LabelPartOfTheMinimum", {96, 108, 416, 130}, 1, kPos, 0, {96, 108, 416, 216}},
        ApplyCase{
            "SizeDialogHoldsToItsMaximumHeight", {96, 108, 416, 900}, -1, kSize, 465, {96, 108, 416, 573}},
        ApplyCase{"PastTheBottomMovesUp", {96, 900, 416, 930}, 1, kPos, 0, {96, 822, 416, 930}}),
    [](const ::testing::TestParamInfo<ApplyCase>& i) { return std::string(i.param.name); });

TEST_F(FineGeometry, NoCanvasTakesTheLimitsFromTheOutputAndLeavesTheWindow) {
    tmodule& m = Place({13}, 1632, 930);
    // With an empty canvas rectangle there is no scale from canvas to output, so the maximum of
    // 480 is used as it stands instead of becoming 960.
    m.B_CanvasRect[0] = {};
    RECT before{};
    G_pImageWnd[kLink][kID][0][0]->GetWindowRect(&before);
    const RECT got = ApplyRectWithLimits({kLink, kID, 0, 0}, RECT{96, 108, 1500, 378}, {});
    EXPECT_EQ(got.right - got.left, 480) << "the canvas limit taken in output pixels";
    RECT after{};
    G_pImageWnd[kLink][kID][0][0]->GetWindowRect(&after);
    EXPECT_EQ(std::vector<long>({before.left, before.top, before.right, before.bottom}),
              std::vector<long>({after.left, after.top, after.right, after.bottom}));
}

struct NarrowCase {
    const char* name;
    int W, H;
    RECT r;
    // These are shares of the output's width and height; a case gives one of them and leaves the
    // other unchecked.
    double widthRate, heightRate; // -1 not held
};

// The canvas window's rates are read back in canvas pixels.
constexpr double kRateSlack = 2.0 / 816;

class OldHDBoard : public FineGeometry, public ::testing::WithParamInterface<NarrowCase> {};

// Family 13 with the HD set but not the HD option and firmware before April 2006, limits the whole
// canvas.
TEST_P(OldHDBoard, NarrowsLowWindowsAndShortensNarrowOnes) {
    const NarrowCase& c = GetParam();
    // The maximum of 960 x 540 is larger than the 816 x 465 canvas and the minimum is 0, so the
    // ordinary limits do not come into play and the narrowing seen is the old board's rule.
    tmodule& m = Place({13, 0, 1, 0x20050901}, c.W, c.H, {960, 540, 0, 0, 1.0});
    B_HDOption(m, 0) = 0;
    ApplyRectWithLimits({kLink, kID, 0, 0}, c.r, {});
    const timage& im = m.B_Image[0][0];
    if (c.widthRate > 0) {
        EXPECT_NEAR(im.I_CropGoalRightRate - im.I_CropGoalLeftRate, c.widthRate, kRateSlack);
    }
    if (c.heightRate > 0) {
        EXPECT_NEAR(im.I_CropGoalBottomRate - im.I_CropGoalTopRate, c.heightRate, kRateSlack);
    }
}

// Each rectangle asks for much more than it gets: 800 of 1024 is 0.78 and comes back as 0.5, 1600
// of 1920 is 0.83 and comes back as 0.4. For the tall ones, 0.4259 of 1080 and 460 / 900 both mean
// 460 lines, while 768 gives half, 384 lines.
INSTANTIATE_TEST_SUITE_P(
    Rules, OldHDBoard,
    ::testing::Values(
        NarrowCase{"LowAndWideOn1024", 1024, 768, {0, 0, 800, 200}, 0.5, -1},
        NarrowCase{"LowAndWideOn1920", 1920, 1080, {0, 0, 1600, 200}, 0.4, -1},
        NarrowCase{"NarrowAndTallOn768", 1024, 768, {0, 0, 320, 700}, -1, 0.5},
        NarrowCase{"NarrowAndTallOn1080", 1920, 1080, {0, 0, 320, 1000}, -1, 0.4259},
        NarrowCase{"NarrowAndTallOn900TakesTheCommonFraction", 1440, 900, {0, 0, 320, 850}, -1, 460.0 / 900}),
    [](const ::testing::TestParamInfo<NarrowCase>& i) { return std::string(i.param.name); });

} // namespace
} // namespace adjust_test::fine_geometry_tests
