// Preset builders: golden byte images per layout, each read back by the independent reader with its CRC
// recomputed; the caps and minimums that rewrite the record; the work areas the builders leave.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "moduledb/helpers.h"
#include "moduledb/preset/preset_build.h"
#include "preset_file_reader.h"
#include "preset_fixture.h"

namespace preset_build_tests {

namespace {

using namespace preset_test;

// Cuts the work buffer to the length that PresetImageLength finds from the type and the bytes
// themselves, so a wrong length field reaches the reader as a wrong file.
std::vector<BYTE> FileOf(const BYTE* buffer, int type) {
    return {buffer, buffer + PresetImageLength(type, buffer)};
}

// Builds into a zeroed buffer that is much larger than the images made here. Tests with several
// cases call SetUp again between them, which zeroes the buffer and keeps bytes of a longer image
// from passing for part of the next one.
class PresetBuild : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        buffer_.assign(10240, 0);
    }
    // A window of output 0 at these rates of the output.
    static void Place(int i, double l, double t, double r, double b) {
        // The source crop is set to the full picture, so a test that wants another crop has to
        // change it after this call.
        timage& image = Image(0, i);
        image.I_IsOpen = 1;
        image.I_CropGoalLeftRate = l;
        image.I_CropGoalTopRate = t;
        image.I_CropGoalRightRate = r;
        image.I_CropGoalBottomRate = b;
        image.I_CropSourceLeftRate = 0;
        image.I_CropSourceTopRate = 0;
        image.I_CropSourceRightRate = 1;
        image.I_CropSourceBottomRate = 1;
    }
    // Lays windows out on a two by two grid, column i % 2 and row i / 2 % 2. Window 3 covers 0.5
    // to 1 both ways; window 4 wraps round to the place of window 0.
    static void Quad(int count) {
        for (int i = 0; i < count; ++i)
            Place(i, 0.5 * (i % 2), 0.5 * (i / 2 % 2), 0.5 * (i % 2) + 0.5, 0.5 * (i / 2 % 2) + 0.5);
    }
    std::vector<BYTE> buffer_;
};

TEST_F(PresetBuild, Family17FourWindowsAtDefaults) {
    tmodule& m = Module(17, 4);
    m.B_OutputSize[0] = {1024, 768};
    Quad(4);
    std::memcpy(Image(0, 1).I_LabelText, "Camera 2", 9);
    Image(0, 1).I_Flags = 1;
    Image(0, 2).I_Border = 0x83;
    std::memcpy(m.B_Clock[0].ClockText, "Clock", 6);
    m.B_Clock[0].ClockRate[2] = 0.25;
    m.B_Clock[0].ClockRate[3] = 0.1;
    m.B_Clock[0].ClockFlags = 1;
    UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
    // 4 + 100 + 4 * 112 = 552 = 0x0228, high byte first.
    EXPECT_EQ(buffer_[0], 0x02);
    EXPECT_EQ(buffer_[1], 0x28);
    auto f = preset_file_reader::Read(FileOf(buffer_.data(), 17), "zol8000");
    EXPECT_EQ(f["length"], "552");
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["header"], "100 kind 4 mode 2 fs 0 fsimage 0 labelmode 0");
    // Clock: 1024 x 0.25 = 256; (768 - 2 - 2) x 0.1 = 76.
    EXPECT_EQ(f["clock"], "0 0 256 76 flags 1 text Clock");
    EXPECT_EQ(f["records"], "4");
    EXPECT_EQ(f["rec0"].substr(0, 37), "len 112 geo 0 0 512 384 crop 0 0 1024");
    EXPECT_EQ(f["rec1"].substr(0, 20), "len 112 geo 512 0 51");
    EXPECT_NE(f["rec1"].find("label 1 0 Camera 2"), std::string::npos) << f["rec1"];
    EXPECT_NE(f["rec2"].find("border 0 3"), std::string::npos) << "bit 7: border off; width 3";
    // The builder leaves the same bytes in its work area. The fourth record starts after the
    // prefix, the 100-byte header and three records.
    EXPECT_EQ(std::memcmp(G_PresetZOL8000.window[3], buffer_.data() + 4 + 100 + 3 * 112, 112), 0);
    EXPECT_EQ(std::memcmp(G_PresetZOL8000.header, buffer_.data() + 4, 100), 0);
}

