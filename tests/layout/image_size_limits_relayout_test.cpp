// Image size limits of a re-layout against those of the first derivation, on the same canvas.
#include "layout_fixture.h"

#include "layout/image_size_limits.h"
#include "moduledb/groups/group_layout_state.h"

namespace layout_test::image_size_limits_relayout_tests {
namespace {

struct Limits {
    int wd2, hd2, minWd, minHd;
};

// Canvases on the 1920 x 1080 screen: mode 0 (1024x768) 960 x 720, kW = 1/512, kH = 1/384; mode 13
// (1920x1080) 960 x 540, kW = 1/960, kH = 1/540. "x scaled" = trunc(x + 0.5).
struct VariantCase {
    const char* name;
    int type;
    int mode;
    BYTE subType = 0;
    BYTE variant = 0;   // window-size mode
    BYTE sizeLimit = 1; // family 17 label-window byte
    int productMode = 0;
    DWORD bios = kNewFirmware;
    int simulation = 0;
    int standard = 0;
    bool windowGroup = false;
    int image = 0;
    Limits derivation, relayout;
};

const VariantCase kVariants[] = {
    // Halvard 4H: Qw 60 / 70 and Z 24 / 32 on a 1:1 canvas; Wr 960, Qh 600.
    {"Halvard4HMinimums",
     17,
     13,
     64,
     0,
     1,
     0,
     kNewFirmware,
     0,
     0,
     false,
     0,
     {960, 600, 60, 24},
     {960, 600, 70, 32}},
    // Other family-17 sub-types: Qw 64 / 72, Z 58 / 64.
    {"Family17Minimums",
     17,
     13,
     0,
     0,
     1,
     0,
     kNewFirmware,
     0,
     0,
     false,
     0,
     {640, 450, 64, 58},
     {640, 450, 72, 64}},
    // Product mode 2: the derivation takes the whole height only, the re-layout the whole canvas.
    {"Family17ProductMode2",
     17,
     13,
     0,
     0,
     1,
     2,
     kNewFirmware,
     0,
     0,
     false,
     0,
     {640, 540, 64, 58},
     {960, 540, 72, 64}},
    // Product mode 1 in a window group after 0x20111101: the whole canvas in the re-layout.
    {"Family17WindowGroup",
     17,
     13,
     0,
     0,
     1,
     1,
     kNewFirmware,
     0,
     0,
     true,
     0,
     {640, 450, 64, 58},
     {960, 540, 72, 64}},
    {"Family17WindowGroupOn20111101",
     17,
     13,
     0,
     0,
     1,
     1,
     0x20111101,
     0,
     0,
     true,
     0,
     {640, 450, 64, 58},
     {640, 450, 72, 64}},
    {"Family17NoWindowGroup",
     17,
     13,
     0,
     0,
     1,
     1,
     kNewFirmware,
     0,
     0,
     false,
     0,
     {640, 450, 64, 58},
     {640, 450, 72, 64}},
    // Family 13, window-size mode 0, image 4 (no signal limits), half-size rule off in simulation mode 1:
    // D keeps Qh 300 x 720 / 384 = 563 and 124 x 720 / 768 = 116; R sizes by the standard, 280 (PAL) or
    // 230 (NTSC) x 720 / 384 = 525 or 431, and keeps Z 124 x 720 / 384 = 233.
    {"Family13PALRuleOff",
     13,
     0,
     0,
     0,
     1,
     0,
     kNewFirmware,
     1,
     1,
     false,
     4,
     {900, 563, 60, 116},
     {900, 525, 60, 233}},
    {"Family13NTSCRuleOff",
     13,
     0,
     0,
     0,
     1,
     0,
     kNewFirmware,
     1,
     0,
     false,
     4,
     {900, 563, 60, 116},
     {900, 431, 60, 233}},
    // With the rule on both size by the standard; D halves the width to 408 x 960 / 512 = 765.
    {"Family13PALRuleOn",
     13,
     0,
     0,
     0,
     1,
     0,
     kNewFirmware,
     2,
     1,
     false,
     4,
     {765, 525, 60, 116},
     {765, 525, 60, 233}},
    // Older families and types out of range on 1920x1080: R takes cw / 2 = 480 and 480 / 8 = 60, D the
    // rule of every other module (960 x 64 / 1920 = 32); heights ch / 2 = 270 and 33, or D's 124 x 540
    // / 1080 = 62 for the type out of range.
    {"Family9", 9, 13, 0, 0, 1, 0, kNewFirmware, 0, 0, false, 0, {480, 270, 32, 33}, {480, 270, 60, 33}},
    {"Family11", 11, 13, 0, 0, 1, 0, kNewFirmware, 0, 0, false, 0, {480, 270, 32, 33}, {480, 270, 60, 33}},
    {"Type255", 255, 13, 0, 0, 1, 0, kNewFirmware, 0, 0, false, 0, {480, 270, 32, 62}, {480, 270, 60, 33}},
    {"TypeNegative",
     -1,
     13,
     0,
     0,
     1,
     0,
     kNewFirmware,
     0,
     0,
     false,
     0,
     {480, 270, 32, 62},
     {480, 270, 60, 33}},
    // A family-18 type other than 18 in window-size mode 1 on 1024x768: D the half-size rule, R the whole
    // canvas; minimums 64 x 960 / 512 = 120 in R (D: 960 x 64 / 1024 = 60) and Z 60: 113 (D: 56).
    {"Family18NotExactly18",
     0x92,
     0,
     0,
     1,
     1,
     0,
     kNewFirmware,
     0,
     0,
     false,
     0,
     {480, 360, 60, 56},
     {960, 720, 120, 113}},
};

void PrintTo(const VariantCase& c, std::ostream* os) {
    *os << c.name;
}

class RelayoutLimits : public Geometry, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(RelayoutLimits, AgainstTheDerivation) {
    const VariantCase& c = GetParam();
    G_ProductMode = c.productMode;
    G_SimulationMode = c.simulation;
    G_ZOLNet[kLink].m_BIOSver[3] = c.bios;
    tmodule& m = Module(3, c.type, c.mode, c.image + 1);
    m.B_SubType = c.subType;
    m.BoardVariant = c.variant;
    m.B_SizeLimit[0] = c.sizeLimit;
    m.B_VideoStandard[0] = c.standard;
    m.B_GroupIndex[0] = 2;
    G_GroupLayoutFullScreen[2] = c.windowGroup ? 1 : 0;
    DeriveOutputGeometry(kLink, 3, 0, 0);
    const tinputsize& lim = m.B_Image[0][c.image].I_InputSize;
    EXPECT_EQ(lim.I_WD2, c.derivation.wd2);
    EXPECT_EQ(lim.I_HD2, c.derivation.hd2);
    EXPECT_EQ(lim.I_MinWD, c.derivation.minWd);
    EXPECT_EQ(lim.I_MinHD, c.derivation.minHd);

