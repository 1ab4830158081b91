// Start-up detection and synchronisation against emulated network boards on loopback.
#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "detection_fixture.h"
#include "engineering/custom_resolution.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_build.h"
#include "moduledb/preset/preset_work_areas.h"
#include "moduledb/tables/name_tables.h"
#include "platform/profile_ini.h"
#include "startup/detection_state.h"
#include "startup/latest_presets.h"
#include "startup/progress_window.h"

namespace detection_test::detection_tests {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

constexpr uint8_t kHalvard2 = 0x12; // a ZOL-8000 sub-type of product mode 1

// One board with three ZOL-8000 modules: two share a System.agi, the third has its own.
class OneLink : public Detection {
  protected:
    void SetUp() override {
        Detection::SetUp();
        ASSERT_TRUE(board.Start());
        board.Board(0, 17, kHalvard2, {{1, 17}, {2, 17}}, {kHalvard2, kHalvard2});
        G_CommMode = 1;
        G_LinkIP[1] = board.Address();
        // The shared table holds modules 1 and 2 and a module 6 that is not there.
        majority = SystemAgi(
            {{1, 0, 0, 17, kHalvard2, 0}, {1, 1, 0, 17, kHalvard2, 0}, {1, 5, 0, 17, kHalvard2, 0}});
        const Bytes other = SystemAgi({{1, 2, 0, 17, kHalvard2, 1}});
        board.File(0, "System.agi", majority);
        board.File(1, "System.agi", majority);
        board.File(2, "System.agi", other);
        for (int id = 0; id < 3; ++id)
            board.File(id, "Module.sys", ZOL8000ModuleSys(kHalvard2, 0));
        board.File(0, "Software.inf", SoftwareInf({1, 2, 3, 4}));
    }
    EmulatedBoard board;
    Bytes majority;
};

// The run's mirror is the Temporary folder's "IP" folder of link 1: only that is emptied first, the
// mirrors of other links and runs stay.
TEST_F(OneLink, TheMirrorIsTheLinkFolderAndOnlyItIsEmptied) {
    const std::string temporary = G_DataRoot + "/Korvane_ZOL/Temporary";
    const std::string run = temporary + "/IP" + board.Dotted();
    for (const std::string& file : {run + "/ZOLH1_9/stale", temporary + "/COM_1/ZOLH1_1/System.agi",
                                    temporary + "/IP10.0.0.7/ZOLH1_1/Latest"}) {
        std::filesystem::create_directories(std::filesystem::path(file).parent_path());
        std::ofstream(file) << "x";
    }
    ASSERT_EQ(Run(), IDOK);
    EXPECT_EQ(G_TempFolder, "/Korvane_ZOL/Temporary/IP" + board.Dotted());
    EXPECT_FALSE(std::filesystem::exists(run + "/ZOLH1_9"));
    EXPECT_TRUE(std::filesystem::exists(temporary + "/COM_1/ZOLH1_1/System.agi"));
    EXPECT_TRUE(std::filesystem::exists(temporary + "/IP10.0.0.7/ZOLH1_1/Latest"));
    EXPECT_EQ(MirrorFolder(1, 0).rfind(run + "/", 0), 0u) << MirrorFolder(1, 0);
    EXPECT_EQ(ReadFile(MirrorFolder(1, 0) + "System.agi"), majority);
}

// A ZOL-8000's manual video modes reach the mirror as "ManualVMode.inf" and the program's copy, which
// gives the size of a custom mode; a module without the file keeps its copy.
TEST_F(OneLink, TheManualVideoModesAreMirroredAndLoaded) {
    Bytes body(320, 0);
    const uint8_t entry[] = {0xFF, 0, 0, 0, 0, 0x06, 0x40, 0x03, 0xE8}; // 1600 x 1000
    std::copy(std::begin(entry), std::end(entry), body.begin());
    const Bytes file = SystemFile(body);
    board.File(1, "KV-ZOL8000-MANUAL-VMODE.inf", file);
    std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
    G_ManualVModeImage[2][10] = 0x5A;
    ASSERT_EQ(Run(), IDOK);
    EXPECT_EQ(ReadFile(MirrorFolder(1, 1) + "ManualVMode.inf"), file);
    EXPECT_TRUE(std::equal(file.begin(), file.end(), G_ManualVModeImage[1]));
    const tsize size = ManualVModeSize(1, 0);
    EXPECT_EQ(size.width, 1600);
    EXPECT_EQ(size.height, 1000);
    EXPECT_FALSE(std::filesystem::exists(MirrorFolder(1, 2) + "ManualVMode.inf"));
    EXPECT_EQ(G_ManualVModeImage[2][10], 0x5A);
}

// A ZOL-8000 whose module holds manual mode 01 (1600 x 1000 at 60 Hz) and whose "Latest" names that
// custom mode: after the next start-up its output is 1600 x 1000 and Custom Resolution lists the mode.
TEST_F(OneLink, ALatestNamingCustomMode1TakesItsSize) {
    Bytes body(320, 0);
    // Entry 0: standard CRT timing, 108000 kHz, 1600 x 1000, 62.0 kHz, 60.0 Hz.
    const uint8_t entry[] = {0xFF, 0, 0x01, 0xA5, 0xE0, 0x06, 0x40, 0x03, 0xE8, 0x02, 0x6C, 0x02, 0x58};
    std::copy(std::begin(entry), std::end(entry), body.begin());
    board.File(1, "KV-ZOL8000-MANUAL-VMODE.inf", SystemFile(body));
    ASSERT_EQ(Run(), IDOK);
    // Each module's "Latest" as the program saves it, module 1's output on custom mode 1 (list index 51).
    G_Module[1][1].B_OutputMode[0] = 51;
    for (int id = 0; id < 3; ++id) {
        std::vector<BYTE> latest(10240, 0);
        UpdataSaveIDImageData_ZOL8000(1, id, 0, latest.data());
        latest.resize(static_cast<size_t>(PresetImageLength(17, latest.data())));
        ASSERT_GT(latest.size(), 4u);
        board.File(id, "Latest", Bytes(latest.begin(), latest.end()));
    }
    std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);