TEST_F(PresetBuild, Family17WidthCapByLabelModeAndProductMode) {
    struct Case {
        // Here width is the cap in force, not the width expected in the record.
        int product, labelMode, width;
    };
    for (const Case c : {Case{0, 1, 1280}, Case{2, 1, 1312}, Case{0, 0, 1312}}) {
        SetUp();
        tmodule& m = Module(17, 1);
        G_ProductMode = c.product;
        m.B_SizeLimit[0] = static_cast<BYTE>(c.labelMode);
        m.B_OutputMode[0] = 13; // 1920 x 1080
        // Asks for 1300 x 1000. Of the two caps only 1280 is narrow enough to bite; 1296 and 1300
        // both pass under 1312.
        Place(0, 0, 0, 1300.0 / 1920, 1000.0 / 1080);
        UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
        // The first record starts at 4 + 100. The flag is false for words stored high byte first
        // and true for the Ostrell record further down.
        const PresetFields r(buffer_.data() + 104, false);
        // Product mode 2 rounds to even sizes (1300), the others to 16 (1296); then the cap.
        const int expected = c.width == 1280 ? 1280 : (c.product == 2 ? 1300 : 1296);
        EXPECT_EQ(r.U16(6), expected) << c.product << " " << c.labelMode;
        // When the 1280 cap applies, the height is cut as well, from 1000 to 900.
        EXPECT_EQ(r.U16(8), c.width == 1280 ? 900 : 1000);
    }
}

// A crop below 96 x 80 is enlarged, and shifted back if it then leaves the source. Across, 1000 to
// 1050 becomes 96 wide and must end at 1024, so it starts at 928. Down, 100 + 80 = 180 still fits
// in 768, so the top stays and just the bottom moves. The rates in the module record change too,
// not merely the file.
TEST_F(PresetBuild, Family17CropMinimumsMoveTheBoxInside) {
    Module(17, 2);
    Place(0, 0, 0, 1, 1);
    Place(1, 0, 0, 1, 1);
    timage& a = Image(0, 0);
    a.I_CropSourceLeftRate = 1000.0 / 1024; // 50 wide at the right edge
    a.I_CropSourceRightRate = 1050.0 / 1024;
    a.I_CropSourceTopRate = 100.0 / 768; // 10 high inside
    a.I_CropSourceBottomRate = 110.0 / 768;
    UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
    const PresetFields r(buffer_.data() + 104, false);
    EXPECT_EQ(r.U16(14), 96);
    EXPECT_DOUBLE_EQ(a.I_CropSourceLeftRate, 928.0 / 1024);
    EXPECT_DOUBLE_EQ(a.I_CropSourceRightRate, 1.0);
    EXPECT_EQ(r.U16(10), 928) << "the record keeps to the moved rates";
    EXPECT_EQ(r.U16(16), 80);
    EXPECT_EQ(r.U16(12), 100);
    EXPECT_DOUBLE_EQ(a.I_CropSourceBottomRate, 180.0 / 768);
}

// This layout is 4 + 135 + 4 * 184 = 875 bytes, or 0x036B. Its geometry gives right and bottom
// edges, 1024 and 768 for window 3, where family 17 gives width and height.
TEST_F(PresetBuild, Family15FourWindowsAndTheFullScreenCap) {
    tmodule& m = Module(15 | 0x80, 4);
    m.B_OutputSize[0] = {1024, 768};
    Quad(4);
    std::memcpy(Image(0, 3).I_LabelText, "Four", 5);
    Image(0, 3).I_Meter.Values[0] = 0x1234;
    UpdataSaveIDImageData_C21(kLink, kId, 0, buffer_.data());
    EXPECT_EQ(buffer_[0], 0x03);
    EXPECT_EQ(buffer_[1], 0x6B);
    // The first record starts at 4 + 135 = 139 with its own length, 0x00B8 = 184.
    EXPECT_EQ(buffer_[139], 0x00);
    EXPECT_EQ(buffer_[140], 0xB8);
    auto f = preset_file_reader::Read(FileOf(buffer_.data(), 0x8F), "ruv8004");
    EXPECT_EQ(f["length"], "875");
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["header"], "135 kind 5 mode 2 std 0 fs 0 fsimage 0");
    EXPECT_EQ(f["records"], "4");
    EXPECT_EQ(f["rec3"].substr(0, 40), "len 184 geo 512 384 1024 768 crop 0 0 10");
    // The on-screen value 0x1234 reads as 4660 in decimal.
    EXPECT_NE(f["rec3"].find("label Four osd 4660 "), std::string::npos) << f["rec3"];
    EXPECT_NE(f["rec0"].find("safe 128"), std::string::npos) << "bit 7 of the safe-area switch is set";
    EXPECT_EQ(Image(0, 0).I_CropKey.Bytes[0], 0x80) << "and kept in the record";

    // The full-screen window is cut to 1024 x 764 on a wider output, rates and all.
    SetUp();
    tmodule& w = Module(15 | 0x80, 1);
    w.B_OutputMode[0] = 13; // 1920 x 1080
    w.B_OutputSize[0] = {1920, 1080};
    w.B_FullScreen[0] = 1;
    w.B_FullScreenImage[0] = 0;
    Place(0, 0, 0, 1, 1);
    UpdataSaveIDImageData_C21(kLink, kId, 0, buffer_.data());
    const PresetFields r(buffer_.data() + 139, false);
    EXPECT_EQ(r.U16(6), 1024);
    EXPECT_EQ(r.U16(8), 764);
    // The cut is written back as rates of the real output size, so the record and the file
    // describe the same window.
    EXPECT_DOUBLE_EQ(Image(0, 0).I_CropGoalRightRate, 1024.0 / 1920);
    EXPECT_DOUBLE_EQ(Image(0, 0).I_CropGoalBottomRate, 764.0 / 1080);
}

