// Settings > System Parameter > All Labels over the groups: the label bits by family, the type-17
// layer order, the label tag that keeps its bits, the TEQ sub-ID rule, an empty group, the label
// frames that reach the board and the selection put back afterwards.
#include "module_params_fixture.h"
#include "moduledb/helpers.h"
#include "startup/detection_state.h"

namespace controlwnd_test {
namespace {

// A meter window that counts its label switches.
class LabelCountingMeter : public HeaderOnlyMeter {
  public:
    // The conditional picks the counter itself, so a nonzero argument raises ons and zero raises
    // offs. Both stay apart so that a test can tell a missing switch from a repeated one.
    void EnableLabel(BOOL on) override { (on ? ons : offs) += 1; }
    int ons = 0, offs = 0;
};

// Puts modules into group 0 before the dialog command runs, then checks the recorded calls and the
// emulated board. Tests set up the modules, call Window(), and only then send 33083 (labels on) or
// 33084 (labels off).
class SystemLabels : public ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        // The group exists but has no members until Member() adds one; the empty-group test
        // depends on this.
        G_GroupHeader.groupCount = 1;
    }
    // Module id as member k of group 0 with sub-ID 0.
    tmodule& Member(int id, int type) {
        // The type goes to the link, to its twin and below to both emulated modules.
        // ExpectSameFrames has the twin send the expected frames, so both sides must start from
        // the same type.
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        m.B_GroupIndex[0] = 0;
        // A test that wants paired images overwrites these two entries, as the family 8 test does
        // with 1 and 3.
        m.B_WndSeries_Slave1[1] = m.B_WndSeries_Slave2[1] = 99;
        // The current count is the first free slot. It is raised only once the entry is filled, so
        // calling Member() twice fills slots 0 and 1.
        const int k = G_GroupHeader.memberCount[0];
        tgroupmember& e = G_GroupMember[0][k];
        // Group members hold the link counted from zero, while G_ZOLNet and the window tables are
        // indexed by kLink itself.
        e.linkIndex = kLink - 1;
        e.id = static_cast<BYTE>(id);
        e.sid = 0;
        e.type = static_cast<BYTE>(type);
        G_GroupHeader.memberCount[0] = static_cast<signed char>(k + 1);
        return m;
    }
    // The window table takes ownership of the meter. The returned pointer is only for reading the
    // counters and is valid as long as the slot keeps this meter.
    LabelCountingMeter* CountingMeter(int w, int windows) {
        auto meter = std::make_unique<LabelCountingMeter>();
        meter->m_PresetHeader[10] = static_cast<BYTE>(windows);
        LabelCountingMeter* p = meter.get();
        G_pTEQMeterWnd[kLink][0][0][w] = std::move(meter);
        return p;
    }
    // Compares whole call lists, so a second selection call fails too. A test that sends another
    // command and checks again must clear the recorded calls first.
    void ExpectSelectionRestored() {
        EXPECT_EQ(CallsStarting("SelectModuleID"), std::vector<std::string>{"SelectModuleID 1"});
        EXPECT_EQ(CallsStarting("SelectSubID"), std::vector<std::string>{"SelectSubID 0 1"});
        EXPECT_TRUE(PanelRefreshed());
        EXPECT_EQ(G_pControlWnd->m_IsGroupBusy, 0);
    }
};

TEST_F(SystemLabels, Family8OddImagesEndOffEvenOnesOnAndOffSendsTheLabelsThatWereOn) {
    tmodule& m = Member(0, 8);
    m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[1] = 3;
    m.B_Image[0][1].I_Flags = 0;
    m.B_Image[0][3].I_Flags = 0;
    m.B_Image[0][2].I_IsOpen = 0;
    Window();
    Command(33083);
    // Images 1 and 3 are the paired ones and end with the bit off. Image 2 is closed: it still
    // gets its label bit but is not marked dirty, which leaves only image 0 dirty.
    const int on[4] = {1, 0, 1, 0}, dirty[4] = {1, 0, 0, 0};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m.B_Image[0][k].I_Flags, on[k]) << k;
        EXPECT_EQ(m.B_Image[0][k].I_LabelDirty, dirty[k]) << k;
    }
    EXPECT_EQ(G_IsUseOSD, 1);
    EXPECT_EQ(CallsStarting("RefreshCanvasAndInputStatus"),
              std::vector<std::string>{"RefreshCanvasAndInputStatus 0"});
    // Placement is refreshed for all four images, including the closed one and the two that end
    // off.
    EXPECT_EQ(
        CallsStarting("RefreshLabelPlacement"),
        (std::vector<std::string>{"RefreshLabelPlacement 1 0 0 0 0", "RefreshLabelPlacement 1 0 0 1 0",
                                  "RefreshLabelPlacement 1 0 0 2 0", "RefreshLabelPlacement 1 0 0 3 0"}));
    EXPECT_EQ(CallsStarting("SendOSDText"),
              (std::vector<std::string>{"SendOSDText 1 0 1", "SendOSDText 1 0 3"}));
    EXPECT_TRUE(CallsStarting("BringToTop").empty());
    ExpectSelectionRestored();
    // Switching on goes through the recorded calls alone; no frame reaches the emulated board.
    EXPECT_TRUE(emu.Frames().empty());

    ContractCalls().clear();
    Command(33084);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_Flags, 0) << k;
    EXPECT_EQ(G_IsUseOSD, 0);
    // Only images 0 and 2 had their bit set by the previous command, so only they are sent. The
    // three position-dependent values follow the image: 10, 20, 30 for image 0 and 12, 22, 32 for
    // image 2.
    ExpectSameFrames([](CZOL_Net& t) {
        for (int k : {0, 2})
            t.PLOX_Set_OSD1(0, k, 0, 0, 10 + k, 20 + k, 30 + k, nullptr, nullptr, nullptr, nullptr, 1);
    });
    ExpectSelectionRestored();
}

