// The control window's start-up comparison of the groups' "System.agi" in the PC mirror with the
// backup, on trees that an independent System.agi writer fills; and the checks after it.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <set>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "control_wnd_fixture.h"
#include "controlwnd/startup_checks.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/tables/model_names.h"
#include "platform/clock.h"
#include "startup/set_ip_address.h"

namespace controlwnd_test::startup_checks_tests {
namespace {

// CRC-16/ARC, written apart from the program's.
WORD Arc(const std::vector<BYTE>& bytes, size_t from) {
    WORD crc = 0;
    for (size_t i = from; i < bytes.size(); ++i) {
        crc ^= bytes[i];
        for (int b = 0; b < 8; ++b)
            crc = (crc & 1) ? static_cast<WORD>((crc >> 1) ^ 0xA001) : static_cast<WORD>(crc >> 1);
    }
    return crc;
}

struct Entry {
    int group, id, sid;
    BYTE type = 17, subType = 0x10;
};

// A System.agi: length, CRC of bytes 4.., the 103-byte header, 14-byte members; big-endian words, or
// little-endian ones as the module types 18 and 20 keep them.
std::vector<BYTE> AgiImage(const std::vector<Entry>& entries, BYTE nameByte = 0, bool little = false) {
    const auto word = [little](BYTE* at, int value) {
        at[little ? 1 : 0] = static_cast<BYTE>(value >> 8);
        at[little ? 0 : 1] = static_cast<BYTE>(value);
    };
    std::vector<BYTE> body(103, 0);
    word(&body[0], 103);
    for (const Entry& e : entries) {
        body[2] = std::max<BYTE>(body[2], static_cast<BYTE>(e.group + 1));
        ++body[3 + e.group];
    }
    for (int g = 0; g < body[2]; ++g)
        for (const Entry& e : entries) {
            if (e.group != g) continue;
            BYTE m[14] = {0,
                          0,
                          1,
                          0,
                          127,
                          0,
                          0,
                          1,
                          static_cast<BYTE>(g),
                          static_cast<BYTE>(e.id),
                          static_cast<BYTE>(e.sid),
                          e.type,
                          e.subType,
                          nameByte};
            word(m, 14);
            body.insert(body.end(), m, m + 14);
        }
    std::vector<BYTE> image(4 + body.size(), 0);
    std::copy(body.begin(), body.end(), image.begin() + 4);
    word(&image[0], static_cast<int>(image.size()));
    word(&image[2], Arc(image, 4));
    return image;
}

void WriteFile(const std::string& path, const std::vector<BYTE>& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

std::vector<BYTE> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class StartupChecks : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        if (!savedLinkIP) savedLinkIP = G_LinkIP[1]; // once: some tests run SetUp again
        G_DataRoot = dir.path();
        G_TempFolder = "/Korvane_ZOL/Temporary";
        G_DefaultBackupPath = dir.path() + "/Backup/";
        G_LinkIP[1] = 0x7F000001;
        G_CommMode = 1;
        G_MasterID[kLink] = 0;
        G_GroupsAltered = 0;
        G_IPChanged = 0;
        G_BackupDiffers = 9;
    }
    void TearDown() override {
        // Later suites' members carry no address: a master address left here would read as changed.
        G_LinkIP[1] = *savedLinkIP;
        ControlWndTest::TearDown();
    }
    // Modules 0..n-1 of type 17 in group 0, as the live table holds them.
    void Members(int n) {
        for (int id = 0; id < n; ++id) {
            Add(id, 17).B_SubType = 0x10;
            SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
            G_Module[kLink][id].B_GroupIndex[0] = 0;
        }
    }
    std::string Mirror(int id) const {
        return dir.path() + "/Korvane_ZOL/Temporary/ZOLH1_" + std::to_string(id + 1);
    }
    std::string Backup(int id) const {
        return dir.path() + "/Backup/IP127.0.0.1/ZOLH1_" + std::to_string(id + 1);
    }
    static std::string Listed(int id) {
        std::string model;
        GetModelName(id, 0, &model);
        return "ID " + std::to_string(id + 1) + " :" + model;
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const UserDialogRequest& r : answers.Asked())
            if (r.kind == UserDialogRequest::MessageBox) out.push_back(r.text);
        return out;
    }

    TempDir dir;
    std::optional<DWORD> savedLinkIP;
    guikit::DialogAnswers answers;
    const std::vector<BYTE> a = AgiImage({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}});
    const std::vector<BYTE> b = AgiImage({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}}, 7); // same members, other bytes
};

