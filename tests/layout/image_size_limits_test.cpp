// Image size limits of the first derivation, by family, on the canvases of the mode table.
#include "layout_fixture.h"

#include <string>

namespace layout_test::image_size_limits_tests {
namespace {

// Canvases on the 1920 x 1080 screen (see the canvas table), cw x ch and the scales used below:
// mode 0, 1024x768: 960 x 720, kW = 1/512, kH = 1/384; mode 13, 1920x1080: 960 x 540, 1/960, 1/540;
// mode 9, 1360x768: 960 x 540, 1/683, 1/384; mode 12, 1280x720: 960 x 540, 1/640, 1/360;
// mode 14, 800x600: 960 x 720, 1/400, 1/300; mode 1, 1280x1024: 960 x 768, 1/640, 1/512. Custom 1366x768
// (683:384): 960 x 384, 1/683, 1/384. "x scaled" = trunc(x + 0.5).
struct LimitCase {
    const char* name;
    int type;
    int mode;
    BYTE subType = 0;
    BYTE variant = 0;   // window-size mode
    BYTE sizeLimit = 0; // family 17 label-window byte
    BYTE option = 0;    // per-output option byte
    int productMode = 0;
    DWORD bios = kNewFirmware;
    int simulation = 0;
    int standard = 0; // 0 NTSC, 1 PAL
    int image = 0;
    int wd2, hd2, minWd, minHd;
    double ratio;
};

const LimitCase kCases[] = {
    // Half-size rule on (window-size mode 0). Width: 480 x 960 / 512 = 900, then cw / 2 = 480;
    // min width 960 x 64 / 1024 = 60. Height: 300 x 720 / 384 = 562.5 -> 563, then ch / 2 = 360;
    // min height 124 x 720 / 768 = 116.
    {"HalfSizeRule", 0, 0, 0, 0, 0, 0, 0, kNewFirmware, 0, 0, 0, 480, 360, 60, 116, 0.5},
    // Window-size mode 1 with new firmware: the rule is off, 900 and 563 stay.
    {"FixedSizesNewFirmware", 0, 0, 0, 1, 0, 0, 0, kNewFirmware, 0, 0, 0, 900, 563, 60, 116, 563.0 / 720},
    {"FirmwareBefore20050819", 0, 0, 0, 1, 0, 0, 0, 0x20050818, 0, 0, 0, 480, 360, 60, 116, 0.5},
    {"SimulationMode1LiftsTheRule", 0, 0, 0, 0, 0, 0, 0, kNewFirmware, 1, 0, 0, 900, 563, 60, 116,
     563.0 / 720},
    // Older family: height ch / 2 = 360, min height 360 / 8 = 45; width as every other family.
    {"OlderFamily", 9, 0, 0, 0, 0, 0, 0, kNewFirmware, 0, 0, 0, 480, 360, 60, 45, 0.5},
    // Family 13, window-size mode 1: Wr 480 -> 900; Qw 128: 128 x 960 / 512 = 240, option byte not 1:
    // 900 / 8 = 112. Qh 300 -> 563; Z 80: 150, option byte not 1: 720 x 96 / 768 = 90.
    {"Family13FixedSizes", 13, 0, 0, 1, 0, 0, 0, kNewFirmware, 0, 0, 0, 900, 563, 112, 90, 563.0 / 720},
    {"Family13FixedSizesOption1", 13, 0, 0, 1, 0, 1, 0, kNewFirmware, 0, 0, 0, 900, 563, 240, 150,
     563.0 / 720},
    // Family 13, window-size mode 0 (image 4: no signal limits): width 408 x 960 / 512 = 765; height
    // 230 (NTSC) x 720 / 384 = 431.25 -> 431, or 280 (PAL) x 720 / 384 = 525.
    {"Family13ByStandardNTSC", 13, 0, 0, 0, 0, 0, 0, kNewFirmware, 2, 0, 4, 765, 431, 60, 116, 431.0 / 720},
    {"Family13ByStandardPAL", 13, 0, 0, 0, 0, 0, 0, kNewFirmware, 2, 1, 4, 765, 525, 60, 116, 525.0 / 720},
    // Family 15, window-size mode 1 on 1024x768: Wr 512 -> 960 = cw; Qw 128 -> 240; Qh 382 x 720 / 384
    // = 716.25 -> 716, H = 768: ch = 720; Z 80 -> 150.
    {"Family15FixedSizes", 15, 0, 0, 1, 0, 0, 0, kNewFirmware, 0, 0, 0, 960, 720, 240, 150, 1.0},
    // On 1280x720: Wr 512 x 960 / 640 = 768 (W not 800 or 1024); Qw 128 -> 192; Qh 382 x 540 / 360 =
    // 573, H = 720: ch = 540; Z 80 x 540 / 360 = 120.
    {"Family15FixedSizes1280", 15, 12, 0, 1, 0, 0, 0, kNewFirmware, 0, 0, 0, 768, 540, 192, 120, 1.0},
    // Family 17, label-window byte 1, W <= 1280 and H <= 768: the whole canvas. Qw 64 -> 120;
    // Z 58 x 720 / 384 = 108.75 -> 109.
    {"Family17Small", 17, 0, 0, 0, 1, 0, 0, kNewFirmware, 0, 0, 0, 960, 720, 120, 109, 1.0},
    // On 1920x1080: Wr 640 -> 640, Qw 64 -> 64, Qh 450 -> 450, Z 58 -> 58.
    {"Family17FullHD", 17, 13, 0, 0, 1, 0, 0, kNewFirmware, 0, 0, 0, 640, 450, 64, 58, 450.0 / 540},
    // Halvard 4H: Wr 960, Qw 60, Qh 600, Z 24.
    {"Halvard4HFullHD", 17, 13, 64, 0, 1, 0, 0, kNewFirmware, 0, 0, 0, 960, 600, 60, 24, 600.0 / 540},
    {"Family17LabelWindowOff", 17, 13, 0, 0, 0, 0, 0, kNewFirmware, 0, 0, 0, 960, 540, 64, 58, 1.0},
    {"Family17ProductMode2", 17, 13, 0, 0, 1, 0, 2, kNewFirmware, 0, 0, 0, 640, 540, 64, 58, 1.0},
    // 1360 and 1366 both scale by 1/683: 960 x 960 / 683 = 1349.3 -> 1349 (1/680 would give 1355);
    // Qw 60 x 960 / 683 = 84.3 -> 84. H = 768: ch. Z 24 x 540 / 384 = 33.75 -> 34; x 384 / 384 = 24.
    {"Halvard4H1360", 17, 9, 65, 0, 1, 0, 0, kNewFirmware, 0, 0, 0, 1349, 540, 84, 34, 1.0},
    {"Halvard4H1366", 17, 60, 65, 0, 1, 0, 0, kNewFirmware, 0, 0, 0, 1349, 384, 84, 24, 1.0},
    // Type 18 and type 20: width Rw, height Rh. Type 18 image 4 on a 1024-wide output: Z 80 -> 150;
    // other images and type 20: Z 60 x 720 / 384 = 112.5 -> 113. Qw 64 -> 120.
    {"Type18Image4", 18, 0, 0, 0, 0, 0, 0, kNewFirmware, 2, 0, 4, 960, 720, 120, 150, 1.0},
    // Z of image 4 by the output width: 1280x1024 (W <= 1328, canvas 960 x 768, kH = 1/512): 92 x 768
    // / 512 = 138, Qw 64 x 960 / 640 = 96; 1920x1080 (W > 1600): 132 x 540 / 540 = 132.
    {"Type18Image4SXGA", 18, 1, 0, 0, 0, 0, 0, kNewFirmware, 2, 0, 4, 960, 768, 96, 138, 1.0},
    {"Type18Image4FullHD", 18, 13, 0, 0, 0, 0, 0, kNewFirmware, 2, 0, 4, 960, 540, 64, 132, 1.0},
    {"Type18Image5", 18, 0, 0, 0, 0, 0, 0, kNewFirmware, 2, 0, 5, 960, 720, 120, 113, 1.0},
    {"Type20", 20, 0, 0, 0, 0, 0, 0, kNewFirmware, 0, 0, 0, 960, 720, 120, 113, 1.0},
    // Another family-18 type in window-size mode 1: half-size rule by family; Z 60: 60 x 720 / 768 = 56.
    {"Family18OtherType", 0x92, 0, 0, 1, 0, 0, 0, kNewFirmware, 0, 0, 0, 480, 360, 60, 56, 0.5},
    // Family 12 on a 1920-wide output: width cw / 2 = 480, min width 960 x 64 / 1920 = 32; height
    // trunc(480 x 0.48333332 = 231.99999) = 231; min height stays 124 x 540 / 540 = 124.
    {"Family12FullHD", 12, 13, 0, 0, 0, 0, 0, kNewFirmware, 0, 0, 0, 480, 231, 32, 124, 231.0 / 540},
    // 800x600: W = 800 gives Rw = 960; family 13 fixed: Qw 128 x 960 / 400 = 307, option: 960 / 8 =
    // 120; Qh 300 x 720 / 300 = 720; Z 80 -> 192, option: 720 x 96 / 600 = 115.
    {"Family13FixedSizes800", 13, 14, 0, 1, 0, 0, 0, kNewFirmware, 0, 0, 0, 960, 720, 120, 115, 1.0},
    // Rule off on 800x600: width Rw = 960, min width 960 x 64 / 800 = 76; height ch = 720 (H = 600);
    // min height 124 x 720 / 600 = 148.
    {"RuleOff800", 0, 14, 0, 1, 0, 0, 0, kNewFirmware, 0, 0, 0, 960, 720, 76, 148, 1.0},
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

class ImageLimits : public Geometry, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(ImageLimits, ByFamilyOnTheFirstCanvas) {
    const LimitCase& c = GetParam();
    G_ProductMode = c.productMode;
    G_SimulationMode = c.simulation;
    G_ZOLNet[kLink].m_BIOSver[3] = c.bios;
    tmodule& m = Module(3, c.type, c.mode, c.image + 1);
    if (c.mode == 60) CustomMode(3, 9, 1366, 768);
    m.B_SubType = c.subType;
    m.BoardVariant = c.variant;
    m.B_SizeLimit[0] = c.sizeLimit;
    B_HDOption(m, 0) = c.option;
    m.B_VideoStandard[0] = c.standard;
    m.B_Image[0][c.image + 1].I_InputSize = {1, 2, 3, 4, 5.0}; // beyond the image count
    DeriveOutputGeometry(kLink, 3, 0, 0);

    const tinputsize& lim = m.B_Image[0][c.image].I_InputSize;
    EXPECT_EQ(lim.I_WD2, c.wd2);
    EXPECT_EQ(lim.I_HD2, c.hd2);
    EXPECT_EQ(lim.I_MinWD, c.minWd);
    EXPECT_EQ(lim.I_MinHD, c.minHd);
    EXPECT_DOUBLE_EQ(lim.I_CanvasScale, c.ratio);
    const tinputsize& beyond = m.B_Image[0][c.image + 1].I_InputSize;
    EXPECT_EQ(beyond.I_WD2, 1);
    EXPECT_EQ(beyond.I_MinHD, 4);
}

INSTANTIATE_TEST_SUITE_P(Table, ImageLimits, ::testing::ValuesIn(kCases), CaseName<LimitCase>);

} // namespace
} // namespace layout_test::image_size_limits_tests
