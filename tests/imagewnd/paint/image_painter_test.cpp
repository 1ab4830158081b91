// The image window painter: pixels of the drawn window, its texts rendered again with the same
// font for comparison, the frame rings by rule, the label strip and the placement offsets.
#include <QImage>
#include <QString>

#include <cstdio>
#include <memory>

#include "common/temp_dir.h"
#include "imagewnd/image_canvas.h"
#include "imagewnd/paint/frame_rings.h"
#include "imagewnd/paint/image_painter.h"
#include "imagewnd/paint/label_strip.h"
#include "moduledb/desktop_scheme.h"
#include "painter_fixture.h"
#include "platform/input.h"
#include "platform/tagwright.h"

namespace imagewnd_test::image_painter_tests {
namespace {

// COLORREF literals hold blue in the high byte and red in the low one, so the pen 0xFF0000 must
// come out pure blue. The pixel is read 3 right of and 40 below the client origin, clear of the ID
// text.
TEST_F(Painter, ColoursAreBGR) {
    W_ImageWnd* w = Make(17);
    POINT c;
    const QImage shot = Shot(w, &c);
    guikit::SaveScreenshot(w, "image_wnd_type17");
    EXPECT_EQ(guikit::PixelAt(shot, c.x + 3, c.y + 40), RGB(0, 0, 255)) << "frame pen 0xFF0000";
    EXPECT_TRUE(TextShown(w, shot, c, 4, 4, "ID:1, #1", 0xDC5050, 0x500A0A));
    // 0xDC = 220 is the blue byte and 0x50 = 80 the green and the red, which ties the literals
    // used for the ID text throughout these tests to RGB order.
    EXPECT_EQ(0xDC5050u, RGB(80, 80, 220));
}

TEST_F(Painter, FullScreenStatusWhateverTheType) {
    for (int type : {13, 17, 8}) {
        W_ImageWnd* w = Make(type);
        G_Module[kLink][0].B_Image[0][0].I_IsFullScreen = 1;
        POINT c;
        const QImage shot = Shot(w, &c);
        RECT client;
        w->GetClientRect(&client);
        // The text position is taken from the client size, half the width less 55 and half the
        // height less 15, so the check holds for whatever window size the type gets.
        EXPECT_TRUE(TextShown(w, shot, c, client.right / 2 - 55, client.bottom / 2 - 15,
                              " Full Screen Status ", 0x00FFFF, 0))
            << type;
        if (type == 17) guikit::SaveScreenshot(w, "image_wnd_full_screen");
        // Each round rebuilds the fixture, so no module or window of one type reaches the next.
        // The last SetUp pairs with the TearDown that GoogleTest runs after the test body.
        TearDown();
        SetUp();
    }
}

TEST_F(Painter, IdTextByFamily) {
    struct Case {
        int type;
        int image;
        const char* text;
    };
    // Image index 1 is shown as "#2" and module 0 as "ID:1", since both count from one on screen.
    // Types 16 and 20 add the sub-unit, and type 9 leaves the image number out.
    for (const Case& k : {Case{16, 1, "ID:1 Sid:1, #2"}, Case{20, 1, "ID:1 Sid:1, #2"},
                          Case{13, 1, "ID:1, #2"}, Case{9, 1, "ID:1"}}) {
        Make(k.type);
        W_ImageWnd* w = G_pImageWnd[kLink][0][0][k.image];
        POINT c;
        const QImage shot = Shot(w, &c);
        EXPECT_TRUE(TextShown(w, shot, c, 4, 4, k.text, 0xDC5050, 0x500A0A)) << k.text;
        TearDown();
        SetUp();
    }
}

// A hidden window is not drawn (a placement pass over other outputs paints none of them); shown,
// it paints what it holds then.
TEST_F(Painter, HiddenWindowDrawsOnlyOnceShown) {
    Make(13);
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][1];
    w->ShowWindow(SW_HIDE);
    // The crop flag and colours are set while the window is hidden, so finding them in the later
    // picture proves that painting reads the record at that moment and not an earlier drawing.
    timage& im = G_Module[kLink][0].B_Image[0][1];
    im.I_IsCrop = 1;
    im.I_LabelFontColor() = 15; // gray on black
    im.I_LabelBackColor() = 0;
    // Redraw reports 0 when it draws nothing, as here, and 1 at the end of the test once the
    // window is visible.
    EXPECT_EQ(w->Redraw(), 0);
    w->ShowWindow(SW_SHOW);
    guikit::ProcessEvents(50); // the paint that showing brings, no Redraw
    const QImage shot = guikit::Grab(w);
    POINT c{0, 0};
    w->ClientToScreen(&c);
    RECT r;
    w->GetWindowRect(&r);
    // The picture starts at the window's outer corner, frame included, so the client origin on the
    // screen less the window's corner gives the offset at which client coordinates begin in it.
    c = POINT{c.x - r.left, c.y - r.top};
    EXPECT_TRUE(TextShown(w, shot, c, 4, 4, "ID:1, #2", 0xDC5050, 0x500A0A));
    EXPECT_TRUE(TextShown(w, shot, c, 4, 20, "(Cropped)", RGB(127, 127, 127), 0));
    EXPECT_EQ(w->Redraw(), 1);
    guikit::SaveScreenshot(w, "image_wnd_shown_after_hidden_redraw");
}

// The position and colours must stay those of a drawn ID text, as ColoursAreBGR checks them.
// Otherwise the text would be missing here whether or not the link's state had any effect.
TEST_F(Painter, NoIdTextOnALinkNotInUse) {
    W_ImageWnd* w = Make(13);
    G_LinkInUse[kLink] = 0;
    POINT c;
    const QImage shot = Shot(w, &c);
    EXPECT_FALSE(TextShown(w, shot, c, 4, 4, "ID:1, #1", 0xDC5050, 0x500A0A));
}

TEST_F(Painter, CropTexts) {
    W_ImageWnd* w = Make(13);
    G_Module[kLink][0].B_Image[0][0].I_IsCrop = 1;
    G_Module[kLink][0].B_Image[0][0].I_LabelFontColor() = 15; // gray on black
    G_Module[kLink][0].B_Image[0][0].I_LabelBackColor() = 0;
    POINT c;
    QImage shot = Shot(w, &c);
    EXPECT_TRUE(TextShown(w, shot, c, 4, 20, "(Cropped)", RGB(127, 127, 127), 0));
    // The image is still marked as cropped here, so this also shows that crop mode's "(Cropping)"
    // takes the place of "(Cropped)" on the same line.
    w->m_IsCropMode = 1;
    shot = Shot(w, &c);
    EXPECT_TRUE(TextShown(w, shot, c, 4, 20, "(Cropping)", RGB(127, 127, 127), 0));

    // A crop band: "(Cropping)" only while the left button is down; the band normalised, at (3, 3).
    w->m_IsCropMode = 0;
    w->m_IsBanding = 1;
    w->m_BandStart = POINT{60, 50};
    // The end lies up and left of the start, so the band has to be normalised to left 20, top 30,
    // right 60, bottom 50. The probes sit 3 further in: x = 23 on the left edge, y = 33 on the top
    // edge, and (40, 40) between the edges.
    w->m_BandEnd = POINT{20, 30};
    // The button state is set explicitly both times, so the result does not hang on the real mouse
    // or on an earlier step.
    SetTestKeyState(VK_LBUTTON, false);
    shot = Shot(w, &c);
    EXPECT_FALSE(TextShown(w, shot, c, 3, 3, "(Cropping)", RGB(127, 127, 127), 0));
    EXPECT_EQ(guikit::PixelAt(shot, c.x + 23, c.y + 40), RGB(255, 255, 255)) << "left edge of the band";
    EXPECT_EQ(guikit::PixelAt(shot, c.x + 40, c.y + 33), RGB(255, 255, 255)) << "top edge of the band";
    EXPECT_EQ(guikit::PixelAt(shot, c.x + 40, c.y + 40), RGB(0, 0, 0)) << "inside the band";
    SetTestKeyState(VK_LBUTTON, true);
    shot = Shot(w, &c);
    EXPECT_TRUE(TextShown(w, shot, c, 3, 3, "(Cropping)", RGB(127, 127, 127), 0));
    guikit::SaveScreenshot(w, "image_wnd_crop_band");
}

TEST_F(Painter, CascadeWindowText) {
    // Five images are needed because the window under test is the one with index 4. Its text is
    // anchored to the client's bottom and middle, not to the top left like the ID text.
    Make(18, 5, 0x80);
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][4];
    POINT c;
    const QImage shot = Shot(w, &c);
    RECT client;
    w->GetClientRect(&client);
    EXPECT_TRUE(TextShown(w, shot, c, client.right / 2 - 34, client.bottom - 16, " DVI-I Input ", 0x00FFFF,
                          0x808080));
    guikit::SaveScreenshot(w, "image_wnd_cascade");
}

