// The factory test's timer tests, module checks and multi-call commands against an emulated module, on
// the layer's fake clock, and the trace-file line extractor.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "korvane_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "optionpanel/trace_lines.h"
#include "platform/clock.h"
#include "platform/timer_state.h"

namespace korvane_loops_tests {

namespace {

using namespace korvane_fixture;

constexpr UINT_PTR kTestCommand = 2721, kAD9888 = 2722, kCommunication = 2724, kModeTest = 2725;

class KorvaneLoops : public KorvaneTest {
  protected:
    void Tick(UINT_PTR timer) { D().SendMessage(WM_TIMER, timer, 0); }
    UINT Period(UINT_PTR timer) { return TimerElapse(D(), timer); }
    // The data of the valid frames to module `id` whose data begins with `sub`.
    std::vector<Bytes> To(int id, uint8_t sub) {
        std::vector<Bytes> out;
        for (const auto& f : emu.Frames())
            if (f.valid && !f.rawData && f.id == id && !f.data.empty() && f.data[0] == sub)
                out.push_back(f.data);
        return out;
    }
    bool ReceivedHolds(const Bytes& bytes) {
        const Bytes all = emu.Received();
        return std::search(all.begin(), all.end(), bytes.begin(), bytes.end()) != all.end();
    }
};

// Start arms 2721 at 1 ms and shows "0"; each tick traces its count and re-arms at 10 ms; "End" lets
// the next tick end the loop with the count kept; a second Start counts from 0 again.
TEST_F(KorvaneLoops, TestCommandLoop) {
    optionpanel_test::Traces traces;
    guikit::Click(&D(), 2203);
    EXPECT_EQ(D().GetDlgItemText(1674), "0");
    EXPECT_EQ(Period(kTestCommand), 1u);
    Tick(kTestCommand);
    Tick(kTestCommand);
    EXPECT_EQ(Period(kTestCommand), 10u);
    EXPECT_TRUE(guikit::WaitFor(
        [&] { return traces.Count("------------------------------------------- cun 2") == 1; }));
    guikit::Click(&D(), 2204);
    Tick(kTestCommand);
    EXPECT_EQ(Period(kTestCommand), 0u);
    EXPECT_EQ(D().m_nTestCommandCount, 2);
    guikit::Click(&D(), 2203);
    EXPECT_EQ(D().m_nTestCommandCount, 0);
    Tick(kTestCommand);
    EXPECT_EQ(D().m_nTestCommandCount, 1);
}

// Per member: chip 2 then chip 5 read at 0x10, 300 ms after each; the two lines traced; a member whose
// AD9888 block is wrong is said; the next pass 500 ms later; no members arm the next pass at once.
TEST_F(KorvaneLoops, AD9888CheckPerGroupMember) {
    FakeClock clock;
    Bytes good(255, 0);
    good[0] = 0x78;
    good[1] = 0x20;
    Bytes bad = good;
    bad[200] = 1;
    model.SetMemory(1, 2, 0, 0x10, {0xA1, 0xA2, 0xA3, 0xA4, 0xA5, 0xA6, 0xA7, 0xA8});
    model.SetMemory(1, 5, 0, 0x10, good);
    model.SetMemory(3, 5, 0, 0x10, bad);
    ResetGroupTable();
    for (int id : {1, 3})
        AppendGroupMember(0, BYTE(id), 0, kLink);
    G_Module[kLink][kID].B_GroupIndex[0] = 1; // a group without members
    optionpanel_test::Traces traces;
    guikit::Click(&D(), 1783);
    EXPECT_EQ(D().GetDlgItemText(1783), "Stop Cek AD9888");
    EXPECT_EQ(Period(kAD9888), 500u);
    Tick(kAD9888);
    EXPECT_TRUE(emu.Frames().empty());
    EXPECT_EQ(Period(kAD9888), 500u);

    G_Module[kLink][kID].B_GroupIndex[0] = 0;
    emu.ClearRecords();
    Tick(kAD9888);
    std::vector<std::pair<int, int>> reads; // (ID, chip)
    for (const auto& f : emu.Frames())
        if (f.valid && f.data.size() >= 3 && f.data[0] == 0x83 && f.data[1] == 'R')
            reads.emplace_back(f.id, f.data[2]);
    EXPECT_EQ(reads, (std::vector<std::pair<int, int>>{{1, 2}, {1, 5}, {3, 2}, {3, 5}}));
    EXPECT_EQ(clock.Sleeps(), (std::vector<DWORD>{300, 300, 300, 300}));
    EXPECT_TRUE(guikit::WaitFor([&] {
        return traces.Count("ID 01  A1  A2  A3  A4  A5  A6  A7  A8 ") == 1 &&
               traces.Count("ID 01  78  20  00  00  00  00  00  00 ") == 1 &&
               traces.Count("-------------------------------------------------------AD9888 Error") == 1;
    }));
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "AD9888 Error");
    EXPECT_EQ(Period(kAD9888), 500u);
    guikit::Click(&D(), 1783);
    EXPECT_EQ(D().GetDlgItemText(1783), "Start Cek AD9888");
    Tick(kAD9888);
    EXPECT_EQ(Period(kAD9888), 0u);
}

// A group of ZOL-8000s behind two boards, ID 1 on each: the page-5 broadcast writes each member on
// its own board, and one AD9888 pass reads each there.
class KorvaneTwoBoards : public KorvaneLoops {
  protected:
    static constexpr int kOtherLink = 2;
    void SetUp() override {
        KorvaneLoops::SetUp();
        ASSERT_TRUE(other.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kOtherLink], other, 3000));
        G_ZOLNet[kOtherLink].m_Style[1] = 17;
        G_ZOLNet[kOtherLink].m_BIOSver[1] = 0x20090812;
        G_Module[kOtherLink][1].I_Style = 17;
        Module(1, 17);
        Module(kID, 17);
        ResetGroupTable();
        AppendGroupMember(0, 1, 0, kLink);
        AppendGroupMember(0, 1, 0, kOtherLink);
        G_CurGroup.current = 0;
        G_Module[kLink][kID].B_GroupIndex[0] = 0;
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[kOtherLink]);
        other.Stop();
        G_Module[kOtherLink][1].I_Style = 255;
        KorvaneLoops::TearDown();
    }
    // (module ID, chip) of the parameter reads a board received.
    static std::vector<std::pair<int, int>> Reads(zolemu::Emulator& board) {
        std::vector<std::pair<int, int>> reads;
        for (const auto& f : board.Frames())
            if (f.valid && f.data.size() >= 3 && f.data[0] == 0x83 && f.data[1] == 'R')
                reads.emplace_back(f.id, f.data[2]);
        return reads;
    }
    zolemu::Emulator other;
    zolemu::ModuleModel otherModel{other};
    zolemu::FlashStore otherStore{other, otherModel};
};

