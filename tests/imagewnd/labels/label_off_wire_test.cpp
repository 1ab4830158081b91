// Switching off the label of an older-family image: the OSD text block goes out with the label's
// size and its two colours, whatever the third label word holds.
#include "imagewnd/labels/label_off.h"
#include "label_wire_fixture.h"

namespace imagewnd_test::label_off_wire_tests {
namespace {

TEST_F(LabelWire, PloxLabelOffSendsSizeAndTheTwoColours) {
    tmodule& m = Module(0, 9, 2);
    timage& im = m.B_Image[0][0];
    im.I_Flags = 1;
    im.I_LabelSize = 3;
    im.I_LabelPos[0] = 7;
    im.I_LabelPos[1] = 9;
    im.I_LabelPos[2] = 60; // an older-family preset's word: no colour index
    SwitchOffPLOXLabel(kLink, 0, 0, im);
    ExpectSameFrames(
        [](CZOL_Net& t) { t.PLOX_Set_OSD1(0, 0, 0, 0, 3, 7, 9, nullptr, nullptr, nullptr, nullptr, 1); });
    const auto frames = emu.Frames();
    ASSERT_EQ(frames.size(), 1u);
    const auto& f = frames[0].raw;
    ASSERT_EQ(f.size(), 20u) << "the clear text of four line feeds";
    EXPECT_EQ(f[12], 3) << "the attribute: the label size";
    EXPECT_EQ(f[13], 0xB0 + 7);
    EXPECT_EQ(f[14], 0xB0 + 9);
    EXPECT_EQ(im.I_Flags, 0);
    EXPECT_EQ(im.I_LabelDirty, 0);
}

} // namespace
} // namespace imagewnd_test::label_off_wire_tests
