// The clock face files checked by outside readers: Pillow, ImageMagick and file(1).
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>
#include <vector>

#include "moduledb/bitmap/bitmap_image.h"
#include "moduledb/tables/globals.h"
#include "osd/clock_osd_files.h"

namespace clock_osd_files_tests {

namespace {

namespace fs = std::filesystem;

// Returns the command's standard output without its last newline. A non-zero exit status replaces
// the output with "failed: " and the command, so a comparison with "ok" fails and shows what was
// run. Standard error is not captured.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[4096];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        if (pclose(p) != 0) out = "failed: " + command;
    }
    if (!out.empty() && out.back() == '\n') out.pop_back();
    return out;
}

// The trailing space lets callers append the script's subcommand and its arguments directly.
std::string Script() {
    return std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR + "/tests/osd/clock_picture.py ";
}

// Expands {value, count} runs into pixels: {{3, 10}, {8, 1}} gives ten bytes of 3 and one of 8.
std::vector<unsigned char> Row(std::initializer_list<std::pair<int, int>> runs) {
    std::vector<unsigned char> row;
    for (auto [v, n] : runs)
        row.insert(row.end(), std::size_t(n), static_cast<unsigned char>(v));
    return row;
}

// AppendClockRow appends to its output, so starting from an empty vector leaves exactly one row's
// encoding to compare.
std::vector<unsigned char> Encoded(const std::vector<unsigned char>& row) {
    std::vector<unsigned char> out;
    AppendClockRow(row.data(), int(row.size()), &out);
    return out;
}

// Points G_DataRoot at a folder of this process, so the paths built from it stay inside the test's
// folder. The Temporary subfolder is made here, ready for files written there.
class ClockFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("clock_files_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Korvane_ZOL" / "Temporary");
        G_DataRoot = root_.string();
    }
    void TearDown() override {
        G_DataRoot.clear();
        fs::remove_all(root_);
    }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    fs::path root_;
};

} // namespace

// A row of palette indices and the exact bytes expected for it, the closing pair included.
struct RowCase {
    const char* name;
    std::vector<unsigned char> row;
    std::vector<unsigned char> pairs;
};

class ClockRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(ClockRow, EncodesAsPairsClosedByAnEmptyPair) {
    EXPECT_EQ(Encoded(GetParam().row), GetParam().pairs);
}

// Neighbouring pixels always differ, which is the longest encoding a row can have: every run is
// one pixel.
std::vector<unsigned char> Alternating(int n) {
    std::vector<unsigned char> row;
    for (int i = 0; i < n; ++i)
        row.push_back(static_cast<unsigned char>(i % 2 ? 9 : 4));
    return row;
}

// Built separately from the encoder: two bytes a pixel and the closing pair, so 192 pixels give
// 386 bytes.
std::vector<unsigned char> AlternatingPairs(int n) {
    std::vector<unsigned char> out;
    for (int i = 0; i < n; ++i) {
        out.push_back(static_cast<unsigned char>(i % 2 ? 9 : 4));
        out.push_back(1);
    }
    out.push_back(0);
    out.push_back(0);
    return out;
}

// Pairs are (index, count) with a count of at most 255, so 384 equal pixels split into 255 and
// 129. A run of exactly 255 or 510 must not leave a pair with count 0 behind, as that would look
// like the row's end. Index 0 is an ordinary colour: (0, 3) differs from the closing (0, 0) by its
// count.
INSTANTIATE_TEST_SUITE_P(
    Runs, ClockRow,
    ::testing::Values(RowCase{"OneColourAt384", Row({{7, 384}}), {7, 255, 7, 129, 0, 0}},
                      RowCase{"ChangeAtEveryPixel", Alternating(192), AlternatingPairs(192)},
                      RowCase{"LastPixelDiffers", Row({{3, 10}, {8, 1}}), {3, 10, 8, 1, 0, 0}},
                      RowCase{"Exactly255EndTheRow", Row({{2, 1}, {5, 255}}), {2, 1, 5, 255, 0, 0}},
                      RowCase{"RunOf510", Row({{6, 510}}), {6, 255, 6, 255, 0, 0}},
                      RowCase{"IndexZeroRuns", Row({{0, 3}, {1, 2}}), {0, 3, 1, 2, 0, 0}}),
    [](const auto& row) { return std::string(row.param.name); });

// The argument is a size index, not a pixel count: 0 is 192, 3 is 320 and 4 is 384.
TEST_F(ClockFiles, NamesAndFoldersBySize) {
    EXPECT_EQ(ClockTrueColorName(0), "ClockBMP192x192_24b.bmp");
    EXPECT_EQ(ClockPaletteName(3), "ClockBMP320x320_8b.bmp");
    EXPECT_EQ(ClockPictureName(4), "KV-RUV-Clock384.OSD");
    EXPECT_EQ(ClockTempPath("x"), G_DataRoot + "/Korvane_ZOL/Temporary/x");
    EXPECT_EQ(ClockBundlePath(), G_DataRoot + "/Korvane_ZOL/KV-RUV-ClockBMP.OSD");
}

