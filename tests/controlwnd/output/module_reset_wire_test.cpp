// Module Reset on the wire of an emulated board: the TEQ, newer and older ways, the special layouts
// and the module layout window afterwards.
#include <cstring>
#include <fstream>
#include <iterator>

#include "common/temp_dir.h"
#include "controlwnd/module_layout_wnd.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/mirror/temp_folder.h"
#include "moduledb/preset/preset_file_io.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/preset/preset_work_areas.h"
#include "output_mode_fixture.h"
#include "zolemu/flash_store.h"

namespace controlwnd_test::module_reset_wire_tests {
namespace {

constexpr UINT kModuleReset = 32828;

// The panel's load of the rebuilt "Latest", as the container writer asks for it.
class AskedLoads : public PresetFileHost {
  public:
    void LoadPresetFile(const std::string& path, int apply) override {
        loads.push_back(path + " " + std::to_string(apply));
    }
    std::vector<std::string> loads;
};

class ModuleReset : public OutputModeWire {
  protected:
    void SetUp() override {
        OutputModeWire::SetUp();
        savedRoot = G_DataRoot;
        G_DataRoot = root.path();
    }
    void TearDown() override {
        G_pPresetFileHost = nullptr;
        G_DataRoot = savedRoot;
        OutputModeWire::TearDown();
    }
    // A module whose files the board keeps.
    void Stored(int id, int type) {
        store.SetStyle(id, static_cast<uint8_t>(type));
        store.SetWindowBase(id, 0x10000);
    }
    void Member(int k, int id, int sid, int type) {
        tgroupmember& g = G_GroupMember[0][k];
        g.linkKind = 1;
        g.linkIndex = kLink - 1;
        g.group = 0;
        g.id = static_cast<BYTE>(id);
        g.sid = static_cast<BYTE>(sid);
        g.type = static_cast<BYTE>(type);
        G_GroupHeader.memberCount[0] = static_cast<BYTE>(std::max<int>(G_GroupHeader.memberCount[0], k + 1));
    }
    int LatestLoads(int member) {
        char name[] = "Latest";
        return Count([&](CZOL_Net& t) { t.RUV_ModuleLoadFile(0, member, name); });
    }

