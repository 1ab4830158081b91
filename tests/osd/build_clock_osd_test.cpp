// The clock OSD builder driven by real clicks: logos on the faces, the preview, the modes, and the
// files and settings its OK writes.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include "guikit/gui_kit.h"
#include "moduledb/bitmap/bitmap_image.h"
#include "moduledb/tables/globals.h"
#include "osd/build_clock_osd.h"
#include "osd/update_bios_clock.h"
#include "platform/profile_ini.h"

namespace build_clock_osd_tests {

namespace {

namespace fs = std::filesystem;
using D = D_BuildClockOSD;

// Opens the clock dialog modally on a private data folder, lets a script click through it, and
// then compares canvas pixels, written files and INI keys with values worked out by hand. Settings
// go into the INI before the dialog opens, since it reads its paths and mode from there. Canvas
// checks sit inside the script because the dialog is gone once the run returns, while file and INI
// checks come after it. Small generated logos in pure colours make one pixel enough to tell logo
// from white face, and a Python script decodes the finished pictures and the bundle.
constexpr COLORREF kWhite = RGB(255, 255, 255), kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255),
                   kGreen = RGB(0, 255, 0);

// Returns what the command prints on standard output, less one final newline, so that callers can
// compare it with a single word. A non-zero exit status replaces the output with a "failed: "
// text, so a command that prints the right word and then fails does not pass.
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

class BuildClock : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id keeps test processes that run at the same time out of each other's files,
        // and the removal below clears what an earlier process with the same id left behind.
        root_ = fs::temp_directory_path() / ("build_clock_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "Korvane_ZOL" / "Temporary");
        fs::create_directories(root_ / "logos");
        G_DataRoot = root_.string();
        // Only the path is set and no file is made. CancelWritesNothing depends on this: if the
        // INI exists afterwards, the dialog wrote it.
        G_InitialDataIni = (root_ / "JRPInitialdata.ini").string();
        // 128 x 46: red left half, blue right half; 32 x 46 green.
        wide_ = Logo("wide.bmp", "-size 64x46 xc:red -size 64x46 xc:blue +append");
        tall_ = Logo("tall.bmp", "-size 32x46 xc:lime");
    }
    void TearDown() override {
        G_DataRoot.clear();
        G_InitialDataIni.clear();
        fs::remove_all(root_);
    }
    // TrueColor and BMP3 ask for a 24-bit bitmap with the classic 40-byte header, where a picture
    // of one or two colours could otherwise be stored with a palette. The echo gives Shell a word
    // to compare, as a successful convert prints nothing.
    std::string Logo(const std::string& name, const std::string& args) {
        const std::string path = (root_ / "logos" / name).string();
        EXPECT_EQ(Shell("convert " + args + " -type TrueColor BMP3:" + path + " && echo made"), "made");
        return path;
    }
    std::string Ini(const std::string& key) const {
        return GetProfileText(G_InitialDataIni, "BuildClockBMP", key);
    }
    void SetIni(const std::string& key, const std::string& value) const {
        WritePrivateProfileString("BuildClockBMP", key.c_str(), value.c_str(), G_InitialDataIni.c_str());
    }
    static std::string Temp(const std::string& name) { return ClockTempPath(name); }
    // A pixel of a size's 24-bit file, y from the top.
    static COLORREF TrueColorPixel(int index, int x, int y) {
        CBmpImage image(Temp(ClockTrueColorName(index)), 0);
        // ReadColor counts rows from the bottom, so y is turned over: in a 224-high picture the
        // top row, y = 0, is read as row 223. The value has red in bits 16 to 23 while a COLORREF
        // has it in the low byte, so the channels are taken apart and joined again.
        const DWORD c = image.ReadColor(x, image.GetHeight() - 1 - y);
        return RGB((c >> 16) & 0xFF, (c >> 8) & 0xFF, c & 0xFF);
    }
    static RECT Box(int index) { return D::kLogoBoxes[index]; }
    // The dialog lives only as long as this call. When the script returns without closing it,
    // leftOpen becomes true and the result is IDCANCEL, so a test that expects a refused OK has to
    // check leftOpen to tell that from a real Cancel.
    INT_PTR Run(const std::function<void(D&)>& script, bool* leftOpen = nullptr) {
        D d(nullptr, &slot_);
        return guikit::RunModal(
            d, [&](CDialog& dlg) { script(static_cast<D&>(dlg)); }, leftOpen);
    }

