// Older-family preset export: golden images of each family block, checked again by an independent
// Python reader (lengths, texts, CRC-16/ARC of the trailer), and the files it writes.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "../golden_bytes.h"
#include "../module_file_reader.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"

namespace preset_export_zol4_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kLink = 2;
constexpr int kId = 4;

// A file that cannot be opened gives an empty vector, so the size checks catch it.
std::vector<BYTE> ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Points the data root at a scratch folder named after the process, so test processes running side
// by side do not share files. The current link is 1 while the module under test sits on link 2,
// which shows whether the export follows its own arguments.
class PresetExportZOL4 : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        ResetGroupLayoutState();
        root_ = fs::temp_directory_path() / ("zol4_export_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        G_DataRoot = root_.string();
        G_V.G_nCom = 1;
    }
    void TearDown() override {
        G_DataRoot.clear();
        G_V = {};
        ClearModuleTable();
        ResetGroupLayoutState();
        fs::remove_all(root_);
    }
    tmodule& M() { return G_Module[kLink][kId]; }
    // Writes the built image to a file for the outside reader.
    std::map<std::string, std::string> ReadBack(int length) {
        const fs::path path = root_ / "built.bin";
        // The stream is a temporary, so the file is closed and flushed before the reader opens it.
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(G_PresetFileImage), length);
        return module_file_reader::Read(path.string(), "preset");
    }
    fs::path root_;
};

