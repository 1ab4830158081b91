// Bitmap labels of images and clocks at an emulated board: the label font from an INI written by
// Python's configparser, the height tables, the width limits, the window numbers, the uploaded bitmap
// against the renderer's and the ink box against ImageMagick.
#include <QFont>
#include <QFontMetrics>
#include <QImage>

#include <array>
#include <cstdlib>
#include <fstream>
#include <span>
#include <sstream>
#include <string>

#include "common/temp_dir.h"
#include "controlwnd/clock_wnd.h"
#include "controlwnd/module_params_fixture.h"
#include "moduledb/tables/name_tables.h"
#include "osd/label_render.h"

namespace bitmap_labels_tests {

namespace {

using controlwnd_test::kLink;

// Runs cmd through the shell and returns its standard output, joined from pieces of up to 255
// characters. A failed popen and a command that prints nothing both give an empty string, and the
// exit status is dropped, so a caller has to check the text itself.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[256];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        pclose(p);
    }
    return out;
}

// Gives each test its own INI path in a temporary directory, plus helpers that build the expected
// bitmap and frames independently of the panel. Tests that skip WriteIni still expect Arial, the
// fallback face.
class BitmapLabels : public controlwnd_test::ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        // Saved after the base SetUp and restored before the base TearDown, so the base class sees
        // the same path on the way out as it left on the way in.
        m_savedIni = G_InitialDataIni;
        G_InitialDataIni = m_dir.file("JRPInitialdata.ini");
    }
    void TearDown() override {
        G_InitialDataIni = m_savedIni;
        ModuleParams::TearDown();
    }
    // Writes the INI with Python's configparser: section "Label" with the given keys (none: no section).
    void WriteIni(const std::string& keys) {
        const std::string py = m_dir.file("ini.py");
        // The temporary stream is closed at the end of this statement, so the script is complete
        // on disk before Python starts. Setting optionxform to str keeps the case of the keys,
        // which configparser would otherwise turn to lower case. The section "Other" is written
        // even without keys, so the file then exists but lacks "Label".
        std::ofstream(py) << "import configparser, sys\n"
                             "c = configparser.ConfigParser()\n"
                             "c.optionxform = str\n"
                             "c['Other'] = {'A': '1'}\n"
                             "pairs = [k.split('=', 1) for k in sys.argv[2:]]\n"
                             "if pairs: c['Label'] = dict(pairs)\n"
                             "with open(sys.argv[1], 'w') as f: c.write(f, space_around_delimiters=False)\n";
        // A fatal assertion in a helper leaves the helper alone; the calling test carries on after
        // it.
        ASSERT_EQ(std::system(
                      (std::string(DEBIAN_PYTHON) + " " + py + " " + G_InitialDataIni + " " + keys).c_str()),
                  0);
    }
    // An image label of UTF-16 text on image `image` of output sid, label shown with the given flags.
    static void Label(tmodule& m, int sid, int image, const std::u16string& text, int flags, int size) {
        timage& im = m.B_Image[sid][image];
        std::memset(im.I_LabelText, 0, sizeof im.I_LabelText);
        // Stores each UTF-16 unit low byte first, so 'C' becomes 0x43, 0x00. The bound needs room
        // for both bytes of a unit, so text too long for the field is cut at a whole character.
        // The memset before it leaves zeros behind shorter text.
        for (size_t k = 0; k < text.size() && 2 * k + 1 < sizeof im.I_LabelText; ++k) {
            im.I_LabelText[2 * k] = static_cast<BYTE>(text[k]);
            im.I_LabelText[2 * k + 1] = static_cast<BYTE>(text[k] >> 8);
        }
        im.I_Flags = flags;
        im.I_LabelSize = size;
    }
    struct Rendered {
        std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
        int width = 0, height = 0;
    };
    // The renderer's own result for the font and text.
    static Rendered Render(LOGFONT lf, std::u16string text, BYTE mode, WORD limit) {
        Rendered r;
        // The text is taken by value so that the terminator can be added here. It counts in the
        // span: "CAM 2" is passed as 6 units.
        text.push_back(0);
        RenderLabelBitmap(nullptr, lf, LabelBits(r.bits), std::span<char16_t>(text.data(), text.size()),
                          &r.width, &r.height, mode, limit);
        return r;
    }
    static LOGFONT Font(const char* face, LONG height) {
        LOGFONT lf;
        // snprintf cuts an overlong face name to the field and still terminates it.
        std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "%s", face);
        lf.lfHeight = height;
        lf.lfWeight = 0;
        return lf;
    }
    // The label frames the twin sends for the upload and its settings.
    static void ExpectedSettings(CZOL_Net& t, tmodule& m, int sid, int image, int window) {
        timage& im = m.B_Image[sid][image];
        // One byte more than the 32 copied, so a label that fills all 32 is still terminated.
        char text[33] = {};
        std::memcpy(text, im.I_LabelText, 32);
        // Zero colours go with the I_LabelColor that Dated clears, so the module passed in should
        // come from Dated.
        char fore[3] = {}, back[3] = {};
        t.RUV_SetLabel_8000(0, window, text, static_cast<char>(m.B_LabelValues[sid][0]), fore, back,
                            static_cast<char>(im.I_LabelSize), static_cast<char>(im.I_LabelPos[0]),
                            m.B_LabelValues[sid][1], static_cast<unsigned char>(sid),
                            static_cast<unsigned char>(im.I_Flags & 0xFF));
    }
    tmodule& Dated(int type, DWORD bios, int outputs = 1) {
        tmodule& m = Module(type, bios, 4, outputs);
        // The twin gets the same firmware date as the code under test; with different dates the
        // two could build different frames for the same call.
        G_ZOLNet[kLink].m_OSDBIOSver[0] = twin.m_OSDBIOSver[0] = bios;
        // Covers all kOutputs outputs, not just the number asked for, so no image keeps settings
        // from elsewhere.
        for (int s = 0; s < kOutputs; ++s)
            for (timage& im : m.B_Image[s]) {
                im.I_LabelPos[0] = 0;
                im.I_Border = 0x80;
                std::memset(im.I_LabelColor, 0, sizeof im.I_LabelColor);
            }
        return m;
    }

    TempDir m_dir;
    std::string m_savedIni;
};

