// Group Reset on the wire of an emulated board: the group kinds, the detection state with its refused
// group command, the default label names, the output-mode pass and the label test step; the group
// full-screen helpers; and Detect Display Resolution of a module and a group.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "controlwnd/group_reset_steps.h"
#include "controlwnd/module_layout_wnd.h"
#include "module_params_fixture.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_host.h"
#include "output_mode_fixture.h"
#include "presets/preset_layout.h"
#include "startup/detection_state.h"
#include "startup/startup_state.h"
#include "zolemu/flash_store.h"

namespace controlwnd_test::group_reset_wire_tests {
namespace {

constexpr UINT kGroupReset = 33105, kDetect = 33167, kGroupDetectOn = 33332, kGroupDetectOff = 33333;
constexpr int k1280x1024 = 1;
constexpr DWORD kCurrent = 0x20120101, kDetectDate = 0x20100101;

// A big-endian "Latest" whose header byte 3 is the output mode code.
std::vector<uint8_t> ZolLatest(BYTE code) {
    std::vector<BYTE> f(4 + 100, 0);
    PutPresetWordAt(f, 4, 100, true);
    f[7] = code;
    SealPresetFile(f, true);
    return f;
}

class GroupReset : public OutputModeWire {
  protected:
    void SetUp() override {
        OutputModeWire::SetUp();
        savedRoot = G_DataRoot;
        G_DataRoot = root.path();
        savedBroadcast = G_UseBroadcastLoadFile;
        clock.emplace();
    }
    void TearDown() override {
        clock.reset();
        G_UseBroadcastLoadFile = savedBroadcast;
        G_MasterID[kLink] = 0;
        G_IsSystem_agi = 0;
        G_DataRoot = savedRoot;
        OutputModeWire::TearDown();
    }
    // A module of group 0 (member k) that answers the probes with its sub-type.
    tmodule& Member(int k, int id, int type, int subType = 0, DWORD date = kCurrent) {
        tmodule& m = Module(id, type, 4);
        m.B_SubType = static_cast<BYTE>(subType);
        m.B_GroupIndex[0] = 0;
        m.B_OutputMode[0] = k1280x1024;
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = date;
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        s.boardState = static_cast<uint8_t>(subType);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        store.SetStyle(id, static_cast<uint8_t>(type & 0x7F));
        tgroupmember& e = G_GroupMember[0][k];
        e.linkKind = 1;
        e.linkIndex = kLink - 1;
        e.group = 0;
        e.id = static_cast<BYTE>(id);
        e.sid = 0;
        e.type = static_cast<BYTE>(type);
        e.subType = static_cast<BYTE>(subType);
        G_GroupHeader.memberCount[0] =
            static_cast<signed char>(std::max<int>(G_GroupHeader.memberCount[0], k + 1));
        G_GroupHeader.groupCount = 1;
        return m;
    }
    W_ControlWnd& MakeGroup() {
        W_ControlWnd& w = MakeQuiet();
        G_pPresetFileHost = &loads;
        G_IsSystem_agi = 1;
        G_LinkInUse[kLink] = 1;
        G_CurGroup.current = 0;
        G_MasterID[kLink] = G_GroupMember[0][0].id;
        return w;
    }
    int SetModes(int id) {
        const int code = G_OutputModeCode[k1280x1024];
        return Count([&](CZOL_Net& t) { t.ZOL_Setmode(id, code, 0); });
    }
    // The broadcast texts that begin with prefix.
    std::vector<std::string> TextsStarting(const std::string& prefix) {
        (void)Settled(emu);
        std::vector<std::string> out;
        for (const auto& t : store.Texts())
            if (t.rfind(prefix, 0) == 0) out.push_back(t);
        return out;
    }
    // The group told to load "Latest".
    bool LatestBroadcast() { return LatestBroadcasts() > 0; }
    size_t LatestBroadcasts() { return TextsStarting("zp 010000 l \"Latest\"").size(); }
    std::vector<std::string> Asked(const guikit::DialogAnswers& a) {
        std::vector<std::string> out;
        for (const auto& q : a.Asked())
            out.push_back(q.text);
        return out;
    }

    // "id:type" of every RUV_ANY frame of the listed types, with the payload bytes of type 26.
    std::vector<std::string> AnyFrames(zolemu::Emulator& e, std::vector<int> types) {
        std::vector<std::string> out;
        (void)Settled(e);
        for (const auto& f : e.Frames()) {
            if (!f.valid || f.rawData || f.data.size() < 2 || f.data[0] != 0x82) continue;
            if (std::find(types.begin(), types.end(), f.data[1]) == types.end()) continue;
            std::string s = std::to_string(f.id) + ":" + std::to_string(f.data[1]);
            if (f.data[1] == 26 && f.data.size() >= 4)
                s += " " + std::to_string(f.data[2]) + " " + std::to_string(f.data[3]);
            out.push_back(s);
        }
        return out;
    }

    zolemu::FlashStore store{emu, model};
    RecordedLoads loads;
    guikit::DialogAnswers answers; // nothing blocks; each test reads what was asked
    TempDir root;
    std::string savedRoot;
    int savedBroadcast = 1;
};

TEST_F(GroupReset, WithoutSystemAgiGroupsModuleResetRunsOncePerFoundModule) {
    tmodule& m = Member(0, 0, 17, 3);
    Member(1, 1, 17, 3);
    Member(2, 2, 17, 3);
    W_ControlWnd& w = MakeGroup();
    G_IsSystem_agi = 0;
    Command(w, kGroupReset);
    BYTE timing = m.B_OutputTiming[0];
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_ANY(0, 1, &timing, 0); }), 3);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_ANY(1, 1, &timing, 0); }), 0);
    EXPECT_FALSE(LatestBroadcast());
    EXPECT_EQ(w.m_bPanelLocked, 0);
    EXPECT_TRUE(PanelRefreshed());
}

