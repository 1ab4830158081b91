// The box texts of an image window in the image's two palette colours: as the record holds them,
// as an older-family text preset fills them, and the four-window family's fixed pair colours.
#include <QImage>

#include <cstdio>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "imagewnd/paint/image_colours.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_text_ini.h"
#include "painter_fixture.h"

namespace imagewnd_test::box_colours_tests {
namespace {

// The colour of a pixel of a PNG as ImageMagick reads it, as a COLORREF (~0u when unread).
COLORREF MagickPixel(const std::string& png, int x, int y) {
    const std::string cmd = "convert '" + png + "' -format '%[pixel:p{" + std::to_string(x) + "," +
                            std::to_string(y) + "}]' info:";
    std::string out;
    if (std::FILE* p = popen(cmd.c_str(), "r")) {
        char buf[128];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    int r = 0, g = 0, b = 0;
    if (std::sscanf(out.c_str(), "srgb(%d,%d,%d)", &r, &g, &b) != 3) return ~0u;
    return RGB(r, g, b);
}

class BoxColours : public Painter {
  protected:
    // The first text line of image 0 of a module of `type`, drawn in palette colours (font, back).
    W_ImageWnd* Draw(int type, int font, int back) {
        W_ImageWnd* w = Make(type);
        timage& im = G_Module[kLink][0].B_Image[0][0];
        im.OSDString[0] = kText;
        im.I_LabelFontColor() = font;
        im.I_LabelBackColor() = back;
        return w;
    }
    static constexpr const char* kText = "  Camera 1";
    static constexpr int kTextY = 20; // the first line, under the ID text
};

struct BoxCase {
    const char* name;
    int type;
    int font, back;
    COLORREF text, background;
};

const BoxCase kBoxCases[] = {
    {"BlueOnOrange", 13, 13, 9, RGB(0, 0, 255), RGB(255, 95, 0)},
    {"GrayOnBlack", 17, 15, 0, RGB(127, 127, 127), RGB(0, 0, 0)},
    // The start-up values of the label colours: white on blue (families 13, 14, 18), white on the
    // filter gray (the others), read from the OSD palette past the sixteen box entries.
    {"StartUpSmallFamilies", 18, 39, 13, RGB(255, 255, 255), RGB(0, 0, 255)},
    {"StartUpOtherFamilies", 15, 39, 50, RGB(255, 255, 255), RGB(212, 208, 200)},
    {"LastOsdEntries", 16, 52, 51, RGB(0, 0, 127), RGB(0, 0, 0)},
    // Indices outside the palette read as entry 0.
    {"OutsideThePalette", 17, 53, -1, RGB(0, 0, 0), RGB(0, 0, 0)},
};

class BoxColourCases : public BoxColours, public ::testing::WithParamInterface<BoxCase> {};

TEST_P(BoxColourCases, TextLinesInTheImagesPaletteColours) {
    const BoxCase& k = GetParam();
    W_ImageWnd* w = Draw(k.type, k.font, k.back);
    POINT c;
    const QImage shot = Shot(w, &c);
    EXPECT_TRUE(TextShown(w, shot, c, 4, kTextY, kText, k.text, k.background));
    // The leading blanks are background only.
    EXPECT_EQ(guikit::PixelAt(shot, c.x + 5, c.y + kTextY + 3), k.background);
    EXPECT_EQ(BoxPaletteColour(k.font), k.text);
    EXPECT_EQ(BoxPaletteColour(k.back), k.background);
}

INSTANTIATE_TEST_SUITE_P(Table, BoxColourCases, ::testing::ValuesIn(kBoxCases),
                         [](const ::testing::TestParamInfo<BoxCase>& p) {
                             return std::string(p.param.name);
                         });

// The saved picture read by ImageMagick: a background pixel of the text cell and a glyph pixel.
TEST_F(BoxColours, ScreenshotCheckedWithImageMagick) {
    W_ImageWnd* w = Draw(13, 13, 9);
    POINT c;
    const QImage shot = Shot(w, &c);
    const std::string png = guikit::SaveScreenshot(w, "image_wnd_box_colours");
    ASSERT_FALSE(png.empty());
    const QImage saved(QString::fromStdString(png));
    ASSERT_EQ(saved.size(), shot.size());
    const int y0 = c.y + kTextY;
    EXPECT_EQ(MagickPixel(png, c.x + 5, y0 + 3), RGB(255, 95, 0));
    // Glyph pixels (the text is smoothed: blue or blended towards the orange) read alike.
    int glyphs = 0, checked = 0;
    for (int y = y0; y < y0 + 14; ++y)
        for (int x = c.x + 4; x < c.x + 80; ++x) {
            const COLORREF p = guikit::PixelAt(shot, x, y);
            if (p == RGB(255, 95, 0)) continue;
            ++glyphs;
            if (GetBValue(p) > GetRValue(p) && checked++ < 4) {
                EXPECT_EQ(MagickPixel(png, x, y), p) << x << "," << y;
            }
        }
    EXPECT_GT(glyphs, 10);
    EXPECT_GE(checked, 4);
}

// The four-window family draws its pair colours whatever the image's own indices hold.
TEST_F(BoxColours, FourWindowFamilyKeepsItsPairColours) {
    W_ImageWnd* w = Draw(9, 13, 9);
    POINT c;
    const QImage shot = Shot(w, &c);
    EXPECT_TRUE(TextShown(w, shot, c, 4, kTextY, kText, RGB(127, 127, 0), RGB(0, 0, 0)));
}

// An older-family text preset fills the two indices (entries b + 13 and b + 14 of each image) and
// the box follows once the preset is applied; the crop band uses the same colours.
TEST_F(BoxColours, FilledByAnOlderFamilyTextPreset) {
    W_ImageWnd* w = Draw(13, 0, 0);
    TempDir dir;
    const std::string path = dir.file("box.N04");
    {
        std::ofstream ini(path);
        ini << "[IDData]\n";
        for (int k = 0; k < 4; ++k) {
            const int b = 60 + 30 * k;
            ini << "IDData[" << b << "]=1\n";
            ini << "IDData[" << b + 13 << "]=" << 26 << "\n"; // yellow
            ini << "IDData[" << b + 14 << "]=" << 5 << "\n";  // dark blue
        }
        ini << "[OSDString]\nOSDString[0][0]=Camera 1\n";
    }
    ReadPresetINI(path);
    UpdataLoadIDImageData_ZOL4(kLink, 0);
    const timage& im = G_Module[kLink][0].B_Image[0][0];
    ASSERT_EQ(im.I_LabelFontColor(), 26);
    ASSERT_EQ(im.I_LabelBackColor(), 5);
    ASSERT_EQ(im.OSDString[0], "Camera 1");
    POINT c;
    QImage shot = Shot(w, &c);
    EXPECT_TRUE(TextShown(w, shot, c, 4, kTextY, "Camera 1", RGB(255, 255, 0), RGB(0, 0, 127)));

    w->m_IsBanding = 1;
    w->m_BandStart = POINT{60, 50};
    w->m_BandEnd = POINT{90, 70};
    shot = Shot(w, &c);
    EXPECT_TRUE(TextShown(w, shot, c, 3, 3, "Camera 1", RGB(255, 255, 0), RGB(0, 0, 127)));
    guikit::SaveScreenshot(w, "image_wnd_box_colours_band");
}

} // namespace
} // namespace imagewnd_test::box_colours_tests