TEST_F(SystemLabels, Type17TakesItsLayerOrderFromTheBottomAndKeepsIt) {
    tmodule& m = Member(0, 17);
    // Entry 0 is the top layer and four images are in use. Walking from entry 3 down to entry 0
    // gives 1, 3, 0, 2, the order expected of both commands below.
    const BYTE order[8] = {2, 0, 3, 1, 0, 0, 0, 0};
    std::memcpy(m.B_LayerOrder, order, sizeof order);
    for (int k = 0; k < 4; ++k)
        m.B_Image[0][k].I_Flags = 0;
    m.B_WndTop_ZOL4x[0] = 3;
    Window();
    Command(33083);
    EXPECT_EQ(
        CallsStarting("RefreshLabelPlacement"),
        (std::vector<std::string>{"RefreshLabelPlacement 1 0 0 1 0", "RefreshLabelPlacement 1 0 0 3 0",
                                  "RefreshLabelPlacement 1 0 0 0 0", "RefreshLabelPlacement 1 0 0 2 0"}));
    // The walk must not reorder the stored list, or the second command would send in another
    // order.
    EXPECT_EQ(0, std::memcmp(m.B_LayerOrder, order, sizeof order));
    // The raised image is 3, from B_WndTop_ZOL4x, and not 2, the first entry of the layer list.
    EXPECT_EQ(CallsStarting("BringToTop"), std::vector<std::string>{"BringToTop 1 0 0 3 0"});
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_Flags & 1, 1) << k;

    ContractCalls().clear();
    Command(33084);
    EXPECT_EQ(CallsStarting("SendLabelSettings"),
              (std::vector<std::string>{"SendLabelSettings 1 0 0 1", "SendLabelSettings 1 0 0 3",
                                        "SendLabelSettings 1 0 0 0", "SendLabelSettings 1 0 0 2"}));
}

// One module type and board code, with the flag word expected after labels go off.
struct TagCase {
    const char* name;
    int type;
    WORD boardCode;
    int flagsAfterOff;
};

class SystemLabelTag : public SystemLabels, public ::testing::WithParamInterface<TagCase> {};