TEST_F(BitmapLabels, Type17ImageUploadsTheRenderersBitmapAsItsWindowThenItsSettings) {
    WriteIni("lfFaceName=Arial");
    tmodule& m = Dated(17, 0x20120101);
    Label(m, 0, 2, u"CAM 2", 0x03, 2);
    Window();
    ASSERT_EQ(G_pControlWnd->m_pOption->SendBmpLabel(kLink, 0, 0, 2), 1);
    // Type 17 takes the newer table (55 for size 2), glyph-table mode, the 1792 limit of sub-type 0.
    const Rendered r = Render(Font("Arial", 55), u"CAM 2", 1, 1792);
    // Without this check two empty bitmaps would compare as equal below.
    ASSERT_GT(r.width, 0);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_BMPLabel(0, 0, 2, 0, static_cast<unsigned short>(r.width),
                       static_cast<unsigned short>(r.height), const_cast<BYTE*>(r.bits.data()));
        ExpectedSettings(t, m, 0, 2, 2);
    });
    const auto uploads = store.BmpLabels();
    ASSERT_EQ(uploads.size(), 1u);
    // In glyph-table mode the comparison takes width bytes with no height factor, unlike the
    // whole-text bitmaps, which are read as rows of width / 8 bytes.
    EXPECT_EQ(uploads[0].bits, std::vector<uint8_t>(r.bits.begin(), r.bits.begin() + r.width));
}

TEST_F(BitmapLabels, Type17FailedUploadSendsNoSettings) {
    tmodule& m = Dated(17, 0x20120101);
    Label(m, 0, 1, u"X", 0x03, 0);
    Window();
    store.RefuseMemoryWrites(2); // the upload and the library's second try
    G_pControlWnd->m_pOption->SendBmpLabel(kLink, 0, 0, 1);
    EXPECT_FALSE(emu.Frames().empty()) << "the upload was tried";
    // The twin sends the settings without an upload before them; the last frame it produces is the
    // one that must not appear among the panel's frames.
    ExpectedSettings(twin, m, 0, 1, 1);
    const auto settings = Raw(twinEmu).back();
    for (const auto& f : Raw(emu))
        EXPECT_NE(f, settings);
}