// Gives the fields values that can be told apart, then compares the built image with a golden one.
// Positions 35 to 384 are the fixed part, the label records of images 0 and 2 follow, and then the
// tail.
TEST_F(PresetExportZOL4, Family8FixedPartWindowRecordsLabelsAndTail) {
    tmodule& m = M();
    m.I_Style = 0x88; // family 8 on a board with sub-IDs: the file keeps the whole type byte
    m.B_VideoStandard[0] = 1;
    m.B_OutputMode[0] = 0x12;
    m.B_FadeTime = 7;
    for (int i = 0; i < 4; ++i)
        m.B_InputOffset[0][i] = i + 1;
    m.B_SlaveSeries[1] = 0x21;
    m.B_WndSeries_Slave1[1] = 0x22;
    m.B_WndSeries_Slave2[1] = 0x23;
    m.B_WndTop_ZOL4x[0] = 2;
    m.B_FullScreen[0] = 1;
    m.B_LayoutNumber = 8;
    for (int i = 0; i < 9; ++i)
        m.B_LayoutValues[i] = 0x30 + i;
    m.B_SerialPortValues[0] = 0x55;
    m.B_LayoutValue = 0x66;
    m.B_BaudRateIndex = 0x19;
    m.B_GroupIndex[0] = 3;
    G_GroupFullScreen[3] = 1;
    m.B_OutputState[0] = 2;
    std::memcpy(m.B_YDelay, "\x71\x72\x73", 3);
    // Six bytes are set, but the tail carries the first three.
    std::memcpy(m.B_ColorKey[0], "\x81\x82\x83\x91\x92\x93", 6);

    timage& a = m.B_Image[0][0];
    a.I_Flags = 0x101;
    a.I_IsOpen = 1;
    a.I_IsCrop = 1;
    a.I_ToBack = 1;
    a.I_Source = 3;
    a.I_DisplayValue = 4;
    // The file order is entries 0, 2, 1, 6, 7, so the run at 55 ends in 80 42 41 43 44.
    a.I_Adjust[0] = 0x80;
    a.I_Adjust[1] = 0x41;
    a.I_Adjust[2] = 0x42;
    a.I_Adjust[6] = 0x43;
    a.I_Adjust[7] = 0x44;
    a.I_CropSourceLeftRate = 0.5;
    // Rates are cut to millionths, not rounded: this gives 999999, or 0F 42 3F.
    a.I_CropSourceTopRate = 0.9999999;
    a.I_CropSourceBottomRate = 1;
    a.I_CropGoalLeftRate = 0.25;
    // Written as bottom, right, top, left: 02 04 01 03 at 123.
    a.I_Trim[0] = 1; // top
    a.I_Trim[1] = 2; // bottom
    a.I_Trim[2] = 3; // left
    a.I_Trim[3] = 4; // right
    const int underscan[5] = {5, 6, 7, 8, 1};
    std::copy(underscan, underscan + 5, a.I_Underscan);
    a.I_LabelDirty = 1;
    a.I_LabelValues[0] = 0x11;
    a.I_LabelValues[1] = 0x12;
    a.I_LabelSize = 0x13;
    a.I_LabelPos[0] = 0x14;
    a.I_LabelPos[1] = 0x15;
    a.OSDString[0] = "AB";
    a.OSDString[2] = "C";
    a.I_AdjustBytes[0] = 0x61;
    a.I_AdjustBytes[1] = 0x62;
    timage& b = m.B_Image[0][1];
    b.OSDString[0] = "not written: family 8 keeps images 0 and 2";
    timage& c = m.B_Image[0][2];
    c.I_LabelDirty = 3;
    c.I_LabelValues[0] = 0x21;
    c.I_LabelValues[1] = 0x22;
    c.I_LabelSize = 0x23;
    c.I_LabelPos[0] = 0x24;
    c.I_LabelPos[1] = 0x25;
    c.OSDString[0] = "XYZ";
    c.I_AdjustBytes[0] = 0x63;
    c.I_AdjustBytes[1] = 0x64;

    const int length = BuildPresetZOL4(kLink, kId, "Night");
    // The tail starts at 423 with ten bytes. 5A A5, the version and a two-byte CRC end it: 423 +
    // 15 = 438.
    ASSERT_EQ(length, 438);
    const std::string runs =
        "0: 05 'Night' / 35: 88 01 12 07 01 02 03 04 21 22 23 02 01 08 31 32 30 35 36 37 /"
        "55: 01 01 01 00 01 03 04 80 42 41 43 44 /"
        "75: 00 07 A1 20 00 0F 42 3F 00 00 00 00 00 0F 42 40 00 03 D0 90 /"
        "123: 02 04 01 03 05 07 06 /"
        "370: 33 34 05 55 38 66 09 01 02 06 00 00 00 01 00 /"
        "385: 11 12 03 13 14 15 02 'AB' 00 01 'C' 00 / 404: 21 22 03 23 24 25 03 'XYZ' 00 00 00 /"
        "423: 61 62 63 64 71 72 73 81 82 83 / 433: 5A A5 02";
    // The golden part stops before the CRC, which the outside reader recomputes.
    EXPECT_TRUE(golden::Same(golden::Image(436, runs), G_PresetFileImage));
    // The image buffer is shared between builds, so bytes past the length would otherwise keep
    // parts of an older file.
    for (int i = length; i < kPresetFileImageSize; ++i)
        ASSERT_EQ(G_PresetFileImage[i], 0) << i;

    auto r = ReadBack(length);
    EXPECT_EQ(r["size"], "438");
    EXPECT_EQ(r["name"], "Night");
    EXPECT_EQ(r["rates0"], "500000 999999 0 1000000 250000 0 0 0 0 0 0 0");
    // The leading number is the sum of the text lengths, stored as the third byte of the record:
    // "AB" and "C" make 3.
    EXPECT_EQ(r["label0"], "3 AB||C|");
    EXPECT_EQ(r["label2"], "3 XYZ|||");
    EXPECT_EQ(r["P"], "423");
    EXPECT_EQ(r["tail"], "61626364717273818283");
    EXPECT_EQ(r["trailer"], "5aa5 version 2");
    EXPECT_EQ(r["trailer_crc"], "ok");

    // Any byte before the trailer is covered by the checksum.
    const WORD before = static_cast<WORD>(G_PresetFileImage[436] << 8 | G_PresetFileImage[437]);
    m.B_LayoutValue = 0x67;
    BuildPresetZOL4(kLink, kId, "Night");
    EXPECT_NE(before, G_PresetFileImage[436] << 8 | G_PresetFileImage[437]);
}

TEST_F(PresetExportZOL4, Family9WithoutTextsAndNameCut) {
    M().I_Style = 9;
    const std::string name40 = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcd";
    const int length = BuildPresetZOL4(kLink, kId, name40);
    // Empty texts still cost a length byte: 385 + 4 * (6 + 4) = 425, and 15 more for the tail and
    // trailer.
    EXPECT_EQ(length, 440);
    // The name has bytes 1 to 34, since the type byte stands at 35.
    EXPECT_EQ(G_PresetFileImage[0], 34);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(G_PresetFileImage + 1), 34), name40.substr(0, 34));
    EXPECT_EQ(G_PresetFileImage[35], 9);
    auto r = ReadBack(length);
    EXPECT_EQ(r["P"], "425");
    EXPECT_EQ(r["end"], "440");
    EXPECT_EQ(r["trailer_crc"], "ok");
}