TEST(SystemAgiWriter, ArcCheckValue) {
    const std::string check = "123456789";
    EXPECT_EQ(Arc(std::vector<BYTE>(check.begin(), check.end()), 0), 0xBB3D);
}

TEST_F(StartupChecks, NoBackupAsksNothingAndKeepsTheMark) {
    Members(3);
    for (int id = 0; id < 3; ++id)
        WriteFile(Mirror(id) + "/System.agi", a);
    Make();
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(G_BackupDiffers, 9);
}

TEST_F(StartupChecks, AllEqualGivesZeroOrTwoAfterSynchronisationAddedModules) {
    for (BYTE altered : {0, 1}) {
        SetUp();
        const size_t before = Boxes().size();
        Members(3);
        G_GroupsAltered = altered;
        for (int id = 0; id < 3; ++id) {
            WriteFile(Mirror(id) + "/System.agi", a);
            WriteFile(Backup(id) + "/System.agi", a);
        }
        Make();
        EXPECT_EQ(Boxes().size(), before);
        EXPECT_EQ(G_BackupDiffers, altered ? 2 : 0);
        TearDown();
    }
}

// A family-13-like big-endian module and an RUV-8001 of two outputs (little-endian tables) on one link,
// each output's mirror equal to its backup: their checksums differ by byte order alone, and none is new.
TEST_F(StartupChecks, TablesOfBothByteOrdersOnOneLinkAreEqualToTheirBackups) {
    Add(0, 17).B_SubType = 0x10;
    SetGroupMember(0, 0, 0, kLink);
    Add(1, 20, 2).B_SubType = 0x10;
    SetGroupMember(1, 1, 0, kLink);
    SetGroupMember(1, 1, 1, kLink);
    const std::vector<Entry> entries = {{0, 0, 0}, {1, 1, 0, 20}, {1, 1, 1, 20}};
    const std::vector<BYTE> big = AgiImage(entries), little = AgiImage(entries, 0, true);
    ASSERT_NE(big[2] << 8 | big[3], little[3] << 8 | little[2]) << "the two orders' checksums differ";
    WriteFile(Mirror(0) + "/System.agi", big);
    WriteFile(Backup(0) + "/System.agi", big);
    for (const char* sid : {"Sid1", "Sid2"}) {
        WriteFile(dir.path() + "/Korvane_ZOL/Temporary/RUV8001_2_2/" + sid + "/System.agi", little);
        WriteFile(dir.path() + "/Backup/IP127.0.0.1/RUV8001_2_2/" + sid + "/System.agi", little);
    }
    Make();
    EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
    EXPECT_EQ(G_BackupDiffers, 0);
}

// Changed members (mirror differs, backup is the reference): one, two and three.
TEST_F(StartupChecks, ChangedMembersAreListedAndDecliningKeepsOne) {
    for (int changed = 1; changed <= 3; ++changed) {
        SCOPED_TRACE(changed);
        SetUp();
        Members(3);
        for (int id = 0; id < 3; ++id) {
            WriteFile(Mirror(id) + "/System.agi", id >= 3 - changed ? b : a);
            WriteFile(Backup(id) + "/System.agi", a);
        }
        const std::string lists[] = {Listed(2) + ",  ", Listed(1) + ",  " + Listed(2) + ",  ",
                                     Listed(0) + ",  " + Listed(1) + ",  " + Listed(2) + ",\n"};
        const size_t before = Boxes().size();
        answers.Push(IDNO);
        Make();
        const std::vector<std::string> boxes = Boxes();
        ASSERT_EQ(boxes.size(), before + 1);
        EXPECT_EQ(boxes.back(), "Module \n" + lists[changed - 1] + "\nInformation " +
                                    (changed == 1 ? "is" : "are") +
                                    " different from the backup data. Use the backup data instead?  ");
        EXPECT_EQ(answers.Asked().back().caption, "WARNING");
        EXPECT_EQ(answers.Asked().back().flags, static_cast<UINT>(MB_YESNO | MB_ICONEXCLAMATION));
        EXPECT_EQ(G_BackupDiffers, 1);
        EXPECT_EQ(G_pControlWnd->m_pOption->m_RestoreAccepted, 0);
        // Nothing restored: each mirror keeps its own file.
        for (int id = 0; id < 3; ++id)
            EXPECT_EQ(ReadFile(Mirror(id) + "/System.agi"), id >= 3 - changed ? b : a) << id;
        TearDown();
    }
}

