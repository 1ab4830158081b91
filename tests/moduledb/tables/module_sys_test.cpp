// Module.sys: each layout read back by the independent reader (length word and byte order, CRC-16/ARC),
// the rules of firmware date, mode, extended output and windows, and each upload mode at the emulator.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "../module_file_reader.h"
#include "common/emulator_link.h"
#include "ctrl_zol/command_frame.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/module_table.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"

namespace module_sys_tests {

namespace {

namespace fs = std::filesystem;
constexpr int kLink = 4;
// The ID counts from 0, while the message texts checked below show it plus one, so 3 reads as "ID
// 4".
constexpr int kId = 3;
constexpr int kWaitMs = 3000;

class HostLog : public ModuleSysHost {
  public:
    void ShowProgressStatus(const std::string& text) override { status.push_back(text); }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::vector<std::string> status, errors;
};

// The builder takes much of its input from globals: module record, firmware date, master ID and
// product mode. A value left over from one test would change the image built in the next, so the
// fixture sets them each time.
class ModuleSysTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ClearModuleTable();
        root_ = fs::temp_directory_path() / ("module_sys_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
        G_DataRoot = root_.string();
        G_ProductMode = 0;
        G_MasterID[kLink] = kId;
        G_LinkAddressText[kLink] = "127.0.0.1";
        G_pModuleSysHost = &host_;
        // Dates are hex digits in the order year, month, day, so plain integer comparison follows
        // the calendar. This one lies after each date limit the tests below check.
        SetBios(0x20090101);
    }
    void TearDown() override {
        // host_ is a member of the fixture, so the global pointer to it must be cleared before the
        // object goes.
        G_pModuleSysHost = nullptr;
        G_DataRoot.clear();
        G_ProductMode = 0;
        G_MasterID[kLink] = 0;
        G_V = {};
        ClearModuleTable();
        fs::remove_all(root_);
    }
    static void SetBios(DWORD date) { G_ZOLNet[kLink].m_BIOSver[kId] = date; }
    tmodule& M() { return G_Module[kLink][kId]; }
    // Field values differ where the tests must tell fields apart, so a byte from the wrong field
    // shows. The style is not set here; the caller does that.
    void Fill() {
        tmodule& m = M();
        std::memcpy(m.B_IPAddress, "\x0A\x01\x02\x03", 4);
        std::memcpy(m.B_SubnetMask, "\xFF\xFF\x00\x00", 4);
        std::memcpy(m.B_NTP.server, "\x0A\x01\x02\x09", 4);
        std::memcpy(m.B_NTP.gateway, "\x0A\x01\x02\x0A", 4);
        m.B_NTP.interval = 0x1234;
        std::memcpy(m.B_ColorKey[0], "\x11\x12\x13\x14\x15\x16", 6);
        std::memcpy(m.B_ColorKey[2], "\x21\x22\x23\x24\x25\x26", 6);
        m.B_ImageCount[0] = 4;
        m.B_ImageCount[2] = 1;
        m.B_SerialMode = 0x81; // keypad time on, mode AVR
        m.B_OutputTiming[0] = 0x09;
        m.B_OutputTiming[2] = 0x0A;
        for (int s = 0; s < 4; ++s) {
            m.B_Tally_Table[s][0] = static_cast<BYTE>(0x40 + s);
            // Index 2 must be non-zero: the tests expect a zero for window 3, which then cannot
            // come from an empty record.
            m.B_Alarm_BorderRed[s][0] = 0x51;
            m.B_Alarm_BorderRed[s][2] = 0x53;
            m.B_Alarm_BorderRed[s][3] = 0x54;
        }
        // Rows 1 to 3 stay empty, so 0x60 in a file built for sub-ID 2 shows that the entries come
        // from row 0.
        for (int k = 0; k < 4; ++k) {
            m.B_Image[0][k].I_TSLAddress = static_cast<BYTE>(0x60 + k);
            m.B_Image[0][k].I_TSLMode = 1;
        }
        std::memcpy(m.B_ExtOutput, "\x31\x32\x33\x34\x12\x07", 6); // word 0x1234 low byte first
        m.B_ExtOutput[6] = 0x77;
        m.B_CCPresent = 1;
    }
    // Builds over a mirror image and reads the result back with the outside reader.
    std::vector<BYTE> Build(int sid, BYTE mode, const std::vector<BYTE>& mirror = {}) {
        // The buffer has the full image size because the length is known only when the builder
        // returns it; resize then cuts the result. Without a mirror the size passed is 0 and the
        // pointer may be null.
        std::vector<BYTE> out(kModuleSysImageSize, 0);
        const int n =
            BuildModuleSys(kLink, kId, sid, mode, mirror.data(), static_cast<int>(mirror.size()), out.data());
        out.resize(static_cast<size_t>(n));
        return out;
    }
    // The reader takes a path, so the bytes go through a file. The stream is a temporary that
    // closes at the end of its statement, which flushes the data before Read opens the file.
    std::map<std::string, std::string> Reader(const std::vector<BYTE>& file, const std::string& kind) {
        const fs::path path = root_ / "sys.bin";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
        return module_file_reader::Read(path.string(), kind);
    }
    HostLog host_;
    fs::path root_;
};

TEST_F(ModuleSysTest, EachLayoutCarriesItsLengthAndChecksumInItsByteOrder) {
    struct Case {
        int style, product, size;
        const char* order;
    };
    // Product mode 3 switches style 17 from the 164-byte layout to the 54-byte one. 0x8F is 15
    // with the top bit set and shares the 263-byte size of style 13.
    for (const Case c : {Case{19, 0, 121, "big"}, Case{17, 3, 54, "big"}, Case{17, 0, 164, "big"},
                         Case{18, 0, 330, "little"}, Case{20, 0, 146, "little"}, Case{13, 0, 263, "big"},
                         Case{0x8F, 0, 263, "big"}}) {
        M().I_Style = c.style;
        G_ProductMode = c.product;
        Fill();
        const auto file = Build(0, kModuleSysFromNothing);
        ASSERT_EQ(static_cast<int>(file.size()), c.size) << c.style;
        auto r = Reader(file, c.order);
        EXPECT_EQ(r["length"], std::to_string(c.size)) << "style " << c.style << " product " << c.product;
        EXPECT_EQ(r["crc"], "ok") << "style " << c.style;
    }
}

// The block is a 30-byte header, the 263-byte body and a 5-byte trailer, 298 bytes together, so
// body offset n sits at file offset 30 + n.
TEST_F(ModuleSysTest, OlderFamilyBlockKeepsItsBodyAndChecksTwice) {
    M().I_Style = 9;
    Fill();
    std::vector<BYTE> mirror(kModuleSysBlockSize, 0);
    mirror[30 + 48] = 0x99; // a RUV row inside the body: kept
    mirror[30 + 262] = 0x98;
    const auto file = Build(0, kModuleSysMirrorOnly, mirror);
    ASSERT_EQ(file.size(), 298u);
    auto r = Reader(file, "block");
    EXPECT_EQ(r["name"], "Module.sys");
    EXPECT_EQ(r["body_length"], "263");
    EXPECT_EQ(r["body_crc"], "ok");
    EXPECT_EQ(r["trailer"], "5aa5 version 1");
    EXPECT_EQ(r["trailer_crc"], "ok");
    EXPECT_EQ(file[30 + 48], 0x99);
    EXPECT_EQ(file[30 + 262], 0x98);
    EXPECT_EQ(file[30 + 45], 0x11);  // upper colour key
    EXPECT_EQ(file[30 + 49], 0);     // no network address in the older body
    EXPECT_EQ(file[30 + 117], 0x81); // serial mode keeps bit 7 outside the RUV layout
}

TEST_F(ModuleSysTest, BrennicFromNothingGetsItsTrueLength) {
    M().I_Style = 17;
    G_ProductMode = 3;
    Fill();
    // Without a mirror there is no stored length to take over, so the builder itself must supply
    // bytes 0 and 1: 0 and 54, high byte first.
    const auto file = Build(0, kModuleSysFromNothing);
    EXPECT_EQ(file[0], 0);
    EXPECT_EQ(file[1], 54);
    EXPECT_EQ(std::vector<BYTE>(file.begin() + 6, file.begin() + 18),
              (std::vector<BYTE>{10, 1, 2, 3, 255, 255, 0, 0, 10, 1, 2, 9}));
    EXPECT_EQ(file[22], 0x07); // output mode code
    // Not mode 4: the network rows keep the mirror's bytes.
    std::vector<BYTE> mirror(54, 0xEE);
    // 0xEE occurs nowhere in Fill, so finding it in the result proves that the byte came from the
    // mirror.
    const auto kept = Build(0, kModuleSysUpload, mirror);
    EXPECT_EQ(kept[6], 0xEE);
    EXPECT_EQ(kept[36], 0xEE);
}

TEST_F(ModuleSysTest, ZOL8000FirmwareModeAndExtendedRules) {
    M().I_Style = 17;
    Fill();
    std::vector<BYTE> mirror(164, 0xEE);
    SetBios(0x20061120);
    auto f = Build(0, kModuleSysUpload, mirror);
    EXPECT_EQ(f[23], 0xEE);                // output timing kept up to 0x20061120
    EXPECT_EQ(f[9], 0xEE);                 // IP only in mode 4
    EXPECT_EQ(f[50], M().B_NTP.server[0]); // the NTP server with the other NTP values
    EXPECT_EQ(f[54], 10);                  // NTP gateway always
    EXPECT_EQ(f[58], 0x12);                // interval big-endian
    EXPECT_EQ(f[59], 0x34);
    EXPECT_EQ(f[97], 0xEE); // extended rows need the per-output-group flag
    EXPECT_EQ(f[17], 1);    // master
    SetBios(0x20061121);
    M().B_GroupPerOutput = 1;
    f = Build(0, kModuleSysFromNothing);
    EXPECT_EQ(f[23], 0x09);
    // The record holds the word 0x1234 as 34 12, low byte first. In this big-endian file it goes
    // out as 12 34, while the single bytes around it keep their order.
    EXPECT_EQ(std::vector<BYTE>(f.begin() + 97, f.begin() + 104),
              (std::vector<BYTE>{0x31, 0x32, 0x33, 0x12, 0x34, 0x07, 0x77}));
    EXPECT_EQ(f[9], 10);
    EXPECT_EQ(f[4], 4);
    G_MasterID[kLink] = kId + 1;
    EXPECT_EQ(Build(0, kModuleSysFromNothing)[17], 0);
}

TEST_F(ModuleSysTest, RUVDateAndWindowRules) {
    M().I_Style = 15;
    Fill();
    // One date before the first limit, then the first day of each of the three rules. At
    // 0x20061114, for example, byte 155 is 0x54 and byte 199 is 3, while byte 200 is still 0.
    for (const DWORD date : {0x20060630u, 0x20060701u, 0x20061114u, 0x20061124u}) {
        SetBios(date);
        const auto f = Build(0, kModuleSysFromNothing);
        const bool fourth = date >= 0x20060701u;
        EXPECT_EQ(f[152], 0x51);
        EXPECT_EQ(f[154], 0) << "window 3 is always 0";
        EXPECT_EQ(f[155], fourth ? 0x54 : 0) << std::hex << date;
        EXPECT_EQ(f[199], date >= 0x20061114u ? 3 : 0);
        EXPECT_EQ(f[200], date >= 0x20061124u ? 0x60 : 0);
        // Fill set 0x81: the low bits give mode 1, so bit 7 is dropped and 0x01 remains.
        EXPECT_EQ(f[117], 0x01) << "bit 7 cleared unless the mode is 2 or 3";
        EXPECT_EQ(f[4], 2);
    }
    // The last date of the loop is still set and allows the fourth window, so the zero comes from
    // this flag alone.
    M().B_CCPresent = 0;
    EXPECT_EQ(Build(0, kModuleSysFromNothing)[155], 0);
}

TEST_F(ModuleSysTest, RUV8001TakesTheSubIDsSettingsAndOstrellIsLittleEndian) {
    M().I_Style = 20;
    Fill();
    SetBios(0x20061124);
    // Sub-ID 2 selects index 2 of the per-sub-ID arrays: colour key 0x21, image count 1, tally
    // 0x42 and output timing 0x0A. Index 0 holds another value in each, so a wrong index fails.
    auto f = Build(2, kModuleSysFromNothing);
    EXPECT_EQ(f[0], 146);
    EXPECT_EQ(f[1], 0);
    EXPECT_EQ(f[5], 0x21);
    EXPECT_EQ(f[8], 1);
    EXPECT_EQ(f[27], 0x42);
    EXPECT_EQ(f[141], 0x0A);
    EXPECT_EQ(f[95], 0);
    EXPECT_EQ(f[96], 0x54);
    EXPECT_EQ(f[115], 0x60);

    M().I_Style = 18;
    SetBios(0x20061123);
    f = Build(0, kModuleSysFromNothing);
    EXPECT_EQ(f[0], 330 & 0xFF);
    EXPECT_EQ(f[1], 330 >> 8);
    EXPECT_EQ(f[45], 0x09);
    EXPECT_EQ(f[54], 0) << "TSL entries need 0x20061124";
    EXPECT_EQ(f[62], 10);
}

// The upload modes against an emulated module with a flash store, over loopback TCP.
class ModuleSysUpload : public ModuleSysTest {
  protected:
    // The tests of this suite share one connection. The model is built on the emulator and the
    // store on both, which fixes the order here and the reverse order in teardown.
    static void SetUpTestSuite() {
        emu = std::make_unique<zolemu::Emulator>();
        model = std::make_unique<zolemu::ModuleModel>(*emu);
        store = std::make_unique<zolemu::FlashStore>(*emu, *model);
        ASSERT_TRUE(emu->Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], *emu, kWaitMs));
    }
    static void TearDownTestSuite() {
        CZOL_Net& net = G_ZOLNet[kLink];
        DisconnectDataLink(net);
        net.m_Style[kId] = 0;
        store.reset();
        model.reset();
        emu.reset();
    }
    void SetUp() override {
        ModuleSysTest::SetUp();
        emu->ClearRecords();
        emu->SetAckStatus(1);
    }
    // The style has to agree in three places: the record, the link's table and the emulated store.
    // Call this before PutMirror or MirrorPath, because the folder lookup takes I_Style.
    void Module(int style) {
        M().I_Style = style;
        G_ZOLNet[kLink].m_Style[kId] = static_cast<unsigned char>(style);
        store->SetStyle(kId, static_cast<uint8_t>(style));
        store->SetWindowBase(kId, 0x10000);
        Fill();
    }
    // GetModuleTempFolder has no link parameter, so the current link in G_V is set for the call
    // and put back to 0 afterwards.
    std::string MirrorPath(int sid) {
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(M().I_Style), kId, static_cast<BYTE>(sid), &folder);
        G_V.G_nCom = 0;
        return folder + "Module.sys";
    }
    void PutMirror(int sid, size_t size) {
        const fs::path path = MirrorPath(sid);
        fs::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << std::string(size, '\0');
    }
    int Count(uint8_t sub) {
        int n = 0;
        for (const auto& f : emu->Frames())
            n += f.valid && !f.data.empty() && f.data[0] == sub;
        return n;
    }
    static inline std::unique_ptr<zolemu::Emulator> emu;
    static inline std::unique_ptr<zolemu::ModuleModel> model;
    static inline std::unique_ptr<zolemu::FlashStore> store;
};