TEST_F(GroupReset, AnOldGroupGetsTheGroupModeAndModuleResetsAndNoLatest) {
    G_UseBroadcastLoadFile = 1;
    Member(0, 0, 17, 3);
    Member(1, 1, 13);
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    const int code = G_OutputModeCode[k1280x1024];
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_SetMode(0, static_cast<unsigned char>(code), 17); }), 1);
    EXPECT_EQ(SetModes(0), 0) << "the broadcast set the type-17 member";
    EXPECT_EQ(SetModes(1), 2) << "the group's mode, then the module reset's output initialisation";
    EXPECT_FALSE(LatestBroadcast());
    EXPECT_EQ(TextsStarting("zm").size(), 1u) << "the group mode alone: no output-mode pass";
    EXPECT_EQ(w.m_LabelTestStep, 0) << "steps 10 to 16 did not run";
    EXPECT_EQ(w.m_bPanelLocked, 0);
}

TEST_F(GroupReset, ARefusedOutputModeIsReportedAndTheLoopGoesOn) {
    G_UseBroadcastLoadFile = 0;
    Member(0, 0, 13);
    Member(1, 1, 13);
    W_ControlWnd& w = MakeGroup();
    store.RefuseModes({static_cast<uint8_t>(G_OutputModeCode[k1280x1024])});
    Command(w, kGroupReset);
    const auto asked = Asked(answers);
    // Per member: the group's mode, then the module reset's output initialisation.
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "Initialing Module Error"), 4);
    EXPECT_EQ(w.m_bPanelLocked, 0);
}

TEST_F(GroupReset, CurrentZOL8000sReloadLatestAndWaitForTheHighestSubType) {
    Member(0, 0, 17, 3);
    Member(1, 1, 17, 5);
    Member(2, 2, 17, 4);
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    EXPECT_EQ(SetModes(0) + SetModes(1) + SetModes(2), 0);
    EXPECT_TRUE(LatestBroadcast());
    EXPECT_GE(model.BoardStateQueries(1), 1) << "the member with the highest sub-type is watched";
    EXPECT_EQ(model.BoardStateQueries(0), 0);
    const auto sleeps = clock->Sleeps();
    EXPECT_NE(std::find(sleeps.begin(), sleeps.end(), 1000u), sleeps.end()) << "the settle after the answer";
    EXPECT_EQ(w.m_LabelTestStep, 1);
    EXPECT_EQ(w.m_bPanelLocked, 0);
    EXPECT_TRUE(PanelRefreshed());
}

// Group index 99, whose number two digits cannot hold: no "zp" text (which every group would take as
// "00"); each member loads its "Latest" on its own.
TEST_F(GroupReset, TheHundredthGroupReloadsMemberByMember) {
    Member(0, 0, 17, 3);
    Member(1, 1, 17, 5);
    W_ControlWnd& w = MakeGroup();
    for (int k = 0; k < 2; ++k) {
        G_GroupMember[99][k] = G_GroupMember[0][k];
        G_GroupMember[99][k].group = 99;
        G_Module[kLink][k].B_GroupIndex[0] = 99;
    }
    G_GroupHeader.memberCount[99] = 2;
    G_GroupHeader.memberCount[0] = 0;
    G_GroupHeader.groupCount = 100;
    G_CurGroup.current = 99;
    const size_t loads = store.Loaded().size();
    Command(w, kGroupReset);
    EXPECT_TRUE(TextsStarting("zp").empty());
    const auto all = store.Loaded();
    EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<long>(loads), all.end()),
              (std::vector<std::string>{"GL Latest", "GL Latest"}));
    EXPECT_EQ(w.m_LabelTestStep, 1);
}

TEST_F(GroupReset, InSimulationNothingIsAwaited) {
    Member(0, 0, 17, 3);
    Member(1, 1, 17, 5);
    W_ControlWnd& w = MakeGroup();
    G_SimulationMode = 2;
    Command(w, kGroupReset);
    G_SimulationMode = 0;
    EXPECT_EQ(model.BoardStateQueries(1), 0);
    const auto sleeps = clock->Sleeps();
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1000u), 0);
    EXPECT_EQ(std::count(sleeps.begin(), sleeps.end(), 1500u), 0);
}

TEST_F(GroupReset, TheLabelTestStepIsBackAtItsStartAfterFiveRuns) {
    Member(0, 0, 17, 3);
    W_ControlWnd& w = MakeGroup();
    std::vector<int> steps;
    for (int n = 0; n < 5; ++n) {
        Command(w, kGroupReset);
        steps.push_back(w.m_LabelTestStep);
    }
    EXPECT_EQ(steps, (std::vector<int>{1, 2, 3, 4, 0}));
}

struct NameCase {
    const char* name;
    int type, subType;
    std::vector<std::string> labels;
};

class DefaultNames : public GroupReset, public ::testing::WithParamInterface<NameCase> {};

TEST_P(DefaultNames, LabelsWithUnprintableCharactersGetDefaultNames) {
    const NameCase& c = GetParam();
    tmodule& m = Member(0, 0, c.type, c.subType);
    for (int j = 0; j < 4; ++j) {
        std::memset(m.B_Image[0][j].I_LabelText, 0, sizeof m.B_Image[0][j].I_LabelText);
        m.B_Image[0][j].I_LabelText[0] = 0x81;
        m.B_Image[0][j].I_Flags = 0;
    }
    std::strcpy(reinterpret_cast<char*>(m.B_Image[0][3].I_LabelText), "Kept");
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    std::vector<std::string> got;
    for (int j = 0; j < 4; ++j)
        got.push_back(reinterpret_cast<const char*>(m.B_Image[0][j].I_LabelText));
    EXPECT_EQ(got, c.labels);
}