TEST_F(StartupChecks, NewAndChangedMembersWarn) {
    Members(3);
    // Module 1 has no backup (new); module 2 changed.
    for (int id = 0; id < 3; ++id)
        WriteFile(Mirror(id) + "/System.agi", id == 2 ? b : a);
    WriteFile(Backup(0) + "/System.agi", a);
    WriteFile(Backup(2) + "/System.agi", a);
    Make();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Module \n" + Listed(1) + ",  \nis newly attached.  \n\nOld module\n" +
                                       Listed(2) + ",  \nskip restore!!\n" + kConfigurationChanged});
    EXPECT_EQ(G_BackupDiffers, 2);
}

TEST_F(StartupChecks, NewMembersOnlyWarn) {
    Members(3);
    for (int id = 0; id < 3; ++id)
        WriteFile(Mirror(id) + "/System.agi", a);
    WriteFile(Backup(0) + "/System.agi", a);
    Make();
    EXPECT_EQ(Boxes(), std::vector<std::string>{"Module \n" + Listed(1) + ",  " + Listed(2) +
                                                ",  \nare newly attached.\n" + kConfigurationChanged});
    EXPECT_EQ(G_BackupDiffers, 2);
}

TEST_F(StartupChecks, ABackupOfAnotherMemberCountWarnsWithoutLists) {
    Members(3);
    const std::vector<BYTE> four = AgiImage({{0, 0, 0}, {0, 1, 0}, {0, 2, 0}, {0, 3, 0}});
    for (int id = 0; id < 3; ++id) {
        WriteFile(Mirror(id) + "/System.agi", four);
        WriteFile(Backup(id) + "/System.agi", four);
    }
    Make();
    EXPECT_EQ(Boxes(), std::vector<std::string>{kConfigurationChanged});
    EXPECT_EQ(G_BackupDiffers, 2);
}

// A backup file whose length word names more bytes than it holds is reported once per file and left
// out of the categories.
TEST_F(StartupChecks, AnUnreadableBackupFileIsReportedOncePerFile) {
    Members(3);
    std::vector<BYTE> cut = a;
    cut[1] = static_cast<BYTE>(cut[1] + 20);
    for (int id = 0; id < 3; ++id) {
        WriteFile(Mirror(id) + "/System.agi", a);
        WriteFile(Backup(id) + "/System.agi", id == 0 ? a : cut);
    }
    Make();
    const std::vector<std::string> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], kBackupReadError);
    EXPECT_EQ(boxes[1], kBackupReadError);
    EXPECT_EQ(answers.Asked()[0].caption, "Error");
    EXPECT_EQ(answers.Asked()[0].flags, static_cast<UINT>(MB_ICONHAND));
    EXPECT_EQ(boxes[2], kConfigurationChanged); // T = 3 but only one member classified
}

// Accepting the restore: each changed member from its backup folder, every module told to load its
// "Latest", the restart notice, the exit sequence without questions and the process ended. The
// console runs as a child process (the test re-run), which writes what it did to a log the parent
// reads.
std::string RestoreLog() {
    const bool child = !GTEST_FLAG_GET(internal_run_death_test).empty();
    return (std::filesystem::temp_directory_path() /
            ("quillon-restore-" + std::to_string(child ? getppid() : getpid()) + ".log"))
        .string();
}

