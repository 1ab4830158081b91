// The OSD position after a geometry change: the unplaced label resent, the PLOX text moved to its
// cell of the window's grid and refitted, and a Marcato's text taken from its routed source.
#include <cstring>
#include <string>

#include "label_wire_fixture.h"

namespace imagewnd_test::osd_position_wire_tests {
namespace {

class OSDPosition : public LabelWire {
  protected:
    // A PLOX window of 600 x 400 output pixels at (100, 100) showing "CAM" at column 2, row 5; the
    // other windows away from it.
    tmodule& Plox(int type) {
        tmodule& m = Module(0, type, 4);
        m.B_InputOffset[0][0] = 4;
        m.B_InputOffset[0][1] = 3;
        timage& im = m.B_Image[0][0];
        SetRect(im, 100, 100, 600, 400);
        for (int k = 1; k < 4; ++k)
            SetRect(m.B_Image[0][k], 1200, 700, 300, 200);
        im.I_Flags = 1;
        im.I_LabelSize = 2;
        im.I_LabelPos[0] = 5;
        im.I_LabelPos[1] = 6;
        im.I_LabelValues[0] = 2;
        im.I_LabelValues[1] = 5;
        im.OSDString[0] = "CAM";
        return m;
    }
    // The text at its cell: 2 x 60 and 5 x 40 from the window's corner after the output's origin.
    static constexpr int kX = 100 + 8 + 120, kY = 100 + 3 + 200;
    static void Text(CZOL_Net& t) { t.PLOX_Set_OSD1(0, 0, kX, kY, 2, 5, 6, "CAM", "", "", "", 0); }
};

TEST_F(OSDPosition, PlacedLabelMovesTheTextAndRefitsIt) {
    tmodule& m = Plox(9);
    m.B_Image[0][0].I_LabelDirty = 1;
    Wnd(0, 0)->SendOSDPosition(Pixels(0, m.B_Image[0][0]));
    ExpectSameFrames([](CZOL_Net& t) {
        t.PLOX_Set_OSDPos1(0, 0, kX, kY);
        Text(t);
    });
}

TEST_F(OSDPosition, UnplacedLabelIsSentFirst) {
    tmodule& m = Plox(8);
    m.B_Image[0][0].I_LabelDirty = 0;
    Wnd(0, 0)->SendOSDPosition(Pixels(0, m.B_Image[0][0]));
    ExpectSameFrames([](CZOL_Net& t) {
        Text(t);
        t.PLOX_Set_OSDPos1(0, 0, kX, kY);
        Text(t);
    });
    EXPECT_EQ(m.B_Image[0][0].I_LabelDirty, 1);
}

// While the output is in full screen with an image kept behind, the unplaced label is not resent.
TEST_F(OSDPosition, FullScreenWithAnImageBehindSkipsTheResend) {
    tmodule& m = Plox(9);
    m.B_FullScreen[0] = 1;
    m.B_Image[0][3].I_ToBack = 1;
    Wnd(0, 0)->SendOSDPosition(Pixels(0, m.B_Image[0][0]));
    ExpectSameFrames([](CZOL_Net& t) {
        t.PLOX_Set_OSDPos1(0, 0, kX, kY);
        Text(t);
    });
}

// A cell value past the grid keeps to its last cell.
TEST_F(OSDPosition, CellsPastTheGridStayOnIt) {
    tmodule& m = Plox(9);
    timage& im = m.B_Image[0][0];
    im.I_LabelDirty = 1;
    im.I_LabelValues[0] = 200;
    im.I_LabelValues[1] = -3;
    im.OSDString[0] = "C";
    Wnd(0, 0)->SendOSDPosition(Pixels(0, im));
    ExpectSameFrames([](CZOL_Net& t) {
        t.PLOX_Set_OSDPos1(0, 0, 100 + 8 + 9 * 60, 100 + 3);
        t.PLOX_Set_OSD1(0, 0, 100 + 8 + 9 * 60, 100 + 3, 2, 5, 6, "C", "", "", "", 0);
    });
}

TEST_F(OSDPosition, LabelOffOrNewerLinesMoveNoText) {
    tmodule& m = Plox(9);
    m.B_Image[0][0].I_Flags = 0;
    m.B_Image[0][0].I_LabelDirty = 1;
    Wnd(0, 0)->SendOSDPosition(Pixels(0, m.B_Image[0][0]));
    // Family 15: only the unplaced label, by its own line.
    tmodule& f = Module(1, 15, 2);
    timage& im = f.B_Image[0][0];
    im.I_IsOpen = 0;
    im.I_LabelDirty = 1;
    Wnd(1, 0)->SendOSDPosition(Pixels(1, im));
    guikit::ProcessEvents(200);
    EXPECT_TRUE(emu.Frames().empty());
    im.I_LabelDirty = 0;
    Wnd(1, 0)->SendOSDPosition(Pixels(1, im));
    EXPECT_EQ(im.I_LabelDirty, 1);
    ExpectSameFrames([&](CZOL_Net& t) {
        char text[33]{}, c1[3]{}, c2[3]{};
        t.RUV_SetLabel_8000(1, 0, text, 0, c1, c2, 0, 0, 0, 0, 0);
    });
}

// A Marcato shows the text of the source it routes: Vga n on an even image, Video 1 or 2 on an odd
// one, with the source's cell, size and colours; the image's own lines stay as they are.
TEST_F(OSDPosition, MarcatoShowsItsRoutedSource) {
    tmodule& m = Plox(11);
    m.B_Image[0][0].I_VgaInput = 3;
    m.RouterSourceOSD[3][0] = "Studio";
    m.RouterSourceOSD[3][1] = "Cam 3";
    m.RouterOSDx[3] = 1;
    m.RouterOSDy[3] = 2;
    m.RouterOSDSize[3] = 3;
    m.RouterOSDFontColor[3] = 7;
    m.RouterOSDFontBackGroundColor[3] = 8;
    m.B_Image[0][0].I_LabelDirty = 1;
    Wnd(0, 0)->SendOSDPosition(Pixels(0, m.B_Image[0][0]));
    const int x = 100 + 8 + 60, y = 100 + 3 + 80;
    ExpectSameFrames([&](CZOL_Net& t) {
        t.PLOX_Set_OSDPos1(0, 0, x, y);
        t.PLOX_Set_OSD1(0, 0, x, y, 3, 7, 8, "Studio", "Cam 3", "", "", 0);
    });
    EXPECT_EQ(m.B_Image[0][0].OSDString[0], "CAM") << "the image's own lines untouched";

    Clear();
    timage& odd = m.B_Image[0][1];
    SetRect(odd, 100, 100, 600, 400);
    SetRect(m.B_Image[0][0], 1200, 700, 300, 200);
    odd.I_Flags = 1;
    odd.I_LabelDirty = 1;
    m.RouterSourceOSD[8][0] = "Video 1";
    m.RouterOSDSize[8] = 2;
    Wnd(0, 1)->SendOSDPosition(Pixels(0, odd));
    ExpectSameFrames([](CZOL_Net& t) {
        t.PLOX_Set_OSDPos1(0, 1, 108, 103);
        t.PLOX_Set_OSD1(0, 1, 108, 103, 2, 0, 0, "Video 1", "", "", "", 0);
    });
}

} // namespace
} // namespace imagewnd_test::osd_position_wire_tests
