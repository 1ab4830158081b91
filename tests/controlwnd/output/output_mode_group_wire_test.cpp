// Set Output Mode of a group, of a Brennic module, the title's baud part, and the video standard
// commands, on the wire of an emulated board.
#include <chrono>
#include <tuple>

#include "common/probe_waits.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/latest_preset.h"
#include "moduledb/tables/baud_rates.h"
#include "moduledb/text_helpers.h"
#include "output_mode_fixture.h"
#include "startup/startup_state.h"
#include "zolemu/flash_store.h"

namespace controlwnd_test::output_mode_group_wire_tests {
namespace {

constexpr UINT kSetOutputMode = 32817, kNTSC = 32824, kPAL = 32825;
constexpr int k1920x1080 = 19, k1280x1024 = 1, kJVC = 13;
constexpr int kCom = 7;

struct MemberSpec {
    int id, sid, type;
};

class GroupOutputMode : public OutputModeWire {
  protected:
    void SetUp() override {
        OutputModeWire::SetUp();
        savedBroadcast = G_UseBroadcastLoadFile;
        AnswerSetOutputMode(k1280x1024);
    }
    void TearDown() override {
        G_UseBroadcastLoadFile = savedBroadcast;
        G_MasterID[kLink] = 0;
        std::memset(G_ModuleOutputPosition, 0, sizeof G_ModuleOutputPosition);
        OutputModeWire::TearDown();
    }
    // Modules of the group 0 on link 1, the outputs of the others set to 1280 x 1024; the dialog
    // chooses it.
    W_ControlWnd& MakeGroup(const std::vector<MemberSpec>& members, int boardClass, int group = 0) {
        for (const MemberSpec& s : members)
            if (G_Module[kLink][s.id].I_Style == kEmptyStyle) Module(s.id, s.type, 2, s.sid + 1);
        W_ControlWnd& w = MakeQuiet();
        G_GroupHeader.memberCount[group] = static_cast<BYTE>(members.size());
        for (size_t k = 0; k < members.size(); ++k) {
            tgroupmember& g = G_GroupMember[group][k];
            g.linkKind = 1;
            g.linkIndex = kLink - 1;
            g.group = static_cast<BYTE>(group);
            g.id = static_cast<BYTE>(members[k].id);
            g.sid = static_cast<BYTE>(members[k].sid);
            g.type = static_cast<BYTE>(members[k].type);
            G_Module[kLink][members[k].id].B_OutputMode[members[k].sid] = k1280x1024;
        }
        // The current module comes from another mode, so that the dialog's OK changes it.
        G_Module[kLink][members.front().id].B_OutputMode[members.front().sid] = k1920x1080;
        for (const MemberSpec& m : members)
            G_Module[kLink][m.id].B_GroupIndex[m.sid] = static_cast<BYTE>(group);
        G_CurGroup.current = static_cast<BYTE>(group);
        G_LinkInUse[kLink] = 1;
        G_MasterID[kLink] = members.front().id;
        G_ZOLNet[kLink].m_BoardClass[members.front().id] = static_cast<BYTE>(boardClass);
        return w;
    }
    int SetModes(int id, int sid) {
        const int code = G_OutputModeCode[k1280x1024];
        return Count([&](CZOL_Net& t) { t.ZOL_Setmode(id, code, static_cast<unsigned char>(sid)); });
    }
    int savedBroadcast = 1;
};

TEST_F(GroupOutputMode, BroadcastLoadFile1LeavesTheWorkToTheGroupRelayout) {
    G_UseBroadcastLoadFile = 1;
    W_ControlWnd& w = MakeGroup({{0, 0, 17}, {1, 0, 13}}, 2);
    RecordedLoads loads;
    G_pPresetFileHost = &loads;
    zolemu::FlashStore store(emu, model); // the reset's "Latest" saves are answered
    store.SetStyle(0, 17);
    MarkWindowRects();
    Command(w, kSetOutputMode);
    // No output mode is sent; the group re-layout only reads the signal types for the window sizes.
    EXPECT_EQ(SetModes(0, 0), 0);
    EXPECT_EQ(SetModes(1, 0), 0);
    // The group re-layout placed both members on the canvas and ended with the group reset.
    EXPECT_NE(G_Module[kLink][0].B_CanvasRect[0].right, kMarkedRect.right);
    EXPECT_NE(G_Module[kLink][1].B_CanvasRect[0].right, kMarkedRect.right);
    // It ended with the group reset: without System.agi groups, Module Reset of the current type-17
    // module once per found module.
    BYTE timing = G_Module[kLink][0].B_OutputTiming[0];
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_ANY(0, 1, &timing, 0); }), 2);
    EXPECT_EQ(w.m_bPanelLocked, 0);
    EXPECT_EQ(w.m_nModeChangeA, 0);
    EXPECT_EQ(w.m_bGroupLayoutBusy, 0);
}