TEST_F(StartupChecks, RestoreEndsTheProcessWithTheProgramsExitCode) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string log = RestoreLog();
    std::filesystem::remove(log);
    Members(3);
    for (int id = 0; id < 3; ++id) {
        WriteFile(Mirror(id) + "/System.agi", id == 0 ? a : b);
        WriteFile(Backup(id) + "/System.agi", a);
    }
    EXPECT_EXIT(
        {
            zolemu::Emulator emu;
            emu.Start();
            emu.SetHandler([log](const zolemu::ReceivedFrame& f) -> std::optional<zolemu::Reply> {
                std::ofstream out(log, std::ios::app);
                out << "frame " << std::string(f.data.begin(), f.data.end()) << "\n";
                // File frames: operation and name of what the restore wrote to which module.
                if (f.valid && f.group == 0x0F && f.data.size() >= 5 && f.data[0] == 0x10 && f.data[1] == 0) {
                    const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
                    out << "write " << int(f.id) << " "
                        << std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n)) << "\n";
                }
                return std::nullopt;
            });
            ConnectDataLink(G_ZOLNet[kLink], emu, 3000);
            // Yes to the question; the restart notice finds the panel marked.
            SetUserDialogAnswerer([log](const UserDialogRequest& r) {
                UserDialogAnswer answer;
                answer.result = (r.flags & MB_YESNO) ? IDYES : IDOK;
                if (r.text.rfind("Information restored successfully", 0) == 0 && G_pControlWnd->m_pOption)
                    std::ofstream(log, std::ios::app)
                        << "accepted " << int(G_pControlWnd->m_pOption->m_RestoreAccepted) << "\n";
                return answer;
            });
            Make();
        },
        ::testing::ExitedWithCode(34), "");
    std::ifstream in(log);
    std::set<std::string> writes;
    bool loadLatest = false, accepted = false;
    for (std::string line; std::getline(in, line);) {
        accepted = accepted || line == "accepted 1";
        if (line.rfind("write ", 0) == 0) writes.insert(line.substr(6));
        // s-command text and its terminating zero
        if (line.find(std::string("zp 000000 l \"Latest\"") + '\0') != std::string::npos) loadLatest = true;
    }
    std::filesystem::remove(log);
    // The changed members' backup files reached their modules; the unchanged one got none.
    EXPECT_EQ(writes, (std::set<std::string>{"1 System.agi", "2 System.agi"}));
    EXPECT_TRUE(loadLatest);
    EXPECT_TRUE(accepted) << "the panel's restore-accepted flag";
}

// After the comparison: circular groups leave full screen, frame lock follows the group's majority,
// Detect Display Resolution goes off from the first mixed group on.
TEST_F(StartupChecks, GroupStatesAfterTheComparison) {
    Members(2);
    G_GroupCircular[0] = 1;
    G_GroupFullScreen[0] = 1;
    G_Module[kLink][1].B_FullScreen[0] = 1; // the group's full screen shown by its second member
    G_Module[kLink][1].B_FullScreenImage[0] = 3;
    Make();
    EXPECT_EQ(Boxes(),
              std::vector<std::string>{"Group 1 : Not support Fullscreen funtion in the Circular mode."});
    EXPECT_EQ(G_GroupFullScreen[0], 0);
    EXPECT_EQ(G_Module[kLink][1].B_FullScreen[0], 0);
    EXPECT_EQ(G_Module[kLink][1].B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(G_Module[kLink][0].B_FullScreen[0], 0);
    EXPECT_EQ(G_pControlWnd->m_bStartingUp, 0);
}

// A group left half in full screen gets the warning and Set Default Layout: its members' outputs
// end out of full screen with every image open.
TEST_F(StartupChecks, AGroupLeftHalfInFullScreenGetsTheDefaultLayout) {
    Members(2);
    for (int id = 0; id < 2; ++id)
        G_Module[kLink][id].I_Style = 16; // no "Latest" save to wait for
    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    G_GroupFullScreenCount[0] = 1;
    tmodule& m = G_Module[kLink][1];
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 2;
    m.B_Image[0][2].I_IsFullScreen = 1;
    m.B_Image[0][3].I_IsOpen = 0;
    // A network link that is down: what the layout sends fails at once.
    const auto mode = G_ZOLNet[kLink].m_LinkMode;
    G_ZOLNet[kLink].m_LinkMode = kLinkNetwork;
    FakeClock clock; // and the reset's waits pass at once
    Make();
    G_ZOLNet[kLink].m_LinkMode = mode;
    G_IsSystem_agi = 0;
    ASSERT_FALSE(Boxes().empty());
    EXPECT_EQ(Boxes().front().rfind("Found invisible windows due to other module", 0), 0u);
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(m.B_Image[0][2].I_IsFullScreen, 0);
    EXPECT_EQ(m.B_Image[0][3].I_IsOpen, 1);
    EXPECT_EQ(G_pControlWnd->m_bDefaultLayoutBusy, 0);
}

TEST_F(StartupChecks, OneModuleEndsCircularMode) {
    Members(1);
    G_GroupCircular[0] = 1;
    Make();
    EXPECT_EQ(G_GroupCircular[0], 0);
    EXPECT_TRUE(Boxes().empty());
}

// The member-order list of a group is rewritten when it misses a member, and never past 15 bytes.
TEST_F(StartupChecks, MemberOrderListsAreRepairedWithinFifteenBytes) {
    Members(3);
    G_GroupNameLen[0] = 2;
    G_GroupName[0][0] = 0;
    G_GroupName[0][1] = 5; // not a member
    // A second group of 20 members (sub-IDs 0..3 of modules 0..4).
    for (int id = 3; id < 5; ++id)
        Add(id, 17);
    for (int s = 0; s < 4; ++s)
        for (int id = 0; id < 5; ++id)
            SetGroupMember(1, static_cast<BYTE>(id), static_cast<BYTE>(s), kLink);
    ASSERT_EQ(G_GroupHeader.memberCount[1], 20);
    G_GroupName[2][0] = 'x';
    Make();
    EXPECT_EQ(G_GroupNameLen[0] & 0x7F, 3);
    EXPECT_EQ(std::string(G_GroupName[0], 3), std::string("\x00\x01\x02", 3));
    EXPECT_EQ(G_GroupNameLen[1] & 0x7F, 15);
    const tgroupmember& last = G_GroupMember[1][14];
    EXPECT_EQ(G_GroupName[1][14], static_cast<char>(last.sid * 16 + last.id));
    EXPECT_EQ(G_GroupName[2][0], 'x'); // the next entry untouched
}

TEST_F(StartupChecks, ConnectionWarningOnceInModeThreeWhateverTheNumberOfIPMembers) {
    Members(3); // every member recorded as an IP member
    G_CommMode = 3;
    Make();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0].rfind("System has detected that the method of connection", 0), 0u);
    EXPECT_NE(Boxes()[0].find("\"Settings-->System Parameters-->Save System Files to Flash.\""),
              std::string::npos);
}

