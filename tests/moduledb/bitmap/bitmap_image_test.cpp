// BMP reading and writing against files and decodings of ImageMagick and Pillow.
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

#include "bitmap_test_support.h"
#include "common/temp_dir.h"
#include "moduledb/bitmap/bitmap_image.h"

namespace bitmap_image_tests {

using namespace bmptest;

namespace {

// Packs each (value, byte count) pair with its lowest byte first, as BMP files store numbers:
// {0x4D42, 2} gives 42 4D, the letters "BM". A count may be at most 4, because shifting a 32-bit
// value by 32 or more is undefined.
std::vector<unsigned char> Le(std::initializer_list<std::pair<unsigned, int>> fields) {
    std::vector<unsigned char> out;
    for (auto [value, size] : fields)
        for (int i = 0; i < size; ++i)
            out.push_back(static_cast<unsigned char>(value >> (8 * i)));
    return out;
}

// A 40-byte information header.
std::vector<unsigned char> InfoHeader(int width, int height, int bits, unsigned compression,
                                      unsigned colors = 0) {
    // The field sizes add up to 40, the number stored in the first field. A negative height goes
    // through the cast as two's complement, so -16385 is written as FF BF FF FF. `colors` is the
    // count of palette entries used, where 0 stands for the full table of the depth.
    return Le({{40, 4},
               {static_cast<unsigned>(width), 4},
               {static_cast<unsigned>(height), 4},
               {1, 2},
               {static_cast<unsigned>(bits), 2},
               {compression, 4},
               {0, 4},
               {0, 4},
               {0, 4},
               {colors, 4},
               {0, 4}});
}

// Puts the 14-byte file header before a DIB. `offBits` counts from the start of the file, so it
// includes these 14 bytes: 54 when the pixels follow a 40-byte header directly, 14 + 40 + 1024
// after a full 256-colour table.
std::vector<unsigned char> WithFileHeader(const std::vector<unsigned char>& dib, unsigned offBits) {
    std::vector<unsigned char> out =
        Le({{0x4D42, 2}, {static_cast<unsigned>(dib.size() + 14), 4}, {0, 4}, {offBits, 4}});
    out.insert(out.end(), dib.begin(), dib.end());
    return out;
}

// Reads straight from the vector's memory. The const_cast is there because fmemopen takes a
// non-const pointer; mode "rb" does not write through it. The stream is closed before returning,
// so it does not outlive the bytes.
bool LoadBytes(CBmpImage& image, const std::vector<unsigned char>& bytes) {
    std::FILE* f = fmemopen(const_cast<unsigned char*>(bytes.data()), bytes.size(), "rb");
    if (!f) return false;
    const bool ok = image.ReadStream(f, 0);
    std::fclose(f);
    return ok;
}

// The reference files are made once by a script and shared by the tests of this suite, which only
// read them.
class BmpToolFiles : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        // Leaves `s_dir` null and `s_ready` false when the tools are missing. SetUp then turns
        // that into a failure of each test.
        if (!ToolsPresent()) return;
        s_dir = new TempDir;
        bool ok = false;
        RunCommand(std::string(kPython) + " " + ScriptPath("bmp_reference.py") + " " + s_dir->path(), &ok);
        s_ready = ok;
    }
    static void TearDownTestSuite() {
        delete s_dir;
        s_dir = nullptr;
    }
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the bodies can use `s_dir`
        // without checking it for null.
        ASSERT_TRUE(ToolsPresent()) << kToolsMissing;
        ASSERT_TRUE(s_ready) << "reference files not made";
    }
    static TempDir* s_dir;
    static bool s_ready;
};
TempDir* BmpToolFiles::s_dir = nullptr;
bool BmpToolFiles::s_ready = false;