TEST_F(KorvaneTwoBoards, GroupChecksReachEachMemberOnItsOwnBoard) {
    guikit::Click(&D(), kBroadcast);
    Row(0, "40", "01");
    emu.ClearRecords();
    other.ClearRecords();
    guikit::Click(&D(), 1489);
    const ChipWrite expected{1, "RUV_8000_Parameter", 5, 0, 0x40, {0x01}};
    EXPECT_TRUE(emu.WaitFrames(1, 2000));
    EXPECT_TRUE(other.WaitFrames(1, 2000));
    EXPECT_EQ(zolemu::ChipWrites(emu.Frames()), std::vector<ChipWrite>{expected});
    EXPECT_EQ(zolemu::ChipWrites(other.Frames()), std::vector<ChipWrite>{expected});

    FakeClock clock;
    emu.ClearRecords();
    other.ClearRecords();
    guikit::Click(&D(), 1783);
    Tick(kAD9888);
    const std::vector<std::pair<int, int>> each{{1, 2}, {1, 5}};
    EXPECT_EQ(Reads(emu), each);
    EXPECT_EQ(Reads(other), each);
    guikit::Click(&D(), 1783);
}

// "Timing _id" on a group of RUV-8004s (family 15, firmware after 2005-11-30) behind the two boards:
// each member's timing byte set and sent to it on its own board.
TEST_F(KorvaneTwoBoards, TimingIdReachesEachMemberOnItsOwnBoard) {
    for (const int link : {kLink, kOtherLink}) {
        G_ZOLNet[link].m_Style[1] = 15;
        G_ZOLNet[link].m_BIOSver[1] = 0x20090812;
        G_Module[link][1].I_Style = 15;
        G_Module[link][1].B_OutputTiming[0] = 0x1F;
    }
    emu.ClearRecords();
    other.ClearRecords();
    guikit::Click(&D(), 1727);
    EXPECT_EQ(G_Module[kLink][1].B_OutputTiming[0], 0x08);
    EXPECT_EQ(G_Module[kOtherLink][1].B_OutputTiming[0], 0x08);
    const auto timing = [](zolemu::Emulator& board) {
        std::vector<Bytes> out;
        for (const auto& f : board.Frames())
            if (f.valid && f.id == 1 && !f.data.empty() && f.data[0] == 0x82) out.push_back(f.data);
        return out;
    };
    EXPECT_TRUE(emu.WaitFrames(1, 2000));
    EXPECT_TRUE(other.WaitFrames(1, 2000));
    EXPECT_EQ(timing(emu), (std::vector<Bytes>{{0x82, 1, 0x08}}));
    EXPECT_EQ(timing(other), (std::vector<Bytes>{{0x82, 1, 0x08}}));
}