    ASSERT_EQ(Run(), IDOK);
    ASSERT_TRUE(app.LoadLatestPresets());
    const tmodule& m = G_Module[1][1];
    EXPECT_EQ(G_LatestLoaded[1][1], 1);
    EXPECT_EQ(m.B_OutputMode[0], 51);
    EXPECT_EQ(m.B_OutputSize[0].width, 1600);
    EXPECT_EQ(m.B_OutputSize[0].height, 1000);

    G_V.G_nCom = 1;
    G_V.G_nID = 1;
    G_V.G_nSID = 0;
    D_CustomResolution list(nullptr);
    guikit::RunModal(list, [](CDialog& d) {
        auto* lines = d.Control<CListBox>(D_CustomResolution::IDC_LIST);
        ASSERT_EQ(lines->GetCount(), 10);
        EXPECT_EQ(lines->GetText(0), "Manual Mode 01 : 1600x1000@60Hz");
        EXPECT_EQ(lines->GetText(1), "Manual Mode 02 : Null");
        guikit::Click(&d, IDCANCEL);
    });
    G_V = tselection{};
}

// Detection deletes the ARP entries of the addresses it contacts and no other (in this test
// program's own network namespace, on a veth pair of its own).
TEST_F(OneLink, OnlyTheContactedAddressesLeaveTheArpTable) {
    const auto ip = [](const std::string& args) { return std::system(("ip " + args).c_str()) == 0; };
    const auto table = [] {
        std::string out;
        if (std::FILE* p = ::popen("ip neigh show", "r")) {
            char buf[256];
            while (std::fgets(buf, sizeof buf, p))
                out += buf;
            ::pclose(p);
        }
        return out;
    };
    std::ifstream dev("/proc/self/net/dev");
    std::vector<std::string> interfaces;
    for (std::string line; std::getline(dev, line);)
        if (const size_t colon = line.find(':'); colon != std::string::npos)
            interfaces.push_back(
                line.substr(line.find_first_not_of(' '), colon - line.find_first_not_of(' ')));
    ASSERT_EQ(interfaces, std::vector<std::string>{"lo"}) << "not in a namespace of this test's own";
    ASSERT_TRUE(ip("link add q0 type veth peer name q1") && ip("link set q0 up"));
    ASSERT_TRUE(ip("neigh add " + board.Dotted() + " lladdr 02:00:00:00:00:01 dev q0 nud permanent"));
    ASSERT_TRUE(ip("neigh add 10.20.30.40 lladdr 02:00:00:00:00:02 dev q0 nud permanent"));
    ASSERT_EQ(Run(), IDOK);
    const std::string after = table();
    EXPECT_EQ(after.find(board.Dotted() + " "), std::string::npos) << after;
    EXPECT_NE(after.find("10.20.30.40 "), std::string::npos) << after;
}

