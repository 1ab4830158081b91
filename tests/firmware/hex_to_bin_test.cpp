// HexToBin's block image: the documented cases, the block CRCs and data checked with Python's
// binascii.crc_hqx (initial value 0x1021) and python3-intelhex, the version by mode, refusals.
#include <gtest/gtest.h>

#include <QApplication>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "ctrl_zol/crc16.h"
#include "firmware/version_search.h"
#include "hex_lines.h"
#include "update_bios_fixture.h"

namespace firmware_test::hex_to_bin_tests {

namespace {

using D = D_UpdataBIOS;

struct Block {
    uint32_t address, length;
    std::vector<uint8_t> data;
    uint32_t crc;
};

std::vector<Block> Blocks(const std::vector<uint8_t>& bin) {
    std::vector<Block> out;
    for (size_t at = 0; at + 12 <= bin.size();) {
        Block b{Be32(bin, at), Be32(bin, at + 4), {}, 0};
        b.data.assign(bin.begin() + long(at) + 8, bin.begin() + long(at + 8 + b.length));
        b.crc = Be32(bin, at + 8 + b.length);
        out.push_back(b);
        at += 12 + b.length;
    }
    return out;
}

// Every block's CRC is binascii.crc_hqx(data, 0x1021) and its data what python3-intelhex reads at
// its address (the last block at the address plus `firstOffset`).
constexpr const char* kCheck = R"(import sys, binascii
from intelhex import IntelHex
ih = IntelHex(sys.argv[1]); b = open(sys.argv[2], 'rb').read(); first = int(sys.argv[3])
blocks = []; at = 0
while at + 12 <= len(b):
    a = int.from_bytes(b[at:at+4], 'big'); n = int.from_bytes(b[at+4:at+8], 'big')
    blocks.append((a, b[at+8:at+8+n], int.from_bytes(b[at+8+n:at+12+n], 'big'))); at += 12 + n
for i, (a, data, crc) in enumerate(blocks):
    assert crc == binascii.crc_hqx(data, 0x1021), i
    start = a + (first if i == len(blocks) - 1 else 0)
    assert data == bytes(ih.tobinarray(start=start, size=len(data))) if data else True, i
)";

class HexToBinTest : public UpdateBIOSTest {
  protected:
    std::string HexFile(const std::string& name, const std::string& text) {
        const std::string path = dir.file(name);
        std::ofstream(path) << text;
        return path;
    }
    // Converts in the dialog; the result, the label of the mode's version and the blocks.
    bool Convert(const std::string& hex, const std::string& name, int mode, UINT label = 1705) {
        Run(1, [&](D& d) {
            d.SetDlgItemText(int(label), "before");
            result = d.HexToBin(hex, name, mode);
            shown = Text(d, label);
        });
        bin = ReadWholeFile(ConvertedFilePath(name, ".bin"));
        blocks = Blocks(bin);
        return result;
    }
    void CheckWithPython(const std::string& hex, const std::string& name, int firstOffset = 0) {
        const std::string py = dir.file("check.py");
        std::ofstream(py) << kCheck;
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + hex + "' '" +
                               ConvertedFilePath(name, ".bin") + "' " + std::to_string(firstOffset))
                                  .c_str()),
                  0);
    }
    bool result = false;
    std::string shown;
    std::vector<uint8_t> bin;
    std::vector<Block> blocks;
};

std::vector<int> Text(const std::string& s) {
    return {s.begin(), s.end()};
}

TEST_F(HexToBinTest, TheSixteenZeroLineAtTheBaseMakesAnImageOfSixteen) {
    const std::string hex =
        HexFile("a.hex", HexLine(0, 2, {0x10, 0x00}) + ":1000000000000000000000000000000000000000F0\n" +
                             ":00000001FF\n");
    ASSERT_TRUE(Convert(hex, "KV-Ostrell-1601-a.hex", 1));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].address, 0x10000u); // segment 0x1000
    EXPECT_EQ(blocks[0].length, 16u);
    EXPECT_EQ(blocks[0].data, std::vector<uint8_t>(16, 0));
    EXPECT_EQ(blocks[1].length, 0u);
    EXPECT_EQ(shown, "Version : ");
    CheckWithPython(hex, "KV-Ostrell-1601-a.hex");
}