// Each manifest line holds a file name, width, height, comparison mode and the expected pixels in
// hex. The mode tells how many top bits of a channel can be compared.
TEST_F(BmpToolFiles, EveryVariantDecodesAsTheToolsDecodeIt) {
    std::ifstream manifest(s_dir->file("manifest.txt"));
    std::string line;
    int files = 0;
    while (std::getline(manifest, line)) {
        std::istringstream in(line);
        std::string name, compare, hex;
        int width = 0, height = 0;
        in >> name >> width >> height >> compare >> hex;
        SCOPED_TRACE(name);
        CBmpImage image;
        ASSERT_TRUE(image.Load(s_dir->file(name), 0)) << image.GetLastError();
        EXPECT_EQ(image.GetWidth(), width);
        EXPECT_EQ(image.GetHeight(), height);
        std::vector<unsigned char> expected = FromHex(hex);
        std::vector<unsigned char> got = TopDownRgb(image);
        // ImageMagick widens 5- and 6-bit channels by repeating their top bits; ours are shifted up.
        for (size_t i = 0; i < expected.size(); ++i) {
            // Full 5-bit intensity 31 is 0xFF when the top bits are repeated but 31 << 3 = 0xF8
            // when shifted, and the mask brings both to 0xF8. In "top565" every third byte
            // starting at index 1 is green, which has 6 bits and so keeps 0xFC.
            if (compare == "top5") expected[i] &= 0xF8;
            if (compare == "top565") expected[i] &= (i % 3 == 1) ? 0xFC : 0xF8;
        }
        EXPECT_EQ(Hex(got), Hex(expected));
        ++files;
    }
    // Without this count a missing or empty manifest would pass, since the loop would not run at
    // all.
    EXPECT_EQ(files, 16);
}

// Indexed files keep their depth, also when run-length coded, while the 16-bit and 32-bit ones are
// held as 24 bits.
TEST_F(BmpToolFiles, DepthsOfTheToolFilesAreKept) {
    const struct {
        const char* name;
        int bits;
    } cases[] = {{"im_1.bmp", 1}, {"im_4.bmp", 4},    {"im_8.bmp", 8},   {"im_core8.bmp", 8},
                 {"rle4.bmp", 4}, {"im_555.bmp", 24}, {"im_32.bmp", 24}, {"im_24.bmp", 24}};
    for (const auto& c : cases) {
        CBmpImage image(s_dir->file(c.name), 0);
        ASSERT_TRUE(image.IsValid()) << c.name;
        EXPECT_EQ(image.GetBitCount(), c.bits) << c.name;
    }
}

// Writes an image, then asks both tools what they see.
void ExpectToolsSee(const TempDir& dir, CBmpImage& image, const std::string& name, const std::string& mode) {
    const std::string path = dir.file(name);
    ASSERT_TRUE(image.Save(path, 0));
    bool ok = false;
    const std::string out =
        RunCommand(std::string(kPython) + " " + ScriptPath("bmp_describe.py") + " " + path, &ok);
    // A fatal assertion leaves only this helper, not the test that called it, so the caller goes
    // on with its next image.
    ASSERT_TRUE(ok) << out;
    std::istringstream in(out);
    std::string tag, pilMode, pilPalette, pilRgb, mTag, mPalette, mRgb;
    int pw, ph, mw, mh, depth;
    in >> tag >> pilMode >> pw >> ph >> pilPalette >> pilRgb >> mTag >> mw >> mh >> depth >> mPalette >> mRgb;
    // The expected pixels are read back from the image in memory, so this checks that saving
    // agrees with the reader's own view, whatever formula filled the image.
    const std::string rgb = Hex(TopDownRgb(image));
    EXPECT_EQ(pilMode, mode);
    EXPECT_EQ(pw, image.GetWidth());
    EXPECT_EQ(ph, image.GetHeight());
    EXPECT_EQ(pilRgb, rgb);
    EXPECT_EQ(mw, image.GetWidth());
    EXPECT_EQ(mh, image.GetHeight());
    EXPECT_EQ(mRgb, rgb);
    if (image.GetBitCount() <= 8) {
        std::vector<unsigned char> table;
        for (int i = 0; i < (1 << image.GetBitCount()); ++i) {
            // PaletteColor has red in bits 16 to 23 and blue in the lowest byte. The bytes are
            // taken out in R, G, B order to match the order the script prints.
            const DWORD c = image.PaletteColor(i);
            table.push_back(static_cast<unsigned char>(c >> 16));
            table.push_back(static_cast<unsigned char>(c >> 8));
            table.push_back(static_cast<unsigned char>(c));
        }
        const std::string palette = Hex(table);
        if (mode == "P") {
            EXPECT_EQ(pilPalette, palette);
        }
        EXPECT_EQ(mPalette, palette);
    }
}

