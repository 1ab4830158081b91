// Names read from the module records: the model name of a module on the current link and the
// output-mode name of the current output (custom modes, SDI formats, Brennic boards and the
// module's "Latest" file read over loopback TCP).
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "../emulated_link.h"
#include "ctrl_zol/command_frame.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/model_names.h"
#include "moduledb/tables/module_table.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace record_names_tests {

namespace {

constexpr int kLink = 3;
constexpr int kId = 2;

class RecordNames : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
        G_V = {kLink, kId, 0};
    }
    void TearDown() override {
        G_V = {};
        ClearModuleTable();
        std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
    }
    static tmodule& M() { return G_Module[kLink][kId]; }
    static std::string Model(int sid, const std::string& prefix = "") {
        std::string out = prefix;
        GetModelName(kId, sid, &out);
        return out;
    }
    static std::string ModeName() {
        std::string out = "stale";
        GetOutputModeName(&out);
        return out;
    }
    // A custom entry: width at 5, height at 7, refresh in tenths at 11, big-endian.
    static void PutCustom(int entry, int w, int h, int tenths) {
        BYTE* e = G_ManualVModeImage[kId] + 4 + 32 * entry;
        e[0] = 0xFF;
        e[5] = static_cast<BYTE>(w >> 8);
        e[6] = static_cast<BYTE>(w);
        e[7] = static_cast<BYTE>(h >> 8);
        e[8] = static_cast<BYTE>(h);
        e[11] = static_cast<BYTE>(tenths >> 8);
        e[12] = static_cast<BYTE>(tenths);
    }
};

// The record form reads the same fields as the plain form: type, sub-type, the board flags of the
// asked sub-ID, the option bits, the TEQ state and the output count.
TEST_F(RecordNames, ModelNameFromTheRecordOfTheCurrentLink) {
    struct Case {
        const char* what;
        void (*fill)(tmodule&);
        int sid;
        std::string expected;
    };
    const std::string r13 = G_ModuleFamilyName[13], r15 = G_ModuleFamilyName[15];
    const std::string teq = G_ModuleFamilyName[19], z = G_ModuleFamilyName[17];
    const Case cases[] = {
        {"type 17 sub-type 1", [](tmodule& m) { m.I_Style = 17, m.B_SubType = 1; }, 0, z + "4v"},
        {"type 17 sub-type 9", [](tmodule& m) { m.I_Style = 17, m.B_SubType = 9; }, 0, ""},
        {"type 17 sub-type 65", [](tmodule& m) { m.I_Style = 17, m.B_SubType = 65; }, 0, "Halvard 2H2U"},
        {"TEQ 16 analog",
         [](tmodule& m) { m.I_Style = 19, m.B_SubType = 16, m.B_TEQBankMode = 3, m.B_SubIdCount = 2; }, 0,
         teq + "16a-2"},
        {"TEQ 32 digital", [](tmodule& m) { m.I_Style = 19, m.B_TEQBankMode = 0, m.B_SubIdCount = 4; }, 0,
         teq + "32d-4"},
        {"family 13 without upper board", [](tmodule& m) { m.I_Style = 13; }, 0, r13 + "-4V"},
        {"family 13 digital with A on sub-ID 0",
         [](tmodule& m) {
             m.I_Style = 13;
             m.B_BoardOption[kSlotBoard] = 1, m.B_BoardOption[kSlotDigital] = 2,
             m.B_BoardOption[kSlotOptA] = 1;
         },
         0, r13 + "-2V2DA"},
        {"family 13 sub-ID 2 reads its own flags",
         [](tmodule& m) {
             m.I_Style = 13;
             m.B_BoardOption[kSlotBoard] = 1, m.B_BoardOption[kSlotDigital] = 2,
             m.B_BoardOption[kSlotOptA] = 1;
             m.B_BoardOptionSub[2][kSlotBoard] = 1, m.B_BoardOptionSub[2][kSlotOptH] = 1;
         },
         2, r13 + "-2V2H"},
        {"family 15 second variant, Q form",
         [](tmodule& m) { m.I_Style = 15, m.BoardVariant = 1, m.ModuleOptionBits() = 0x40; }, 0,
         r15 + "-4Q-II"},
        {"family 15 second variant, H board with D",
         [](tmodule& m) {
             m.I_Style = 15, m.BoardVariant = 1;
             m.B_BoardOption[kSlotBoard] = 1, m.B_BoardOption[kSlotOptH] = 1, m.B_BoardOption[kSlotOptD] = 1;
         },
         0, r15 + "-2S2HD-II"},
    };
    for (const Case& c : cases) {
        ClearModuleTable();
        c.fill(M());
        EXPECT_EQ(Model(c.sid), c.expected) << c.what;
    }
    // The name is appended to what the caller passes.
    M().I_Style = 20;
    M().B_SubType = 1;
    EXPECT_EQ(Model(0, "ID 03 Subid 1 : "), "ID 03 Subid 1 : " + G_ModuleFamilyName[20] + "1U-2");
    // Another link's record is not the current one.
    G_V.G_nCom = kLink + 1;
    EXPECT_EQ(Model(0), G_ModuleFamilyName[0]);
    G_V.G_nCom = 0;
    EXPECT_EQ(Model(0, "x"), "x");
}