INSTANTIATE_TEST_SUITE_P(
    GroupReset, DefaultNames,
    ::testing::Values(NameCase{"SubType5", 17, 5, {"Computer 1", "Video 1", "Computer 2", "Kept"}},
                      NameCase{"SubType1", 17, 1, {"Computer 1", "Computer 2", "Computer 3", "Kept"}},
                      NameCase{"SubType8", 17, 8, {"Computer 1", "Computer 2", "Computer 3", "Kept"}},
                      NameCase{"Family15", 15, 0, {"Image 1", "Image 1", "Image 2", "Kept"}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// A ZOL-8000 whose display detection is off keeps its module resolution for the run, so the label step
// sends its bitmap labels not again; a bitmap label keeps its 16-bit text, an 8-bit one with a
// character outside 0x20-0x7E is named by its image.
TEST_F(GroupReset, ABitmapLabelNotSentAgainKeepsItsText) {
    tmodule& m = Member(0, 0, 17, 0, 0x20090101);
    m.B_GroupPerOutput = 1;
    m.BrennicOptions() = 0x20;
    m.B_BoardCode = 0x6730;
    const BYTE camera[] = {0x1A, 0x04, 0x30, 0x04, 0x3C, 0x04, 0x35, 0x04, 0x40,
                           0x04, 0x30, 0x04, 0x20, 0x00, 0x31, 0x00, 0x00, 0x00};
    timage& bitmap = m.B_Image[0][0];
    std::memset(bitmap.I_LabelText, 0, sizeof bitmap.I_LabelText);
    std::memcpy(bitmap.I_LabelText, camera, sizeof camera);
    bitmap.I_Flags = 0x03;
    timage& ansi = m.B_Image[0][1];
    std::memset(ansi.I_LabelText, 0, sizeof ansi.I_LabelText);
    std::strcpy(reinterpret_cast<char*>(ansi.I_LabelText), "Cam\x81");
    ansi.I_Flags = 0x01;
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    EXPECT_EQ(std::memcmp(bitmap.I_LabelText, camera, sizeof camera), 0);
    EXPECT_EQ(bitmap.I_Flags, 0x03);
    EXPECT_STREQ(reinterpret_cast<const char*>(ansi.I_LabelText), "Computer 2");
    // Every label frame for image 0 carries the 16-bit text whole: 16.. its eight characters and the
    // first byte of the 16-bit zero.
    (void)Settled(emu);
    const std::vector<uint8_t> text(camera, camera + 17);
    for (const auto& f : emu.Frames())
        if (f.valid && !f.rawData && f.data.size() >= 2 && f.data[0] == 0x64 && f.data[1] == 0) {
            ASSERT_EQ(f.data.size(), text.size() + 11);
            EXPECT_EQ(std::vector<uint8_t>(f.data.begin() + 10, f.data.end() - 1), text);
        }
}

TEST_F(GroupReset, VerdictOneSendsTheGroupOutputText) {
    tmodule& m = Member(0, 0, 17, 3, 0x20090101);
    m.B_OutputTiming[0] = 0x18;
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    EXPECT_EQ(TextsStarting("zm"), std::vector<std::string>{"zm 010000 255"});
    m.B_OutputTiming[0] = 0x1C;
    Command(w, kGroupReset);
    EXPECT_EQ(TextsStarting("zm"), (std::vector<std::string>{"zm 010000 255", "zm 010000 252"}));
}

TEST_F(GroupReset, VerdictZeroSendsTheOutputSettingToEveryMember) {
    Member(0, 0, 17, 3, 0x20080101);
    Member(1, 1, 17, 3, 0x20080101);
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    for (int id : {0, 1}) {
        BYTE timing = G_Module[kLink][id].B_OutputTiming[0];
        EXPECT_GE(Count([&](CZOL_Net& t) { t.RUV_ANY(id, 1, &timing, 0); }), 1) << id;
    }
    EXPECT_TRUE(TextsStarting("zm").empty());
}

TEST_F(GroupReset, ARefusedGroupDetectionRestoresTheBytesAndEnds) {
    tmodule& a = Member(0, 0, 17, 3, kDetectDate);
    tmodule& b = Member(1, 1, 17, 3, kDetectDate);
    a.B_GroupPerOutput = b.B_GroupPerOutput = 1;
    a.BrennicOptions() = 0x01;
    b.BrennicOptions() = 0x21;
    W_ControlWnd& w = MakeGroup();
    store.RefuseGroupResolution(1);
    Command(w, kGroupReset);
    // The members take the last member's bit 0x20, then the master is sent the group's byte.
    EXPECT_EQ(AnyFrames(emu, {24, 26}), (std::vector<std::string>{"0:24", "0:26 0 33"}));
    EXPECT_EQ(a.BrennicOptions(), 0x01) << "restored";
    EXPECT_EQ(b.BrennicOptions(), 0x21);
    // No System.agi copies in the mirror: both read as 0, unlike the program's own table.
    ASSERT_EQ(Asked(answers).size(), 1u);
    EXPECT_EQ(Asked(answers)[0],
              "Detect Display Resolution failure!!\nConfiguration had been changed. Please "
              "manually update the configuration file(System.agi).");
    EXPECT_FALSE(LatestBroadcast());
    EXPECT_EQ(w.m_bPanelLocked, 0);
    EXPECT_TRUE(PanelRefreshed());
}

TEST_F(GroupReset, TheFullScreenHelpersDoNothingForAnEmptyGroup) {
    Member(0, 0, 17, 3);
    W_ControlWnd& w = MakeGroup();
    G_Module[kLink][0].B_FullScreen[0] = 1;
    G_Module[kLink][0].B_FullScreenImage[0] = 0;
    w.ExitGroupFullScreen(5);
    w.ReapplyGroupFullScreenToBack(5);
    w.RelayerGroupBackImage(5);
    EXPECT_TRUE(Settled(emu).empty());
    EXPECT_EQ(G_Module[kLink][0].B_FullScreen[0], 1);
}

TEST_F(GroupReset, AFailedLatestReadEndsTheResetWithItsMessage) {
    // Detect-capable, but dated before the group detection: the detection state is sent (command 24) and the
    // reset goes on.
    tmodule& m = Member(0, 0, 17, 3, 0x20090101);
    m.B_GroupPerOutput = 1;
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    EXPECT_EQ(Asked(answers), std::vector<std::string>{"Retrieve resolution failure!!"});
    EXPECT_FALSE(LatestBroadcast());
    EXPECT_EQ(w.m_LabelTestStep, 0) << "nothing after the read ran";
    EXPECT_EQ(w.m_bPanelLocked, 0);
    EXPECT_TRUE(PanelRefreshed());
    // With its "Latest" on the module the reset goes on to the reload.
    store.SetFile(0, "Latest", ZolLatest(static_cast<BYTE>(G_OutputModeCode[k1280x1024])));
    Command(w, kGroupReset);
    EXPECT_EQ(Asked(answers).size(), 1u);
    EXPECT_TRUE(LatestBroadcast());
    EXPECT_EQ(w.m_LabelTestStep, 1);
}

// The mirror copies of the master's and the last member's System.agi both carry the program's own
// table checksum: a refused group command shows the short text.
TEST_F(GroupReset, ARefusedGroupDetectionWithMatchingCopiesShowsTheShortText) {
    tmodule& a = Member(0, 0, 17, 3, kDetectDate);
    tmodule& b = Member(1, 1, 17, 3, kDetectDate);
    a.B_GroupPerOutput = b.B_GroupPerOutput = 1;
    W_ControlWnd& w = MakeGroup();
    const WORD own = CalcSystemAgiCrc(kLink, G_V.G_nID);
    for (int id : {0, 1}) {
        G_V.G_nCom = kLink;
        std::string folder;
        GetModuleTempFolder(17, static_cast<BYTE>(id), 0, &folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "System.agi", std::ios::binary)
            << '\0' << '\x10' << static_cast<char>(own & 0xFF) << static_cast<char>(own >> 8);
    }
    store.RefuseGroupResolution(1);
    Command(w, kGroupReset);
    EXPECT_EQ(Asked(answers), std::vector<std::string>{"Detect Display Resolution failure!!"});
    EXPECT_FALSE(LatestBroadcast());
    EXPECT_EQ(w.m_bPanelLocked, 0);
}

// Current ZOL-8000s (verdict 2): the output-mode pass sends nothing.
TEST_F(GroupReset, VerdictTwoSendsNoOutputSetting) {
    tmodule& m = Member(0, 0, 17, 3);
    Member(1, 1, 15, 0);
    m.B_OutputTiming[0] = 0x18;
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    EXPECT_TRUE(TextsStarting("zm").empty());
    BYTE timing = m.B_OutputTiming[0];
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_ANY(0, 1, &timing, 0); }), 0);
    EXPECT_TRUE(LatestBroadcast());
}