TEST(BmpWriter, FilesWeWriteOpenInPillowAndImageMagickWithTheSamePaletteAndPixels) {
    ASSERT_TRUE(ToolsPresent()) << kToolsMissing;
    TempDir dir;
    // 8 bits: a palette of our own, every index used.
    CBmpImage p8;
    // The widths in this test all need row padding: 19 bytes are padded to 20 here, 13 pixels of 4
    // bits take 7 bytes padded to 8, 21 pixels of 1 bit take 3 padded to 4, and 11 pixels of 24
    // bits take 33 padded to 36. A wrong stride would shear the picture in the tools.
    ASSERT_TRUE(p8.Allocate(19, 7, 8));
    for (int i = 0; i < 256; ++i)
        p8.SetPaletteEntry(i, static_cast<BYTE>(i), static_cast<BYTE>(255 - i), static_cast<BYTE>(i * 7));
    for (int y = 0; y < 7; ++y)
        for (int x = 0; x < 19; ++x)
            p8.WriteIndex(x, y, (x * 13 + y * 37) % 256);
    ExpectToolsSee(dir, p8, "ours8.bmp", "P");

    CBmpImage p4;
    ASSERT_TRUE(p4.Allocate(13, 5, 4));
    p4.SetStandardPalette();
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 13; ++x)
            p4.WriteIndex(x, y, (x + 3 * y) % 16);
    ExpectToolsSee(dir, p4, "ours4.bmp", "P");

    CBmpImage p1;
    ASSERT_TRUE(p1.Allocate(21, 4, 1));
    // Neither colour is black or white, so a palette that was lost or replaced by a default one
    // would show up in the pixels.
    p1.SetPaletteEntry(0, 0x10, 0x20, 0x30);
    p1.SetPaletteEntry(1, 0xF0, 0xE0, 0xD0);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 21; ++x)
            p1.WriteIndex(x, y, (x ^ y) & 1);
    ExpectToolsSee(dir, p1, "ours1.bmp", "P");

    CBmpImage t24;
    ASSERT_TRUE(t24.Allocate(11, 6, 24));
    // The sum can exceed 24 bits: x 10, y 5 gives 0x01191E22. That does no harm to the comparison,
    // which uses the pixels the image holds.
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 11; ++x)
            t24.WriteColor(x, y, static_cast<DWORD>(x * 0x171717 + y * 0x0A0B0C));
    ExpectToolsSee(dir, t24, "ours24.bmp", "RGB");
}

TEST(BmpReader, AFileWithoutFileHeaderLoadsAsAHeaderlessDib) {
    // With no "BM" in front, the data starts at the information header. Each row is two B, G, R
    // pixels and two bytes of padding.
    std::vector<unsigned char> dib = InfoHeader(2, 2, 24, 0);
    const unsigned char rows[] = {1, 2, 3, 4, 5, 6, 0, 0, 7, 8, 9, 10, 11, 12, 0, 0};
    dib.insert(dib.end(), rows, rows + sizeof rows);
    CBmpImage image;
    ASSERT_TRUE(LoadBytes(image, dib)) << image.GetLastError();
    // Row 0 is the first row stored, which is the bottom one for a positive height, and the first
    // byte of a pixel is blue: 1, 2, 3 reads as 0x030201.
    EXPECT_EQ(image.ReadColor(0, 0), 0x030201u);
    EXPECT_EQ(image.ReadColor(1, 1), 0x0C0B0Au);
}

