// Backup Information over a link of mixed modules: the mirror's system files and "Latest" rebuilt from the
// records, the folders of the link's found modules copied into the link's folder (compared with diff -r),
// Software.inf read by an independent reader, a second backup into the same folder, the base and link
// folder checks, a copy that fails, and a link in the backup tree that leads outside it.
#include <cstdlib>
#include <set>
#include <sstream>
#include <tuple>

#include "common/serial_line.h"
#include "moduledb/mirror/pc_folders.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_upload.h"
#include "moduledb/tables/module_sys.h"
#include "platform/clock.h"
#include "presets/latest_container.h"
#include "presets_fixture.h"

namespace presets_test::backup_information_tests {
namespace {

namespace fs = std::filesystem;

constexpr DWORD kDate = 0x20100101;

struct Member {
    int group, id, sid;
    int type, subType, outputs, boardClass;
    const char* folder; // below the link folder, as the temporary tree names it
    const char* latest;
};

// Link 1: families 8, 15 and 16, three ZOL-8000 kinds, an Ostrell, a TEQ-8000 with two sub-IDs answering
// on sub-ID 0 (at the emulator) and a RUV-8001 with four sub-IDs, in two groups.
const Member kMembers[] = {
    {0, 0, 0, 0x88, 0, 1, 0, "ZOL81_1/", "Latest.N08"},
    {0, 1, 0, 0x8F, 0, 1, 3, "RUVF1_2/", "Latest"},
    {0, kId, 0, 19, 0, 2, 3, "TEQJ1_2_3/Sid1/", "Latest"},
    {0, kId, 1, 19, 0, 2, 3, nullptr, nullptr}, // answers on sub-ID 0
    {0, 3, 0, 17, 0, 1, 3, "ZOLH1_4/", "Latest"},
    {1, 4, 0, 18, 0, 1, 3, "Ostrell1_5/", "Latest"},
    {1, 6, 1, 20, 0, 4, 3, "RUV8001_4_7/Sid2/", "Latest"},
    {1, 7, 0, 0x90, 0, 1, 0, "ZOL4x1_8/", "Latest.N04"},
    {1, 8, 0, 17, 120, 1, 3, "BrennicRX1_9/", "Latest"},
};

std::string Shell(const std::string& command) {
    std::string out;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[512];
        while (size_t n = fread(buffer, 1, sizeof buffer, p))
            out.append(buffer, n);
        pclose(p);
    }
    return out;
}

std::multiset<std::string> Lines(const std::string& text) {
    std::multiset<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.insert(line);
    return lines;
}

// diff -r of the temporary tree and the backup, less what find lists as empty files and the folders of
// the tree left out.
void ExpectCopyOf(const std::string& tree, const std::string& backup,
                  const std::vector<std::string>& leftOut = {}) {
    const std::string diff = Shell("diff -r '" + tree + "' '" + backup + "' 2>&1");
    std::multiset<std::string> expected;
    for (const std::string& folder : leftOut)
        expected.insert("Only in " + tree + ": " + folder);
    for (const std::string& path : Lines(Shell("find '" + tree + "' -type f -empty"))) {
        const fs::path p(path);
        expected.insert("Only in " + p.parent_path().string() + ": " + p.filename().string());
    }
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(Lines(diff), expected) << diff;
}

class Backup : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        G_TempFolder = "/Korvane_ZOL/Temporary/IP127.0.0.1";
        G_LinkIP[kLink] = 0x7F000001;
        base_ = root_.path() + "/Korvane_ZOL/Backup/";
        G_DefaultBackupPath = base_;
        for (const Member& e : kMembers) {
            tmodule& m = e.id == kId ? Module(e.type, e.type == 19 ? 0x20090101 : kDate, e.outputs)
                                     : G_Module[kLink][e.id];
            m.I_Style = e.type;
            m.B_SubType = static_cast<BYTE>(e.subType);
            m.B_SubIdCount = static_cast<BYTE>(e.outputs);
            m.B_SubIdMask = static_cast<BYTE>((1 << e.outputs) - 1);
            for (int s = 0; s < kOutputs; ++s) {
                m.B_ImageCount[s] = 1;
                m.B_OutputSize[s] = {1920, 1080};
                m.B_TEQInNSid[s] = static_cast<BYTE>(s);
            }
            const BYTE speaker[4] = {static_cast<BYTE>(e.id), 0x22, 0x33, 0x44};
            std::memcpy(m.B_SpeakerID, speaker, 4);
            if (e.id != kId) G_ZOLNet[kLink].m_BIOSver[e.id] = kDate;
            G_ZOLNet[kLink].m_BoardClass[e.id] = static_cast<unsigned char>(e.boardClass);
            UploadModuleSys(kLink, e.id, e.sid, kModuleSysFromNothing);
            SetGroupMember(static_cast<BYTE>(e.group), static_cast<BYTE>(e.id), static_cast<BYTE>(e.sid),
                           kLink);
        }
        G_Module[kLink][kId].B_TEQInNSid[1] = 0;
        // The modules start-up found on the link: every member's, and a ZOL-8000 at ID 11 in no group.
        G_Module[kLink][11].I_Style = 17;
        G_Module[kLink][11].B_SubIdCount = 1;
        for (const Member& e : kMembers)
            Found(e.id);
        Found(11);
        MeterWindow(0);
        // Files of the mirror besides the rebuilt ones: a preset, an empty file, another link's module.
        WriteFile(Temp() + "/ZOLH1_4/Show.N08", {1, 2, 3});
        WriteFile(Temp() + "/ZOLH1_4/Empty.N08", {});
        WriteFile(Temp() + "/ZOL82_12/Latest", {9, 9});
    }
    void TearDown() override {
        G_TempFolder = "/Korvane_ZOL/Temporary";
        G_DefaultBackupPath.clear();
        ClearApprovedFolders();
        PresetsTest::TearDown();
    }
    static void Found(int id) {
        for (int i = 0; i < G_FoundCount[kLink]; ++i)
            if (G_FoundID[kLink][i] == id) return;
        G_FoundID[kLink][G_FoundCount[kLink]++] = id;
    }
    static std::string Temp() { return G_DataRoot + G_TempFolder; }
    std::string LinkFolder() const { return base_ + "IP127.0.0.1/"; }
    // Message boxes as "caption|text".
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.Asked())
            out.push_back(r.caption + "|" + r.text);
        return out;
    }
    // Everything but the other link's module.
    void ExpectCopyOfTheTree() { ExpectCopyOf(Temp(), LinkFolder(), {"ZOL82_12"}); }
    std::string base_;
};

