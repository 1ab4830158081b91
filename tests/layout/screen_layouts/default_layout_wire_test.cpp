// Set Default Layout and the group initialisation on a real control window against an emulated board:
// the members out of full screen and crop from the last to the first, the overlays, the circular
// mode's cascade settings, the grid chosen, the TEQ meter rows; the paths of InitGroupModules.
#include "../group_grids/group_grids_fixture.h"
#include "audio/analog_meter_wnd.h"
#include "controlwnd/module_layout_wnd.h"
#include "layout/default_teq_layout.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "startup/startup_state.h"

namespace group_grids_test::default_layout_wire_tests {
namespace {

constexpr UINT kSetDefaultLayout = 33174;

class DefaultLayout : public GroupGrids {
  protected:
    void SetUp() override {
        GroupGrids::SetUp();
        savedBroadcast = G_UseBroadcastLoadFile;
    }
    void TearDown() override {
        for (int id = 0; id < kModuleIDs; ++id)
            for (auto& out : G_pTEQMeterWnd[kLink][id])
                for (auto& p : out)
                    p.reset();
        G_UseBroadcastLoadFile = savedBroadcast;
        G_IsSystem_agi = 0;
        G_MasterID[kLink] = 0;
        std::fill(std::begin(G_ModuleOutputPosition[kLink]), std::end(G_ModuleOutputPosition[kLink]), 0);
        for (int id = 0; id < kModuleIDs; ++id)
            G_ZOLNet[kLink].m_BoardClass[id] = twin.m_BoardClass[id] = 0;
        GroupGrids::TearDown();
    }
    // The window made with the link in group view of group 0.
    W_ControlWnd& GroupWindow(bool groupMode = true) {
        W_ControlWnd& w = Window();
        G_IsSystem_agi = groupMode ? 1 : 0;
        G_LinkInUse[kLink] = groupMode ? 1 : 0;
        G_CurGroup.current = 0;
        return w;
    }
    // Where the frames a call sends on the twin first came, in order, to the board; -1 never.
    int At(const std::function<void(CZOL_Net&)>& call) {
        const auto want = TwinFrames(call);
        const auto got = Settled(emu);
        for (size_t i = 0; !want.empty() && i + want.size() <= got.size(); ++i)
            if (std::equal(want.begin(), want.end(), got.begin() + static_cast<std::ptrdiff_t>(i)))
                return static_cast<int>(i);
        return -1;
    }
    int Times(const std::function<void(CZOL_Net&)>& call) {
        (void)Settled(emu);
        return Occurrences(TwinFrames(call));
    }
    int savedBroadcast = 1;
};

void TesselOff(CZOL_Net& t, int id) {
    t.Tessel_Set_FullScreen(id, 255, 0);
}

// The members leave full screen from the last to the first; their images end open, not full screen
// and not cropped; the overlay byte and the OSD close by type; the click lock is cleared.
TEST_F(DefaultLayout, MembersLastToFirstOutOfFullScreenAndCrop) {
    tmodule& a = Join(0, 17);
    tmodule& b = Join(1, 17);
    tmodule& c = Join(2, 13);
    W_ControlWnd& w = GroupWindow();
    a.B_FullScreen[0] = 1;
    a.B_FullScreenImage[0] = 2;
    a.B_Image[0][2].I_IsFullScreen = 1;
    a.B_Image[0][1].I_ToBack = 1;
    b.B_Image[0][3].I_IsCrop = 1;
    b.B_Image[0][3].I_CropSourceLeftRate = 0.25;
    b.B_Image[0][0].I_IsOpen = 0;
    a.B_OutputState[0] = 0x81;
    c.B_OutputState[0] = 0x81;
    a.I_ModuleOSDOn = 0;
    if (w.m_pModuleLayoutWnd) w.m_pModuleLayoutWnd->m_IsFullScreenLock = 1;
    Command(kSetDefaultLayout);

    const int offC = At([](CZOL_Net& t) { TesselOff(t, 2); });
    const int offB = At([](CZOL_Net& t) { TesselOff(t, 1); });
    const int offA = At([](CZOL_Net& t) { TesselOff(t, 0); });
    ASSERT_GE(offC, 0);
    EXPECT_LT(offC, offB);
    EXPECT_LT(offB, offA);
    for (const tmodule* m : {&a, &b, &c}) {
        EXPECT_EQ(m->B_FullScreen[0], 0);
        EXPECT_EQ(m->B_FullScreenImage[0], kNoFullScreenImage);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(m->B_Image[0][i].I_IsOpen, 1) << i;
            EXPECT_EQ(m->B_Image[0][i].I_IsFullScreen, 0) << i;
            EXPECT_EQ(m->B_Image[0][i].I_ToBack, 0) << i;
            EXPECT_EQ(m->B_Image[0][i].I_IsCrop & 1, 0) << i;
        }
    }
    EXPECT_DOUBLE_EQ(b.B_Image[0][3].I_CropSourceLeftRate, 0.0);
    EXPECT_DOUBLE_EQ(b.B_Image[0][3].I_CropSourceRightRate, 1.0);
    RECT whole;
    ModuleRateToRect(kLink, 1, 0, 0, 1.0, 1.0, b.B_OutputSize[0].width, b.B_OutputSize[0].height, &whole);
    EXPECT_EQ(Times([&](CZOL_Net& t) { t.ZOL_8000_Crop(1, 3, whole, 0); }), 1);
    // Types 17 and 18: overlay 2, the module's OSD on; the others keep bits 0x82 and set bit 1.
    EXPECT_EQ(a.B_OutputState[0], 2);
    EXPECT_EQ(a.I_ModuleOSDOn, 1);
    EXPECT_EQ(c.B_OutputState[0], 0x82);
    EXPECT_GE(At([](CZOL_Net& t) { t.RUV_CloseAllOSD(0, 1, 0); }), 0);
    EXPECT_GE(At([](CZOL_Net& t) { t.RUV_CloseAllOSD(1, 1, 0); }), 0);
    EXPECT_GT(At([](CZOL_Net& t) { t.Overlay(2, 0x82); }), offC);
    if (w.m_pModuleLayoutWnd) {
        EXPECT_EQ(w.m_pModuleLayoutWnd->m_IsFullScreenLock, 0);
    }
    EXPECT_EQ(w.m_IsDefaultLayout, 0);
    EXPECT_EQ(w.m_bDefaultLayoutBusy, 0);
    EXPECT_EQ(G_V.G_nID, 0) << "the module current at the start";
    EXPECT_TRUE(PanelRefreshed());
    EXPECT_FALSE(guikit::SaveScreenshot(G_pControlWnd, "set_default_layout_group").empty());
}

// A window group leaves full screen through "Full Screen (To Back)", a full-screen group through the
// toggle; the group's presentation flag is clear afterwards.
TEST_F(DefaultLayout, GroupFullScreenIsLeftByItsPresentation) {
    for (const bool windowGroup : {true, false}) {
        tmodule& a = Join(0, 17);
        Join(1, 17);
        GroupWindow();
        a.B_FullScreen[0] = 1;
        a.B_FullScreenImage[0] = 1;
        a.B_Image[0][1].I_IsFullScreen = 1;
        (windowGroup ? G_GroupLayoutFullScreen : G_GroupFullScreen)[0] = 1;
        Command(kSetDefaultLayout);
        EXPECT_EQ(a.B_FullScreen[0], 0) << windowGroup;
        EXPECT_EQ(a.B_Image[0][1].I_IsFullScreen, 0) << windowGroup;
        EXPECT_EQ(G_GroupFullScreen[0], 0) << windowGroup;
        EXPECT_EQ(G_GroupLayoutFullScreen[0], 0) << windowGroup << ": type 17 clears the window group";
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        ResetGroupTable();
        ResetGroupLayoutState();
        ClearModuleTable();
        MarkAllModulesEmpty();
        G_FoundCount[kLink] = 0;
    }
}

// A circular group ends its mode; the cascade setting 3 goes to family 15, to type 17 from
// 2007-10-01 on and to type 18.
TEST_F(DefaultLayout, CircularGroupSendsTheCascadeSetting) {
    Join(0, 15);
    Join(1, 17);
    Join(2, 17);
    Join(3, 18, 1920, 1080, 0x80);
    G_ZOLNet[kLink].m_BIOSver[1] = twin.m_BIOSver[1] = 0x20071001;
    G_ZOLNet[kLink].m_BIOSver[2] = twin.m_BIOSver[2] = 0x20070930;
    GroupWindow();
    G_GroupCircular[0] = 1;
    Command(kSetDefaultLayout);
    EXPECT_EQ(G_GroupCircular[0] & 1, 0);
    auto cascade = [](int id) {
        return [id](CZOL_Net& t) {
            BYTE three = 3;
            t.RUV_ANY(id, 11, &three, 0);
        };
    };
    EXPECT_EQ(Times(cascade(0)), 1);
    EXPECT_EQ(Times(cascade(1)), 1);
    EXPECT_EQ(Times(cascade(2)), 0);
    EXPECT_EQ(Times(cascade(3)), 1);
    EXPECT_EQ(G_Module[kLink][3].B_DVISwitch, 3);
}

// An Ostrell without sub-type bit 7, or a flagged RUV module, gives the 2 x 2; otherwise the default
// grid, whose windows are smaller than a quarter on 1920 x 1080.
struct GridCase {
    const char* name;
    int type;
    BYTE subType;
    BYTE optionBits;
    bool twoByTwo;
};

class DefaultLayoutGrid : public DefaultLayout, public ::testing::WithParamInterface<GridCase> {};

TEST_P(DefaultLayoutGrid, ChoosesTheTwoByTwoOrTheDefaultGrid) {
    const GridCase& p = GetParam();
    tmodule& z = Join(0, 17);
    tmodule& other = Join(1, p.type, 1920, 1080, p.subType);
    other.ModuleOptionBits() = p.optionBits;
    GroupWindow();
    Command(kSetDefaultLayout);
    const double right = z.B_Image[0][0].I_CropGoalRightRate;
    if (p.twoByTwo)
        EXPECT_NEAR(right, 0.5, 0.01);
    else
        EXPECT_LT(right, 0.4);
}

INSTANTIATE_TEST_SUITE_P(Members, DefaultLayoutGrid,
                         ::testing::Values(GridCase{"Ostrell", 18, 0x00, 0, true},
                                           GridCase{"CascadeOstrell", 18, 0x80, 0, false},
                                           GridCase{"FlaggedRUV", 15, 0, 0x40, true},
                                           GridCase{"PlainRUV", 15, 0, 0, false},
                                           GridCase{"Zol8000", 17, 0, 0x40, false}),
                         [](const ::testing::TestParamInfo<GridCase>& i) { return i.param.name; });

// Without group mode no member is handled; an empty group still runs Group Reset.
TEST_F(DefaultLayout, WithoutGroupModeOrMembersNoMemberIsHandled) {
    Join(0, 17);
    W_ControlWnd& w = GroupWindow(false);
    G_Module[kLink][0].B_FullScreen[0] = 1;
    Command(kSetDefaultLayout);
    EXPECT_EQ(Times([](CZOL_Net& t) { TesselOff(t, 0); }), 0);
    EXPECT_EQ(G_Module[kLink][0].B_FullScreen[0], 1);
    EXPECT_TRUE(PanelRefreshed());

    G_IsSystem_agi = 1;
    G_LinkInUse[kLink] = 1;
    G_GroupHeader.memberCount[0] = 0;
    const BYTE step = w.m_LabelTestStep;
    emu.ClearRecords();
    Command(kSetDefaultLayout);
    EXPECT_EQ(Times([](CZOL_Net& t) { TesselOff(t, 0); }), 0);
    EXPECT_EQ(w.m_LabelTestStep, step + 1) << "Group Reset ran to its end";
}

// TEQ meter rows: labels 100, 200 and 150 wide on a 400 x 300 output (R = 75) at x 0 and 108, the
// third on the next row; font-size 0 labels at y + 46. A row past the output's foot starts at the top.
TEST(TEQDefaultRows, Figures) {
    const std::vector<TEQRowPlace> p = TEQDefaultRows(400, 300, {{100, 0}, {200, 0}, {150, 0}});
    ASSERT_EQ(p.size(), 3u);
    const int want[3][4] = {{0, 46, 0, 46}, {108, 46, 0, 46}, {0, 121, 75, 46}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(p[k].labelX, want[k][0]) << k;
        EXPECT_EQ(p[k].labelY, want[k][1]) << k;
        EXPECT_EQ(p[k].meterY, want[k][2]) << k;
        EXPECT_EQ(p[k].meterH, want[k][3]) << k;
    }
    // Font sizes 1 to 4 take 35, 50, 56 and 74 lines off the row.
    const std::vector<TEQRowPlace> f =
        TEQDefaultRows(4000, 400, {{10, 1}, {10, 2}, {10, 3}, {10, 4}, {10, 9}});
    const int heights[5] = {35, 50, 56, 74, 74};
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(f[k].meterH, 100 - heights[k] - 5) << k;
    // Rows 10 high on a 40-line output: y 0, 10, 20, 30, 40, then back to 0 once past 40.
    const std::vector<TEQRowPlace> r = TEQDefaultRows(100, 40, std::vector<TEQRowLabel>(6, {90, 0}));
    const int rows[6] = {0, 10, 20, 30, 40, 0};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(r[k].meterY, rows[k]) << k;
}

// Set Default Layout on a link without group mode still lays out the TEQ member's meter windows: the
// rows of the figures above, then each window's own rescale (an older TEQ snaps the label under its
// meters and to a multiple of 8).
TEST_F(DefaultLayout, TEQMeterWindowsFlowInQuarterRows) {
    tmodule& t = Signalled(0, 19, 0, {1, 1, 1, 1}, 400, 300);
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20070101;
    t.B_GroupIndex[0] = 0;
    t.B_TEQInNSid[0] = 0;
    Member(0, 0);
    Join(1, 17);
    W_ControlWnd& w = GroupWindow(false);
    // The reset of a link without groups resets the current module: here not the TEQ.
    w.m_pOption->SelectModuleID(2);
    // Label widths as the meters span them (the meter window derives them so).
    const int widths[3] = {100, 200, 150}, spread[3] = {84, 184, 134};
    for (int k = 0; k < 3; ++k) {
        auto& slot = G_pTEQMeterWnd[kLink][0][0][k];
        slot = w.CreateAnalogMeterWnd(kLink, 0, 0, k);
        auto& mw = *dynamic_cast<W_AnalogMeterWnd*>(slot.get());
        mw.m_PresetHeader.fill(0);
        mw.Header().WindowCount = 3;
        for (int j = 0; j < 3; ++j)
            mw.Header().MetersPerWindow[j] = 2;
        mw.Label().control = 0;
        mw.Label().X = 300, mw.Label().Y = 200, mw.Label().W = widths[k];
        mw.Label().FontSize = 0;
        for (int j = 0; j < 2; ++j) {
            teq::tmeter& m = mw.Meter(j);
            m.control = 0;
            m.X = 40 + spread[k] * j, m.Y = 100, m.W = 12, m.H = 60;
        }
        mw.InitWindow();
    }
    // The output keeps 400 x 300 when the reset derives it from its mode again.
    tsize& modeSize = G_OutputModeSize[t.B_OutputMode[0]];
    const tsize savedSize = modeSize;
    modeSize = {400, 300};
    t.B_OutputSize[0] = {400, 300};
    emu.ClearRecords();
    Command(kSetDefaultLayout);
    modeSize = savedSize;
    EXPECT_EQ(t.B_OutputSize[0].height, 300);
    auto M = [](int k) -> W_AnalogMeterWnd& {
        return *dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[kLink][0][0][k].get());
    };
    const int x[3] = {0, 112, 0}, y[3] = {0, 0, 75};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(M(k).LabelX(), x[k]) << k;
        EXPECT_EQ(M(k).Label().control & 0x80, 0x80) << k;
        for (int j = 0; j < 2; ++j) {
            EXPECT_EQ(M(k).MeterY(j), y[k]) << k << "," << j;
            EXPECT_EQ(M(k).MeterH(j), 46) << k << "," << j;
            EXPECT_EQ(M(k).Meter(j).control & 0x80, 0x80) << k << "," << j;
        }
        EXPECT_EQ(M(k).MeterX(1), M(k).MeterX(0) + spread[k]) << k;
    }
    int sent = 0;
    (void)Settled(emu);
    for (const auto& f : emu.Frames())
        sent += f.valid && f.id == 0;
    EXPECT_GT(sent, 0) << "the windows are sent";
}