TEST_F(PresetBuild, LittleEndianLayoutsStoreTheirCrcLowByteFirst) {
    Module(20, 2);
    Quad(2);
    UpdataSaveIDImageData_RUV8001(kLink, kId, 0, buffer_.data());
    // 4 + 16 + 2 * 112 = 244 = 0x00F4, low byte first. The header length 0x0010 at byte 4 follows
    // the same order.
    EXPECT_EQ(buffer_[0], 0xF4);
    EXPECT_EQ(buffer_[1], 0x00);
    EXPECT_EQ(buffer_[4], 0x10);
    EXPECT_EQ(buffer_[5], 0x00);
    // The CRC covers what follows the four prefix bytes: 244 - 4 = 240.
    const WORD crc = CRC16(buffer_.data() + 4, 240);
    EXPECT_EQ(buffer_[2], crc & 0xFF);
    EXPECT_EQ(buffer_[3], crc >> 8);
    auto f = preset_file_reader::Read(FileOf(buffer_.data(), 20), "ruv8001");
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["records"], "2");
    EXPECT_EQ(f["rec1"], "len 112 geo 512 0 512 384");

    // Ostrell: a sub-type with bit 0x40 writes the short header and records.
    SetUp();
    tmodule& o = Module(18, 3);
    o.B_SubType = 0x40;
    Quad(3);
    UpdataSaveIDImageData_Ostrell(kLink, kId, 0, buffer_.data(), 0);
    f = preset_file_reader::Read(FileOf(buffer_.data(), 18), "ostrell");
    // The short form has a 15-byte header and 111-byte records, one byte less than the usual 16
    // and 112.
    EXPECT_EQ(f["length"], std::to_string(4 + 15 + 3 * 111));
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["header"], "15 kind 3 mode 2 fs 0 fsimage 0");
    EXPECT_EQ(f["rec2"], "len 111 geo 0 384 512 384");
    EXPECT_EQ(f["end"], f["length"]);
}

// With B_DVIFullScreen set, the fifth window is written from I_SavedRate. Quad put that window at
// 0, 0, so reading 512, 384 shows that the saved rates were used. They span 0.05 of the output,
// about 51 x 38, which is raised to 128 x 120 without moving the corner.
TEST_F(PresetBuild, OstrellSavedFullScreenWindowHasItsMinimums) {
    tmodule& m = Module(18, 5);
    m.B_DVIFullScreen = 1;
    Quad(5);
    timage& w = Image(0, 4);
    w.I_SavedRate[0] = 0.5;
    w.I_SavedRate[1] = 0.5;
    w.I_SavedRate[2] = 0.55;
    w.I_SavedRate[3] = 0.55;
    w.I_MeterWordA = 0x3F;
    UpdataSaveIDImageData_Ostrell(kLink, kId, 0, buffer_.data(), 0);
    // The fifth record lies behind the prefix, a 16-byte header and four 112-byte records.
    const BYTE* r = buffer_.data() + 4 + 16 + 4 * 112;
    const PresetFields f(r, true);
    EXPECT_EQ(f.U16(2), 512);
    EXPECT_EQ(f.U16(4), 384);
    EXPECT_EQ(f.U16(6), 128);
    EXPECT_EQ(f.U16(8), 120);
    EXPECT_EQ(std::vector<int>(r + 94, r + 99), (std::vector<int>{0, 0, 0, 100, 0}));
}