TEST_F(Backup, CopiesTheRebuiltMirrorIntoTheLinkFolder) {
    answers_.Push(IDYES); // the base folder question
    answers_.Push(IDOK);  // the success message
    const size_t frames = link.emu->Frames().size();
    EXPECT_EQ(Wnd().BackupInformation(0), TRUE);
    EXPECT_EQ(Wnd().m_WorkFolder, LinkFolder());
    ExpectCopyOfTheTree();

    for (const Member& e : kMembers) {
        if (!e.folder) continue;
        SCOPED_TRACE(e.folder);
        const std::string folder = LinkFolder() + e.folder;
        for (const char* name : {"Module.sys", "Software.inf", e.latest})
            EXPECT_TRUE(fs::exists(folder + name)) << name;

        // Software.inf: its length and CRC by an independent reader, in the module's byte order.
        const bool little = e.type == 18 || e.type == 20;
        EXPECT_EQ(Shell(std::string(DEBIAN_PYTHON) + " " + MODULE_FILE_READER + " '" + folder +
                        "Software.inf' " + (little ? "little" : "big")),
                  "size 338\nlength 338\ncrc ok\n");
        const std::vector<BYTE> inf = ReadFile(folder + "Software.inf");
        ASSERT_EQ(inf.size(), 338u);
        EXPECT_EQ(inf[4], 1);
        EXPECT_EQ(std::vector<BYTE>(inf.begin() + 23, inf.begin() + 27),
                  (std::vector<BYTE>{static_cast<BYTE>(e.id), 0x22, 0x33, 0x44}));
    }
    for (const char* name : {"Software.inf", "Latest"})
        EXPECT_FALSE(fs::exists(Temp() + "/TEQJ1_2_3/Sid2/" + name)) << "the TEQ-8000 is saved once";
    EXPECT_FALSE(fs::exists(LinkFolder() + "ZOLH1_4/Empty.N08"));
    EXPECT_TRUE(fs::exists(LinkFolder() + "ZOLH1_4/Show.N08"));
    EXPECT_EQ(link.emu->Frames().size(), frames) << "no frame for a TEQ-8000 after 0x20080101";
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Message|Backup successfully!!");
}

