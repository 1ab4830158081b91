// The background picture converter against pictures made by ImageMagick and Pillow: the direct
// copy of 24-bit rows, the stretch path through the picture decoder, its target sizes, the
// bitmaps it refuses, and one converted file turned back into a PNG.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <iterator>

#include "../common/temp_dir.h"
#include "command_output.h"
#include "params/background_picture_file.h"

namespace background_picture_file_tests {
namespace {

using namespace background_picture;
using Bytes = std::vector<std::uint8_t>;

// Checks the conversion of bitmap files into the module's picture format, using outside image
// tools as the reference. The fixture has ImageMagick or Pillow write a bitmap into a temporary
// directory, Convert runs the header reader and then the converter on its bytes, and the result is
// compared with the RGB bytes ImageMagick reads from the same file. Exact comparison serves
// pictures that keep their size, while scaled ones are checked by size, solid colour or mean
// error. The refusal cases need no tool: they build small bitmaps in memory and stop at the header
// reader.
std::vector<char> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

Bytes AsBytes(const std::string& s) {
    return Bytes(s.begin(), s.end());
}

// The picture file's header followed by ImageMagick's RGB bytes of the same picture.
Bytes Expected(int w, int h, const std::string& rgb) {
    // Only the header is kept from the empty picture; its pixels are cut off so that the reference
    // bytes can take their place.
    Bytes out = EmptyPictureFile(w, h);
    out.resize(kFileHeaderSize);
    out.insert(out.end(), rgb.begin(), rgb.end());
    return out;
}

// A refused header and a failed conversion both come back as an empty vector, which cannot equal
// an expected picture because that has at least its header.
Bytes Convert(const std::vector<char>& file) {
    const auto header = ReadBitmapHeader(file);
    if (!header) return {};
    return ConvertBitmapToPictureFile(file, *header).value_or(Bytes{});
}

class BackgroundPictureFile : public ::testing::Test {
  protected:
    // convertArgs end with the output format's prefix ("BMP3:").
    std::string Make(const std::string& name, const std::string& convertArgs) {
        const std::string path = dir.file(name);
        // The path is appended straight after the prefix, giving BMP3:'path', so convertArgs must
        // not end in a space. As stderr is captured too, a mere warning also fails the comparison
        // with "ok".
        EXPECT_EQ(Output("convert " + convertArgs + "'" + path + "' 2>&1 && echo ok"), "ok\n") << convertArgs;
        return path;
    }
    // The options follow the input file, so they act on the picture already read. The output is
    // bare RGB without header or row padding.
    static std::string Rgb(const std::string& path, const std::string& options = "") {
        return Output("convert '" + path + "' " + options + " -depth 8 rgb:-");
    }
    TempDir dir;
};

TEST_F(BackgroundPictureFile, DirectPathCopiesPaddedRowsAsImageMagickReadsThem) {
    const std::string g = Make("g.bmp", "-size 5x3 gradient:red-blue -type TrueColor BMP3:");
    const std::vector<char> file = ReadFile(g);
    ASSERT_EQ(file.size(), 54u + 3 * 16); // rows of 15 bytes padded to 16
    const auto header = ReadBitmapHeader(file);
    ASSERT_TRUE(header);
    EXPECT_TRUE(TakesDirectPath(*header));
    const Bytes out = Convert(file);
    EXPECT_EQ(out, Expected(5, 3, Rgb(g)));
    // The first four bytes are the length, low byte first: 45 pixel bytes plus the 4 size bytes
    // make 49. Width and height follow as two bytes each, high byte first.
    EXPECT_EQ(Bytes(out.begin(), out.begin() + 8), (Bytes{5 * 3 * 3 + 4, 0, 0, 0, 0, 5, 0, 3}));
}

TEST_F(BackgroundPictureFile, LargestDirectPicture) {
    const std::vector<char> file =
        ReadFile(Make("full.bmp", "-size 1920x1200 xc:#102030 -type TrueColor BMP3:"));
    const auto header = ReadBitmapHeader(file);
    ASSERT_TRUE(header);
    EXPECT_TRUE(TakesDirectPath(*header));
    const Bytes out = Convert(file);
    ASSERT_EQ(out.size(), 6'912'008u);
    // The length leaves itself out: 1920 * 1200 * 3 + 4 = 6,912,004, four less than the whole
    // file.
    EXPECT_EQ(out[0] | out[1] << 8 | out[2] << 16 | out[3] << 24, 6'912'004);
    EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), (Bytes{0x07, 0x80, 0x04, 0xB0}));
    // The bitmap stores blue first, so red first here proves the swap right up to the last pixel.
    EXPECT_EQ(Bytes(out.end() - 3, out.end()), (Bytes{0x10, 0x20, 0x30}));
}