// Type 20 before 0x20080411 gets its safe area from its first image record; from that date it does not.
TEST_F(GroupReset, AnOlderRUV8001GetsItsSafeAreaAgain) {
    tmodule& m = Member(0, 0, 20, 0);
    timage& first = m.B_Image[0][0];
    const BYTE bytes[4] = {1, 2, 3, 4};
    std::memcpy(first.I_CropKey.Bytes, bytes, 4);
    for (int k = 0; k < 4; ++k)
        first.I_CropKey.Values[k] = static_cast<WORD>(0x0102 * (k + 1));
    first.I_SafeArea.I_Show43 = 1;
    W_ControlWnd& w = MakeGroup();
    for (const DWORD date : {DWORD{0x20080410}, DWORD{0x20080411}}) {
        SCOPED_TRACE(date);
        G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = date;
        emu.ClearRecords();
        Command(w, kGroupReset);
        BYTE area[12] = {1, 2, 3, 4, 0x01, 0x02, 0x02, 0x04, 0x03, 0x06, 0x04, 0x08};
        EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_SetSafeArea(0, 0, 0, 0, 1, 0, area); }),
                  date < 0x20080411 ? 1 : 0);
    }
}

// An old group of which no member shows full screen: its finish adds nothing after the last member's
// Module Reset.
TEST_F(GroupReset, AnOldGroupWithoutFullScreenEndsWithTheLastModuleReset) {
    G_UseBroadcastLoadFile = 0;
    Member(0, 0, 13);
    Member(1, 1, 13);
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    // Module Reset of a family-13 module in group view among older families ends with its OSD on.
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.RUV_CloseAllOSD(1, 1, 0); }));
    EXPECT_EQ(w.m_bPanelLocked, 0);
}

// GroupResetMember of an OSD family: the OSD closed, the output initialised, the tallies (once for
// board class 2, else per image), then the images opened (only the marked modules while every found
// module is of family 13 or 14 and the output positions are kept) and the OSD on again.
struct MemberCase {
    const char* name;
    int boardClass;
    bool allOld; // every found module of family 13 or 14 (else the other one is of family 15)
    int tallies;
};