TEST_F(Backup, TheOlderTEQKindsSendTheirContainer) {
    G_ZOLNet[kLink].m_BIOSver[kId] = 0x20070101; // kind 0: every output with meter windows
    answers_.Push(IDYES);
    EXPECT_EQ(Wnd().BackupInformation(1), TRUE);
    EXPECT_EQ(FileOps(*link.emu), (std::vector<std::string>{"8 Latest"}));
    EXPECT_TRUE(fs::exists(LinkFolder() + "TEQJ1_3/Latest.GP1"));
}

TEST_F(Backup, ASecondBackupReplacesTheSavedModulesAndKeepsTheOthers) {
    answers_.Push(IDYES);
    ASSERT_EQ(Wnd().BackupInformation(1), TRUE);
    WriteFile(LinkFolder() + "ZOLH1_4/Stale.N08", {5});
    WriteFile(LinkFolder() + "ZOLH1_12/Kept.N08", {6}); // ID 11 is in no group
    WriteFile(LinkFolder() + "loose.txt", {7});
    fs::remove(Temp() + "/ZOLH1_4/Show.N08");

    EXPECT_EQ(Wnd().BackupInformation(1), TRUE) << "the existing link folder is used";
    EXPECT_FALSE(fs::exists(LinkFolder() + "ZOLH1_4/Stale.N08"));
    EXPECT_FALSE(fs::exists(LinkFolder() + "ZOLH1_4/Show.N08"));
    EXPECT_TRUE(fs::exists(LinkFolder() + "ZOLH1_4/Module.sys"));
    EXPECT_TRUE(fs::exists(LinkFolder() + "ZOLH1_12/Kept.N08"));
    EXPECT_FALSE(fs::exists(LinkFolder() + "loose.txt"));
    for (const auto& box : Boxes())
        EXPECT_NE(box, "Message|Backup successfully!!") << "mode 1 is silent";
}

TEST_F(Backup, BaseAndLinkFolderChecks) {
    // A base the user does not want created: nothing written.
    answers_.Push(IDNO);
    EXPECT_EQ(Wnd().BackupInformation(0), FALSE);
    EXPECT_FALSE(fs::exists(base_));
    ASSERT_EQ(answers_.Asked().size(), 1u);
    EXPECT_EQ(answers_.Asked()[0].caption, "WARNING");

    // A drive root: no question.
    G_DefaultBackupPath = G_DataRoot + "/";
    answers_.Push(IDOK);
    EXPECT_EQ(Wnd().BackupInformation(0), TRUE);
    EXPECT_EQ(Wnd().m_WorkFolder, G_DataRoot + "/IP127.0.0.1/");
    EXPECT_EQ(Boxes().back(), "Message|Backup successfully!!");
    EXPECT_EQ(answers_.Asked().size(), 2u);

    // A link folder that cannot be made (a file in its place).
    G_DefaultBackupPath = base_;
    WriteFile(base_ + "IP127.0.0.1", {1});
    answers_.Push(IDOK);
    EXPECT_EQ(Wnd().BackupInformation(1), FALSE);
    EXPECT_EQ(Boxes().back(), "Error|Backup Information Error!! Create Directory Error");
}

TEST_F(Backup, LinksOutOfTheTreeAreNeitherFollowedNorCopiedInto) {
    TempDir outside;
    WriteFile(outside.path() + "/sentinel/keep", {1});
    const std::string sentinel = outside.path() + "/sentinel";
    fs::create_directories(base_);
    // The link folder of a link is itself a link out of the tree: refused.
    G_LinkIP[kLink] = 0x7F000002;
    fs::create_directory_symlink(sentinel, base_ + "IP127.0.0.2");
    EXPECT_EQ(Wnd().BackupInformation(1), FALSE);
    EXPECT_EQ(Boxes().back(), "Error|Backup Information Error!! Create Directory Error");

    // A link lying in the link folder is removed as a link; one further down stops the copy there, twice,
    // and the backup still ends TRUE with the rest copied.
    G_LinkIP[kLink] = 0x7F000001;
    fs::create_directories(LinkFolder() + "ZOLH1_12");
    fs::create_directory_symlink(sentinel, LinkFolder() + "ZOLB1_13");
    fs::create_directory_symlink(sentinel, LinkFolder() + "ZOLH1_12/Sid1");
    WriteFile(Temp() + "/ZOLH1_12/Sid1/Latest", {4, 4});
    FakeClock clock;
    EXPECT_EQ(Wnd().BackupInformation(0), TRUE);
    EXPECT_EQ(Boxes().back(), "Error|Backup information Error!! Copy File Error");
    EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{2000});
    EXPECT_EQ(Shell("ls -A '" + sentinel + "'"), "keep\n");
    EXPECT_FALSE(fs::exists(LinkFolder() + "ZOLB1_13"));
    EXPECT_TRUE(fs::exists(sentinel));
    EXPECT_TRUE(fs::exists(LinkFolder() + "ZOLH1_4/Module.sys")) << "the rest is copied";
}