TEST_F(PresetExportZOL4, Family11RouterTextsAndLongTextsCutToTheImage) {
    tmodule& m = M();
    m.I_Style = 11;
    m.RouterOSDx[0] = 0x10;
    m.RouterOSDFontBackGroundColor[0] = 0x16;
    m.RouterSourceOSD[0][0] = "In1";
    m.RouterSourceOSD[9][3] = "Z";
    int length = BuildPresetZOL4(kLink, kId, "r");
    // Ten 6-byte descriptors reach 445. 40 length bytes and the 4 characters of "In1" and "Z"
    // follow, then the closing 15.
    EXPECT_EQ(length, 445 + 44 + 15);
    // The compared part ends with source 0: 385 + 6 + 4 + 3 = 398.
    EXPECT_TRUE(
        golden::Same(golden::Image(398, "0: 01 'r' / 35: 0B / 385: 10 00 03 00 00 16 03 'In1' 00 00 00"),
                     G_PresetFileImage));
    auto r = ReadBack(length);
    EXPECT_EQ(r["router0"], "3 In1|||");
    EXPECT_EQ(r["router9"], "1 |||Z");
    EXPECT_EQ(r["trailer_crc"], "ok");

    // Forty texts of 300 characters would pass the 2048-byte image and the length bytes: each is cut to
    // 255 and the last ones to what still fits.
    for (auto& texts : m.RouterSourceOSD)
        for (auto& t : texts)
            t.assign(300, 'q');
    length = BuildPresetZOL4(kLink, kId, "r");
    // The texts must leave 15 bytes free, as the tail and trailer still fit and the checksum
    // holds.
    EXPECT_EQ(length, kPresetFileImageSize);
    r = ReadBack(length);
    EXPECT_EQ(r["end"], std::to_string(kPresetFileImageSize));
    EXPECT_EQ(r["trailer_crc"], "ok");
    // The character total has one byte and wraps: 4 * 255 = 1020, stored as 252.
    EXPECT_EQ(r["router0"].substr(0, 4), std::to_string((255 * 4) & 0xFF) + " ");
}

TEST_F(PresetExportZOL4, Family13PackedSettingsAndImageRecords) {
    tmodule& m = M();
    m.I_Style = 13;
    // Sets bit 1 for image 1, which gives the 02 at 385.
    m.B_Image[0][1].I_MeterWordA = 1;
    // Two images share a byte, the lower image in the low nibble: 3, 5 give 0x53 and 7, 9 give
    // 0x97.
    const BYTE nibbles[4] = {3, 5, 7, 9};
    for (int k = 0; k < 4; ++k)
        m.B_Image[0][k].I_Meter.Bytes[0] = nibbles[k];
    // Two bits for each image: 1 for image 0 and 2 for image 3 make 0x81 at 390.
    m.B_Image[0][0].I_Meter.Bytes[2] = 1;
    m.B_Image[0][3].I_Meter.Bytes[2] = 2;
    // Also packed in pairs of bits, lowest first: 1, 2, 3, 0 make 0x39, and 3, 1 make 0x07.
    const BYTE sources[6] = {1, 2, 3, 0, 3, 1};
    std::memcpy(m.B_AudioSource, sources, 6);
    // Goes into the records of all four images as 0x08, and the tally colour likewise. Image 0
    // adds 0x05 for its safe-area switches and so reads 0x0D at 430.
    m.I_IsShow[0] = 1;
    std::memcpy(m.B_TallyColor[0], "\x01\x02\x03", 3);

    timage& a = m.B_Image[0][0];
    a.I_Meter.Bytes[8] = 0x48;
    a.I_Meter.Values[1] = 0x11;
    a.I_Meter.Values[2] = 0x12;
    // Stored low byte first, as 34 12.
    a.I_Meter.Values[0] = 0x1234;
    a.I_Meter.Values[3] = 0x0203;
    // The two bytes share one in the file, the second in the high nibble: 0x21.
    a.I_Meter.Bytes[4] = 1;
    a.I_Meter.Bytes[5] = 2;
    a.I_Border = 0x86;
    std::memcpy(a.I_BorderColor[0], "\x01\x02\x03", 3);
    a.I_SafeArea.I_SafeL1On = 1;
    a.I_SafeArea.I_Show43 = 1;
    a.I_SafeArea.I_SafeL1Ratio = 0x10;
    a.I_SafeArea.I_SafeL2Ratio = 0x20;
    a.I_LabelOptions = 0x02;
    // The low nibble 3 moves up beside the label options 2, making 0x32 at 436.
    a.I_LabelSize = 0x13;
    // The fourth byte is left out of the file, so six colour bytes are written.
    std::memcpy(a.I_LabelColor, "\xAA\xBB\xCC\x00\xDD\xEE\xFF", 7);
    for (int i = 0; i < 11; ++i)
        a.I_AdjustBytes[i] = static_cast<BYTE>(0x8E + i);
    a.OSDString[0] = "Cam1";

    const int length = BuildPresetZOL4(kLink, kId, "");
    // The four records start at 405, 461, 513 and 565; the 4 characters of "Cam1" push the second
    // from 457 to 461.
    ASSERT_EQ(length, 616 + 15);
    const std::string runs =
        "35: 0D / 385: 02 53 97 00 00 81 / 395: 39 07 /"
        "405: 48 11 12 34 12 03 02 / 418: 21 00 86 01 02 03 / 430: 0D 10 20 01 02 03 32 04 AA BB CC "
        "DD EE FF 90 91 92 93 94 95 96 97 98 / 455: 'Cam1' / 486: 08 / 489: 01 02 03 /"
        "538: 08 / 541: 01 02 03 / 590: 08 / 593: 01 02 03 / 616: 8E 8F";
    // Stops after the ten tail bytes, before the marker, version and checksum.
    EXPECT_TRUE(golden::Same(golden::Image(626, runs), G_PresetFileImage));
    auto r = ReadBack(length);
    EXPECT_EQ(r["osd0"], "Cam1");
    EXPECT_EQ(r["P"], "616");
    EXPECT_EQ(r["trailer_crc"], "ok");
}

