// Brennic preset block (product mode 3): one flat block for image 0 and the output's own fields.
#include "preset_fixture.h"

namespace preset_test::preset_brennic_tests {
namespace {

// Runs the family 17 loader in product mode 3, so the tests put bytes into the Brennic block and
// read back what Apply leaves in the module record. Code 16 in byte 28 comes out as mode index 13.
class BrennicPreset : public PresetTest {
  protected:
    void SetUp() override {
        PresetTest::SetUp();
        G_ProductMode = 3;
        Module(17, 1);
        B()[28] = 16; // 1920 x 1080
    }
    // Offsets count from the start of the file image, its four length and CRC bytes included.
    static BYTE* B() { return G_PresetBrennic; }
    static void Apply(int sid = 0) { UpdataLoadIDImageData_ZOL8000(kLink, kId, sid); }
};

TEST_F(BrennicPreset, BlockFieldsToImageZero) {
    // The block holds right, bottom, left, top, whereas Crop lists left, top, right, bottom, hence
    // 1000, 500, 9000, 8000 below.
    PutBE(B() + 7, 9000);  // crop right
    PutBE(B() + 9, 8000);  // crop bottom
    PutBE(B() + 11, 1000); // crop left
    PutBE(B() + 13, 500);  // crop top
    B()[6] = 1;
    B()[15] = 0x15;
    B()[16] = 0x16;
    B()[20] = 1;
    B()[21] = 2;
    B()[22] = 3;
    B()[23] = 4;
    B()[24] = 2;
    B()[27] = 1;
    // Thirteen characters and the terminating zero.
    std::memcpy(B() + 33, "Brennic input", 14);
    B()[65] = 0x13;
    B()[74] = 1;
    B()[75] = 0;
    B()[66] = 0x66;
    std::memcpy(B() + 67, "\x01\x02\x03\x04\x05\x06\x07", 7);
    B()[76] = 0x81;
    // The second pair comes first in the block: 30, 40, 10, 20 load as Values 10, 20, 30, 40.
    PutBE(B() + 77, 30);
    PutBE(B() + 79, 40);
    PutBE(B() + 81, 10);
    PutBE(B() + 83, 20);
    B()[85] = 1;
    B()[97] = 0x97;
    PutBE(B() + 147, 0x1234);
    B()[151] = 1;
    B()[152] = 0x52;
    // The old value has bit 0x40 set, so the load must clear a bit as well as set others.
    Image(0, 0).I_LabelSize = 0x40;
    Apply();
    const timage& i = Image(0, 0);
    EXPECT_EQ(M().B_OutputMode[0], 13);
    EXPECT_EQ(M().B_OutputSize[0].width, 1920);
    EXPECT_EQ(i.I_IsOpen, 1);
    EXPECT_EQ(Crop(i), (std::vector<double>{1000, 500, 9000, 8000})); // unscaled
    EXPECT_EQ(Window(i), (std::vector<double>{0, 0, 1, 1}));
    EXPECT_EQ(M().B_PresetOutputByte[0], 0x15);
    EXPECT_EQ(M().B_ForceDVI[1], 0x16);
    EXPECT_EQ((std::vector<int>{i.I_Adjust[0], i.I_Adjust[2], i.I_Adjust[1], i.I_Adjust[6]}),
              (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(i.I_Source, 2);
    EXPECT_EQ(M().I_ColorCorrect, 1);
    EXPECT_EQ(M().B_BrennicBytes[0], 0) << "the video channel is not in the block";
    EXPECT_EQ(i.OSDString[0], "Brennic input");
    EXPECT_EQ(i.I_LabelSize, 0x83); // low nibble 3, 0x80 set, 0x40 cleared
    EXPECT_EQ(M().B_LabelValues[0][0], 0x66);
    // The first three colour bytes of the block go to the last three places.
    EXPECT_EQ((std::vector<int>(i.I_LabelColor, i.I_LabelColor + 7)),
              (std::vector<int>{4, 5, 6, 7, 1, 2, 3}));
    EXPECT_EQ(i.I_CropKey.Bytes[0], 0x81);
    EXPECT_EQ((std::vector<int>(i.I_CropKey.Values, i.I_CropKey.Values + 4)),
              (std::vector<int>{10, 20, 30, 40}));
    EXPECT_EQ(i.I_SafeArea.I_Show43, 1);
    EXPECT_EQ(M().B_MeterTransparency[0], 0x97);
    // The word is high byte first in the block and low byte first in the module bytes.
    EXPECT_EQ(GetWordLE(M().B_BrennicBytes + 6), 0x1234);
    EXPECT_EQ(i.I_AspectX, 16);
    EXPECT_EQ(i.I_BrennicByte, 0x52);
    EXPECT_EQ(i.I_BorderColor[1][0], 0xCC);
    EXPECT_EQ(i.I_BorderColor[5][2], 0x33);
}

// Four block bytes scatter over two meter words. Byte 86 gives 0x80 of B, byte 95 gives 0x40, and
// the top bits of byte 87 give 0x0B. The last row is the union of the others: 0x6D | 0x92 = 0xFF
// and 0x80 | 0x4B | 0x04 = 0xCF. The rows share one module, so bits left from the row before would
// show.
TEST_F(BrennicPreset, MeterBitsSpread) {
    struct Row {
        BYTE b86, b87, b88, b95;
        int a, b;
    };
    const Row rows[] = {
        {1, 0x00, 0x00, 0, 0, 0x80},    {0, 0x1F, 0x00, 0, 0x6D, 0},    {0, 0xE0, 0x00, 1, 0, 0x4B},
        {0, 0x00, 0x0F, 0, 0x92, 0x04}, {1, 0xFF, 0x0F, 1, 0xFF, 0xCF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(int(row.b87));
        B()[86] = row.b86;
        B()[87] = row.b87;
        B()[88] = row.b88;
        B()[95] = row.b95;
        Apply();
        EXPECT_EQ(Image(0, 0).I_MeterWordA, row.a);
        EXPECT_EQ(Image(0, 0).I_MeterWordB, row.b);
    }
}

TEST_F(BrennicPreset, SdiBoardsTakeTheirModeIndexAndWindow) {
    M().B_SubType = 121;
    B()[25] = 30;
    B()[111] = 1;
    PutBE(B() + 120, 2500);
    PutBE(B() + 122, 1000);
    PutBE(B() + 124, 7500);
    PutBE(B() + 126, 9000);
    Apply();
    EXPECT_EQ(M().B_OutputMode[0], 30);
    // Index 30 is stored as it is, but size and aspect come from table entry 19, eleven lower.
    EXPECT_EQ(M().B_OutputSize[0].width, G_OutputModeSize[19].width);
    EXPECT_EQ(M().B_OutputAspect[0].x, G_OutputModeAspect[19].x);
    const std::vector<double> w = Window(Image(0, 0));
    // Window words are ten-thousandths in the order left, top, right, bottom: 2500 / 10000 = 0.25.
    // The ROI keeps the raw word.
    EXPECT_DOUBLE_EQ(w[0], 0.25);
    EXPECT_DOUBLE_EQ(w[1], 0.1);
    EXPECT_DOUBLE_EQ(w[2], 0.75);
    EXPECT_DOUBLE_EQ(w[3], 0.9);
    EXPECT_EQ(Image(0, 0).I_ROI.on, 1);
    EXPECT_EQ(Image(0, 0).I_ROI.Word(4), 2500);

    // An index beyond the mode table reads as absent: the mode code decides.
    B()[25] = 200;
    Apply();
    // Byte 28 still holds the code 16 from SetUp.
    EXPECT_EQ(M().B_OutputMode[0], 13);
}

TEST_F(BrennicPreset, OutputFieldsFollowTheSubID) {
    B()[15] = 0x15;
    B()[66] = 0x66;
    B()[97] = 0x97;
    B()[24] = 3;
    Apply(1);
    EXPECT_EQ(M().B_PresetOutputByte[1], 0x15);
    EXPECT_EQ(M().B_LabelValues[1][0], 0x66);
    EXPECT_EQ(M().B_MeterTransparency[1], 0x97);
    EXPECT_EQ(Image(1, 0).I_Source, 3);
    // Output 0 must stay untouched when sub-ID 1 is loaded.
    EXPECT_EQ(M().B_PresetOutputByte[0], 0);
    EXPECT_EQ(Image(0, 0).I_IsOpen, 0);
}

} // namespace
} // namespace preset_test::preset_brennic_tests