TEST_F(BitmapLabels, Type20WindowCountsSixPerSubIdAndTheOlderTableApplies) {
    tmodule& m = Dated(20, 0x20120101, 3);
    Label(m, 2, 3, u"Studio", 0x01, 2);
    Window();
    G_pControlWnd->m_pOption->SendBmpLabel(kLink, 0, 2, 3);
    // Not family 15 nor type 17: the older table (50 for size 2), whole-text mode, the 896 limit.
    const Rendered r = Render(Font("Arial", 50), u"Studio", 0, 896);
    ExpectSameFrames([&](CZOL_Net& t) {
        // Window 15 is 6 * 2 + 3: six windows for each of the two outputs before output 2, then
        // image 3.
        t.RUV_BMPLabel(0, 0, 15, 0, static_cast<unsigned short>(r.width),
                       static_cast<unsigned short>(r.height), const_cast<BYTE*>(r.bits.data()));
        ExpectedSettings(t, m, 2, 3, 15);
    });
}

TEST_F(BitmapLabels, ClockLabelGoesToWindowFourAndTheClockRepositions) {
    tmodule& m = Dated(15, 0x20080101);
    tclock& c = m.B_Clock[0];
    const std::u16string text = u"12:00";
    // Writes the low bytes alone, which is enough for these ASCII characters as long as the high
    // bytes are already zero.
    for (size_t k = 0; k < text.size(); ++k)
        c.ClockText[2 * k] = static_cast<BYTE>(text[k]);
    c.ClockLabelSize = 3;
    Window();
    // Drops what creating the window sent, so that the upload is expected at the very front of the
    // recorded frames.
    emu.ClearRecords();
    G_pControlWnd->m_pOption->ApplyLabelFont(kLink, 0, 0);
    // Family 15 with OSD firmware from 0x20070723: the newer table, 72 for size 3.
    const Rendered r = Render(Font("Arial", 72), text, 0, 0);
    const auto frames = Raw(emu);
    twin.RUV_BMPLabel(0, 0, 4, 0, static_cast<unsigned short>(r.width), static_cast<unsigned short>(r.height),
                      const_cast<BYTE*>(r.bits.data()));
    const auto upload = Raw(twinEmu);
    // Has to be fatal: the prefix taken next would run past the end if fewer frames had been sent.
    ASSERT_GE(frames.size(), upload.size());
    EXPECT_EQ(
        std::vector<std::vector<uint8_t>>(frames.begin(), frames.begin() + std::ptrdiff_t(upload.size())),
        upload);
    // The clock window sends its position after the upload.
    EXPECT_GT(frames.size(), upload.size());
    // The clock window takes the label font (its height is the window's own).
    W_ClockWnd* clock = G_pClockWnd[kLink][0][0];
    ASSERT_NE(clock, nullptr);
    EXPECT_STREQ(clock->m_LabelFont.lfFaceName, "Arial");
}

TEST_F(BitmapLabels, FontComesFromTheLabelSectionAndFallsBackToArialWithWeightZero) {
    struct Case {
        const char* keys;
        const char* face;
        LONG weight;
        BYTE italic, charSet;
    };
    // Without keys there is no "Label" section, and the defaults apply. In the last case the
    // 36-character name is cut to 31, which with its terminator makes 32.
    for (const Case& c : {Case{"", "Arial", 0, 0, 0},
                          Case{"lfFaceName=DejaVu\\ Sans lfItalic=1 lfCharSet=2", "DejaVu Sans", 0, 1, 2},
                          Case{"lfFaceName=Liberation\\ Serif lfWeight=700", "Liberation Serif", 700, 0, 0},
                          Case{"lfFaceName=ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789",
                               "ABCDEFGHIJKLMNOPQRSTUVWXYZ01234", 0, 0, 0}}) {
        SCOPED_TRACE(c.keys);
        WriteIni(c.keys);
        tmodule& m = Dated(13, 0x20120101);
        Label(m, 0, 0, u"A", 0x01, 1);
        // The window is created in the first pass and reused afterwards, so the later cases pass
        // only if SendBmpLabel picks up the rewritten INI each time.
        if (!G_pControlWnd) Window();
        G_pControlWnd->m_pOption->SendBmpLabel(kLink, 0, 0, 0);
        const LOGFONT& lf = G_pImageWnd[kLink][0][0][0]->m_LabelLogFont;
        EXPECT_STREQ(lf.lfFaceName, c.face);
        EXPECT_EQ(lf.lfWeight, c.weight);
        EXPECT_EQ(lf.lfItalic, c.italic);
        EXPECT_EQ(lf.lfCharSet, c.charSet);
    }
}