TEST_F(Backup, ACopyThatSucceedsTheSecondTimeEndsWithoutAMessage) {
    TempDir outside;
    fs::create_directories(outside.path() + "/sentinel");
    fs::create_directories(LinkFolder() + "ZOLH1_12");
    fs::create_directory_symlink(outside.path() + "/sentinel", LinkFolder() + "ZOLH1_12/Sid1");
    WriteFile(Temp() + "/ZOLH1_12/Sid1/Latest", {4, 4});
    FakeClock clock;
    clock.OnSleep([&](DWORD) { fs::remove(LinkFolder() + "ZOLH1_12/Sid1"); });
    EXPECT_EQ(Wnd().BackupInformation(0), TRUE);
    EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{2000});
    EXPECT_TRUE(answers_.Asked().empty()) << testing::PrintToString(Boxes());
    EXPECT_TRUE(fs::exists(LinkFolder() + "ZOLH1_12/Sid1/Latest"));
    ExpectCopyOfTheTree();
}

// Link 3 on a pseudo-terminal: a ZOL-8000 and an older TEQ-8000 whose "Latest" container is stored by
// the module over the serial line; the tree lands in "<base>COM_3/" under the link-3 model folders.
class BackupOverASerialLine : public PresetsTest {
  protected:
    static constexpr int kCom = 3;
    void SetUp() override {
        PresetsTest::SetUp();
        ASSERT_TRUE(PlugSerialLine(emu_, kCom));
        CZOL_Net& net = G_ZOLNet[kCom];
        ASSERT_TRUE(OpenSerialLine(net, kCom, 115200));
        net.m_ComPort = kCom;
        net.m_IsOnline = 1;
        G_CommMode = 0;
        G_V = {kCom, 0, 0};
        G_TempFolder = "/Korvane_ZOL/Temporary/COM_3";
        base_ = root_.path() + "/Korvane_ZOL/Backup/";
        G_DefaultBackupPath = base_;
        for (const auto& [id, type, date] :
             {std::tuple{0, 17, kDate}, std::tuple{1, 19, DWORD(0x20070101)}}) {
            tmodule& m = G_Module[kCom][id];
            m.I_Style = type;
            m.B_SubIdCount = 1;
            m.B_SubIdMask = 1;
            m.B_ImageCount[0] = 1;
            m.B_OutputSize[0] = {1920, 1080};
            m.B_TEQInNSid[0] = 0;
            const BYTE speaker[4] = {static_cast<BYTE>(0x10 + id), 0x22, 0x33, 0x44};
            std::memcpy(m.B_SpeakerID, speaker, 4);
            net.m_Style[id] = static_cast<unsigned char>(type);
            net.m_BIOSver[id] = date;
            net.m_BoardClass[id] = 3;
            store_.SetStyle(id, static_cast<uint8_t>(type));
            UploadModuleSys(kCom, id, 0, kModuleSysFromNothing);
            SetGroupMember(0, static_cast<BYTE>(id), 0, kCom);
            G_FoundID[kCom][G_FoundCount[kCom]++] = id;
        }
        // The TEQ-8000's meter window with one meter record.
        auto w = std::make_unique<CountingMeter>();
        BYTE* h = w->m_PresetHeader.data();
        h[3] = 51;
        h[5] = 17;
        h[10] = 1;
        h[141] = 1;
        w->m_LabelInfo[0] = 0x80;
        w->m_LabelInfo[1] = 0x40;
        G_pTEQMeterWnd[kCom][1][0][0] = std::move(w);
        WriteFile(Temp() + "/ZOLH3_1/Show.N08", {1, 2, 3});
        WriteFile(Temp() + "/ZOLH3_1/Empty.N08", {});
        // The mirror of link 1's family-13 module at ID 0, found there and in no group.
        WriteFile(Temp() + "/ZOLD1_1/Latest", {5, 5});
        emu_.ClearRecords();
        link.emu->ClearRecords();
    }
    void TearDown() override {
        G_pTEQMeterWnd[kCom][1][0][0].reset();
        CZOL_Net& net = G_ZOLNet[kCom];
        net.CloseCOM();
        for (int id : {0, 1}) {
            net.m_Style[id] = 0;
            net.m_BIOSver[id] = 0;
            net.m_BoardClass[id] = 0;
        }
        net.m_IsOnline = 0;
        unsetenv("QUILLON_COM3");
        G_TempFolder = "/Korvane_ZOL/Temporary";
        G_DefaultBackupPath.clear();
        ClearApprovedFolders();
        PresetsTest::TearDown();
    }
    static std::string Temp() { return G_DataRoot + G_TempFolder; }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.Asked())
            out.push_back(r.caption + "|" + r.text);
        return out;
    }

    zolemu::Emulator emu_;
    zolemu::ModuleModel model_{emu_};
    zolemu::FlashStore store_{emu_, model_};
    std::string base_;
};