TEST_F(PresetExportZOL4, OtherFamiliesPutTheTailAfterTheFixedPart) {
    M().I_Style = 5;
    M().B_ColorKey[0][0] = 0x42;
    const int length = BuildPresetZOL4(kLink, kId, "x");
    // 385 + 15: this family has no text part, so the tail follows the fixed part directly.
    EXPECT_EQ(length, 400);
    EXPECT_EQ(G_PresetFileImage[385 + 7], 0x42);
    auto r = ReadBack(length);
    EXPECT_EQ(r["P"], "385");
    EXPECT_EQ(r["trailer_crc"], "ok");
}

TEST_F(PresetExportZOL4, WritesToTheMirrorFolderOrTheDataFolder) {
    M().I_Style = 9;
    G_V.G_nCom = 1; // another link is current: the file still goes to the module's own link
    ExportPresetZOL4(kLink, kId, "Latest", true);
    EXPECT_EQ(G_V.G_nCom, 1);
    // The folder lookup takes no link argument, so the module's link is made current before asking
    // for it.
    G_V.G_nCom = kLink;
    std::string folder;
    GetModuleTempFolder(9, kId, 0, &folder);
    const auto latest = ReadAll(folder + "Latest");
    ASSERT_EQ(latest.size(), 440u);
    // The file must hold exactly the image left by the last build.
    EXPECT_TRUE(std::equal(latest.begin(), latest.end(), G_PresetFileImage));
    EXPECT_TRUE(fs::is_directory(root_ / "Korvane_ZOL" / "Temporary"));

    ExportPresetZOL4(kLink, kId, "Mine.N09", false);
    EXPECT_EQ(ReadAll(root_ / "Korvane_ZOL" / "Mine.N09").size(), 440u);
    EXPECT_EQ(
        module_file_reader::Read((root_ / "Korvane_ZOL" / "Mine.N09").string(), "preset")["trailer_crc"],
        "ok");

    // A name that is not a plain file name writes nothing, inside or outside the data folder.
    ExportPresetZOL4(kLink, kId, "../escape", false);
    ExportPresetZOL4(kLink, kId, "a/b", true);
    // From the Korvane_ZOL folder, "../escape" would land here, in the scratch root.
    EXPECT_FALSE(fs::exists(root_ / "escape"));
    EXPECT_FALSE(fs::exists(fs::path(folder) / "a"));
}

} // namespace

} // namespace preset_export_zol4_tests