TEST_F(RecordNames, OutputModeNames) {
    struct Case {
        const char* what;
        int subType, brennic, mode;
        std::string expected;
    };
    PutCustom(2, 1920, 1080, 599);
    PutCustom(9, 1280, 720, 500);
    PutCustom(4, 1600, 1200, 600);
    G_ManualVModeImage[kId][4 + 32 * 4] = 0x00; // a kind that marks the entry empty
    const Case cases[] = {
        {"list position 0", 0, 0, 0, "1024x768 (60Hz)"},
        {"list position 14 (code 1)", 0, 0, 14, "800x600 (60Hz)"},
        {"list position 50", 0, 0, 50, "1600x900 (60Hz)"},
        {"list position 13 (code 16)", 0, 0, 13, "JVC 1400x1050 (60Hz)"},
        {"list position 64", 0, 0, 64, "720x576 (50Hz)"},
        {"custom 3, refresh rounded up", 0, 0, 53, "Custom define3 1920x1080 (60Hz)"},
        {"custom 10, whole hertz", 0, 0, 60, "Custom define10 1280x720 (50Hz)"},
        {"custom 1, empty entry", 17, 0, 51, "Custom define1 0x0 (0Hz)"},
        {"custom 5, sizes under an empty kind", 0, 0, 55, "Custom define5 0x0 (0Hz)"},
        {"SDI board TX", 121, 0, 2, G_SDIFormatName[0]},
        {"SDI board CA", 122, 0, 7, G_SDIFormatName[5]},
        {"SDI index below the table", 121, 0, 1, ""},
        {"Brennic RX, mode from the record", 120, 0x20, 19, "1920x1080 (1080p)(60Hz)"},
        {"a list position outside the table", 0, 0, 70, ""},
    };
    for (const Case& c : cases) {
        M().B_SubType = static_cast<BYTE>(c.subType);
        M().BrennicOptions() = static_cast<BYTE>(c.brennic);
        M().B_OutputMode[0] = c.mode;
        EXPECT_EQ(ModeName(), c.expected) << c.what;
    }
    // The current sub-ID's entry is the one named.
    M().B_SubType = 0;
    M().B_OutputMode[0] = 0;
    M().B_OutputMode[3] = 1;
    G_V.G_nSID = 3;
    EXPECT_EQ(ModeName(), "1280x1024 (60Hz)");
}

// A Brennic RX board that takes its mode from the module: header byte 28 of "Latest" names it.
class LatestModeName : public RecordNames {
  protected:
    static void SetUpTestSuite() {
        link.Start(kLink);
        link.Module(kId, 17);
    }
    static void TearDownTestSuite() { link.Stop(); }
    // A "Latest" whose stored length is `length` and whose byte 28 is the mode code.
    static void PutLatest(int length, int code, size_t size = 400) {
        std::vector<uint8_t> file(size, 0);
        file[0] = static_cast<uint8_t>(length >> 8);
        file[1] = static_cast<uint8_t>(length);
        file[28] = static_cast<uint8_t>(code);
        link.store->SetFile(kId, "Latest", file);
    }
    static inline emulated_link::Link link;
};

TEST_F(LatestModeName, TheModulesLatestFileNamesTheMode) {
    M().I_Style = 17;
    M().B_SubType = 120;
    M().B_OutputMode[0] = 3; // not read on this path
    struct Case {
        int length, code;
        size_t size;
        std::string expected;
    } cases[] = {
        {400, 26, 400, "1920x1080 (1080p)(60Hz)"}, // code 26 is list position 19
        {400, 16, 400, "JVC 1400x1050 (60Hz)"},    // code 16: list position 13
        {400, 99, 400, "1024x768 (60Hz)"},         // a code not in the table: position 0
        {20, 26, 400, "1024x768 (60Hz)"},          // byte 28 lies beyond the stored length
        {5000, 1, 5000, "800x600 (60Hz)"},         // a file of several kilobytes
    };
    for (const Case& c : cases) {
        PutLatest(c.length, c.code, c.size);
        EXPECT_EQ(ModeName(), c.expected) << c.code << " / " << c.length;
    }
    // No file on the module: the zero-filled buffer names code 0, list position 0.
    link.store->SetFile(kId, "Latest", {});
    EXPECT_EQ(ModeName(), "1024x768 (60Hz)");
}

} // namespace

} // namespace record_names_tests