TEST_F(BackupOverASerialLine, GoesIntoTheCOMFolderOfTheLink) {
    answers_.Push(IDYES); // the base folder question
    answers_.Push(IDOK);  // the success message
    EXPECT_EQ(Wnd().BackupInformation(0), TRUE);
    const std::string linkFolder = base_ + "COM_3/";
    EXPECT_EQ(Wnd().m_WorkFolder, linkFolder);
    ExpectCopyOf(Temp(), linkFolder, {"ZOLD1_1"}); // the module of link 1 stays out
    // Link 1's module goes into link 1's own folder as the mirror has it, untouched by the members of
    // link 3 that have its ID; nothing of link 3 goes there.
    const std::string otherFolder = base_ + "COM_1/";
    EXPECT_EQ(Shell("diff -r '" + Temp() + "/ZOLD1_1' '" + otherFolder + "ZOLD1_1' 2>&1"), "");
    std::vector<std::string> inOther;
    for (const auto& entry : fs::directory_iterator(otherFolder))
        inOther.push_back(entry.path().filename().string());
    EXPECT_EQ(inOther, std::vector<std::string>{"ZOLD1_1"});
    std::vector<std::string> inMirror;
    for (const auto& entry : fs::directory_iterator(Temp() + "/ZOLD1_1"))
        inMirror.push_back(entry.path().filename().string());
    EXPECT_EQ(inMirror, std::vector<std::string>{"Latest"});
    for (const char* name : {"Module.sys", "Software.inf", "Latest", "Show.N08"})
        EXPECT_TRUE(fs::exists(linkFolder + "ZOLH3_1/" + name)) << name;
    EXPECT_FALSE(fs::exists(linkFolder + "ZOLH3_1/Empty.N08"));
    for (const char* name : {"Module.sys", "Software.inf", "Latest.GP1"})
        EXPECT_TRUE(fs::exists(linkFolder + "TEQJ3_2/" + name)) << name;
    EXPECT_EQ(Shell(std::string(DEBIAN_PYTHON) + " " + MODULE_FILE_READER + " '" + linkFolder +
                    "ZOLH3_1/Software.inf' big"),
              "size 338\nlength 338\ncrc ok\n");

    // The only traffic: the TEQ-8000's container, to ID 2 on the pseudo-terminal.
    EXPECT_EQ(FileOps(emu_), (std::vector<std::string>{"8 Latest"}));
    for (const auto& f : emu_.Frames()) {
        EXPECT_EQ(f.channel, zolemu::kChannelSerial);
        if (!f.rawData) {
            EXPECT_EQ(f.id, 1);
        }
    }
    EXPECT_TRUE(link.emu->Frames().empty()) << "nothing on the network link";
    const auto boxes = Boxes();
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back(), "Message|Backup successfully!!");
}

} // namespace
} // namespace presets_test::backup_information_tests
