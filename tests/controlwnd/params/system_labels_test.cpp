// Settings > System Parameter > All Labels over the groups: the label bits by family, the type-17
// layer order, the label tag that keeps its bits, the TEQ sub-ID rule, an empty group, the label
// frames that reach the board and the selection put back afterwards.
#include <functional>

#include "module_params_fixture.h"
#include "moduledb/helpers.h"
#include "startup/detection_state.h"

namespace controlwnd_test::system_labels_tests {
namespace {

// A meter window that counts its label switches.
class LabelCountingMeter : public CountingMeter {
  public:
    void EnableLabel(BOOL on) override { (on ? ons : offs) += 1; }
    int ons = 0, offs = 0;
};

class SystemLabels : public ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        G_GroupHeader.groupCount = 1;
    }
    // Module id as member k of group 0 with sub-ID 0.
    tmodule& Member(int id, int type) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type);
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        m.B_GroupIndex[0] = 0;
        m.B_WndSeries_Slave1[1] = m.B_WndSeries_Slave2[1] = 99;
        const int k = G_GroupHeader.memberCount[0];
        tgroupmember& e = G_GroupMember[0][k];
        e.linkIndex = kLink - 1;
        e.id = static_cast<BYTE>(id);
        e.sid = 0;
        e.type = static_cast<BYTE>(type);
        G_GroupHeader.memberCount[0] = static_cast<signed char>(k + 1);
        return m;
    }
    LabelCountingMeter* CountingMeter(int w, int windows) {
        auto meter = std::make_unique<LabelCountingMeter>();
        meter->m_PresetHeader[10] = static_cast<BYTE>(windows);
        LabelCountingMeter* p = meter.get();
        G_pTEQMeterWnd[kLink][0][0][w] = std::move(meter);
        return p;
    }
    static RECT Pixels(const timage& im) {
        RECT r{};
        ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, 1920, 1080, &r);
        return r;
    }
    // The label frames of `expected` reach the board in that order, the only label frames among
    // whatever else the command sent.
    void ExpectLabelFramesInOrder(const std::function<void(CZOL_Net&)>& expected) {
        for (int id = 0; id < kModuleIDs; ++id) { // the label frame's form follows the firmware dates
            twin.m_BIOSver[id] = G_ZOLNet[kLink].m_BIOSver[id];
            twin.m_OSDBIOSver[id] = G_ZOLNet[kLink].m_OSDBIOSver[id];
            twin.m_MBDBIOSver[id] = G_ZOLNet[kLink].m_MBDBIOSver[id];
        }
        expected(twin);
        const auto labels = twinEmu.Frames();
        ASSERT_FALSE(labels.empty());
        ASSERT_FALSE(labels.front().data.empty());
        std::vector<std::vector<uint8_t>> found;
        for (const auto& f : emu.Frames())
            if (!f.data.empty() && f.data[0] == labels.front().data[0] && f.group == labels.front().group)
                found.push_back(f.raw);
        EXPECT_EQ(found, Raw(twinEmu));
    }
    void ExpectSelectionRestored() {
        EXPECT_EQ(G_V.G_nID, 0);
        EXPECT_EQ(G_V.G_nSID, 0);
        EXPECT_EQ(G_pControlWnd->m_pOption->GetCheckedRadioButton(1700, 1703), 1700);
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
    // Every open image is placed (odd images too, their label staying off); the closed one is not.
    const int on[4] = {1, 0, 1, 0}, dirty[4] = {1, 1, 0, 1};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(m.B_Image[0][k].I_Flags, on[k]) << k;
        EXPECT_EQ(m.B_Image[0][k].I_LabelDirty, dirty[k]) << k;
    }
    EXPECT_EQ(G_IsUseOSD, 1);
    // The group's signal sizes ask a family-8 member nothing. Only image 0 has its label on and open: its OSD
    // lines (none set) go at its window's corner; the pair tops 1 and 3 have no label, so their OSD text
    // sends nothing.
    const RECT r0 = Pixels(m.B_Image[0][0]);
    ExpectSameFrames(
        [&](CZOL_Net& t) { t.PLOX_Set_OSD1(0, 0, r0.left, r0.top, 0, 10, 20, "", "", "", "", 0); });
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 0);
    ExpectSelectionRestored();

    Command(33084);
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_Flags, 0) << k;
    EXPECT_EQ(G_IsUseOSD, 0);
    ExpectSameFrames([](CZOL_Net& t) {
        for (int k : {0, 2})
            t.PLOX_Set_OSD1(0, k, 0, 0, 0, 10 + k, 20 + k, nullptr, nullptr, nullptr, nullptr, 1);
    });
    ExpectSelectionRestored();
}