TEST_F(Painter, AspectText) {
    struct Case {
        int productMode;
        int detectX, detectY;
        const char* text;
    };
    // The detected ratio replaces the stored 16:9 only in product mode 2 and only when both of its
    // parts are non-zero: 4 and 3 give " 4: 3", while 4 and 0 or 0 and 3 fall back to "16: 9".
    // Each number takes two places, hence the leading blank.
    for (const Case& k :
         {Case{0, 4, 3, "16: 9"}, Case{2, 4, 3, " 4: 3"}, Case{2, 4, 0, "16: 9"}, Case{2, 0, 3, "16: 9"}}) {
        G_ProductMode = k.productMode;
        W_ImageWnd* w = Make(17, 4, 0, 0x20150101);
        tmodule& m = G_Module[kLink][0];
        m.B_Image[0][0].I_AspectMode = 0x80 | 0x20;
        m.B_Image[0][0].I_AspectX = 16;
        m.B_Image[0][0].I_AspectY = 9;
        m.B_ParamBlock[0] = 1;
        w->m_DetectedAspectX = static_cast<BYTE>(k.detectX);
        w->m_DetectedAspectY = static_cast<BYTE>(k.detectY);
        // Redraw fills m_AspectText as it paints, so the string can be compared directly instead
        // of searching for it in the pixels.
        w->Redraw();
        EXPECT_EQ(w->m_AspectText, k.text) << k.productMode << " " << k.detectX << ":" << k.detectY;
        TearDown();
        SetUp();
    }
}

