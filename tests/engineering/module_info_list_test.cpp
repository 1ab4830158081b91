// The module information list against an emulated module: the report "ModuleInfo.TXT" line by line
// (its ExData, hardware, SDRAM and BIOS lines, then the decoders' sections of the copied files), the
// flash files copied, the module kinds served, the report folder and the save path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/emulator_link.h"
#include "common/serial_line.h"
#include "common/temp_dir.h"
#include "ctrl_zol/crc16.h"
#include "ctrl_zol/port/clock.h"
#include "engineering/module_info_list.h"
#include "firmware/module_info_record.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/module_table.h"
#include "platform/profile_ini.h"
#include "zolemu/emulator.h"
#include "zolemu/flash_store.h"
#include "zolemu/module_model.h"
#include "zolemu/serial_module.h"

namespace module_info_list_tests {

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A module file: two bytes, the big-endian CRC16 of bytes 4 on, then `size` - 4 bytes.
Bytes ModuleFile(size_t size, uint8_t fill, bool goodCrc = true) {
    Bytes b(size, fill);
    const int crc = ctrl_zol::CRC16(b.data() + 4, int(size - 4)) ^ (goodCrc ? 0 : 0x5555);
    b[2] = uint8_t(crc >> 8), b[3] = uint8_t(crc);
    return b;
}

ModuleInfoTexts Texts() {
    ModuleInfoTexts t;
    t.serial = "SN-0001";
    t.model = "RUV-8004a";
    t.alias = "Lobby";
    t.assetID = "A-17";
    t.description = "Wall left";
    t.cb = "CB-2";
    t.mb = "MB-3";
    t.ub = "UB-14";
    return t;
}

// The module's 20-byte version fields, each dated: CB, MB (MB-D), OSD, UB.
std::string Versions(uint32_t date) {
    char d[16];
    std::snprintf(d, sizeof d, "%02X/%02X/%04X", (date >> 8) & 0xFF, date & 0xFF, date >> 16);
    std::string text;
    for (const char* field : {"CB-N5.00 ", "MB-M1.00 ", "OSD-1.00 ", "V1.02 "}) {
        std::string f = std::string(field) + d;
        f.resize(20, '\0');
        text += f;
    }
    return text;
}

// The CRC of a module file made again after its bytes were set.
Bytes Sealed(Bytes b) {
    const int crc = ctrl_zol::CRC16(b.data() + 4, int(b.size() - 4));
    b[2] = uint8_t(crc >> 8), b[3] = uint8_t(crc);
    return b;
}

class ModuleInfoList : public ::testing::Test {
  protected:
    void SetUp() override {
        G_DataRoot = root.path();
        G_InitialDataIni = root.file("JRPInitialdata.ini");
        savePath = root.path() + "/reports"; // no trailing separator
        WritePrivateProfileString(G_ProgramName.c_str(), "ModuleInfoListPath", savePath.c_str(),
                                  G_InitialDataIni.c_str());
        ASSERT_TRUE(emu.Start());
        ClearModuleTable();
        G_V = {2, 0, 0};
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[2]);
        emu.Stop();
        G_InitialDataIni.clear();
        G_V = {1, 0, 0};
    }
    // Module 0 on link 2 (the current link) of `style`, its firmware of `date`.
    // Without `current` the module is only set up (a connect of the dialog's own reaches it).
    void Module(uint8_t style, uint32_t date, uint8_t boardState, bool current = true) {
        if (!current) model.SetBoard(0, style); // the identification a connect waits for
        zolemu::ModuleSetup setup;
        setup.style = style;
        setup.boardState = boardState;
        setup.versionText = Versions(date);
        model.SetModule(0, setup);
        store.SetStyle(0, style);
        if (!current) return;
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[2], emu, 3000));
        G_ZOLNet[2].m_Style[0] = style;
        G_ZOLNet[2].m_BIOSver[0] = date;
        G_Module[2][0].I_Style = style;
    }
    // Runs Check; the status texts shown, the boxes asked.
    void Check(bool shot = false, const std::string& name = "") {
        guikit::DialogAnswers answers;
        D_ModuleInfoList d(nullptr, 2, "", 0);
        guikit::RunModal(d, [&](CDialog& dlg) {
            const ctrl_zol::port::SkipSleepsOnThisThread quick;
            guikit::Click(&dlg, 1913);
            status = dlg.GetDlgItemText(1925);
            if (shot) guikit::SaveScreenshot(&dlg, name);
            guikit::Click(&dlg, IDOK);
        });
        boxes.clear();
        for (const auto& r : answers.Asked())
            boxes.push_back(r.caption + ": " + r.text);
        folder = d.m_strReportFolder;
    }
    // A family-15 module's MB-A text, its Module.sys (two processes), Latest and one other file.
    void HoldFamily15Files() {
        model.SetMemory(0, 6, 65, 4, Bytes{'M', 'B', '-', 'A', '2', 0});
        Bytes sys = ModuleFile(263, 0);
        sys[48] = 2;
        store.SetFile(0, "Module.sys", Sealed(sys));
        store.SetFile(0, "Latest", ModuleFile(400, 0));
        store.SetFile(0, "KV-A.GP1", ModuleFile(300, 0x41));
    }
    std::string Report() const { return ReadAll(folder + "ModuleInfo.TXT"); }
    // What the two decoders write for the copied files.
    std::string Decoded(int type, size_t countAt) {
        const std::string out = root.file("decoded.txt");
        std::FILE* f = std::fopen(out.c_str(), "wb");
        D_ModuleInfoList list;
        list.WriteModuleSysReport(0, folder + "Module.sys", type, f);
        const std::string sys = ReadAll(folder + "Module.sys");
        const BYTE count = sys.size() > countAt ? BYTE(sys[countAt]) : 0;
        list.WriteLatestReport(0, folder + "Latest", type, f, &count);
        std::fclose(f);
        return ReadAll(out);
    }
    TempDir root;
    std::string savePath, status, folder;
    std::vector<std::string> boxes;
    zolemu::Emulator emu;
    zolemu::ModuleModel model{emu};
    zolemu::FlashStore store{emu, model};
};