TEST_F(SystemLabels, Type17TakesItsLayerOrderFromTheBottomAndKeepsIt) {
    tmodule& m = Member(0, 17);
    const BYTE order[8] = {2, 0, 3, 1, 0, 0, 0, 0};
    for (int k = 0; k < 4; ++k)
        m.B_Image[0][k].I_Flags = 0;
    Window();
    // Set after the windows' creation, which brings up the stored top image.
    std::memcpy(m.B_LayerOrder, order, sizeof order);
    m.B_WndTop_ZOL4x[0] = 3;
    Command(33083);
    // The labels placed and sent from the bottom of the layer list: 1, 3, 0, 2.
    char none[33] = {}, colour[3] = {};
    ExpectLabelFramesInOrder([&](CZOL_Net& t) {
        for (int k : {1, 3, 0, 2})
            t.RUV_SetLabel_8000(0, k, none, 0, colour, colour, 0, static_cast<char>(10 + k), 0, 0, 1);
    });
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_LabelDirty, 1) << k;
    EXPECT_EQ(0, std::memcmp(m.B_LayerOrder, order, sizeof order));
    // The stored top image brought up without a device command: the windows in the kept layer order.
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 3);
    std::vector<int> canvas;
    for (CWnd* c : guikit::ZOrder(G_pControlWnd))
        for (int k = 0; k < 4; ++k)
            if (c == G_pImageWnd[kLink][0][0][k]) canvas.push_back(k);
    EXPECT_EQ(canvas, (std::vector<int>{2, 0, 3, 1}));
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_Flags & 1, 1) << k;

    emu.ClearRecords();
    twinEmu.ClearRecords();
    Command(33084);
    // The switched-off settings in the same order, the label word 0.
    ExpectLabelFramesInOrder([&](CZOL_Net& t) {
        for (int k : {1, 3, 0, 2})
            t.RUV_SetLabel_8000(0, k, none, 0, colour, colour, 0, static_cast<char>(10 + k), 0, 0, 0);
    });
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(m.B_Image[0][k].I_LabelDirty, 0) << k;
}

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
    m.B_Image[0][0].I_Flags = 0x31;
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
    m.B_TEQInNSid[0] = 1;
    Command(33083);
    EXPECT_EQ(first->ons + second->ons, 0);
    EXPECT_TRUE(emu.Frames().empty());

    m.B_TEQInNSid[0] = 0;
    Command(33083);
    EXPECT_EQ(first->ons, 1);
    EXPECT_EQ(second->ons, 1);
    Command(33084);
    EXPECT_EQ(first->offs, 1);
    EXPECT_EQ(second->offs, 1);
}

TEST_F(SystemLabels, AnEmptyGroupTouchesNoModule) {
    tmodule& m = Add(0, 15);
    m.B_Image[0][0].I_Flags = 0;
    Window();
    Command(33083);
    EXPECT_EQ(m.B_Image[0][0].I_Flags, 0);
    EXPECT_TRUE(emu.Frames().empty());
    ExpectSelectionRestored();
}

TEST_F(SystemLabels, ClockLabelsOfClockModules) {
    tmodule& newer = Member(0, 15);
    tmodule& older = Member(1, 15);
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
    m.I_IsFullScreenLayout() = 1;
    m.I_FullScreenLayoutImage = 2;
    for (int k = 0; k < 4; ++k)
        m.B_Image[0][k].I_Flags = 0;
    Window();
    Command(33083);
    // Only the layout's image sends its label; the others are not placed.
    char none[33] = {}, colour[3] = {};
    ExpectLabelFramesInOrder(
        [&](CZOL_Net& t) { t.RUV_SetLabel_8000(0, 2, none, 0, colour, colour, 0, 12, 0, 0, 1); });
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
        ASSERT_NE(G_pImageWnd[kLink][0][0][k], nullptr);
        EXPECT_EQ(G_pImageWnd[kLink][0][0][k]->IsWindowVisible() != FALSE, k != 1) << k;
    }
}

