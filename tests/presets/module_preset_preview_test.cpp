// The module preset dialog's drawings: thumbnail geometry and titles, the stacking order, the border
// frames, the preview texts and order column, and files or values the tables do not hold.
#include "module_preset_fixture.h"
#include "moduledb/text_helpers.h"
#include "presets/module/preset_preview_data.h"

namespace module_preset_preview_tests {

namespace {

using namespace module_preset_test;
using namespace preset_entry;

// The strip's background reads as kGray and the inside of a drawn output as kBlack, so a
// gray/black pair of neighbouring pixels marks an edge of the output.
constexpr COLORREF kBlack = RGB(0, 0, 0), kGray = RGB(128, 128, 128);
// In the stacking tests red, green, blue and yellow are the frame colours of images 0, 1, 2 and 3,
// in that order.
constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255),
                   kYellow = RGB(255, 255, 0);
// Tests pass this size to BuildStrip themselves, so their pixel positions do not depend on the
// dialog's layout. It gives four columns of two rows, filled column by column: file i sits in
// column i / 2, row i % 2.
constexpr int kStripW = 448, kStripH = 192; // cells of 112 x 96

// The screen's colours are those of its depth: a little off the drawn ones.
bool Near(COLORREF a, COLORREF b) {
    // COLORREF keeps red, green and blue in its three low bytes. Each may differ by up to 8, so
    // 247 still matches 255 but 246 does not.
    for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) > 8)
            return false;
    return true;
}

// Shared set-up for the tests that look at drawings; the parameterised suites below derive from it
// too.
class ModulePresetPreview : public ModulePresetFixture {
  protected:
    // The four images of family 8 over one window, stacked 0 (bottom) to 3 (top).
    void FourOverOne(int type) {
        // The module record must be filled before WritePreset or PcFiles runs, since those export
        // the record as it stands at that moment.
        tmodule& m = Current(type);
        // All four windows coincide, so only the frame of the top image can be seen and its colour
        // tells which image that is.
        for (int i = 0; i < 4; ++i)
            OpenImage(i, {0.25, 0.25, 0.75, 0.75}, 0);
        // These words give the second pair and the second image of each pair the higher place,
        // which is what puts image 3 on top for family 8.
        m.B_SlaveSeries[1] = 1;
        m.B_WndSeries_Slave1[1] = 1;
        m.B_WndSeries_Slave2[1] = 3;
    }
};

// Four files are written so that the last one lands at column 1, bottom row, which checks the
// horizontal and the vertical cell offset together.
TEST_F(ModulePresetPreview, AFourToThreePresetFitsItsCell) {
    Current(8, 0); // 1024 x 768, 4:3
    PcFiles(4);
    Run(0, 8, [&](D& d) {
        d.BuildStrip(kStripW, kStripH);
        // File 3: column 1, bottom row; k = 19, 76 x 58 at 112 + 18, 96 + 15, filled to 2 pixels short.
        const int x = 112 + 18, y = 96 + 15;
        // The fill is 74 x 56, two short of 76 x 58. Its first pixel is (x, y) and its last (x +
        // 73, y + 55); the gray checks below sit one pixel outside each of the four edges.
        EXPECT_EQ(StripPixel(d, x, y), kBlack);
        EXPECT_EQ(StripPixel(d, x + 73, y + 55), kBlack);
        EXPECT_EQ(StripPixel(d, x - 1, y), kGray);
        EXPECT_EQ(StripPixel(d, x + 74, y), kGray);
        EXPECT_EQ(StripPixel(d, x, y + 56), kGray);
        EXPECT_EQ(StripPixel(d, x, y - 1), kGray);
    });
}

