/*
 * Writes older-family preset images into the shared G_PresetFileImage byte by byte, runs
 * DecodePresetZOL4 and checks the values it leaves in G_PresetZOL4. The low bits of the module's
 * I_Style choose how the bytes after the fixed part, from 385 on, are read, so a test sets the
 * family before it decodes. The decoder returns the position where the closing block starts, which
 * the tests use to prove that texts of varying length were walked correctly. Image and work area
 * are global, so a new ImageBuilder clears the image before each case.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"

namespace preset_decode_zol4_tests {

namespace {

constexpr int kLink = 2;
constexpr int kId = 4;

// Builds an older-family file image byte by byte.
class ImageBuilder {
  public:
    ImageBuilder() { std::memset(G_PresetFileImage, 0, sizeof G_PresetFileImage); }
    void Byte(int at, int v) { G_PresetFileImage[at] = static_cast<BYTE>(v); }
    // Stores high byte first. The shift is done on the unsigned value so that negative rates keep
    // their bit pattern.
    void BE32(int at, int v) {
        for (int k = 0; k < 4; ++k)
            Byte(at + k, static_cast<int>(static_cast<unsigned>(v) >> (24 - 8 * k)));
    }
    // A length byte and its characters at pos; returns the position after them.
    int Text(int pos, const std::string& s) {
        // One byte holds the length, so a text passed here must not exceed 255 characters.
        Byte(pos, static_cast<int>(s.size()));
        std::memcpy(G_PresetFileImage + pos + 1, s.data(), s.size());
        return pos + 1 + static_cast<int>(s.size());
    }
};

class DecodeZOL4Test : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        ResetOutputModeTables();
    }
    void TearDown() override { ClearModuleTable(); }
    static void SetFamily(int style) { G_Module[kLink][kId].I_Style = style; }
    static const int* D() { return G_PresetZOL4.IDData; }
};

TEST_F(DecodeZOL4Test, ModuleFieldsAndWindowBlocks) {
    SetFamily(0x80 | 4);
    ImageBuilder b;
    b.Byte(35, 7);
    b.Byte(36, 1);
    // Output mode index 3, from which the decoder looks up aspect and size.
    b.Byte(37, 3);
    b.Byte(39, 0xFF); // signed
    b.Byte(43, 5);
    b.Byte(44, 0);
    b.Byte(45, 0x11);
    b.Byte(376, 0x9A);
    b.Byte(379 + 2, 0xFE);
    b.Byte(383, 0x05);
    // Window 1: the first bytes and its rates.
    const int w1 = 55 + 80;
    b.Byte(w1 + 0, 11);
    b.Byte(w1 + 1, 12);
    b.Byte(w1 + 10, 0x80);
    // Rates are signed millionths in four bytes each, from offset 20 of the block.
    b.BE32(w1 + 20, 1000000);
    b.BE32(w1 + 20 + 4 * 4, 250000);
    b.BE32(w1 + 20 + 4 * 7, -500000);
    b.Byte(w1 + 68, 0xFF);
    b.Byte(w1 + 74, 3);

    EXPECT_EQ(DecodePresetZOL4(kLink, kId), 385);
    const int* d = D();
    EXPECT_EQ(d[0], 7);
    EXPECT_EQ(d[2], 3);
    EXPECT_EQ(d[3], G_OutputModeAspect[3].x);
    EXPECT_EQ(d[4], G_OutputModeAspect[3].y);
    EXPECT_EQ(d[32], G_OutputModeSize[3].width);
    EXPECT_EQ(d[33], G_OutputModeSize[3].height);
    EXPECT_EQ(d[5], -1);
    EXPECT_EQ(d[43], 1);
    EXPECT_EQ(d[45], 2);
    EXPECT_EQ(d[46], 0x11);
    EXPECT_EQ(d[47], 0);
    EXPECT_EQ(d[48], 5);
    // The low nibble of 0x9A; d[50] below keeps the whole byte.
    EXPECT_EQ(d[25], 0x0A);
    EXPECT_EQ(d[50], 0x9A);
    EXPECT_EQ(d[86 + 60], -2);
    // Bits 0 and 2 of the value 5 are set, so windows 0 and 2 read 1 and window 1 reads 0.
    EXPECT_EQ(d[87 + 0], 1);
    EXPECT_EQ(d[87 + 30], 0);
    EXPECT_EQ(d[87 + 60], 1);
    // Per-window values in IDData are 30 entries apart.
    EXPECT_EQ(d[68 + 30], 11);
    EXPECT_EQ(d[60 + 30], 12);
    EXPECT_EQ(d[66 + 30], -128);
    EXPECT_EQ(d[77 + 30], -1);
    EXPECT_EQ(d[85 + 30], 3);
    EXPECT_DOUBLE_EQ(G_PresetZOL4.ImageWndCropSideRate[20], 1.0);
    // Rate 4 of the window lands in both arrays: at 20 + 4 in the crop array, which has 20 places
    // a window, and at 10 + 0 in the side array, which has 10.
    EXPECT_DOUBLE_EQ(G_PresetZOL4.ImageWndCropSideRate[24], 0.25);
    EXPECT_DOUBLE_EQ(G_PresetZOL4.ImageWndSideRate[10], 0.25);
    EXPECT_DOUBLE_EQ(G_PresetZOL4.ImageWndSideRate[13], -0.5);
}

TEST_F(DecodeZOL4Test, Family8TextsOfTheEvenWindows) {
    SetFamily(0x88);
    ImageBuilder b;
    int pos = 385;
    for (int k = 0; k < 6; ++k)
        b.Byte(pos + k, 10 + k);
    pos += 6;
    for (const char* s : {"Alpha", "", "abc", "xy"})
        pos = b.Text(pos, s);
    pos += 6; // window 1: descriptors skipped, no texts
    EXPECT_EQ(pos, 385 + 6 + 14 + 6);
    for (int k = 0; k < 6; ++k)
        b.Byte(pos + k, 20 + k);
    pos += 6;
    for (const char* s : {"one", "two", "three", "four"})
        pos = b.Text(pos, s);
    pos += 6;
    // pos is now at the closing block, whose byte 7 is read as signed into d[229].
    b.Byte(pos + 7, 0xFD);

    // Four descriptors of 6 bytes bring 385 to 409. Window 0 adds 14 bytes of texts, window 2 adds
    // 15 characters and 4 length bytes.
    EXPECT_EQ(DecodePresetZOL4(kLink, kId), 409 + 14 + 15 + 4);
    const int* d = D();
    EXPECT_EQ(d[70], 10);
    EXPECT_EQ(d[71], 11);
    // The third descriptor byte goes to d[75], and the fourth carries on at d[72].
    EXPECT_EQ(d[75], 12);
    EXPECT_EQ(d[72], 13);
    EXPECT_EQ(d[74], 15);
    EXPECT_EQ(d[70 + 60], 20);
    EXPECT_EQ(d[70 + 30], 0);
    EXPECT_EQ(G_PresetZOL4.OSDString[0][0], "Alpha");
    EXPECT_EQ(G_PresetZOL4.OSDString[0][1], "");
    EXPECT_EQ(G_PresetZOL4.OSDString[2][2], "three");
    EXPECT_TRUE(G_PresetZOL4.OSDString[1][0].empty());
    EXPECT_TRUE(G_PresetZOL4.OSDString[3][0].empty());
    EXPECT_EQ(d[229], -3);
}

TEST_F(DecodeZOL4Test, Family9TextsOfEveryWindow) {
    SetFamily(0x89);
    ImageBuilder b;
    int pos = 385;
    for (int v = 0; v < 4; ++v) {
        b.Byte(pos, v + 1);
        pos += 6;
        // Text length tells the window and the letter tells the text, so "dd" can only be text 3
        // of window 1.
        for (int k = 0; k < 4; ++k)
            pos = b.Text(pos, std::string(static_cast<size_t>(v + 1), static_cast<char>('a' + k)));
    }
    EXPECT_EQ(DecodePresetZOL4(kLink, kId), pos);
    EXPECT_EQ(D()[70 + 30], 2);
    EXPECT_EQ(G_PresetZOL4.OSDString[1][3], "dd");
    EXPECT_EQ(G_PresetZOL4.OSDString[3][0], "aaaa");
}

TEST_F(DecodeZOL4Test, Family11RouterSources) {
    SetFamily(0x8B);
    G_PresetZOL4.RouterOSDx[9] = 77; // a file of another family leaves the router values alone
    SetFamily(0x88);
    ImageBuilder none;
    DecodePresetZOL4(kLink, kId);
    EXPECT_EQ(G_PresetZOL4.RouterOSDx[9], 77);

    SetFamily(0x8B);
    ImageBuilder b;
    int pos = 385;
    for (int j = 0; j < 10; ++j) {
        for (int k = 0; k < 6; ++k)
            b.Byte(pos + k, j * 10 + k);
        pos += 6;
        for (int k = 0; k < 4; ++k)
            pos = b.Text(pos, j == 3 ? "src" : "");
    }
    // Ten descriptors end at 385 + 60 = 445, then come 40 length bytes and the four "src" texts of
    // source 3.
    EXPECT_EQ(DecodePresetZOL4(kLink, kId), 445 + 40 + 4 * 3);
    EXPECT_EQ(G_PresetZOL4.RouterOSDx[9], 90);
    EXPECT_EQ(G_PresetZOL4.RouterOSDFontBackGroundColor[2], 25);
    // Taken from the descriptor byte, not counted: source 4 has empty texts here.
    EXPECT_EQ(G_PresetZOL4.RouterOSDnChar[4], 42);
    EXPECT_EQ(G_PresetZOL4.RouterSourceOSD[3][2], "src");
}

TEST_F(DecodeZOL4Test, Family13SwitchAndWindowOSDBlocks) {
    SetFamily(0x8D);
    G_Module[kLink][kId].B_OutputMode[0] = 9;
    ImageBuilder b;
    b.Byte(37, 0);
    // Bits 1 and 3 are set and come out as separate switches. The next byte, 0x21, splits into
    // nibbles, low one first.
    b.Byte(385, 0x0A);
    b.Byte(386, 0x21);
    // Four 2-bit fields, 11 10 01 00, that stay at their own bit positions: 0x00, 0x04, 0x20 and
    // 0xC0.
    b.Byte(390, 0xE4);
    b.Byte(398, 9);
    int at = 405;
    b.Byte(at + 3, 0xFE);
    b.Byte(at + 4, 0xFF); // -2
    b.Byte(at + 5, 0x34);
    b.Byte(at + 6, 0x12);
    b.Byte(at + 13, 0x5C);
    b.Byte(at + 25, 0x15);
    // The text length sits at 32 and the characters at 50, with no length byte in front of them.
    b.Byte(at + 32, 10);
    b.Byte(at + 47, 99);
    std::memcpy(G_PresetFileImage + at + 50, "0123456789", 10);
    at += 62; // the next block follows 52 + 10 bytes on
    b.Byte(at, 42);
    b.Byte(at + 32, 0);
    at += 52;
    b.Byte(at + 32, 3);
    std::memcpy(G_PresetFileImage + at + 50, "abc", 3);

    const int c = DecodePresetZOL4(kLink, kId);
    // The blocks start at 405, 467, 519 and 574, and the closing block follows the last start by
    // 51: 625.
    EXPECT_EQ(c, 608 + 11 + 1 + 4 + 1);
    const int* d = D();
    EXPECT_EQ(d[32], 1360); // output 0 runs mode index 9
    EXPECT_EQ(d[200], 0);
    EXPECT_EQ(d[201], 1);
    EXPECT_EQ(d[203], 1);
    EXPECT_EQ(d[204], 1);
    EXPECT_EQ(d[205], 2);
    EXPECT_EQ(d[212], 0x00);
    EXPECT_EQ(d[213], 0x04);
    EXPECT_EQ(d[214], 0x20);
    EXPECT_EQ(d[215], 0xC0);
    EXPECT_EQ(d[232], 9);
    EXPECT_EQ(d[253], -2);
    EXPECT_EQ(d[254], 0x1234);
    EXPECT_EQ(d[258], 0x0C);
    EXPECT_EQ(d[259], 0x05);
    EXPECT_EQ(d[272], 1);
    EXPECT_EQ(d[273], 0);
    EXPECT_EQ(d[274], 1);
    EXPECT_EQ(d[283], 10);
    EXPECT_EQ(d[298], 99);
    EXPECT_EQ(G_PresetZOL4.OSDString[0][0], "0123456789");
    // Window values of this family are 51 entries apart from d[250].
    EXPECT_EQ(d[250 + 51], 42);
    EXPECT_EQ(G_PresetZOL4.OSDString[2][0], "abc");
}

// Byte 12 of the closing block is its version. Version 1 leaves d[508] and d[511] at 0 whatever
// bytes 4 and 0 hold. In version 2 a 15 is kept, 16 is replaced by 5, and 0xFF reads as -1. Byte 9
// is read in both.
TEST_F(DecodeZOL4Test, ClosingBlockByVersion) {
    SetFamily(0x84);
    struct Case {
        int version;
        int at4;
        int at508;
        int at511;
    };
    for (const Case c : {Case{1, 7, 0, 0}, Case{2, 16, 5, -1}, Case{2, 15, 15, -1}}) {
        ImageBuilder b;
        b.Byte(385 + 12, c.version);
        b.Byte(385 + 4, c.at4);
        b.Byte(385 + 0, 0xFF);
        b.Byte(385 + 9, 4);
        EXPECT_EQ(DecodePresetZOL4(kLink, kId), 385);
        EXPECT_EQ(D()[508], c.at508) << c.version;
        EXPECT_EQ(D()[511], c.at511) << c.version;
        EXPECT_EQ(D()[231], 4);
    }
}

// Damaged files: every text length 255 walks past the image; the decoder stays inside it and the
// work area, on random images of every OSD layout.
TEST_F(DecodeZOL4Test, DamagedImagesStayInsideTheBuffers) {
    // A fixed seed repeats the same images on every run. The random rounds check no values; a
    // stray access would have to show as a crash or under a memory checker.
    std::mt19937 rng(7);
    for (int style : {0x88, 0x89, 0x8B, 0x8D, 0x92, 0x84}) {
        SetFamily(style);
        std::memset(G_PresetFileImage, 0xFF, sizeof G_PresetFileImage);
        const int c = DecodePresetZOL4(kLink, kId);
        EXPECT_GE(c, 385);
        for (const auto& window : G_PresetZOL4.OSDString)
            for (const auto& text : window)
                EXPECT_LE(text.size(), 255u);
        for (int round = 0; round < 50; ++round) {
            for (BYTE& byte : G_PresetFileImage)
                byte = static_cast<BYTE>(rng());
            DecodePresetZOL4(kLink, kId);
        }
    }
    DecodePresetZOL4(-1, 99); // no such module: decoded as no family
}

} // namespace

} // namespace preset_decode_zol4_tests