TEST_F(OneLink, TheMajorityTableIsLoadedAndFittedToTheModulesPresent) {
    ASSERT_EQ(Run([](D_ConfigurationReport& d) { guikit::SaveScreenshot(&d, "detection_report_one_link"); }),
              IDOK);
    // Bookkeeping.
    EXPECT_EQ(G_LinkCount, 1);
    EXPECT_EQ(G_LinkList[0], 1);
    EXPECT_EQ(G_LinkList[1], 99);
    EXPECT_EQ(G_FoundCount[1], 3);
    EXPECT_THAT(std::vector<int>(G_FoundID[1], G_FoundID[1] + 3), ElementsAre(0, 1, 2));
    EXPECT_EQ(G_ModuleCount, 3);
    EXPECT_EQ(G_ConnectToPcID[1], 0);
    EXPECT_EQ(G_LinkScanCount, 10);
    EXPECT_EQ(G_SystemAgiState, 0);
    EXPECT_EQ(G_ProductMode, 1);
    // The report: one row for the link.
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(Row(0, 0), "IP " + board.Dotted());
    EXPECT_EQ(Row(0, 1), " ID:1 (Halvard 2a2V) #  ID:2 (Halvard 2a2V) #  ID:3 (Halvard 2a2V) # ");

    // Module 3 was added to group 1 and module 6 removed from it, each with its warning.
    EXPECT_THAT(Boxes(), ElementsAre("WARNING: Add ComNet_Index 1 ID3 To Group1",
                                     "WARNING: Remove ComNet_Index 1 ID6 From Group1"));
    ASSERT_EQ(G_GroupHeader.memberCount[0], 3);
    EXPECT_EQ(G_GroupMember[0][2].id, 2);
    EXPECT_EQ(G_GroupChanged[0], 1);
    EXPECT_EQ(G_GroupsAltered, 1);

    // The mirror: each module's files as read.
    for (int id = 0; id < 3; ++id) {
        EXPECT_EQ(ReadFile(MirrorFolder(1, id) + "Module.sys"), ZOL8000ModuleSys(kHalvard2, 0)) << id;
        EXPECT_EQ(G_Module[1][id].SystemInfoLoaded, 1);
    }
    EXPECT_EQ(ReadFile(MirrorFolder(1, 0) + "System.agi"), majority);
    EXPECT_EQ(ReadFile(MirrorFolder(1, 0) + "Software.inf").size(), 338u);
    EXPECT_THAT(std::vector<int>(G_Module[1][0].B_SpeakerID, G_Module[1][0].B_SpeakerID + 4),
                ElementsAre(1, 2, 3, 4));
}

} // namespace
} // namespace detection_test::detection_tests