TEST(BmpReader, SixteenBitWhiteBecomesF8F8F8) {
    std::vector<unsigned char> dib = InfoHeader(1, 1, 16, 0);
    // The pixel is 0x7FFF, all three 5-bit channels at 31, and 31 << 3 = 0xF8. Two bytes of
    // padding complete the row.
    dib.insert(dib.end(), {0xFF, 0x7F, 0, 0});
    CBmpImage image;
    ASSERT_TRUE(LoadBytes(image, WithFileHeader(dib, 54)));
    EXPECT_EQ(image.GetBitCount(), 24);
    EXPECT_EQ(image.ReadColor(0, 0), 0xF8F8F8u);
}

TEST(BmpReader, SixteenBitFieldsFollowTheirMasks) {
    const struct {
        unsigned r, g, b;
        DWORD white;
    } cases[] = {{0xF800, 0x7E0, 0x1F, 0xF8FCF8},
                 {0x7C00, 0x3E0, 0x1F, 0xF8F8F8},
                 {0xF00, 0xF0, 0xF, 0xF0F0F0},
                 // Unusable masks (overlapping, empty, split) give the 5-5-5 layout.
                 {0xFC00, 0x7E0, 0x1F, 0xF8F8F8},
                 {0, 0x7E0, 0x1F, 0xF8F8F8},
                 {0x8801, 0x7E0, 0x1E, 0xF8F8F8}};
    for (const auto& c : cases) {
        // Compression 3 places three 4-byte masks between header and pixels, hence the offset 14 +
        // 40 + 12. A channel is shifted up to fill the top of its byte: 6 bits give 63 << 2 =
        // 0xFC, 4 bits give 15 << 4 = 0xF0.
        std::vector<unsigned char> dib = InfoHeader(2, 1, 16, 3);
        const std::vector<unsigned char> masks = Le({{c.r, 4}, {c.g, 4}, {c.b, 4}});
        dib.insert(dib.end(), masks.begin(), masks.end());
        // Pixel 0 is 0xFFFF, so every mask reads its maximum; under the 5-5-5 fallback the top bit
        // is ignored. The second pixel fills the row to four bytes.
        dib.insert(dib.end(), {0xFF, 0xFF, 0xFF, 0x7F});
        CBmpImage image;
        ASSERT_TRUE(LoadBytes(image, WithFileHeader(dib, 14 + 40 + 12)));
        EXPECT_EQ(image.ReadColor(0, 0), c.white) << std::hex << c.r;
    }
}