// Family 15 over the network: the ExData line, the three-field hardware line (an upper board in the
// board state), the SDRAM line, the five-field BIOS line with MB-A, every file copied, then the two
// decoders' sections of the copies.
TEST_F(ModuleInfoList, Family15ReportLineByLineAndItsFilesCopied) {
    Module(0x8F, 0x20070831, 0x14);
    std::vector<uint8_t> record = WriteExData(Texts(), ExDataForm::Series8000, {});
    record[316] = 19, record[317] = 0xFE, record[320] = 1;
    record = WriteExData(Texts(), ExDataForm::Series8000, record);
    model.SetMemory(0, 6, 30, 4, record);
    HoldFamily15Files();
    Check(true, "module_info_list");
    EXPECT_EQ(status, "OK");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(folder, savePath + "/RUV8000/");
    const std::string head =
        "\r\n**Module Information**\tModule Name[RUV-8004a]  SerialNum[SN-0001]  Alias[Lobby]  AssetID[A-17] "
        " "
        "Description[Wall left]\r\n"
        "**Hardware Version**\tCB[CB-2]  MB[MB-3]  UB[UB-14]"
        "\r\n**SDRAM CLK**\t Swicth On   Image1 [19] Image2 [-2] Image3 [19] Image4 [19]"
        "\r\n**BIOS Version**\tCB[" +
        Versions(0x20070831).substr(0, 19) +
        "]  MB-D[MB-M1.00 08/31/2007]  MB-A[MB-A2]  OSD[OSD-1.00 08/31/2007]  UB[V1.02 08/31/2007]\r\n";
    const std::string report = Report();
    ASSERT_EQ(report.substr(0, head.size()), head);
    EXPECT_EQ(report.substr(head.size()), Decoded(0x8F, 48));
    EXPECT_NE(report.find("***Process 2"), std::string::npos) << "the count byte 48 of Module.sys";
    const std::string copy = ReadAll(folder + "KV-A.GP1");
    EXPECT_EQ(Bytes(copy.begin(), copy.end()), ModuleFile(300, 0x41));
    EXPECT_TRUE(fs::exists(folder + D_ModuleInfoList::kFolderMark));
}