// The two tests share one running flag: "Start Test Communication" while the mode test runs ends the
// mode test at its next tick.
TEST_F(KorvaneLoops, CommunicationAndModeTestShareTheRunningFlag) {
    guikit::Click(&D(), 2081);
    EXPECT_EQ(D().GetDlgItemText(2081), "Stop ");
    EXPECT_EQ(Period(kModeTest), 1000u);
    guikit::Click(&D(), 1887);
    EXPECT_EQ(D().m_bTestRun, 0);
    EXPECT_EQ(D().GetDlgItemText(1887), "Start Test Communication");
    Tick(kModeTest);
    EXPECT_EQ(Period(kModeTest), 0u);
    EXPECT_EQ(D().m_nModeStep, 0);
    guikit::Click(&D(), 1887);
    EXPECT_EQ(Period(kCommunication), 10u);
    EXPECT_EQ(D().GetDlgItemText(1887), "Stop Test Communication");
    Tick(kCommunication);
    EXPECT_EQ(Period(kCommunication), 10u);
    guikit::Click(&D(), 1887);
    Tick(kCommunication);
    EXPECT_EQ(Period(kCommunication), 0u);
}

// A mode-test tick: every member's mode from the step table (wrapping after 33; from step 24 the
// family-15 members keep theirs), its images' labels, the 10 s wait, the window report traced; a
// report the module refuses is said and the test goes on.
TEST_F(KorvaneLoops, ModeTestStep) {
    FakeClock clock;
    Module(4, 15);
    Module(3, 19);
    ResetGroupTable();
    for (int id : {kID, 4, 3})
        AppendGroupMember(0, BYTE(id), 0, kLink);
    G_GroupHeader.groupCount = 1;
    for (int id : {kID, 4, 3}) {
        G_Module[kLink][id].B_OutputMode[0] = 0;
        G_Module[kLink][id].B_ImageCount[0] = 2;
        for (int i = 0; i < 2; ++i) {
            G_Module[kLink][id].B_Image[0][i].I_LabelSize = 0x40;
            std::memset(G_Module[kLink][id].B_Image[0][i].I_LabelText, 'x', 128);
        }
    }
    Bytes report(368, 0);
    std::memcpy(report.data(), "Input 1", 7);
    std::memcpy(report.data() + 46, "Input 2", 7);
    model.SetMemory(kID, 0x80, 255, 0, report);
    optionpanel_test::Traces traces;
    guikit::Click(&D(), 2081);
    D().m_nModeStep = 34 + 24;
    Tick(kModeTest);
    EXPECT_EQ(G_Module[kLink][kID].B_OutputMode[0], 40);
    EXPECT_EQ(G_Module[kLink][4].B_OutputMode[0], 0) << "family 15 keeps its mode from step 24";
    EXPECT_EQ(G_Module[kLink][3].B_OutputMode[0], 40);
    const timage& image = G_Module[kLink][kID].B_Image[0][1];
    EXPECT_EQ(image.I_LabelSize, 0x43);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(image.I_LabelText)), "800x600 (75Hz)");
    EXPECT_EQ(image.I_LabelText[40], 'x') << "the copy stays within 32 characters";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(G_Module[kLink][4].B_Image[0][0].I_LabelText)),
              G_ResolutionName[G_ModeNameIndex[0]]);
    EXPECT_EQ(G_Module[kLink][3].B_Image[0][0].I_LabelSize, 0x40) << "type 19 gets no label";
    EXPECT_EQ(clock.Sleeps(), (std::vector<DWORD>{10000}));
    EXPECT_TRUE(guikit::WaitFor([&] {
        return traces.Count("Window 1 Input 1\r\nWindow 2 Input 2\r\n") == 1 && traces.Count("59  ") == 1;
    }));
    EXPECT_EQ(Period(kModeTest), 1000u);
    model.RefuseRead(kID, 0x80, 0);
    Tick(kModeTest);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "Error");
    EXPECT_EQ(D().m_nModeStep, 60);
}