    zolemu::FlashStore store{emu, model};
    TempDir root;
    std::string savedRoot;
};

TEST_F(ModuleReset, TEQSendsLatestLoadUnlessItIsTheGroupsFirstMember) {
    for (int id : {0, 1}) {
        tmodule& m = Module(id, 19, 0);
        m.B_TEQInNSid[0] = 0;
        m.B_GroupIndex[0] = 0;
        m.B_OutputTiming[0] = static_cast<BYTE>(0x20 + id);
    }
    Member(0, 0, 0, 19);
    Member(1, 1, 0, 19);
    Stored(0, 19);
    Stored(1, 19);
    G_PresetTEQ8000.header[141] = 3;
    W_ControlWnd& w = MakeQuiet();
    AskedLoads asked;
    G_pPresetFileHost = &asked;

    G_V.G_nID = 0; // the first member: no load
    Command(w, kModuleReset);
    EXPECT_EQ(LatestLoads(0), 0);
    EXPECT_EQ(LatestLoads(1), 0);
    // The output's "Latest" rebuilt, stored by the module from memory (length, then the payload) and
    // left in the mirror for the panel's load; the other member's is not touched.
    const auto stored = store.Written(0, 0, "Latest");
    ASSERT_TRUE(stored.has_value());
    std::string folder;
    GetModuleTempFolder(19, 0, 0, &folder);
    std::ifstream in(folder + "Latest", std::ios::binary);
    const std::vector<uint8_t> payload(std::istreambuf_iterator<char>(in), {});
    ASSERT_FALSE(payload.empty());
    EXPECT_EQ(std::vector<uint8_t>(stored->begin() + 2, stored->end()), payload);
    EXPECT_TRUE(store.FileNames(1).empty());
    EXPECT_EQ(asked.loads, (std::vector<std::string>{folder + "Latest 1"})) << "the panel loads it";

    emu.ClearRecords();
    G_V.G_nID = 1;
    Command(w, kModuleReset);
    EXPECT_EQ(LatestLoads(1), 1);
    ASSERT_TRUE(store.Written(1, 0, "Latest").has_value());
    // The timings go with the output mask of the "Latest" just rebuilt.
    const BYTE mask = G_PresetTEQ8000.header[141];
    BYTE t0 = 0x20, t1 = 0x21;
    EXPECT_TRUE(ReceivedInOrder(FramesOf([&](CZOL_Net& t) {
        char name[] = "Latest";
        t.RUV_ModuleLoadFile(0, 1, name);
        t.RUV_ANY(0, 1, &t0, mask);
        t.RUV_ANY(1, 1, &t1, mask);
    })));
    EXPECT_TRUE(PanelRefreshed());
    G_PresetTEQ8000.header[141] = 0;

    // The labels and meters went first: what each meter window sends at its size.
    const Frames reset = Settled(emu);
    emu.ClearRecords();
    for (int id : {0, 1})
        G_pTEQMeterWnd[kLink][id][0][0]->RescaleMeterInfo(1920, 1080, TRUE);
    const Frames meters = Settled(emu);
    ASSERT_FALSE(meters.empty());
    ASSERT_GE(reset.size(), meters.size());
    EXPECT_TRUE(std::equal(meters.begin(), meters.end(), reset.begin()));
}

// The newer families save their "Latest"; families 15 (after 0x20051130) and type 17 send their
// output timing.
struct NewerCase {
    const char* name;
    int type;
    DWORD bios;
    bool timing;
};

class NewerReset : public ModuleReset, public ::testing::WithParamInterface<NewerCase> {};

TEST_P(NewerReset, SavesLatestAndSendsTheTiming) {
    const NewerCase& c = GetParam();
    tmodule& m = Module(0, c.type, 2);
    Stored(0, c.type);
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = c.bios;
    G_ZOLNet[kLink].m_BoardClass[0] = 3;
    m.B_OutputTiming[0] = 0x41;
    W_ControlWnd& w = MakeQuiet();
    Command(w, kModuleReset);
    // "Latest" saved on the PC and sent to the module.
    const auto sent = store.File(0, "Latest");
    ASSERT_TRUE(sent.has_value());
    std::string pcCopy;
    GetModuleTempFolder(static_cast<BYTE>(c.type), 0, 0, &pcCopy);
    std::ifstream in(pcCopy + "Latest", std::ios::binary);
    EXPECT_EQ(*sent,
              std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    BYTE timing = 0x41;
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_ANY(0, 1, &timing, 0); }), c.timing ? 1 : 0);
    G_ZOLNet[kLink].m_BoardClass[0] = 0;
}