// One row of the ring table. The colours run from the outermost ring inwards, and the length of
// the list is itself part of the expectation.
struct RingCase {
    const char* name;
    int type;
    int image;
    bool inUse;
    bool blink;
    int leftOffset;
    std::vector<COLORREF> rings;
};

class Rings : public Painter, public ::testing::WithParamInterface<RingCase> {};

// Several rows meet the conditions of more than one rule, and the expected colours tell which
// wins. VgaRouter blinks too but keeps the input's colour, while BlinkInUse differs from
// Family11Even only by the blink and turns gray. Reordering the rules in ImageFrameRings shows up
// here.
TEST_P(Rings, ByTheFirstRuleThatApplies) {
    const RingCase& k = GetParam();
    tmodule& m = Add(0, k.type, 8);
    m.I_ModuleOSDOn = 1;
    timage& im = m.B_Image[0][k.image];
    im.I_VgaInput = 2;
    // Each stored border colour gets its own red level, 10 to 60, so a skipped, repeated or
    // swapped ring can be told from the result.
    for (int r = 0; r < 6; ++r)
        im.I_BorderColor[r][0] = static_cast<BYTE>(10 * (r + 1));
    // The row's name also selects extra setup. Renaming one of these three rows in kRingCases
    // without changing the string here would run it without that setup.
    if (std::string(k.name) == "VgaRouter") m.I_IsVgaRouterLayout() = 1;
    if (std::string(k.name) == "OsdOff") m.I_ModuleOSDOn = 0;
    if (std::string(k.name) == "VgaOutsideTable") im.I_VgaInput = 12;
    G_LinkInUse[kLink] = k.inUse ? 1 : 0;
    G_LeftOffset = k.leftOffset;
    const FrameRings r = ImageFrameRings(kLink, 0, 0, k.image, k.blink);
    // The vector is built from the first r.count entries, so a wrong number of rings fails just as
    // a wrong colour does.
    EXPECT_EQ(std::vector<COLORREF>(r.colour, r.colour + r.count), k.rings);
}

