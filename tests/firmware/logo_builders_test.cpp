// The Build buttons of the Update BIOS dialog: screen and boot logos from ImageMagick pictures,
// decoded back by a Python decoder of the OSD format written here and compared with Pillow's reading
// of the 8-bit working BMP; the working files as Pillow and identify see them; the reduction's quality
// against ImageMagick's; the limits and the failed pictures; the clock row; the registry entries.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "osd/clock_osd_files.h"
#include "update_bios_fixture.h"

namespace firmware_test::logo_builders_tests {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;
using D = D_UpdataBIOS;

// Decodes an OSD file (a pack when `pack`), prints "w h", then checks it against the 8-bit BMP:
// "palette ok" when the palettes agree, "pixels ok" when every index agrees with Pillow's; and renders
// it to the PNG.
constexpr const char* kDecoder = R"(import sys, struct
from PIL import Image
osd, bmp, png, pack = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4] == "1"
b = open(osd, "rb").read()
at = 0
if pack:
    n = b[0]
    at = struct.unpack(">I", b[1:5])[0]
w, h = struct.unpack("<II", b[at:at + 8])
pal = b[at + 8:at + 776]
p = at + 776
rows = []
for y in range(h):
    row = []
    while True:
        i, c = b[p], b[p + 1]
        p += 2
        if c == 0:
            break
        row += [i] * c
    rows.append(row)
print(w, h)
im = Image.open(bmp)
print(im.mode, len(im.getpalette()) // 3)
print("palette ok" if bytes(im.getpalette()[:768]) == pal else "palette differs")
ok = all(len(r) == w for r in rows) and all(rows[y][x] == im.getpixel((x, y)) for y in range(h) for x in range(w))
print("pixels ok" if ok else "pixels differ")
out = Image.new("P", (w, h))
out.putpalette(pal)
out.putdata([v for r in rows for v in r])
out.convert("RGB").save(png)
print("rest", len(b) - p)
)";

// Pillow's modes and row order of the working BMPs, and the PSNR of the reduction against
// ImageMagick's Floyd-Steinberg one, both measured on the 24-bit working BMP.
constexpr const char* kWorking = R"(import sys, struct, subprocess, math
from PIL import Image
t24, t8, im8 = sys.argv[1], sys.argv[2], sys.argv[3]
a, b = Image.open(t24), Image.open(t8)
print(a.mode, b.mode, struct.unpack("<i", open(t24, "rb").read()[22:26])[0] > 0)
subprocess.run(["convert", t24, "-dither", "FloydSteinberg", "-colors", "256", "BMP3:" + im8], check=True)
ref = a.convert("RGB").tobytes()
def psnr(path):
    x = Image.open(path).convert("RGB").tobytes()
    mse = sum((p - q) ** 2 for p, q in zip(ref, x)) / len(ref)
    return 99.0 if mse == 0 else 10 * math.log10(255 * 255 / mse)
print("%.2f %.2f" % (psnr(t8), psnr(im8)))
)";

// Runs the command through the shell and returns what it printed to standard output. The exit
// status from pclose is dropped and standard error is caught only when the command itself ends in
// 2>&1, so callers judge success by the text alone. If popen fails the result is an empty string.
std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p))
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

