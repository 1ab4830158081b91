// The colour bars of the raise buttons by family, read back from the buttons and from the panel's
// pixels, with a screenshot per case.
#include "panel_refresh_fixture.h"

namespace optionpanel_test::switch_colors_tests {
namespace {

// Builds the panel for one module family at a time and checks where its raise buttons take their
// colours from: a fixed set, the colour index table or the images' own lists. The lists are filled
// with values that differ from the fixed colours, so a button reading the wrong source fails.
// Module, lists and table are set before Make, and a later change needs RefreshPanel. The stored
// colours are compared as whole lists, and a few grabbed pixels confirm that they are also
// painted.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);

class SwitchColors : public PanelRefreshTest {
  protected:
    // Image i's colour list: colour k is (40 i + 10 k, 200 - 20 k, 30 i).
    static void ColourLists(tmodule& m) {
        for (int i = 0; i < 8; ++i)
            for (int k = 0; k < 6; ++k) {
                // Red outgrows a byte from i = 6, k = 2 on: 260 is stored as 4. Listed has to cut
                // it the same way, which it leaves to RGB.
                BYTE* c = m.B_Image[0][i].I_BorderColor[k];
                c[0] = static_cast<BYTE>(40 * i + 10 * k);
                c[1] = static_cast<BYTE>(200 - 20 * k);
                c[2] = static_cast<BYTE>(30 * i);
            }
    }
    static COLORREF Listed(int i, int k) { return RGB(40 * i + 10 * k, 200 - 20 * k, 30 * i); }
    // Buttons count from 1 and the array from 0. The result is as long as the button's bar count,
    // so comparing it with a list checks the number of bars too.
    static std::vector<COLORREF> Colors(D_Option& p, int n) {
        const W_3DButton& b = p.m_RaiseButton[n - 1];
        std::vector<COLORREF> out;
        for (int k = 0; k < b.GetColorCount(); ++k)
            out.push_back(b.GetColor(k));
        return out;
    }
    // Pixel k from the button's left edge, halfway down: frames 0 and 1 lie under the 3D edge.
    static COLORREF Bar(D_Option& p, int n, int k) {
        const QImage shot = guikit::Grab(&p.m_RaiseButton[n - 1]);
        // The grab is in device pixels: at a ratio of 2, bar 2 is read at pixel 4. The height
        // already is in device pixels and needs no scaling.
        const double scale = shot.devicePixelRatio();
        return guikit::PixelAt(shot, int(k * scale), shot.height() / 2);
    }
};

TEST_F(SwitchColors, Families8And9AreRedGreenBlueYellowWhateverTheImagesHold) {
    for (int family : {8, 9}) {
        SCOPED_TRACE(family);
        tmodule& m = Board(0, family, 4);
        ColourLists(m);
        D_Option& p = Make();
        guikit::ProcessEvents(20);
        const COLORREF fixed[4] = {kRed, kGreen, kBlue, kYellow};
        for (int n = 1; n <= 4; ++n)
            EXPECT_EQ(Colors(p, n), std::vector<COLORREF>(3, fixed[n - 1])) << n;
        EXPECT_EQ(Bar(p, 1, 2), kRed);
        if (family == 9) {
            EXPECT_EQ(Bar(p, 3, 2), kBlue);
        }
        EXPECT_FALSE(guikit::SaveScreenshot(&p, "switch_colors_family" + std::to_string(family)).empty());
        // The panel is taken down so that Make builds a fresh one for the next family.
        p.DestroyWindow();
        m_panel.reset();
    }
}

TEST_F(SwitchColors, Family11TakesItsColourIndexTable) {
    tmodule& m = Board(0, 11, 4);
    ColourLists(m);
    // Entries 1 and 3 stay as the fixture left them and give green and yellow below.
    G_ModulePanelFields[kLink][0].I_ColorIndex[0][0] = 1; // magenta
    G_ModulePanelFields[kLink][0].I_ColorIndex[0][2] = 6; // cyan
    D_Option& p = Make();
    guikit::ProcessEvents(20);
    EXPECT_EQ(Colors(p, 1), std::vector<COLORREF>(3, RGB(255, 0, 255)));
    EXPECT_EQ(Colors(p, 2), std::vector<COLORREF>(3, kGreen));
    EXPECT_EQ(Colors(p, 3), std::vector<COLORREF>(3, RGB(0, 255, 255)));
    EXPECT_EQ(Colors(p, 4), std::vector<COLORREF>(3, kYellow));
    EXPECT_EQ(Bar(p, 1, 2), RGB(255, 0, 255));
    EXPECT_EQ(Bar(p, 2, 2), kGreen);
    EXPECT_FALSE(guikit::SaveScreenshot(&p, "switch_colors_family11").empty());
    // An index outside the table leaves its button as it was.
    G_ModulePanelFields[kLink][0].I_ColorIndex[0][0] = 10;
    // The refresh reads the table again; 10 gives no colour, so button 1 keeps the magenta from
    // index 1.
    p.RefreshPanel();
    EXPECT_EQ(Colors(p, 1), std::vector<COLORREF>(3, RGB(255, 0, 255)));
}

TEST_F(SwitchColors, OtherFamiliesTakeTheImagesColourLists) {
    tmodule& m = Board(0, 17, 8);
    m.B_SubType = 1; // images 3 and 4 stay usable
    ColourLists(m);
    D_Option& p = Make();
    guikit::ProcessEvents(20);
    for (int n = 1; n <= 8; ++n) {
        std::vector<COLORREF> expected;
        for (int k = 0; k < 6; ++k)
            expected.push_back(Listed(n - 1, k));
        EXPECT_EQ(Colors(p, n), expected) << n;
    }
    EXPECT_EQ(Bar(p, 1, 2), Listed(0, 2));
    EXPECT_EQ(Bar(p, 2, 3), Listed(1, 3));
    // Pixel k shows colour k, here (240, 120, 150) for k = 4 of image 6.
    EXPECT_EQ(Bar(p, 6, 4), Listed(5, 4));
    EXPECT_FALSE(guikit::SaveScreenshot(&p, "switch_colors_type17").empty());
}

TEST_F(SwitchColors, ThreeBarsForFamily13) {
    tmodule& m = Board(0, 13, 4);
    ColourLists(m);
    D_Option& p = Make();
    // The list holds six colours but this family takes the first three: (40, 200, 30), (50, 180,
    // 30) and (60, 160, 30).
    EXPECT_EQ(Colors(p, 2), (std::vector<COLORREF>{Listed(1, 0), Listed(1, 1), Listed(1, 2)}));
}

TEST_F(SwitchColors, AnOstrellWithFiveImagesShowsYellowOnButton5) {
    tmodule& m = Board(0, 18, 5, 0x80);
    ColourLists(m);
    D_Option& p = Make();
    guikit::ProcessEvents(20);
    // Image 5's own list starts at (160, 200, 120), so yellow cannot have come from it; button 1
    // still shows its six listed colours.
    EXPECT_EQ(Colors(p, 5), std::vector<COLORREF>(3, kYellow));
    EXPECT_EQ(Colors(p, 1).size(), 6u);
    EXPECT_EQ(Bar(p, 5, 2), kYellow);
    EXPECT_FALSE(guikit::SaveScreenshot(&p, "switch_colors_ostrell").empty());
}

} // namespace
} // namespace optionpanel_test::switch_colors_tests