// The state block's bytes 0-3 and 4-11 as texts, caption "WARNING"; a module that does not answer
// shows nothing.
TEST_F(KorvaneLoops, CheckAllSignal) {
    Module(kID, 15);
    model.SetMemory(kID, 8, 255, 45, {0, 1, 2, 3, 2, 3, 4, 0, 0, 0, 0, 9});
    guikit::Click(&D(), 1688);
    ASSERT_EQ(Boxes(), (std::vector<std::string>{"WARNING: Process 1 Video: No Video AL NO AUDIO AH Normal\n"
                                                 "Process 2 Video: No Motion AL AUDIO HIGH AH Normal\n"
                                                 "Process 3 Video: Normal AL AUDIO LOW AH Normal\n"
                                                 "Process 4 Video: Normal AL Normal AH Normal\n"}));
    model.RefuseRead(kID, 8, 45);
    guikit::Click(&D(), 1688);
    EXPECT_EQ(Boxes().size(), 1u);
}

// One line per family-15 module of each online link, from the DS80C400 RAM structure's byte 61.
TEST_F(KorvaneLoops, CascadeInStatus) {
    Module(0, 0x8F);
    Module(4, 15);
    model.SetMemory(0, 8, 255, 61, {2});
    model.SetMemory(4, 8, 255, 61, {3});
    G_FoundCount[kLink] = 3;
    G_FoundID[kLink][0] = 0;
    G_FoundID[kLink][1] = kID;
    G_FoundID[kLink][2] = 4;
    const int scanned = G_LinkScanCount;
    G_LinkScanCount = 2;
    G_ZOLNet[kLink].m_IsOnline = 1;
    guikit::Click(&D(), 1933);
    G_LinkScanCount = scanned;
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"Result: ID 1 : DVI cascade \nID 5 : VGA cascade \n"}));
}

// IP-ASCII "zm" is an 11-byte frame; 130 characters are said and still sent in 139 bytes; 250 are
// said and not sent. HD Data Test sends its 44-byte frame; Get VCM its 18 bytes.
TEST_F(KorvaneLoops, TextFrames) {
    D().SetDlgItemText(1884, "zm");
    guikit::Click(&D(), 1883);
    ASSERT_TRUE(emu.WaitBytes(11, 2000));
    EXPECT_EQ(emu.Received(), (Bytes{0x55, 0xAA, 0xF8, 0x07, 0x04, 0xFB, 0x07, 0x7A, 0x6D, 0x00, 0x00}));
    EXPECT_TRUE(Boxes().empty());
    emu.ClearRecords();
    D().SetDlgItemText(1884, std::string(130, 'a'));
    guikit::Click(&D(), 1883);
    ASSERT_TRUE(emu.WaitBytes(139, 2000));
    EXPECT_EQ(emu.Received().size(), 139u);
    D().SetDlgItemText(1884, std::string(250, 'b'));
    guikit::Click(&D(), 1883);
    EXPECT_EQ(answers.Asked().size(), 2u);
    EXPECT_EQ(answers.Asked()[1].text, "Error");

    emu.ClearRecords();
    guikit::Click(&D(), 1540);
    ASSERT_TRUE(emu.WaitBytes(44, 2000));
    const Bytes hd = emu.Received();
    ASSERT_EQ(hd.size(), 44u);
    EXPECT_EQ(Bytes(hd.begin(), hd.begin() + 7), (Bytes{0x55, 0xAA, 0xF8, 0x07, 0x25, 0xDA, 0x0A}));
    EXPECT_EQ(Bytes(hd.begin() + 7, hd.begin() + 25),
              (Bytes{0x80, 0x30, 0x54, 0x65, 0x73, 0x73, 0x73, 0x73, 0x73, 0x73, 0x30, 0x31, 0x32, 0x73, 0x73,
                     0x73, 0x73, 0x73}));
    EXPECT_EQ(Bytes(hd.begin() + 25, hd.begin() + 43),
              (Bytes{0x81, 0x31, 0x54, 0x65, 0x73, 0x70, 0x70, 0x70, 0x70, 0x70, 0x30, 0x31, 0x32, 0x73, 0x73,
                     0x73, 0x73, 0x73}));
    EXPECT_EQ(hd.back(), 0);

    guikit::Click(&D(), 1746);
    Bytes vcm{0x81, 0x3F};
    for (char c : std::string("0123456789abcdef"))
        vcm.push_back(uint8_t(c));
    EXPECT_TRUE(emu.WaitBytes(44 + vcm.size(), 2000));
    EXPECT_TRUE(ReceivedHolds(vcm));
}

