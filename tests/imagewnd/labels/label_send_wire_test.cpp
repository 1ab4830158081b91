// Labels sent by module line, the fit test of type 17 and the switched-off label settings.
#include <cstring>
#include <string>

#include "label_wire_fixture.h"
#include "moduledb/tables/name_tables.h"

namespace imagewnd_test::label_send_wire_tests {
namespace {

// Checks which library call a label turns into for each module type, and with which arguments. A
// test fills the label fields of an image, has its window send the label, its settings or a
// refreshed placement, and compares the recorded frames with those of the same call made directly.
// Types 13, 14, 0x91 and 0x92 go through RUV_SetLabel, types 15 to 18 and 20 through
// RUV_SetLabel_8000, and type 9 through PLOX_Set_OSD1. The dirty flag tells the paths apart:
// sending the settings leaves it at 0, refreshing the placement leaves it at 1.
const char kLong[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefgh"; // 44 characters, no terminator needed

// A label of every field told apart: text, colours, size, position, border, transparencies, flags.
void FillLabel(tmodule& m, timage& im) {
    // A field shorter than the 45 bytes of kLong is filled to its last byte and gets no
    // terminator; a longer one gets the 44 characters without the closing zero.
    std::memcpy(im.I_LabelText, kLong, sizeof im.I_LabelText < sizeof kLong ? sizeof im.I_LabelText : 44);
    // Bit 0 switches the label on; the whole value 0x31 travels as the last argument of the 8000
    // call.
    im.I_Flags = 0x31;
    im.I_LabelOptions = 2;
    const BYTE colours[7] = {10, 20, 30, 0, 40, 50, 60};
    std::memcpy(im.I_LabelColor, colours, 7);
    im.I_LabelSize = 0x82;
    im.I_LabelPos[0] = 4;
    im.I_Border = 3;
    m.B_LabelValues[0][0] = 70;
    m.B_LabelValues[0][1] = 80;
    im.I_IsOpen = 0; // no geometry re-apply behind the sends
}

struct LineCase {
    const char* name;
    int type;
    enum { kRUV, k8000 } line;
    size_t labelCut, settingsCut; // the text SendLabel and SendLabelSettings send
};

class LabelLine : public LabelWire, public ::testing::WithParamInterface<LineCase> {};

TEST_P(LabelLine, SendLabelAndSettingsDecodeAsTheLineCall) {
    const LineCase& p = GetParam();
    tmodule& m = Module(0, p.type, 2);
    timage& im = m.B_Image[0][1];
    FillLabel(m, im);
    // Zeroed and one byte longer than the largest cut of 32, so the copied text stays terminated.
    char text[33] = {}, none[33] = {}, c1[3] = {10, 20, 30}, c2[3] = {40, 50, 60}, zero1[3] = {},
         zero2[3] = {};
    Wnd(0, 1)->SendLabel(RECT{100, 100, 500, 400});
    std::memcpy(text, kLong, p.labelCut);
    // With the border on, the 8000 line adds its width to the position, 4 + 3 = 7, while the RUV
    // line sends the 4 as it is.
    ExpectSameFrames([&](CZOL_Net& t) {
        if (p.line == LineCase::kRUV)
            t.RUV_SetLabel(0, 1, text, 2, c1, c2, char(0x82), 4, 0);
        else
            t.RUV_SetLabel_8000(0, 1, text, 70, c1, c2, char(0x82), 4 + 3, 80, 0, 0x31);
    });
    Clear();
    im.I_Border = 0x83; // border off: the position alone
    Wnd(0, 1)->SendLabelSettings();
    // Type 17 cuts at 31 and then at 30, so without this the 31st character of the first text
    // would remain.
    std::memset(text, 0, sizeof text);
    std::memcpy(text, kLong, p.settingsCut);
    // The RUV line blanks the text, options and colours but keeps the size 0x82 and the position
    // 4; the 8000 line repeats the label, cut to its settings length.
    ExpectSameFrames([&](CZOL_Net& t) {
        if (p.line == LineCase::kRUV)
            t.RUV_SetLabel(0, 1, none, 0, zero1, zero2, char(0x82), 4, 0);
        else
            t.RUV_SetLabel_8000(0, 1, text, 70, c1, c2, char(0x82), 4, 80, 0, 0x31);
    });
    EXPECT_EQ(im.I_LabelDirty, 0);
}

// 0x91 and 0x92 are 17 and 18 with bit 7 set, which moves them from the 8000 line to the RUV line.
// The settings cut is 0 there because those settings carry no text.
INSTANTIATE_TEST_SUITE_P(Lines, LabelLine,
                         ::testing::Values(LineCase{"Family13", 13, LineCase::kRUV, 32, 0},
                                           LineCase{"Family14", 14, LineCase::kRUV, 32, 0},
                                           LineCase{"Flagged17", 0x91, LineCase::kRUV, 32, 0},
                                           LineCase{"Flagged18", 0x92, LineCase::kRUV, 32, 0},
                                           LineCase{"Family15", 15, LineCase::k8000, 32, 32},
                                           LineCase{"Family16", 16, LineCase::k8000, 32, 32},
                                           LineCase{"Type17", 17, LineCase::k8000, 31, 30},
                                           LineCase{"Type18", 18, LineCase::k8000, 32, 32},
                                           LineCase{"Type20", 20, LineCase::k8000, 31, 32}),
                         [](const ::testing::TestParamInfo<LineCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(LabelWire, LabelOffSendsNothing) {
    tmodule& m = Module(0, 15, 2);
    FillLabel(m, m.B_Image[0][0]);
    // This is 0x31 without bit 0: the remaining flag bits alone must not send a label.
    m.B_Image[0][0].I_Flags = 0x30;
    Wnd(0, 0)->SendLabel(RECT{0, 0, 300, 300});
    // Gives a stray frame time to arrive before the record is expected to be empty.
    guikit::ProcessEvents(200);
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(LabelWire, PloxLabelSettingsSwitchTheOSDOffWithFourEmptyLines) {
    tmodule& m = Module(0, 9, 2);
    timage& im = m.B_Image[0][0];
    im.I_LabelSize = 3;
    im.I_LabelPos[0] = 7;
    im.I_LabelPos[1] = 9;
    im.I_LabelDirty = 1;
    Wnd(0, 0)->SendLabelSettings();
    ExpectSameFrames([](CZOL_Net& t) { t.PLOX_Set_OSD1(0, 0, 0, 0, 3, 7, 9, "", "", "", "", 1); });
    EXPECT_EQ(im.I_LabelDirty, 0);
}

// Type 17, a size-2 label (55) and a 3-pixel border: the window re-applies its geometry only when the
// label does not fit.
struct FitCase {
    const char* name;
    int productMode, width, height;
    bool fits;
};

class LabelFit : public LabelWire, public ::testing::WithParamInterface<FitCase> {};

TEST_P(LabelFit, RefreshReappliesTheGeometryWhenTheLabelDoesNotFit) {
    const FitCase& p = GetParam();
    tmodule& m = Module(0, 17, 2);
    G_ProductMode = p.productMode;
    timage& im = m.B_Image[0][0];
    SetRect(im, 300, 200, p.width, p.height);
    im.I_Flags = 1;
    im.I_LabelSize = 2;
    im.I_Border = 3;
    SetLabel(im, "CAM");
    // The size is checked in pixels first, because a single pixel of rounding would turn the 138
    // case into the 137 one.
    ASSERT_EQ(Pixels(0, im).right - Pixels(0, im).left, p.width);
    ASSERT_EQ(Pixels(0, im).bottom - Pixels(0, im).top, p.height);
    // An unchanged right edge afterwards is the sign that no geometry pass resized the window.
    const double right = im.I_CropGoalRightRate;
    Wnd(0, 0)->RefreshLabelPlacement(0);
    EXPECT_EQ(im.I_LabelDirty, 1);
    char text[33] = "CAM", c[3] = {};
    if (p.fits) {
        ExpectSameFrames([&](CZOL_Net& t) { t.RUV_SetLabel_8000(0, 0, text, 0, c, c, 2, 3, 0, 0, 1); });
        EXPECT_EQ(im.I_CropGoalRightRate, right);
    } else {
        // The geometry pass places the window before the label goes.
        emu.WaitFrames(2, kWaitMs);
        ASSERT_GE(emu.Frames().size(), 2u);
        // Only the last frame is compared, since the number of geometry frames before it is left
        // open.
        twin.RUV_SetLabel_8000(0, 0, text, 0, c, c, 2, 3, 0, 0, 1);
        twinEmu.WaitFrames(1, kWaitMs);
        EXPECT_EQ(emu.Frames().back().raw, twinEmu.Frames().back().raw) << "the label last";
    }
}

// In product mode 0, narrowing 150 to 130 or lowering 200 to 180 breaks the fit. In mode 2 the
// width limit lies exactly between 137 and 138, and a height of 125 is enough.
INSTANTIATE_TEST_SUITE_P(Windows, LabelFit,
                         ::testing::Values(FitCase{"Fits150x200", 0, 150, 200, true},
                                           FitCase{"TooNarrow130x200", 0, 130, 200, false},
                                           FitCase{"TooLow150x180", 0, 150, 180, false},
                                           FitCase{"ProductMode2Fits138x125", 2, 138, 125, true},
                                           FitCase{"ProductMode2TooNarrow137x200", 2, 137, 200, false}),
                         [](const ::testing::TestParamInfo<FitCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(LabelWire, AFullScreenImageSendsItsLabelAtTheOrigin) {
    tmodule& m = Module(0, 9, 2);
    timage& im = m.B_Image[0][0];
    SetRect(im, 400, 300, 800, 600);
    im.I_IsFullScreen = 1;
    im.I_Flags = 1;
    im.I_LabelSize = 2;
    im.OSDString[0] = "CAM 1";
    const RECT r = Pixels(0, im);
    Wnd(0, 0)->RefreshLabelPlacement(0);
    ExpectSameFrames([&](CZOL_Net& t) { t.PLOX_Set_OSD1(0, 0, 0, 0, 2, 0, 0, "CAM 1", "", "", "", 0); });
    // The window itself lies away from the left edge, so the zero position in the call comes from
    // the full-screen flag and not from its place.
    EXPECT_GT(r.left, 0);
    EXPECT_EQ(im.I_LabelDirty, 1);
}

} // namespace
} // namespace imagewnd_test::label_send_wire_tests