TEST_F(ClockFiles, TrueColorBitmapReadsBackInPillowImageMagickAndFile) {
    for (const int n : {192, 384}) {
        int rowsReported = 0;
        // Each channel has its own formula, so exchanged channels or flipped rows change the
        // bytes. The second callback must report rows 0, 1, 2 and so on, without a gap or a
        // repeat.
        const auto bmp = ClockTrueColorBmp(
            n, [](int x, int y) { return RGB((x * 7 + y) & 255, (y * 3) & 255, (x ^ y) & 255); },
            [&](int k) { EXPECT_EQ(k, rowsReported++); });
        EXPECT_EQ(rowsReported, n);
        // 54 bytes are the two headers. Rows need no padding at these sizes, as 3 * 192 = 576 and
        // 3 * 384 = 1152 are multiples of 4.
        ASSERT_EQ(bmp.size(), 54u + 3u * unsigned(n) * unsigned(n));
        const std::string path = Path("t" + std::to_string(n) + ".bmp");
        ASSERT_TRUE(WriteClockFile(path, bmp));
        EXPECT_EQ(fs::file_size(path), 54u + 3u * unsigned(n) * unsigned(n));
        EXPECT_EQ(Shell(Script() + "truecolor " + path + " " + std::to_string(n)), "ok");
        const std::string nn = std::to_string(n) + " x " + std::to_string(n);
        EXPECT_EQ(Shell("identify -format '%w %h %[bit-depth] %[type]' " + path),
                  std::to_string(n) + " " + std::to_string(n) + " 8 TrueColor");
        const std::string file = Shell("file -b " + path);
        EXPECT_NE(file.find("PC bitmap, Windows 3.x format, " + nn + " x 24"), std::string::npos) << file;
        EXPECT_NE(file.find("resolution 3780 x 3780 px/m"), std::string::npos) << file;
        // Bottom-up: a positive height, the first stored row the picture's bottom.
        EXPECT_EQ(bmp[22] | bmp[23] << 8, n);
        // The highest byte of the little-endian height; a negative height, which marks a top-down
        // bitmap, would set it to 255.
        EXPECT_EQ(bmp[25], 0);
        // Pixels are stored blue, green, red, so offset 2 is red. The expected value is 191 for
        // 192 and 383 & 255 = 127 for 384.
        EXPECT_EQ(bmp[54 + 2], (0 * 7 + n - 1) & 255); // red of (0, n - 1)
    }
}

TEST_F(ClockFiles, PicturesOfImageMagickAndPillowBitmapsDecodeToTheirIndicesAndPalettes) {
    const std::string magick = Path("magick.bmp"), pillow = Path("pillow.bmp");
    // The echo runs only if the converter succeeded, so "made" confirms the file. Widths of 37 and
    // 41 are not multiples of 4, so the stored rows carry padding (to 40 and 44 bytes) that must
    // not reach the picture.
    ASSERT_EQ(Shell("convert -size 37x23 plasma:fractal -seed 4 -colors 200 -type Palette BMP3:" + magick +
                    " && echo made"),
              "made");
    ASSERT_EQ(
        Shell("/usr/bin/python3 -c \"from PIL import Image; im = Image.radial_gradient('L').resize((41, "
              "29)).convert('RGB'); im.convert('P').save('" +
              pillow + "')\" && echo made"),
        "made");
    for (const std::string& bmp : {magick, pillow}) {
        CBmpImage image(bmp, 0);
        ASSERT_TRUE(image.IsValid()) << bmp;
        const auto picture = ClockPictureOf(image);
        ASSERT_GT(picture.size(), kClockPictureHeadSize);
        const std::string out = bmp + ".OSD";
        ASSERT_TRUE(WriteClockFile(out, picture));
        // The script decodes the written picture and compares it with the source bitmap, so the
        // check does not rest on the program's own reader.
        EXPECT_EQ(Shell(Script() + "decode " + out + " " + bmp), "ok") << bmp;
    }
}

TEST_F(ClockFiles, A192PictureStartsWithItsSizes) {
    CBmpImage image;
    image.Allocate(192, 192, 8);
    const auto picture = ClockPictureOf(image);
    ASSERT_GE(picture.size(), 8u);
    // Width and height are four bytes each, lowest first: 192 is C0 00 00 00.
    EXPECT_EQ(std::vector<unsigned char>(picture.begin(), picture.begin() + 8),
              (std::vector<unsigned char>{0xC0, 0, 0, 0, 0xC0, 0, 0, 0}));
    // One index everywhere: (0, 192), (0, 0) per row.
    EXPECT_EQ(picture.size(), kClockPictureHeadSize + 192u * 4u);
    // Only palette images have indices to encode; a 24-bit one gives an empty result.
    CBmpImage truecolor;
    truecolor.Allocate(4, 4, 24);
    EXPECT_TRUE(ClockPictureOf(truecolor).empty());
}