// A type-17 member: its full-screen image goes to the bottom of its layer list and the open windows
// are restacked over it.
TEST_F(SystemLabels, BehindTheGroupTheFullScreenImageGoesToTheBottomOfItsLayers) {
    tmodule& m = Member(0, 17);
    m.B_SubType = 2;
    const BYTE order[8] = {3, 2, 1, 0, 4, 5, 6, 7};
    std::memcpy(m.B_LayerOrder, order, sizeof order);
    m.B_Image[0][1].I_IsOpen = 0;
    Window();
    std::memcpy(m.B_LayerOrder, order, sizeof order);
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 3;
    G_GroupLayoutFullScreen[0] = 1;
    Command(33084);
    EXPECT_EQ(std::vector<BYTE>(m.B_LayerOrder, m.B_LayerOrder + 4), (std::vector<BYTE>{1, 0, 2, 3}));
    std::vector<int> canvas;
    for (CWnd* c : guikit::ZOrder(G_pControlWnd))
        for (int k : {0, 2, 3})
            if (c == G_pImageWnd[kLink][0][0][k]) canvas.push_back(k);
    EXPECT_EQ(canvas, (std::vector<int>{0, 2, 3}));
}

// In product mode 2 after BIOS 0x20140212 both commands read back the active area of the selected
// module's aspect-detecting images (chip 130) and take it as the window.
struct AspectCase {
    const char* name;
    UINT command;
    int productMode;
    DWORD bios;
    bool reads;
};

class SystemLabelAspect : public SystemLabels, public ::testing::WithParamInterface<AspectCase> {};

TEST_P(SystemLabelAspect, ReadsBackTheActiveAreaOfTheSelectedModule) {
    const AspectCase& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Member(0, 17);
    m.B_SubType = 0x40;
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = c.bios;
    Window();
    m.B_ParamBlock[0] = 0x01; // image 0 detects its aspect, image 1 does not
    for (int i = 0; i < 2; ++i) {
        m.B_Image[0][i].I_AspectMode = 0x20;
        m.B_Image[0][i].I_InputSize = {4000, 4000, 1, 1, 1.0};
    }
    // x 192, y 108, w 960, h 540 (big-endian words), aspect 16:9.
    model.SetMemory(0, 130, 0, 0, {0, 192, 0, 108, 0x03, 0xC0, 0x02, 0x1C, 16, 9});
    const double left = m.B_Image[0][0].I_CropGoalLeftRate;
    Command(c.command);
    int reads = 0;
    for (const auto& f : emu.Frames())
        reads += f.data.size() >= 3 && f.data[0] == 0x83 && f.data[2] == 130;
    EXPECT_EQ(reads, c.reads ? 1 : 0);
    const timage& im = m.B_Image[0][0];
    W_ImageWnd* wnd = G_pImageWnd[kLink][0][0][0];
    ASSERT_NE(wnd, nullptr);
    if (c.reads) {
        // The re-selection at the end raises and repaints the group view, which fits the automatic
        // aspect to the pixel grid: within a pixel of the area read back.
        EXPECT_NEAR(im.I_CropGoalLeftRate, 0.1, 0.002);
        EXPECT_NEAR(im.I_CropGoalTopRate, 0.1, 0.002);
        EXPECT_NEAR(im.I_CropGoalRightRate, 0.6, 0.002);
        EXPECT_NEAR(im.I_CropGoalBottomRate, 0.6, 0.002);
        EXPECT_EQ(wnd->m_DetectedAspectX, 16);
        EXPECT_EQ(wnd->m_DetectedAspectY, 9);
    } else {
        EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, left);
        EXPECT_EQ(wnd->m_DetectedAspectX, 0);
    }
    ExpectSelectionRestored();
}

INSTANTIATE_TEST_SUITE_P(Gates, SystemLabelAspect,
                         ::testing::Values(AspectCase{"OnAfterTheDate", 33083, 2, 0x20140213, true},
                                           AspectCase{"OffAfterTheDate", 33084, 2, 0x20140213, true},
                                           AspectCase{"OnAtTheDate", 33083, 2, 0x20140212, false},
                                           AspectCase{"OnInProductMode0", 33083, 0, 0x20140213, false}),
                         [](const ::testing::TestParamInfo<AspectCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace controlwnd_test::system_labels_tests
