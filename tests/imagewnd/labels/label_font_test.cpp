// The label font by module line, the label preview width against ImageMagick, and a picture of
// an 8-bit label.
#include <QFontInfo>
#include <QImage>
#include <QRawFont>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../image_wnd_fixture.h"
#include "imagewnd/labels/label_tables.h"
#include "platform/dc.h"

namespace imagewnd_test::label_font_tests {
namespace {

const char* kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

std::string Shell(const std::string& command) {
    std::string out;
    if (std::FILE* p = popen(command.c_str(), "r")) {
        char buf[256];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

class LabelFont : public ImageWndTest {
  protected:
    W_ImageWnd* Make(int type, DWORD osd = 0x20120101) {
        Add(0, type, 2);
        G_ZOLNet[kLink].m_OSDBIOSver[0] = osd;
        Create(0);
        return G_pImageWnd[kLink][0][0][0];
    }
    timage& Image() { return G_Module[kLink][0].B_Image[0][0]; }
    static LOGFONT Face(const char* face, LONG weight) {
        LOGFONT lf{};
        std::strcpy(lf.lfFaceName, face);
        lf.lfWeight = weight;
        lf.lfHeight = 99;
        return lf;
    }
};

TEST_F(LabelFont, HeightsByModuleLineAndOSDFirmware) {
    struct Case {
        int type;
        DWORD osd;
        int size;
        LONG height;
    };
    const Case cases[] = {
        {17, 0x20120101, 1, 30}, {13, 0x20120101, 2, 46}, {14, 0x20120101, 3, 57},
        {18, 0x20120101, 4, 20}, // table B has no index 4: its first entry
        {15, 0x20070722, 1, 32}, {15, 0x20070723, 1, 30}, {16, 0x20120101, 4, 59},
        {8, 0x20120101, 3, 48},  {20, 0x20120101, 2, 43},
    };
    for (const Case& c : cases) {
        W_ImageWnd* w = Make(c.type, c.osd);
        Image().I_LabelSize = 0x80 | c.size;
        w->SetLabelFont(Face("Tahoma", 700), 0);
        EXPECT_EQ(w->m_LabelLogFont.lfHeight, c.height) << c.type << " " << std::hex << c.osd;
        LOGFONT made{};
        w->m_LabelFont.GetLogFont(&made);
        EXPECT_EQ(made.lfHeight, c.height) << c.type;
        TearDown();
        SetUp();
    }
}

TEST_F(LabelFont, FaceKeptOrClearedToArialByTheLabelKind) {
    struct Case {
        int type, flags;
        BYTE keep;
        const char* face;
        LONG weight;
    };
    const Case cases[] = {
        {15, 1, 0, "Arial", 0}, // family 15 without a bit above bit 0
        {15, 3, 0, "Tahoma", 700},
        {17, 1, 0, "Arial", 0}, // type 17 without bit 1
        {17, 3, 0, "Tahoma", 700},
        {13, 1, 0, "Tahoma", 700},
        {13, 1, 1, "Liberation Serif", 400}, // kept: the window's own LOGFONT stays
    };
    for (const Case& c : cases) {
        W_ImageWnd* w = Make(c.type);
        Image().I_Flags = c.flags;
        w->m_LabelLogFont = Face("Liberation Serif", 400);
        w->SetLabelFont(Face("Tahoma", 700), c.keep);
        EXPECT_STREQ(w->m_LabelLogFont.lfFaceName, c.face) << c.type << " " << c.flags;
        EXPECT_EQ(w->m_LabelLogFont.lfWeight, c.weight) << c.type << " " << c.flags;
        TearDown();
        SetUp();
    }
}

// The preview measures in "Arial" (Liberation Sans here) at the module line's height; ImageMagick
// draws the same face at the pixel size the layer gives that cell height. An 8-bit text is measured
// in its code-page characters.
TEST_F(LabelFont, PreviewWidthAgreesWithImageMagick) {
    struct Case {
        int type, size;
        LONG cell;
        const char* text;
        const char* utf8 = nullptr; // the text as ImageMagick takes it, when not ASCII
    };
    const Case cases[] = {
        {18, 2, 55, "Camera 12"},
        {17, 1, 30, "Studio A/B"},
        {15, 0, 20, "Hello World"},
        {9, 4, 59, "WIDE wide 0123"},
        {17, 1, 30, "Caf\xE9 \x80\x99\x8A", "Caf\xC3\xA9 \xE2\x82\xAC\xE2\x84\xA2\xC5\xA0"}};
    for (const Case& c : cases) {
        W_ImageWnd* w = Make(c.type);
        Image().I_LabelSize = c.size;
        const int ours = w->DrawLabelPreview(c.text);
        LOGFONT lf{};
        lf.lfHeight = c.cell;
        std::strcpy(lf.lfFaceName, "Arial");
        CFont font;
        font.CreateFontIndirect(&lf);
        const double em =
            font.GetCellFont() ? font.GetCellFont()->pixelSize() : QFontInfo(font.GetQFont()).pixelSize();
        char command[512];
        std::snprintf(command, sizeof command,
                      "/usr/bin/convert -density 72 -font %s -pointsize %.4f label:'%s' -format %%w info:",
                      kLiberationSans, em, c.utf8 ? c.utf8 : c.text);
        const int magick = std::atoi(Shell(command).c_str());
        ASSERT_GT(magick, 0) << command << " -> " << Shell(command);
        // Qt places each glyph at a whole-pixel (hinted) advance, ImageMagick sums the unrounded
        // advances: up to half a pixel per character apart.
        const double bound = std::max(1.0, 0.5 * std::strlen(c.text));
        EXPECT_NEAR(ours, magick, bound) << c.text << " at cell " << c.cell << " (em " << em << ")";
        TearDown();
        SetUp();
    }
}

TEST_F(LabelFont, EightBitLabelDrawnCentredInThePreviewFont) {
    W_ImageWnd* w = Make(15);
    G_LinkInUse[kLink] = 1;
    timage& im = Image();
    im.I_Flags = 1;
    im.I_LabelSize = 1;
    const BYTE text[] = {'C', 'a', 'm', 'e', 'r', 'a', ' ', 0xE9, ' ', '1'}; // Latin-1 e acute
    std::memcpy(im.I_LabelText, text, sizeof text);
    const BYTE colours[7] = {255, 255, 0, 0, 0, 0, 128};
    std::memcpy(im.I_LabelColor, colours, 7);
    w->ShowWindow(SW_SHOW);
    w->Redraw();
    const QImage shot = guikit::Grab(w);
    guikit::SaveScreenshot(w, "image_wnd_label_8bit");
    G_LinkInUse[kLink] = 0;
    const int width = w->DrawLabelPreview(std::string(reinterpret_cast<const char*>(text), sizeof text));
    RECT client{};
    w->GetClientRect(&client);
    // Yellow ink in the strip, within the centred text's columns only.
    int inkLeft = -1, inkRight = -1;
    for (int y = 0; y < 40 && y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (guikit::PixelAt(shot, x, y) == RGB(255, 255, 0)) {
                if (inkLeft < 0 || x < inkLeft) inkLeft = x;
                inkRight = std::max(inkRight, x);
            }
    ASSERT_GE(inkLeft, 0) << "no label text drawn";
    const int centre = (inkLeft + inkRight) / 2;
    EXPECT_NEAR(centre, shot.width() / 2, 6);
    EXPECT_LE(inkRight - inkLeft, width);
    EXPECT_GT(inkRight - inkLeft, width / 2);
}

} // namespace
} // namespace imagewnd_test::label_font_tests
