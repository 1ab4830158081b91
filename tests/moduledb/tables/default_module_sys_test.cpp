// Factory Module.sys blocks against golden images of their non-zero bytes; the factory addresses come
// from the program INI.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "../golden_bytes.h"
#include "moduledb/tables/default_module_sys.h"
#include "moduledb/tables/factory_settings.h"
#include "moduledb/tables/globals.h"

namespace default_module_sys_tests {

namespace {

namespace fs = std::filesystem;

// The documented defaults: 192.168.0.100, 192.168.0.1, 129.6.15.28.
const std::string kModuleIP = "C0 A8 00 64";
const std::string kNTPServer = "C0 A8 00 01";
const std::string kGateway = "81 06 0F 1C";

// Each run is a decimal offset, a colon and hex bytes: the four bytes at 45 end at 48, so the
// module address at 49 follows directly. Offsets 49 to 52 and 224 to 231 are left out because they
// hold addresses, which each test adds to suit its own INI state.
const std::string kRUVGolden =
    "4: 04 / 5: 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 "
    "13 13 13 13 13 13 13 13 13 13 13 13 13 13 13 / 45: 10 10 10 04 /"
    "53: FF FF FF 00 / 58: 01 01 / 61: 01 01 02 03 / 66: 01 FF FF FF FF 00 00 /"
    "75: 17 17 17 / 80: 07 01 07 01 07 01 07 01 07 01 01 07 01 01 07 01 01 07 01 01 /"
    "100: FF FF 00 FF FF 00 1F 0F 0F / 116: 02 / 118: FF FF 00 FF FF 00 /"
    "136: 02 02 08 08 02 02 02 08 02 02 02 08 02 02 02 08 / 164: 44 44 44 /"
    "168: 00 00 00 00 1E 00 01 00 00 01 1E 00 02 00 00 02 1E 00 03 00 00 03 1E 00 /"
    "192: FF / 200: 00 00 01 00 02 00 03 00 / 232: 00 1E / 250: 02 02 02 02 /"
    "255: 02 02 02 02 02 02 02 02";

// The buffer starts zeroed, so bytes the filler does not write compare as zero against the image.
// The size must be the block's own, since the filler gets a bare pointer and cannot check it.
std::vector<BYTE> Fill(int size, void (*fill)(BYTE*)) {
    std::vector<BYTE> b(static_cast<size_t>(size), 0);
    fill(b.data());
    return b;
}

// The INI path reaches the fillers through the global G_InitialDataIni, not through an argument,
// so it is cleared before and after each test. Otherwise the addresses written by one test would
// turn up in the images of the next.
class DefaultModuleSys : public ::testing::Test {
  protected:
    void SetUp() override { G_InitialDataIni.clear(); }
    void TearDown() override {
        G_InitialDataIni.clear();
        // Only WriteIni sets dir_, so tests that wrote no INI have nothing to remove.
        if (!dir_.empty()) fs::remove_all(dir_);
    }
    void WriteIni(const std::string& text) {
        // The process ID keeps test processes that run at the same time from sharing, and
        // deleting, one directory.
        dir_ = fs::temp_directory_path() / ("modsys_ini_" + std::to_string(::getpid()));
        fs::create_directories(dir_);
        G_InitialDataIni = (dir_ / "JRPInitialdata.ini").string();
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before a filler opens it.
        std::ofstream(G_InitialDataIni) << text;
    }
    fs::path dir_;
};

TEST_F(DefaultModuleSys, RUVLayout) {
    const auto b = Fill(kModuleSysSizeRUV, SetDefaultModuleBlock_RUV8004);
    EXPECT_TRUE(golden::Same(golden::Image(kModuleSysSizeRUV, kRUVGolden + "/ 49: " + kModuleIP + "/ 224: " +
                                                                  kNTPServer + "/ 228: " + kGateway),
                             b.data()));
}

TEST_F(DefaultModuleSys, ZOL8000LayoutAndProcessCountBySubType) {
    std::vector<BYTE> b(kModuleSysSizeZOL8000, 0);
    // Sub-type 5 must give 08 at byte 8. The module address appears twice in this block, at 9 and
    // at 50, so a change to how it is written has to cover both places.
    SetDefaultModuleBlock_ZOL8000(b.data(), 5);
    const std::string runs =
        "4: 04 / 8: 08 / 9: " + kModuleIP +
        "/ 13: FF FF FF 00 / 19: 09 / 23: 08 /"
        "26: 00 00 00 00 1E 00 01 00 00 01 1E 00 02 00 00 02 1E 00 03 00 00 03 1E 00 /"
        "50: " +
        kModuleIP + "/ 54: " + kGateway +
        "/ 58: 00 3C 01 03 02 / 64: 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 07 /"
        "84: FF FF 00 FF FF 00 FF FF 00 FF FF 00 FF FF FF 00 00 01 05 /"
        "103: FF FF FF CC CC CC AA AA AA 88 88 88 66 66 66 33 33 33";
    EXPECT_TRUE(golden::Same(golden::Image(kModuleSysSizeZOL8000, runs), b.data()));
    // Byte 8 follows the sub-type. These pairs agree with the window counts the preset tests
    // expect from ZOL8000WindowCount, including 0 for sub-type 30, so the two tables have to
    // change together.
    for (const auto& [subType, count] :
         {std::pair{64, 4}, std::pair{30, 0}, std::pair{16, 2}, std::pair{12, 4}}) {
        std::vector<BYTE> c(kModuleSysSizeZOL8000, 0);
        SetDefaultModuleBlock_ZOL8000(c.data(), static_cast<BYTE>(subType));
        EXPECT_EQ(c[8], count) << "sub-type " << subType;
    }
}

TEST_F(DefaultModuleSys, OstrellLayoutWithTheFifthInput) {
    // Bit 0x80 adds the fifth input: byte 8 goes from 04 to 05 and the rest of the image stays the
    // same.
    for (const int flags : {0x01, 0x81}) {
        std::vector<BYTE> b(kModuleSysSizeOstrell, 0);
        SetDefaultModuleBlock_Ostrell(b.data(), static_cast<BYTE>(flags));
        // The parentheses are needed because + binds tighter than both & and ?:, and the
        // std::string in front turns the additions into concatenation.
        const std::string runs =
            std::string("4: 03 04 04 04 ") + (flags & 0x80 ? "05" : "04") +
            "/ 11: 0A / 13: 01 01 02 /"
            "17: 07 01 07 01 07 01 07 01 07 01 01 07 01 01 07 01 01 07 01 01 /"
            "37: FF 00 00 FF 00 00 / 45: 08 01 FF FF 00 00 FF 00 00 00 00 01 00 02 00 03 00 /"
            "62: " +
            kModuleIP + "/ 66: FF FF FF 00 / 70: " + kNTPServer;
        EXPECT_TRUE(golden::Same(golden::Image(kModuleSysSizeOstrell, runs), b.data())) << "flags " << flags;
    }
}

TEST_F(DefaultModuleSys, RUV8001AndTEQ8000Layouts) {
    std::vector<BYTE> r(kModuleSysSizeRUV8001, 0);
    SetDefaultModuleBlock_RUV8001(r.data(), 0xFF);
    EXPECT_TRUE(golden::Same(
        golden::Image(
            kModuleSysSizeRUV8001,
            "4: 02 04 04 04 01 / 19: 01 01 02 / 25: 0A / "
            "27: 07 01 07 01 07 01 07 01 07 01 01 07 01 01 07 01 01 07 01 01 / 47: FF FF 00 FF FF 00 0F /"
            "59: FF FF 00 FF FF 00 / 77: 02 02 02 02 / 105: 44 44 44 FF / 115: 00 00 01 00 02 00 03 00 /"
            "140: 01 08"),
        r.data()));

    std::vector<BYTE> t(kModuleSysSizeTEQ8000, 0);
    SetDefaultModuleBlock_TEQ8000(t.data(), 7);
    // The run from 45 carries on through the address, which puts the module address at 49 and the
    // four bytes after it at 53, the same offsets as in the RUV8004 block.
    EXPECT_TRUE(golden::Same(
        golden::Image(kModuleSysSizeTEQ8000, "0: 00 79 / 4: 01 / 45: 10 10 10 04 " + kModuleIP +
                                                 " FF FF FF 00 / 58: 01 01 / 61: 01 01 02 04 /"
                                                 "66: 01 FF FF FF FF / 79: 09 / 81: 08 00 3F 03 0C 03 /"
                                                 "89: 44 44 44 44 44 44 44 44 44 44 44 44 08 08 08"),
        t.data()));
}

TEST_F(DefaultModuleSys, FactoryAddressesComeFromTheProgramIni) {
    // The text mixes CRLF line ends, a key with spaces around its equals sign and an octet of 300.
    // Each key stands alone: the first two addresses are taken, with octets 10, 20, 30, 40
    // becoming 0A 14 1E 28, while the bad third one falls back to its default.
    WriteIni(
        "[FactoryNetwork]\r\nModuleIP=10.20.30.40\r\nNTPServer = 10.20.30.1\r\nNTPGateway=300.1.1.1\r\n");
    std::vector<BYTE> b(kModuleSysSizeRUV, 0);
    SetDefaultModuleBlock_RUV8004(b.data());
    EXPECT_TRUE(golden::Same(golden::Image(kModuleSysSizeRUV, kRUVGolden +
                                                                  "/ 49: 0A 14 1E 28 / 224: 0A 14 1E 01 /"
                                                                  "228: " +
                                                                  kGateway),
                             b.data()))
        << "an invalid gateway text keeps the default";
    std::vector<BYTE> z(kModuleSysSizeZOL8000, 0);
    SetDefaultModuleBlock_ZOL8000(z.data(), 0);
    EXPECT_EQ(std::vector<BYTE>(z.begin() + 50, z.begin() + 54), (std::vector<BYTE>{10, 20, 30, 40}));
}

TEST_F(DefaultModuleSys, DottedAddressParsing) {
    // Starting from 9 shows that the octet 0 is really written and not just left over.
    BYTE out[4] = {9, 9, 9, 9};
    EXPECT_TRUE(ParseDottedIPv4("0.255.7.10", out));
    EXPECT_EQ(std::vector<BYTE>(out, out + 4), (std::vector<BYTE>{0, 255, 7, 10}));
    // In order: empty text, too few and too many octets, a value above 255, an empty octet,
    // letters, a trailing space, and an octet of more than three digits.
    for (const char* bad :
         {"", "1.2.3", "1.2.3.4.5", "1.2.3.256", "1..2.3", "a.b.c.d", "1.2.3.4 ", "1.2.3.0004"})
        EXPECT_FALSE(ParseDottedIPv4(bad, out)) << bad;
    // The 255 comes from the one good parse above. Several bad texts have a valid 2 as second
    // octet, so a parser that stored octets as it went would have overwritten it; a failed parse
    // must leave the output alone.
    EXPECT_EQ(out[1], 255);
}

} // namespace

} // namespace default_module_sys_tests