TEST_F(HexToBinTest, WithoutTheMarkerTheDataGoesInTheTrailerOfItsLength) {
    std::string text = HexLine(0, 2, {0x20, 0x00});
    std::vector<int> chunk(32);
    for (int a = 0; a < 70000 && a < 65536; a += 32) {
        for (int i = 0; i < 32; ++i)
            chunk[size_t(i)] = (a + i) * 7 % 256 == 'V' ? 0 : (a + i) * 7 % 256;
        text += HexLine(a, 0, chunk);
    }
    text += HexLine(0, 2, {0x30, 0x00}); // the next 64 KB
    for (int a = 0; a < 70000 - 65536; a += 32)
        text += HexLine(a, 0, chunk);
    text += ":00000001FF\n";
    const std::string hex = HexFile("b.hex", text);
    // The first segment's data would go out in no block: refused.
    guikit::DialogAnswers answers;
    EXPECT_FALSE(Convert(hex, "KV-Ostrell-1601-b.hex", 1));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "HEX data outside the blocks of the image!!");

    // One segment of 70000 bytes (type 04 value 0, addresses past 64 KB in a second 04): one trailer.
    std::string one = HexLine(0, 4, {0x00, 0x00});
    for (int a = 0; a < 65536; a += 32)
        one += HexLine(a, 0, chunk);
    one += ":00000001FF\n";
    const std::string single = HexFile("c.hex", one);
    ASSERT_TRUE(Convert(single, "KV-Ostrell-1601-c.hex", 1));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].length, 0u); // no marker: a first block of length 0
    EXPECT_EQ(blocks[1].address, 0u);
    EXPECT_EQ(blocks[1].length, 65536u);
    CheckWithPython(single, "KV-Ostrell-1601-c.hex");
}

// The segment's count runs on while the segment stays: 65536 bytes and 4464 more at its start make a
// trailer of 70000 bytes, whose length field is big-endian.
TEST_F(HexToBinTest, ATrailerOf70000BytesCarriesItsLengthAsThirtyTwoBits) {
    std::string text = HexLine(0, 4, {0x00, 0x00});
    const std::vector<int> chunk(16, 0x5A);
    for (int a = 0; a < 65536; a += 16)
        text += HexLine(a, 0, chunk);
    text += HexLine(0, 4, {0x00, 0x00}); // the same segment: the count goes on
    for (int a = 0; a < 4464; a += 16)
        text += HexLine(a, 0, chunk);
    text += ":00000001FF\n";
    ASSERT_TRUE(Convert(HexFile("big.hex", text), "KV-Ostrell4U1v-MB-big.hex", 2));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].length, 70000u);
    EXPECT_EQ(Be32(bin, 12 + 4), 70000u);
    EXPECT_EQ(bin[12 + 4], 0x00);
    EXPECT_EQ(bin[12 + 5], 0x01);
    EXPECT_EQ(bin[12 + 6], 0x11);
    EXPECT_EQ(bin[12 + 7], 0x70);
}

// 02 segments as objcopy writes them: full blocks from the base up to the marker, then the rest, then
// the last segment's data.
TEST_F(HexToBinTest, FullBlocksFromTheBaseThenTheRest) {
    std::string text = HexLine(0, 2, {0x00, 0x00});
    const std::vector<int> chunk(16, 0x11);
    for (int a = 0; a < 8192; a += 16)
        text += HexLine(a, 0, chunk);
    text += HexLine(0, 2, {0x02, 0x00});            // segment 0x200: byte 8192
    text += HexLine(0, 0, std::vector<int>(16, 0)); // the marker there: an image of 8208 bytes
    text += ":00000001FF\n";
    const std::string hex = HexFile("d.hex", text);
    ASSERT_TRUE(Convert(hex, "KV-Ostrell-1601-d.hex", 1));
    ASSERT_EQ(blocks.size(), 4u);
    EXPECT_EQ(blocks[0].address, 0u);
    EXPECT_EQ(blocks[0].length, 4096u);
    EXPECT_EQ(blocks[1].address, 4096u);
    EXPECT_EQ(blocks[2].address, 8192u);
    EXPECT_EQ(blocks[2].length, 16u);
    EXPECT_EQ(blocks[3].address, 0u); // the last data segment
    EXPECT_EQ(blocks[3].length, 8192u);
    CheckWithPython(hex, "KV-Ostrell-1601-d.hex");
}