// Select Source on windows 0-3 by module kind, the sources kept; Timing_ff and Timing _id set and
// clear the timing bits; crop only for processes 0 to 3.
TEST_F(KorvaneLoops, ModuleCommands) {
    for (int type : {13, 18}) {
        Module(kID, type);
        emu.ClearRecords();
        guikit::Click(&D(), 1781); // Each
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(G_Module[kLink][kID].B_Image[0][w].I_Source, w) << type;
        guikit::Click(&D(), 1779); // 3
        for (int w = 0; w < 4; ++w)
            EXPECT_EQ(G_Module[kLink][kID].B_Image[0][w].I_Source, 2) << type;
        EXPECT_GE(emu.Frames().size(), 8u) << type;
    }
    Module(kID, 9);
    emu.ClearRecords();
    guikit::Click(&D(), 1777);
    EXPECT_TRUE(emu.Frames().empty()) << "families 8, 9 and 11";

    G_Module[kLink][kID].B_OutputTiming[0] = 0xFF;
    guikit::Click(&D(), 1726);
    EXPECT_EQ(G_Module[kLink][kID].B_OutputTiming[0], 0xE8);
    guikit::Click(&D(), 1726);
    EXPECT_EQ(G_Module[kLink][kID].B_OutputTiming[0], 0xE0);
    EXPECT_TRUE(emu.WaitFrames(2, 2000));
    EXPECT_EQ(To(15, 0x82), (std::vector<Bytes>{{0x82, 1, 0xE8}, {0x82, 1, 0xE0}}));

    Module(1, 15);
    Module(3, 16);
    Module(4, 15);
    G_ZOLNet[kLink].m_BIOSver[4] = 0x20051130;
    ResetGroupTable();
    for (int id : {1, 3, 4, kID})
        AppendGroupMember(0, BYTE(id), 0, kLink);
    G_Module[kLink][kID].B_GroupIndex[0] = 0;
    for (int id : {1, 3, 4})
        G_Module[kLink][id].B_OutputTiming[0] = 0x1F;
    emu.ClearRecords();
    guikit::Click(&D(), 1727); // on
    EXPECT_EQ(G_Module[kLink][1].B_OutputTiming[0], 0x08);
    EXPECT_EQ(G_Module[kLink][3].B_OutputTiming[0], 0x08);
    EXPECT_EQ(G_Module[kLink][4].B_OutputTiming[0], 0x1F) << "firmware not after 2005-11-30";
    EXPECT_EQ(To(1, 0x82).size() + To(3, 0x82).size(), 2u);
    EXPECT_TRUE(To(4, 0x82).empty());

    emu.ClearRecords();
    D().SetDlgItemText(1447, "5");
    guikit::Click(&D(), 1558);
    EXPECT_TRUE(emu.Frames().empty());
    D().SetDlgItemText(1447, "2");
    guikit::Click(&D(), 1558);
    EXPECT_FALSE(emu.Frames().empty());
}