TEST(BmpReader, RefusalsCarryTheirTexts) {
    const struct {
        const char* what;
        std::vector<unsigned char> bytes;
        const char* error;
    } cases[] = {
        {"short", {'B', 'M', 0, 0}, "Not a BMP"},
        {"short info", WithFileHeader({40, 0, 0, 0, 1}, 54), "Error reading BMP info"},
        {"24 bits with bit fields", WithFileHeader(InfoHeader(1, 1, 24, 3), 54), "unknown compression"},
        {"32 bits without bit fields", WithFileHeader(InfoHeader(1, 1, 32, 0), 54), "unknown compression"},
        {"8 bits, compression 4", WithFileHeader(InfoHeader(1, 1, 8, 4), 54),
         "compression type not supported"},
        {"2 bits per pixel", WithFileHeader(InfoHeader(1, 1, 2, 0), 54), "Error reading BMP info"},
        {"too wide", WithFileHeader(InfoHeader(16385, 1, 24, 0), 54), "Can't allocate memory"},
        {"too tall", WithFileHeader(InfoHeader(1, -16385, 24, 0), 54), "Can't allocate memory"},
        {"huge both ways", WithFileHeader(InfoHeader(0x7FFFFFFF, 0x7FFFFFFF, 24, 0), 54),
         "Can't allocate memory"},
        {"no width", WithFileHeader(InfoHeader(0, 4, 8, 0), 54), "Can't allocate memory"},
    };
    for (const auto& c : cases) {
        // A new image for each case, so an error text left by an earlier one cannot satisfy the
        // check.
        CBmpImage image;
        EXPECT_FALSE(LoadBytes(image, c.bytes)) << c.what;
        EXPECT_EQ(image.GetLastError(), c.error) << c.what;
        EXPECT_FALSE(image.IsValid()) << c.what;
    }
    CBmpImage image;
    EXPECT_FALSE(image.Load("/nonexistent/file.bmp", 0));
    // The second argument is the format. The text shows that format 1 is refused as such, even
    // with a null stream.
    EXPECT_FALSE(image.ReadStream(nullptr, 1));
    EXPECT_EQ(image.GetLastError(), "Unsupported operation for this format");
}

TEST(BmpReader, ColourCountsAreBoundedByTheTable) {
    // A file that claims 100000 colours: the table holds 256, the pixels follow at the offset.
    std::vector<unsigned char> dib = InfoHeader(2, 1, 8, 0, 100000);
    // Entry i is the grey i, i, i, so the pixel 200 must read as 0xC8C8C8.
    for (int i = 0; i < 256; ++i)
        dib.insert(dib.end(), {BYTE(i), BYTE(i), BYTE(i), 0});
    dib.insert(dib.end(), {5, 200, 0, 0});
    CBmpImage image;
    ASSERT_TRUE(LoadBytes(image, WithFileHeader(dib, 14 + 40 + 1024)));
    EXPECT_EQ(image.ReadColor(0, 0), 0x050505u);
    EXPECT_EQ(image.ReadColor(1, 0), 0xC8C8C8u);
    // Fewer colours than the depth allows, without a file header: the rows follow the short table.
    std::vector<unsigned char> small = InfoHeader(2, 1, 8, 0, 2);
    // Two entries take 8 bytes and the row 1, 0 follows at once. Reading a 256-entry table here
    // would swallow the pixels.
    small.insert(small.end(), {0x11, 0x22, 0x33, 0, 0x44, 0x55, 0x66, 0, 1, 0, 0, 0});
    ASSERT_TRUE(LoadBytes(image, small));
    EXPECT_EQ(image.ReadColor(0, 0), 0x665544u);
    EXPECT_EQ(image.ReadColor(1, 0), 0x332211u);
    // The same image held a grey table before, with 0x020202 in entry 2, so this also shows that
    // entries the new file does not supply are cleared.
    EXPECT_EQ(image.PaletteColor(2), 0u);
}

TEST(BmpReader, RleWritesOutsideTheImageAreDropped) {
    std::vector<unsigned char> dib = InfoHeader(3, 2, 8, 1);
    for (int i = 0; i < 256; ++i)
        dib.insert(dib.end(), {BYTE(i), 0, 0, 0});
    // A run longer than the row, a delta far beyond the image, then an absolute run that is cut.
    dib.insert(dib.end(), {255, 7, 0, 2, 250, 250, 0, 3, 1, 2, 3, 0, 0, 0, 0, 1});
    CBmpImage image;
    ASSERT_TRUE(LoadBytes(image, WithFileHeader(dib, 14 + 40 + 1024)));
    EXPECT_EQ(image.ReadIndex(0, 0), 7);
    EXPECT_EQ(image.ReadIndex(2, 0), 7);
    // The run fills x 0 to 2 and does not spill into the next row, which keeps index 0.
    EXPECT_EQ(image.ReadIndex(0, 1), 0);
}