TEST_F(GroupOutputMode, BroadcastLoadFile2SendsOneGroupModeAndSetsOnlyTheOlderFamilies) {
    G_UseBroadcastLoadFile = 2;
    G_IsSystem_agi = 1;
    W_ControlWnd& w = MakeGroup({{0, 0, 17}, {1, 0, 13}, {2, 0, 18}, {3, 0, 8}}, 2);
    for (int id = 0; id < 4; ++id)
        G_Module[kLink][id].B_ColorKey[0][0] = static_cast<BYTE>(0x31 + id);
    const auto start = std::chrono::steady_clock::now();
    Command(w, kSetOutputMode);
    // The kind 17 makes the library give the group 5 s to take the mode (kind 0: 0.1 s).
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(5000));
    const int code = G_OutputModeCode[k1280x1024];
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_SetMode(0, static_cast<unsigned char>(code), 0); }), 1);
    EXPECT_EQ(SetModes(0, 0), 0);
    EXPECT_EQ(SetModes(1, 0), 1);
    EXPECT_EQ(SetModes(2, 0), 0);
    // The older family's output initialisation sends its mode once more.
    EXPECT_EQ(SetModes(3, 0), 2);
    // Each member's output 0 was initialised: its colour key went out once.
    for (int id = 0; id < 4; ++id)
        EXPECT_EQ(Count([&](CZOL_Net& t) {
                      t.ZOL_SetColorKEY(id, reinterpret_cast<const char*>(G_Module[kLink][id].B_ColorKey[0]),
                                        0);
                  }),
                  1)
            << id;
    EXPECT_EQ(w.m_bGroupLayoutBusy, 0);
}

// Group index 99 is number 100, which the two digits of the mode text cannot hold: no broadcast,
// every member takes the mode by itself.
TEST_F(GroupOutputMode, TheHundredthGroupIsSetMemberByMember) {
    G_UseBroadcastLoadFile = 2;
    G_IsSystem_agi = 1;
    W_ControlWnd& w = MakeGroup({{0, 0, 17}, {1, 0, 13}}, 2, 99);
    Command(w, kSetOutputMode);
    const int code = G_OutputModeCode[k1280x1024];
    for (const int g : {-1, 98})
        EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_SetMode(g, static_cast<unsigned char>(code), 0); }), 0) << g;
    EXPECT_EQ(SetModes(0, 0), 1);
    EXPECT_EQ(SetModes(1, 0), 1);
    EXPECT_EQ(w.m_bGroupLayoutBusy, 0);
}