INSTANTIATE_TEST_SUITE_P(Kinds, NewerReset,
                         ::testing::Values(NewerCase{"Type17", 17, 0x20120101, true},
                                           NewerCase{"Family15At20051130", 15, 0x20051130, false},
                                           NewerCase{"Family15After20051130", 15, 0x20051201, true},
                                           NewerCase{"Type18", 18, 0x20120101, false}),
                         [](const ::testing::TestParamInfo<NewerCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(ModuleReset, Family13ClosesTheOSDReinitialisesAndOpensAgain) {
    tmodule& m = Module(0, 13, 2);
    m.B_Image[0][1].I_Flags = 1;
    std::memcpy(m.B_Image[0][1].I_LabelText, "CAM", 3);
    m.I_IsShow[0] = 1;
    m.B_TallyColor[0][0] = 2;
    W_ControlWnd& w = MakeQuiet();
    Command(w, kModuleReset);
    // Image 0 without a label gets the switched-off settings, image 1 its label sent (by the output's
    // initialisation and by the label step).
    char none[33] = {}, cam[33] = "CAM", c[3] = {};
    EXPECT_TRUE(ReceivedInOrder(FramesOf([&](CZOL_Net& t) {
        t.RUV_CloseAllOSD(0, 0, 0);
        t.RUV_SetLabel(0, 0, none, 0, c, c, 0, 10, 0);
        t.RUV_Tally(0, 0, 1, 0, m.B_TallyColor[0], 0);
        t.RUV_Tally(0, 1, 1, 0, m.B_TallyColor[0], 0);
        t.RUV_CloseAllOSD(0, 1, 0);
        t.PLOX_OpenCloseAllImage(0, 1);
    })));
    EXPECT_TRUE(LastFrameIs([](CZOL_Net& t) { t.PLOX_OpenCloseAllImage(0, 1); }));
    // Output 0 was initialised: its colour key sent.
    EXPECT_EQ(
        Count([&](CZOL_Net& t) { t.ZOL_SetColorKEY(0, reinterpret_cast<const char*>(m.B_ColorKey[0]), 0); }),
        1);
    EXPECT_GE(Count([&](CZOL_Net& t) { t.RUV_SetLabel(0, 1, cam, 0, c, c, 0, 11, 0); }), 1);
    EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_SetLabel(0, 1, none, 0, c, c, 0, 11, 0); }), 0);
    EXPECT_EQ(w.m_bResetting, 0);
    EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0);
}

TEST_F(ModuleReset, FullScreenLayoutImage5IsRaisedAndTheLayoutWindowTakesClicksAgain) {
    tmodule& m = Module(0, 13, 6);
    m.I_IsFullScreenLayout() = 1;
    m.I_FullScreenLayoutImage = 5;
    Module(1, 17, 1);
    Module(2, 17, 1);
    W_ControlWnd& w = MakeQuiet();
    Command(w, kModuleReset);
    const int code = G_OutputModeCode[m.B_OutputMode[0]];
    EXPECT_TRUE(ReceivedInOrder(FramesOf([&](CZOL_Net& t) {
        t.ZOL_BringToTop(0, code, 5, 0);
        t.PLOX_OpenCloseAllImage(0, 1);
    })));
    // The output's initialisation and step 5's labels of the images without one, then the layout's
    // labels of every image.
    for (int i = 0; i < 6; ++i) {
        char none[33] = {}, c[3] = {};
        EXPECT_EQ(Count([&](CZOL_Net& t) { t.RUV_SetLabel(0, i, none, 0, c, c, 0, char(10 + i), 0); }), 3)
            << i;
    }
    EXPECT_EQ(w.m_pOption->m_bLoadingPreset, 0);
    EXPECT_TRUE(PanelRefreshed());

    W_ModuleLayoutWnd& layout = *w.m_pModuleLayoutWnd;
    layout.SendMessage(WM_COMMAND, 32913);
    layout.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(96 * 1 + 40, 15));
    guikit::ProcessEvents(20);
    EXPECT_EQ(G_V.G_nID, 1);
}

TEST_F(ModuleReset, RouterLayoutOfFamily11SendsItsTopImageAndFadeLevel) {
    tmodule& m = Module(0, 11, 4);
    m.I_IsVgaRouterLayout() = 1;
    m.I_VgaRouterLayoutImage = 2;
    m.I_FadeLevel = 7;
    W_ControlWnd& w = MakeQuiet();
    Command(w, kModuleReset);
    const int code = G_OutputModeCode[m.B_OutputMode[0]];
    EXPECT_TRUE(ReceivedInOrder(FramesOf([&](CZOL_Net& t) {
        t.ZOL_BringToTop(0, code, 2, 0);
        t.PLOX_Ali_FadeLevel(0, 7);
        t.PLOX_OpenCloseAllImage(0, 1);
    })));
}

} // namespace
} // namespace controlwnd_test::module_reset_wire_tests
