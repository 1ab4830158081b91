// Text presets written by outside tools (Python's configparser, crudini) read into the older-family
// work area.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <string>

#include "common/temp_dir.h"
#include "moduledb/preset/preset_text_ini.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/globals.h"

namespace preset_text_ini_tests {

namespace {

// Reads INI files written by real Python and crudini runs with ReadPresetINI and compares the
// global work area with the expected values. SetUp first fills the fields with -1 and "old", so a
// field that was read as missing (0 or empty) can be told from one the reader never touched. A
// test creates its file in the temporary directory, calls the reader and then looks at
// G_PresetZOL4. TearDown puts that global back to its defaults.
class TextPreset : public ::testing::Test {
  protected:
    void SetUp() override {
        // What a previous preset left: every field the reader writes, and one it must keep.
        tpresetzol4& p = G_PresetZOL4;
        for (int& v : p.IDData)
            v = -1;
        for (double& r : p.ImageWndSideRate)
            r = -1;
        for (double& r : p.ImageWndCropSideRate)
            r = -1;
        for (auto& image : p.OSDString)
            for (auto& text : image)
                text = "old";
        for (auto& source : p.RouterSourceOSD)
            for (auto& text : source)
                text = "old";
        for (int n = 0; n < 10; ++n)
            p.RouterOSDx[n] = p.RouterOSDy[n] = p.RouterOSDSize[n] = p.RouterOSDFontColor[n] =
                p.RouterOSDFontBackGroundColor[n] = p.RouterOSDnChar[n] = -1;
    }
    void TearDown() override { G_PresetZOL4 = tpresetzol4{}; }
    std::string Run(const std::string& command) {
        // A failing command is reported with its text, but the test goes on and its later checks
        // will probably fail as well.
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return command;
    }
    TempDir dir;
};

TEST_F(TextPreset, ConfigparserFileReadsWithProfileRules) {
    const std::string path = dir.file("p.N04");
    // PRESET_INI_WRITER is a macro with the path of a Python script, which gets the path of the
    // file to write as its argument.
    Run(std::string("/usr/bin/python3 ") + PRESET_INI_WRITER + " " + path);
    ReadPresetINI(path);
    const tpresetzol4& p = G_PresetZOL4;

    // Sections and keys in any case; numbers by their leading digits; missing keys 0.
    const int ids[][2] = {{0, 7}, {1, 1},  {2, 12}, {3, -16},  {4, 9},         {5, 42},
                          {6, 0}, {60, 1}, {62, 0}, {77, 300}, {100, INT_MAX}, {179, -3}};
    // The pairs are index and expected value. Index 179 is the last one read; an expected 0 proves
    // a write, because SetUp left -1 there.
    for (const auto& [index, value] : ids)
        EXPECT_EQ(p.IDData[index], value) << "IDData[" << index << "]";
    EXPECT_EQ(p.IDData[180], -1) << "only entries 0..179 are read or cleared";
    EXPECT_EQ(p.IDData[200], -1);

    EXPECT_DOUBLE_EQ(p.ImageWndSideRate[0], 0.5);
    EXPECT_DOUBLE_EQ(p.ImageWndSideRate[1], 0.0);
    EXPECT_DOUBLE_EQ(p.ImageWndSideRate[39], 0.25);
    // The index shares a double array with the value, hence the cast below.
    const double crops[][2] = {{0, 0.125}, {1, 0}, {4, 0.5}, {5, -0.25}, {6, 0.15}, {7, 7}, {8, 0}, {79, 0}};
    for (const auto& [index, value] : crops)
        EXPECT_DOUBLE_EQ(p.ImageWndCropSideRate[static_cast<int>(index)], value) << "crop rate " << index;

    EXPECT_EQ(p.OSDString[0][0], "Camera 1");
    EXPECT_EQ(p.OSDString[0][1], "");
    // An equals sign and a semicolon inside a value belong to the text: neither splits it again
    // nor starts a comment.
    EXPECT_EQ(p.OSDString[1][2], "a=b;c");
    EXPECT_EQ(p.OSDString[2][1], "quoted");
    EXPECT_EQ(p.OSDString[3][3], std::string(254, 'x')) << "a long value is cut to 254 characters";

    EXPECT_EQ(p.RouterSourceOSD[9][3], "Src");
    EXPECT_EQ(p.RouterSourceOSD[0][0], "") << "router texts are read even when missing";
    EXPECT_EQ(p.RouterOSDx[2], 15);
    EXPECT_EQ(p.RouterOSDy[2], 16);
    EXPECT_EQ(p.RouterOSDSize[2], 3);
    EXPECT_EQ(p.RouterOSDFontColor[2], 4);
    EXPECT_EQ(p.RouterOSDFontBackGroundColor[9], 5);
    EXPECT_EQ(p.RouterOSDnChar[0], 6);
    // This key has no value for output 0, and the -1 from SetUp must still give way to 0.
    EXPECT_EQ(p.RouterOSDx[0], 0);
}

TEST_F(TextPreset, CrudiniFileWithoutOsdSection) {
    const std::string path = dir.file("c.ZOL4");
    // The single quotes keep the shell from treating the brackets as a file pattern.
    Run("crudini --set " + path + " IDData 'IDData[12]' 8");
    // Leading blanks are skipped and the text after the digits is ignored, which gives 25.
    Run("crudini --set " + path + " IDData 'IDData[13]' '  25 windows'");
    // Section and key are in other cases than the names used above, yet entry 20 is found.
    Run("crudini --set " + path + " imagewndcropsiderate 'IMAGEWNDCROPSIDERATE[20]' 0.75");
    ReadPresetINI(path);
    const tpresetzol4& p = G_PresetZOL4;
    EXPECT_EQ(p.IDData[12], 8);
    EXPECT_EQ(p.IDData[13], 25);
    EXPECT_EQ(p.IDData[14], 0);
    EXPECT_DOUBLE_EQ(p.ImageWndCropSideRate[20], 0.75);
    for (const auto& image : p.OSDString)
        for (const auto& text : image)
            EXPECT_EQ(text, "");
}

TEST_F(TextPreset, MissingFileGivesZerosAndEmptyTexts) {
    ReadPresetINI(dir.file("none.N04"));
    const tpresetzol4& p = G_PresetZOL4;
    // ASSERT stops at the first wrong entry, so a reader that wrote nothing does not produce 180
    // failures.
    for (int i = 0; i < 180; ++i)
        ASSERT_EQ(p.IDData[i], 0);
    for (double r : p.ImageWndCropSideRate)
        ASSERT_EQ(r, 0.0);
    EXPECT_EQ(p.OSDString[3][3], "");
    EXPECT_EQ(p.RouterSourceOSD[4][1], "");
    EXPECT_EQ(p.RouterOSDnChar[9], 0);
}

} // namespace

} // namespace preset_text_ini_tests