TEST_F(GroupOutputMode, BroadcastLoadFile0SetsEveryMemberWithItsSubID) {
    G_UseBroadcastLoadFile = 0;
    G_IsSystem_agi = 1;
    W_ControlWnd& w = MakeGroup({{0, 0, 17}, {1, 1, 17}, {2, 0, 13}}, 3);
    G_ModuleOutputPosition[kLink][2] = 1; // its images are closed around the change
    BYTE(&key)[6] = G_Module[kLink][1].B_ColorKey[1];
    key[0] = 0x21;
    Command(w, kSetOutputMode);
    EXPECT_TRUE(ReceivedInOrder(FramesOf([](CZOL_Net& t) {
        t.PLOX_OpenCloseAllImage(2, 0);
        t.ZOL_Setmode(2, G_OutputModeCode[k1280x1024], 0);
        t.PLOX_OpenCloseAllImage(2, 1);
    })));
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(2, 1); }));
    EXPECT_EQ(SetModes(0, 0), 1);
    EXPECT_EQ(SetModes(1, 1), 1);
    EXPECT_EQ(SetModes(2, 0), 1);
    EXPECT_EQ(Count([&](CZOL_Net& t) {
                  t.RUV_SetMode(0, static_cast<unsigned char>(G_OutputModeCode[k1280x1024]), 0);
              }),
              0);
    // Output 1 of module 1 was initialised with its own colour key.
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.ZOL_SetColorKEY(1, reinterpret_cast<const char*>(key), 0); }), 1);
}

TEST_F(GroupOutputMode, EachMemberIsSetOnItsOwnLink) {
    G_UseBroadcastLoadFile = 0;
    G_IsSystem_agi = 1;
    zolemu::Emulator second;
    zolemu::ModuleModel secondModel{second};
    ASSERT_TRUE(second.Start());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[2], second, 3000));
    tmodule& far = G_Module[2][4];
    far.I_Style = 13;
    far.B_SubIdCount = 1;
    far.B_SubIdMask = 1;
    far.B_ImageCount[0] = 1;
    far.B_OutputSize[0] = {1920, 1080};
    G_ZOLNet[2].m_Style[4] = twin.m_Style[4] = 13;
    W_ControlWnd& w = MakeGroup({{0, 0, 17}}, 3);
    G_GroupMember[0][1] = G_GroupMember[0][0];
    G_GroupMember[0][1].linkIndex = 1; // link 2
    G_GroupMember[0][1].id = 4;
    G_GroupMember[0][1].type = 13;
    G_GroupHeader.memberCount[0] = 2;
    // The group selected: the dialog writes the member's record on its own link.
    G_CurGroup.singleGroup = 1;
    far.B_OutputMode[0] = k1920x1080;
    Command(w, kSetOutputMode);
    const int code = G_OutputModeCode[k1280x1024];
    const Frames atSecond = Settled(second);
    const Frames farMode = FramesOf([&](CZOL_Net& t) { t.ZOL_Setmode(4, code, 0); });
    EXPECT_EQ(std::count(atSecond.begin(), atSecond.end(), farMode.front()), 1);
    EXPECT_EQ(SetModes(4, 0), 0); // nothing for it on link 1
    EXPECT_EQ(SetModes(0, 0), 1);
    const Frames farKey = FramesOf(
        [&](CZOL_Net& t) { t.ZOL_SetColorKEY(4, reinterpret_cast<const char*>(far.B_ColorKey[0]), 0); });
    EXPECT_EQ(std::count(atSecond.begin(), atSecond.end(), farKey.front()), 1);
    DisconnectDataLink(G_ZOLNet[2]);
    G_ZOLNet[2].m_Style[4] = 0;
    second.Stop();
}

TEST_F(GroupOutputMode, PerModulePathOfBoardClass1SetsEveryFoundModule) {
    G_UseBroadcastLoadFile = 0;
    G_IsSystem_agi = 0;
    W_ControlWnd& w = MakeGroup({{0, 0, 13}, {1, 0, 13}}, 1);
    G_Module[kLink][1].B_SlaveSeries[1] = 0;
    Aspect169(kLink, 0);
    Aspect169(kLink, 1);
    MarkWindowRects();
    Command(w, kSetOutputMode);
    EXPECT_EQ(SetModes(0, 0), 1);
    EXPECT_EQ(SetModes(1, 0), 1);
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    EXPECT_TRUE(RelaidOut(kLink, 1, 0));
    EXPECT_TRUE(PanelRefreshed());
}

// Brennic modules: RUV_ANY 39, then a wait for the module's own sub-type on the test clock.