// Without windows a file is its prefix and header: 4 + 100, 4 + 135, and 4 + 16 for types 18 and
// 20. Those last two keep the CRC low byte first, so the check joins its bytes by type.
TEST_F(PresetBuild, HeaderOnlyFilesForOutputsWithoutWindows) {
    struct Case {
        int type;
        int length;
    };
    for (const Case c : {Case{17, 104}, Case{15, 139}, Case{18, 20}, Case{20, 20}}) {
        SetUp();
        Module(c.type, 0);
        if (c.type == 17) UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
        if (c.type == 15) UpdataSaveIDImageData_C21(kLink, kId, 0, buffer_.data());
        if (c.type == 18) UpdataSaveIDImageData_Ostrell(kLink, kId, 0, buffer_.data(), 0);
        if (c.type == 20) UpdataSaveIDImageData_RUV8001(kLink, kId, 0, buffer_.data());
        const auto image = FileOf(buffer_.data(), c.type);
        EXPECT_EQ(static_cast<int>(image.size()), c.length) << c.type;
        EXPECT_EQ(CRC16(image.data() + 4, c.length - 4),
                  c.type == 18 || c.type == 20 ? image[2] | (image[3] << 8) : (image[2] << 8) | image[3]);
        // Holds because SetUp zeroed the buffer for this case.
        EXPECT_EQ(buffer_[c.length], 0) << "nothing written past the image";
    }
}

// With a zero output size the crop minimum still reaches the file as 96, but a rate would need a
// division by that size, so the rate in the record keeps its 0.01.
TEST_F(PresetBuild, ZeroSizeOutputModeBuildsWithoutDividing) {
    tmodule& m = Module(17, 1);
    m.B_OutputMode[0] = 15; // the mode without a size
    Place(0, 0, 0, 1, 1);
    Image(0, 0).I_CropSourceRightRate = 0.01;
    UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
    const PresetFields r(buffer_.data() + 104, false);
    EXPECT_EQ(r.U16(14), 96);
    EXPECT_DOUBLE_EQ(Image(0, 0).I_CropSourceRightRate, 0.01) << "rates left alone";
}

// A custom output mode (code 58 + entry) is built on its entry's size; an entry whose kind byte is
// neither 0xFF nor 0xFE has none, and builds as the mode without a size does.
TEST_F(PresetBuild, CustomModeSizeByTheEntryKind) {
    struct Case {
        BYTE kind;
        int width, height;
    };
    for (const Case c : {Case{0xFF, 800, 600}, Case{0xFE, 800, 600}, Case{0x00, 0, 0}, Case{0x80, 0, 0}}) {
        SetUp();
        tmodule& m = Module(17, 1);
        // Custom entries are 32 bytes apart behind a 4-byte lead. Byte 0 is the kind, then width
        // and height stand high byte first at 5 and 7. Half of 1600 x 1200 gives the expected 800
        // x 600.
        BYTE* e = G_ManualVModeImage[kId] + 4 + 32 * 3;
        e[0] = c.kind;
        e[5] = 1600 >> 8;
        e[6] = 1600 & 0xFF;
        e[7] = 1200 >> 8;
        e[8] = 1200 & 0xFF;
        m.B_OutputMode[0] = 54; // code 61: custom entry 3
        Place(0, 0, 0, 0.5, 0.5);
        UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
        const PresetFields r(buffer_.data() + 104, false);
        // Copied out now because the second SetUp below zeroes the buffer.
        std::vector<BYTE> built(buffer_.begin() + 104, buffer_.begin() + 104 + 16);
        SCOPED_TRACE(int(c.kind));
        if (c.width > 0) {
            EXPECT_EQ(r.U16(6), c.width);
            EXPECT_EQ(r.U16(8), c.height);
            continue;
        }
        // Builds the reference for the kinds without a size. The first 16 record bytes must match
        // those of mode 15 with the same window.
        SetUp();
        Module(17, 1).B_OutputMode[0] = 15; // the mode without a size
        Place(0, 0, 0, 0.5, 0.5);
        UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
        EXPECT_EQ(built, std::vector<BYTE>(buffer_.begin() + 104, buffer_.begin() + 104 + 16));
    }
}