namespace detection_test::detection_tests {
namespace {

// Two boards on links 1 and 3, and on link 2 an address where nothing listens.
class TwoLinks : public Detection {
  protected:
    void SetUp() override {
        Detection::SetUp();
        ASSERT_TRUE(first.Start());
        ASSERT_TRUE(second.Start());
        first.Board(0, 17, 0x40, {}, {});  // Halvard 4H: product mode 2
        second.Board(4, 17, 0x12, {}, {}); // Halvard 2-series, identified last: mode 1
        first.File(0, "System.agi", SystemAgi({{1, 0, 0, 17, 0x40, 0}}));
        first.File(0, "Module.sys", ZOL8000ModuleSys(0x40, 0));
        first.File(0, "Software.inf", SoftwareInf({0, 0, 0, 1}));
        second.File(4, "System.agi", SystemAgi({{3, 4, 0, 17, 0x12, 0}}));
        second.File(4, "Module.sys", ZOL8000ModuleSys(0x12, 0));
        second.File(4, "Software.inf", SoftwareInf({0, 0, 0, 2}));
        G_CommMode = 1;
        G_LinkIP[1] = first.Address();
        G_LinkIP[2] = 0x7F630001; // 127.99.0.1
        G_LinkIP[3] = second.Address();
    }
    EmulatedBoard first, second;
};

TEST_F(TwoLinks, AnUnreachableLinkIsReportedAndTheOthersAreStillDetected) {
    ASSERT_EQ(Run([](D_ConfigurationReport& d) {
                  guikit::SaveScreenshot(&d, "detection_report_two_links");
                  guikit::SaveScreenshot(G_pApp->m_pStatusWnd, "detection_status_window");
              }),
              IDOK);
    EXPECT_EQ(G_LinkCount, 2);
    EXPECT_THAT(std::vector<int>(G_LinkList, G_LinkList + 3), ElementsAre(1, 3, 99));
    EXPECT_EQ(G_PortFound[1], 1);
    EXPECT_EQ(G_PortFound[2], 0);
    EXPECT_EQ(G_PortFound[3], 1);
    EXPECT_EQ(G_PortIdentity[3][0], 4);
    EXPECT_EQ(G_PortIdentity[3][1], 17);
    EXPECT_EQ(G_ConnectToPcID[3], 4);
    EXPECT_EQ(G_FoundID[3][0], 4);
    EXPECT_EQ(G_ModuleCount, 2);
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(Row(0, 0), "IP " + first.Dotted());
    EXPECT_EQ(Row(0, 1), " ID:1 (Halvard 4H) # ");
    EXPECT_EQ(Row(1, 0), "IP " + second.Dotted());
    EXPECT_EQ(Row(1, 1), " ID:5 (Halvard 2a2V) # ");
    EXPECT_EQ(Row(2, 0), "IP 127.99.0.1");
    EXPECT_EQ(Row(2, 1), " Not connected");

    // The last ZOL-8000 decides the mode; the 1400-wide modes stay from the first.
    EXPECT_EQ(G_ProductMode, 1);
    for (int code : {27, 34, 35, 50})
        EXPECT_EQ(G_OutputModeSize[OutputModeIndexOfCode(code)].width, 1400) << code;
    EXPECT_EQ(G_OutputModeSize[OutputModeIndexOfCode(33)].width, 1392);

    // The later link's table loads over the first; with a link missing nothing is removed from it.
    EXPECT_EQ(G_SystemAgiState, 0);
    EXPECT_EQ(G_GroupHeader.memberCount[0], 1);
    EXPECT_EQ(G_GroupMember[0][0].id, 4);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    // Both IP links name their folders after link 1.
    EXPECT_EQ(GetProfileText(G_SoftwareDir + "/LocalSystemInfo.inf", "G_BackupPath", "IP" + first.Dotted()),
              G_DataRoot + G_DataFolder + "/Backup/");
    EXPECT_EQ(G_BackupPath, G_DataRoot + G_DataFolder + "/Backup/");
}

// Twelve modules behind one board: eight entries in the first row, four in the second.
TEST_F(Detection, TwelveModulesTakeTwoRows) {
    EmulatedBoard board;
    ASSERT_TRUE(board.Start());
    std::vector<std::pair<uint8_t, uint8_t>> others;
    for (uint8_t id = 1; id < 12; ++id)
        others.emplace_back(id, 17);
    board.Board(0, 17, 0, others, std::vector<uint8_t>(11, 0));
    std::vector<Member> members;
    for (int id = 0; id < 12; ++id)
        members.push_back({1, id, 0, 17, 0, 0});
    const Bytes agi = SystemAgi(members);
    for (int id = 0; id < 12; ++id) {
        board.File(id, "System.agi", agi);
        board.File(id, "Module.sys", ZOL8000ModuleSys(0, 0));
        board.File(id, "Software.inf", SoftwareInf({0, 0, 0, static_cast<uint8_t>(id)}));
    }
    G_CommMode = 2;
    G_LinkIP[1] = board.Address();
    ASSERT_EQ(Run(), IDOK);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(Row(0, 0), Row(1, 0));
    EXPECT_EQ(Row(0, 1).find(" ID:9 "), std::string::npos);
    EXPECT_EQ(Row(1, 1),
              " ID:9 (ZOL-8002v) #  ID:10 (ZOL-8002v) #  ID:11 (ZOL-8002v) #  ID:12 (ZOL-8002v) # ");
    EXPECT_EQ(G_FoundCount[1], 12);
    // Every module keeps its place in the table it carries: no warning.
    EXPECT_EQ(G_GroupHeader.memberCount[0], 12);
    EXPECT_TRUE(Boxes().empty()) << Boxes().front();
    EXPECT_EQ(G_Module[1][11].SystemInfoLoaded, 1);
    EXPECT_EQ(G_Module[1][11].B_SpeakerID[3], 11);
}

// OK writes "S_SetMonitorpos" back as a number even when it was not one.
TEST_F(Detection, OkWritesTheMonitorPositionBack) {
    G_CommMode = 1;
    WritePrivateProfileString("AllDVI", "S_SetMonitorpos", "x", G_InitialDataIni.c_str());
    ASSERT_EQ(Run(), IDOK);
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "AllDVI", "S_SetMonitorpos"), "0");
    EXPECT_EQ(G_ModuleCount, 0);
    EXPECT_EQ(G_LinkCount, 0);
}

