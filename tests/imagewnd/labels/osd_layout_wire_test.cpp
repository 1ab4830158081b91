// The PLOX family's four OSD lines fitted to the window: the 26-character cut, the 178-pixel PC
// width, the room by the module's widths, the 46-character total, the vertical fit and the place.
#include <string>

#include "imagewnd/labels/label_tables.h"
#include "label_wire_fixture.h"
#include "platform/dc.h"

namespace imagewnd_test::osd_layout_wire_tests {
namespace {

class OSDLayout : public LabelWire {
  protected:
    void SetUp() override {
        LabelWire::SetUp();
        Module(0, 9, 4);
    }
    // Lays out four lines in rectangle r and expects them, fitted, on the wire.
    void Expect(std::string l1, std::string l2, std::string l3, std::string l4, const RECT& r, int S,
                const std::string (&fitted)[4], int x, int y) {
        std::string lines[4] = {std::move(l1), std::move(l2), std::move(l3), std::move(l4)};
        Wnd(0, 0)->LayoutOSDLines(kLink, 0, 0, S, 5, 6, dx, dy, lines, r);
        ExpectSameFrames([&](CZOL_Net& t) {
            t.PLOX_Set_OSD1(0, 0, x, y, S, 5, 6, fitted[0].c_str(), fitted[1].c_str(), fitted[2].c_str(),
                            fitted[3].c_str(), 0);
        });
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(lines[k], fitted[k]) << k;
    }
    // Width of a text in "Arial" at a cell height, as the layer measures it.
    int ArialWidth(const std::string& text, int height) {
        CClientDC dc(Wnd(0, 0));
        LOGFONT lf{};
        lf.lfHeight = height;
        std::strcpy(lf.lfFaceName, "Arial");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc.SelectObject(&font);
        const int w = dc.GetTextExtent(text).cx;
        dc.SelectObject(old);
        return w;
    }
    int dx = 0, dy = 0;
    const RECT wide{100, 50, 1100, 650};
};

TEST_F(OSDLayout, ALineOfThirtyCharactersIsCutToTwentySix) {
    const std::string thirty(30, 'i'); // narrow in the PC font of size 0 (20 pixels)
    Expect(thirty, "", "", "", wide, 0, {std::string(26, 'i'), "", "", ""}, 100, 50);
}

TEST_F(OSDLayout, ALineWiderThan178PixelsInThePCFontLosesItsEnd) {
    // At size 2 the PC font is 43 pixels high; the module's own widths would take all 12.
    const std::string line(12, 'W');
    std::string fitted = line;
    while (ArialWidth(fitted, 43) > 178)
        fitted.pop_back();
    ASSERT_LT(fitted.size(), line.size());
    ASSERT_GT(fitted.size(), 0u);
    Expect(line, "", "", "", wide, 2, {fitted, "", "", ""}, 100, 50);
    // Size 6 measures with the table's last height, 59: fewer characters stay.
    std::string at6 = line;
    while (ArialWidth(at6, 59) > 178)
        at6.pop_back();
    Clear();
    Expect(line, "", "", "", wide, 6, {at6, "", "", ""}, 100, 50);
}

TEST_F(OSDLayout, TheRoomFitsEachLineByTheModuleWidths) {
    // Room = 100 - 2 - 4 = 94: "WWWW" needs 84, "WWWWW" 104 (size 2, W 20, plus 4).
    dx = 2;
    const RECT narrow{0, 0, 100, 600};
    // Size 0 measures with the row of size 2; its PC font keeps both lines whole.
    Expect("WWWWW", "11111111", "", "", narrow, 0, {"WWWW", "1111111", "", ""}, 2, 0);
    EXPECT_EQ(W_ImageWnd::TextPixelWidth("1111111", 0) + 4, 88);
}

TEST_F(OSDLayout, FortySixCharactersInAllTakenFromLineFourThenThreeTwoOne) {
    // Characters narrow enough for the PC font of size 0.
    const std::string a(20, 'i'), b(20, 'l'), c(10, 'j'), d(5, 't');
    // 55 characters + 3 = 58: line 4 emptied, line 3 keeps 3.
    Expect(a, b, c, d, wide, 0, {a, b, "jjj", ""}, 100, 50);
    Clear();
    const std::string e(26, 'i');
    // 26 + 26 + 3 + 3 = 58: lines 4 and 3 emptied, line 2 keeps 17.
    Expect(e, e, "ilj", "ilj", wide, 0, {e, std::string(17, 'i'), "", ""}, 100, 50);
}

TEST_F(OSDLayout, LinesBelowTheRoomAreEmptiedFromTheLast) {
    int h = 0;
    {
        CClientDC dc(Wnd(0, 0));
        LOGFONT lf{};
        lf.lfHeight = 28; // the measuring height F of size 2
        std::strcpy(lf.lfFaceName, "Arial");
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc.SelectObject(&font);
        h = dc.GetTextExtent(std::string("A")).cy + 2; // correction C of size 2 is -2
        dc.SelectObject(old);
    }
    EXPECT_EQ(h, 30) << "the cell height 28";
    dy = 5;
    // Room 2h + 5 - 5: two lines stay.
    const RECT low{0, 0, 600, 2 * h + 5};
    Expect("one", "two", "three", "four", low, 2, {"one", "two", "", ""}, 0, 5);
    Clear();
    const RECT one{0, 0, 600, h + 4}; // below h + 5: every line goes
    Expect("one", "two", "three", "four", one, 2, {"", "", "", ""}, 0, 5);
}

TEST_F(OSDLayout, PlacedByTheOutputOffsetAndTheTextOffset) {
    G_Module[kLink][0].B_InputOffset[0][0] = 7;
    G_Module[kLink][0].B_InputOffset[0][1] = 9;
    dx = 3;
    dy = 4;
    Expect("CAM", "", "", "", wide, 2, {"CAM", "", "", ""}, 100 + 14 + 3, 50 + 9 + 4);
}

TEST_F(OSDLayout, AnEmptyRectangleSendsNothing) {
    std::string lines[4] = {"CAM", "", "", ""};
    Wnd(0, 0)->LayoutOSDLines(kLink, 0, 0, 2, 5, 6, 0, 0, lines, RECT{10, 10, 10, 300});
    Wnd(0, 0)->LayoutOSDLines(kLink, 0, 0, 2, 5, 6, 0, 0, lines, RECT{10, 10, 300, 5});
    guikit::ProcessEvents(200);
    EXPECT_TRUE(emu.Frames().empty());
}

// SendOSDText: the fitted lines stored back and sent, or the OSD cleared under a covering window.
TEST_F(OSDLayout, SendOSDTextSendsTheFittedLinesOrClearsTheOSDUnderACoveringWindow) {
    tmodule& m = G_Module[kLink][0];
    timage& im = m.B_Image[0][0];
    SetRect(im, 100, 100, 600, 400);
    im.I_Flags = 1;
    im.I_LabelSize = 0;
    im.I_LabelPos[0] = 5;
    im.I_LabelPos[1] = 6;
    im.OSDString[0] = std::string(30, 'i');
    im.OSDString[1] = "CAM 1";
    for (int k = 1; k < 4; ++k)
        SetRect(m.B_Image[0][k], 1000, 600, 300, 200); // away from image 0
    Wnd(0, 0)->SendOSDText(kLink, 0, 0);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.PLOX_Set_OSD1(0, 0, 100, 100, 0, 5, 6, std::string(26, 'i').c_str(), "CAM 1", "", "", 0);
    });
    EXPECT_EQ(im.OSDString[0], std::string(26, 'i'));
    EXPECT_EQ(im.I_LabelDirty, 1);