TEST_P(SystemLabelTag, OffClearsTheLabelBit) {
    const TagCase& p = GetParam();
    tmodule& m = Member(0, p.type);
    m.B_BoardCode = p.boardCode;
    // 0x31 has the label bit and two others set. A result of 0x30 shows that only bit 0 was
    // cleared, and 0 that the whole word was. Board code 0x6731 clears the word for type 17 but
    // not for type 18.
    m.B_Image[0][0].I_Flags = 0x31;
    // Set beforehand so that the zero checked below must come from the command.
    m.B_Image[0][0].I_LabelDirty = 1;
    Window();
    Command(33084);
    EXPECT_EQ(m.B_Image[0][0].I_Flags, p.flagsAfterOff);
    EXPECT_EQ(m.B_Image[0][0].I_LabelDirty, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemLabelTag,
                         ::testing::Values(TagCase{"Type17Tag6730KeepsOtherBits", 17, 0x6730, 0x30},
                                           TagCase{"Type17OtherTagClearsTheWord", 17, 0x6731, 0},
                                           TagCase{"Family15KeepsOtherBits", 15, 0, 0x30},
                                           TagCase{"Type18KeepsOtherBits", 18, 0x6731, 0x30}),
                         [](const ::testing::TestParamInfo<TagCase>& c) {
                             return std::string(c.param.name);
                         });

TEST_F(SystemLabels, TEQMemberOnAnotherSubIDIsLeftAlone) {
    tmodule& m = Member(0, 19);
    Window();
    LabelCountingMeter* first = CountingMeter(0, 2);
    LabelCountingMeter* second = CountingMeter(1, 0);
    // The member was added with sub-ID 0, so a value of 1 here does not match and the command must
    // pass the module by.
    m.B_TEQInNSid[0] = 1;
    Command(33083);
    EXPECT_EQ(first->ons + second->ons, 0);
    EXPECT_TRUE(CallsStarting("RefreshLabelPlacement").empty());

    // Now the sub-IDs match. Both counters were still zero, so one switch per meter comes from
    // this command alone.
    m.B_TEQInNSid[0] = 0;
    Command(33083);
    EXPECT_EQ(first->ons, 1);
    EXPECT_EQ(second->ons, 1);
    Command(33084);
    EXPECT_EQ(first->offs, 1);
    EXPECT_EQ(second->offs, 1);
}

TEST_F(SystemLabels, AnEmptyGroupTouchesNoModule) {
    // Add() creates the module without a group entry, unlike Member(). The module is there to be
    // found, yet the command must not reach it through the group.
    tmodule& m = Add(0, 15);
    m.B_Image[0][0].I_Flags = 0;
    Window();
    Command(33083);
    EXPECT_TRUE(CallsStarting("RefreshCanvasAndInputStatus").empty());
    EXPECT_EQ(m.B_Image[0][0].I_Flags, 0);
    EXPECT_TRUE(emu.Frames().empty());
    ExpectSelectionRestored();
}

TEST_F(SystemLabels, ClockLabelsOfClockModules) {
    tmodule& newer = Member(0, 15);
    tmodule& older = Member(1, 15);
    // The two dates lie on either side of the gate. From 0x20060102 only bit 0 changes, 0x0A to
    // 0x0B and back; a day earlier the whole value is replaced, by 1 and then 0.
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20060102;
    G_ZOLNet[kLink].m_BIOSver[1] = twin.m_BIOSver[1] = 0x20060101;
    newer.B_Clock[0].ClockLabelFlags = 0x0A;
    older.B_Clock[0].ClockLabelFlags = 0x0A;
    Window();
    Command(33083);
    EXPECT_EQ(newer.B_Clock[0].ClockLabelFlags, 0x0B);
    EXPECT_EQ(older.B_Clock[0].ClockLabelFlags, 1);
    Command(33084);
    EXPECT_EQ(newer.B_Clock[0].ClockLabelFlags, 0x0A);
    EXPECT_EQ(older.B_Clock[0].ClockLabelFlags, 0);
}

TEST_F(SystemLabels, AFullScreenLayoutLabelsItsImageAtItsWindowRates) {
    tmodule& m = Member(0, 15);
    m.I_IsFullScreenLayout = 1;
    m.I_FullScreenLayoutImage = 2;
    for (int k = 0; k < 4; ++k)
        m.B_Image[0][k].I_Flags = 0;
    Window();
    Command(33083);
    const timage& im = m.B_Image[0][2];
    RECT r{};
    // The expected rectangle comes from the image's crop rates on a 1920 by 1080 area.
    ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &r);
    // The trailing space matters: the match is by prefix, and without it SendLabelSettings calls
    // would be picked up too.
    EXPECT_EQ(CallsStarting("SendLabel "),
              std::vector<std::string>{"SendLabel 1 0 0 2 " + std::to_string(r.left) + " " +
                                       std::to_string(r.top) + " " + std::to_string(r.right) + " " +
                                       std::to_string(r.bottom)});
    EXPECT_TRUE(CallsStarting("RefreshLabelPlacement").empty());
    EXPECT_TRUE(CallsStarting("SendOSDText").empty());
    // Only image 2 is sent, but the label bit is still set on all four.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_Flags & 1, 1) << k;
}

// The selected module's group shows behind its full screen: its windows follow their open state and
// the full-screen image is raised in its layer.
TEST_F(SystemLabels, BehindTheGroupTheMembersWindowsFollowTheirOpenState) {
    tmodule& m = Member(0, 15);
    m.B_Image[0][1].I_IsOpen = 0;
    Window();
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 3;
    G_GroupLayoutFullScreen[0] = 1;
    Command(33084);
    for (int k = 0; k < 4; ++k) {
        // ASSERT leaves the test here, since the next line dereferences the window.
        ASSERT_NE(G_pImageWnd[kLink][0][0][k], nullptr);
        EXPECT_EQ(G_pImageWnd[kLink][0][0][k]->IsWindowVisible() != FALSE, k != 1) << k;
    }
    // Image 3 comes from B_FullScreenImage, set above.
    EXPECT_EQ(CallsStarting("RaiseInLayerOrder"), std::vector<std::string>{"RaiseInLayerOrder 1 0 0 3 0"});
}

} // namespace
} // namespace controlwnd_test