TEST_F(ModulePresetPreview, ANineToSixteenPresetTakesThePortraitPlace) {
    Current(8, 18); // 768 x 1366, 9:16
    // The expected pixels hold only for 9:16, so a change in the mode table stops the test here
    // instead of showing up as puzzling pixel failures.
    ASSERT_EQ(G_OutputModeAspect[18].x, 9);
    ASSERT_EQ(G_OutputModeAspect[18].y, 16);
    PcFiles(2);
    Run(0, 8, [&](D& d) {
        d.BuildStrip(kStripW, kStripH);
        // File 1: k = 8, 37 x 64 at (112 - 72) / 2 + (112 - 37) / 2 - 16 = 41, top 96 + 8.
        const int x = 41, y = 96 + 8;
        // The fill is again two short of the place: 37 x 64 leaves 35 x 62, so the last pixel is
        // 34 across and 61 down.
        EXPECT_EQ(StripPixel(d, x, y), kBlack);
        EXPECT_EQ(StripPixel(d, x + 34, y + 61), kBlack);
        EXPECT_EQ(StripPixel(d, x - 1, y + 10), kGray);
        EXPECT_EQ(StripPixel(d, x + 35, y + 10), kGray);
        EXPECT_EQ(StripPixel(d, x + 5, y - 1), kGray);
    });
}

// The title area of cell 0 (the bottom 20 rows of its upper half).
QImage TitleArea(D& d) {
    // Copies rows 76 to 91 of cell 0. A 4:3 output ends at row 70, so the area holds the title
    // without any of the thumbnail.
    return d.StripBitmap()->Image().copy(0, kStripH / 2 - 20, 112, 16);
}

// The drawn text cannot be read back, so the test compares pictures: names that differ only where
// the title is cut must look the same.
TEST_F(ModulePresetPreview, TitlesOfMoreThanEightCharactersAreCut) {
    Current(8);
    auto title = [&](const std::string& name) {
        // The old file has to go first, so that the new one is the only file and takes cell 0,
        // where TitleArea looks.
        std::filesystem::remove_all(DataFolder());
        WritePreset(DataFolder() + name);
        QImage area;
        Run(0, 8, [&](D& d) {
            d.BuildStrip(kStripW, kStripH);
            area = TitleArea(d);
        });
        return area;
    };
    // These two names differ only in the eighth character, which must therefore still be drawn.
    const QImage eight = title("ABCDEFGH.N08"), eightOther = title("ABCDEFGZ.N08");
    // These two agree in the first eight characters and differ in the rest and in length, so equal
    // pictures mean that nothing after the eighth has any influence.
    const QImage nine = title("ABCDEFGHI.N08"), ten = title("ABCDEFGHZZ.N08");
    EXPECT_FALSE(eight == eightOther) << "eight characters are drawn whole";
    EXPECT_TRUE(nine == ten) << "both are cut to ABCDEFGH...";
    // Nine characters must not look like the plain eight: the cut itself has to be visible in the
    // title.
    EXPECT_FALSE(nine == eight);
}

// The colour at the top-left corner of the window of the four stacked images in cell 0.
COLORREF TopFrameColour(D& d) {
    // Rebuilds the strip on each call, because the sample position below is valid only for cells
    // of 112 x 96.
    d.BuildStrip(kStripW, kStripH);
    // 4:3 in cell 0: the output at 18, -4 + 19 = 15, 74 x 56 inside its frame; images at a quarter.
    const int x = 18 + static_cast<int>(74 * 0.25), y = 15 + static_cast<int>(56 * 0.25);
    // The position works out as x = 18 + 18 = 36 and y = 15 + 14 = 29. Going 5 rows down stays on
    // the left edge of the frame, away from the corner.
    return guikit::PixelAt(d.StripBitmap()->Image(), x, y + 5);
}

TEST_F(ModulePresetPreview, ImagesStackByTheirLevelsAndTheToBackImage) {
    FourOverOne(8);
    PcFiles(1);
    Run(0, 8, [&](D& d) { EXPECT_EQ(TopFrameColour(d), kYellow) << "image 3 on top"; });
    G_Module[kLink][kMaster].B_Image[0][2].I_ToBack = 1;
    // The to-back flag was changed only in the module record. Exporting again overwrites
    // File0.N08, so the second run finds the new flag in the one file there is.
    PcFiles(1);
    Run(0, 8, [&](D& d) { EXPECT_EQ(TopFrameColour(d), kGreen) << "image 2 to back: image 1 on top"; });
}

// One case of the stacking rules: the words as a file would hold them, and the levels expected for
// them. In the cases for families 8, 9 and 11, levels[i] is the level of image i, with 0 lowest
// and 3 on top.
struct LevelRow {
    // Becomes part of the test's name, so it must be unique in the table and hold only letters,
    // digits and underscores.
    std::string name;
    int family;
    // A toBack of -1 means that no image is sent to the back. In the family 12 rows the words stay
    // the same and only top varies, which is what changes their result.
    int levelWords[4], pairWords[2], top, toBack;
    int levels[4];
};