class ResetMember : public GroupReset, public ::testing::WithParamInterface<MemberCase> {};

TEST_P(ResetMember, ClosesTalliesAndOpensByBoardClassAndFamilies) {
    const MemberCase& c = GetParam();
    const int savedPos = G_SetMonitorpos;
    G_SetMonitorpos = 1;
    tmodule& m = Member(0, 0, 13);
    Member(1, 1, c.allOld ? 14 : 15);
    G_ModuleOutputPosition[kLink][1] = 1;
    G_ZOLNet[kLink].m_BoardClass[0] = twin.m_BoardClass[0] = static_cast<BYTE>(c.boardClass);
    m.I_IsShow[0] = 1;
    W_ControlWnd& w = MakeGroup();
    w.GroupResetMember(kLink, 0, 0, 1);
    const auto tally = [&](int i) {
        return Count([&](CZOL_Net& t) { t.RUV_Tally(0, i, 1, 0, m.B_TallyColor[0], 0); });
    };
    EXPECT_EQ(tally(0) + tally(1) + tally(2) + tally(3), c.tallies);
    EXPECT_EQ(tally(0), 1);
    if (c.allOld) {
        EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
            t.PLOX_OpenCloseAllImage(1, 0);
            t.RUV_CloseAllOSD(0, 0, 0);
            t.PLOX_OpenCloseAllImage(1, 1);
            t.RUV_CloseAllOSD(0, 1, 0);
        })));
        EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }), 0);
    } else {
        EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
            t.RUV_CloseAllOSD(0, 0, 0);
            t.PLOX_OpenCloseAllImage(0, 1);
            t.RUV_CloseAllOSD(0, 1, 0);
        })));
        EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(1, 0); }), 0);
    }
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.RUV_CloseAllOSD(0, 1, 0); }));
    EXPECT_EQ(w.m_bResetting, 0);
    EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0);
    G_ModuleOutputPosition[kLink][1] = 0;
    G_ZOLNet[kLink].m_BoardClass[0] = twin.m_BoardClass[0] = 0;
    G_SetMonitorpos = savedPos;
}

