// The renderer on the layer's memory context with the pinned label font, checked against
// ImageMagick (XBM, PBM) and Pillow (FreeType extents, an independent bit packer).
#include <gtest/gtest.h>

#include <QDir>
#include <QFontInfo>
#include <QImage>
#include <QRawFont>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

#include "common/temp_dir.h"
#include "osd/label_render.h"
#include "platform/wnd.h"

namespace rendered_label_tests {

namespace {

// Renders label text through RenderLabelBitmap and compares the packed bytes with the results of
// independent tools run as child processes. Surface forwards to the layer's memory-context surface
// and keeps a picture after each Draw, so the pixels the renderer worked from can be handed to
// convert or to a Python script. One suite checks the whole-text bitmap of mode 0, another the
// glyph records of mode 1, and a third compares measured and inked extents with FreeType's. Shell
// runs the tools and turns a failed command into text that no comparison expects.
const char* kLiberationSans = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

LOGFONT LabelFont(LONG height, bool italic = false, LONG weight = FW_NORMAL) {
    LOGFONT lf;
    std::strcpy(lf.lfFaceName, "Arial");
    lf.lfHeight = height;
    lf.lfWeight = weight;
    lf.lfItalic = italic ? 1 : 0;
    // Without antialiasing a pixel is either ink or background, which one bit per pixel can hold
    // exactly.
    lf.lfQuality = NONANTIALIASED_QUALITY;
    return lf;
}

// The product's surface, kept after rendering; every drawing is kept as a picture.
struct Surface : LabelSurface {
    // dcSurface is bound to dc before the context exists, so nothing may be measured or drawn
    // until the body has created dc and selected the bitmap and font into it.
    explicit Surface(const LOGFONT& lf) : dcSurface(dc) {
        font.CreateFontIndirect(&lf);
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, LABEL_SURFACE_WIDTH, LABEL_SURFACE_HEIGHT);
        dc.SelectObject(&bitmap);
        dc.SelectObject(&font);
        // White on opaque black makes ink the only non-zero pixels; the extents test counts ink
        // with a plain comparison against 0.
        dc.SetBkMode(OPAQUE);
        dc.SetBkColor(RGB(0, 0, 0));
        dc.SetTextColor(RGB(255, 255, 255));
    }
    SIZE Measure(std::u16string_view text) override { return dcSurface.Measure(text); }
    void Clear() override { dcSurface.Clear(); }
    void Draw(int x, std::u16string_view text) override {
        dcSurface.Draw(x, text);
        // copy() is a deep copy, so a later Clear or Draw leaves the stored picture alone. In mode
        // 1 the renderer draws once per character, which makes drawings[k] the picture of glyph k.
        drawings.push_back(bitmap.Image().copy());
    }
    COLORREF Pixel(int x, int y) override { return dcSurface.Pixel(x, y); }

    CFont font;
    CDC dc;
    CBitmap bitmap;
    DcLabelSurface dcSurface;
    std::vector<QImage> drawings;
};

// Returns what the command wrote to standard output. A non-zero exit status replaces it with a
// "failed: " text, so the caller's comparison fails and prints the command.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        // pclose waits for the child to end, so the files a command writes are complete once Shell
        // returns.
        if (pclose(p) != 0) out = "failed: " + command;
    }
    return out;
}

std::string ScriptPath(const char* name) {
    return std::string(QUILLON_SOURCE_DIR) + "/tests/osd/" + name;
}