class ModulePresetLevels : public ::testing::TestWithParam<LevelRow> {};

// Example pair_0_front_0_and_1: pair words {1, 0} lift images 0 and 1 to levels 2 and 3, and level
// words {1, 0, 3, 2} put the first image of each pair above the second, giving {3, 2, 1, 0}. A
// pair word of 4 is out of range and turns all four levels into -1.
TEST_P(ModulePresetLevels, FollowTheStackingWords) {
    const LevelRow& row = GetParam();
    tpresetzol4& p = G_PresetZOL4;
    // The preset record is global and keeps the values of earlier tests, so every word is cleared
    // before the case sets its own.
    for (int& v : p.IDData)
        v = 0;
    p.IDData[kFamily] = row.family;
    for (int k = 0; k < 4; ++k)
        p.IDData[kLevelWords + k] = row.levelWords[k];
    p.IDData[kPairWords] = row.pairWords[0];
    p.IDData[kPairWords + 1] = row.pairWords[1];
    p.IDData[kTopImage] = row.top;
    // The flag is a word in the image's own block; without the check, -1 would address a block
    // that does not exist.
    if (row.toBack >= 0) p.IDData[Image(row.toBack, kToBack)] = 1;
    // Must run before the levels are worked out: files whose stacking words are all zero are
    // expected to come out as 0, 1, 2, 3.
    ApplyStackingDefaults(p);
    // A plain int array is what PresetStackingLevels fills; the vectors below are there so that a
    // failure prints all four values at once.
    int levels[4];
    PresetStackingLevels(p, levels);
    EXPECT_EQ(std::vector<int>(levels, levels + 4), std::vector<int>(row.levels, row.levels + 4));
}

INSTANTIATE_TEST_SUITE_P(
    Words, ModulePresetLevels,
    ::testing::Values(LevelRow{"all_zero_duxel", 8, {0, 0, 0, 0}, {0, 0}, 0, -1, {0, 1, 2, 3}},
                      LevelRow{"all_zero_pravo", 9, {0, 0, 0, 0}, {0, 0}, 0, -1, {0, 1, 2, 3}},
                      LevelRow{"all_zero_marcato", 11, {0, 0, 0, 0}, {0, 0}, 0, -1, {0, 1, 2, 3}},
                      LevelRow{"image2_to_back", 8, {0, 0, 0, 0}, {0, 0}, 0, 2, {2, 3, 0, 1}},
                      LevelRow{"image3_to_back", 8, {0, 1, 2, 3}, {0, 1}, 0, 3, {2, 3, 1, 0}},
                      LevelRow{"image0_to_back", 8, {0, 1, 2, 2}, {0, 1}, 0, 0, {0, 1, 3, 2}},
                      LevelRow{"image1_to_back", 9, {0, 1, 2, 3}, {0, 1}, 0, 1, {1, 0, 2, 3}},
                      LevelRow{"pair_0_front_0_and_1", 8, {1, 0, 3, 2}, {1, 0}, 0, -1, {3, 2, 1, 0}},
                      LevelRow{"pair_out_of_range", 8, {1, 1, 3, 3}, {1, 4}, 0, -1, {-1, -1, -1, -1}},
                      LevelRow{"sorel_top_0", 12, {1, 1, 3, 3}, {1, 1}, 0, -1, {3, 2, 1, 0}},
                      LevelRow{"sorel_top_2", 12, {1, 1, 3, 3}, {1, 1}, 2, -1, {3, 1, 0, 2}},
                      LevelRow{"sorel_top_3", 12, {1, 1, 3, 3}, {1, 1}, 3, -1, {2, 1, 0, 3}},
                      LevelRow{"sorel_top_out_of_range", 12, {1, 1, 3, 3}, {1, 1}, 7, -1, {-1, -1, -1, -1}}),
    [](const ::testing::TestParamInfo<LevelRow>& p) { return p.param.name; });

// Takes the windows and helpers of ModulePresetPreview and adds the family number as parameter.
class ModulePresetBorderFrames : public ModulePresetPreview, public ::testing::WithParamInterface<int> {};