INSTANTIATE_TEST_SUITE_P(GroupReset, ResetMember,
                         ::testing::Values(MemberCase{"ClassTwoAmongOlderFamilies", 2, true, 1},
                                           MemberCase{"ClassZeroAmongOlderFamilies", 0, true, 4},
                                           MemberCase{"ClassTwoBesideAFamily15", 2, false, 1},
                                           MemberCase{"ClassZeroBesideAFamily15", 0, false, 4}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// GroupResetMember of a ZOL-8000 whose "Latest" is saved does nothing more.
TEST_F(GroupReset, AMemberWhoseLatestIsWrittenIsDone) {
    tmodule& z = Member(0, 0, 17, 3);
    W_ControlWnd& w = MakeGroup();
    w.GroupResetMember(kLink, 0, 0, 1);
    EXPECT_EQ(
        Count([&](CZOL_Net& t) { t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(z.B_ColorKey[0]), 0); }),
        0)
        << "no output initialisation";
    const auto writes = store.FileEvents();
    EXPECT_TRUE(std::any_of(writes.begin(), writes.end(), [](const zolemu::FileEvent& e) {
        return e.kind == zolemu::FileEvent::Write && e.id == 0 && e.name == "Latest";
    }));
}

// Group Reset of a TEQ-8000 member: outside the automatic test its step writes the member's "Latest"
// container and nothing else, before the group is told to load it. After 0x20080101 the container is
// the member's own sub-ID's "Latest"; up to that date it joins the "Latest.GP%d" of every sub-ID with
// meter windows, also below 0x20061030. A member dated up to 0x20080101 off its own TEQ board, and a
// member during the automatic test, get no container.
struct TEQLatestCase {
    const char* name;
    DWORD date;
    BYTE ownBoard; // the sub-ID that answers for sub-ID 0
    int autoTest;
    std::vector<const char*> files; // the PC files the container joins, of sub-IDs 0 and 1; empty: none
};

class TEQMemberLatest : public GroupReset, public ::testing::WithParamInterface<TEQLatestCase> {
  protected:
    void TearDown() override {
        for (auto& windows : G_pTEQMeterWnd[kLink][0])
            for (auto& w : windows)
                w.reset();
        GroupReset::TearDown();
    }
    void MeterWindow(int sid, BYTE mark) {
        auto meter = std::make_unique<CountingMeter>();
        meter->m_PresetHeader[10] = 1;
        meter->m_PresetHeader[14] = 1;
        meter->m_MeterInfo[1] = mark;
        G_pTEQMeterWnd[kLink][0][sid][0] = std::move(meter);
    }
    // The frames in the order the board received them: file writes by name, broadcast texts, and
    // the others by their first two data bytes.
    std::vector<std::string> Timeline() {
        (void)Settled(emu);
        std::vector<std::string> out;
        for (const auto& f : emu.Frames()) {
            if (!f.valid || f.rawData) continue;
            if (f.address == 0xF8 && !f.data.empty()) {
                std::string text(f.data.begin() + 1, f.data.end());
                out.push_back("text " + std::string(text.c_str()));
            } else if (f.group == 0x0F && f.data.size() >= 5 && f.data[0] == 0x10) {
                const size_t n = std::min<size_t>(f.data[2], f.data.size() - 5);
                out.push_back("file " + std::to_string(f.id) + " " +
                              std::string(f.data.begin() + 5, f.data.begin() + 5 + static_cast<long>(n)));
            } else {
                char t[32];
                std::snprintf(t, sizeof t, "frame %d %02X %02X", f.id, f.data.empty() ? 0 : f.data[0],
                              f.data.size() > 1 ? f.data[1] : 0);
                out.push_back(t);
            }
        }
        return out;
    }
};

TEST_P(TEQMemberLatest, WritesTheContainerBeforeTheGroupLoadsIt) {
    const TEQLatestCase& c = GetParam();
    tmodule& teq = Member(0, 0, 19, 0, c.date);
    teq.B_SubIdCount = 2;
    teq.B_SubIdMask = 3;
    teq.B_GroupIndex[1] = 2;
    store.KeepFilesPerSubId(0, c.date > 0x20080101);
    W_ControlWnd& w = MakeGroup();
    // The window made its own output map and meter windows.
    teq.B_TEQInNSid[0] = c.ownBoard;
    teq.B_TEQInNSid[1] = 1;
    MeterWindow(0, 3);
    MeterWindow(1, 5);
    w.m_IsAutoTest = c.autoTest;
    Command(w, kGroupReset);
    w.m_IsAutoTest = 0;
    EXPECT_EQ(w.m_bPanelLocked, 0);

    const auto timeline = Timeline();
    const auto writes = std::count_if(timeline.begin(), timeline.end(),
                                      [](const std::string& s) { return s.rfind("file 0 Latest", 0) == 0; });
    if (c.files.empty()) {
        EXPECT_EQ(writes, 0) << ::testing::PrintToString(timeline);
        return;
    }
    EXPECT_EQ(writes, 1) << ::testing::PrintToString(timeline);
    // Byte for byte: the length of the payload high byte first, then the PC files as they lie.
    std::vector<BYTE> expected(2, 0);
    for (size_t s = 0; s < c.files.size(); ++s) {
        std::ifstream in(PresetMirrorFolder(kLink, 0, static_cast<int>(s)) + c.files[s], std::ios::binary);
        ASSERT_TRUE(in.good()) << c.files[s];
        const std::vector<BYTE> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        ASSERT_GT(file.size(), 2u);
        EXPECT_EQ(static_cast<size_t>((file[0] << 8) | file[1]), file.size()) << "a whole preset file";
        expected.insert(expected.end(), file.begin(), file.end());
    }
    expected[0] = static_cast<BYTE>((expected.size() - 2) >> 8);
    expected[1] = static_cast<BYTE>(expected.size() - 2);
    const auto written = store.Written(0, 0, "Latest");
    ASSERT_TRUE(written.has_value());
    EXPECT_EQ(*written, expected);
    // The member's step sends nothing after its container: the group's load of "Latest" comes next.
    const auto at = std::find_if(timeline.begin(), timeline.end(),
                                 [](const std::string& s) { return s.rfind("file 0 Latest", 0) == 0; });
    ASSERT_NE(at + 1, timeline.end());
    EXPECT_EQ(*(at + 1), "text zp 010000 l \"Latest\"") << ::testing::PrintToString(timeline);
}

INSTANTIATE_TEST_SUITE_P(
    GroupReset, TEQMemberLatest,
    ::testing::Values(
        TEQLatestCase{"After20080101ItsOwnSubIdsLatest", 0x20120101, 0xFF, 0, {"Latest"}},
        TEQLatestCase{"UpTo20080101TheJoinedGroupFiles", 0x20080101, 0, 0, {"Latest.GP1", "Latest.GP3"}},
        TEQLatestCase{"Below20061030StillJoinedAsLatest", 0x20060101, 0, 0, {"Latest.GP1", "Latest.GP3"}},
        TEQLatestCase{"UpTo20080101OffItsOwnBoardNone", 0x20070101, 1, 0, {}},
        TEQLatestCase{"DuringTheAutomaticTestNone", 0x20120101, 0xFF, 1, {}}),
    [](const auto& tc) { return std::string(tc.param.name); });

// The labels pass in product mode 2: a member dated after 0x20140212 has the active area of each image with
// its read-back flag (and its bit in the member's mask) read from chip 130; outside product mode 2 nothing is
// read.
TEST_F(GroupReset, ProductMode2ReadsTheActiveAreasBack) {
    const int savedMode = G_ProductMode;
    tmodule& m = Member(0, 0, 17, 3, 0x20140213);
    m.B_ParamBlock[0] = 0x01;
    m.B_Image[0][0].I_AspectMode = 0x20;
    m.B_Image[0][1].I_AspectMode = 0x20; // its bit of the mask is clear
    W_ControlWnd& w = MakeGroup();
    const auto reads = [&] {
        int n = 0;
        for (const auto& f : Settled(emu))
            n += f.size() > 9 && f[6] == 0x83 && f[8] == 130;
        return n;
    };
    for (const int mode : {0, 2}) {
        SCOPED_TRACE(mode);
        G_ProductMode = mode;
        emu.ClearRecords();
        Command(w, kGroupReset);
        EXPECT_EQ(reads(), mode == 2 ? 1 : 0);
    }
    G_ProductMode = savedMode;
}

// The labels pass's BMP labels: a ZOL-8000 from 0x20080204 with the label format 0x6730 gets the bitmap of an
// image whose label mode has bit 1; without that bit nothing is drawn.
TEST_F(GroupReset, BmpLabelsOfAZOL8000AreSentAgain) {
    tmodule& m = Member(0, 0, 17, 3, 0x20080204);
    m.B_BoardCode = 0x6730;
    for (int j = 0; j < 4; ++j) {
        std::memset(m.B_Image[0][j].I_LabelText, 0, sizeof m.B_Image[0][j].I_LabelText);
        std::strcpy(reinterpret_cast<char*>(m.B_Image[0][j].I_LabelText), "Cam");
        m.B_Image[0][j].I_Flags = 0;
    }
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupReset);
    (void)Settled(emu);
    EXPECT_TRUE(store.BmpLabels().empty());
    m.B_Image[0][1].I_Flags = 2;
    Command(w, kGroupReset);
    (void)Settled(emu);
    EXPECT_FALSE(store.BmpLabels().empty()) << "image 1's bitmap";
}