    Clear();
    SetRect(m.B_Image[0][2], 50, 50, 100, 100); // over the text's top-left corner
    Wnd(0, 0)->SendOSDText(kLink, 0, 0);
    ExpectSameFrames(
        [&](CZOL_Net& t) { t.PLOX_Set_OSD1(0, 0, 0, 0, 0, 5, 6, nullptr, nullptr, nullptr, nullptr, 1); });
    EXPECT_EQ(im.I_LabelDirty, 0);

    Clear();
    m.B_Image[0][2].I_IsOpen = 0; // a closed window covers nothing
    Wnd(0, 0)->SendOSDText(kLink, 0, 0);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.PLOX_Set_OSD1(0, 0, 100, 100, 0, 5, 6, std::string(26, 'i').c_str(), "CAM 1", "", "", 0);
    });
}

TEST_F(OSDLayout, SendOSDTextLeavesOddFamily8ImagesAndOtherLinesAlone) {
    tmodule& eight = Module(1, 8, 2);
    eight.B_Image[0][1].I_Flags = 1;
    eight.B_Image[0][1].OSDString[0] = "CAM";
    Wnd(1, 1)->SendOSDText(kLink, 1, 1);
    tmodule& fifteen = Module(2, 15, 2);
    fifteen.B_Image[0][0].I_Flags = 1;
    Wnd(2, 0)->SendOSDText(kLink, 2, 0);
    guikit::ProcessEvents(200);
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(OSDLayout, PloxAdjustmentOddImagesSendFiveItemsEvenOnesFourThenTheVgaPair) {
    tmodule& m = G_Module[kLink][0];
    for (int k = 0; k < 2; ++k) {
        timage& im = m.B_Image[0][k];
        const int values[8] = {10, 20, 30, 0,
                               0,  0,  40, 50}; // brightness, saturation, contrast, .., hue, fifth
        std::memcpy(im.I_Adjust, values, sizeof values);
        im.I_AdjustBytes[0] = 60;
        im.I_AdjustBytes[1] = 70;
    }
    Wnd(0, 1)->SendPLOXAdjustment();
    ExpectSameFrames([](CZOL_Net& t) {
        const int items[5] = {10, 30, 20, 40, 50};
        for (int k = 0; k < 5; ++k)
            t.PLOX_Adjustment(0, 1, k, items[k]);
    });
    Clear();
    Wnd(0, 0)->SendPLOXAdjustment();
    ExpectSameFrames([](CZOL_Net& t) {
        const int items[4] = {10, 30, 20, 40};
        for (int k = 0; k < 4; ++k)
            t.PLOX_Adjustment(0, 0, k, items[k]);
        t.PLOX_Adjustment(0, 0, 5, 60);
        t.PLOX_Adjustment(0, 0, 6, 70);
    });
}

TEST_F(OSDLayout, PloxWindowShowsItsFittedOSDLines) {
    tmodule& m = G_Module[kLink][0];
    G_LinkInUse[kLink] = 1;
    timage& im = m.B_Image[0][0];
    SetRect(im, 100, 60, 760, 480);
    for (int k = 1; k < 4; ++k)
        SetRect(m.B_Image[0][k], 1200, 600, 300, 200); // away from image 0
    im.I_Flags = 1;
    im.I_LabelSize = 0;
    const std::string first = "Studio 1 - main camera, wide angle"; // 34: cut to 26, then to 178 pixels
    im.OSDString[0] = first;
    im.OSDString[1] = "Line two";
    im.OSDString[2] = std::string(24, 'x');
    im.OSDString[3] = "fourth line";
    W_ImageWnd* w = Wnd(0, 0);
    w->ShowWindow(SW_SHOW);
    w->SendOSDText(kLink, 0, 0);
    EXPECT_LE(im.OSDString[0].size(), 26u);
    EXPECT_EQ(first.rfind(im.OSDString[0], 0), 0u);
    size_t total = 3;
    for (const std::string& s : im.OSDString)
        total += s.size();
    EXPECT_LE(total, 46u);
    EXPECT_EQ(im.OSDString[3], "") << "the total taken from line 4 first";
    ExpectSameFrames([&](CZOL_Net& t) {
        t.PLOX_Set_OSD1(0, 0, 100, 60, 0, 0, 0, im.OSDString[0].c_str(), im.OSDString[1].c_str(),
                        im.OSDString[2].c_str(), "", 0);
    });
    w->Redraw();
    guikit::SaveScreenshot(w, "image_wnd_plox_osd_lines");
    G_LinkInUse[kLink] = 0;
}

} // namespace
} // namespace imagewnd_test::osd_layout_wire_tests