constexpr COLORREF kGray = 0xA0A0A0;
const COLORREF kVga2 = RGB(0, 0, 255);
// A left offset of 0 goes with three rings and one of 8 with eight. In WideCanvasFrame the six
// stored colours fill the first six, the seventh repeats the sixth and the eighth is black. OsdOff
// has three gray rings and then five black ones. Input 12 in VgaOutsideTable gives red.
const RingCase kRingCases[] = {
    {"VgaRouter", 17, 1, true, true, 0, {kVga2, kVga2, kVga2}},
    {"Family11Even", 11, 2, true, false, 0, {kVga2, kVga2, 0}},
    {"VgaOutsideTable", 11, 2, true, false, 0, {RGB(255, 0, 0), RGB(255, 0, 0), 0}},
    {"BlinkInUse", 11, 2, true, true, 0, {kGray, kGray, 0}},
    {"BlinkNotInUse", 17, 1, false, true, 0, {kGray, kGray, kGray}},
    {"WindowColourByImage", 8, 3, true, false, 0, {RGB(255, 255, 0), RGB(255, 255, 0), 0}},
    {"WindowColourOddFamily11", 11, 1, false, false, 0, {RGB(0, 255, 0), RGB(0, 255, 0), RGB(0, 255, 0)}},
    {"OsdOff", 17, 1, true, false, 8, {kGray, kGray, kGray, 0, 0, 0, 0, 0}},
    {"BorderColoursInUse", 17, 1, true, false, 0, {RGB(10, 0, 0), RGB(20, 0, 0), 0}},
    {"BorderColoursNotInUse", 13, 1, false, false, 0, {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0)}},
    {"WideCanvasFrame",
     15,
     1,
     true,
     false,
     8,
     {RGB(10, 0, 0), RGB(20, 0, 0), RGB(30, 0, 0), RGB(40, 0, 0), RGB(50, 0, 0), RGB(60, 0, 0), RGB(60, 0, 0),
      0}},
    {"CascadeYellow", 18, 4, true, false, 0, {RGB(255, 255, 0), RGB(255, 255, 0), RGB(255, 255, 0)}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Rings, ::testing::ValuesIn(kRingCases),
                         [](const ::testing::TestParamInfo<RingCase>& p) {
                             // The name becomes part of the test's name, so each row needs a
                             // unique one made of letters and digits, without blanks.
                             return std::string(p.param.name);
                         });

TEST_F(Painter, RingsOnTheWindow) {
    W_ImageWnd* w = Make(17);
    // Here the green byte tells the rings apart: 100, 150, 200, 250, then 300 and 350, which wrap
    // to 44 and 94 in a BYTE. Only the first two stored colours are looked for on the window, so
    // the wrap does no harm.
    for (int r = 0; r < 6; ++r)
        G_Module[kLink][0].B_Image[0][0].I_BorderColor[r][1] = static_cast<BYTE>(100 + 50 * r);
    POINT c;
    const QImage shot = Shot(w, &c);
    const int y = shot.height() / 2;
    EXPECT_EQ(guikit::PixelAt(shot, 0, y), RGB(0, 100, 0));
    EXPECT_EQ(guikit::PixelAt(shot, 1, y), RGB(0, 150, 0));
    // The third ring is black although a third colour is stored, the same as the
    // BorderColoursInUse row for type 17.
    EXPECT_EQ(guikit::PixelAt(shot, 2, y), RGB(0, 0, 0));
}