// The same module on a COM port's pseudo-terminal: the chain answers the detection and its firmware
// texts, the module's record, memory and files come from the store the network side serves. No SDRAM
// line and no board state over serial: the hardware line keeps its three fields.
TEST_F(ModuleInfoList, Family15ReportOverASerialLine) {
    constexpr int kCom = 4;
    constexpr uint32_t kDate = 0x20070831;
    Module(0x8F, kDate, 0x14, false);
    model.SetMemory(0, 6, 30, 4, WriteExData(Texts(), ExDataForm::Series8000, {}));
    HoldFamily15Files();
    zolemu::SerialModule line{zolemu::SerialModuleOptions{14400, zolemu::LineRole::Modules}};
    zolemu::ChainModule chain;
    chain.id = 0;
    chain.style = 0x8F;
    chain.biosText = Versions(kDate);
    chain.boardState = 0x14;
    line.AddModule(chain);
    line.SetMaster(0);
    line.ShareStore(&store);
    ASSERT_TRUE(PlugSerialLine(line, kCom));

    guikit::DialogAnswers answers;
    D_ModuleInfoList d(nullptr, 0, "", kCom);
    guikit::RunModal(d, [&](CDialog& dlg) {
        guikit::Click(&dlg, 1913);
        status = dlg.GetDlgItemText(1925);
        guikit::Click(&dlg, IDOK);
    });
    folder = d.m_strReportFolder;
    line.ShareStore(nullptr);
    line.Stop();
    EXPECT_EQ(status, "OK");
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_FALSE(G_ZOLNet[1].m_hComm.IsOpen()) << "its own link closed";
    const std::string head =
        "\r\n**Module Information**\tModule Name[RUV-8004a]  SerialNum[SN-0001]  Alias[Lobby]  AssetID[A-17] "
        " "
        "Description[Wall left]\r\n"
        "**Hardware Version**\tCB[CB-2]  MB[MB-3]  UB[UB-14]"
        "\r\n**BIOS Version**\tCB[" +
        Versions(kDate).substr(0, 19) +
        "]  MB-D[MB-M1.00 08/31/2007]  MB-A[MB-A2]  OSD[OSD-1.00 08/31/2007]  UB[V1.02 08/31/2007]\r\n";
    const std::string report = Report();
    ASSERT_EQ(report.substr(0, head.size()), head);
    EXPECT_EQ(report.substr(head.size()), Decoded(0x8F, 48));
    const std::string copy = ReadAll(folder + "KV-A.GP1");
    EXPECT_EQ(Bytes(copy.begin(), copy.end()), ModuleFile(300, 0x41));
}

struct ExDataCase {
    const char* name;
    uint32_t date;
    int record; // 0 none, 1 sound, 2 bad CRC
    const char* line;
};

void PrintTo(const ExDataCase& c, std::ostream* os) {
    *os << c.name;
}

const ExDataCase kExDataCases[] = {
    {"OldFirmware", 0x20051130, 1,
     "\r\n**Read Data Error**\t\tModule Information not found!! Firmware too old or not support!!\r\n"},
    {"NoRecord", 0x20070831, 0, "\r\n**Read Data Error**\t\tModule Information not found!!\r\n"},
    {"BadCrc", 0x20070831, 2, "\r\n**Read Data Error**\t\tModule Information CRC16 Error!!\r\n"},
};

class ExDataLine : public ModuleInfoList, public ::testing::WithParamInterface<ExDataCase> {};

