// Save System Files to Flash over the emulated link: nothing on a board of class 1; per counted member
// Module.sys, System.agi (module and PC), "Latest" and the burn, a refused burn reported and passed; the
// member entries rewritten; trailing empty groups dropped; the group resolution alignment (types 24 and
// 26) and its failure.
#include <filesystem>
#include <functional>
#include <set>

#include <QImage>
#include <QPainter>

#include "common/probe_waits.h"
#include "common/serial_line.h"
#include "engineering/korvane_test.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/tables/module_sys.h"
#include "moduledb/tables/name_tables.h"
#include "platform/clock.h"
#include "platform/controls.h"
#include "platform/input.h"
#include "platform/user_dialogs.h"
#include "presets_fixture.h"
#include "zolemu/module_model.h"

namespace presets_test::save_system_files_tests {
namespace {

constexpr UINT kSaveSystemFiles = 33038;
constexpr DWORD kDate = 0x20100101;
constexpr int kCom = 6;

// "id:type" of every RUV_ANY frame of type 24 or 26, with the payload of type 26.
std::vector<std::string> AnyFrames(zolemu::Emulator& emu) {
    std::vector<std::string> out;
    for (const auto& f : emu.Frames()) {
        if (!f.valid || f.rawData || f.data.size() < 2 || f.data[0] != 0x82) continue;
        if (f.data[1] == 24) out.push_back(std::to_string(f.id) + ":24");
        if (f.data[1] == 26 && f.data.size() >= 4)
            out.push_back(std::to_string(f.id) + ":26 " + std::to_string(f.data[2]) + " " +
                          std::to_string(f.data[3]));
    }
    return out;
}

// "op name" of the file frames to module `id`.
std::vector<std::string> FileOpsOf(zolemu::Emulator& emu, int id) {
    std::vector<std::string> ops;
    for (const auto& f : emu.Frames()) {
        if (!f.valid || f.rawData || f.id != id || f.group != 0x0F || f.data.size() < 5 || f.data[0] != 0x10)
            continue;
        const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
        ops.push_back(std::to_string(f.data[1]) + " " +
                      std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n)));
    }
    return ops;
}

// The module IDs of the burns, in order.
std::vector<int> Burns(zolemu::Emulator& emu) {
    std::vector<int> ids;
    for (const auto& f : emu.Frames())
        if (f.valid && !f.rawData && !f.data.empty() && f.data[0] == 0x16) ids.push_back(f.id);
    return ids;
}

class SaveSystemFiles : public PresetsTest {
  protected:
    void SetUp() override {
        PresetsTest::SetUp();
        G_LinkIP[kLink] = 0x7F000001;
        G_LinkAddressText[kLink] = "127.0.0.1";
        G_MasterID[kLink] = 0;
    }
    void TearDown() override {
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_Style[id] = 0;
        PresetsTest::TearDown();
    }
    // A module at the emulator and in the record, a member of group g (stale link fields).
    tmodule& Member(int g, int id, int sid, int type, DWORD date = kDate, int outputs = 1) {
        link.store->SetStyle(id, static_cast<uint8_t>(type & 0x7F));
        link.store->SetWindowBase(id, 0x10000);
        G_ZOLNet[kLink].m_Style[id] = static_cast<unsigned char>(type);
        zolemu::ModuleSetup setup;
        setup.style = static_cast<uint8_t>(type);
        link.model->SetModule(id, setup);
        tmodule& m = G_Module[kLink][id];
        m.I_Style = type;
        m.B_SubIdCount = static_cast<BYTE>(outputs);
        m.B_SubIdMask = static_cast<BYTE>((1 << outputs) - 1);
        for (int s = 0; s < kOutputs; ++s) {
            m.B_ImageCount[s] = 1;
            m.B_OutputSize[s] = {1920, 1080};
            m.B_TEQInNSid[s] = static_cast<BYTE>(s);
            m.B_GroupIndex[s] = static_cast<BYTE>(g);
        }
        G_ZOLNet[kLink].m_BIOSver[id] = date;
        G_ZOLNet[kLink].m_BoardClass[id] = 3;
        UploadModuleSys(kLink, id, sid, kModuleSysFromNothing);
        SetGroupMember(static_cast<BYTE>(g), static_cast<BYTE>(id), static_cast<BYTE>(sid), kLink);
        tgroupmember& e = G_GroupMember[g][G_GroupHeader.memberCount[g] - 1];
        e.linkKind = 0, e.linkIndex = 5, e.ip[0] = 10, e.ip[3] = 9;
        return m;
    }
    void Command() {
        link.emu->ClearRecords();
        Wnd().SendMessage(WM_COMMAND, kSaveSystemFiles, 0);
        guikit::ProcessEvents(20);
    }
    std::vector<std::string> Boxes() const {
        std::vector<std::string> out;
        for (const auto& r : answers_.Asked())
            out.push_back(r.caption + "|" + r.text);
        return out;
    }
};