TEST(BmpImage, PixelAccessOutsideTheImageGivesTheBackground) {
    CBmpImage image;
    ASSERT_TRUE(image.Allocate(4, 4, 4));
    image.SetStandardPalette();
    image.WriteIndex(-1, 0, 5);
    image.WriteIndex(4, 0, 5);
    EXPECT_EQ(image.ReadIndex(9, 9), 0);
    image.SetBackgroundIndex(9);
    EXPECT_EQ(image.ReadIndex(9, 9), 9);
    // A colour read outside the image is the palette entry of the background index, here entry 9
    // of the standard palette.
    EXPECT_EQ(image.ReadColor(-1, 0), 0xFF0000u);
    // Nibble and bit order.
    image.WriteIndex(0, 0, 0xA);
    image.WriteIndex(1, 0, 0x3);
    // The left pixel of a pair sits in the high nibble: 0xA at x 0 and 0x3 at x 1 give 0xA3.
    EXPECT_EQ(image.GetBits()[0], 0xA3);
    CBmpImage mono;
    ASSERT_TRUE(mono.Allocate(9, 1, 1));
    mono.WriteIndex(1, 0, 1);
    mono.WriteIndex(8, 0, 1);
    // The leftmost pixel is the top bit: x 1 is 0x80 >> 1 = 0x40, and x 8 starts the second byte
    // at 0x80.
    EXPECT_EQ(mono.GetBits()[0], 0x40);
    EXPECT_EQ(mono.GetBits()[1], 0x80);
}

// The depth goes up to the next of 1, 4, 8 and 24, with 32 brought down to 24. Rows are padded to
// a multiple of four bytes: 11 pixels of 4 bits are 44 bits, so 6 bytes and then 8. Palette sizes
// are in bytes, four per colour.
TEST(BmpImage, AllocateRoundsTheDepthAndSizesTheRows) {
    const struct {
        int in, bits, stride, colors;
    } cases[] = {{1, 1, 4, 2}, {2, 4, 8, 16}, {5, 8, 12, 256}, {16, 24, 36, 0}, {32, 24, 36, 0}};
    for (const auto& c : cases) {
        CBmpImage image;
        ASSERT_TRUE(image.Allocate(11, 3, c.in));
        EXPECT_EQ(image.GetBitCount(), c.bits);
        EXPECT_EQ(image.GetStride(), c.stride);
        EXPECT_EQ(image.GetPaletteSize(), c.colors * 4);
        EXPECT_EQ(static_cast<int>(image.GetHeader().biSizeImage), c.stride * 3);
    }
    CBmpImage image;
    // One past the largest side of 16384: Allocate returns null and the image stays invalid.
    EXPECT_EQ(image.Allocate(16385, 1, 8), nullptr);
    EXPECT_FALSE(image.IsValid());
}

TEST(BmpImage, SharedDibIsNotFreedByTheSharerAndTakeOverEmptiesTheGiver) {
    CBmpImage owner;
    ASSERT_TRUE(owner.Allocate(2, 2, 8));
    owner.WriteIndex(1, 1, 42);
    {
        // The inner scope destroys the sharer while the owner lives on. Had its destructor freed
        // the shared block, the read after the scope would touch freed memory.
        CBmpImage sharer;
        sharer.ShareFrom(owner);
        EXPECT_EQ(sharer.GetDib(), owner.GetDib());
        EXPECT_EQ(sharer.ReadIndex(1, 1), 42);
    }
    EXPECT_EQ(owner.ReadIndex(1, 1), 42);
    CBmpImage taker;
    // Afterwards the pixels are reached through the taker only, and the giver reports itself
    // invalid.
    taker.TakeOver(owner);
    EXPECT_FALSE(owner.IsValid());
    EXPECT_EQ(taker.ReadIndex(1, 1), 42);
}

} // namespace

} // namespace bitmap_image_tests
