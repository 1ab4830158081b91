// The screen-logo commands of the clock window against the emulated module: the conversion of a picture
// made by ImageMagick, read back by Pillow, identify and an independent decoder of the uploaded image;
// the upload in flash and its download; the refusals and the module's failures.
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>

#include "clock_fixture.h"
#include "common/temp_dir.h"
#include "controlwnd/screen_logo_image.h"
#include "startup/progress_window.h"
#include "zolemu/flash_store.h"

namespace controlwnd_test::screen_logo_tests {
namespace {

using Bytes = std::vector<uint8_t>;
// The image starts in this bank and runs on into the following ones. The direct upload shows the
// same number in its file name, KV-RUV-FLASH-56.
constexpr uint8_t kLogoBank = 56;

// A failing command adds a text to the output, so a comparison with the expected output fails even
// if the command printed nothing. Standard error is included just where the command redirects it.
std::string Shell(const std::string& cmd) {
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[512];
        while (fgets(buf, sizeof buf, p))
            out += buf;
        if (pclose(p) != 0) out += "\n[exit status not 0]";
    }
    return out;
}

// A file that can't be opened gives an empty result and no error, so callers check the size or the
// content before relying on fixed offsets.
Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// The stream is a temporary that closes at the end of the statement, so the whole file is on disk
// when the function returns. An existing file is replaced.
void WriteFile(const std::string& path, const Bytes& b) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// Needs four bytes from `at` on. The last one is widened to unsigned first, because shifting a
// byte of 0x80 or more by 24 would overflow int.
uint32_t Le32(const Bytes& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

// Every run pair of an image, (index, count), rows ended by (0, 0).
std::vector<std::pair<int, int>> Runs(const std::vector<unsigned char>& image) {
    std::vector<std::pair<int, int>> out;
    // The end comes from the length in the header and not from the vector's size, so the four zero
    // bytes after the image aren't taken for two more row ends.
    for (size_t at = kScreenLogoHeadSize; at + 1 < Le32(Bytes(image.begin(), image.end()), 0); at += 2)
        out.emplace_back(image[at], image[at + 1]);
    return out;
}

// A count is one byte, so a run is split at 255: 300 pixels become 255 and 45. An exact multiple
// must not leave an empty pair, since (0, 0) would be read as a row end.
TEST(ScreenLogoImage, RunsHeaderAndLength) {
    unsigned char palette[768] = {};
    palette[3 * 7] = 0xAB;
    struct Case {
        const char* name;
        int width;
        std::vector<std::pair<int, int>> runs;
    } cases[] = {
        {"300 pixels of one colour", 300, {{7, 255}, {7, 45}, {0, 0}}},
        {"one pixel", 1, {{7, 1}, {0, 0}}},
        {"255 exactly", 255, {{7, 255}, {0, 0}}},
        {"510", 510, {{7, 255}, {7, 255}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> row(size_t(c.width), 7);
        const auto image = EncodeScreenLogo(row.data(), c.width, 1, palette);
        EXPECT_EQ(Runs(image), c.runs);
        const Bytes b(image.begin(), image.end());
        const uint32_t total = Le32(b, 0);
        // 785 is the 17 header bytes plus 768 palette bytes, and a pair takes two. The 300-pixel
        // row has three pairs with its row end: a length of 791, and 795 bytes with the four zeros
        // that the length leaves out.
        EXPECT_EQ(total, 785 + 2 * c.runs.size());
        ASSERT_EQ(b.size(), total + 4);
        EXPECT_EQ(Bytes(b.end() - 4, b.end()), Bytes(4, 0));
        EXPECT_EQ(Bytes(b.begin() + 4, b.begin() + 9), (Bytes{1, 0, 0, 0, 5}));
        EXPECT_EQ(Le32(b, 9), uint32_t(c.width));
        EXPECT_EQ(Le32(b, 13), 1u);
        // The palette starts at byte 17 and entry 7 at 3 * 7 = 21 within it, where the red value
        // was set above.
        EXPECT_EQ(b[17 + 21], 0xAB);
    }
}

TEST(ScreenLogoImage, WorstCaseFillsTheBufferExactly) {
    unsigned char palette[768] = {};
    const int w = 1920, h = 1200;
    std::vector<unsigned char> map(size_t(w) * h);
    // Neighbouring pixels differ, so each one is a run of its own and costs two bytes, the most
    // the encoding can need. A row takes 2 * 1920 + 2 bytes with its end pair.
    for (size_t i = 0; i < map.size(); ++i)
        map[i] = static_cast<unsigned char>(i & 1);
    const auto image = EncodeScreenLogo(map.data(), w, h, palette);
    // The capacity leaves out the four closing zero bytes, so a buffer for the whole result needs
    // 4 more.
    EXPECT_EQ(image.size(), ScreenLogoCapacity(w, h) + 4);
    EXPECT_EQ(ScreenLogoCapacity(w, h), 785u + 1200u * (2 * 1920 + 2));
}

// The width is rounded down, 100 to 96 and 15 to 0, while the height of 64 stays. A box narrower
// than one step or with its corners reversed gives a width of 0, which callers have to expect.
TEST(ScreenLogoImage, LogoSizeOfTheBox) {
    EXPECT_EQ(ScreenLogoSize(RECT{400, 10, 500, 74}).cx, 96); // 100 output pixels wide
    EXPECT_EQ(ScreenLogoSize(RECT{400, 10, 500, 74}).cy, 64);
    EXPECT_EQ(ScreenLogoSize(RECT{0, 0, 15, 20}).cx, 0);
    EXPECT_EQ(ScreenLogoSize(RECT{0, 0, 2000, 1300}).cx, 1920); // bounded to the surface
    EXPECT_EQ(ScreenLogoSize(RECT{0, 0, 2000, 1300}).cy, 1200);
    EXPECT_EQ(ScreenLogoSize(RECT{50, 50, 10, 10}).cx, 0);
}

TEST(ScreenLogoImage, FilesRefusedForTheUpload) {
    // Builds just what the check looks at: the signature at the start and the bit count at byte 28
    // of a BMP header.
    const auto file = [](std::string head, int bits) {
        std::vector<char> f(60, 0);
        std::copy(head.begin(), head.end(), f.begin());
        f[28] = static_cast<char>(bits);
        return f;
    };
    EXPECT_EQ(PaletteBmpError(file("BM", 8)), "");
    EXPECT_EQ(PaletteBmpError(file("XM", 8)), "It isn't Bitmap !!...");
    EXPECT_EQ(PaletteBmpError(std::vector<char>{'B'}), "It isn't Bitmap !!...");
    EXPECT_EQ(PaletteBmpError(file("BM", 24)), "BMP BitCount isn't 256 color!!...");
    EXPECT_EQ(PaletteBmpError(file("BM", 4)), "BMP BitCount isn't 256 color!!...");
    // The signature is judged first, so a file cut off after "BM" gets the bit count message,
    // while the single byte above fails as no bitmap at all.
    EXPECT_EQ(PaletteBmpError(std::vector<char>{'B', 'M', 0}), "BMP BitCount isn't 256 color!!...");
}

// The count is (offset - 54) / 4, limited to 256 and to the whole entries present in the file.
// Offset 62 gives 2, an offset claiming 1000 gives 256, and 42 bytes after the header give 10 with
// two bytes left over.
TEST(ScreenLogoImage, PaletteCountBoundedToTheTableAndTheBytes) {
    struct Case {
        const char* name;
        uint32_t offset;
        size_t size;
        int count;
    } cases[] = {{"256 entries", 54 + 1024, 54 + 1024 + 10, 256},
                 {"offset claims 1000", 54 + 4000, 54 + 4000, 256},
                 {"offset below 54", 20, 100, 0},
                 {"cut short", 54 + 1024, 54 + 40 + 2, 10},
                 {"two entries", 62, 100, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<char> file(c.size, 0);
        // The offset of the pixel data is at byte 10 of a BMP file, low byte first.
        for (int i = 0; i < 4; ++i)
            file[10 + size_t(i)] = static_cast<char>(c.offset >> (8 * i));
        for (size_t at = 54; at + 3 < file.size(); at += 4) {
            file[at] = 1;     // blue
            file[at + 2] = 3; // red
        }
        // Left without initial values, so the zero expected after the last entry has to be written
        // by BmpFilePalette itself.
        unsigned char palette[768];
        EXPECT_EQ(BmpFilePalette(file, palette), c.count);
        if (c.count > 0) {
            // A BMP entry is stored blue, green, red, and the palette handed back starts with red,
            // so the 3 written at offset 2 is expected first and the 1 last.
            EXPECT_EQ(palette[3 * (c.count - 1)], 3);
            EXPECT_EQ(palette[3 * (c.count - 1) + 2], 1);
        }
        // With 256 entries the index would be 768, one past the end of the table.
        if (c.count < 256) {
            EXPECT_EQ(palette[3 * c.count], 0);
        }
    }
}

// The clock window of a screen-logo module over the emulated link with its flash store, the data folders
// in a fresh data root, and the message boxes and file dialogs answered here.
class ScreenLogo : public ClockWndTest {
  protected:
    static void SetUpTestSuite() {
        ClockWndTest::SetUpTestSuite();
        // The store is built on the emulator and the model, so the base class has to set these up
        // first. TearDownTestSuite goes the other way round.
        store = std::make_unique<zolemu::FlashStore>(*emu, *model);
        store->SetStyle(0, 15);
    }
    static void TearDownTestSuite() {
        store.reset();
        ClockWndTest::TearDownTestSuite();
    }
    void SetUp() override {
        ClockWndTest::SetUp();
        G_DataRoot = dir.path();
        G_TempFolder = "/Korvane_ZOL/Temporary";
        std::filesystem::create_directories(G_DataRoot + G_TempFolder);
        // Emulator and store are shared by the whole suite. Clearing the first logo bank and the
        // received files keeps a logo from an earlier test out of this one's checks.
        model->SetMemory(0, 6, kLogoBank, 0, Bytes(0x10000, 0));
        store->ForgetFiles(0);
        // The answerer holds a pointer to this fixture, so TearDown has to remove it before the
        // object is gone.
        SetUserDialogAnswerer([this](const UserDialogRequest& r) { return Answer(r); });
    }
    void TearDown() override {
        SetUserDialogAnswerer(nullptr);
        // Makes up for a test that stopped at a failed assertion while the module was silent, as
        // the emulator is used by the next test too.
        emu->SetSilent(false);
        ClockWndTest::TearDown();
    }

    // A type-15 module with the clock-type capability showing its screen logo, 0x20060429 (the slave
    // upload unless it is the PC-connected module); the box 100 x 64 output pixels at (400, 200).
    W_ClockWnd& LogoClock(bool connected = false) {
        tmodule& m = ClockModule(15, 0x20060429);
        m.B_ClockFont = 1;
        m.B_Clock[0].ClockFlags = 0x41;
        // The rates are fractions of 1920 x 1080 in the order left, top, right, bottom: 400 to 500
        // and 200 to 264. The logo made from this box is 96 x 64.
        double* r = m.B_Clock[0].ClockRate;
        r[0] = 400 / 1920.0;
        r[1] = 200 / 1080.0;
        r[2] = 500 / 1920.0;
        r[3] = 264 / 1080.0;
        // The emulated module has ID 0. As the link's master it takes the direct upload, and with
        // 5 there it is reached as a slave through the transfer window.
        G_MasterID[kLink] = connected ? 0 : 5;
        W_ClockWnd& w = MakeClock();
        // Read after the window was made, so bank commands sent while creating it don't count as
        // part of the upload.
        bankCommands = store->BankCommands().size();
        return w;
    }

    // Stands in for the user. File dialogs return `chosen`, or a cancel if it is empty; other
    // requests are recorded as errors and answered with OK. The requests are all kept in `asked`.
    UserDialogAnswer Answer(const UserDialogRequest& r) {
        asked.push_back(r);
        UserDialogAnswer a;
        if (r.kind == UserDialogRequest::FileOpen || r.kind == UserDialogRequest::FileSave) {
            a.result = chosen.empty() ? IDCANCEL : IDOK;
            a.path = chosen;
            return a;
        }
        errors.push_back(r.text);
        errorFlags = r.flags;
        errorCaption = r.caption;
        // The progress window is closed by the time the command returns, so its texts, caption and
        // picture have to be taken while the message is up.
        if (D_Progress* p = G_pControlWnd ? G_pControlWnd->m_pProgress : nullptr) {
            progressStatus = p->m_Status->GetWindowText();
            progressDetail = p->m_Second->GetWindowText();
            progressCaption = p->m_nCaption;
            if (!shotName.empty()) shot = guikit::SaveScreenshot(p, shotName);
        }
        a.result = IDOK;
        return a;
    }

    // Picks the valid write frames to the logo's transfer window. The minimum of 8 bytes also lets
    // WindowBytes read the address and length fields without a check of its own.
    static std::vector<zolemu::ReceivedFrame> LogoWrites() {
        std::vector<zolemu::ReceivedFrame> out;
        for (const auto& f : emu->Frames())
            if (f.valid && f.data.size() >= 8 && f.data[1] == 'W' && f.data[2] == 8) out.push_back(f);
        return out;
    }
    // Bytes written to the transfer window, the end marker's writes left out.
    static size_t WindowBytes() {
        size_t n = 0;
        // The address is in bytes 4 and 5 and the length in 6 and 7, low byte first, so 0x00, 0x08
        // is a block of 2048.
        for (const auto& f : LogoWrites())
            if ((f.data[4] | (f.data[5] << 8)) != 0xFFFE) n += size_t(f.data[6] | (f.data[7] << 8));
        return n;
    }
    // Reads on into the next bank after 0x10000 bytes: 70000 bytes are 65536 from bank 56 and 4464
    // from bank 57.
    static Bytes Flash(size_t length) {
        Bytes out;
        for (uint8_t bank = kLogoBank; out.size() < length; ++bank) {
            const Bytes b = model->Memory(0, 6, bank, 0, std::min<size_t>(0x10000, length - out.size()));
            out.insert(out.end(), b.begin(), b.end());
        }
        return out;
    }
    // Standard error is merged in, so a failed assert in the script shows its traceback in the
    // test's message. The script file is overwritten by the next call.
    std::string Python(const std::string& script, const std::string& args) {
        const std::string path = dir.file("check.py");
        std::ofstream(path) << script;
        return Shell(std::string(DEBIAN_PYTHON) + " " + path + " " + args + " 2>&1");
    }
    std::string Palette8() const { return G_DataRoot + G_DataFolder + "/Screenlogo_8b.bmp"; }
    std::string TrueColor24() const { return G_DataRoot + G_TempFolder + "/Screenlogo_24b.bmp"; }

    TempDir dir;
    // The answer to the next file dialog, for opening as well as saving, so a test must change it
    // between an upload and a download.
    std::string chosen;
    std::vector<UserDialogRequest> asked;
    std::vector<std::string> errors;
    UINT errorFlags = 0;
    std::string errorCaption, progressStatus, progressDetail, shotName, shot;
    // Stays at -1 until a message box appears while a progress window is open.
    int progressCaption = -1;
    size_t bankCommands = 0; // the store's bank commands before the test's command
    static inline std::unique_ptr<zolemu::FlashStore> store;
};

// An independent decoder of the uploaded image: the header fields, then the runs against Pillow's decode
// of the 8-bit file scaled to the logo size.
constexpr const char* kDecodeScript = R"(import struct, sys
from PIL import Image
img = open(sys.argv[1], 'rb').read()
w, h = int(sys.argv[3]), int(sys.argv[4])
total, = struct.unpack_from('<I', img, 0)
assert total == len(img) - 4 and img[-4:] == b'\0\0\0\0', (total, len(img))
assert img[4] == 1 and img[5:9] == b'\0\0\0\5', img[4:9]
assert struct.unpack_from('<II', img, 9) == (w, h)
pal = img[17:785]
pixels, at = [], 785
for y in range(h):
    row = []
    while True:
        i, n = img[at], img[at + 1]; at += 2
        if (i, n) == (0, 0): break
        assert 1 <= n <= 255
        row += [tuple(pal[3 * i:3 * i + 3])] * n
    assert len(row) == w, (y, len(row))
    pixels += row
assert at == total, (at, total)
ref = Image.open(sys.argv[2]).convert('RGB').resize((w, h), Image.NEAREST)
bad = [k for k, p in enumerate(ref.getdata()) if p != pixels[k]]
assert not bad, bad[:5]
print('ok')
)";

// Follows a true-colour picture through both conversions: scaled into the 24-bit file, reduced to
// the 8-bit file, then encoded and sent. The results are read with other programs, so an error
// shared by the writing and the reading code can't hide.
TEST_F(ScreenLogo, PictureFromImageMagickIsConvertedAndUploaded) {
    W_ClockWnd& w = LogoClock();
    chosen = dir.file("picture.bmp");
    ASSERT_EQ(Shell("convert -size 120x80 gradient:red-blue -fill yellow -draw 'circle 60,40 60,12' -type "
                    "TrueColor BMP3:" +
                    chosen),
              "");
    w.SendMessage(WM_COMMAND, 33106);
    // The streamed text is evaluated only if the assertion fails, so errors[0] isn't touched while
    // the list is empty.
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked[0].kind, UserDialogRequest::FileOpen);
    EXPECT_EQ(asked[0].filter, "Bitmap File(*.bmp)|*.bmp||");
    EXPECT_EQ(G_pControlWnd->m_pProgress, nullptr);

    // The 24-bit file: logo size, 24 bits, bottom-up, 3780 pixels per metre.
    EXPECT_EQ(Python("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                     "print(im.format, im.mode, im.size, round(im.info['dpi'][0], 2))\n",
                     TrueColor24()),
              "BMP RGB (96, 64) 96.01\n");
    // identify gives the resolution per centimetre.
    const std::string identified = Shell("identify -format '%w %h %z %[units] %x' " + TrueColor24());
    // The first 28 characters are the fixed part, up to the space after the unit. The resolution
    // behind it is compared as a number, since its printed digits may vary; 3780 per metre is 37.8
    // per centimetre.
    EXPECT_EQ(identified.substr(0, 28), "96 64 8 PixelsPerCentimeter ");
    EXPECT_NEAR(std::stod(identified.substr(28)), 37.8, 1e-9);
    const Bytes b24 = ReadFile(TrueColor24());
    // A row is 96 * 3 = 288 bytes, already a multiple of 4, so BMP adds no padding and the size is
    // exactly 18432 + 54.
    ASSERT_EQ(b24.size(), 96u * 64 * 3 + 54);
    EXPECT_EQ(Le32(b24, 2), b24.size());
    EXPECT_EQ(Le32(b24, 10), 54u);
    EXPECT_EQ(int32_t(Le32(b24, 22)), 64); // positive: bottom row first
    EXPECT_EQ(b24[28], 24);
    // The bottom-left pixel of the picture is the first in the file: the gradient's blue end.
    EXPECT_GT(b24[54], 200);
    // Pixels are stored blue, green, red, so byte 54 is the blue value and byte 56 the red one.
    EXPECT_LT(b24[56], 60);
    // The 8-bit file: at most 256 colours.
    EXPECT_EQ(Python("import sys\nfrom PIL import Image\nim = Image.open(sys.argv[1])\n"
                     "print(im.mode, im.size, len(im.getcolors(256)) <= 256)\n",
                     Palette8()),
              "P (96, 64) True\n");

    // The upload: the slave window carries the image and its four zero bytes into flash bank 56.
    const size_t written = WindowBytes();
    const Bytes flash = Flash(written);
    // 785 bytes of header and palette and the 4 closing zeros are there even without a pixel, so
    // an image with runs has to be longer. This also makes the reads below stay within the data.
    ASSERT_GT(flash.size(), 789u);
    const uint32_t total = Le32(flash, 0);
    EXPECT_EQ(written, total + 4);
    WriteFile(dir.file("uploaded.bin"), Flash(total + 4));
    EXPECT_EQ(Python(kDecodeScript, dir.file("uploaded.bin") + " " + Palette8() + " 96 64"), "ok\n");
    EXPECT_GT(store->BankCommands().size(), bankCommands);
}

// A palette bitmap skips both conversion files; its 48 x 32 pixels are scaled to 96 x 64 while
// encoding. The direct upload arrives in the store as a named file, and no frame goes to the
// transfer window.
TEST_F(ScreenLogo, EightBitFileIsUsedUnchangedAndScaled) {
    W_ClockWnd& w = LogoClock(true); // the PC-connected module: the direct upload
    chosen = dir.file("palette.bmp");
    ASSERT_EQ(Shell("convert -seed 4 -size 48x32 plasma:fractal -colors 40 -type Palette BMP3:" + chosen),
              "");
    // Checks the premise: if ImageMagick wrote another depth, the picture would take the
    // conversion path and the test would prove nothing about 8-bit files.
    ASSERT_EQ(ReadFile(chosen)[28], 8);
    w.SendMessage(WM_COMMAND, 33106);
    ASSERT_TRUE(errors.empty()) << errors[0];
    EXPECT_FALSE(std::filesystem::exists(TrueColor24()));
    EXPECT_FALSE(std::filesystem::exists(Palette8()));
    const auto file = store->File(0, "KV-RUV-FLASH-56");
    ASSERT_TRUE(file.has_value());
    WriteFile(dir.file("uploaded.bin"), *file);
    EXPECT_EQ(Python(kDecodeScript, dir.file("uploaded.bin") + " " + chosen + " 96 64"), "ok\n");
    EXPECT_TRUE(LogoWrites().empty());
}

TEST_F(ScreenLogo, FilesThatAreNotPaletteBitmapsSendNothing) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> make;
        const char* message; // empty: ends without a message
    } cases[] = {
        {"not BM",
         [](const std::string& p) {
             Shell("convert -seed 2 -size 48x32 plasma:fractal -colors 40 -type Palette BMP3:" + p);
             Bytes b = ReadFile(p);
             // The bit count stays 8 and just the signature is spoilt, so the message can't come
             // from the depth. at() throws on a file too short, where [] would read past the end.
             EXPECT_EQ(b.at(28), 8);
             b[0] = 'X';
             b[1] = 'Y';
             WriteFile(p, b);
         },
         "It isn't Bitmap !!..."},
        {"not a picture", [](const std::string& p) { WriteFile(p, Bytes(300, 0x41)); }, ""},
        {"empty", [](const std::string& p) { WriteFile(p, {}); }, ""},
        {"8-bit file past the size cap",
         [](const std::string& p) {
             Shell("convert -seed 2 -size 48x32 plasma:fractal -colors 40 -type Palette BMP3:" + p);
             // One byte over the cap. Growing the file this way fills it with zeros without
             // writing them, and the header stays that of a valid 8-bit bitmap.
             std::filesystem::resize_file(p, kLogoPictureFileMax + 1); // sparse
         },
         ""},
        {"missing", [](const std::string&) {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        // The fixture object is the same for all cases, and SetUp doesn't empty the list of
        // messages.
        errors.clear();
        std::filesystem::remove(Palette8());
        W_ClockWnd& w = LogoClock();
        // The index of the case gives it a file name of its own, so the "missing" case can't find
        // a file left by an earlier one.
        chosen = dir.file("case" + std::to_string(&c - cases) + ".bmp");
        c.make(chosen);
        w.SendMessage(WM_COMMAND, 33106);
        if (*c.message) {
            ASSERT_EQ(errors, std::vector<std::string>{c.message});
            EXPECT_EQ(errorCaption, "Error");
            EXPECT_EQ(errorFlags, UINT(MB_ICONHAND));
        } else {
            EXPECT_TRUE(errors.empty());
        }
        EXPECT_TRUE(LogoWrites().empty());
        EXPECT_FALSE(store->File(0, "KV-RUV-FLASH-56").has_value());
        EXPECT_EQ(G_pControlWnd->m_pProgress, nullptr);
        TearDown();
    }
}

// A good 8-bit file from an earlier conversion is already in place and the chosen picture is a PNG
// cut off after its signature. The upload must depend on this conversion having worked and not on
// the file being there.
TEST_F(ScreenLogo, StaleEightBitFileIsNotUploadedWhenTheConversionFails) {
    W_ClockWnd& w = LogoClock();
    Shell("convert -size 32x16 xc:red -type Palette BMP3:" + Palette8());
    chosen = dir.file("broken.png");
    WriteFile(chosen, Bytes{0x89, 'P', 'N', 'G', 13, 10, 26, 10, 0, 0});
    w.SendMessage(WM_COMMAND, 33106);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(LogoWrites().empty());
}

// The limit applies to the length in the header, without the four closing zeros, so the accepted
// case sends 457980 bytes. These fill banks 56 to 61 and part of 62.
TEST_F(ScreenLogo, LengthLimitOfTheImage) {
    struct Case {
        const char* name;
        uint32_t total;
        bool sent;
    } cases[] = {{"exactly 457976", 457976, true}, {"one byte more", 457977, false}};
    shotName = "screen_logo_progress_too_long";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        errors.clear();
        W_ClockWnd& w = LogoClock();
        // SendScreenLogo is called directly here, without the menu command, so the test opens the
        // progress window itself and closes it at the end.
        G_pControlWnd->OpenProgress(16, "");
        G_pControlWnd->m_pProgress->ShowWindow(SW_SHOW);
        Bytes image(c.total + 4, 0x5A);
        for (int i = 0; i < 4; ++i) {
            image[size_t(i)] = static_cast<uint8_t>(c.total >> (8 * i));
            image[c.total + size_t(i)] = 0;
        }
        // Width 96 and height 64 are four-byte values at 9 and 13. Their upper bytes have to be
        // cleared of the 0x5A filler, or the progress text would show huge sizes.
        image[9] = 96;
        image[13] = 64;
        image[14] = 0;
        image[15] = image[16] = image[10] = image[11] = image[12] = 0;
        EXPECT_EQ(w.SendScreenLogo(image), c.sent ? TRUE : FALSE);
        if (c.sent) {
            EXPECT_TRUE(errors.empty());
            EXPECT_EQ(WindowBytes(), c.total + 4);
            EXPECT_EQ(Flash(c.total + 4), image);
        } else {
            EXPECT_EQ(errors, std::vector<std::string>{"Screen Logo isn't bigger 448Kbytes!"});
            EXPECT_TRUE(LogoWrites().empty());
            EXPECT_EQ(progressStatus, "Update Screen Logo to Flash..");
            // 457977 / 1024 is 447.243, shown with two decimals.
            EXPECT_EQ(progressDetail,
                      "Screen Logo Width:96 Height:64 File Size:447.24Kbytes Buffer length:2048..");
            EXPECT_FALSE(shot.empty());
        }
        G_pControlWnd->CloseProgress();
        TearDown();
    }
}

// Both failures must be noticed before the flash is touched: the old logo is unchanged and no bank
// command was sent. The user gets one message, and the progress window is gone afterwards.
TEST_F(ScreenLogo, RefusedWriteAndSilentModuleAreReportedAndKeepTheStoredLogo) {
    const Bytes old = [] {
        Bytes b(0x1000, 0x33);
        // The stored logo has a consistent header: the bytes 0x00, 0x10, 0, 0 are the length
        // 0x1000, low byte first.
        b[0] = 0x00;
        b[1] = 0x10;
        b[2] = b[3] = 0;
        return b;
    }();
    struct Case {
        const char* name;
        bool silent;
    } cases[] = {{"refused write", false}, {"silent module", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        errors.clear();
        W_ClockWnd& w = LogoClock();
        // Comes after SetUp, which fills this bank with zeros.
        model->SetMemory(0, 6, kLogoBank, 0, old);
        chosen = dir.file("picture.bmp");
        Shell("convert -size 64x40 gradient:green-white -type TrueColor BMP3:" + chosen);
        shotName = std::string("screen_logo_progress_") + (c.silent ? "silent" : "refused");
        // Either the module answers nothing at all, or it answers and refuses a single memory
        // write. The second case shows that one refused block is enough to give up the upload.
        if (c.silent)
            emu->SetSilent(true);
        else
            store->RefuseMemoryWrites(1);
        const auto start = std::chrono::steady_clock::now();
        w.SendMessage(WM_COMMAND, 33106);
        const auto seconds =
            std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start)
                .count();
        emu->SetSilent(false);
        // Limits the time spent on waiting and repeating when no answer comes, as the command
        // holds up its caller until it is done.
        EXPECT_LT(seconds, 30);
        EXPECT_EQ(errors, std::vector<std::string>{"Update Screen Logo to Flash failure!!..."});
        EXPECT_EQ(progressCaption, 16);
        EXPECT_EQ(progressStatus, "Update Screen Logo to Flash..");
        EXPECT_EQ(model->Memory(0, 6, kLogoBank, 0, old.size()), old);
        EXPECT_EQ(store->BankCommands().size(), bankCommands);
        EXPECT_EQ(G_pControlWnd->m_pProgress, nullptr);
        TearDown();
    }
}

TEST_F(ScreenLogo, UploadedLogoDownloadsIntoABmpThatPillowOpens) {
    W_ClockWnd& w = LogoClock();
    chosen = dir.file("picture.bmp");
    Shell("convert -size 90x50 gradient:orange-navy -type TrueColor BMP3:" + chosen);
    w.SendMessage(WM_COMMAND, 33106);
    ASSERT_TRUE(errors.empty()) << errors[0];
    // Drops the records of the upload before the download starts.
    emu->ClearRecords();
    chosen = dir.file("downloaded.bmp");
    w.SendMessage(WM_COMMAND, 33112);
    ASSERT_TRUE(errors.empty()) << errors[0];
    ASSERT_FALSE(asked.empty());
    EXPECT_EQ(asked.back().kind, UserDialogRequest::FileSave);
    EXPECT_EQ(G_pControlWnd->m_pProgress, nullptr);
    // The download is the 8-bit file that was uploaded, pixel for pixel.
    EXPECT_EQ(
        Python("import sys\nfrom PIL import Image\na = Image.open(sys.argv[1]); b = Image.open(sys.argv[2])\n"
               "print(a.format, a.mode, a.size, list(a.convert('RGB').getdata()) == "
               "list(b.convert('RGB').getdata()))\n",
               chosen + " " + Palette8()),
        "BMP P (96, 64) True\n");
}

TEST_F(ScreenLogo, DownloadPathLengthAndFailures) {
    W_ClockWnd& w = LogoClock();
    // A path of 511 characters is taken, 512 refused before anything is sent.
    std::string folder = dir.path();
    // Built from parts of at most 200 characters, since file systems commonly limit a single name
    // to 255. A start of 30 characters grows to 231 and then 401, and the file name fills the rest
    // up to 511.
    while (folder.size() < 400)
        folder += "/" + std::string(std::min<size_t>(200, 400 - folder.size()), 'd');
    std::filesystem::create_directories(folder);
    const std::string name511 = folder + "/" + std::string(511 - folder.size() - 1 - 4, 'n') + ".bmp";
    ASSERT_EQ(name511.size(), 511u);
    shotName = "screen_logo_download_progress";
    emu->SetSilent(true);
    // One character more makes 512. The silent module doesn't matter here, as the refusal has to
    // come before the first frame.
    chosen = name511 + "x";
    w.SendMessage(WM_COMMAND, 33112);
    EXPECT_EQ(errors, std::vector<std::string>{"FileName String is too longer!!..."});
    EXPECT_EQ(errorCaption, "Error");
    EXPECT_TRUE(emu->Frames().empty());
    // Taken: with the module silent, the failure is reported and the file there is kept.
    errors.clear();
    chosen = name511;
    // The content shows whether the target was opened for writing too early: a failed download
    // must leave an existing file as it was.
    WriteFile(chosen, Bytes{'k', 'e', 'p', 't'});
    const auto start = std::chrono::steady_clock::now();
    w.SendMessage(WM_COMMAND, 33112);
    EXPECT_LT(
        std::chrono::duration_cast<std::chrono::seconds>(std::chrono::steady_clock::now() - start).count(),
        30);
    emu->SetSilent(false);
    EXPECT_FALSE(emu->Frames().empty());
    EXPECT_EQ(errors, std::vector<std::string>{"Download Screen Logo failure!!..."});
    EXPECT_EQ(progressCaption, 17);
    EXPECT_EQ(progressStatus, "Download Screen Logo!!");
    EXPECT_EQ(progressDetail, "Download Screen Logo Buffer length:2048..");
    EXPECT_FALSE(shot.empty());
    EXPECT_EQ(ReadFile(chosen), (Bytes{'k', 'e', 'p', 't'}));
    EXPECT_EQ(G_pControlWnd->m_pProgress, nullptr);
    // A cancelled dialog does nothing.
    errors.clear();
    emu->ClearRecords();
    // An empty path makes the answerer return a cancel for the save dialog as well as the open
    // dialog, so both commands are covered.
    chosen.clear();
    w.SendMessage(WM_COMMAND, 33112);
    w.SendMessage(WM_COMMAND, 33106);
    EXPECT_TRUE(errors.empty());
    EXPECT_TRUE(emu->Frames().empty());
}

} // namespace
} // namespace controlwnd_test::screen_logo_tests
