// "Default" by module kind: the frames each kind receives, and the values shown after.
#include "adjustment_fixture.h"

namespace adjust_test::picture_defaults_tests {
namespace {

// Clicks the Default button for one module kind after another and replays the expected library
// calls on the twin, so that frames are compared and not hand-written bytes. A table row gives the
// kind, the product mode, the image and a function that makes those calls. That function also
// receives the open dialog, which lets it read the values Default has just put there and check
// them in passing. Two further tests cover the cases where what is stored, shown and sent come
// apart: an output with no open image, and type 20.
unsigned char kBlock[13] = {0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13};
const char kPloxKey[6] = {0, 0, 0, 0, 0, 0};

// The output's defaults on family 15: both keys, gamma 23, VGA gain 68.
void Family15OutputDefaults(CZOL_Net& n) {
    // Bytes 0 to 2 are the higher key, 16 for each part, and bytes 3 to 5 the lower key, 0. One
    // call sends both.
    const char key[6] = {16, 16, 16, 0, 0, 0};
    n.ZOL_SetColorKEY(kID, key, 0);
    char gamma[3] = {23, 23, 23};
    n.RUV_Gamma(kID, gamma, 0);
    BYTE gain[3] = {68, 68, 68};
    n.RUV_VGA_Gain(kID, 255, gain, 0);
}

// One row of the Default table. The image is an index from 0, so the row named Image2 holds 1. The
// kinds may be left empty, and then the emulator's signal kinds stay as they are.
struct DefaultCase {
    const char* name;
    ModuleKind kind;
    int productMode;
    int image;
    std::function<void(CZOL_Net&, const D&)> expected;
    std::vector<uint8_t> kinds = {}; // family-15 signal kinds
};

class DefaultButton : public AdjustmentTest, public ::testing::WithParamInterface<DefaultCase> {};

// Runs one row: prepare the module, select the image, click Default, then compare. The comparison
// comes before OK so that frames sent by closing cannot mix with those of the button.
TEST_P(DefaultButton, SendsTheKindsDefaults) {
    const DefaultCase& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Module(c.kind);
    // Six bytes of 9 equal none of the keys in the table, so a Default that sent the old keys
    // would be noticed.
    std::fill(m.B_ColorKey[c.kind.sid], m.B_ColorKey[c.kind.sid] + 6, BYTE(9));
    if (!c.kinds.empty()) Kinds(c.kinds);
    Run([&](D& d) {
        // Image 0 needs no click. For another image the radio may send frames of its own, and
        // these are dropped before Default is clicked.
        if (c.image) {
            guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + c.image);
            ClearFrames();
        }
        guikit::Click(&d, D::IDC_DEFAULT);
        ExpectFrames([&](CZOL_Net& t) { c.expected(t, d); });
        // Type 19 receives just the VGA gain, and the dialog does not count that as a changed
        // picture.
        EXPECT_EQ(d.m_Changed, c.kind.type == 19 ? 0 : 1);
        guikit::Click(&d, IDOK);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, DefaultButton,
    ::testing::Values(DefaultCase{"Family8Image2",
                                  {8},
                                  0,
                                  1,
                                  [](CZOL_Net& n, const D& d) {
                                      // Registers 0 to 3 take the middle value 64 on both family 8
                                      // rows. Image index 1 then gets register 4 at 8, the
                                      // sharpness.
                                      for (int reg = 0; reg < 4; ++reg)
                                          n.PLOX_Adjustment(kID, 1, reg, 64);
                                      n.PLOX_Adjustment(kID, 1, 4, 8);
                                      n.ZOL_SetColorKEY(kID, kPloxKey, 0);
                                      EXPECT_EQ(d.m_Value[D::kSharpness], 8);
                                  }},
                      DefaultCase{"Family8Image1",
                                  {8},
                                  0,
                                  0,
                                  [](CZOL_Net& n, const D& d) {
                                      for (int reg = 0; reg < 4; ++reg)
                                          n.PLOX_Adjustment(kID, 0, reg, 64);
                                      // Image index 0 has Cb and Cr in registers 5 and 6, both
                                      // 100, where index 1 has sharpness in register 4.
                                      n.PLOX_Adjustment(kID, 0, 5, 100);
                                      n.PLOX_Adjustment(kID, 0, 6, 100);
                                      n.ZOL_SetColorKEY(kID, kPloxKey, 0);
                                      EXPECT_EQ(d.m_Value[D::kCb], 100);
                                      EXPECT_EQ(d.m_Value[D::kCr], 100);
                                  }},
                      DefaultCase{"Type17ProductMode3",
                                  {17, 120},
                                  3,
                                  0,
                                  [](CZOL_Net& n, const D&) {
                                      // Five values are given and 5 is passed with them; the other
                                      // eight elements are zero.
                                      int values[13] = {128, 64, 32, 0, 12};
                                      n.ZOL_Adjustment(kID, 0, 5, kBlock, values, 0);
                                      char probe[3] = {};
                                      n.RUV_8000_Parameter(kID, 0, 1, char(248), 0, 3, probe, 0);
                                  }},
                      DefaultCase{"Family16HDBoard",
                                  {16, 0, 1, 0x20061201},
                                  0,
                                  0,
                                  [](CZOL_Net& n, const D& d) {
                                      // Read while the dialog is open and after the click, so the
                                      // display value and window height are the ones the dialog
                                      // itself used.
                                      const timage& im = G_Module[kLink][kID].B_Image[0][0];
                                      n.Tessel_Set_VideoAdj(kID, 0, im.I_DisplayValue, 0, 154, 239, 192, 0, 0,
                                                            d.m_WndHeight[0], 0);
                                      const char key[6] = {16, 16, 16, 0, 0, 0};
                                      n.ZOL_SetColorKEY(kID, key, 0);
                                      char gamma[3] = {23, 23, 23};
                                      n.RUV_Gamma(kID, gamma, 0);
                                      // First and last of the nine HD values, 128 and 4. They are
                                      // checked in the dialog because this row expects no HD
                                      // register write.
                                      EXPECT_EQ(d.m_Value[D::kFirstHD], 128);
                                      EXPECT_EQ(d.m_Value[D::kFirstHD + 8], 4);
                                  }},
                      DefaultCase{"Family15HDKindOnNewerFirmware",
                                  {15, 0, 1, 0x20070101},
                                  0,
                                  0,
                                  [](CZOL_Net& n, const D&) {
                                      // The kind query is a frame too, so it has to be replayed
                                      // first. Image 0 has kind 8 in this row, which selects the
                                      // HD registers below.
                                      BYTE kinds[8] = {};
                                      n.RUV_Check_SignalType(kID, kinds, 0);
                                      n.RUV_HD_Adjustment(kID, 0, 0x303, 162, 0);
                                      n.RUV_HD_Adjustment(kID, 0, 0x302, 255, 0);
                                      n.RUV_HD_Adjustment(kID, 0, 0x304, 192, 0);
                                      const int hd[9] = {128, 8, 160, 2, 64, 6, 16, 4, 4};
                                      // Register k takes hd[k]. The addresses jump from 0x30A to
                                      // 0x321 after the sixth, so they are listed and not counted
                                      // up from 0x305.
                                      const int reg[9] = {0x305, 0x306, 0x307, 0x308, 0x309,
                                                          0x30A, 0x321, 0x322, 0x323};
                                      for (int k = 0; k < 9; ++k)
                                          n.RUV_HD_Adjustment(kID, 0, reg[k], hd[k], 0);
                                      Family15OutputDefaults(n);
                                  },
                                  {8, 1, 1, 1}},
                      DefaultCase{"Type19VgaGainOnly",
                                  {19, 0, 0, 0x20120101, 0},
                                  0,
                                  0,
                                  [](CZOL_Net& n, const D&) {
                                      // No key and no gamma go with it, unlike the family 15
                                      // defaults, which end with this same gain.
                                      BYTE gain[3] = {68, 68, 68};
                                      n.RUV_VGA_Gain(kID, 255, gain, 0);
                                  }}),
    [](const auto& tc) { return std::string(tc.param.name); });

class Defaults : public AdjustmentTest {};

// With every image closed the per-image part is skipped; the output's values are still reset.
TEST_F(Defaults, WithoutAnOpenImageTheKeysGammaAndVgaGainStillReset) {
    tmodule& m = Module({15, 0, 1, 0x20061201});
    // Closing the images before the dialog opens is what makes it start with m_NoImage set.
    for (auto& im : m.B_Image[0])
        im.I_IsOpen = 0;
    Run([&](D& d) {
        EXPECT_EQ(d.m_NoImage, 1);
        guikit::Click(&d, D::IDC_DEFAULT);
        ExpectFrames(Family15OutputDefaults);
        // Frames went out, yet the change mark stays 0 because no image was touched.
        EXPECT_EQ(d.m_Changed, 0);
        // Slider position 23 is gamma 1.000, so slider and box must agree on the same default.
        EXPECT_EQ(Pos(d, D::IDC_GAMMA), 23);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_GAMMA_BOX), "1.000");
        EXPECT_EQ(Pos(d, D::IDC_VGA_GAIN), 68);
        guikit::Click(&d, IDOK);
    });
}

// Type 20: Default writes its higher keys 4, 4, 4 and shows them (slider, box, the All radio) without
// sending them.
TEST_F(Defaults, Type20ShowsItsKeysWithoutSendingThem) {
    tmodule& m = Module({20, 0, 0, 0x20120101});
    // The 9s let the lower key be told apart: Default replaces bytes 0 to 2 with 4, while bytes 3
    // to 5 should not take part.
    std::fill(m.B_ColorKey[0], m.B_ColorKey[0] + 6, BYTE(9));
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_DEFAULT);
        const char key[6] = {4, 4, 4, 9, 9, 9};
        // Asks for frames of the colour key's kind and expects none, whatever else Default sends
        // to this type.
        EXPECT_TRUE(FramesOfKind([&](CZOL_Net& n) { n.ZOL_SetColorKEY(kID, key, 0); }).empty());
        EXPECT_EQ(std::vector<int>(m.B_ColorKey[0], m.B_ColorKey[0] + 3), (std::vector<int>{4, 4, 4}));
        EXPECT_EQ(Pos(d, D::IDC_KEY_HIGH), 4);
        EXPECT_EQ(d.GetDlgItemInt(D::IDC_KEY_HIGH_BOX), 4);
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_KEY_HIGH_RADIO));
        guikit::Click(&d, IDOK);
    });
}

} // namespace
} // namespace adjust_test::picture_defaults_tests