// InitGroupModules.
class InitGroup : public DefaultLayout {
  protected:
    W_ControlWnd& Ready() {
        W_ControlWnd& w = GroupWindow();
        StalePanel();
        w.m_pOption->m_bLoadingPreset = 1;
        return w;
    }
};

// With "UseBroadcastLoadFile" 1 only the group is laid out again, the module resolutions kept: a
// detect-capable master sees its detection switched off, no mode is set.
TEST_F(InitGroup, BroadcastLoadFileOnlyRelaysOutTheGroup) {
    tmodule& a = Join(0, 17);
    tmodule& b = Join(1, 17);
    for (tmodule* m : {&a, &b}) {
        m->B_GroupPerOutput = 1;
        m->BrennicOptions() = 0;
    }
    G_ZOLNet[kLink].m_BIOSver[0] = G_ZOLNet[kLink].m_BIOSver[1] = 0x20100101;
    G_UseBroadcastLoadFile = 1;
    W_ControlWnd& w = Ready();
    w.InitGroupModules(0);
    guikit::ProcessEvents();
    EXPECT_EQ(a.BrennicOptions() & 0x20, 0x20) << "the reset ran with the resolutions kept";
    EXPECT_EQ(b.BrennicOptions() & 0x20, 0x20);
    EXPECT_EQ(w.m_KeepModuleResolution, 0);
    EXPECT_EQ(w.m_nOutputModeIndex, 0);
    const int code = G_OutputModeCode[a.B_OutputMode[0]];
    EXPECT_EQ(Times([&](CZOL_Net& t) { t.ZOL_Setmode(0, code, 0); }), 0);
    EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0);
}