// The group output text carries the group number in two digits: group 99 is sent, a group numbered
// 100 is not.
TEST_F(GroupReset, TheGroupOutputTextStopsAtGroup99) {
    tmodule& m = Member(0, 0, 17, 3, 0x20090101);
    m.B_OutputTiming[0] = 0x18;
    W_ControlWnd& w = MakeGroup();
    const tgroupmember entry = G_GroupMember[0][0];
    G_GroupHeader.memberCount[0] = 0;
    std::vector<std::string> sent;
    for (const int g : {98, 99}) {
        SCOPED_TRACE(g);
        G_GroupMember[g][0] = entry;
        G_GroupMember[g][0].group = static_cast<BYTE>(g);
        G_GroupHeader.memberCount[g] = 1;
        G_GroupHeader.groupCount = static_cast<BYTE>(g + 1);
        m.B_GroupIndex[0] = static_cast<BYTE>(g);
        G_CurGroup.current = static_cast<BYTE>(g);
        Command(w, kGroupReset);
        EXPECT_EQ(w.m_bPanelLocked, 0);
        G_GroupHeader.memberCount[g] = 0;
    }
    EXPECT_EQ(TextsStarting("zm"), std::vector<std::string>{"zm 990000 255"});
    G_CurGroup.current = 0;
}

// GroupResetMember of a module in one of the display-mode layouts: the layout's own re-show ends the
// member's step (no OSD switched on after it), with the panel refreshed and its reset flag cleared, so
// that the module layout window takes clicks again.
struct LayoutCase {
    const char* name;
    int type;
    int layout; // 0 the VGA router of family 11, 1 full screen, 2 split screen
    int top;    // the window raised; -1 none
};

class ResetMemberLayout : public GroupReset, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(ResetMemberLayout, TheLayoutEndsTheStepAndTheLayoutWindowTakesClicks) {
    const LayoutCase& c = GetParam();
    tmodule& m = Member(0, 0, c.type);
    if (c.layout == 0) m.I_IsVgaRouterLayout() = 1, m.I_VgaRouterLayoutImage = c.top, m.I_FadeLevel = 7;
    if (c.layout == 1) m.I_IsFullScreenLayout() = 1, m.I_FullScreenLayoutImage = c.top;
    if (c.layout == 2) m.I_IsSplitScreenLayout() = 1;
    Module(1, 17, 1);
    Module(2, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    StalePanel();
    w.GroupResetMember(kLink, 0, 0, 1);
    const int code = G_OutputModeCode[m.B_OutputMode[0]];
    EXPECT_TRUE(ReceivedInOrder(FramesOf([&](CZOL_Net& t) {
        if (c.top >= 0) t.ZOL_BringToTop(0, code, c.top, 0);
        if (c.layout == 0) t.PLOX_Ali_FadeLevel(0, 7);
        t.PLOX_OpenCloseAllImage(0, 1);
    })));
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }));
    EXPECT_EQ(Count([](CZOL_Net& t) { t.RUV_CloseAllOSD(0, 1, 0); }), 0);
    EXPECT_EQ(w.m_bResetting, 0);
    EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0);
    EXPECT_TRUE(PanelRefreshed());

    W_ModuleLayoutWnd& layout = *w.m_pModuleLayoutWnd;
    layout.SendMessage(WM_COMMAND, 32913);
    layout.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(96 * 1 + 40, 15));
    guikit::ProcessEvents(20);
    EXPECT_EQ(G_V.G_nID, 1);
}

INSTANTIATE_TEST_SUITE_P(GroupReset, ResetMemberLayout,
                         ::testing::Values(LayoutCase{"VgaRouterOfFamily11", 11, 0, 2},
                                           LayoutCase{"FullScreenImage5", 13, 1, 5},
                                           LayoutCase{"FullScreenImage1", 13, 1, 1},
                                           LayoutCase{"SplitScreen", 13, 2, -1}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// GroupResetMember takes a family-13 module out of full screen before it resets it.
TEST_F(GroupReset, AMemberInFullScreenLeavesItFirst) {
    tmodule& m = Member(0, 0, 13);
    W_ControlWnd& w = MakeGroup();
    m.B_Image[0][1].I_IsFullScreen = 1;
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 1;
    w.GroupResetMember(kLink, 0, 0, 1);
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 0);
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
        t.Tessel_Set_FullScreen(0, 255, 0);
        t.RUV_CloseAllOSD(0, 0, 0);
    })));
}

// Detect Display Resolution.
using DetectResolution = GroupReset;

TEST_F(DetectResolution, TogglingAZOL8000TwiceGivesBackItsByteWithACommandEachTime) {
    tmodule& m = Member(0, 0, 17, 3, 0x20080101);
    m.B_GroupPerOutput = 1;
    m.BrennicOptions() = 0x21;
    store.SetFile(0, "Latest", ZolLatest(static_cast<BYTE>(G_OutputModeCode[k1280x1024])));
    W_ControlWnd& w = MakeGroup();
    G_MasterID[kLink] = 0;
    Command(w, kDetect); // on: read back, laid out again, "Latest" reloaded
    EXPECT_EQ(m.BrennicOptions(), 0x01);
    EXPECT_EQ(AnyFrames(emu, {24, 26}), std::vector<std::string>{"0:24"});
    EXPECT_TRUE(LatestBroadcast());
    emu.ClearRecords();
    Command(w, kDetect); // off: nothing else
    EXPECT_EQ(m.BrennicOptions(), 0x21);
    EXPECT_EQ(AnyFrames(emu, {24, 26}), std::vector<std::string>{"0:24"});
    EXPECT_EQ(LatestBroadcasts(), 1u) << "only the switch to on reloads";
    EXPECT_EQ(w.m_KeepModuleResolution, 0);
}

