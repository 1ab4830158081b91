// Factory presets of the newer families against golden images of their non-zero bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "../golden_bytes.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/default_preset_blocks.h"
#include "moduledb/tables/globals.h"

namespace default_preset_blocks_tests {

namespace {

// Quoted runs are text and the others hex bytes. Byte 28 is 03 here for product mode 0; the
// product mode 2 test reuses this image and changes just that byte.
const char* const kZOLHeader =
    "2: 04 02 / 6: 01 05 / 10: 02 00 01 02 03 04 05 06 07 / 20: 00 00 00 00 00 80 00 46 /"
    "28: 03 01 FF FF FF 00 00 00 01 / 38: 'Clock' / 88: FF FF FF 00 00 FF 01 /"
    "96: 01 FF";

// Builds the expected record for window number k, counted from 1. Position and size are stored as
// 16-bit values, high byte first: left 512 gives the tokens 2 0 and height 384 gives 1 80. The
// remaining bytes are the same for each window, apart from the number in the name.
std::string ZOLRecord(int left, int top, int width, int height, int k) {
    char geometry[64];
    std::snprintf(geometry, sizeof geometry, "2: %x %x %x %x %x %x %x %x /", left >> 8, left & 255, top >> 8,
                  top & 255, width >> 8, width & 255, height >> 8, height & 255);
    return std::string(geometry) +
           "18: 80 80 80 80 / 24: 01 06 FF FF FF CC CC CC AA AA AA 88 88 88 66 66 66 33 33 33 / 44: 01 /"
           "46: 'Window" +
           std::to_string(k) + "' / 78: FF FF FF 00 00 64 / 84: 04 03 10 09 / 91: 04 03";
}

class DefaultPresetBlocks : public ::testing::Test {
  protected:
    // The fillers write to global work areas, so leftovers from an earlier test would show up in
    // records that are expected to be zero. The product mode is a global too, and it changes the
    // ZOL8000 header.
    void SetUp() override {
        ClearPresetWorkAreas();
        G_ProductMode = 0;
    }
    // Puts the mode back even when an expectation failed, so mode 2 does not carry over into other
    // suites.
    void TearDown() override { G_ProductMode = 0; }
};

TEST_F(DefaultPresetBlocks, ZOL8000FourWindowGrid) {
    std::memset(&G_PresetZOL8000, 0x5C, sizeof G_PresetZOL8000); // cleared by the filler itself
    SetDefaultWindowBlocks_ZOL8000(64, 0);
    EXPECT_TRUE(golden::Same(golden::Image(kZOL8000HeaderSize, kZOLHeader), G_PresetZOL8000.header));
    // Left and top of four 512 by 384 tiles in reading order, which together cover 1024 by 768.
    // Record i carries the name with number i + 1.
    const int tiles[4][2] = {{0, 0}, {512, 0}, {0, 384}, {512, 384}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(golden::Same(
            golden::Image(kWindowRecordSize, ZOLRecord(tiles[i][0], tiles[i][1], 512, 384, i + 1)),
            G_PresetZOL8000.window[i]))
            << "record " << i;
    // The unused records were filled with 0x5C above, so zeros here prove that the filler clears
    // the whole area and not just the records it writes.
    for (int i = 4; i < kImagesPerOutput; ++i)
        EXPECT_TRUE(golden::Same(std::vector<BYTE>(kWindowRecordSize, 0), G_PresetZOL8000.window[i]));
}

TEST_F(DefaultPresetBlocks, ZOL8000RecordCountBySubType) {
    struct Case {
        int subType, count;
    };
    // The sub-types do not fall into simple ranges: 8 gives two windows, 9 gives none and 10 gives
    // four. Sub-type 9 comes straight after one with eight windows, so records left behind by the
    // previous call would be counted.
    for (const Case c : {Case{0, 2}, Case{8, 2}, Case{16, 2}, Case{1, 4}, Case{4, 4}, Case{10, 4},
                         Case{12, 4}, Case{18, 4}, Case{20, 4}, Case{64, 4}, Case{65, 4}, Case{5, 8},
                         Case{7, 8}, Case{9, 0}, Case{30, 0}, Case{66, 0}}) {
        SetDefaultWindowBlocks_ZOL8000(static_cast<BYTE>(c.subType), 0);
        int written = 0;
        // Byte 44 is 01 in each filled record and 0 in a cleared one, so it serves as the mark of
        // a written window.
        for (const auto& r : G_PresetZOL8000.window)
            written += r[44] == 1;
        EXPECT_EQ(written, c.count) << "sub-type " << c.subType;
        // The count function and the filler must agree, or code that relies on the count would see
        // too many or too few records.
        EXPECT_EQ(ZOL8000WindowCount(static_cast<BYTE>(c.subType)), c.count);
    }
}

TEST_F(DefaultPresetBlocks, ZOL8000EightWindowsInTheTopHalfAndSideLayouts) {
    // Eight windows form four columns of 256 and two rows of 192. The last one is column 3, row 1,
    // so it starts at 3 * 256 = 768 and 192 and ends at height 384, half of 768.
    SetDefaultWindowBlocks_ZOL8000(6, 0);
    EXPECT_TRUE(golden::Same(golden::Image(kWindowRecordSize, ZOLRecord(768, 192, 256, 192, 8)),
                             G_PresetZOL8000.window[7]));
    SetDefaultWindowBlocks_ZOL8000(0, 0);
    EXPECT_TRUE(golden::Same(golden::Image(kWindowRecordSize, ZOLRecord(512, 0, 512, 384, 2)),
                             G_PresetZOL8000.window[1]));

    // The second argument picks the side layout. With 1 the large window is at the left and the
    // small ones are stacked from x 668, each 256 high, so record 2, the second small one, starts
    // at top 256.
    SetDefaultWindowBlocks_ZOL8000(1, 1);
    EXPECT_TRUE(golden::Same(golden::Image(kWindowRecordSize, ZOLRecord(0, 0, 668, 768, 1)),
                             G_PresetZOL8000.window[0]));
    EXPECT_TRUE(golden::Same(golden::Image(kWindowRecordSize, ZOLRecord(668, 256, 336, 256, 3)),
                             G_PresetZOL8000.window[2]));
    // With 2 the sides swap: the large window starts at 356 and ends at 356 + 668 = 1024, while
    // the small column starts at 0. The large window stays in record 0 either way.
    SetDefaultWindowBlocks_ZOL8000(1, 2);
    EXPECT_TRUE(golden::Same(golden::Image(kWindowRecordSize, ZOLRecord(356, 0, 668, 768, 1)),
                             G_PresetZOL8000.window[0]));
    EXPECT_TRUE(golden::Same(golden::Image(kWindowRecordSize, ZOLRecord(0, 0, 336, 256, 2)),
                             G_PresetZOL8000.window[1]));
}

TEST_F(DefaultPresetBlocks, ZOL8000ClockFlagsOffInProductMode2) {
    // Has to be set before the filler runs, since the filler reads the mode while it builds the
    // header.
    G_ProductMode = 2;
    SetDefaultWindowBlocks_ZOL8000(0, 0);
    std::vector<BYTE> want = golden::Image(kZOL8000HeaderSize, kZOLHeader);
    want[28] = 0;
    EXPECT_TRUE(golden::Same(want, G_PresetZOL8000.header));
}

TEST_F(DefaultPresetBlocks, RUV8004HeaderAndFourTiles) {
    SetDefaultWindowBlocks_RUV8004();
    EXPECT_TRUE(
        golden::Same(golden::Image(kRUV8004HeaderSize, "4: 02 / 8: 01 / 10: 04 / 17: 0F / 22: 02 40 40 40 /"
                                                       "27: 05 05 05 / 34: 00 80 00 51 03 01 FF FF /"
                                                       "46: 01 / 49: 'Clock' / 99: FF FF FF /"
                                                       "104: FF 01 / 114: 0F 02 40 03"),
                     G_PresetRUV8004.header));
    // Unlike the ZOL8000 records, these hold edges and not sizes: left, top, right, bottom, high
    // byte first. The second tile reads 512, 0, 1024, 384, so its width is 1024 - 512.
    const char* const rects[4] = {"2: 00 00 00 00 02 00 01 80", "2: 02 00 00 00 04 00 01 80",
                                  "2: 00 00 01 80 02 00 03 00", "2: 02 00 01 80 04 00 03 00"};
    for (int i = 0; i < 4; ++i) {
        // Two numberings meet here: byte 23 counts from 0 while the name counts from 1, so the
        // first record has 00 and 'Image 1'. The single digit after "0" works because i stays
        // below 10.
        const std::string runs =
            std::string(rects[i]) + "/ 14: 04 / 16: 03 / 18: 80 44 44 / 23: 0" + std::to_string(i) +
            "/ 24: 06 FF FF FF CC CC CC AA AA AA / 34: 01 / 36: 01 / 37: 'Image " + std::to_string(i + 1) +
            "' / 87: FF FF FF / 92: FF FF / 97: 86 / 99: 03 / 101: 03 / 103: 04 01 7A 01 F5 / 109: 03 /"
            "111: 04 01 7A 80 08 A0 02 40 06 10 04 04 9A EF C0 / 131: 01 /"
            "136: 01 88 88 88 66 66 66 33 33 33 05 FF E6 19 / 151: 01 / 153: 80 / 156: 20 04 03 10 09 /"
            "163: 82 FF C0 A2 FF C0 40 40 / 172: 04 03 FF 01 FF 0D FF / 181: 0F FF";
        EXPECT_TRUE(golden::Same(golden::Image(kRUV8004RecordSize, runs), G_PresetRUV8004.window[i]))
            << "record " << i;
    }
    for (int i = 4; i < kImagesPerOutput; ++i)
        EXPECT_TRUE(golden::Same(std::vector<BYTE>(kRUV8004RecordSize, 0), G_PresetRUV8004.window[i]));
}

TEST_F(DefaultPresetBlocks, OstrellInputsWithAndWithoutTheFifth) {
    const char* const header = "2: 04 02 / 5: 63 01 / 9: 02 / 12: 01";
    // The work area is cleared once per test, not per pass. Running 0x01 first means the fifth
    // record is checked for zeros before the 0x81 pass fills it.
    for (const int flags : {0x01, 0x81}) {
        SetDefaultInputBlocks_Ostrell(static_cast<BYTE>(flags));
        EXPECT_TRUE(golden::Same(golden::Image(kOstrellHeaderSize, header), G_PresetOstrell.header));
        for (int i = 0; i < 4; ++i) {
            const std::string runs = "7: 02 / 9: 02 80 40 40 / 15: 0" + std::to_string(i) +
                                     "/ 16: 01 06 FF FF FF CC CC CC AA AA AA 88 88 88 66 66 66 33 33 33 01 /"
                                     "38: 'Input " +
                                     std::to_string(i + 1) +
                                     "' / 88: FF FF FF / 93: 64 01 / 97: 64 04 / 107: 04 03 10 09";
            EXPECT_TRUE(golden::Same(golden::Image(kWindowRecordSize, runs), G_PresetOstrell.window[i]));
        }
        // The fifth input is not a fifth copy of the others: byte 15 is 01 and not its index, and
        // bytes 16 and 36, which are 01 in the first four, stay zero. Without bit 0x80 the whole
        // record must be zero.
        const std::vector<BYTE> fifth =
            flags & 0x80 ? golden::Image(kWindowRecordSize,
                                         "7: 04 / 9: 03 80 80 80 80 / 15: 01 /"
                                         "17: 06 FF FF FF CC CC CC AA AA AA 88 88 88 66 66 66 33 33 33 /"
                                         "38: 'Input 5' / 88: FF FF FF / 93: 64 01 / 97: 64")
                         : std::vector<BYTE>(kWindowRecordSize, 0);
        EXPECT_TRUE(golden::Same(fifth, G_PresetOstrell.window[4])) << "flags " << flags;
    }
}

TEST_F(DefaultPresetBlocks, RUV8001OneInput) {
    SetDefaultInputBlocks_RUV8001(0x80);
    EXPECT_TRUE(
        golden::Same(golden::Image(kRUV8001HeaderSize, "2: 03 02 / 5: 63 01 / 9: 02 / 11: 40 / 13: 0F 02"),
                     G_PresetRUV8001.header));
    // The name starts at 37 and not at 38 as in the Ostrell records, and the bytes after it are
    // shifted by one as well, so the two families cannot share an image.
    EXPECT_TRUE(
        golden::Same(golden::Image(kWindowRecordSize,
                                   "7: 04 / 9: 03 80 40 40 /"
                                   "15: 01 06 FF FF FF CC CC CC AA AA AA 88 88 88 66 66 66 33 33 33 01 /"
                                   "37: 'Input 1' / 87: FF FF FF / 92: 64 04 03 10 09 /"
                                   "98: 80 04 03 FF 01 FF 0D FF / 108: 0F FF"),
                     G_PresetRUV8001.window[0]));
    for (int i = 1; i < kImagesPerOutput; ++i)
        EXPECT_TRUE(golden::Same(std::vector<BYTE>(kWindowRecordSize, 0), G_PresetRUV8001.window[i]));
}

TEST_F(DefaultPresetBlocks, TEQ8000ForSubID2) {
    // The third argument, 0x37, is expected back as byte 6 of the header.
    SetDefaultAudioBlocks_TEQ8000(0, 2, 0x37);
    EXPECT_TRUE(
        golden::Same(golden::Image(kTEQHeaderSize, "0: 00 9C 00 33 00 11 37 19 00 00 01 00 06 00 04 /"
                                                   "141: 04 / 145: 01 / 147: 20 20 20 FF FF FF FF FF"),
                     G_PresetTEQ8000.header));
    EXPECT_TRUE(golden::Same(golden::Image(kTEQLabelSize, "0: 8E / 4: 00 C3 00 60 / 10: FF FF FF / 15: FF /"
                                                          "16: 'A0' / 49: C2"),
                             G_PresetTEQ8000.label[0]));
    // Three fields change from meter to meter. Byte 1 counts up from 80, byte 3 grows by 10 hex,
    // and byte 12 has bit 20 hex set for odd meters with half the index below it: meter 3 gives 20
    // + 1 = 21.
    const char* const meters[4] = {
        "0: C0 80 00 14 00 0C 00 08 00 B0 02 7B 00 00 E6 19 02",
        "0: C0 81 00 24 00 0C 00 08 00 B0 02 7B 20 00 E6 19 02",
        "0: C0 82 00 34 00 0C 00 08 00 B0 02 7B 01 00 E6 19 02",
        "0: C0 83 00 44 00 0C 00 08 00 B0 02 7B 21 00 E6 19 02",
    };
    for (int c = 0; c < 4; ++c)
        EXPECT_TRUE(golden::Same(golden::Image(kTEQMeterSize, meters[c]), G_PresetTEQ8000.meter[c]));
    // Four meters and one label are filled, so the first entry after each group must still be
    // zero.
    EXPECT_TRUE(golden::Same(std::vector<BYTE>(kTEQMeterSize, 0), G_PresetTEQ8000.meter[4]));
    EXPECT_TRUE(golden::Same(std::vector<BYTE>(kTEQLabelSize, 0), G_PresetTEQ8000.label[1]));
}

} // namespace

} // namespace default_preset_blocks_tests