struct SourceCase {
    const char* name;
    int type;
    bool ostrell; // PLOX_SelectSource in the extended group, else Tessel_SelectVideoSource per window
};

class SelectSource : public KorvaneLoops, public ::testing::WithParamInterface<SourceCase> {};

// Source 3 on windows 0-3 as the module received it: the Ostrell's extended command {0x0E, window,
// source}, the others' window-group frame {2, 0xC0 + source}.
TEST_P(SelectSource, SendsTheFamilysCommandPerWindow) {
    Module(kID, GetParam().type);
    guikit::Click(&D(), 1779);
    ASSERT_TRUE(emu.WaitFrames(4, 2000));
    std::vector<std::pair<int, Bytes>> got, want;
    for (const auto& f : emu.Frames())
        if (f.valid && !f.rawData && f.id == kID) got.emplace_back(f.group, f.data);
    for (uint8_t w = 0; w < 4; ++w)
        want.push_back(GetParam().ostrell ? std::pair<int, Bytes>{0xF, {0x0E, w, 2}}
                                          : std::pair<int, Bytes>{w, {2, 0xC2}});
    EXPECT_EQ(got, want);
}

const SourceCase kSourceCases[] = {
    {"Family13", 13, false}, {"Family15", 15, false}, {"ZOL8000", 17, false}, {"Ostrell", 18, true}};

INSTANTIATE_TEST_SUITE_P(Types, SelectSource, ::testing::ValuesIn(kSourceCases),
                         [](const ::testing::TestParamInfo<SourceCase>& p) {
                             return std::string(p.param.name);
                         });

// 24p "normal" on an output in full screen puts its full-screen image back in full screen; the two
// monitor buttons leave the module alone and ask nothing.
TEST_F(KorvaneLoops, Normal24pAndTheMonitorButtons) {
    G_Module[kLink][kID].B_FullScreen[0] = 1;
    G_Module[kLink][kID].B_FullScreenImage[0] = 2;
    G_COM[kLink].m_SendState = 1; // the serial link's 24p goes nowhere and waits for nothing
    guikit::Click(&D(), 1455);
    G_COM[kLink].m_SendState = 0;
    ASSERT_TRUE(emu.WaitFrames(1, 2000));
    ASSERT_EQ(emu.Frames().size(), 1u);
    EXPECT_EQ(emu.Frames()[0].id, kID);
    EXPECT_EQ(emu.Frames()[0].data, (Bytes{0x84, 2}));
    G_Module[kLink][kID].B_FullScreen[0] = 0;
    G_Module[kLink][kID].B_FullScreenImage[0] = kNoFullScreenImage;
    emu.ClearRecords();
    for (int button : {1723, 1724})
        guikit::Click(&D(), button);
    EXPECT_FALSE(emu.WaitFrames(1, 100));
    EXPECT_TRUE(answers.Asked().empty());
}

UserDialogAnswer Chosen(const std::string& path) {
    UserDialogAnswer a;
    a.path = path;
    return a;
}

// Adj 0 to default: brightness 128, contrast 64, saturation 64, hue 0 over image 0's height on the
// output less its label.
TEST_F(KorvaneLoops, AdjToDefault) {
    tmodule& m = G_Module[kLink][kID];
    m.B_OutputSize[0] = {1920, 1080};
    timage& image = m.B_Image[0][0];
    image.I_CropGoalLeftRate = 0.1;
    image.I_CropGoalTopRate = 0.2;
    image.I_CropGoalRightRate = 0.6;
    image.I_CropGoalBottomRate = 0.7;
    image.I_Flags = 1;
    image.I_LabelSize = 2;
    RECT rect{};
    ModuleRateToRect(kLink, kID, 0.1, 0.2, 0.6, 0.7, 1920, 1080, &rect);
    guikit::Click(&D(), 1487);
    EXPECT_EQ(G_ZOLNet[kLink].m_AdjC[kID][0], rect.bottom - rect.top - G_LabelFontHeight[2]);
    EXPECT_EQ(G_ZOLNet[kLink].m_AdjA[kID][0], 64);
    EXPECT_EQ(G_ZOLNet[kLink].m_AdjB[kID][0], 64);
    EXPECT_EQ(emu.Frames().size(), 1u);
}