// The meter markers of a window follow the audio board entry of the window's own output: a TEQ-8000
// keeps one per sub-unit.
TEST_F(Painter, MeterMarkersFollowTheMeterOptionOfTheWindowsOutput) {
    struct Case {
        const char* name;
        BYTE output0, output1;
        bool markers;
    };
    // The window under test belongs to output 1. The two mirrored cases catch a painter that reads
    // output 0's option, since it would then show markers in the first case and none in the
    // second.
    for (const Case& k : {Case{"output 0 only", 1, 0, false}, Case{"output 1 only", 0, 1, true}}) {
        SCOPED_TRACE(k.name);
        tmodule& m = Add(0, 19, 1);
        // Output 1 is made by hand as a copy of output 0, with one image, before its window is
        // created. The mask 3 has bits 0 and 1 set, for two sub-units.
        m.B_SubIdCount = 2;
        m.B_SubIdMask = 3;
        m.B_ImageCount[1] = 1;
        m.B_OutputSize[1] = m.B_OutputSize[0];
        m.B_CanvasRect[1] = m.B_CanvasRect[0];
        m.B_FullScreenImage[1] = kNoFullScreenImage;
        m.B_Image[1][0] = m.B_Image[0][0];
        m.B_Image[1][0].I_MeterWordA = 1; // the meter on
        I_MetersEnabled(m, 0) = k.output0;
        I_MetersEnabled(m, 1) = k.output1;
        auto* w = new W_ImageWnd(canvas.get(), kLink, 0, 1, 0);
        w->ShowWindow(SW_SHOW);
        guikit::ProcessEvents();
        POINT c;
        const QImage shot = Shot(w, &c);
        // Pure green pixels are counted in at most the first 120 columns from the client's left
        // edge. Only whether there are any matters, and the count is printed when the check fails.
        int green = 0;
        for (int y = c.y; y < shot.height(); ++y)
            for (int x = c.x; x < std::min(shot.width(), c.x + 120); ++x)
                green += guikit::PixelAt(shot, x, y) == RGB(0, 255, 0);
        EXPECT_EQ(green > 0, k.markers) << green;
        TearDown();
        SetUp();
    }
}

TEST_F(Painter, LabelStripHeights) {
    struct Case {
        int type;
        int subType;
        DWORD osd;
        int size;
        int height;
    };
    // Heights are written as a text part plus an extra, for example 33 + 8 = 41. The first two
    // rows differ by one in the OSD version and by one pixel, which pins the limit for type 15.
    // Type 18 adds 8 with subtype 0x80 and 14 without it.
    for (const Case& k :
         {Case{15, 0, 0x20070723, 1, 33 + 8}, Case{15, 0, 0x20070722, 1, 32 + 8},
          Case{16, 0, 0x20070723, 4, 59 + 8}, Case{17, 0, 0, 2, 46 + 8}, Case{20, 0, 0, 3, 57 + 8},
          Case{18, 0x80, 0, 1, 36 + 8}, Case{18, 0, 0, 1, 36 + 14}, Case{13, 0, 0, 2, 55}}) {
        // No window is made: the height comes from the module record and the link's OSD version,
        // so each round just sets up module 0 again.
        tmodule& m = Add(0, k.type, 2, k.subType);
        G_ZOLNet[kLink].m_OSDBIOSver[0] = k.osd;
        m.B_Image[0][0].I_LabelSize = k.size;
        EXPECT_EQ(LabelStripHeight(kLink, 0, 0, 0), k.height) << k.type << " " << k.osd;
    }
}