// A larger info header moves the pixels; a negative height stores the rows from the top.
TEST_F(BackgroundPictureFile, DirectPathFollowsThePixelOffsetAndTopDownRows) {
    const std::string v5 = Make("v5.bmp", "-size 7x4 gradient:yellow-navy -type TrueColor BMP:");
    const std::vector<char> file = ReadFile(v5);
    const auto header = ReadBitmapHeader(file);
    ASSERT_TRUE(header);
    // Without this check, a tool that wrote the short header would let the test pass without
    // trying a moved pixel offset.
    ASSERT_GT(header->pixelOffset, 54u);
    EXPECT_EQ(Convert(file), Expected(7, 4, Rgb(v5)));

    const std::string b3 = Make("b3.bmp", "-size 7x4 gradient:yellow-navy -type TrueColor BMP3:");
    std::vector<char> topDown = ReadFile(b3);
    // The rows are read from an untouched copy; reversing within one buffer would read rows
    // already overwritten.
    const std::vector<char> bottomUp = topDown;
    // 7 pixels take 21 bytes, padded to a multiple of 4.
    const std::size_t row = 24;
    for (std::size_t r = 0; r < 4; ++r)
        std::copy_n(bottomUp.begin() + 54 + std::ptrdiff_t((3 - r) * row), row,
                    topDown.begin() + 54 + std::ptrdiff_t(r * row));
    const std::int32_t negative = -4;
    // Byte 22 holds the height. Reversed rows and a negative height cancel out, so the expected
    // picture is still that of b3.
    std::memcpy(topDown.data() + 22, &negative, 4);
    EXPECT_EQ(Convert(topDown), Expected(7, 4, Rgb(b3)));
}

TEST_F(BackgroundPictureFile, PalettePictureTakesTheStretchPathAtItsOwnSize) {
    const std::string pal = dir.file("pal.bmp");
    ASSERT_EQ(
        Output(
            std::string(DEBIAN_PYTHON) +
            " -c \"from PIL import Image; im = Image.radial_gradient('L').resize((800, 600)).convert('RGB');"
            " im.paste((200, 30, 90), (100, 100, 300, 250));"
            " im.convert('P', palette=Image.Palette.ADAPTIVE, colors=64).save('" +
            pal + "')\" && echo ok"),
        "ok\n");
    const std::vector<char> file = ReadFile(pal);
    const auto header = ReadBitmapHeader(file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->bitCount, 8);
    EXPECT_FALSE(TakesDirectPath(*header));
    EXPECT_EQ(StretchSize(header->width, header->height), (Size{800, 600}));
    // With no change of size the decoder must give the exact palette colours, so the comparison
    // allows no tolerance.
    EXPECT_EQ(Convert(file), Expected(800, 600, Rgb(pal)));
}

TEST(BackgroundPictureStretch, TargetSizes) {
    struct Case {
        int w, h;
        Size size;
    };
    // Up to a height of 1200 only the width is capped, so 2400 x 1000 becomes 1920 x 1000 and
    // loses its proportions. Above 1200 the picture shrinks in proportion until both sides fit:
    // 3000 x 2000 gives 1800 x 1200, and 4000 x 1201 gives 1920 wide and 1201 * 1920 / 4000 =
    // 576.48, taken as 576.
    const Case cases[] = {{2400, 1000, {1920, 1000}}, {4000, 1200, {1920, 1200}}, {4000, 1201, {1920, 576}},
                          {3000, 2000, {1800, 1200}}, {1000, 3000, {400, 1200}},  {1920, 1201, {1918, 1200}},
                          {1921, 100, {1920, 100}},   {800, 600, {800, 600}}};
    for (const Case& c : cases)
        EXPECT_EQ(StretchSize(c.w, c.h), c.size) << c.w << " x " << c.h;
}

TEST_F(BackgroundPictureFile, SolidSourceStaysSolid) {
    const std::vector<char> file =
        ReadFile(Make("solid.bmp", "-size 2400x1000 xc:#3366CC -type TrueColor BMP3:"));
    const Bytes out = Convert(file);
    ASSERT_EQ(out.size(), kFileHeaderSize + 1920u * 1000 * 3);
    EXPECT_EQ(Bytes(out.begin() + 4, out.begin() + 8), (Bytes{0x07, 0x80, 0x03, 0xE8}));
    // Scaling one colour must not tint any pixel, the edges included. ASSERT stops at the first
    // wrong pixel instead of reporting up to 1.92 million.
    for (std::size_t i = kFileHeaderSize; i < out.size(); i += 3)
        ASSERT_EQ(Bytes(out.begin() + std::ptrdiff_t(i), out.begin() + std::ptrdiff_t(i) + 3),
                  (Bytes{0x33, 0x66, 0xCC}))
            << i;
}