struct ExtractCase {
    const char* name;
    std::string input;
    std::string output;
};

void PrintTo(const ExtractCase& c, std::ostream* os) {
    *os << c.name;
}

class TraceExtractor : public KorvaneTest, public ::testing::WithParamInterface<ExtractCase> {};

// The tagged pieces of the chosen file in "GoalBUG_Num.TXT" beside it; the second dialog's file is read
// and nothing is made of it.
TEST_P(TraceExtractor, CopiesTheTaggedPieces) {
    const std::string folder = root.path() + "/logs";
    std::filesystem::create_directories(folder);
    std::ofstream(folder + "/trace.TXT", std::ios::binary) << GetParam().input;
    std::ofstream(folder + "/cmd.h") << "x\n";
    answers.Push(Chosen(folder + "/trace.TXT"));
    answers.Push(Chosen(folder + "/cmd.h"));
    guikit::Click(&D(), 1932);
    std::ifstream in(folder + "/GoalBUG_Num.TXT", std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), GetParam().output);
    ASSERT_EQ(answers.Asked().size(), 2u);
}

const ExtractCase kExtractCases[] = {
    {"TagAndNumber", "12:00 OWnd 1425\n", "OWnd1425\r\n"},
    {"TwoTagsInTagOrder", "MWnd 7 then OWnd 9\n", "MWnd7 then OWnd 9\r\nOWnd9\r\n"},
    {"ATagTwiceGivesOneLine", "KWnd 1 KWnd 2\n", "KWnd1 KWnd 2\r\n"},
    {"ATagAtTheEndOfALine", "abc CWnd\nAWnd 3\n", "CWnd\r\nAWnd3\r\n"},
    {"AnEmptyLineEndsIt", "OWnd 1\n\nOWnd 2\n", "OWnd1\r\n"},
    {"UntaggedLinesGiveNothing", "12:00 nothing\nMWnd 5\n", "MWnd5\r\n"},
    // A line of exactly 255 characters: its "\n" is no empty line, the tagged lines after it count.
    {"ALineOf255CharactersEndsNothing", std::string(255, 'x') + "\nOWnd 4\nMWnd 6\n", "OWnd4\r\nMWnd6\r\n"},
    // A longer line is read to 255 characters; its rest is no line of its own.
    {"TheRestOfALongLineIsPassedOver", std::string(255, 'x') + "OWnd 8\nKWnd 2\n", "KWnd2\r\n"},
};

INSTANTIATE_TEST_SUITE_P(Lines, TraceExtractor, ::testing::ValuesIn(kExtractCases),
                         [](const ::testing::TestParamInfo<ExtractCase>& p) {
                             return std::string(p.param.name);
                         });

// The previous "GoalBUG_Num.TXT" chosen as the input: read before it is replaced, its lines stay.
TEST_F(KorvaneLoops, TraceExtractorTakesItsOwnOutputAsInput) {
    const std::string out = root.path() + "/GoalBUG_Num.TXT";
    std::ofstream(out, std::ios::binary) << "MWnd 1\r\nOWnd 2\r\n";
    answers.Push(Chosen(out));
    answers.Push(IDCANCEL);
    guikit::Click(&D(), 1932);
    std::ifstream in(out, std::ios::binary);
    std::stringstream got;
    got << in.rdbuf();
    EXPECT_EQ(got.str(), "MWnd1\r\r\nOWnd2\r\r\n") << "the \"\\r\" stays part of each line";
}

// Cancelling the first dialog shows no second one and writes nothing; an input that cannot be read is
// said.
TEST_F(KorvaneLoops, TraceExtractorDialogs) {
    answers.Push(IDCANCEL);
    guikit::Click(&D(), 1932);
    EXPECT_EQ(answers.Asked().size(), 1u);
    answers.Push(Chosen(root.path() + "/missing.TXT"));
    answers.Push(IDCANCEL);
    guikit::Click(&D(), 1932);
    ASSERT_EQ(answers.Asked().size(), 4u);
    EXPECT_EQ(answers.Asked()[2].text, "Open " + root.path() + "/missing.TXT error!!");
    EXPECT_TRUE(std::filesystem::exists(root.path() + "/GoalBUG_Num.TXT"));
}

} // namespace

} // namespace korvane_loops_tests
