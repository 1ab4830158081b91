// The C20/C21 file version: the bank image written from HEX files that objcopy and srec_cat made,
// checked against python3-intelhex and crcmod; the series by file name; the version rules; bad records.
#include <gtest/gtest.h>

#include <filesystem>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "update_bios_fixture.h"

namespace firmware_test::cb_file_version_tests {

namespace {

using D = D_UpdataBIOS;

// The bank image python3-intelhex and crcmod make of a HEX file: per bank, start 0, bank, length - 1
// (LE), the bytes from the bank's start (0xFF where nothing was written), CRC-16/ARC (LE).
constexpr const char* kReference = R"(import sys, crcmod.predefined
from intelhex import IntelHex
ih = IntelHex(sys.argv[1]); crc = crcmod.predefined.mkCrcFun('crc-16')
out = b''
for b in sorted(set(a >> 16 for a in ih.addresses())):
    top = max(a for a in ih.addresses() if a >> 16 == b)
    data = bytes(ih.tobinarray(start=b << 16, end=top))
    out += bytes([0, 0, b]) + (len(data) - 1).to_bytes(2, 'little') + data + crc(data).to_bytes(2, 'little')
open(sys.argv[2], 'wb').write(out)
)";

class CBFileVersion : public UpdateBIOSTest {
  protected:
    // A 70000-byte image holding `version` at offset 40000 (the rest a fixed pattern without 'V').
    std::string Image(const std::string& version) {
        std::string bytes(70000, '\0');
        for (size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<char>("0123456789abcdef"[(i * 7) % 16]);
        bytes.replace(40000, version.size(), version);
        const std::string path = dir.file("image.bin");
        std::ofstream(path, std::ios::binary) << bytes;
        return path;
    }
    // The HEX file `name` made by the command, the file's path between `before` and `after`.
    std::string Hex(const std::string& before, const std::string& name, const std::string& after = "") {
        const std::string hex = dir.file(name);
        const std::string command = before + " '" + hex + "' " + after;
        EXPECT_EQ(std::system(command.c_str()), 0) << command;
        return hex;
    }
    std::vector<uint8_t> Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    std::vector<uint8_t> Reference(const std::string& hex) {
        const std::string py = dir.file("reference.py"), out = dir.file("reference.tbin");
        std::ofstream(py) << kReference;
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + py + "' '" + hex + "' '" + out + "'").c_str()), 0);
        return Bytes(out);
    }
    // The label after ReadFileVersion of the file under `name`.
    std::string Version(const std::string& hex, const std::string& name) {
        std::string label;
        Run(1, [&](D& d) {
            d.SetDlgItemText(D::IDC_CB_VERSION, "before");
            d.ReadFileVersion(hex, name);
            label = Text(d, D::IDC_CB_VERSION);
        });
        return label;
    }
};

constexpr const char* kVersion = "V1.23.15xxxxxxx2abc";

TEST_F(CBFileVersion, BankImagesOfObjcopyAndSrecCatFilesMatchTheOutsideReference) {
    const std::string image = Image(kVersion);
    struct Case {
        std::string command, name, after;
    } cases[] = {
        // Type-02 segments 0x3000 and 0x4000: banks 3 and 4.
        {"objcopy -I binary -O ihex --change-addresses 0x30000 '" + image + "'", "ruv-8004a-seg.hex", ""},
        // Type-04 records and 54-byte lines: banks 1 and 2.
        {"srec_cat '" + image + "' -binary -offset 0x1FFF0 -o", "ruv-8004a-lin.hex",
         "-intel -line-length=120"},
    };
    for (const Case& c : cases) {
        const std::string hex = Hex(c.command, c.name, c.after);
        EXPECT_EQ(Version(hex, c.name), std::string("Version : ") + kVersion + "\tRUV-8004a Series")
            << c.name;
        const std::vector<uint8_t> tbin = Bytes(ConvertedFilePath(c.name, ".tbin"));
        EXPECT_EQ(tbin, Reference(hex)) << c.name;
        EXPECT_GT(tbin.size(), 70000u);
    }
}