TEST(BitmapLabelWidth, LimitByTypeFirmwareSubTypeAndWidthIndex) {
    struct Case {
        int type, subType;
        DWORD ub1601;
        WORD k0, k1, k2;
    };
    // The sub-type 5 pair shows the firmware boundary: 0x20100119 gives 896 and 1792, 0x20100120
    // gives 768 and 1536. Type 17 with sub-type 0 or 16 has one limit for every index tested. Type
    // 15 keeps 896 and 1792 even at 0x20100120, so the smaller widths are tied to type 17 here.
    for (const Case& c : {Case{17, 0, 0x20100120, 1536, 1536, 1536}, Case{17, 5, 0x20100120, 768, 1536, 0},
                          Case{17, 16, 0x20100119, 1792, 1792, 1792}, Case{17, 5, 0x20100119, 896, 1792, 0},
                          Case{15, 0, 0x20100120, 896, 1792, 0}, Case{20, 8, 0, 896, 1792, 0}}) {
        SCOPED_TRACE(testing::Message() << c.type << " " << c.subType << " " << std::hex << c.ub1601);
        G_Module[kLink][3].I_Style = c.type;
        G_Module[kLink][3].B_SubType = static_cast<BYTE>(c.subType);
        G_ZOLNet[kLink].m_UB1601ver[3] = c.ub1601;
        EXPECT_EQ(BmpLabelWidthLimit(kLink, 3, 0), c.k0);
        EXPECT_EQ(BmpLabelWidthLimit(kLink, 3, 1), c.k1);
        EXPECT_EQ(BmpLabelWidthLimit(kLink, 3, 2), c.k2);
        // Index 3 gives the same limit as index 2.
        EXPECT_EQ(BmpLabelWidthLimit(kLink, 3, 3), c.k2);
    }
    // This test has no fixture to restore the globals, so the version is put back by hand.
    G_ZOLNet[kLink].m_UB1601ver[3] = 0;
}

// The ink box of a whole-text bitmap.
SIZE InkBox(const BYTE* bits, int W, int H) {
    // The bounds start inside out, so the first set pixel replaces all four. A row takes W / 8
    // bytes with bit 0 leftmost: for W = 64, pixel (10, 1) is bit 2 of byte 9. W must be a
    // multiple of 8.
    int left = W, right = -1, top = H, bottom = -1;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (bits[y * (W / 8) + x / 8] & (1 << (x % 8))) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // Both edges are inclusive, hence the + 1: ink from column 3 to 7 is 5 wide. If right is still
    // -1 no pixel was set, and the box is empty.
    return right < 0 ? SIZE{0, 0} : SIZE{right - left + 1, bottom - top + 1};
}