// A file that is missing or cannot be opened reads as an empty vector, not as an error, which is
// why the tests assert a size before they index into the result.
Bytes Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Build presses a button with one prepared file dialog answer and keeps the answer queue in
// `boxes`, so that Messages and the tests can look at what was asked after the dialog has gone.
// The files a build leaves are then read through Data and Temp, and Decode turns an OSD file back
// into pixels.
class LogoBuild : public UpdateBIOSTest {
  protected:
    void SetUp() override {
        UpdateBIOSTest::SetUp();
        fs::create_directories(G_DataRoot + G_TempFolder);
    }
    // Root and folder are joined as they stand; the only slash added here is the one before the
    // file name.
    std::string Data(const std::string& name) const { return G_DataRoot + G_DataFolder + "/" + name; }
    std::string Temp(const std::string& name) const { return G_DataRoot + G_TempFolder + "/" + name; }
    // A picture made by ImageMagick.
    std::string Picture(const std::string& name, const std::string& convertArgs) {
        // `convertArgs` goes to the shell unquoted so that it splits into options, while the path
        // is quoted. The BMP3: prefix fixes the format whatever extension the name has. A failing
        // convert is recorded but does not stop the test, and the path is returned all the same.
        const std::string path = dir.file(name);
        EXPECT_EQ(std::system(("convert " + convertArgs + " BMP3:'" + path + "'").c_str()), 0) << convertArgs;
        return path;
    }
    // Presses a Build button with `chosen` as the file dialog's answer (empty: Cancel).
    void Build(UINT button, const std::string& chosen, const std::function<void(D&)>& after = {}) {
        boxes.reset(); // the old queue uninstalls itself when it goes
        // Assigning over the old pointer without the reset would construct the new queue first and
        // destroy the old one after it.
        boxes = std::make_unique<guikit::DialogAnswers>();
        if (chosen.empty())
            boxes->Push(IDCANCEL);
        else
            boxes->Push(UserDialogAnswer{IDOK, chosen, 0, {}});
        UpdateBIOSTest::Run(1, [&](D& d) {
            // Enabled by hand, so the click does not depend on the state in which the dialog
            // opened the button.
            d.EnableDlgItem(int(button), TRUE);
            guikit::Click(&d, int(button));
            // `after` runs while the dialog still exists, the only time its labels and m_Files can
            // be read.
            if (after) after(d);
        });
    }
    // The queue records the file dialog too, so only message boxes are picked out; a build without
    // complaint gives an empty list. Needs an earlier Build, as `boxes` is null until then.
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& a : boxes->Asked())
            if (a.kind == UserDialogRequest::MessageBox) out.push_back(a.text);
        return out;
    }
    // Standard error is merged into the result, so a decoder that stops with an exception shows
    // its traceback in the failed comparison. `pack` makes the decoder take the picture's offset
    // from bytes 1 to 4 instead of starting at byte 0.
    std::string Decode(const std::string& osd, const std::string& bmp, bool pack, const std::string& png) {
        const std::string script = dir.file("decode_osd.py");
        std::ofstream(script) << kDecoder;
        fs::create_directories(QUILLON_SCREENSHOT_DIR);
        return Shell("/usr/bin/python3 '" + script + "' '" + osd + "' '" + bmp + "' '" +
                     std::string(QUILLON_SCREENSHOT_DIR) + "/" + png + ".png' " + (pack ? "1" : "0") +
                     " 2>&1");
    }
    std::unique_ptr<guikit::DialogAnswers> boxes;
};

