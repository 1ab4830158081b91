// The streaming banked conversions: blocks as the window fills, jumps and bank changes; the tail of
// the file not dropped; every block checked with binascii.crc_hqx and python3-intelhex at its address;
// the RUV8668 version and file date; the ST8028 buffer and its rounded jump length.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "firmware/version_search.h"
#include "hex_layouts.h"
#include "hex_lines.h"
#include "update_bios_fixture.h"

namespace firmware_test::hex_to_banked_tests {

namespace {

using D = D_UpdataBIOS;

struct Block {
    uint32_t address, length;
};

std::vector<Block> Blocks(const std::vector<uint8_t>& bin) {
    std::vector<Block> out;
    for (size_t at = 0; at + 12 <= bin.size();) {
        out.push_back({Be32(bin, at), Be32(bin, at + 4)});
        at += 12 + Be32(bin, at + 4);
    }
    return out;
}

// Each block's CRC is binascii.crc_hqx(data, 0x1021) and its data what python3-intelhex reads from
// the block's address, padded with the converter's fill.
constexpr const char* kCheck = R"(import sys, binascii
from intelhex import IntelHex
ih = IntelHex(sys.argv[1]); b = open(sys.argv[2], 'rb').read(); pad = int(sys.argv[3])
at = 0
while at + 12 <= len(b):
    a = int.from_bytes(b[at:at+4], 'big'); n = int.from_bytes(b[at+4:at+8], 'big')
    data = b[at+8:at+8+n]; crc = int.from_bytes(b[at+8+n:at+12+n], 'big'); at += 12 + n
    assert crc == binascii.crc_hqx(data, 0x1021), hex(a)
    assert data == bytes(ih.tobinarray(start=a, size=n, pad=pad)), hex(a)
)";

// Data records of 16 bytes from `from` to `to` in the current bank.
std::string Data(int from, int to, int seed = 1) {
    std::string text;
    for (int a = from; a < to; a += 16) {
        std::vector<int> d(16);
        for (int i = 0; i < 16; ++i)
            d[size_t(i)] = (a + i + seed) % 251 == 'V' ? 1 : (a + i + seed) % 251;
        text += HexLine(a, 0, d);
    }
    return text;
}

class Banked : public UpdateBIOSTest {
  protected:
    std::string Hex(const std::string& text) {
        const std::string path = dir.file("KV-RUV8668.hex");
        std::ofstream(path) << text;
        return path;
    }
    // HexToBankedBin: the ".bin" blocks, checked with Python.
    std::vector<Block> ToBin(const std::string& hex) {
        Run(1, [&](D& d) {
            EXPECT_TRUE(d.HexToBankedBin(hex, "KV-RUV8668.hex", 1));
            shown = Text(d, D::IDC_CB_VERSION);
            date = d.m_FileDate;
        });
        const std::string bin = ConvertedFilePath("KV-RUV8668.hex", ".bin");
        Check(hex, bin, 0xFF);
        return Blocks(ReadWholeFile(bin));
    }
    std::vector<Block> ToBuffer(const std::string& hex) {
        std::vector<uint8_t> buffer;
        Run(1, [&](D& d) {
            EXPECT_TRUE(d.HexToBankedBuffer(hex, "KV-Halvard-4H.hex", 0, buffer));
            EXPECT_EQ(d.m_nOutputLength, static_cast<int>(buffer.size()));
            shown = Text(d, 1704);
        });
        const std::string out = dir.file("buffer.bin");
        std::ofstream(out, std::ios::binary)
            .write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        Check(hex, out, 0x00);
        return Blocks(buffer);
    }
    void Check(const std::string& hex, const std::string& blocks, int pad) {
        const std::string py = dir.file("check.py");
        std::ofstream(py) << kCheck;
        EXPECT_EQ(std::system(
                      ("/usr/bin/python3 '" + py + "' '" + hex + "' '" + blocks + "' " + std::to_string(pad))
                          .c_str()),
                  0);
    }
    std::string shown;
    DWORD date = 0;
};

TEST_F(Banked, DataEndingOnAWindowBoundaryGoesOutInFullBlocks) {
    const auto blocks = ToBin(Hex(HexLine(0, 4, {0, 0}) + Data(0, 8192) + ":00000001FF\n"));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].address, 0u);
    EXPECT_EQ(blocks[0].length, 4096u);
    EXPECT_EQ(blocks[1].address, 4096u);
    EXPECT_EQ(blocks[1].length, 4096u);
}

TEST_F(Banked, TheTailGoesOutAtTheStartRecordOrTheEndOfTheFile) {
    auto blocks =
        ToBin(Hex(HexLine(0, 4, {0, 0}) + Data(0, 5000) + HexLine(0, 3, {0, 0, 0, 0}) + ":00000001FF\n"));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].address, 4096u);
    EXPECT_EQ(blocks[1].length, 5008u - 4096u);
    // objcopy writes no type-03 record: the end of the file sends the tail all the same.
    blocks = ToBin(Hex(HexLine(0, 4, {0, 0}) + Data(0, 5000) + ":00000001FF\n"));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].length, 5008u - 4096u);
}