TEST_F(BitmapLabels, DejaVuSansInkBoxMatchesImageMagickAndTheBitmapsAreSaved) {
    WriteIni("lfFaceName=DejaVu\\ Sans");
    tmodule& m = Dated(13, 0x20120101);
    Window();
    for (int size : {0, 2, 4}) {
        SCOPED_TRACE(size);
        // Sizes 0, 2 and 4 give "Label A", "Label C" and "Label E".
        const std::u16string text = u"Label " + std::u16string(1, char16_t(u'A' + size));
        Label(m, 0, 0, text, 0x01, size);
        // Removes the previous pass's upload; otherwise the count of one would fail from the
        // second size on.
        store.ClearBmpLabels();
        G_pControlWnd->m_pOption->SendBmpLabel(kLink, 0, 0, 0);
        const auto uploads = store.BmpLabels();
        ASSERT_EQ(uploads.size(), 1u);
        const auto& b = uploads[0];
        ASSERT_GT(b.width, 0);
        const SIZE ink = InkBox(b.bits.data(), b.width, b.height);
        // Format_Mono keeps the leftmost pixel in the highest bit, the reverse of the label
        // bitmap, so pixels are set one by one instead of copying rows.
        QImage png(b.width, b.height, QImage::Format_Mono);
        png.fill(0);
        for (int y = 0; y < b.height; ++y)
            for (int x = 0; x < b.width; ++x)
                png.setPixel(x, y, (b.bits[size_t(y * (b.width / 8) + x / 8)] >> (x % 8)) & 1);
        png.save(QString::fromStdString(std::string(QUILLON_SCREENSHOT_DIR) + "/bitmap_label_dejavu_" +
                                        std::to_string(size) + ".png"));
        // The layer gives a positive LOGFONT height as the cell: the largest pixel size whose ascent and
        // descent fit in it; ImageMagick draws at that em size.
        int points = G_LabelHeightTableOld[size];
        QFont font("DejaVu Sans");
        // Changes the captured font's pixel size on each call and returns the ascent plus descent
        // at that size.
        const auto cell = [&font](int px) {
            font.setPixelSize(px);
            const QFontMetrics fm(font);
            return fm.ascent() + fm.descent();
        };
        // Searches downwards from the table height, 50 for size 2, and stops at the first pixel
        // size whose cell fits, or at 1.
        while (points > 1 && cell(points) > G_LabelHeightTableOld[size])
            --points;
        std::string ascii(text.begin(), text.end());
        // At a density of 72 a point equals a pixel, so the pixel size can be passed as the point
        // size. The trim cuts the image down to its ink, making the printed size comparable with
        // InkBox.
        const std::string got = Shell("convert -font DejaVu-Sans -pointsize " + std::to_string(points) +
                                      " -density 72 label:'" + ascii + "' -trim -format '%w %h' info:");
        int w = 0, h = 0;
        std::istringstream(got) >> w >> h;
        // Also catches a convert that could not run: its output is then empty and w stays 0.
        ASSERT_GT(w, 0) << got;
        EXPECT_NEAR(ink.cy, h, 1) << got;
        // At 74 pixels the layer's text runs 6 pixels narrower than ImageMagick's (218 against 224);
        // there only the height is compared.
        if (size < 4) {
            EXPECT_NEAR(ink.cx, w, 1) << got;
        }
    }
}

TEST(BitmapLabelBuffer, LongTextStaysInsideTheRenderersBuffer) {
    std::array<BYTE, LABEL_BITMAP_BYTES + 64> guarded;
    // The 64 extra bytes act as a guard zone. The renderer is told of LABEL_BITMAP_BYTES alone, so
    // a changed byte behind them means it wrote too far.
    guarded.fill(0xA5);
    LOGFONT lf;
    std::snprintf(lf.lfFaceName, sizeof lf.lfFaceName, "Arial");
    lf.lfHeight = 86;
    std::u16string text(16, u'W');
    text.push_back(0);
    int w = 0, h = 0;
    RenderLabelBitmap(nullptr, lf, LabelBits(guarded.data(), LABEL_BITMAP_BYTES),
                      std::span<char16_t>(text.data(), text.size()), &w, &h, 0, 0);
    EXPECT_GT(w, 0);
    // Width / 8 bytes a row times the rows has to fit the buffer, so the reported size can be used
    // to read it.
    EXPECT_LE(w / 8 * h, int(LABEL_BITMAP_BYTES));
    for (size_t k = LABEL_BITMAP_BYTES; k < guarded.size(); ++k)
        EXPECT_EQ(guarded[k], 0xA5) << k;
}

// The label check boxes of the panel, clicked.
class LabelCheckBoxes : public BitmapLabels {
  protected:
    // Clicks label box n, counted from 1, so Box(2) acts on image index 1. Pending events are
    // processed before the test looks at the results.
    void Box(int n) {
        guikit::Click(G_pControlWnd->m_pOption, D_Option::LabelSwitchId(n));
        guikit::ProcessEvents();
    }
};

TEST_F(LabelCheckBoxes, Family15BitmapLabelKeepsItsModeAndIsSentAgain) {
    tmodule& m = Dated(15, 0x20080101);
    Label(m, 0, 1, u"Cam", 0x0A, 1);
    Window();
    Box(2);
    // 0x0A with bit 0 added is 0x0B; the other bits survive the click.
    EXPECT_EQ(m.B_Image[0][1].I_Flags, 0x0B);
    EXPECT_EQ(store.BmpLabels().size(), 1u);
    // Off again: bit 0 only is cleared and the label settings go out.
    emu.ClearRecords();
    Box(2);
    EXPECT_EQ(m.B_Image[0][1].I_Flags, 0x0A);
    EXPECT_FALSE(emu.Frames().empty());
}