TEST_F(CBFileVersion, TheSeriesDigitAndTextComeFromTheFileName) {
    struct Case {
        const char* name;
        const char* version; // its seventh and eighth characters: '1' and the series digit
        const char* shown;
    } cases[] = {
        {"KV-RUV7504-1.hex", "V1.23.13xxxxxxx2abc", "\tRUV-7504x"},
        {"KV-Ostrell-1.hex", "V1.23.17xxxxxxx2abc", ""},
        {"ruv-8004d.hex", "V1.23.15xxxxxxx2abc", "\tRUV-8004d Series"},
        {"ruv-8004aa.hex", "V1.23.15xxxxxxx2abc", "\tRUV-8004aa Series"},
        {"ruv-8004p.hex", "V1.23.15xxxxxxx2abc", "\tRUV-8004P Series"},
        {"ZOL-8000.hex", "V1.23.17xxxxxxx2abc", ""},
        {"KV-HYD-1.hex", "V1.23.17xxxxxxx2abc", ""},
        {"teq-8000.hex", "V1.23.19xxxxxxx2abc", ""},
    };
    for (const Case& c : cases) {
        const std::string image = Image(c.version);
        const std::string hex = Hex("objcopy -I binary -O ihex '" + image + "'", c.name);
        EXPECT_EQ(Version(hex, c.name), std::string("Version : ") + c.version + c.shown) << c.name;
    }
}

TEST_F(CBFileVersion, TheDigitMustMatchAndTheSixteenthCharacterBeTwo) {
    const std::string five = Hex("objcopy -I binary -O ihex '" + Image("V1.23.15xxxxxxx2abc") + "'", "f.hex");
    EXPECT_EQ(Version(five, "ruv-8004a.hex"), "Version : V1.23.15xxxxxxx2abc\tRUV-8004a Series");
    EXPECT_EQ(Version(five, "ZOL-8000.hex"), "Version : "); // digit '7' finds nothing
    EXPECT_EQ(Version(five, "other.hex"), "Version : ");    // no series
    const std::string notTwo =
        Hex("objcopy -I binary -O ihex '" + Image("V1.23.15xxxxxxx3abc") + "'", "g.hex");
    EXPECT_EQ(Version(notTwo, "ruv-8004a.hex"), "Version : ");
    // A file that does not exist: a bank image without banks.
    EXPECT_EQ(Version(dir.file("missing.hex"), "ruv-8004a-missing.hex"), "Version : ");
    EXPECT_TRUE(Bytes(ConvertedFilePath("ruv-8004a-missing.hex", ".tbin")).empty());
}

// A ".tbin" that cannot be replaced: the label shows the version of the file read, not the old one.
TEST_F(CBFileVersion, TheVersionIsTheFileReadEvenWhenTheTbinStays) {
    const std::string hex = Hex("objcopy -I binary -O ihex '" + Image("V1.23.15xxxxxxx2new") + "'", "n.hex");
    const std::string tbin = ConvertedFilePath("ruv-8004a.hex", ".tbin");
    std::filesystem::create_directories(tbin);
    EXPECT_EQ(Version(hex, "ruv-8004a.hex"), "Version : V1.23.15xxxxxxx2new\tRUV-8004a Series");
    std::filesystem::remove(tbin);
}

TEST_F(CBFileVersion, BadRecordsRefuseTheFileAndDataAfterTheEndWarnsOnce) {
    struct Case {
        const char* text;
        const char* box;
    } cases[] = {
        {":10000000214601360121470136007EFE09D2190142\n", "Bad HEX checksum in line 1!!"},
        {":0300300002337A1E\n:10000000214601\n", "Bad HEX record in line 2!!"},
        {":020000040100F9\n:0300300002337A1E\n", "HEX record beyond bank 255!!"},
    };
    for (const Case& c : cases) {
        const std::string hex = dir.file("bad.hex");
        std::ofstream(hex) << c.text;
        guikit::DialogAnswers answers;
        EXPECT_EQ(Version(hex, "ruv-8004a-bad.hex"), "before") << c.text;
        ASSERT_EQ(answers.Asked().size(), 1u) << c.text;
        EXPECT_EQ(answers.Asked()[0].text, c.box);
        EXPECT_EQ(answers.Asked()[0].caption, "Error");
    }
    const std::string hex = dir.file("tail.hex");
    std::ofstream(hex) << ":00000001FF\n:0300300002337A1E\n:0300330002337A1B\n";
    guikit::DialogAnswers answers;
    EXPECT_EQ(Version(hex, "ruv-8004a-tail.hex"), "Version : ");
    ASSERT_EQ(answers.Asked().size(), 1u); // once, not once per line
    EXPECT_EQ(answers.Asked()[0].text, "EOF Error");
    const std::vector<uint8_t> tbin = Bytes(ConvertedFilePath("ruv-8004a-tail.hex", ".tbin"));
    ASSERT_EQ(tbin.size(), 5u + 0x36 + 2); // the data after the end is still used
    EXPECT_EQ(tbin[0x30 + 5], 0x02);
    EXPECT_EQ(tbin[5], 0xFF); // bytes no record wrote
}

} // namespace
} // namespace firmware_test::cb_file_version_tests
