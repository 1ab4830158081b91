// The group layout file: rates, its reading by Python's configparser and back, the mends of its
// reader and the default tiling.
#include "group_layout_fixture.h"
#include "platform/profile_ini.h"

namespace layout_group_test::group_layout_file_tests {
namespace {

// Pins down what the group layout file holds by saving and loading modules of link 1 in a
// temporary folder. SaveGroupLayout writes one section per module ID, with rates as integers from
// 0 to 10000, and LoadGroupLayout fills the module table again from that section. When the section
// cannot serve, loading places the images on a grid instead, and the grid position lives in the
// control window and carries over from one load to the next. Tests that expect certain tiles
// therefore zero m_TileColumn and m_TileRow first. This fixture supplies module 3 of type 17 and
// the window whose methods are called.
class GroupLayoutFile : public GroupLayoutTest {
  protected:
    void SetUp() override {
        GroupLayoutTest::SetUp();
        Add(3, 17);
        Make();
    }
};

// trunc(rate x 10000) as Debian's Python computes it, for rates that sit near a step.
TEST_F(GroupLayoutFile, RatesAreWrittenAsPythonTruncatesThem) {
    const std::vector<double> rates = {1.0, 0.12345, 0.57,   0.33333, 0.1, 0.29,
                                       0.0, 0.0001,  0.9999, 0.58,    0.7};
    std::string list;
    for (double r : rates) {
        char text[32];
        // Seventeen significant digits let Python parse back the very same double, so both sides
        // truncate the same number. The trailing space separates the arguments on the command
        // line.
        std::snprintf(text, sizeof text, "%.17g ", r);
        list += text;
    }
    // If the script fails, the helper returns "?", no number can be read from it, and the first
    // comparison, against 10000, already fails.
    std::istringstream reference(
        Python("import sys\nprint(' '.join(str(int(float(a) * 10000)) for a in sys.argv[1:]))\n", list));
    for (double r : rates) {
        int expected = -1;
        reference >> expected;
        EXPECT_EQ(RateToFile(r), expected) << r;
    }
    EXPECT_EQ(RateToFile(1.0), 10000);
    EXPECT_EQ(RateToFile(0.12345), 1234);
    EXPECT_EQ(RateToFile(0.57), 5699);
    EXPECT_EQ(RateFromFile(10000), 1.0);
    // Writing truncates, so a rate read back a hair below its step would lose one unit on each
    // load and save. All 10001 file values have to survive the round trip.
    for (int v = 0; v <= 10000; ++v)
        ASSERT_EQ(RateToFile(RateFromFile(v)), v) << "no drift at " << v;
}

TEST_F(GroupLayoutFile, ConfigParserReadsOurFileAndSaveLoadSaveGivesTheSameFile) {
    // With two images, keys for index 0 and 1 are expected and I_IsOpen[2] must be absent; image 1
    // is closed below, yet its keys must still be written.
    G_Module[kLink][3].B_ImageCount[0] = 2;
    Image(3, 0).I_CropGoalLeftRate = 0.57;
    Image(3, 1).I_CropGoalRightRate = 1.0;
    Image(3, 1).I_IsOpen = 0;
    G_Module[kLink][3].B_WndSeries_Slave1[1] = 1;
    G_pImageWnd[kLink][3][0][1]->m_IsCropWnd = 1;
    G_pControlWnd->SaveGroupLayout(kLink, 3);
    const std::string file = GroupLayoutFilePath(kLink);
    EXPECT_EQ(file, m_dir.file("Group1.ncom"));
    const std::string first = Read(file);
    // Setting optionxform to str keeps the case of the keys, which configparser would otherwise
    // turn to lower case. The last line printed checks that the save also set HadUseGroup in the
    // INI.
    const std::string seen =
        Python("import configparser,sys\n"
               "c=configparser.RawConfigParser(); c.optionxform=str; c.read(sys.argv[1])\n"
               "s=c['ID3']\n"
               "print(c.sections(), s['I_IsUse'], s['I_Style'], s['I_CropGoalLeftRate[0]'],"
               " s['I_CropGoalRightRate[1]'], s['I_IsOpen[1]'], s['m_IsCropWnd[1]'],"
               " s['B_WndSeries_Slave1[1]'], 'I_IsOpen[2]' in s)\n"
               "i=configparser.RawConfigParser(); i.optionxform=str; i.read(sys.argv[2])\n"
               "print(i['COM_IP1']['HadUseGroup'])\n",
               file + " " + G_InitialDataIni);
    EXPECT_EQ(seen, "['ID3'] 1 17 5699 10000 0 1 1 False\n1\n");
    // The load turns 0.57 into 0.5699, its stored 5699 divided by 10000. The second save must
    // write 5699 again for the two files to match byte for byte.
    G_pControlWnd->LoadGroupLayout(kLink, 3);
    EXPECT_DOUBLE_EQ(Image(3, 1).I_CropGoalRightRate, 1.0);
    G_pControlWnd->SaveGroupLayout(kLink, 3);
    EXPECT_EQ(Read(file), first);
}

TEST_F(GroupLayoutFile, AFileWrittenByConfigParserLoads) {
    const std::string file = GroupLayoutFilePath(kLink);
    // The script prints nothing, so an empty result means it ran; a failure would give "?". The
    // parser puts spaces around the equals sign, which the loader has to accept.
    ASSERT_EQ(
        Python("import configparser,sys\n"
               "c=configparser.RawConfigParser(); c.optionxform=str\n"
               "c['ID3']={'I_IsUse':'1','I_Style':'17','I_IsOpen[0]':'1','I_CropGoalLeftRate[0]':'2500',"
               "'I_CropGoalBottomRate[0]':'12000','B_WndSeries_Slave1[1]':'1','B_WndTop_ZOL4x[0]':'2'}\n"
               "c.write(open(sys.argv[1],'w'))\n"
               "i=configparser.RawConfigParser(); i.optionxform=str; i['COM_IP1']={'HadUseGroup':'1'}\n"
               "i.write(open(sys.argv[2],'w'))\n",
               file + " " + G_InitialDataIni),
        "");
    G_pControlWnd->LoadGroupLayout(kLink, 3);
    EXPECT_DOUBLE_EQ(Image(3, 0).I_CropGoalLeftRate, 0.25);
    EXPECT_DOUBLE_EQ(Image(3, 0).I_CropGoalBottomRate, 1.0); // clamped
    EXPECT_DOUBLE_EQ(Image(3, 0).I_CropGoalTopRate, 0.0);    // missing key
    EXPECT_EQ(G_Module[kLink][3].B_WndSeries_Slave1[1], 1);
    // The plain order would give 0 here, so 2 can only have come from the file.
    EXPECT_EQ(G_Module[kLink][3].B_WndTop_ZOL4x[0], 2);
}

TEST_F(GroupLayoutFile, SeriesValuesThatNameNoWindowGiveThePlainOrder) {
    G_pControlWnd->SaveGroupLayout(kLink, 3);
    WritePrivateProfileString("ID3", "B_WndSeries_Slave2[1]", "7", GroupLayoutFilePath(kLink).c_str());
    // Changed after the save, so the 0 expected below is the work of the load. One bad value, the
    // 7 in B_WndSeries_Slave2[1], resets all seven fields, not just its own.
    G_Module[kLink][3].B_WndTop_ZOL4x[0] = 3;
    G_pControlWnd->LoadGroupLayout(kLink, 3);
    const tmodule& m = G_Module[kLink][3];
    EXPECT_EQ(std::vector<int>({m.B_WndSeries_Slave1[0], m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[0],
                                m.B_WndSeries_Slave2[1], m.B_SlaveSeries[0], m.B_SlaveSeries[1],
                                m.B_WndTop_ZOL4x[0]}),
              std::vector<int>({0, 1, 2, 3, 0, 1, 0}));
}

TEST_F(GroupLayoutFile, ATEQSectionHoldsNoImageKeysAndAnotherTypeTiles) {
    tmodule& teq = G_Module[kLink][4];
    teq.I_Style = 19;
    // Two images are set so that the missing image keys follow from the type and not from an empty
    // module.
    teq.B_ImageCount[0] = 2;
    G_pControlWnd->SaveGroupLayout(kLink, 4);
    EXPECT_EQ(GetProfileKeyNames(GroupLayoutFilePath(kLink), "ID4"),
              (std::vector<std::string>{"I_IsUse", "I_Style", "B_WndSeries_Slave1[0]",
                                        "B_WndSeries_Slave2[0]", "B_SlaveSeries[0]", "B_WndSeries_Slave1[1]",
                                        "B_WndSeries_Slave2[1]", "B_SlaveSeries[1]", "B_WndTop_ZOL4x[0]"}));
    // A section of type 17 read for a module of type 16 at that ID: default tiling.
    Image(3, 0).I_CropGoalLeftRate = 0.5;
    G_pControlWnd->SaveGroupLayout(kLink, 3);
    // The stored type 17 no longer matches, so the saved left rate of 0.5 must be ignored. Image 0
    // gets the first tile, 0 to 1/8.
    G_Module[kLink][3].I_Style = 16;
    G_FoundCount[kLink] = 2;
    G_pControlWnd->m_TileColumn = G_pControlWnd->m_TileRow = 0;
    G_pControlWnd->LoadGroupLayout(kLink, 3);
    EXPECT_DOUBLE_EQ(Image(3, 0).I_CropGoalLeftRate, 0.0);
    EXPECT_DOUBLE_EQ(Image(3, 0).I_CropGoalRightRate, 1.0 / 8);
}

// One image's expected place after tiling. The number of found modules picks the tile width, and
// the audio byte matters for families 13 and 18, whose images then lie side by side.
struct TileCase {
    const char* name;
    int found, family, images;
    BYTE audio;
    int image; // the image looked at
    double left, top, right;
};

class DefaultTiling : public GroupLayoutTest, public ::testing::WithParamInterface<TileCase> {};

TEST_P(DefaultTiling, PlacesTheImagesOnTheGrid) {
    const TileCase& c = GetParam();
    tmodule& m = Add(2, c.family, 1, c.images);
    m.B_AudioChannel[0][3] = c.audio;
    Make();
    // Set after Add and Make so that the case's own count decides the tile size.
    G_FoundCount[kLink] = c.found;
    G_pControlWnd->m_TileColumn = G_pControlWnd->m_TileRow = 0;
    G_pControlWnd->LoadGroupLayout(kLink, 2); // no file: every key empty
    const timage& im = Image(2, c.image);
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, c.left);
    EXPECT_DOUBLE_EQ(im.I_CropGoalTopRate, c.top);
    EXPECT_DOUBLE_EQ(im.I_CropGoalRightRate, c.right);
}

// Left is the image index times the tile width: image 7 starts at 7/16 with 14 modules but at 7/8
// with 13. A count of 0 also gives sixteenths. With the audio byte at 1, image 2 starts at 2/4 for
// family 13 and at 2/8 for family 18.
INSTANTIATE_TEST_SUITE_P(
    Tiles, DefaultTiling,
    ::testing::Values(TileCase{"FourteenModulesSixteenthsOnOneRow", 14, 17, 8, 0, 7, 7.0 / 16, 0, 8.0 / 16},
                      TileCase{"NoModuleFoundSixteenths", 0, 17, 4, 0, 1, 1.0 / 16, 0, 2.0 / 16},
                      TileCase{"ThirteenModulesEighths", 13, 17, 8, 0, 7, 7.0 / 8, 0, 1.0},
                      TileCase{"Family13WithAudioSideBySideAtAQuarter", 3, 13, 3, 1, 2, 0.5, 0, 0.75},
                      TileCase{"Family18WithAudioSideBySideAtAnEighth", 3, 18, 3, 1, 2, 0.25, 0, 3.0 / 8}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(GroupLayoutTest, TheNinthTileStartsTheSecondRow) {
    Add(1, 17, 1, 8);
    Add(2, 17, 1, 8);
    Make();
    // Zeroed once and not between the loads, because the second module must go on where the first
    // stopped. Eight tiles of an eighth fill row 0, so module 2 begins at column 0 of row 1.
    G_pControlWnd->m_TileColumn = G_pControlWnd->m_TileRow = 0;
    G_pControlWnd->LoadGroupLayout(kLink, 1);
    G_pControlWnd->LoadGroupLayout(kLink, 2);
    EXPECT_DOUBLE_EQ(Image(2, 0).I_CropGoalLeftRate, 0.0);
    EXPECT_DOUBLE_EQ(Image(2, 0).I_CropGoalTopRate, 1.0 / 8);
    EXPECT_DOUBLE_EQ(Image(2, 0).I_CropGoalBottomRate, 2.0 / 8);
    // After sixteen tiles the position has already wrapped to the start of row 2, ready for a
    // further module.
    EXPECT_EQ(G_pControlWnd->m_TileColumn, 0);
    EXPECT_EQ(G_pControlWnd->m_TileRow, 2);
}

} // namespace
} // namespace layout_group_test::group_layout_file_tests