// A scaled photo is close to ImageMagick's nearest-pixel sampling; one result goes back into a PNG
// (the developer looks at it).
TEST_F(BackgroundPictureFile, ScaledPhotoIsCloseToNearestPixelSampling) {
    // The fixed seed makes the random plasma repeatable. 1000 x 1500 is over the height limit and
    // scales to 800 x 1200.
    const std::string photo = Make("photo.bmp", "-seed 3 -size 1000x1500 plasma: -type TrueColor BMP3:");
    const Bytes out = Convert(ReadFile(photo));
    ASSERT_EQ(out.size(), kFileHeaderSize + 800u * 1200 * 3);
    // The exclamation mark forces exactly this size, whatever the proportions.
    const Bytes sampled = AsBytes(Rgb(photo, "-sample 800x1200!"));
    ASSERT_EQ(sampled.size(), out.size() - kFileHeaderSize);
    double squares = 0;
    for (std::size_t i = 0; i < sampled.size(); ++i) {
        const double d = double(out[kFileHeaderSize + i]) - double(sampled[i]);
        squares += d * d;
    }
    // Peak signal-to-noise ratio in decibels over all colour bytes. More than 30 means a mean
    // squared error below 255 * 255 / 1000 = 65, or about 8 levels per byte.
    const double psnr = 10 * std::log10(255.0 * 255.0 / (squares / double(sampled.size())));
    EXPECT_GT(psnr, 30.0);

    const std::string osd = dir.file("photo.osd");
    // The temporary stream is closed at the end of the statement, so tail below reads a complete
    // file.
    std::ofstream(osd, std::ios::binary)
        .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    const std::string png = std::string(QUILLON_SCREENSHOT_DIR) + "/background_picture_photo_osd.png";
    Output("mkdir -p '" + std::string(QUILLON_SCREENSHOT_DIR) + "'");
    EXPECT_EQ(
        Output("tail -c +9 '" + osd + "' | convert -size 800x1200 -depth 8 rgb:- '" + png + "' && echo ok"),
        "ok\n");
    EXPECT_EQ(Output("identify -format '%w %h' '" + png + "'"), "800 1200");
}

// Bitmaps the converter cannot handle safely.
TEST(BackgroundPictureHeader, RefusesUnsafeBitmaps) {
    // Builds a bitmap with zeroed pixels, setting just the fields the cases vary and the fixed
    // ones: signature, info header size 40 and one plane. The argument pixels is the byte count
    // after the headers, not a pixel count.
    auto bitmap = [](std::int32_t w, std::int32_t h, int bits, std::size_t pixels,
                     std::uint32_t offset = 54) {
        std::vector<char> f(54 + pixels, 0);
        f[0] = 'B';
        f[1] = 'M';
        std::memcpy(f.data() + 10, &offset, 4);
        f[14] = 40;
        std::memcpy(f.data() + 18, &w, 4);
        std::memcpy(f.data() + 22, &h, 4);
        f[26] = 1;
        f[28] = char(bits);
        return f;
    };
    // 5 pixels of 24 bits pad to 16 bytes, so 3 rows need exactly 48. These two accepted files are
    // the baseline from which the refused ones depart.
    EXPECT_TRUE(ReadBitmapHeader(bitmap(5, 3, 24, 48)));
    EXPECT_TRUE(ReadBitmapHeader(bitmap(5, -3, 24, 48)));
    struct Case {
        const char* what;
        std::vector<char> file;
    };
    const Case refused[] = {
        {"not BM",
         [&] {
             auto f = bitmap(5, 3, 24, 48);
             f[1] = 'A';
             return f;
         }()},
        {"shorter than 54 bytes",
         [&] {
             // With no pixel bytes the file has 54 bytes; dropping one leaves 53.
             auto f = bitmap(5, 3, 24, 0);
             f.pop_back();
             return f;
         }()},
        {"width 0", bitmap(0, 3, 24, 48)},
        {"negative width", bitmap(-5, 3, 24, 48)},
        {"height 0", bitmap(5, 0, 24, 48)},
        {"one byte short", bitmap(5, 3, 24, 47)},
        {"top-down one byte short", bitmap(5, -3, 24, 47)},
        {"24-bit, compressed, one byte short",
         [&] {
             auto f = bitmap(5, 3, 24, 47);
             // Byte 30 is the compression field; setting it must not get the file around the size
             // check.
             f[30] = 1;
             return f;
         }()},
        {"products past 64 bits", bitmap(INT32_MAX, INT32_MIN, 32, 48)},
        {"huge 8-bit picture", bitmap(100000, 100000, 8, 48)},
        {"offset past the end", bitmap(5, 3, 24, 48, 200)},
        {"offset inside the headers", bitmap(5, 3, 24, 48, 20)},
    };
    for (const Case& c : refused)
        EXPECT_FALSE(ReadBitmapHeader(c.file)) << c.what;
}

} // namespace
} // namespace background_picture_file_tests