TEST_F(Banked, TheNextBankContinuesTheWindowAJumpSendsIt) {
    // Bank 0's last 32 bytes, then bank 1 from 0: one window across the change, from the data's
    // 256-byte boundary (the gap moved the window there).
    auto blocks = ToBin(Hex(HexLine(0, 4, {0, 0}) + Data(65536 - 32, 65536) + HexLine(0, 4, {0, 1}) +
                            Data(0, 32) + ":00000001FF\n"));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].address, 65536u - 256u);
    EXPECT_EQ(blocks[0].length, 256u + 32u);
    // Bank 0, then bank 5: the pending window goes out at the jump.
    blocks = ToBin(
        Hex(HexLine(0, 4, {0, 0}) + Data(0, 100) + HexLine(0, 4, {0, 5}) + Data(0, 48, 7) + ":00000001FF\n"));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].address, 0u);
    EXPECT_EQ(blocks[0].length, 112u);
    EXPECT_EQ(blocks[1].address, 5u * 65536u);
    EXPECT_EQ(blocks[1].length, 48u);
}

TEST_F(Banked, SegmentRecordsPlaceTheDataAsObjcopyMeantIt) {
    // objcopy's segment 0x3000: bank 3.
    const auto blocks = ToBin(Hex(HexLine(0, 2, {0x30, 0x00}) + Data(0, 200) + ":00000001FF\n"));
    ASSERT_EQ(blocks.size(), 1u);
    EXPECT_EQ(blocks[0].address, 0x30000u);
}

TEST_F(Banked, TheRUV8668VersionSetsTheFileDate) {
    const std::string version = "V1.02.20a10x12x2009";
    std::vector<int> bytes(version.begin(), version.end());
    ToBin(Hex(HexLine(0, 4, {0, 0}) + HexLine(0x40, 0, bytes) + ":00000001FF\n"));
    EXPECT_EQ(shown, "Version : " + version);
    EXPECT_EQ(date, 0x20091012u);
    ToBin(Hex(HexLine(0, 4, {0, 0}) + Data(0, 64) + ":00000001FF\n"));
    EXPECT_EQ(shown, "Version : ");
}

TEST_F(Banked, TheST8028BufferRoundsAJumpTo16AndShowsItsVersion) {
    const std::string version = "V8.02.ha123456789ab";
    std::vector<int> bytes(version.begin(), version.end());
    // 19 bytes pending at the jump to bank 7: sent as 32.
    const auto blocks = ToBuffer(Hex(HexLine(0, 4, {0, 0}) + HexLine(0x10, 0, bytes) + HexLine(0, 4, {0, 7}) +
                                     Data(0, 16) + ":00000001FF\n"));
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[0].length, 48u); // offset 0x10 + 19 = 35, up to 48
    EXPECT_EQ(shown, " Version : " + version);
}

TEST_F(Banked, AFileThatCannotBeReadReturnsFalse) {
    Run(1, [&](D& d) {
        std::vector<uint8_t> buffer;
        EXPECT_FALSE(d.HexToBankedBuffer(dir.file("missing.hex"), "missing.hex", 0, buffer));
        EXPECT_FALSE(d.HexToBankedBin(dir.file("missing.hex"), "missing.hex", 1));
        EXPECT_EQ(Text(d, D::IDC_CB_VERSION), "");
    });
}

// A ".bin" that cannot be written is a failed conversion, so that no loader sends an older image.
TEST_F(Banked, ABinThatCannotBeWrittenReturnsFalse) {
    const std::string hex = Hex(HexLine(0, 4, {0, 0}) + Data(0, 64) + ":00000001FF\n");
    const std::string bin = ConvertedFilePath("KV-RUV8668.hex", ".bin");
    std::remove(bin.c_str());
    std::filesystem::create_directory(bin);
    Run(1, [&](D& d) {
        d.m_FileDate = 0x20090101;
        guikit::DialogAnswers boxes;
        EXPECT_FALSE(d.HexToBankedBin(hex, "KV-RUV8668.hex", 1));
        ASSERT_EQ(boxes.Asked().size(), 1u);
        EXPECT_EQ(boxes.Asked()[0].text, "Can not write " + bin + " file...");
        EXPECT_EQ(Text(d, D::IDC_CB_VERSION), "");
        EXPECT_EQ(d.m_FileDate, 0x20090101u);
    });
    std::filesystem::remove(bin);
}

// Both converters put every byte of each layout at its own address.
class BankedLayouts : public Banked, public ::testing::WithParamInterface<HexLayout> {};

TEST_P(BankedLayouts, EveryByteGoesToItsOwnAddress) {
    const std::string hex = Hex(GetParam().text);
    Run(1, [&](D& d) { EXPECT_TRUE(d.HexToBankedBin(hex, "KV-RUV8668.hex", 1)); });
    EXPECT_TRUE(FlashHoldsTheFile(dir.path(), hex, ConvertedFilePath("KV-RUV8668.hex", ".bin"), 0xFF))
        << "HexToBankedBin";
    std::vector<uint8_t> buffer;
    Run(1, [&](D& d) { EXPECT_TRUE(d.HexToBankedBuffer(hex, "KV-Halvard-4H.hex", 1, buffer)); });
    const std::string out = dir.file("buffer.bin");
    std::ofstream(out, std::ios::binary)
        .write(reinterpret_cast<const char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
    EXPECT_TRUE(FlashHoldsTheFile(dir.path(), hex, out, 0x00)) << "HexToBankedBuffer";
}

INSTANTIATE_TEST_SUITE_P(Layouts, BankedLayouts, ::testing::ValuesIn(HexLayouts()),
                         [](const ::testing::TestParamInfo<HexLayout>& p) {
                             return std::string(p.param.label);
                         });

} // namespace
} // namespace firmware_test::hex_to_banked_tests