// Families 13 and 18 keep image blocks: three nested frames in the image's border colours. The family-18
// file is the family-13 export with its family byte changed (the export writes that block for 13 only).
TEST_P(ModulePresetBorderFrames, AreDrawnInTheImagesBorderColours) {
    const int family = GetParam();
    Current(13);
    timage& im = OpenImage(0, {0.25, 0.25, 0.75, 0.75});
    // The bytes go in as red, green, blue, and the three frames are listed from the outermost to
    // the innermost.
    const BYTE colours[3][3] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}};
    for (int f = 0; f < 3; ++f)
        std::memcpy(im.I_BorderColor[f], colours[f], 3);
    const std::string path = DataFolder() + "Ruv.N0D";
    WritePreset(path);
    if (family != 13) {
        // Builds the image again while the module still has type 13, so that the block of border
        // colours is in it.
        Bytes b(G_PresetFileImage, G_PresetFileImage + BuildPresetZOL4(kLink, kMaster, "Ruv.N0D"));
        b[35] = static_cast<BYTE>(family);
        WriteBytes(path, b);
        // Set only after the export, because the export chooses what to write by the module's
        // type.
        G_Module[kLink][kMaster].I_Style = family;
    }
    Run(0, family, [&](D& d) {
        // The list is scanned again by hand, so that both families show the same .N0D file
        // whatever pattern the dialog took from its type.
        d.m_strPattern = "*.N0D";
        d.m_FileItems.RemoveAll();
        d.m_FileItems.Scan(DataFolder(), "*.N0D", false, kSortNameUp, false, nullptr, nullptr);
        // The count is a separate member and must follow the new list before the strip is built
        // from it.
        d.m_nFileCount = d.m_FileItems.GetSize();
        // A failed ASSERT leaves only this lambda; Run still goes on to close the dialog.
        ASSERT_EQ(d.m_nFileCount, 1);
        d.BuildStrip(kStripW, kStripH);
        // Gives (36, 39), on the left edge and 10 rows below the corner, where a step to the right
        // crosses one frame after the other.
        const int x = 18 + static_cast<int>(74 * 0.25), y = 15 + static_cast<int>(56 * 0.25) + 10;
        EXPECT_EQ(StripPixel(d, x, y), kRed);
        EXPECT_EQ(StripPixel(d, x + 1, y), kGreen);
        EXPECT_EQ(StripPixel(d, x + 2, y), kBlue);
        // Each frame is one pixel wide, so the fourth pixel already shows the output inside the
        // window.
        EXPECT_EQ(StripPixel(d, x + 3, y), kBlack);
    });
}

INSTANTIATE_TEST_SUITE_P(Families, ModulePresetBorderFrames, ::testing::Values(13, 18),
                         [](const ::testing::TestParamInfo<int>& p) {
                             return "family_" + std::to_string(p.param);
                         });

// Calls the text functions directly on the global record, without a dialog or a file.
TEST(ModulePresetTexts, ResolutionModelAndSources) {
    tpresetzol4& p = G_PresetZOL4;
    for (int& v : p.IDData)
        v = 0;
    // With every word zero, mode 0 and standard 0 apply. Mode texts have a space before the
    // bracket, while the custom size checked next has none.
    EXPECT_EQ(PresetResolutionText(p), "1024x768 (60Hz)NTSC");
    p.IDData[kMode] = kCustomMode;
    p.IDData[kCustomWidth] = 1360;
    p.IDData[kCustomHeight] = 768;
    p.IDData[kCustomRefresh] = 60;
    p.IDData[kStandard] = 1;
    EXPECT_EQ(PresetResolutionText(p), "1360x768(60Hz)PAL");
    // The custom size is still in the record but no longer counts, since the mode is not
    // kCustomMode.
    p.IDData[kMode] = 99;
    p.IDData[kStandard] = 5;
    EXPECT_EQ(PresetResolutionText(p), "") << "out of the tables: empty";

    const std::pair<int, const char*> models[] = {
        {0, ""},     {8, "ZOL-Duxel"}, {9, "ZOL-Pravo/Cirrel"}, {11, "ZOL-Marcato"},
        {13, "RUV"}, {18, "Ostrell"},  {12, "ZOL4-Sorel"},      {14, "ZOL4-Sorel"}};
    for (const auto& [family, text] : models)
        EXPECT_EQ(PresetModelText(family), text) << family;

    // A source number means different things by family and by image: in family 9 a 0 is Analog Vga
    // on image 0 but Y/C on image 1, and in family 8 images 1 and 3 have no text at all. Numbers
    // outside a table, negative ones included, give an empty text.
    struct SourceRow {
        int family;
        int sources[4];
        const char* texts[4];
    };
    const SourceRow rows[] = {
        {8, {1, 2, 2, 0}, {"DVI", "", "YUV", ""}},
        {9, {0, 0, 1, 2}, {"Analog Vga", "Y/C", "DVI", "Y/Cb/Cr"}},
        {11, {7, 1, 0, 9}, {"VGA8", "CV", "VGA1", ""}},
        {12, {3, 0, 4, -1}, {"Source4", "Source1", "", ""}},
        {0, {0, 0, 0, 0}, {"", "", "", ""}},
        {8, {3, 0, -2, 0}, {"", "", "", ""}},
    };
    for (const SourceRow& row : rows) {
        // Only the family and the four source words change from row to row; the rest of the record
        // stays as the checks above left it.
        p.IDData[kFamily] = row.family;
        for (int i = 0; i < 4; ++i)
            p.IDData[Image(i, kSource)] = row.sources[i];
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(PresetSourceText(p, i), row.texts[i]) << "family " << row.family << " image " << i;
    }
}