class Brennic : public OutputModeWire {
  protected:
    W_ControlWnd& MakeBrennic(int probesBefore, uint8_t early) {
        G_ProductMode = 3;
        tmodule& m = Module(0, 17, 1);
        m.B_SubType = 121;
        zolemu::ModuleSetup setup;
        setup.style = 17;
        setup.boardState = 121;
        setup.probesBeforeState = probesBefore;
        setup.earlyBoardState = early;
        W_ControlWnd& w = MakeQuiet();
        model.SetModule(0, setup);
        return w;
    }
    void TearDown() override {
        G_ProductMode = 0;
        OutputModeWire::TearDown();
    }
    static std::string ModeName() {
        std::string name;
        GetOutputModeName(&name);
        return name;
    }
};

TEST_F(Brennic, SendsTheTimingAndWaitsForItsSubType) {
    W_ControlWnd& w = MakeBrennic(2, 5);
    // Genlock on a 1080-line sync, a delay line inside its range (0-1124); the module offers 1080p 25Hz
    // (record value 19) among others.
    AnswerBrennicSetOutputMode(0, 0x0345, true, 14, {14, 19, 22}, k1920x1080);
    FakeClock fake;
    Command(w, kSetOutputMode);
    unsigned char info[4] = {1, 0x45, 0x03, BYTE(k1920x1080)};
    EXPECT_TRUE(ReceivedInOrder(FramesOf([&](CZOL_Net& t) { t.RUV_ANY(0, 39, info, 0); })));
    EXPECT_EQ(model.BoardStateQueries(0), 3);
    EXPECT_EQ(fake.Sleeps(), (std::vector<DWORD>{500, 500, 1000}));
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_Setmode(0, G_OutputModeCode[k1920x1080], 0); }), 0);
    EXPECT_EQ(w.GetWindowText(), G_TitlePrefix + ModeName() + " ");
}

TEST_F(Brennic, LeavesTheWaitAfter80Rounds) {
    W_ControlWnd& w = MakeBrennic(1000, 5);
    AnswerBrennicSetOutputMode(0, 0x1234, true, 14, {kJVC, 14}, kJVC);
    FakeClock fake;
    Command(w, kSetOutputMode);
    EXPECT_EQ(model.BoardStateQueries(0), 80);
    EXPECT_EQ(fake.TotalSleep(), 80u * 500u);
    EXPECT_EQ(w.GetWindowText(), G_TitlePrefix + ModeName()); // mode code 16: no blank
}

// A module switched off behind its board (a serial line to the same board): 80 queries of 1500 ms, none
// of them answered, so no pause between them.
TEST_F(Brennic, ASilentModuleIsAskedEightyTimesForFifteenHundredMilliseconds) {
    W_ControlWnd& w = MakeBrennic(0, 0);
    zolemu::ModuleSetup off;
    off.style = 17;
    off.silentBoardState = true;
    model.SetModule(0, off);
    AnswerBrennicSetOutputMode(0, 0x1234, true, 14, {kJVC, 14}, kJVC);
    SerialDetour detour(G_ZOLNet[kLink], emu, kCom);
    ASSERT_TRUE(detour.Ok());
    FakeClock fake;
    ProbeWaits waits(G_ZOLNet[kLink], fake);
    Command(w, kSetOutputMode);
    EXPECT_TRUE(waits.Rounds().empty());
    EXPECT_EQ(waits.Unpaused(), 80 * 1500);
    EXPECT_EQ(QueriesReached([&] { return model.BoardStateQueries(0); }, 160), 160)
        << "each query asked again once";
}

TEST_F(Brennic, GenlockOffGoesOnWithTheOrdinarySetMode) {
    W_ControlWnd& w = MakeBrennic(0, 0);
    // Without genlock the record's value 1 has no entry: OK keeps it.
    G_Module[kLink][0].B_OutputMode[0] = k1280x1024;
    AnswerBrennicSetOutputMode(0, 0x1234, false, 25, {}, -1);
    Command(w, kSetOutputMode);
    EXPECT_EQ(model.BoardStateQueries(0), 0);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.ZOL_Setmode(0, G_OutputModeCode[k1280x1024], 0); }), 1);
}