TEST_F(ClockFiles, BundleCarriesBigEndianOffsetsAndThePicturesInOrder) {
    std::array<std::vector<unsigned char>, kClockSizeCount> pictures;
    std::vector<std::string> paths;
    for (int i = 0; i < kClockSizeCount; ++i) {
        // Every picture has its own length and fill byte, so a wrong order or offset shows in the
        // comparison.
        pictures[std::size_t(i)].assign(std::size_t(100 + 300 * i), static_cast<unsigned char>(i + 1));
        paths.push_back(Path("p" + std::to_string(i)));
        ASSERT_TRUE(WriteClockFile(paths.back(), pictures[std::size_t(i)]));
    }
    const auto bundle = ClockBundle(pictures);
    // The 21 bytes in front are one count byte and five offsets of four bytes.
    EXPECT_EQ(bundle.size(), 21u + 100 + 400 + 700 + 1000 + 1300);
    // The count 5, then the first offset, 21, just past the head, and the second, 21 + 100 = 121,
    // with the highest byte first.
    EXPECT_EQ(std::vector<unsigned char>(bundle.begin(), bundle.begin() + 9),
              (std::vector<unsigned char>{5, 0, 0, 0, 21, 0, 0, 0, 121}));
    const std::string path = Path("bundle.OSD");
    ASSERT_TRUE(WriteClockFile(path, bundle));
    std::string parts;
    for (const auto& p : paths)
        parts += " " + p;
    EXPECT_EQ(Shell(Script() + "bundle " + path + parts), "ok");
}

// One header to try: the fields as written into the file, and whether the check should accept
// them.
struct FileCase {
    const char* name;
    int offBits, width, height, bits;
    std::size_t extra; // bytes past the header and palette
    bool sound;
};

class ClockPaletteFile : public ::testing::TestWithParam<FileCase> {};

TEST_P(ClockPaletteFile, FieldsAreBoundedBeforeReading) {
    const FileCase& c = GetParam();
    // At least 54 bytes, so the header writes below fit even when the case claims an offset of 40.
    std::vector<char> file(std::size_t(std::max(c.offBits, 54)) + c.extra, 0);
    file[0] = 'B';
    file[1] = 'M';
    // Writes four bytes, lowest first. A height of -3 arrives as 0xFFFFFFFD, its two's complement
    // form.
    const auto put = [&](std::size_t at, std::uint32_t v) {
        for (int k = 0; k < 4; ++k)
            file[at + std::size_t(k)] = static_cast<char>(v >> (8 * k));
    };
    // Bitmap header positions: 10 is the offset of the pixels, 14 the info header's size, 18 the
    // width, 22 the height and 28 the bits per pixel.
    put(10, std::uint32_t(c.offBits));
    put(14, 40);
    put(18, std::uint32_t(c.width));
    put(22, std::uint32_t(c.height));
    file[28] = static_cast<char>(c.bits);
    EXPECT_EQ(ClockPaletteFileError(file).empty(), c.sound) << ClockPaletteFileError(file);
}

// 1078 is 54 + 256 * 4, a full palette. Five 8-bit pixels pad to 8 bytes, so three rows need 24
// and 23 is one short. HugeHeight asks for 4 * 0x7FFFFFFF bytes, which does not fit in 32 bits, so
// the size must not be worked out in int. TwentyFourBits has all its 48 pixel bytes and is refused
// for its depth alone.
INSTANTIATE_TEST_SUITE_P(Bounds, ClockPaletteFile,
                         ::testing::Values(FileCase{"Sound", 1078, 5, 3, 8, 24, true},
                                           FileCase{"TopDown", 1078, 5, -3, 8, 24, true},
                                           FileCase{"PaletteOf257", 54 + 257 * 4, 4, 1, 8, 4, false},
                                           FileCase{"OffsetInsideHeader", 40, 4, 1, 8, 64, false},
                                           FileCase{"RowsPastTheEnd", 1078, 5, 3, 8, 23, false},
                                           FileCase{"HugeHeight", 1078, 4, 0x7FFFFFFF, 8, 16, false},
                                           FileCase{"ZeroWidth", 1078, 0, 3, 8, 16, false},
                                           FileCase{"TwentyFourBits", 54, 4, 4, 24, 48, false}),
                         [](const auto& row) { return std::string(row.param.name); });

} // namespace clock_osd_files_tests