// One family shown from file to screen; top and bottom are the colours of the highest and the
// lowest image.
struct FamilyRow {
    std::string name;
    int type;
    std::string ext, model;
    COLORREF top, bottom; // of the order column
};

class ModulePresetFamilyPreview : public ModulePresetPreview,
                                  public ::testing::WithParamInterface<FamilyRow> {};

TEST_P(ModulePresetFamilyPreview, ShowsTheFileAndItsImageOrder) {
    const FamilyRow& row = GetParam();
    FourOverOne(row.type);
    // Images 1 and 3 are moved so that the windows no longer coincide and can be told apart in the
    // screenshot.
    G_Module[kLink][kMaster].B_Image[0][1].I_CropGoalLeftRate = 0.1;
    G_Module[kLink][kMaster].B_Image[0][3].I_CropGoalTopRate = 0.6;
    G_Module[kLink][kMaster].B_Image[0][3].I_CropGoalBottomRate = 0.95;
    WritePreset(DataFolder() + "Show" + row.ext);
    Run(0, row.type, [&](D& d) {
        d.m_strPattern = "*" + row.ext;
        d.m_FileItems.RemoveAll();
        d.m_FileItems.Scan(DataFolder(), d.m_strPattern, false, kSortNameUp, false, nullptr, nullptr);
        d.m_nFileCount = d.m_FileItems.GetSize();
        const RECT strip = d.FrameRect(D::IDC_STRIP);
        // Built at the size of the dialog's own strip, because CellCentre works out the press
        // position from that frame.
        d.BuildStrip(strip.right - strip.left, strip.bottom - strip.top);
        Press(d, CellCentre(d, 0));
        guikit::ProcessEvents(30);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), "1024x768 (60Hz)NTSC");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_MODEL), row.model);
        guikit::SaveScreenshot(&d, "module_preset_preview_" + row.name);
        // The mask drops bit 0x80, so that type 0x88 would count as family 8 as well.
        if ((row.type & 0x7F) == 8) {
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SOURCE1), "Analog Vga");
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SOURCE1 + 1), "") << "image 2";
            EXPECT_EQ(d.GetDlgItemText(D::IDC_SOURCE1 + 3), "") << "image 4";
        }
        // The order column: the top image's colour in the top row, the lowest in the bottom row.
        const QImage shot = guikit::Grab(&d);
        const RECT r2 = d.FrameRect(D::IDC_ORDER);
        // mid leads to the middle of a row: with rh = 30 it is 12, so the samples lie 15 and 105
        // pixels below the top of the column.
        const int rh = (r2.bottom - r2.top) / 4, mid = (rh - 6) / 2;
        // Read from a grab of the dialog and not from the strip's bitmap, hence Near instead of an
        // exact comparison.
        EXPECT_TRUE(Near(guikit::PixelAt(shot, r2.left + 4, r2.top + 3 + mid), row.top));
        EXPECT_TRUE(Near(guikit::PixelAt(shot, r2.left + 4, r2.top + 3 + 3 * rh + mid), row.bottom));
    });
}