TEST_F(StartupChecks, AChangedMasterAddressIsNoticed) {
    Members(2);
    G_LinkIP[kLink] = 0x7F000002; // the group file holds 127.0.0.1 for the master
    Make();
    ASSERT_EQ(Boxes().size(), 1u);
    EXPECT_EQ(Boxes()[0],
              "Master IP address has been changed. \nUpon exiting the " + G_ProgramName +
                  " program, the configuration file (system.agi) will be saved to all module's flash "
                  "memory and back-up all information.!!");
    EXPECT_EQ(G_IPChanged, 1);
    EXPECT_EQ(G_NewLinkIP, 0x7F000002u);
}

// Product mode 1: the image of the third layer entry stays hidden in a window group whose full
// screen lies behind, from the firmware date of that mode on; every other case hides nothing.
struct HiddenRow {
    const char* name;
    int productMode;
    DWORD bios;
    BYTE windowGroup, toBack, layer2;
    int hidden; // -1: every image window keeps its state
};
class WindowGroupHidden : public StartupChecks, public ::testing::WithParamInterface<HiddenRow> {};

TEST_P(WindowGroupHidden, HidesTheThirdLayerEntry) {
    const HiddenRow& r = GetParam();
    Members(2);
    G_ProductMode = r.productMode;
    G_ZOLNet[kLink].m_BIOSver[0] = r.bios;
    G_GroupLayoutFullScreen[0] = r.windowGroup;
    tmodule& m = G_Module[kLink][0];
    m.B_FullScreenToBack[0] = r.toBack;
    const BYTE order[8] = {3, 1, r.layer2, 0, 4, 5, 6, 7};
    std::copy(std::begin(order), std::end(order), m.B_LayerOrder);
    Make();
    for (int i = 0; i < 4; ++i) {
        W_ImageWnd* w = G_pImageWnd[kLink][0][0][i];
        ASSERT_NE(w, nullptr);
        EXPECT_EQ((w->GetStyle() & WS_VISIBLE) == 0, i == r.hidden) << "image " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Rows, WindowGroupHidden,
                         ::testing::Values(HiddenRow{"OnItsDate", 1, 0x20111025, 1, 1, 2, 2},
                                           HiddenRow{"TheEntryNamesTheImage", 1, 0x20120101, 1, 1, 0, 0},
                                           HiddenRow{"BeforeItsDate", 1, 0x20111024, 1, 1, 2, -1},
                                           HiddenRow{"NotAWindowGroup", 1, 0x20120101, 0, 1, 2, -1},
                                           HiddenRow{"FullScreenInFront", 1, 0x20120101, 1, 0, 2, -1},
                                           HiddenRow{"ProductMode0", 0, 0x20120101, 1, 1, 2, -1},
                                           HiddenRow{"ProductMode2", 2, 0x20120101, 1, 1, 2, -1},
                                           HiddenRow{"EntryPastTheImageCount", 1, 0x20120101, 1, 1, 6, -1}),
                         [](const ::testing::TestParamInfo<HiddenRow>& i) {
                             return std::string(i.param.name);
                         });

} // namespace
} // namespace controlwnd_test::startup_checks_tests