// The record's error line, then the report goes on with the BIOS line (the older form without MB-A
// when the firmware predates it).
TEST_P(ExDataLine, IsWrittenAndTheReportGoesOn) {
    const ExDataCase& c = GetParam();
    Module(15, c.date, 0);
    if (c.record) {
        std::vector<uint8_t> record = WriteExData(Texts(), ExDataForm::Series8000, {});
        if (c.record == 2) record[50] ^= 1;
        model.SetMemory(0, 6, 30, 4, record);
    }
    Check();
    EXPECT_EQ(status, "OK");
    const std::string report = Report();
    EXPECT_EQ(report.substr(0, std::strlen(c.line)), c.line);
    EXPECT_NE(report.find("**BIOS Version**\tCB["), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Records, ExDataLine, ::testing::ValuesIn(kExDataCases),
                         [](const auto& param) { return std::string(param.param.name); });

struct BIOSCase {
    const char* name;
    uint8_t subType;
    uint32_t date;
    BYTE modelCode;
    const char* bios;  // after "CB[<text>]  "
    const char* model; // the model line
};

void PrintTo(const BIOSCase& c, std::ostream* os) {
    *os << c.name;
}

const BIOSCase kBIOSCases[] = {
    {"SubType0WithTheOSDMark", 0, 0x20070831, 122, "MB[P20] UB-FPGA[P40] UB-1601[P80] OSD[P60]",
     "Module: ZOL-8002v"},
    {"SubType0OlderThanTheOSDField", 0, 0x20070830, 122, "MB[P20] UB-FPGA[P40] UB-1601[P80]",
     "Module: ZOL-8002v"},
    {"SubType4WithoutTheMark", 4, 0x20090812, 0, "MB[P20] UB-FPGA[P40] UB-1601[P80]", "Module: ZOL-8004U"},
    {"Halvard4H", 64, 0x20110704, 0, "MB[P20] UB-FPGA[P40] UB-1601[P80] OSD[P60]", "Module: Halvard 4H"},
    {"Brennic", 120, 0x20100120, 0, "UB-FPGA[P40] UB-1601[P80]", "Module: Brennic C-SHS"},
};

class ZOL8000Report : public ModuleInfoList, public ::testing::WithParamInterface<BIOSCase> {};

// Type 17: no ExData; the BIOS line by sub-type, date and OSD mark, the sub-type stored, the model
// line, then the decoders' sections.
TEST_P(ZOL8000Report, BIOSFormsBySubTypeAndTheModelLine) {
    const BIOSCase& c = GetParam();
    Module(17, c.date, c.subType);
    G_Module[2][0].MBStyle = c.modelCode;
    Bytes p(100, 0);
    for (int f = 0; f < 5; ++f)
        std::memcpy(&p[size_t(20 * f)], ("P" + std::to_string(20 * f)).c_str(), f ? 3 : 2);
    model.SetMemory(0, 255, 0, 0, p);
    Bytes sys = ModuleFile(164, 0);
    sys[8] = 1;
    store.SetFile(0, "Module.sys", Sealed(sys));
    Check();
    EXPECT_EQ(G_Module[2][0].B_SubType, c.subType);
    EXPECT_EQ(folder, savePath + "/ZOL8000/");
    const std::string head =
        "\r\n**BIOS Version**\tCB[" + Versions(c.date).substr(0, 19) + "]  " + c.bios + "\r\n" + c.model;
    const std::string report = Report();
    ASSERT_EQ(report.substr(0, head.size()), head);
    EXPECT_EQ(report.substr(head.size()), Decoded(17, 8));
}

INSTANTIATE_TEST_SUITE_P(SubTypes, ZOL8000Report, ::testing::ValuesIn(kBIOSCases),
                         [](const auto& param) { return std::string(param.param.name); });

// Type 143 is served as family 15; type 145 is refused. 31 listed files are all copied, 32 none; a
// CRC failing twice is said (the file still copied), once is read again.
TEST_F(ModuleInfoList, KindsServedAndTheListingBounds) {
    Module(145, 0x20070831, 0);
    Check();
    EXPECT_EQ(boxes, std::vector<std::string>{"Error:  Doesn't support this module!!"});
    EXPECT_FALSE(fs::exists(savePath + "/RUV8000"));
    DisconnectDataLink(G_ZOLNet[2]);

    Module(143, 0x20070831, 0);
    for (int i = 0; i < 31; ++i)
        store.SetFile(0, "F" + std::to_string(i) + ".GP1", ModuleFile(40, uint8_t(i)));
    Check();
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(ReadAll(folder + "F30.GP1").size(), 40u);
    store.SetFile(0, "F31.GP1", ModuleFile(40, 1));
    Check();
    EXPECT_FALSE(fs::exists(folder + "F0.GP1")) << "32 listed: none copied, the folder rebuilt";
    EXPECT_EQ(status, "OK");

    store.ForgetFiles(0);
    store.SetFile(0, "Group.Latest.GP3", ModuleFile(40, 7, false));
    store.SetFile(0, "B.GP1", ModuleFile(40, 8));
    store.CorruptNextRead(); // B.GP1 is read first: once, and then sound
    Check();
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: Group.Latest.GP3 preset file data -- CRC 16 failure\n "
                                              "Please Save Group.Latest.GPx again !!"});
    EXPECT_EQ(ReadAll(folder + "Group.Latest.GP3").size(), 40u) << "a copy to look at";
}