// Mode 1 lists the modules whose baud rate changed, with their old rate; No returns OK too.
TEST_F(Detection, TheBaudReportListsChangedModules) {
    G_CommMode = 0;
    G_LinkCount = 1;
    G_LinkList[0] = 2;
    G_FoundCount[2] = 2;
    G_FoundID[2][0] = 0;
    G_FoundID[2][1] = 3;
    G_BaudChanged[2][3] = 1;
    G_StartupBaudCode[2][3] = 6;
    WritePrivateProfileString("AllDVI", "S_SetMonitorpos", "5", G_InitialDataIni.c_str());
    D_ConfigurationReport report(nullptr, 1);
    std::vector<std::string> seen;
    EXPECT_EQ(guikit::RunModal(report,
                               [&](CDialog& d) {
                                   seen = {report.m_list->GetItemText(0, 0), report.m_list->GetItemText(0, 1),
                                           report.m_btnOK->GetWindowText(),
                                           std::to_string(report.m_list->GetItemCount())};
                                   guikit::SaveScreenshot(&d, "detection_baud_report");
                                   guikit::Click(&d, 7);
                               }),
              IDOK);
    EXPECT_THAT(seen, ElementsAre("Com : 2", " ID:4 (Old:9600 bps) # ", "Save", "1"));
    EXPECT_EQ(report.m_SaveAfterBaudReport, 0);
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "AllDVI", "S_SetMonitorpos"), "5");
    G_BaudChanged[2][3] = 0;
    G_LinkCount = 0;
}

} // namespace
} // namespace detection_test::detection_tests