// The group-mode path: the full-screen member left and entered again, the marked modules' images
// closed and opened, the timing commands by the first member, and the reset flag clear at the end.
struct TimingCase {
    const char* name;
    int broadcast;
    bool groupCommand;
};

class InitGroupTiming : public InitGroup, public ::testing::WithParamInterface<TimingCase> {};

TEST_P(InitGroupTiming, GroupModePath) {
    const TimingCase& p = GetParam();
    tmodule& a = Join(0, 17);
    tmodule& b = Join(1, 13);
    G_ZOLNet[kLink].m_BoardClass[0] = twin.m_BoardClass[0] = 2;
    G_MasterID[kLink] = 0;
    G_ModuleOutputPosition[kLink][1] = 1;
    G_UseBroadcastLoadFile = p.broadcast;
    W_ControlWnd& w = Ready();
    a.B_FullScreen[0] = 1;
    a.B_FullScreenImage[0] = 1;
    a.B_Image[0][1].I_IsFullScreen = 1;
    w.InitGroupModules(3);
    guikit::ProcessEvents();
    EXPECT_EQ(w.m_nOutputModeIndex, 3);
    const int close = At([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(1, 0); });
    const int open = At([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(1, 1); });
    ASSERT_GE(close, 0);
    EXPECT_GT(open, close);
    EXPECT_EQ(Times([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 0); }), 0) << "not marked";
    const int codeA = G_OutputModeCode[a.B_OutputMode[0]], codeB = G_OutputModeCode[b.B_OutputMode[0]];
    const int group = At([&](CZOL_Net& t) { t.RUV_SetMode(0, static_cast<unsigned char>(codeA), 17); });
    EXPECT_EQ(group >= 0, p.groupCommand);
    EXPECT_EQ(Times([&](CZOL_Net& t) { t.ZOL_Setmode(0, codeA, 0); }), p.groupCommand ? 0 : 1);
    EXPECT_EQ(Times([&](CZOL_Net& t) { t.ZOL_Setmode(1, codeB, 0); }), 1);
    EXPECT_EQ(a.B_FullScreen[0], 1) << "back in full screen";
    EXPECT_EQ(a.B_Image[0][1].I_IsFullScreen, 1);
    EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0);
    EXPECT_TRUE(PanelRefreshed());
}