    fs::path root_;
    std::string wide_, tall_;
    D_Progress* slot_ = nullptr;
    guikit::DialogAnswers answers;
};

} // namespace

TEST(BuildClockFit, LogosKeepTheirAspectCentredInTheBox) {
    const RECT box = D::kLogoBoxes[0]; // 64 x 46
    // The width is the tighter limit: 64 / 128 halves the logo to 64 x 23, and (46 - 23) / 2 = 11
    // rows stay free above it. The rectangle is relative to the box, so callers add the box's own
    // left and top.
    const RECT wide = D::FitLogo(box, 128, 46);
    EXPECT_EQ((std::vector<LONG>{wide.left, wide.top, wide.right - wide.left, wide.bottom - wide.top}),
              (std::vector<LONG>{0, 11, 64, 23}));
    // This logo already fills the height, so it keeps its size and is centred sideways: (64 - 32)
    // / 2 = 16.
    const RECT tall = D::FitLogo(box, 32, 46);
    EXPECT_EQ((std::vector<LONG>{tall.left, tall.top, tall.right - tall.left, tall.bottom - tall.top}),
              (std::vector<LONG>{16, 0, 32, 46}));
    const RECT exact = D::FitLogo(D::kLogoBoxes[4], 130, 92);
    EXPECT_EQ((std::vector<LONG>{exact.left, exact.top, exact.right, exact.bottom}),
              (std::vector<LONG>{0, 0, 130, 92}));
}

TEST_F(BuildClock, FixedModeOkWritesTheSettingsFivePicturesAndTheBundle) {
    // Wide and tall logos alternate, so a path that reached the neighbouring size would show up
    // both in the faces and in the saved keys.
    for (int i = 0; i < kClockSizeCount; ++i)
        SetIni("PATH" + std::to_string(i + 1), i % 2 ? tall_ : wide_);
    SetIni("PATH6", tall_);
    const INT_PTR result = Run([&](D& d) {
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_FIXED_SIZE));
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_PREVIEW_192));
        EXPECT_EQ(d.GetDlgItemText(1759), wide_);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_STRETCH_PATH), tall_);
        // The 192 face: the wide logo drawn 64 x 23 at (0, 11) inside its box.
        const RECT b = Box(0);
        // The logo covers rows 11 to 33 of the box, red for x below 32 and blue from there on. Row
        // 5 lies above it and row 11 + 23 = 34 is the first one below, so both must still be
        // white.
        EXPECT_EQ(d.Canvas(0).GetPixel(b.left + 5, b.top + 11 + 5), kRed);
        EXPECT_EQ(d.Canvas(0).GetPixel(b.left + 60, b.top + 11 + 20), kBlue);
        EXPECT_EQ(d.Canvas(0).GetPixel(b.left + 30, b.top + 5), kWhite);
        EXPECT_EQ(d.Canvas(0).GetPixel(b.left + 30, b.top + 11 + 23), kWhite);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "build_clock_osd_fixed_192").empty());
        guikit::Click(&d, 1758);
        EXPECT_EQ(d.m_nPreview, 4);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "build_clock_osd_fixed_384").empty());
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(slot_, nullptr);
    for (int i = 0; i < kClockSizeCount; ++i)
        EXPECT_EQ(Ini("PATH" + std::to_string(i + 1)), i % 2 ? tall_ : wide_);
    EXPECT_EQ(Ini("PATH6"), tall_);
    EXPECT_EQ(Ini("Type"), "1");
    std::string parts;
    for (int i = 0; i < kClockSizeCount; ++i) {
        EXPECT_TRUE(fs::exists(Temp(ClockTrueColorName(i))));
        EXPECT_TRUE(fs::exists(Temp(ClockPaletteName(i))));
        parts += " " + Temp(ClockPictureName(i));
        // Each picture decodes to its own 8-bit file's indices and palette.
        EXPECT_EQ(Shell(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                        "/tests/osd/clock_picture.py decode " + Temp(ClockPictureName(i)) + " " +
                        Temp(ClockPaletteName(i))),
                  "ok");
    }
    EXPECT_EQ(Shell(std::string("/usr/bin/python3 ") + QUILLON_SOURCE_DIR +
                    "/tests/osd/clock_picture.py bundle " + ClockBundlePath() + parts),
              "ok");
    // The 224 face carries the tall logo at horizontal offset (76 - 37) / 2 = 19 (drawn 37 x 54).
    const RECT b = Box(1);
    // The height decides the scale here: 32 * 54 / 46 = 37.6, cut to 37 wide. Column 18 is
    // therefore the last white one and column 19 the first green one, read at half the box height.
    EXPECT_EQ(TrueColorPixel(1, b.left + 18, b.top + 27), kWhite);
    EXPECT_EQ(TrueColorPixel(1, b.left + 19, b.top + 27), kGreen);
}