TEST_F(Painter, ProductModeThreeLabelPalette) {
    timage im{};
    // Bytes 0 to 2 are the stored text colour, 4 to 6 the stored background, and byte 3 holds the
    // two palette indices.
    const BYTE stored[7] = {1, 2, 3, 0, 4, 5, 6};
    std::copy(stored, stored + 7, im.I_LabelColor);
    COLORREF text, back;
    G_ProductMode = 3;
    // The high half of the byte picks the text colour and the low half the background: 0x27 is
    // text 2, green, on background 7, black. The 0x03 below is text 0, which keeps the stored
    // colour, on background 3, blue.
    im.I_LabelColor[3] = 0x27;
    LabelStripColours(im, &text, &back);
    EXPECT_EQ(text, RGB(0, 254, 0));
    EXPECT_EQ(back, RGB(0, 0, 0));
    im.I_LabelColor[3] = 0x03;
    LabelStripColours(im, &text, &back);
    EXPECT_EQ(text, RGB(1, 2, 3)) << "index 0 keeps the stored colour";
    EXPECT_EQ(back, RGB(0, 0, 254));
    im.I_LabelColor[3] = 0xF0;
    LabelStripColours(im, &text, &back);
    EXPECT_EQ(text, RGB(1, 2, 3)) << "an index beyond the palette keeps it too";
    // Outside product mode 3 the index byte is ignored: the same 0x27 now leaves the background at
    // its stored bytes.
    G_ProductMode = 0;
    im.I_LabelColor[3] = 0x27;
    LabelStripColours(im, &text, &back);
    EXPECT_EQ(back, RGB(4, 5, 6));
}