TEST_F(SaveSystemFiles, ABoardOfClassOneDoesNothing) {
    Member(0, 0, 0, 17);
    G_ZOLNet[kLink].m_BoardClass[0] = 1;
    Command();
    EXPECT_TRUE(link.emu->Frames().empty());
    EXPECT_EQ(G_GroupMember[0][0].linkIndex, 5);
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

TEST_F(SaveSystemFiles, EveryCountedMemberStoresItsFilesAndBurnsThem) {
    G_ProductMode = 2; // ends after the files
    Member(0, kId, 0, 19, kDate, 2);
    Member(0, kId, 1, 19, kDate, 2);
    Member(0, 0, 0, 17);
    Member(1, 3, 0, 18);
    G_GroupHeader.groupCount = 4; // two empty groups at the end
    link.store->RefuseBurn(2);    // both burns of ID 0
    FakeClock clock;
    Command();

    EXPECT_EQ(G_GroupHeader.groupCount, 2) << "trailing empty groups dropped";
    for (int g = 0; g < 2; ++g)
        for (int k = 0; k < G_GroupHeader.memberCount[g]; ++k) {
            const tgroupmember& e = G_GroupMember[g][k];
            EXPECT_EQ(e.length[0] + e.length[1], 14) << "14 in the byte order of the last build";
            EXPECT_EQ(e.linkKind, 1);
            EXPECT_EQ(e.linkIndex, 0);
            EXPECT_EQ(std::vector<BYTE>(e.ip, e.ip + 4), (std::vector<BYTE>{127, 0, 0, 1}));
        }
    // Per member: Module.sys, System.agi, "Latest", the burn; the TEQ-8000 once.
    const auto ops = FileOps(*link.emu);
    EXPECT_EQ(ops, (std::vector<std::string>{"0 Module.sys", "0 System.agi", "0 Latest", "8 Module.sys",
                                             "8 System.agi", "0 Module.sys", "0 System.agi", "0 Latest"}))
        << "in table order; the TEQ-8000 stores from memory";
    EXPECT_EQ(Burns(*link.emu), (std::vector<int>{0, 0, kId, 3}))
        << "the preset writer burns ID 0's Latest itself";
    for (int id : {0, kId, 3}) {
        SCOPED_TRACE(id);
        const auto agi = link.store->File(id, "System.agi");
        ASSERT_TRUE(agi.has_value());
        const bool little = G_Module[kLink][id].I_Style == 18;
        const int length = little ? (*agi)[0] | ((*agi)[1] << 8) : ((*agi)[0] << 8) | (*agi)[1];
        EXPECT_EQ(length, static_cast<int>(agi->size()));
        EXPECT_EQ((*agi)[4 + 2], 2) << "two groups";
        std::string folder;
        GetModuleTempFolder(static_cast<BYTE>(G_Module[kLink][id].I_Style), static_cast<BYTE>(id), 0,
                            &folder);
        EXPECT_TRUE(link.store->File(id, "Module.sys").has_value());
        if (id == kId) continue; // no meter windows: no "Latest"; the store from memory keeps its own form
        EXPECT_EQ(ReadFile(folder + "System.agi"), *agi);
        EXPECT_TRUE(link.store->File(id, "Latest").has_value());
    }
    const auto boxes = Boxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Error|ID 1 Burn file to flash Error..."), 1)
        << testing::PrintToString(boxes);
    EXPECT_TRUE(AnyFrames(*link.emu).empty()) << "product mode 2 stops after the files";
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

// A burn the module refuses (status 0xFF) is reported as a failed one.
TEST_F(SaveSystemFiles, ARefusedBurnIsReported) {
    G_ProductMode = 2; // ends after the files
    Member(0, 0, 0, 17);
    link.store->RefuseBurn(2, 0xFF);
    FakeClock clock;
    Command();
    const auto boxes = Boxes();
    EXPECT_EQ(std::count(boxes.begin(), boxes.end(), "Error|ID 1 Burn file to flash Error..."), 1)
        << testing::PrintToString(boxes);
}

// Link 3 on a pseudo-terminal: the member's files and its burn go over the serial line, and its entry
// names the serial link (kind 0, link number 3 - 1).
TEST_F(SaveSystemFiles, OverASerialLine) {
    constexpr int kCom = 3;
    zolemu::Emulator emu;
    zolemu::ModuleModel model(emu);
    zolemu::FlashStore store(emu, model);
    ASSERT_TRUE(PlugSerialLine(emu, kCom));
    CZOL_Net& net = G_ZOLNet[kCom];
    ASSERT_TRUE(OpenSerialLine(net, kCom, 115200));
    net.m_ComPort = kCom;
    net.m_IsOnline = 1;
    G_CommMode = 0;
    G_ProductMode = 2; // ends after the files
    G_V = {kCom, 0, 0};
    const int master = G_MasterID[kCom];
    struct Restore {
        std::function<void()> undo;
        ~Restore() { undo(); }
    } restore{[&] {
        net.CloseCOM();
        net.m_Style[0] = 0;
        net.m_BIOSver[0] = 0;
        net.m_BoardClass[0] = 0;
        net.m_IsOnline = 0;
        G_MasterID[kCom] = master;
        G_LinkAddressText[kCom].clear();
        unsetenv("QUILLON_COM3");
    }};
    G_MasterID[kCom] = 0;
    G_LinkAddressText[kCom] = "COM3";
    tmodule& m = G_Module[kCom][0];
    m.I_Style = 17;
    m.B_SubIdCount = 1;
    m.B_SubIdMask = 1;
    m.B_ImageCount[0] = 1;
    m.B_OutputSize[0] = {1920, 1080};
    net.m_Style[0] = 17;
    net.m_BIOSver[0] = kDate;
    net.m_BoardClass[0] = 3;
    store.SetStyle(0, 17);
    UploadModuleSys(kCom, 0, 0, kModuleSysFromNothing);
    SetGroupMember(0, 0, 0, kCom);
    G_GroupMember[0][0].linkKind = 1;
    link.emu->ClearRecords();
    Wnd().SendMessage(WM_COMMAND, kSaveSystemFiles, 0);
    guikit::ProcessEvents(20);

    EXPECT_EQ(FileOps(emu), (std::vector<std::string>{"0 Module.sys", "0 System.agi", "0 Latest"}));
    EXPECT_EQ(Burns(emu), (std::vector<int>{0}));
    for (const auto& f : emu.Frames())
        EXPECT_EQ(f.channel, zolemu::kChannelSerial);
    EXPECT_TRUE(link.emu->Frames().empty()) << "nothing on the network link";
    const auto agi = store.File(0, "System.agi");
    ASSERT_TRUE(agi.has_value());
    ASSERT_GE(agi->size(), 4u);
    EXPECT_EQ(((*agi)[0] << 8) | (*agi)[1], static_cast<int>(agi->size()));
    EXPECT_EQ(G_GroupMember[0][0].linkKind, 0);
    EXPECT_EQ(G_GroupMember[0][0].linkIndex, kCom - 1);
    EXPECT_TRUE(Boxes().empty()) << testing::PrintToString(Boxes());
}

// A group of three type-17 members with extension settings, the PC board first.
class Alignment : public SaveSystemFiles {
  protected:
    void SetUp() override {
        SaveSystemFiles::SetUp();
        for (int id : {0, 1, 3}) {
            tmodule& m = Member(0, id, 0, 17);
            m.B_GroupPerOutput = 1;
            m.BrennicOptions() = id == 3 ? 0x21 : 0x01;
        }
    }
};

TEST_F(Alignment, MembersTakeTheLastMembersResolutionAndThePCBoardTheGroups) {
    FakeClock clock;
    const size_t before = link.store->Texts().size();
    Command();
    const auto any = AnyFrames(*link.emu);
    ASSERT_GE(any.size(), 3u) << testing::PrintToString(any);
    EXPECT_EQ(std::vector<std::string>(any.begin(), any.begin() + 3),
              (std::vector<std::string>{"1:24", "0:24", "0:26 0 33"}));
    for (int id : {0, 1, 3})
        EXPECT_EQ(G_Module[kLink][id].BrennicOptions() & 0x20, 0x20) << id;
    auto texts = link.store->Texts();
    texts.erase(texts.begin(), texts.begin() + static_cast<long>(before));
    EXPECT_EQ(std::count_if(texts.begin(), texts.end(),
                            [](const std::string& t) {
                                return t.rfind("zp ", 0) == 0 && t.find(" l \"Latest\"") != t.npos;
                            }),
              1)
        << "every module loads its Latest: " << testing::PrintToString(texts);
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
    EXPECT_EQ(G_V.G_nID, 0);
}

TEST_F(Alignment, ARefusedGroupResolutionEndsWithItsMessage) {
    link.store->RefuseGroupResolution(1);
    const size_t texts = link.store->Texts().size();
    FakeClock clock;
    Command();
    EXPECT_EQ(Boxes().back(), "Error|Detect Display Resolution failure!!");
    EXPECT_EQ(link.store->Texts().size(), texts) << "no reload";
    EXPECT_EQ(AnyFrames(*link.emu).back(), "0:26 0 33");
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

// A refused group resolution after the configuration changed (the two System.agi tags differ): the
// longer message, and every member takes the last member's whole option byte as it was.
TEST_F(Alignment, ARefusedGroupResolutionAfterAChangedConfigurationAsksForAManualUpdate) {
    G_Module[kLink][3].BrennicOptions() = 0x25;
    std::string folder;
    GetModuleTempFolder(17, 3, 0, &folder);
    // The last member's mirror System.agi can be neither written nor read: its tag is not the PC board's.
    std::filesystem::create_directories(folder);
    std::filesystem::remove(folder + "System.agi");
    std::filesystem::create_symlink(root_.path() + "/no such folder/System.agi", folder + "System.agi");
    link.store->RefuseGroupResolution(1);
    FakeClock clock;
    Command();
    EXPECT_EQ(Boxes().back(), "Error|Detect Display Resolution failure!!\nConfiguration had been changed. "
                              "Please manually update the configuration file(System.agi).");
    for (int id : {0, 1, 3})
        EXPECT_EQ(G_Module[kLink][id].BrennicOptions(), 0x25) << id;
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

// The groups' "Latest" cannot be read: "Retrieve resolution failure!!", no reload.
TEST_F(Alignment, AnUnreadableGroupLatestEndsWithItsMessage) {
    link.store->AnswerReads(3, "Latest", {false});
    const size_t texts = link.store->Texts().size();
    FakeClock clock;
    Command();
    EXPECT_EQ(Boxes().back(), "Error|Retrieve resolution failure!!");
    EXPECT_EQ(answers_.Asked().back().flags, static_cast<UINT>(MB_OK | MB_ICONHAND));
    EXPECT_EQ(link.store->Texts().size(), texts) << "no reload";
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

// After the reload the group's last member is polled until its kind is its sub-type, at most 20 times,
// 500 ms apart.
TEST_F(Alignment, TheLastMemberIsPolledAtMostTwentyTimes) {
    std::vector<size_t> waits;
    for (const BYTE subType : {BYTE(0), BYTE(0x55)}) {
        SCOPED_TRACE(int(subType));
        G_Module[kLink][3].B_SubType = subType;
        FakeClock clock;
        Command();
        const std::vector<DWORD> sleeps = clock.Sleeps();
        waits.push_back(static_cast<size_t>(std::count(sleeps.begin(), sleeps.end(), DWORD(500))));
    }
    EXPECT_EQ(waits[1], waits[0] + 20) << "a kind that never matches: twenty polls";
}

// The last member switched off behind its board (a serial line to the same board): after the reload it
// is asked 20 times, each query 1500 ms and each followed by 500 ms.
TEST_F(Alignment, ASilentLastMemberIsAskedTwentyTimesForFifteenHundredMilliseconds) {
    zolemu::ModuleSetup off;
    off.style = 17;
    off.silentBoardState = true;
    link.model->SetModule(3, off);
    SerialDetour detour(G_ZOLNet[kLink], *link.emu, kCom);
    ASSERT_TRUE(detour.Ok());
    FakeClock clock;
    ProbeWaits waits(G_ZOLNet[kLink], clock);
    Command();
    EXPECT_EQ(waits.Rounds(), std::vector<ProbeRound>(20, ProbeRound{1500, 500}));
    EXPECT_EQ(waits.Unpaused(), 0);
    EXPECT_EQ(QueriesReached([&] { return link.model->BoardStateQueries(3); }, 40), 40)
        << "each query asked again once";
}

// Type-17 members with extension settings whose resolution is detected (bit 5 clear) take the group's
// mode, the last member's "Latest" code: each reads its "Latest", writes it back at that code and, as a
// module that refits its own presets, has its files downloaded and "Latest" loaded. A member of fixed
// resolution is left at its own mode.
TEST_F(SaveSystemFiles, DetectingZOL8000MembersTakeTheGroupsMode) {
    tmodule& pcBoard = Member(0, 0, 0, 17);
    tmodule& fixed = Member(0, 1, 0, 17, 0x20090101); // before 0x20090731: keeps its own bit 5
    tmodule& last = Member(0, 3, 0, 17);
    for (tmodule* m : {&pcBoard, &fixed, &last})
        m->B_GroupPerOutput = 1;
    pcBoard.BrennicOptions() = 0x21; // takes the last member's clear bit 5
    fixed.BrennicOptions() = 0x21;
    last.BrennicOptions() = 0x01;
    pcBoard.B_OutputMode[0] = fixed.B_OutputMode[0] = 0; // code 2
    last.B_OutputMode[0] = 1;                            // code 9
    FakeClock clock;
    Command();

    const auto any = AnyFrames(*link.emu);
    ASSERT_GE(any.size(), 2u) << testing::PrintToString(any);
    EXPECT_EQ(std::vector<std::string>(any.begin(), any.begin() + 2),
              (std::vector<std::string>{"0:24", "0:26 0 1"}));
    EXPECT_EQ(Wnd().m_GroupLatestMode[0][0], 3);
    EXPECT_EQ(Wnd().m_GroupLatestMode[0][1], 9);
    const struct {
        int id;
        bool refitted;
        int code;
    } cases[] = {{0, true, 9}, {1, false, 2}, {3, true, 9}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        const tmodule& m = G_Module[kLink][c.id];
        EXPECT_EQ(G_OutputModeCode[m.B_OutputMode[0]], c.code);
        const auto latest = link.store->File(c.id, "Latest");
        ASSERT_TRUE(latest.has_value());
        ASSERT_GT(latest->size(), 7u);
        EXPECT_EQ((*latest)[4 + 3], c.code) << "V_MODE of the module's \"Latest\"";
        // After the files of step 6 (Module.sys, System.agi, "Latest") and the last member's read of step
        // 9: the read, the rewrite, the download.
        std::vector<std::string> expected{"0 Module.sys", "0 System.agi", "0 Latest"};
        if (c.id == 3) expected.push_back("1 Latest");
        if (c.refitted) expected.insert(expected.end(), {"1 Latest", "0 Latest", "1 Latest"});
        EXPECT_EQ(FileOpsOf(*link.emu, c.id), expected);
        std::string folder;
        GetModuleTempFolder(17, static_cast<BYTE>(c.id), 0, &folder);
        const bool loaded =
            std::find(loads_.loads.begin(), loads_.loads.end(), folder + "Latest 0") != loads_.loads.end();
        EXPECT_EQ(loaded, c.refitted) << testing::PrintToString(loads_.loads);
        if (c.refitted) {
            const std::vector<BYTE> pc = ReadFile(folder + "Latest");
            ASSERT_GT(pc.size(), 7u);
            EXPECT_EQ(pc[4 + 3], c.code) << "the downloaded copy";
        }
    }
    EXPECT_EQ(Wnd().m_KeepModuleResolution, 0);
    EXPECT_EQ(Wnd().m_pProgress, nullptr);
}

// An Ostrell member that follows the output resolution refits its presets (its "Latest" read from the
// module, then loaded on the PC); one that does not is left alone.
TEST_F(SaveSystemFiles, OstrellMembersFollowingTheResolutionAreRefitted) {
    for (const BYTE option : {BYTE(1), BYTE(0)}) {
        SCOPED_TRACE(int(option));
        ResetGroupTable();
        Member(0, 0, 0, 17);
        tmodule& o = Member(0, 3, 0, 18);
        o.B_OutputModeOption = option;
        o.B_SubType = 0;
        std::string folder;
        GetModuleTempFolder(18, 3, 0, &folder);
        loads_.loads.clear();
        FakeClock clock;
        Command();
        const bool refitted =
            std::find(loads_.loads.begin(), loads_.loads.end(), folder + "Latest 0") != loads_.loads.end();
        EXPECT_EQ(refitted, option == 1) << testing::PrintToString(loads_.loads);
    }
}

// Option-word bit 3 of type-17 members dated after 0x20110424 follows the group's last member, each
// change sent as the parameter block; the selection of the press comes back.
TEST_F(SaveSystemFiles, OptionBit3FollowsTheLastMemberAndTheSelectionComesBack) {
    tmodule& a = Member(0, 0, 0, 17, 0x20110425);
    tmodule& b = Member(0, 1, 0, 17, 0x20110424);
    tmodule& c = Member(0, 3, 0, 17, 0x20120101);
    a.SetExtOutputWord(0x0100);
    b.SetExtOutputWord(0x0100);
    c.SetExtOutputWord(0x0108);
    G_V = {kLink, 1, 0};
    FakeClock clock;
    Command();
    EXPECT_EQ(a.ExtOutputWord(), 0x0108);
    EXPECT_EQ(b.ExtOutputWord(), 0x0100) << "dated 0x20110424: left";
    EXPECT_EQ(AnyFrames(*link.emu), std::vector<std::string>{"0:24"});
    EXPECT_EQ(G_V.G_nID, 1);
    EXPECT_EQ(G_V.G_nSID, 0);
}

// The progress bar counts every member once, a TEQ-8000 through its sub-ID 0 only, and advances per
// member.
TEST_F(SaveSystemFiles, TheProgressRangeCountsEachModuleOnce) {
    G_ProductMode = 2;
    Member(0, kId, 0, 19, kDate, 2);
    Member(0, kId, 1, 19, kDate, 2);
    Member(0, 0, 0, 17);
    Member(1, 3, 0, 18);
    link.store->RefuseBurn(10); // every burn refused: a box per member
    std::vector<std::string> ranges;
    std::vector<int> positions;
    SetUserDialogAnswerer([&](const UserDialogRequest& r) {
        if (r.text.find("Burn file to flash Error...") == std::string::npos) return UserDialogAnswer{};
        int lower = -1, upper = -1;
        if (Wnd().m_pProgress && Wnd().m_pProgress->m_Progress) {
            Wnd().m_pProgress->m_Progress->GetRange(lower, upper);
            ranges.push_back(std::to_string(lower) + ".." + std::to_string(upper));
            positions.push_back(Wnd().m_pProgress->m_Progress->GetPos());
        }
        return UserDialogAnswer{};
    });
    FakeClock clock;
    Command();
    SetUserDialogAnswerer({});
    ASSERT_GE(positions.size(), 2u);
    EXPECT_EQ(std::set<std::string>(ranges.begin(), ranges.end()), std::set<std::string>{"0..3"});
    for (size_t k = 1; k < positions.size(); ++k)
        EXPECT_GT(positions[k], positions[k - 1]) << "one step per member";
    EXPECT_LT(positions.back(), 3);
}

// Two windows as the screen shows them, `over` on top; saved as <build>/screenshots/<name>.png.
std::string SaveScreen(CWnd& under, CWnd& over, const std::string& name) {
    RECT a, b;
    under.GetWindowRect(&a);
    over.GetWindowRect(&b);
    const QRect ra(a.left, a.top, a.right - a.left, a.bottom - a.top),
        rb(b.left, b.top, b.right - b.left, b.bottom - b.top);
    const QRect area = ra.united(rb);
    QImage screen(area.size(), QImage::Format_RGB32);
    screen.fill(QColor(0, 128, 128));
    QPainter painter(&screen);
    painter.drawImage(ra.topLeft() - area.topLeft(), guikit::Grab(&under));
    painter.drawImage(rb.topLeft() - area.topLeft(), guikit::Grab(&over));
    painter.end();
    const std::string path = std::string(QUILLON_SCREENSHOT_DIR) + "/" + name + ".png";
    return screen.save(QString::fromStdString(path)) ? path : std::string();
}

// The factory test's communication loop runs this command every 10 ms, the pointer still where the
// operator pressed "Start Test Communication", which is now its Stop: the progress window, centred on
// the pointer, is placed clear of the factory test dialog and on the screen, so that Stop stays free.
TEST_F(SaveSystemFiles, TheFactoryCommunicationLoopLeavesItsStopButtonFree) {
    G_ProductMode = 2;
    Member(0, 0, 0, 17);
    link.store->RefuseBurn(10); // its box comes while the progress window shows
    D_KorvaneTest factory(nullptr);
    ASSERT_TRUE(factory.Create(D_KorvaneTest::IDD));
    factory.SetWindowPos(nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER); // where the panel opens it
    factory.ShowWindow(SW_SHOW);
    RECT stop, dialog;
    factory.GetDlgItem(1887)->GetWindowRect(&stop);
    factory.GetWindowRect(&dialog);
    SetCursorPos((stop.left + stop.right) / 2, (stop.top + stop.bottom) / 2);
    guikit::Click(&factory, 1887);
    ASSERT_EQ(factory.GetDlgItemText(1887), "Stop Test Communication");
    RECT at{};
    std::string shot;
    SetUserDialogAnswerer([&](const UserDialogRequest&) {
        if (D_Progress* p = Wnd().m_pProgress; p && shot.empty()) {
            p->GetWindowRect(&at);
            shot = SaveScreen(factory, *p, "factory_communication_progress");
        }
        return UserDialogAnswer{};
    });
    FakeClock clock;
    factory.SendMessage(WM_TIMER, 2724, 0);
    SetUserDialogAnswerer({});
    ASSERT_FALSE(shot.empty()) << "the progress window was seen";
    EXPECT_TRUE(at.right <= dialog.left || at.left >= dialog.right || at.bottom <= dialog.top ||
                at.top >= dialog.bottom)
        << "over the factory test dialog";
    EXPECT_GE(at.left, 0);
    EXPECT_GE(at.top, 0);
    EXPECT_LE(at.right, GetSystemMetrics(SM_CXSCREEN));
    EXPECT_LE(at.bottom, GetSystemMetrics(SM_CYSCREEN));
    EXPECT_EQ(Wnd().m_pProgressClearOf, nullptr) << "only for the loop's own command";
    guikit::Click(&factory, 1887);
    factory.DestroyWindow();
}

} // namespace
} // namespace presets_test::save_system_files_tests