TEST_F(LogoBuild, ScreenLogoFromA1920x1080PictureDecodedBackAsPillowReadsIt) {
    const std::string picture = Picture("Sunrise.bmp", "-size 1920x1080 gradient:red-blue");
    Build(D::IDC_BUILD_SCREEN_LOGO, picture, [&](D& d) {
        EXPECT_EQ(Text(d, 1313), Data("KV-RUVLOGO-SCREEN-Sunrise.OSD"));
        guikit::SaveScreenshot(&d, "update_bios_screen_logo_built");
    });
    EXPECT_TRUE(Messages().empty());
    const std::string osd = Data("KV-RUVLOGO-SCREEN-Sunrise.OSD");
    const Bytes file = Read(osd);
    ASSERT_GT(file.size(), 13u);
    // One picture in the pack, its offset 5 as a big-endian 32-bit number, then width and height
    // as little-endian ones: 0, 1, 0, 0 is 256 and 144, 0, 0, 0 is 144. The height keeps the
    // picture's shape: 256 * 1080 / 1920 = 144.
    EXPECT_EQ(Bytes(file.begin(), file.begin() + 13), (Bytes{1, 0, 0, 0, 5, 0, 1, 0, 0, 144, 0, 0, 0}));
    // "rest 0" means the last row ended exactly at the end of the file, with no bytes left over.
    EXPECT_EQ(Decode(osd, Data("Screenlogo_8b.bmp"), true, "screen_logo_osd_decoded"),
              "256 144\nP 256\npalette ok\npixels ok\nrest 0\n");
    EXPECT_EQ(Parsed("ScreenLOGOpathname"), osd);
    EXPECT_EQ(Parsed("ScreenLOGOname"), "KV-RUVLOGO-SCREEN-Sunrise.OSD");
    EXPECT_EQ(Parsed("ScreenLOGOext"), "OSD");

    // The working files: the 24-bit one bottom-up in the temporary folder, the 8-bit one in the data
    // folder; 3780 pixels per metre; the reduction close to ImageMagick's.
    const std::string script = dir.file("working.py");
    std::ofstream(script) << kWorking;
    const std::string out = Shell("/usr/bin/python3 '" + script + "' '" + Temp("Screenlogo_24b.bmp") + "' '" +
                                  Data("Screenlogo_8b.bmp") + "' '" + dir.file("im8.bmp") + "' 2>&1");
    ASSERT_EQ(out.substr(0, out.find('\n')), "RGB P True") << out;
    double ours = 0, theirs = 0;
    ASSERT_EQ(std::sscanf(out.c_str() + out.find('\n') + 1, "%lf %lf", &ours, &theirs), 2) << out;
    // Two bounds, since the relative one alone would pass if both reductions were poor. 4 dB
    // allows about 2.5 times ImageMagick's mean squared error; 30 dB is an error of about 65, or
    // roughly 8 levels of 255 per channel.
    EXPECT_GT(ours, theirs - 4.0) << out;
    EXPECT_GT(ours, 30.0) << out;
    // Asking for centimetres turns 3780 pixels per metre into 37.8; atof ignores any unit name
    // printed after the number.
    const std::string ppc =
        Shell("identify -units PixelsPerCentimeter -format '%x' '" + Temp("Screenlogo_24b.bmp") + "'");
    EXPECT_NEAR(std::atof(ppc.c_str()), 37.8, 0.01) << ppc;
}

TEST_F(LogoBuild, BootLogoSizesAndABareOsdPicture) {
    struct Case {
        const char* size;
        int w, h;
    };
    // Both expected widths are multiples of 32 and the heights follow the picture's shape:
    // 1024x768 and 320x240 are both 4:3, and 96 * 80 / 100 = 76.8 is cut to 76. The second round
    // writes over the first one's larger file, so leftovers would show up as a wrong "rest".
    for (const Case& c : {Case{"1024x768", 320, 240}, Case{"100x80", 96, 76}}) {
        SCOPED_TRACE(c.size);
        const std::string picture =
            Picture("Boot.bmp", std::string("-size ") + c.size + " plasma:fractal -seed 3");
        Build(D::IDC_BUILD_BOOT_LOGO, picture,
              [&](D& d) { EXPECT_EQ(Text(d, 1309), Data("KV-RUVLOGO-Boot.OSD")); });
        EXPECT_TRUE(Messages().empty());
        const Bytes file = Read(Data("KV-RUVLOGO-Boot.OSD"));
        ASSERT_GT(file.size(), 8u);
        // A bare picture has no pack header, so the width starts at byte 0. Two bytes of each
        // field are enough for these sizes; the decoder below reads all four.
        EXPECT_EQ(file[0] | file[1] << 8, c.w);
        EXPECT_EQ(file[4] | file[5] << 8, c.h);
        EXPECT_EQ(Decode(Data("KV-RUVLOGO-Boot.OSD"), Data("Bootlogo_8b.bmp"), false,
                         std::string("boot_logo_osd_decoded_") + c.size),
                  std::to_string(c.w) + " " + std::to_string(c.h) +
                      "\nP 256\npalette ok\npixels ok\nrest 0\n");
        EXPECT_EQ(Parsed("LOGOname"), "KV-RUVLOGO-Boot.OSD");
        EXPECT_EQ(Shell("/usr/bin/python3 -c 'from PIL import Image; print(Image.open(\"" +
                        Temp("Bootlogo_24b.bmp") + "\").mode)'"),
                  "RGB\n");
    }
}