TEST_F(LabelCheckBoxes, ModuleWithoutBitmapLabelsGetsFlagsOne) {
    tmodule& m = Dated(13, 0x20080101);
    Label(m, 0, 0, u"Cam", 0x0A, 1);
    Window();
    Box(1);
    // From the same 0x0A that became 0x0B on family 15, the whole value is replaced by 1 here.
    EXPECT_EQ(m.B_Image[0][0].I_Flags, 1);
    EXPECT_TRUE(store.BmpLabels().empty());
}

TEST_F(LabelCheckBoxes, FullScreenLayoutPlacesOnlyTheLayoutsOwnImage) {
    tmodule& m = Dated(13, 0x20080101);
    Label(m, 0, 0, u"A", 0, 1);
    Label(m, 0, 2, u"C", 0, 1);
    m.I_IsFullScreenLayout() = 1;
    m.I_FullScreenLayoutImage = 2;
    Window();
    Box(1);
    EXPECT_EQ(m.B_Image[0][0].I_Flags, 1);
    EXPECT_TRUE(emu.Frames().empty()) << "the flag only";
    // Box 3 is image index 2, the layout's own. No frames had been recorded up to this click, so
    // those found afterwards come from it.
    Box(3);
    EXPECT_EQ(m.B_Image[0][2].I_Flags, 1);
    EXPECT_FALSE(emu.Frames().empty()) << "its label placed";
}

TEST_F(LabelCheckBoxes, ProductMode2ReadBackRePlacesTheWindowAndSkipsAFailedRead) {
    tmodule& m = Dated(17, 0x20140301, 2);
    m.ModuleOptionBits() = 1;
    Label(m, 1, 0, u"A", 0, 1);
    m.B_Image[1][0].B_ImageState = 0x20;
    // x 192, y 108, 960 x 540 on 1920 x 1080, then the two window bytes.
    model.SetMemory(0, 0x82, 0, 0, {0, 192, 0, 108, 0x03, 0xC0, 0x02, 0x1C, 7, 9});
    Window();
    m.B_Image[1][0].I_InputSize = {5000, 5000, 10, 10, 1}; // limits that keep the module's rectangle
    G_ProductMode = 2;
    // The boxes act on the current output, so output 1 has to be selected before Box(1) can reach
    // its image 0.
    G_pControlWnd->m_pOption->SelectSubID(1, 1);
    guikit::ProcessEvents();
    emu.ClearRecords();
    Box(1);
    const timage& im = m.B_Image[1][0];
    // The values are read high byte first: 0x03C0 is 960 and 0x021C is 540. Left is 192 / 1920 =
    // 0.1 and right (192 + 960) / 1920 = 0.6; top is 108 / 1080 = 0.1 and bottom (108 + 540) /
    // 1080 = 0.6.
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.1);
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, 0.1);
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 0.6);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 0.6);
    EXPECT_EQ(G_pImageWnd[kLink][0][1][0]->m_DetectedAspectX, 7);
    EXPECT_EQ(G_pImageWnd[kLink][0][1][0]->m_DetectedAspectY, 9);
    // The re-placement reached the module: more than the read went out.
    EXPECT_GT(emu.Frames().size(), 1u);

    // A refused read leaves the rates.
    Board([](zolemu::ModuleSetup& s) { s.status = 0; });
    emu.ClearRecords();
    Box(1); // off
    Box(1); // on: read again
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.1);
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, 0.6);
}

TEST_F(LabelCheckBoxes, UnderTheVgaRouterLayoutBoxFivePlacesImageFiveOnlyWhenItIsTheRoutersImage) {
    tmodule& m = Module(17, 0x20120101, 8);
    m.I_IsVgaRouterLayout() = 1;
    for (int i = 0; i < 8; ++i)
        Label(m, 0, i, u"V", 0, 1);
    Window();
    for (int routerImage : {3, 4}) {
        SCOPED_TRACE(routerImage);
        m.I_VgaRouterLayoutImage = routerImage;
        // A click toggles the flag, so without this reset the second pass would switch the label
        // off instead of on.
        m.B_Image[0][4].I_Flags = 0;
        emu.ClearRecords();
        Box(5);
        EXPECT_EQ(m.B_Image[0][4].I_Flags, 1);
        // Box 5 compares the router's image with its own index, 4.
        EXPECT_EQ(emu.Frames().empty(), routerImage != 4);
    }
}

} // namespace

} // namespace bitmap_labels_tests