TEST_F(PresetBuild, TeqFileFromTheMeterWindows) {
    HostLog log;
    tmodule& m = Module(19, 0);
    m.B_OutputMode[0] = 13;
    for (int k = 0; k < 2; ++k) {
        // The header words carry the record sizes 51 and 17, the totals of two meters and three
        // labels, and the labels owned by window 0 and window 1, one and two.
        auto w = std::make_unique<FakeMeterWnd>(log, k);
        PutBE(w->m_PresetHeader.data() + 2, 51);
        PutBE(w->m_PresetHeader.data() + 4, 17);
        PutBE(w->m_PresetHeader.data() + 9, 2);
        PutBE(w->m_PresetHeader.data() + 11, 3);
        PutBE(w->m_PresetHeader.data() + 13, 1);
        PutBE(w->m_PresetHeader.data() + 15, 2);
        w->m_LabelInfo[0] = static_cast<BYTE>(0x80 | k);
        // Marks items as 10 * window + item, 17 bytes apart. Window 0 fills two items but owns
        // one, so its mark 1 is not expected in the file.
        for (int j = 0; j < 2; ++j)
            w->m_MeterInfo[j * 17 + 1] = static_cast<BYTE>(10 * k + j);
        G_pTEQMeterWnd[kLink][kId][0][k] = std::move(w);
    }
    UpdataSaveIDImageData_TEQ8000(kLink, kId, 0, buffer_.data());
    auto f = preset_file_reader::Read(FileOf(buffer_.data(), 19), "teq");
    // 4 + 156 + 2 * 51 + 3 * 17 = 313 bytes.
    EXPECT_EQ(f["length"], std::to_string(4 + 156 + 2 * 51 + 3 * 17));
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["header"], "156 meter_size 51 label_size 17 mode 16 byte7 0");
    EXPECT_EQ(f["meter1"].substr(0, 9), "flags 129");
    // Window 0 owns one label (its item 0), window 1 two (its items 0 and 1).
    const auto rows = f["label_rows"];
    EXPECT_EQ(rows.substr(0, 4), "0,0,");
    EXPECT_NE(rows.find(" 0,10,"), std::string::npos);
    EXPECT_NE(rows.find(" 0,11,"), std::string::npos);
    EXPECT_EQ(G_PresetTEQ8000.label[1][0], 0x81) << "the work area follows the windows";
    // The global table outlives this test, while the windows were given its local log, so they are
    // destroyed before the log goes.
    for (auto& w : G_pTEQMeterWnd[kLink][kId][0])
        w.reset();
}

// The Brennic file is one 153-byte block without window records. Crop values go in whole and
// unscaled, with 1900.7 cut down to 1900, and the 37-character label is cut to 30.
TEST_F(PresetBuild, BrennicBlock) {
    G_ProductMode = 3;
    tmodule& m = Module(17, 1);
    m.PresetHeaderLength = 153;
    timage& i = Image(0, 0);
    i.I_CropSourceRightRate = 1900.7;
    i.I_CropSourceBottomRate = 1000;
    i.I_CropSourceLeftRate = 20;
    i.I_CropSourceTopRate = 10;
    std::memcpy(i.I_LabelText, "Brennic label text longer than thirty", 38);
    i.I_MeterWordA = 0xFF;
    i.I_MeterWordB = 0x8F;
    i.I_ROI.on = 1;
    i.I_ROI.SetWord(8, 0x0102);
    m.I_ColorCorrect = 1;
    m.B_BrennicBytes[0] = 0; // the video channel
    UpdataSaveIDImageData_ZOL8000(kLink, kId, 0, buffer_.data());
    EXPECT_EQ(buffer_[27], 1) << "Color Correct";
    auto f = preset_file_reader::Read(FileOf(buffer_.data(), 17), "brennic");
    EXPECT_EQ(f["length"], "153");
    EXPECT_EQ(f["crc"], "ok");
    EXPECT_EQ(f["crop"], "1900 1000 20 10 mode 0 code 2 label Brennic label text longer than");
    // The reverse of the meter spread that the loader does: 0x8F has bit 0x80, giving the leading
    // 1, but not 0x40, giving the closing 0.
    EXPECT_EQ(f["meter"], "1 255 15 0");
    EXPECT_EQ(f["roi"], "1 0 0 0 0 0 0 0 0 258");
    EXPECT_EQ(std::memcmp(G_PresetBrennic + 4, buffer_.data() + 4, 149), 0);
    // The CRC goes into the file alone, which is why the comparison above starts at byte 4.
    EXPECT_EQ(G_PresetBrennic[2] | G_PresetBrennic[3], 0) << "the work area copy has no CRC";
}

} // namespace

} // namespace preset_build_tests