// A file that cannot be opened reads as an empty string, which the callers' size and header checks
// then reject.
std::string ReadFile(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// The mode-0 bits as a picture, each pixel a block of `scale`.
void SaveBitmapView(const std::array<BYTE, LABEL_BITMAP_BYTES>& bits, int w, int h, const std::string& name,
                    int scale = 4) {
    QImage view(w * scale, h * scale, QImage::Format_RGB32);
    view.fill(Qt::black);
    // Rows are w / 8 bytes apart and the lowest bit is the leftmost pixel. With w = 32, pixel x =
    // 10, y = 1 is bit 2 of byte 1 * 4 + 1 = 5.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (bits[std::size_t(y * (w / 8) + x / 8)] >> (x % 8) & 1)
                for (int i = 0; i < scale * scale; ++i)
                    view.setPixel(x * scale + i % scale, y * scale + i / scale, 0xFFFFFFFF);
    // QImage::save does not create directories, so the path has to exist first.
    QDir().mkpath(QUILLON_SCREENSHOT_DIR);
    view.save(QString::fromStdString(std::string(QUILLON_SCREENSHOT_DIR) + "/" + name + ".png"));
}

// Counts the terminating zero as part of the string's size, so that a callee given the string as a
// range sees it, as it does with a char16_t array literal.
std::u16string Terminated(std::u16string s) {
    s.push_back(u'\0');
    return s;
}

struct LabelCase {
    // Serves as the test name and as part of the picture file names, so it must be unique in its
    // suite and use only characters gtest accepts.
    const char* name;
    const char16_t* text;
    // A positive height asks for the height of the whole character cell, not of the letters alone.
    LONG height;
    // Read by the whole-text suite only; the glyph suite passes false whatever stands here.
    bool italic;
    LONG weight;
};

class WholeTextAgainstImageMagick : public ::testing::TestWithParam<LabelCase> {};

TEST_P(WholeTextAgainstImageMagick, XbmAndPbmHoldTheSameBits) {
    const LabelCase& c = GetParam();
    Surface surface(LabelFont(c.height, c.italic, c.weight));
    // Zeroed so that the check of the bytes behind the bitmap can show that the renderer left
    // nothing there.
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int w = 0, h = 0;
    std::u16string text = Terminated(c.text);
    RenderLabelBitmap(surface, c.italic, bits, text, &w, &h, 0, 0);
    ASSERT_GT(w, 0);
    // Rows of whole 32-bit groups need no padding in XBM or PBM, which both pad to bytes, so the
    // files can be compared byte for byte.
    ASSERT_EQ(w % 32, 0);
    ASSERT_LE(w / 8 * h, int(LABEL_BITMAP_BYTES));
    SaveBitmapView(bits, w, h, std::string("label_mode0_") + c.name);

    TempDir dir;
    const QImage cut = surface.drawings.back().copy(0, 0, w, h); // beyond the surface: black
    ASSERT_TRUE(cut.save(QString::fromStdString(dir.file("label.png"))));
    // Both formats write black as a 1 bit, while the label's ink is white; -negate turns the ink
    // black. convert prints nothing when it succeeds, hence the empty string.
    ASSERT_EQ(Shell("/usr/bin/convert " + dir.file("label.png") + " -negate " + dir.file("label.xbm")), "");
    // XBM: the leftmost pixel in the least significant bit, rows padded to bytes.
    std::vector<BYTE> xbm;
    std::istringstream in(ReadFile(dir.file("label.xbm")));
    // Only the data bytes start with "0x"; the #define lines and the array declaration are passed
    // over. stoul stops at the comma that clings to a token.
    for (std::string token; in >> token;)
        if (token.rfind("0x", 0) == 0) xbm.push_back(BYTE(std::stoul(token, nullptr, 16)));
    const std::size_t bytes = std::size_t(w / 8 * h);
    ASSERT_EQ(xbm.size(), bytes);
    EXPECT_TRUE(std::equal(xbm.begin(), xbm.end(), bits.begin()));
    EXPECT_TRUE(std::all_of(bits.begin() + std::ptrdiff_t(bytes), bits.end(), [](BYTE b) { return b == 0; }));

    // PBM: the most significant bit first.
    ASSERT_EQ(Shell("/usr/bin/convert " + dir.file("label.png") + " -negate pbm:" + dir.file("label.pbm")),
              "");
    const std::string pbm = ReadFile(dir.file("label.pbm"));
    // A raw PBM is this text header followed directly by the packed rows, so the file's length
    // must be the header plus w / 8 * h bytes.
    const std::string header = "P4\n" + std::to_string(w) + " " + std::to_string(h) + "\n";
    ASSERT_EQ(pbm.substr(0, header.size()), header);
    ASSERT_EQ(pbm.size(), header.size() + bytes);
    for (std::size_t i = 0; i < bytes; ++i) {
        // The PBM byte is mirrored to the label's bit order: bit k moves to bit 7 - k, so 0x60
        // becomes 0x06.
        BYTE b = BYTE(pbm[header.size() + i]), reversed = 0;
        for (int k = 0; k < 8; ++k)
            reversed |= BYTE((b >> k & 1) << (7 - k));
        ASSERT_EQ(reversed, bits[i]) << "byte " << i;
    }
    // Two blank pictures would also agree, so some ink is required.
    EXPECT_TRUE(
        std::any_of(bits.begin(), bits.begin() + std::ptrdiff_t(bytes), [](BYTE b) { return b != 0; }));
}

INSTANTIATE_TEST_SUITE_P(
    Labels, WholeTextAgainstImageMagick,
    ::testing::Values(LabelCase{"Camera24", u"Camera 1", 24, false, FW_NORMAL},
                      LabelCase{"Clock36Bold", u"12:34:56", 36, false, FW_BOLD},
                      LabelCase{"Italic55", u"Lobby f", 55, true, FW_NORMAL},
                      LabelCase{"Unicode24", u"Gr\u00fc\u00dfe \u00c5", 24, false, FW_NORMAL},
                      LabelCase{"LongCut86", u"Main entrance camera", 86, false, FW_NORMAL}),
    [](const auto& c) { return std::string(c.param.name); });

TEST(WholeTextOnTheSurface, TheStripBeyondTheSurfaceIsBlank) {
    Surface surface(LabelFont(24));
    std::u16string text;
    const std::u16string cycle = u"Quillon label ";
    // Adds one character at a time, going back to the start of the 14-character cycle at i = 14,
    // and stops at the first width of 593 or more. The limit of 200 ends the loop if the width
    // does not grow.
    for (std::size_t i = 0; surface.Measure(text).cx < 593 && i < 200; ++i)
        text.push_back(cycle[i % cycle.size()]);
    const SIZE size = surface.Measure(text);
    ASSERT_GE(size.cx, 593);
    // The last character may overshoot 593 by part of its advance; the test expects a bitmap width
    // of 640 up to a measured 624.
    ASSERT_LE(size.cx, 624);
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int w = 0, h = 0;
    std::u16string t = Terminated(text);
    RenderLabelBitmap(surface, false, bits, t, &w, &h, 0, 0);
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, size.cy);
    EXPECT_EQ(surface.dc.GetPixel(640, 0), CDC::CLR_INVALID); // what a plain reader would count as ink
    SaveBitmapView(bits, w, h, "label_mode0_full_width", 2);
}