INSTANTIATE_TEST_SUITE_P(Families, ModulePresetFamilyPreview,
                         ::testing::Values(FamilyRow{"duxel", 8, ".N08", "ZOL-Duxel", kYellow, kRed},
                                           FamilyRow{"pravo", 9, ".N09", "ZOL-Pravo/Cirrel", kYellow, kRed},
                                           FamilyRow{"marcato", 11, ".N0B", "ZOL-Marcato", kYellow, kRed},
                                           FamilyRow{"ruv", 13, ".N0D", "RUV", kRed, kYellow},
                                           FamilyRow{"sorel", 12, ".N04", "ZOL4-Sorel", kRed, kYellow}),
                         [](const ::testing::TestParamInfo<FamilyRow>& p) { return p.param.name; });

// The good file comes first on purpose: its drawing and texts are what could wrongly remain when
// the next file cannot be read.
TEST_F(ModulePresetPreview, AFileThatCannotBeOpenedShowsNothingOfTheOneBefore) {
    FourOverOne(0x88);
    SetModuleMode("Duxel", "S_Duxel_IsUseFTPFile", "1");
    AddModuleFile("Good.N08");
    // Adds the row to the module's list without writing the file. Rows keep the order of the list;
    // sorted by name, Gone would come before Good.
    AddModuleFile("Gone.N08", false);
    Run(0, 0x88, [&](D& d) {
        d.BuildStrip(kStripW, kStripH);
        EXPECT_EQ(StripPixel(d, 18, 15), kBlack) << "the good file's output";
        EXPECT_EQ(StripPixel(d, 18, 96 + 15), kGray) << "the missing one draws no output";
        const RECT strip = d.FrameRect(D::IDC_STRIP);
        // Back to the dialog's own strip size, since the presses below are placed by it.
        d.BuildStrip(strip.right - strip.left, strip.bottom - strip.top);
        Press(d, CellCentre(d, 0));
        guikit::ProcessEvents(30);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_MODEL), "ZOL-Duxel");
        Press(d, CellCentre(d, 1));
        guikit::ProcessEvents(30);
        // The name comes from the list row, so it appears even though the file does not; the texts
        // taken from the file's content must be empty.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_FILE_NAME), "Gone");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_MODEL), "");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_RESOLUTION), "");
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SOURCE1), "");
    });
}

TEST_F(ModulePresetPreview, AnInputOutOfTheColourTableDrawsNoFrameAndNoAspectNoOutput) {
    Current(11);
    OpenImage(0, {0.25, 0.25, 0.75, 0.75}, 12); // no such input
    PcFiles(1, ".N0B");
    G_Module[kLink][kMaster].B_OutputMode[0] = 15; // a mode without size or aspect
    // The same name overwrites the first File0, which is why the folder ends up with three files
    // and not four.
    PcFiles(1, ".N0B");                            // File0 again, now without aspect
    WritePreset(DataFolder() + "Zero.N0B");
    G_Module[kLink][kMaster].B_OutputMode[0] = 0;
    WritePreset(DataFolder() + "Aspect.N0B");
    Run(0, 11, [&](D& d) {
        // The order by name fixes the cells: Aspect is cell 0, File0 cell 1 below it, and Zero
        // cell 2 at the top of column 1.
        ASSERT_EQ(d.m_nFileCount, 3); // Aspect, File0, Zero
        d.BuildStrip(kStripW, kStripH);
        const int x = 18 + static_cast<int>(74 * 0.25), y = 15 + static_cast<int>(56 * 0.25) + 10;
        EXPECT_EQ(StripPixel(d, x, y), kBlack) << "the output, but no frame for input 12";
        // This is Zero's cell, at the place where a 4:3 output would begin.
        EXPECT_EQ(StripPixel(d, 112 + 18, 15), kGray) << "no aspect: no output";
        Press(d, CellCentre(d, 0));
        guikit::ProcessEvents(30);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_SOURCE1), "");
        Press(d, CellCentre(d, 1));
        guikit::ProcessEvents(30);
        // File0 has no aspect and so no output in the strip, but its file can be read and still
        // gives the model text.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_MODEL), "ZOL-Marcato");
    });
}

} // namespace

} // namespace module_preset_preview_tests