// Decodes UTF-16LE with the iconv tool, as a reference independent of the program's own
// conversion. The result is empty if the command can't be started. The temporary directory lives
// until the return, after the output has been read.
std::string Iconv(const std::vector<BYTE>& bytes) {
    TempDir dir;
    const std::string in = dir.path() + "/label.bin";
    std::FILE* f = std::fopen(in.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    // Closing the file writes out what is still buffered, so it has to come before iconv opens it.
    std::fclose(f);
    std::string out;
    if (std::FILE* p = popen(("iconv -f UTF-16LE -t UTF-8 " + in).c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

TEST_F(Painter, WideLabelText) {
    // "Cam é" then U+1F3A5 (a surrogate pair) then "!".
    const std::vector<BYTE> label = {'C', 0, 'a', 0, 'm', 0, ' ', 0, 0xE9, 0, 0x3C, 0xD8, 0xA5, 0xDF, '!', 0};
    W_ImageWnd* w = Make(17);
    tmodule& m = G_Module[kLink][0];
    m.B_BoardCode = 0x6730;
    timage& im = m.B_Image[0][0];
    im.I_Flags = 3;
    im.I_LabelSize = 1;
    im.I_LabelColor[0] = im.I_LabelColor[1] = im.I_LabelColor[2] = 255;
    // The copy adds no terminator. The text has to end at the zeroes that follow it in the field,
    // which the size check below confirms.
    std::copy(label.begin(), label.end(), im.I_LabelText);
    POINT c;
    Shot(w, &c);
    guikit::SaveScreenshot(w, "image_wnd_wide_label");
    const std::u16string shown = LabelEditorName(0);
    EXPECT_EQ(QString::fromStdU16String(shown).toStdString(), Iconv(label));
    // Five units for "Cam é", two for the surrogate pair and one for "!" make 8, so the pair
    // counts as two units and not as one character.
    EXPECT_EQ(shown.size(), 8u);

    // A full field: 64 units, no terminator; a pair cut by the field's end is dropped whole.
    for (int k = 0; k < 64; ++k) {
        im.I_LabelText[2 * k] = 'A';
        im.I_LabelText[2 * k + 1] = 0;
    }
    // Bytes 126 and 127 are the last unit, 0xD83C in little-endian order. It is the first half of
    // a pair whose second half would lie beyond the field, so 63 of the 64 units remain.
    im.I_LabelText[126] = 0x3C;
    im.I_LabelText[127] = 0xD8;
    EXPECT_EQ(WideLabelText(im).size(), 63u);
    // (100 - 40) / 2 = 30. A text wider than its space would start at -30 and is held at 0, so its
    // beginning stays visible.
    EXPECT_EQ(CentredLeft(100, 40), 30);
    EXPECT_EQ(CentredLeft(100, 160), 0);
}

TEST_F(Painter, PlacementOffsets) {
    struct Case {
        int os, left, top, styled, type;
        LONG x, y;
    };
    // Version 6 goes by the left offset: 8 shifts the image by 4 across, while 3 shifts nothing
    // even with a top offset of 50. Version 5 goes by the top offset, where 50 shifts down only
    // and 40 does not. Version 7 shifts nothing. The downward shift is 6 for type 17 and 2 for
    // type 18.
    for (const Case& k : {Case{6, 8, 0, 0, 17, 4, 6}, Case{6, 8, 0, 0, 18, 4, 2}, Case{6, 3, 50, 0, 17, 0, 0},
                          Case{5, 8, 50, 0, 17, 0, 6}, Case{5, 8, 40, 0, 17, 0, 0},
                          Case{5, 8, 50, 0, 18, 0, 2}, Case{7, 8, 50, 0, 17, 0, 0}}) {
        Add(0, k.type, 2);
        G_OSMajorVersion = k.os;
        G_LeftOffset = k.left;
        G_TopOffset = k.top;
        G_IsStyledScheme = k.styled;
        const POINT p = ImagePlacementOffset(kLink, 0, 0, 0);
        EXPECT_EQ(p.x, k.x) << k.os << " " << k.left << " " << k.top;
        EXPECT_EQ(p.y, k.y) << k.os << " " << k.left << " " << k.top;
    }
    // The styled scheme of version 5 lifts a full-screen image.
    tmodule& m = Add(0, 17, 2);
    // The loop leaves its last row's values in the globals, so the version, top offset and scheme
    // are set again here. The expected 2 compares with the 6 that the same type, version and top
    // offset give in the table.
    G_OSMajorVersion = 5;
    G_TopOffset = 50;
    G_IsStyledScheme = 1;
    m.B_Image[0][0].I_IsFullScreen = 1;
    EXPECT_EQ(ImagePlacementOffset(kLink, 0, 0, 0).y, 2);
}

TEST_F(Painter, UpdateOutputWindowsPaintsOpenWindowsAtOnce) {
    Make(13, 3);
    tmodule& m = G_Module[kLink][0];
    m.B_Image[0][1].I_IsOpen = 0; // a closed image's window is hidden
    G_pImageWnd[kLink][0][0][1]->ShowWindow(SW_HIDE);
    for (int i = 0; i < 3; ++i) {
        m.B_Image[0][i].I_AspectMode = 0x80;
        m.B_Image[0][i].I_AspectX = 4;
        m.B_Image[0][i].I_AspectY = 3;
        // The text is cleared so that only a new paint can fill it, and Invalidate merely marks
        // the window as due for one.
        G_pImageWnd[kLink][0][0][i]->m_AspectText.clear();
        G_pImageWnd[kLink][0][0][i]->Invalidate();
    }
    // No events are processed between this call and the checks, so a filled text proves that the
    // call itself painted. It is made on window 0 but must reach window 2 as well, and pass over
    // the hidden window 1.
    G_pImageWnd[kLink][0][0][0]->UpdateOutputWindows(kLink, 0);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->m_AspectText, " 4: 3");
    EXPECT_EQ(G_pImageWnd[kLink][0][0][1]->m_AspectText, "");
    EXPECT_EQ(G_pImageWnd[kLink][0][0][2]->m_AspectText, " 4: 3");
}

} // namespace
} // namespace imagewnd_test::image_painter_tests