TEST_F(BuildClock, StretchModeBuildsEverySizeFromTheOneLogo) {
    SetIni("Type", "2");
    // The first size has a logo of its own, but in this mode it must not appear: the loop below
    // expects the green stretch logo on each face, the first included.
    SetIni("PATH1", wide_);
    SetIni("PATH6", tall_);
    const INT_PTR result = Run([&](D& d) {
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_STRETCH_SIZE));
        EXPECT_FALSE(d.IsDlgButtonChecked(D::IDC_FIXED_SIZE));
        guikit::Click(&d, 1756);
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "build_clock_osd_stretch_256").empty());
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Ini("Type"), "2");
    for (int i = 0; i < kClockSizeCount; ++i) {
        const RECT b = Box(i);
        const RECT fit = D::FitLogo(b, 32, 46);
        const int y = b.top + (b.bottom - b.top) / 2;
        // The right edge is exclusive. In the 64 x 46 box the logo spans 16 to 48, so columns 15
        // and 48 are white while 16 and 47 are green; a logo pulled to the full box width would
        // fail at the outer two.
        EXPECT_EQ(TrueColorPixel(i, b.left + fit.left - 1, y), kWhite) << i;
        EXPECT_EQ(TrueColorPixel(i, b.left + fit.left, y), kGreen) << i;
        EXPECT_EQ(TrueColorPixel(i, b.left + fit.right - 1, y), kGreen) << i;
        EXPECT_EQ(TrueColorPixel(i, b.left + fit.right, y), kWhite) << i;
    }
    EXPECT_TRUE(fs::exists(ClockBundlePath()));
}