TEST_F(HexToBinTest, TheVersionByMode) {
    struct Case {
        int mode;
        UINT label;
        std::string version, shown;
    } cases[] = {
        {1, 1705, "V1.23.18abcdefghijk", "Version : V1.23.18abcdefghijk"},
        {2, 1705, "V2.00.g7abcdefghijk", "Version : V2.00.g7abcdefghijk"},
        {3, 1705, "V3.00.07abcdefghijk", "Version : V3.00.07abcdefghijk"},
        {3, 1705, "V3.00.18abcdefghijk", "before"}, // mode 3 keeps the label when nothing is found
        {0, 1704, "V0.12.0tabcdefg2ijk", "Version : V0.12.0tabcdefg2ijk"},
        {0, 1704, "V0.12.g0abcdefg3ijk", "Version : "}, // the 16th character is not '2'
        {1, 1705, "V1.23.17abcdefghijk", "Version : "},
    };
    for (const Case& c : cases) {
        const std::string hex = HexFile("v.hex", HexLine(0, 0, Text("xx" + c.version)) + ":00000001FF\n");
        ASSERT_TRUE(Convert(hex, "KV-HYD2x2V-UB-1601-v.hex", c.mode, c.label)) << c.version;
        EXPECT_EQ(shown, c.shown) << c.version;
    }
}

// The initialising notice stands while a conversion runs (here: while its refusal is asked).
TEST_F(HexToBinTest, TheNoticeStandsDuringTheConversion) {
    int shownDuring = -1;
    auto notices = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CDialog*>(CWnd::FromWidget(w));
                d && d->GetTemplateId() == 182 && w->isVisible())
                ++n;
        return n;
    };
    SetUserDialogAnswerer([&](const UserDialogRequest&) {
        shownDuring = notices();
        return UserDialogAnswer{};
    });
    std::ofstream(dir.file("bad.hex")) << ":0300300002337A1F\n";
    Run(1, [&](D& d) {
        EXPECT_FALSE(d.HexToBin(dir.file("bad.hex"), "bad.hex", 1));
        EXPECT_EQ(shownDuring, 1);
        shownDuring = -1;
        EXPECT_FALSE(d.HexToBankedBin(dir.file("bad.hex"), "bad.hex", 1));
        EXPECT_EQ(shownDuring, 1);
        EXPECT_EQ(notices(), 0);
    });
    SetUserDialogAnswerer(nullptr);
    // The block CRC's check value: "123456789" gives 0x5E86 with the initial value 0x1021.
    const uint8_t check[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    EXPECT_EQ(ctrl_zol::CRC16_CCITT(check, 9), 0x5E86);
}

TEST_F(HexToBinTest, AFileThatCannotBeReadReturnsFalseAndTheNoticeGoes) {
    auto notices = [] {
        int n = 0;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* d = dynamic_cast<CDialog*>(CWnd::FromWidget(w));
                d && d->GetTemplateId() == 182 && w->isVisible())
                ++n;
        return n;
    };
    Run(1, [&](D& d) {
        EXPECT_FALSE(d.HexToBin(dir.file("missing.hex"), "missing.hex", 1));
        EXPECT_EQ(notices(), 0);
        std::ofstream(dir.file("bad.hex")) << ":0300300002337A1F\n";
        guikit::DialogAnswers answers;
        EXPECT_FALSE(d.HexToBin(dir.file("bad.hex"), "bad.hex", 1));
        EXPECT_EQ(notices(), 0);
        EXPECT_EQ(answers.Asked().size(), 1u);
    });
}

} // namespace
} // namespace firmware_test::hex_to_bin_tests