TEST_F(LogoBuild, RowsAsRunPairs) {
    struct Case {
        std::vector<unsigned char> row;
        Bytes encoded;
    };
    // Each pair is index, then count, and a pair with count 0 ends the row. A count is one byte,
    // so 600 equal pixels split into 255 + 255 + 90 (0x5A).
    const Case cases[] = {
        {std::vector<unsigned char>(600, 7), {7, 0xFF, 7, 0xFF, 7, 0x5A, 0, 0}},
        {{3, 3, 5}, {3, 2, 5, 1, 0, 0}},
        {{9}, {9, 1, 0, 0}},
    };
    for (const Case& c : cases) {
        Bytes out;
        AppendClockRow(c.row.data(), int(c.row.size()), &out);
        EXPECT_EQ(out, c.encoded);
    }
}

TEST_F(LogoBuild, RefusedPicturesWriteNothing) {
    // Each refusal must hold even when a file with the working file's name is already there.
    std::ofstream(Data("Screenlogo_8b.bmp")) << "an earlier build's working file";
    struct Case {
        const char* label;
        UINT button;
        std::string picture;
        std::string message;
    };
    const std::string text = dir.file("notes.bmp");
    std::ofstream(text) << "plain text, not a picture";
    // At the screen logo's 256 columns this picture would be 256 * 600 / 100 = 1536 rows high.
    const std::string narrow = Picture("Narrow.bmp", "-size 100x600 xc:green");
    Bytes zeroWidth = Read(Picture("Zero.bmp", "-size 64x64 xc:red"));
    // Bytes 18 to 21 of a BMP hold its width; the rest of the header and the pixels stay intact.
    zeroWidth[18] = zeroWidth[19] = zeroWidth[20] = zeroWidth[21] = 0;
    const std::string zero = dir.file("ZeroWidth.bmp");
    std::ofstream(zero, std::ios::binary)
        .write(reinterpret_cast<const char*>(zeroWidth.data()), zeroWidth.size());
    Bytes broken = Read(Picture("Broken.bmp", "-size 64x64 xc:red"));
    broken[28] = 13; // no such bit count: no decoder takes it
    // Despite its name the file keeps its full length; only the header byte differs.
    const std::string cut = dir.file("Cut.bmp");
    std::ofstream(cut, std::ios::binary).write(reinterpret_cast<const char*>(broken.data()), broken.size());
    // Thin.bmp's 20 columns are less than one step of 32, so no width remains. Wide.bmp at 255
    // rows comes to 4000 * 255 / 300 = 3400 columns, and 3392 is the multiple of 32 just below.
    const Case cases[] = {
        {"TallerThan1200", D::IDC_BUILD_SCREEN_LOGO, narrow, "BMP Height isn't bigger 1024 pixel!!..."},
        {"NotABmp", D::IDC_BUILD_SCREEN_LOGO, text, "Can't open file" + text},
        {"ZeroWidth", D::IDC_BUILD_BOOT_LOGO, zero, "BMP Width or Height isn't right!!..."},
        {"NarrowBootLogoScalesToNothing", D::IDC_BUILD_BOOT_LOGO, Picture("Thin.bmp", "-size 20x200 xc:blue"),
         "BMP Width or Height isn't right!!..."},
        {"Undecodable", D::IDC_BUILD_SCREEN_LOGO, cut, "Can't open file" + cut},
        // 255 rows high, 3392 wide: more than the 1920 columns it is drawn on.
        {"BootLogoWiderThan1920", D::IDC_BUILD_BOOT_LOGO, Picture("Wide.bmp", "-size 4000x300 xc:blue"),
         "BMP Width isn't bigger 1920 pixel!!..."},
    };
    // The cases share one registry and one data folder, so anything a refused picture left behind
    // would also fail the cases after it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Build(c.button, c.picture);
        EXPECT_EQ(Messages(), std::vector<std::string>{c.message});
        EXPECT_EQ(boxes->Asked().back().caption, "Error");
        EXPECT_EQ(Parsed("ScreenLOGOpathname"), "<absent>");
        EXPECT_EQ(Parsed("LOGOpathname"), "<absent>");
        for (const auto& e : fs::directory_iterator(G_DataRoot + G_DataFolder))
            EXPECT_NE(e.path().extension(), ".OSD") << e.path();
    }
    Build(D::IDC_BUILD_SCREEN_LOGO, "");
    EXPECT_EQ(Parsed("ScreenLOGOpathname"), "<absent>") << "Cancel";
}