// The title's baud part; a mode code of 16 never gets it.
TEST_F(OutputModeWire, TitleHasTheBaudPartUnlessTheModeCodeIs16) {
    G_CommMode = 0;
    G_LinkBaudIndex[kLink] = 0;
    tmodule& m = Module(0, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    m.B_OutputMode[0] = k1920x1080;
    w.ApplyOutputMode(kLink, 0, 0, 0, 0, 0);
    EXPECT_EQ(w.GetWindowText(), G_TitlePrefix + "1920x1080 (1080p)(60Hz)  - Baud: " +
                                     BaudRateNameOfCode(G_LinkBaudIndex[kLink]));
    m.B_OutputMode[0] = kJVC;
    w.ApplyOutputMode(kLink, 0, 0, 0, 0, 0);
    EXPECT_EQ(w.GetWindowText(), G_TitlePrefix + "JVC 1400x1050 (60Hz)");
    G_CommMode = 1;
}

// Video standard: output 0 of the current module only.
class VideoStandard : public OutputModeWire {};

TEST_F(VideoStandard, PALOnPALReinitialisesAllTheSameAndKeepsTheOtherOutputs) {
    tmodule& m = Module(0, 18, 2, 2);
    m.B_VideoStandard[0] = 1;
    m.B_VideoStandard[1] = 0;
    m.B_Image[0][0].I_AspectMode = 0x80;
    W_ControlWnd& w = MakeQuiet();
    Command(w, kPAL);
    EXPECT_EQ(m.B_VideoStandard[0], 1);
    EXPECT_EQ(m.B_VideoStandard[1], 0);
    EXPECT_EQ(m.B_Image[0][0].I_AspectMode, 0);
    // Output 0 was initialised in full: its mode and colour key sent.
    const auto keys = [&] {
        return Count(
            [&](CZOL_Net& t) { t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0); });
    };
    EXPECT_EQ(keys(), 1);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.ZOL_Setmode(0, G_OutputModeCode[m.B_OutputMode[0]], 0); }), 1);
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }));
    Command(w, kNTSC);
    EXPECT_EQ(m.B_VideoStandard[0], 0);
    EXPECT_EQ(keys(), 2);
}

TEST_F(VideoStandard, InGroupModeOnlyTheCurrentModuleChanges) {
    Module(0, 17, 1);
    Module(1, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    G_LinkInUse[kLink] = 1;
    Command(w, kPAL);
    ASSERT_FALSE(Settled(emu).empty());
    for (const auto& f : emu.Frames())
        EXPECT_EQ(f.id, 0);
    EXPECT_EQ(G_Module[kLink][1].B_VideoStandard[0], 0);
}

TEST_F(VideoStandard, Family13InTheSplitLayoutOpensAllImagesAtTheEnd) {
    tmodule& m = Module(0, 13, 2);
    m.I_IsSplitScreenLayout() = 1;
    W_ControlWnd& w = MakeQuiet();
    Command(w, kPAL);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }), 1);
    EXPECT_TRUE(PanelRefreshed());
    // Set Output Mode leaves the command out for families 13 and 14.
    emu.ClearRecords();
    AnswerSetOutputMode(m.B_OutputMode[0]);
    Command(w, kSetOutputMode);
    EXPECT_EQ(Count([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }), 0);
}

TEST_F(VideoStandard, FullScreenInGroupModeSkipsThePanelRefreshButStillOpensAllImages) {
    tmodule& m = Module(0, 18, 2);
    W_ControlWnd& w = MakeQuiet();
    m.B_FullScreen[0] = 1;
    G_LinkInUse[kLink] = 1;
    Command(w, kNTSC);
    EXPECT_FALSE(PanelRefreshed());
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }));
}

} // namespace
} // namespace controlwnd_test::output_mode_group_wire_tests