INSTANTIATE_TEST_SUITE_P(Broadcast, InitGroupTiming,
                         ::testing::Values(TimingCase{"Off", 0, false}, TimingCase{"Two", 2, true}),
                         [](const ::testing::TestParamInfo<TimingCase>& i) { return i.param.name; });

// Every path ends with the panel's reset flag clear: the found modules of a link in group view
// without group mode, and the current module of a link without group view, set to the given mode.
TEST_F(InitGroup, FoundModulesAndSingleModulePaths) {
    for (const bool groupView : {true, false}) {
        Join(0, 13);
        Join(1, 17);
        G_UseBroadcastLoadFile = 0;
        W_ControlWnd& w = Ready();
        G_IsSystem_agi = 0;
        G_LinkInUse[kLink] = groupView ? 1 : 0;
        w.InitGroupModules(2);
        guikit::ProcessEvents();
        const int code = G_OutputModeCode[2];
        EXPECT_EQ(Times([&](CZOL_Net& t) { t.ZOL_Setmode(0, code, 0); }), 1) << groupView;
        EXPECT_EQ(Times([&](CZOL_Net& t) { t.ZOL_Setmode(1, code, 0); }), groupView ? 1 : 0) << groupView;
        EXPECT_EQ(Times([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }), groupView ? 0 : 1) << groupView;
        EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0) << groupView;
        EXPECT_TRUE(PanelRefreshed()) << groupView;
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        ResetGroupTable();
        ClearModuleTable();
        MarkAllModulesEmpty();
        G_FoundCount[kLink] = 0;
    }
}

} // namespace
} // namespace group_grids_test::default_layout_wire_tests