class GlyphTableAgainstPillow : public ::testing::TestWithParam<LabelCase> {};

TEST_P(GlyphTableAgainstPillow, RecordsMatchAnIndependentPacker) {
    const LabelCase& c = GetParam();
    Surface surface(LabelFont(c.height, false, c.weight));
    std::array<BYTE, LABEL_BITMAP_BYTES> bits{};
    int size = 0, h = 0;
    std::u16string text = Terminated(c.text);
    // Mode 1 fills bits with a table instead of a picture: the cell height in byte 0, the
    // character count in byte 2, then one two-byte offset per character from byte 3 on.
    RenderLabelBitmap(surface, false, bits, text, &size, &h, 1, 0);
    const std::u16string_view units(c.text);
    // The count leaves out the terminating zero that text carries.
    ASSERT_EQ(bits[2], units.size());
    ASSERT_EQ(surface.drawings.size(), units.size());
    TempDir dir;
    for (std::size_t k = 0; k < units.size(); ++k) {
        const SIZE cell = surface.Measure(units.substr(k, 1));
        EXPECT_EQ(bits[0], cell.cy);
        const QImage glyph = surface.drawings[k].copy(0, 0, cell.cx, cell.cy);
        const std::string png = dir.file("glyph" + std::to_string(k) + ".png");
        ASSERT_TRUE(glyph.save(QString::fromStdString(png)));
        // The enlarged picture is for viewing only; the script packs the unscaled one.
        glyph.scaled(glyph.size() * 6)
            .save(QString::fromStdString(std::string(QUILLON_SCREENSHOT_DIR) + "/label_glyph_" + c.name +
                                         "_" + std::to_string(k) + ".png"));
        // The offset is stored low byte first and counts from the start of bits. Glyph 2 has its
        // offset in bytes 7 and 8; 0x0D and 0x01 there mean 13 + 256 = 269.
        const int at = bits[3 + 2 * k] | bits[4 + 2 * k] << 8;
        // A record starts with the glyph's width, then a byte whose two nibbles count the cell
        // rows left out. The remaining rows are packed without padding between them, and only the
        // total is rounded up to bytes. Width 13 in a cell of 24 with 0x35 leaves 24 - 5 - 3 = 16
        // rows, 208 bits, 26 bytes.
        const int blockBytes = (bits[std::size_t(at)] * (cell.cy - (bits[std::size_t(at + 1)] & 15) -
                                                         (bits[std::size_t(at + 1)] >> 4)) +
                                7) /
                               8;
        std::string ours;
        char hex[3];
        // Three header bytes come before the packed block; the script is expected to print all of
        // them as one line of hex.
        for (int i = 0; i < 3 + blockBytes; ++i) {
            std::snprintf(hex, sizeof hex, "%02x", bits[std::size_t(at + i)]);
            ours += hex;
        }
        EXPECT_EQ(Shell("/usr/bin/python3 " + ScriptPath("pack_glyph.py") + " " + png), ours + "\n")
            << "glyph " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Labels, GlyphTableAgainstPillow,
                         ::testing::Values(LabelCase{"Mixed24", u"Ag 5,", 24, false, FW_NORMAL},
                                           LabelCase{"Tall72", u"Wj\u00e9", 72, false, FW_BOLD},
                                           LabelCase{"Digits36", u"0123", 36, false, FW_NORMAL}),
                         [](const auto& c) { return std::string(c.param.name); });

TEST(GlyphTableOnTheSurface, ItalicGlyphsGetTheirInkWidth) {
    Surface upright(LabelFont(36)), italic(LabelFont(36, true));
    std::array<BYTE, LABEL_BITMAP_BYTES> a{}, b{};
    int size = 0, h = 0;
    std::u16string t1 = Terminated(u"fW"), t2 = t1;
    RenderLabelBitmap(upright, false, a, t1, &size, &h, 1, 0);
    RenderLabelBitmap(italic, true, b, t2, &size, &h, 1, 0);
    // The italic f leans past its advance; its cell is two columns past its last ink.
    const int at = b[3] | b[4] << 8;
    EXPECT_EQ(b[std::size_t(at + 2)] >> 4, 1);
    // Both sides read the first record's width byte, the upright f being the measure for the
    // italic one.
    EXPECT_GT(b[std::size_t(at)], a[std::size_t(a[3] | a[4] << 8)]);
}

// FreeType's extents of the pinned face (Pillow) at a pixel size.
struct FreeTypeExtents {
    int length = 0, ascent = 0, descent = 0, left = 0, top = 0, right = 0, bottom = 0;
};

FreeTypeExtents FreeTypeOf(const std::string& pixelSize, const std::string& text) {
    // The single quotes keep a text with spaces one argument for the shell, so the text itself
    // must not contain such a quote.
    std::istringstream ft(Shell("/usr/bin/python3 " + ScriptPath("font_extents.py") + " " + kLiberationSans +
                                " " + pixelSize + " '" + text + "'"));
    FreeTypeExtents e;
    ft >> e.length >> e.ascent >> e.descent >> e.left >> e.top >> e.right >> e.bottom;
    // A "failed: " text from Shell does not parse as a number, so a broken script run is reported
    // here.
    EXPECT_TRUE(ft) << pixelSize;
    return e;
}

// Extents of the pinned face against FreeType at the pixel size our font conversion derives.
class FontExtents : public ::testing::TestWithParam<LONG> {};

TEST_P(FontExtents, AgreeWithFreeType) {
    const LONG cellHeight = GetParam();
    Surface surface(LabelFont(cellHeight));
    // The cell font's fractional size where no whole size gives the cell.
    const QRawFont* cellFont = surface.font.GetCellFont();
    const std::u16string text = u"Quillon-G 0123";
    const SIZE ours = surface.Measure(text);
    surface.Clear();
    surface.Draw(0, text);
    int inkLeft = -1, inkRight = -1, inkTop = -1, inkBottom = -1;
    // Rows are scanned from the top, so the first inked row is the top and the last one seen the
    // bottom; left and right need a minimum and a maximum over all rows.
    for (int y = 0; y < LABEL_SURFACE_HEIGHT; ++y)
        for (int x = 0; x < LABEL_SURFACE_WIDTH; ++x)
            if (surface.Pixel(x, y) != 0) {
                if (inkTop < 0) inkTop = y;
                inkBottom = y;
                if (inkLeft < 0 || x < inkLeft) inkLeft = x;
                inkRight = std::max(inkRight, x);
            }
    EXPECT_EQ(ours.cy, cellHeight);
    if (!cellFont) {
        const FreeTypeExtents ft =
            FreeTypeOf(std::to_string(QFontInfo(surface.font.GetQFont()).pixelSize()), "Quillon-G 0123");
        EXPECT_NEAR(ours.cx, ft.length, 1);
        EXPECT_NEAR(inkLeft, ft.left, 1);
        // inkRight is the last inked column, FreeType's right edge the one after it: ink in
        // columns 2 to 9 has its edge at 10.
        EXPECT_NEAR(inkRight + 1, ft.right, 1);
        EXPECT_NEAR(inkBottom + 1 - inkTop, ft.bottom - ft.top, 1);
        // FreeType rounds the ascent and descent up, Qt to the nearest pixel: each within 1.
        EXPECT_NEAR(ours.cy, ft.ascent + ft.descent, 2);
        return;
    }
    // A fractional size: advance and cell against FreeType's unhinted metrics scaled from the
    // face's units; the ink of hinted outlines lies between that of the two whole sizes around it.
    const double size = cellFont->pixelSize();
    const FreeTypeExtents ft = FreeTypeOf(std::to_string(size), "Quillon-G 0123");
    // int() drops the fraction, so a size of 48.3 is bracketed by 48 and 49.
    const FreeTypeExtents below = FreeTypeOf(std::to_string(int(size)), "Quillon-G 0123");
    const FreeTypeExtents above = FreeTypeOf(std::to_string(int(size) + 1), "Quillon-G 0123");
    EXPECT_NEAR(ours.cx, ft.length, 1);
    EXPECT_EQ(ours.cy, ft.ascent + ft.descent);
    EXPECT_NEAR(inkLeft, ft.left, 1);
    EXPECT_GE(inkRight + 1, below.right - 1);
    EXPECT_LE(inkRight + 1, above.right + 1);
    EXPECT_GE(inkBottom + 1 - inkTop, below.bottom - below.top - 1);
    EXPECT_LE(inkBottom + 1 - inkTop, above.bottom - above.top + 1);
    EXPECT_LT(inkBottom, cellHeight);
}

INSTANTIATE_TEST_SUITE_P(LabelHeights, FontExtents, ::testing::Values(24, 36, 55, 72, 86),
                         [](const auto& c) { return "Cell" + std::to_string(c.param); });

TEST(RendererSetUp, TheWindowsClientContextIsOnlyTheReference) {
    CWnd window;
    ASSERT_TRUE(window.Create("labels", WS_POPUP | WS_VISIBLE, {0, 0, 200, 100}, nullptr));
    std::array<BYTE, LABEL_BITMAP_BYTES> withWindow{}, without{};
    int w1 = 0, h1 = 0, w2 = 0, h2 = 0;
    // Each call gets its own writable copy, so nothing the first does to its text can reach the
    // second.
    char16_t text1[] = u"Camera 1", text2[] = u"Camera 1";
    RenderLabelBitmap(&window, LabelFont(24), withWindow, text1, &w1, &h1, 0, 0);
    RenderLabelBitmap(nullptr, LabelFont(24), without, text2, &w2, &h2, 0, 0);
    EXPECT_EQ(w1, w2);
    EXPECT_EQ(h1, h2);
    EXPECT_EQ(withWindow, without);
    EXPECT_TRUE(std::any_of(without.begin(), without.end(), [](BYTE b) { return b != 0; }));
    window.DestroyWindow();
}

} // namespace

} // namespace rendered_label_tests