TEST_F(ModuleSysUpload, ModesUploadBurnOrMirrorAsTheirTableSays) {
    struct Case {
        int mode;
        bool upload, burn, mirror;
    };
    Module(17);
    // Mode 2 is the only one that burns. Modes 1 and 4 write the mirror without sending, mode 5
    // does both, and modes 0 and 3 just send.
    for (const Case c :
         {Case{0, true, false, false}, Case{1, false, false, true}, Case{2, true, true, false},
          Case{3, true, false, false}, Case{4, false, false, true}, Case{5, true, false, true}}) {
        emu->ClearRecords();
        fs::remove_all(root_ / "Korvane_ZOL");
        // At 100 bytes the old mirror differs from the 164-byte layout, so the file size alone
        // tells whether the mode rewrote it.
        if (c.mode != 4) PutMirror(0, 100);
        const auto before = fs::exists(MirrorPath(0)) ? fs::file_size(MirrorPath(0)) : 0;
        EXPECT_EQ(UploadModuleSys(kLink, kId, 0, static_cast<BYTE>(c.mode)), 1) << "mode " << c.mode;
        EXPECT_EQ(Count(0x10) > 0, c.upload) << "mode " << c.mode;
        EXPECT_EQ(Count(0x16), c.burn ? 1 : 0) << "mode " << c.mode;
        if (c.mirror) {
            EXPECT_EQ(fs::file_size(MirrorPath(0)), 164u) << "mode " << c.mode;
        } else if (c.mode != 4) {
            EXPECT_EQ(fs::file_size(MirrorPath(0)), before) << "mode " << c.mode;
        }
        if (c.upload) {
            const auto sent = store->File(kId, "Module.sys");
            ASSERT_TRUE(sent.has_value());
            EXPECT_EQ(sent->size(), 164u);
            EXPECT_EQ((*sent)[1], 164);
        }
    }
    ASSERT_EQ(host_.status.size(), 1u) << "only mode 0 shows its progress text";
    EXPECT_EQ(host_.status[0], "Upload Module IP: 127.0.0.1 / ID:4  Information!!");
}