// The module folder is replaced only when it carries the mark this dialog leaves; any other gives
// the dialog's message and stays as it was.
TEST_F(ModuleInfoList, OnlyItsOwnFolderIsReplaced) {
    Module(15, 0x20070831, 0);
    fs::create_directories(savePath + "/RUV8000");
    std::ofstream(savePath + "/RUV8000/mine.txt") << "keep";
    Check();
    EXPECT_EQ(boxes, std::vector<std::string>{"Error: Can't create save file!!"});
    EXPECT_EQ(ReadAll(savePath + "/RUV8000/mine.txt"), "keep");

    fs::remove_all(savePath + "/RUV8000");
    Check();
    std::ofstream(folder + "old.txt") << "old";
    Check();
    EXPECT_FALSE(fs::exists(folder + "old.txt"));
    EXPECT_TRUE(fs::exists(folder + "ModuleInfo.TXT"));
}

// Over the network without an upper board the hardware line has two fields.
TEST_F(ModuleInfoList, HardwareLineWithoutAnUpperBoardHasTwoFields) {
    Module(15, 0x20070831, 0);
    model.SetMemory(0, 6, 30, 4, WriteExData(Texts(), ExDataForm::Series8000, {}));
    Check();
    const std::string network = Report();
    EXPECT_NE(network.find(
                  "\r\n**Hardware Version**\tCB[CB-2]  MB[MB-3]\r\n**SDRAM CLK**\t Swicth On   Image1 [19]"),
              std::string::npos)
        << network;
}

// Link kind 1 connects link object 1 to the address and closes it when the report is done.
TEST_F(ModuleInfoList, NetworkKindOpensAndClosesLinkOne) {
    Module(15, 0x20070831, 0x14, false);
    model.SetMemory(0, 6, 30, 4, WriteExData(Texts(), ExDataForm::Series8000, {}));
    D_ModuleInfoList d(nullptr, 1, emu.Address(), 0);
    guikit::RunModal(d, [&](CDialog& dlg) {
        guikit::Click(&dlg, 1913);
        status = dlg.GetDlgItemText(1925);
        guikit::Click(&dlg, IDOK);
    });
    folder = d.m_strReportFolder;
    EXPECT_EQ(status, "OK");
    EXPECT_EQ(Report().substr(0, 25), "\r\n**Module Information**\t");
    EXPECT_EQ(G_ZOLNet[1].m_IsOnline, 0);
}

// The save path: the stored one shown, the default under the data root, Browse's choice stored at once.
TEST_F(ModuleInfoList, SavePathStoredAndBrowsed) {
    WritePrivateProfileString(G_ProgramName.c_str(), "ModuleInfoListPath", nullptr, G_InitialDataIni.c_str());
    const std::string chosen = root.path() + "/chosen";
    fs::create_directories(chosen);
    guikit::DialogAnswers answers;
    UserDialogAnswer a;
    a.path = chosen;
    answers.Push(a);
    D_ModuleInfoList d(nullptr, 2, "", 0);
    guikit::RunModal(d, [&](CDialog& dlg) {
        EXPECT_EQ(dlg.GetDlgItemText(1912), G_DataRoot + G_DataFolder + "/BackupModuleInfo/");
        EXPECT_TRUE(fs::is_directory(G_DataRoot + G_DataFolder + "/BackupModuleInfo"));
        guikit::Click(&dlg, 1911);
        EXPECT_EQ(dlg.GetDlgItemText(1912), chosen + "/");
        guikit::Click(&dlg, IDCANCEL);
    });
    char stored[512] = {};
    GetPrivateProfileString(G_ProgramName.c_str(), "ModuleInfoListPath", "", stored, sizeof stored,
                            G_InitialDataIni.c_str());
    EXPECT_EQ(std::string(stored), chosen + "/");
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked()[0].kind, UserDialogRequest::Folder);
    EXPECT_EQ(answers.Asked()[0].caption, "Select directory");
}

} // namespace

} // namespace module_info_list_tests