TEST_F(BuildClock, ThePreviewIsCentredOnGrey) {
    Run([&](D& d) {
        const QImage shot = guikit::Grab(&d);
        // The preview area starts at (16, 20) and is 384 pixels square, so its last pixel is (399,
        // 403). A 192 face leaves (384 - 192) / 2 = 96 grey pixels on each side: offset 95 is
        // still grey, 96 is the face's first pixel and 96 + 192 is grey again.
        EXPECT_EQ(guikit::PixelAt(shot, 16, 20), RGB(0x80, 0x80, 0x80));
        EXPECT_EQ(guikit::PixelAt(shot, 16 + 95, 20 + 95), RGB(0x80, 0x80, 0x80));
        EXPECT_EQ(guikit::PixelAt(shot, 16 + 96, 20 + 96), d.Canvas(0).GetPixel(0, 0));
        EXPECT_EQ(guikit::PixelAt(shot, 16 + 96 + 96, 20 + 96 + 130), d.Canvas(0).GetPixel(96, 130));
        EXPECT_EQ(guikit::PixelAt(shot, 16 + 96 + 192, 20 + 96 + 192), RGB(0x80, 0x80, 0x80));
        EXPECT_EQ(guikit::PixelAt(shot, 399, 403), RGB(0x80, 0x80, 0x80));
        guikit::Click(&d, 1758);
        const QImage big = guikit::Grab(&d);
        EXPECT_EQ(guikit::PixelAt(big, 16 + 192, 20 + 250), d.Canvas(4).GetPixel(192, 250));
        // The 384 face fills the whole area, so the corner that was grey before now shows face
        // pixel (383, 383).
        EXPECT_EQ(guikit::PixelAt(big, 399, 403), d.Canvas(4).GetPixel(383, 383));
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(BuildClock, BrowsePlacesTheChosenLogoOnlyInItsOwnMode) {
    // The answers are used up in this order: the tall logo for the first Browse click, the wide
    // one for the stretch logo.
    for (const std::string& path : {tall_, wide_}) {
        UserDialogAnswer chosen;
        chosen.path = path;
        answers.Push(chosen);
    }
    Run([&](D& d) {
        guikit::Click(&d, 1760);
        EXPECT_EQ(d.GetDlgItemText(1759), tall_);
        const RECT b = Box(0);
        EXPECT_EQ(d.Canvas(0).GetPixel(b.left + 16, b.top + 20), kGreen);
        // Stretch logo browsed in fixed mode: its edit only.
        guikit::Click(&d, D::IDC_BROWSE_STRETCH);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_STRETCH_PATH), wide_);
        EXPECT_EQ(d.Canvas(0).GetPixel(b.left + 16, b.top + 20), kGreen);
        // Stretch Size: faces reloaded, the stretch logo on all of them.
        guikit::Click(&d, D::IDC_STRETCH_SIZE);
        // The member counts from zero while the INI does not: this mode is stored there as Type
        // "2".
        EXPECT_EQ(d.m_nMode, 1);
        EXPECT_EQ(d.Canvas(0).GetPixel(b.left + 5, b.top + 16), kRed);
        // In this 130 x 92 box the wide logo grows to 130 x 46 and starts at (92 - 46) / 2 = 23,
        // so row 46 falls inside it, and column 5 in its red half.
        EXPECT_EQ(d.Canvas(4).GetPixel(Box(4).left + 5, Box(4).top + 46), kRed);
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::FileOpen);
    EXPECT_EQ(answers.Asked()[0].filter, "Bitmap File(*.bmp)|*.bmp||");
}

TEST_F(BuildClock, DefaultEmptiesThePathsKeepsTheModeAndWhitensTheBoxes) {
    SetIni("Type", "2");
    SetIni("PATH3", wide_);
    SetIni("PATH6", wide_);
    Run([&](D& d) {
        const RECT b = Box(2);
        // Shows that a logo really was drawn first; without this, the white boxes after Default
        // would prove nothing.
        EXPECT_NE(d.Canvas(2).GetPixel(b.left + 5, b.top + 31), kWhite);
        guikit::Click(&d, D::IDC_DEFAULT);
        for (const UINT id : D::kPathEdits)
            EXPECT_EQ(d.GetDlgItemText(int(id)), "");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_STRETCH_PATH), "");
        EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_STRETCH_SIZE));
        for (int i = 0; i < kClockSizeCount; ++i) {
            const RECT box = Box(i);
            for (int y = box.top; y < box.bottom; y += 5)
                for (int x = box.left; x < box.right; x += 5)
                    ASSERT_EQ(d.Canvas(i).GetPixel(x, y), kWhite) << i << " " << x << "," << y;
        }
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "build_clock_osd_default").empty());
        guikit::Click(&d, IDCANCEL);
    });
    // Cancel: the settings as they were.
    EXPECT_EQ(Ini("PATH3"), wide_);
    EXPECT_EQ(Ini("Type"), "2");
}