TEST_F(ModuleSysUpload, FailuresAreReported) {
    Module(17);
    // No mirror copy: nothing is sent.
    EXPECT_EQ(UploadModuleSys(kLink, kId, 0, 3), 0);
    // Mode 3 works from the mirror copy and gives up before it uses the link when there is none.
    EXPECT_EQ(emu->Frames().size(), 0u);
    // A burn the module refuses: the message and a failed result.
    PutMirror(0, 164);
    emu->SetAckStatus(0);
    EXPECT_EQ(UploadModuleSys(kLink, kId, 0, 2), 0);
    // One entry in total: the missing mirror above returned 0 without an error text.
    ASSERT_EQ(host_.errors.size(), 1u);
    EXPECT_EQ(host_.errors[0], "ID 4 Burn file to flash Error...");
    // Refused with status 0xFF: the same.
    emu->SetAckStatus(0xFF);
    EXPECT_EQ(UploadModuleSys(kLink, kId, 0, 2), 0);
    ASSERT_EQ(host_.errors.size(), 2u);
    EXPECT_EQ(host_.errors[1], "ID 4 Burn file to flash Error...");
    emu->SetAckStatus(1);
    // An upload the module refuses.
    store->RefuseWriteData(2);
    EXPECT_EQ(UploadModuleSys(kLink, kId, 0, 3), 0);
}

} // namespace

} // namespace module_sys_tests
