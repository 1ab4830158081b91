// The first derivation of an output: size and aspect from the mode, the control window's size limits
// and the output's window rectangle.
#include "layout_fixture.h"

#include <string>

namespace layout_test::output_geometry_tests {
namespace {

struct tframes {
    int frameWidth = 0, caption = 0, menu = 0, frameHeight = 0;
};

// ---- Canvas and window rectangle -----------------------------------------------------------

struct CanvasCase {
    const char* name;
    int screenW, screenH;
    int mode;                     // output-mode index (51..60: custom entry mode - 51)
    int customW = 0, customH = 0; // the custom entry of a custom mode
    tframes frames{};
    RECT window; // expected stored window rectangle
    int oddW, oddH;
};

// Steps: h1 = (sw / 2 / ax) x ay, w1 = (sh / 2 / ay) x ax; the canvas is centred, then snapped to
// the sw / 30 x sh / 30 grid (half a step or more up) and its height set to (width / ax) x ay.
const CanvasCase kCanvasCases[] = {
    // 1024x768 4:3: h1 = 960 / 4 x 3 = 720, w1 = 540 / 3 x 4 = 720: 960 x 720 at ((1920 - 960) / 2,
    // (1080 - 720) / 2) = (480, 180); 960 = 15 x 64 and 720 = 20 x 36 stay on the grid.
    {"XGAOnFullHD", 1920, 1080, 0, 0, 0, {}, {480, 180, 1440, 900}, 0, 0},
    // The same canvas less the frames: left - 8, top - (20 + 23 + 8), right + 8, bottom + 8.
    {"XGAOnFullHDWithFrames", 1920, 1080, 0, 0, 0, {8, 23, 20, 8}, {472, 129, 1448, 908}, 0, 0},
    // 1920x1080 16:9: h1 = 960 / 16 x 9 = 540: 960 x 540 at (480, 270).
    {"FullHD", 1920, 1080, 13, 0, 0, {}, {480, 270, 1440, 810}, 0, 0},
    // 768x1280 3:5: h1 = 960 / 3 x 5 = 1600 > 1080, so the height is max(540, minimum height 640)
    // (t = 360: 360 + 280; see the window limits) and the width 640 / 5 x 3 = 384, at (768, 220).
    // Snap: 384 = 6 x 64; 640 mod 36 = 28 >= 18 gives 648, then the height 384 / 3 x 5 = 640.
    {"Portrait", 1920, 1080, 17, 0, 0, {}, {768, 220, 1152, 860}, 0, 0},
    // 1024x768 on 1366x768: h1 = 683 / 4 x 3 = 510, w1 = 384 / 3 x 4 = 512: 683 x 510 at (341, 129).
    // Snap to 45 x 25: 683 mod 45 = 8 < 22 gives 675; the height 675 / 4 x 3 = 504. 675 is odd: the
    // window rectangle ends one pixel short on the right (1016 - 1).
    {"OddWidth", 1366, 768, 0, 0, 0, {}, {341, 129, 1015, 633}, 1, 0},
    // Custom 3840x1080 (gcd 120: 32:9) on 1024x768 with frames 100 wide: h1 = 512 / 32 x 9 = 144,
    // w1 = 384 / 9 x 32 = 1344 > 1024, so the width is max(512, minimum width 541) (hF = 1024 / 32 x 9
    // = 288; trunc(288 / 3 / 9 x 32 + 200) = 541) and the height 541 / 32 x 9 = 144, at (241, 312).
    // Snap to 34 x 25: 541 mod 34 = 31 >= 17 gives 544; the height 544 / 32 x 9 = 153, odd.
    // Window: (241 - 100, 312, 785 + 100, 465 - 1).
    {"WiderThanTheScreen", 1024, 768, 51, 3840, 1080, {100, 0, 0, 0}, {141, 312, 885, 464}, 0, 1},
};

void PrintTo(const CanvasCase& c, std::ostream* os) {
    *os << c.name;
}

class Canvas : public Geometry, public ::testing::WithParamInterface<CanvasCase> {};

TEST_P(Canvas, HalfTheScreenWidthCentredAndSnapped) {
    const CanvasCase& c = GetParam();
    Screen(c.screenW, c.screenH);
    Frames(c.frames.frameWidth, c.frames.caption, c.frames.menu, c.frames.frameHeight);
    tmodule& m = Module(2, 17, c.mode);
    if (c.customW > 0) CustomMode(2, c.mode - 51, c.customW, c.customH);
    DeriveOutputGeometry(kLink, 2, 0, 0);
    EXPECT_EQ(m.B_CanvasRect[0], c.window);
    EXPECT_EQ(m.B_CanvasOddWidth[0], c.oddW);
    EXPECT_EQ(m.B_CanvasOddHeight[0], c.oddH);
}

INSTANTIATE_TEST_SUITE_P(Table, Canvas, ::testing::ValuesIn(kCanvasCases), CaseName<CanvasCase>);

// ---- Window size limits of the module ----------------------------------------------------

struct LimitCase {
    const char* name;
    int mode;
    int customW, customH;
    tframes frames;
    int maxW, maxH, minW, minH;
};

// With frames (8, 23, 20, 8): NCW = 16, NCH = 20 + 23 + 2 x 8 = 59. Screen 1920 x 1080.
const LimitCase kLimitCases[] = {
    // 16:9: hF = 1920 / 16 x 9 = 1080 <= 1080. max height 1080; max width round(1021 / 9 x 16 =
    // 1815.1) + 16 = 1831; min width trunc(1080 / 3 / 9 x 16 + 16) = 656; min height 360 + 59 = 419.
    {"FillsTheWidth", 13, 0, 0, {8, 23, 20, 8}, 1831, 1080, 656, 419},
    // 4:3: hF = 1440 > 1080. max width trunc(1021 / 3 x 4 = 1361.3) + 16 = 1377; max height 1080;
    // t = 360: min height 3 x (360 / 3) + 2 x 59 = 478; min width 360 / 3 x 4 + 16 = 496.
    {"FillsTheHeight", 0, 0, 0, {8, 23, 20, 8}, 1377, 1080, 496, 478},
    // 768x1280 3:5, no frames: max width trunc(1080 / 5 x 3) = 648; min width 360 / 5 x 3 = 216 <= 320
    // on a 768-wide output: min height 360 + 0 + 280 = 640, min width trunc(640 / 5 x 3) = 384.
    {"NarrowPortrait", 17, 0, 0, {}, 648, 1080, 384, 640},
    // Custom 1536x2560 (3:5) is not 768 wide: min height 5 x (360 / 5) = 360, min width 216.
    {"PortraitNot768Wide", 51, 1536, 2560, {}, 648, 1080, 216, 360},
    // Custom 1080x1920 (9:16): max width trunc(1080 / 16 x 9 = 607.5) = 607; min height
    // 16 x (360 / 16) = 16 x 22 = 352; min width trunc(360 / 16 x 9 = 202.5) = 202.
    {"MinimumHeightInStepsOfTheAspect", 51, 1080, 1920, {}, 607, 1080, 202, 352},
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class WindowLimits : public Geometry, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(WindowLimits, FromTheScreenAndTheAspect) {
    const LimitCase& c = GetParam();
    Frames(c.frames.frameWidth, c.frames.caption, c.frames.menu, c.frames.frameHeight);
    tmodule& m = Module(4, 17, c.mode);
    if (c.customW > 0) CustomMode(4, c.mode - 51, c.customW, c.customH);
    DeriveOutputGeometry(kLink, 4, 0, 0);
    EXPECT_EQ(m.CanvasMaxWidth, c.maxW);
    EXPECT_EQ(m.CanvasMaxHeight, c.maxH);
    EXPECT_EQ(m.CanvasMinWidth, c.minW);
    EXPECT_EQ(m.CanvasMinHeight, c.minH);
}

INSTANTIATE_TEST_SUITE_P(Table, WindowLimits, ::testing::ValuesIn(kLimitCases), CaseName<LimitCase>);

// ---- Output size and aspect --------------------------------------------------------------

struct SizeCase {
    const char* name;
    int productMode;
    BYTE subType;
    int mode;
    int customW, customH;
    taspect held; // the aspect the output held before
    tsize size;
    taspect aspect;
    BYTE kind = 0xFF; // of the custom entry
};

const SizeCase kSizeCases[] = {
    {"FromTheModeTable", 0, 0, 0, 0, 0, {5, 4}, {1024, 768}, {4, 3}},
    {"BrennicYIsFullHD", 3, 'y', 0, 0, 0, {5, 4}, {1920, 1080}, {16, 9}},
    {"BrennicZIsFullHD", 3, 'z', 17, 0, 0, {5, 4}, {1920, 1080}, {16, 9}},
    {"BrennicXKeepsTheMode", 3, 'x', 0, 0, 0, {5, 4}, {1024, 768}, {4, 3}},
    {"FullHDOnlyInProductMode3", 0, 'y', 0, 0, 0, {5, 4}, {1024, 768}, {4, 3}},
    // gcd(1400, 1050) = 350: 4:3. A custom mode keeps its entry on a Brennic 'y'.
    {"CustomEntry", 0, 0, 53, 1400, 1050, {5, 4}, {1400, 1050}, {4, 3}},
    {"BrennicYKeepsACustomEntry", 3, 'y', 53, 1400, 1050, {5, 4}, {1400, 1050}, {4, 3}},
    // gcd(1366, 768) = 2.
    {"CustomWithoutASmallAspect", 0, 0, 60, 1366, 768, {5, 4}, {1366, 768}, {683, 384}},
    // No aspect to take: an entry never defined, an entry 0 high (gcd 1920: 1:0) and mode code 17.
    {"CustomNeverDefined", 0, 0, 51, 0, 0, {16, 9}, {0, 0}, {16, 9}},
    {"CustomWithoutHeight", 0, 0, 52, 1920, 0, {16, 9}, {1920, 0}, {16, 9}},
    {"ModeWithoutSize", 0, 0, 15, 0, 0, {16, 10}, {0, 0}, {16, 10}},
    {"NothingHeldIsSquare", 0, 0, 51, 0, 0, {0, 0}, {0, 0}, {1, 1}},
    // The entry's kind byte: 0xFE (reduced blanking) holds a timing; any kind other than 0xFF and
    // 0xFE is an empty entry whatever its size bytes say.
    {"CustomReducedBlanking", 0, 0, 53, 1400, 1050, {5, 4}, {1400, 1050}, {4, 3}, 0xFE},
    {"CustomKindZeroIsEmpty", 0, 0, 53, 1400, 1050, {16, 9}, {0, 0}, {16, 9}, 0x00},
    {"CustomKindOtherIsEmpty", 0, 0, 53, 1400, 1050, {16, 9}, {0, 0}, {16, 9}, 0xFD},
};

void PrintTo(const SizeCase& c, std::ostream* os) {
    *os << c.name;
}

class OutputSize : public Geometry, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(OutputSize, FromTheModeIndex) {
    const SizeCase& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Module(5, 17, c.mode, 2);
    m.B_SubType = c.subType;
    m.B_OutputAspect[0] = c.held;
    if (c.customW > 0 || c.customH > 0) CustomMode(5, c.mode - 51, c.customW, c.customH, c.kind);
    m.B_Image[0][0].I_InputSize = {11, 12, 13, 14, 0.5};
    DeriveOutputGeometry(kLink, 5, 0, 0);
    EXPECT_EQ(m.B_OutputSize[0].width, c.size.width);
    EXPECT_EQ(m.B_OutputSize[0].height, c.size.height);
    EXPECT_EQ(m.B_OutputAspect[0].x, c.aspect.x);
    EXPECT_EQ(m.B_OutputAspect[0].y, c.aspect.y);
    // The canvas follows the aspect kept: 1:1 gives h1 = 960 / 1 x 1 = 960, 960 x 960 at (480, 60).
    if (c.aspect.x == 1) {
        EXPECT_EQ(m.B_CanvasRect[0], (RECT{480, 60, 1440, 1020}));
    }
    // An output without a size cannot scale the image limits: they stay.
    const tinputsize& lim = m.B_Image[0][0].I_InputSize;
    if (c.size.width == 0 || c.size.height == 0) {
        EXPECT_EQ(lim.I_WD2, 11);
        EXPECT_EQ(lim.I_MinHD, 14);
        EXPECT_DOUBLE_EQ(lim.I_CanvasScale, 0.5);
    } else {
        EXPECT_NE(lim.I_WD2, 11);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, OutputSize, ::testing::ValuesIn(kSizeCases), CaseName<SizeCase>);

TEST_F(Geometry, KeepLeavesTheStoredSizeAndEachOutputIsItsOwn) {
    tmodule& m = Module(6, 17, 0);
    m.B_OutputMode[1] = 13;
    m.B_OutputSize[0] = {1920, 1080};
    m.B_OutputAspect[0] = {16, 9};
    DeriveOutputGeometry(kLink, 6, 1, 0);
    EXPECT_EQ(m.B_OutputSize[0].width, 1920);
    EXPECT_EQ(m.B_OutputAspect[0].x, 16);
    EXPECT_EQ(m.B_CanvasRect[0], (RECT{480, 270, 1440, 810}));
    EXPECT_EQ(m.B_OutputSize[1].width, 0); // output 1 not derived yet

    DeriveOutputGeometry(kLink, 6, 0, 1);
    EXPECT_EQ(m.B_OutputSize[1].width, 1920);
    EXPECT_EQ(m.B_OutputSize[0].width, 1920);
    EXPECT_EQ(m.B_CanvasRect[1], (RECT{480, 270, 1440, 810}));
}

TEST_F(Geometry, TheFourthWindowOffsetOfTheOutputIsCleared) {
    tmodule& m = Module(7, 9, 0);
    for (int k = 0; k < 4; ++k) {
        m.B_InputOffset[0][k] = k + 1;
        m.B_InputOffset[1][k] = k + 1;
    }
    DeriveOutputGeometry(kLink, 7, 0, 0);
    EXPECT_EQ(m.B_InputOffset[0][0], 1);
    EXPECT_EQ(m.B_InputOffset[0][2], 3);
    EXPECT_EQ(m.B_InputOffset[0][3], 0);
    EXPECT_EQ(m.B_InputOffset[1][3], 4);
}

TEST_F(Geometry, ArgumentsOutsideTheTablesChangeNothing) {
    tmodule& m = Module(8, 17, 0);
    const int calls[][3] = {{0, 8, 0},      {kLinkSlots, 8, 0},  {kLink, -1, 0}, {kLink, kModuleIDs, 0},
                            {kLink, 8, -1}, {kLink, 8, kOutputs}};
    for (const auto& call : calls)
        DeriveOutputGeometry(call[0], call[1], 0, call[2]);
    EXPECT_EQ(m.B_OutputSize[0].width, 0);
    EXPECT_EQ(m.B_CanvasRect[0], RECT{});
}

} // namespace
} // namespace layout_test::output_geometry_tests