    const RECT canvas = m.B_CanvasRect[0]; // frames 0 and even canvases: the snapped rectangle itself
    DeriveImageSizeLimits(kLink, 3, 0, canvas, HalfSizeRule(kLink, 3), LimitVariant::Relayout);
    EXPECT_EQ(lim.I_WD2, c.relayout.wd2);
    EXPECT_EQ(lim.I_HD2, c.relayout.hd2);
    EXPECT_EQ(lim.I_MinWD, c.relayout.minWd);
    EXPECT_EQ(lim.I_MinHD, c.relayout.minHd);
    G_GroupLayoutFullScreen[2] = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, RelayoutLimits, ::testing::ValuesIn(kVariants), CaseName<VariantCase>);

// Every other module: the re-layout scales the new canvas height by the ratio the derivation stored,
// which it keeps. 1024x768 with the rule on: ratio 360 / 720 = 0.5. On a 600 x 450 canvas: 225;
// width cw / 2 = 300, min width 600 x 64 / 1024 = 37, min height trunc(450) x 124 / 768 = 72.
TEST_F(Geometry, RelayoutScalesTheHeightByTheStoredRatio) {
    tmodule& m = Module(3, 0, 0, 1);
    DeriveOutputGeometry(kLink, 3, 0, 0);
    tinputsize& lim = m.B_Image[0][0].I_InputSize;
    ASSERT_DOUBLE_EQ(lim.I_CanvasScale, 0.5);
    DeriveImageSizeLimits(kLink, 3, 0, RECT{100, 100, 700, 550}, HalfSizeRule(kLink, 3),
                          LimitVariant::Relayout);
    EXPECT_EQ(lim.I_WD2, 300);
    EXPECT_EQ(lim.I_HD2, 225);
    EXPECT_EQ(lim.I_MinWD, 37);
    EXPECT_EQ(lim.I_MinHD, 72);
    EXPECT_DOUBLE_EQ(lim.I_CanvasScale, 0.5);
    // A ratio set by hand shows it is read, not recomputed: 0.3 x 450 = 135.
    lim.I_CanvasScale = 0.3;
    DeriveImageSizeLimits(kLink, 3, 0, RECT{100, 100, 700, 550}, HalfSizeRule(kLink, 3),
                          LimitVariant::Relayout);
    EXPECT_EQ(lim.I_HD2, 135);
    EXPECT_DOUBLE_EQ(lim.I_CanvasScale, 0.3);
}

// Step B of a re-layout in simulation (every code 0), type 18 in window-size mode 0.
class RelayoutSignalLimits : public Geometry {
  protected:
    void SetUp() override {
        Geometry::SetUp();
        G_SimulationMode = 2;
        G_NoSignalSizeReferto = 0; // a missing signal sized as NTSC
    }
    static const tinputsize& Limit(const tmodule& m, int i) { return m.B_Image[0][i].I_InputSize; }
};

// 800x600 (canvas 960 x 720, kH = 1/300): the width is the re-read rectangle's (R2w) where the
// derivation takes Rw; a sub-type with bit 7 clear is PAL-sized whatever the code: 280 x 720 / 300 =
// 672 and flag 1, where the derivation gives NTSC 230 x 720 / 300 = 552 and flag 0.
TEST_F(RelayoutSignalLimits, R2wAndPALSizedSubTypes) {
    tmodule& m = Module(3, 18, 14, 4);
    DeriveOutputGeometry(kLink, 3, 0, 0);
    EXPECT_EQ(Limit(m, 0).I_WD2, 960);
    EXPECT_EQ(Limit(m, 0).I_HD2, 552);
    EXPECT_EQ(m.B_GeometryFlags[0], 0);
    const RECT R = m.B_CanvasRect[0];
    DeriveSignalSizeLimits(kLink, 3, 0, R, LimitVariant::Relayout, RECT{0, 0, 900, 676});
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Limit(m, i).I_WD2, 900);
        EXPECT_EQ(Limit(m, i).I_HD2, 672);
        EXPECT_EQ(m.B_GeometryFlags[i], 1);
    }
    // The odd flags come from the re-read rectangle: 901 x 677 is odd both ways; ch = 719:
    // 280 x 719 / 300 = 671.07 -> 671.
    DeriveSignalSizeLimits(kLink, 3, 0, R, LimitVariant::Relayout, RECT{0, 0, 901, 677});
    EXPECT_EQ(m.B_CanvasOddWidth[0], 1);
    EXPECT_EQ(m.B_CanvasOddHeight[0], 1);
    EXPECT_EQ(Limit(m, 0).I_WD2, 901);
    EXPECT_EQ(Limit(m, 0).I_HD2, 671);
}

// Any sub-type with low bits set is sized as high definition in a re-layout (480 x 270, bit 7), only
// 64 in a derivation; 1920x1080, canvas 960 x 540: D for sub-type 0xC1 NTSC 408 x 230, R 480 x 270.
TEST_F(RelayoutSignalLimits, HighDefinitionSubTypes) {
    tmodule& m = Module(3, 18, 13, 4);
    m.B_SubType = 0xC1;
    DeriveOutputGeometry(kLink, 3, 0, 0);
    EXPECT_EQ(Limit(m, 0).I_WD2, 408);
    EXPECT_EQ(Limit(m, 0).I_HD2, 230);
    EXPECT_EQ(m.B_GeometryFlags[0], 0);
    DeriveSignalSizeLimits(kLink, 3, 0, m.B_CanvasRect[0], LimitVariant::Relayout, m.B_CanvasRect[0]);
    EXPECT_EQ(Limit(m, 0).I_WD2, 480);
    EXPECT_EQ(Limit(m, 0).I_HD2, 270);
    EXPECT_EQ(m.B_GeometryFlags[0], 0x80);
}

} // namespace
} // namespace layout_test::image_size_limits_relayout_tests