TEST_F(BuildClock, CancelWritesNothing) {
    const INT_PTR result = Run([&](D& d) {
        guikit::TypeText(&d, 1763, wide_);
        guikit::Click(&d, D::IDC_STRETCH_SIZE);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    // No key was seeded in this test, so the mere presence of the INI would mean that the typed
    // path or the mode change had been saved before OK.
    EXPECT_FALSE(fs::exists(G_InitialDataIni));
    EXPECT_FALSE(fs::exists(ClockBundlePath()));
    EXPECT_FALSE(fs::exists(Temp(ClockTrueColorName(0))));
}

TEST_F(BuildClock, LogosWithoutASizeOrFileLeaveTheBoxWhite) {
    const std::string flat = (root_ / "logos" / "flat.bmp").string();
    fs::copy_file(wide_, flat);
    {
        // The inner block closes the stream, and so flushes the changed bytes, before the dialog
        // loads the file.
        std::fstream f(flat, std::ios::in | std::ios::out | std::ios::binary);
        // The height follows the 14-byte file header and the 4-byte size and width fields: 14 + 4
        // + 4 = 22. A height of 0 leaves no aspect ratio to scale by.
        f.seekp(22);
        const char zero[4] = {};
        f.write(zero, 4); // biHeight 0
    }
    SetIni("PATH1", flat);
    SetIni("PATH2", (root_ / "logos" / "missing.bmp").string());
    Run([&](D& d) {
        for (int i = 0; i < 2; ++i) {
            const RECT b = Box(i);
            EXPECT_EQ(d.Canvas(i).GetPixel((b.left + b.right) / 2, (b.top + b.bottom) / 2), kWhite) << i;
        }
        guikit::Click(&d, IDCANCEL);
    });
    // Neither logo may raise a message box; the box on the face just stays white.
    EXPECT_TRUE(answers.Asked().empty());
}

TEST_F(BuildClock, AFailedSizeLeavesNoStaleFileNoBundleAndTheDialogOpen) {
    // An old picture of 224 and a folder where its 24-bit file should go.
    std::ofstream(Temp(ClockPictureName(1))) << "old";
    // The inner folder keeps the blocking one from being empty, so it can be neither opened as a
    // file nor removed by a plain delete.
    fs::create_directories(Temp(ClockTrueColorName(1)) + "/inside");
    bool leftOpen = false;
    const INT_PTR result = Run([&](D& d) { guikit::Click(&d, IDOK); }, &leftOpen);
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(slot_, nullptr);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[0].text,
              "Clock size 224x224 could not be built.\nKV-RUV-ClockBMP.OSD was not written.");
    EXPECT_FALSE(fs::exists(Temp(ClockPictureName(1))));
    // The sizes before and after the failed one are still built, so one failure does not end the
    // loop; it only keeps the bundle from being written.
    EXPECT_TRUE(fs::exists(Temp(ClockPictureName(0))));
    EXPECT_TRUE(fs::exists(Temp(ClockPictureName(4))));
    EXPECT_FALSE(fs::exists(ClockBundlePath()));
}

TEST_F(BuildClock, AMissingPaletteFileIsNamedInTheMessage) {
    Run([&](D& d) {
        // Called directly, without the OK that would first write the 8-bit file, so the encoder
        // finds no input, reports it and returns false.
        EXPECT_FALSE(d.EncodeClockOSD(0));
        guikit::Click(&d, IDCANCEL);
    });
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[0].text, "Can't open file" + Temp(ClockPaletteName(0)));
    // The mask keeps only the bits that choose the buttons, so an icon flag in the same value does
    // not affect the comparison.
    EXPECT_EQ(answers.Asked()[0].flags & MB_TYPEMASK, UINT(MB_OK));
    EXPECT_FALSE(fs::exists(Temp(ClockPictureName(0))));
}

TEST_F(BuildClock, TheUpdateBiosBuildButtonTakesTheBundleOnOkOnly) {
    ClockFileChoice choice;
    CDialog::SetModalObserver([](CDialog& d) {
        // The observer takes itself off before it clicks, so it acts on this one dialog and not on
        // another that the click might open.
        CDialog::SetModalObserver(nullptr);
        guikit::Click(&d, IDCANCEL);
    });
    // A cancelled build must leave both the caller's choice and the stored firmware path as they
    // were.
    EXPECT_FALSE(BuildClockFile(nullptr, &slot_, &choice));
    EXPECT_TRUE(choice.path.empty());
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "Firmware", "CLOCKpathname"), "");
    CDialog::SetModalObserver([](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        guikit::Click(&d, IDOK);
    });
    EXPECT_TRUE(BuildClockFile(nullptr, &slot_, &choice));
    // Clears the observer even if no dialog came up to use it, so that it cannot act in a later
    // test.
    CDialog::SetModalObserver(nullptr);
    EXPECT_EQ(choice.path, ClockBundlePath());
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "Firmware", "CLOCKpathname"), ClockBundlePath());
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "Firmware", "CLOCKname"), "KV-RUV-ClockBMP.OSD");
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "Firmware", "CLOCKext"), "OSD");
    EXPECT_TRUE(fs::exists(ClockBundlePath()));
    EXPECT_EQ(slot_, nullptr);
}

} // namespace build_clock_osd_tests