// Noise has hardly any runs, so nearly every pixel costs a pair: about 256 * 1000 * 2 bytes plus 2
// per row, some 514000. This limit warns but does not refuse: the file and its registry entry both
// stay.
TEST_F(LogoBuild, MoreThan448KiBOfRowsWarnsAndKeepsTheFile) {
    const std::string noise = Picture("Noise.bmp", "-size 256x1000 xc: +noise Random -seed 5");
    Build(D::IDC_BUILD_SCREEN_LOGO, noise);
    EXPECT_EQ(Messages(), std::vector<std::string>{"KV-RUVLOGO-SCREEN-Noise.OSD isn't bigger 448Kbytes!"});
    // 457976 is 448 * 1024 less the 776 bytes of sizes and palette; 781 is those 776 plus the
    // 5-byte pack header.
    EXPECT_GT(Read(Data("KV-RUVLOGO-SCREEN-Noise.OSD")).size(), 457976u + 781u);
    EXPECT_EQ(Parsed("ScreenLOGOname"), "KV-RUVLOGO-SCREEN-Noise.OSD");
}

TEST_F(LogoBuild, AnOsdFileThatCannotBeWrittenLeavesTheRegistryAlone) {
    fs::create_directories(Data("KV-RUVLOGO-Boot.OSD")); // a folder where the file would go
    Build(D::IDC_BUILD_BOOT_LOGO, Picture("Boot.bmp", "-size 320x240 xc:orange"));
    EXPECT_EQ(Parsed("LOGOpathname"), "<absent>");
}

TEST_F(LogoBuild, TheClockRowTakesTheBuildersFileOnOkOnly) {
    // Cancel has to come first: the OK round leaves a registry entry that would break the
    // "<absent>" check.
    for (int ok : {0, 1}) {
        SCOPED_TRACE(ok);
        UpdateBIOSTest::Run(1, [&](D& d) {
            d.EnableDlgItem(D::IDC_BUILD_CLOCK, TRUE);
            // Installed before the click, because the builder opens as a modal dialog and has to
            // be answered from within that click.
            CDialog::SetModalObserver([ok](CDialog& b) {
                CDialog::SetModalObserver(nullptr);
                guikit::Click(&b, ok ? IDOK : IDCANCEL);
            });
            guikit::Click(&d, D::IDC_BUILD_CLOCK);
            if (!ok) {
                EXPECT_EQ(Text(d, 1311), "");
                return;
            }
            EXPECT_EQ(Text(d, 1311), ClockBundlePath());
            EXPECT_EQ(d.m_Files[kClock].name, "KV-RUV-ClockBMP.OSD");
            guikit::SaveScreenshot(&d, "update_bios_clock_built");
        });
        // Clears the observer even if no dialog opened, so it cannot act on a later one.
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(Parsed("CLOCKpathname"), ok ? ClockBundlePath() : "<absent>");
    }
    // Read back by the registry as the Clock kind.
    UpdateBIOSTest::Run(1, [&](D& d) {
        // The entry read here is the one the OK round left, as that round ran last.
        d.LoadFirmwarePaths();
        EXPECT_EQ(d.m_Files[kClock].path, ClockBundlePath());
        EXPECT_EQ(d.m_Files[kClock].ext, "OSD");
    });
}

} // namespace
} // namespace firmware_test::logo_builders_tests