TEST_F(DetectResolution, ARefusedGroupCommandWithTheMasterLastShowsTheShortText) {
    tmodule& m = Member(0, 0, 17, 3, kDetectDate);
    m.B_GroupPerOutput = 1;
    m.BrennicOptions() = 0x21;
    W_ControlWnd& w = MakeGroup();
    store.RefuseGroupResolution(1);
    Command(w, kDetect);
    EXPECT_EQ(AnyFrames(emu, {24, 26}), std::vector<std::string>{"0:26 0 1"});
    EXPECT_EQ(Asked(answers), std::vector<std::string>{"Detect Display Resolution failure!!"});
    EXPECT_EQ(m.BrennicOptions(), 0x21);
    EXPECT_EQ(w.m_KeepModuleResolution, 0);
}

TEST_F(DetectResolution, GroupOnWithAMixedGroupSends24AndNo26) {
    tmodule& a = Member(0, 0, 17, 3, kDetectDate);
    Member(1, 1, 18, 1);
    a.B_GroupPerOutput = 1;
    a.BrennicOptions() = 0x20;
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupDetectOn);
    EXPECT_EQ(AnyFrames(emu, {24, 26}), std::vector<std::string>{"0:24"});
    EXPECT_EQ(a.BrennicOptions(), 0x00);
    EXPECT_TRUE(LatestBroadcast());
}

TEST_F(DetectResolution, GroupOffSetsBit5AndSendsNothingWithoutCapableModules) {
    tmodule& a = Member(0, 0, 17, 3);
    Member(1, 1, 17, 3);
    W_ControlWnd& w = MakeGroup();
    Command(w, kGroupDetectOff);
    EXPECT_TRUE(AnyFrames(emu, {24, 26}).empty());
    a.B_GroupPerOutput = 1;
    Command(w, kGroupDetectOff);
    EXPECT_EQ(AnyFrames(emu, {24, 26}), std::vector<std::string>{"0:24"});
    EXPECT_EQ(a.BrennicOptions() & 0x20, 0x20);
}

TEST_F(DetectResolution, TheOstrellToggleRestoresItsByteOnFailure) {
    tmodule& m = Member(0, 0, 18, 1);
    m.B_OutputModeOption = 0;
    W_ControlWnd& w = MakeGroup();
    Command(w, kDetect);
    EXPECT_EQ(m.B_OutputModeOption, 1);
    EXPECT_EQ(AnyFrames(emu, {13}), std::vector<std::string>{"0:13"});
    // A module that refuses every answer.
    zolemu::ModuleSetup s;
    s.style = 18;
    s.status = 0;
    model.SetModule(0, s);
    Command(w, kDetect);
    EXPECT_EQ(Asked(answers), std::vector<std::string>{"Setting parameter failure!!"});
    EXPECT_EQ(m.B_OutputModeOption, 1);
}

// In product mode 3 without an eligible master the module itself is sent command 26 with its byte.
TEST_F(DetectResolution, ProductMode3SendsTheModuleItsOwnByte) {
    const int savedMode = G_ProductMode;
    tmodule& m = Member(0, 0, 17, 3, 0x20080101);
    m.B_GroupPerOutput = 1;
    m.BrennicOptions() = 0x21;
    store.SetFile(0, "Latest", ZolLatest(static_cast<BYTE>(G_OutputModeCode[k1280x1024])));
    W_ControlWnd& w = MakeGroup();
    G_ProductMode = 3;
    Command(w, kDetect);
    G_ProductMode = savedMode;
    EXPECT_EQ(AnyFrames(emu, {24, 26}), std::vector<std::string>{"0:26 1 0"});
    EXPECT_EQ(m.BrennicOptions(), 0x01);
    EXPECT_EQ(w.m_KeepModuleResolution, 0);
}

// Group On with an eligible master: the members are switched on from the last to the first, the master
// is sent the group's byte; when it refuses, every member gets its own byte back and the CRCs of the
// missing copies (both 0) choose the short text.
TEST_F(DetectResolution, GroupOnRefusedByTheMasterGivesEveryMemberItsByteBack) {
    tmodule& a = Member(0, 0, 17, 3, kDetectDate);
    tmodule& b = Member(1, 1, 17, 3, kDetectDate);
    a.B_GroupPerOutput = b.B_GroupPerOutput = 1;
    a.BrennicOptions() = 0x21;
    b.BrennicOptions() = 0x23;
    W_ControlWnd& w = MakeGroup();
    store.RefuseGroupResolution(1);
    Command(w, kGroupDetectOn);
    EXPECT_EQ(AnyFrames(emu, {24, 26}), (std::vector<std::string>{"1:24", "0:24", "0:26 0 1"}));
    EXPECT_EQ(a.BrennicOptions(), 0x21);
    EXPECT_EQ(b.BrennicOptions(), 0x23);
    EXPECT_EQ(Asked(answers), std::vector<std::string>{"Detect Display Resolution failure!!"});
    EXPECT_FALSE(LatestBroadcast());
    EXPECT_TRUE(PanelRefreshed());
}

} // namespace
} // namespace controlwnd_test::group_reset_wire_tests
