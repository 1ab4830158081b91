// "Layout 7 (Group)" switched on and off by its command, the one-group build and the stored raise.
#include <tuple>

#include "common/twin_link.h"
#include "group_layout_fixture.h"
#include "moduledb/tables/name_tables.h"
#include "platform/profile_ini.h"
#include "platform/user_dialogs.h"

namespace layout_group_test::layout7_group_tests {
namespace {

constexpr UINT kLayout7 = 32916;

class Layout7 : public GroupLayoutTest {
  protected:
    void SetUp() override {
        GroupLayoutTest::SetUp();
        G_MasterID[kLink] = 1;
        G_LinkIP[kLink] = 0xC0A8000A; // 192.168.0.10
        for (int id : {1, 0}) {       // found in this order
            Add(id, 17);
            Aspect169(kLink, id);
        }
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_BoardClass[1] = 0;
        G_MasterID[kLink] = 0;
        GroupLayoutTest::TearDown();
    }
    static std::vector<double> Rates(int id) {
        std::vector<double> out;
        for (int i = 0; i < 4; ++i) {
            const timage& im = Image(id, i);
            out.insert(out.end(), {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                                   im.I_CropGoalBottomRate});
        }
        return out;
    }
    static bool Visible(int id, int i) { return G_pImageWnd[kLink][id][0][i]->IsWindowVisible() != 0; }
    static void Command(W_ControlWnd& w) {
        w.SendMessage(WM_COMMAND, kLayout7, 0);
        guikit::ProcessEvents();
    }
};

TEST_F(Layout7, OnAndOffWritesEachSectionAndGivesTheImagesBack) {
    G_ZOLNet[kLink].m_BoardClass[1] = 1;
    W_ControlWnd& w = Make();
    // Module 1 gets the size limits of the current module's images, as the start-up leaves them.
    for (int i = 0; i < 4; ++i)
        Image(1, i).I_InputSize = Image(0, i).I_InputSize;
    guikit::SaveScreenshot(&w, "layout7_before");
    Command(w);
    ASSERT_EQ(G_LinkInUse[kLink], 1);
    for (int id : {0, 1})
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(Visible(id, i)) << id << " " << i;
    // Default tiling, module 1 found first: its images take the first four tiles of the eighths.
    EXPECT_DOUBLE_EQ(Image(1, 0).I_CropGoalLeftRate, 0.0);
    EXPECT_DOUBLE_EQ(Image(0, 0).I_CropGoalLeftRate, 0.5);
    EXPECT_EQ(G_Module[kLink][0].B_LayoutNumber, 8);
    guikit::SaveScreenshot(&w, "layout7_on");
    const std::vector<double> placed0 = Rates(0), placed1 = Rates(1);

    Command(w);
    EXPECT_EQ(G_LinkInUse[kLink], 0);
    EXPECT_EQ(GetProfileSectionNames(GroupLayoutFilePath(kLink)), (std::vector<std::string>{"ID1", "ID0"}));
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "COM_IP1", "HadUseGroup", ""), "1");
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(Visible(0, i)) << i; // the current module
        EXPECT_FALSE(Visible(1, i)) << i;
    }
    EXPECT_EQ(G_Module[kLink][0].B_LayoutNumber, 0);
    guikit::SaveScreenshot(&w, "layout7_off");

    for (int id : {0, 1})
        for (int i = 0; i < 4; ++i)
            Image(id, i).I_CropGoalLeftRate = Image(id, i).I_CropGoalRightRate = 0.9;
    Command(w);
    const std::vector<double> back0 = Rates(0), back1 = Rates(1);
    for (size_t k = 0; k < placed0.size(); ++k) {
        EXPECT_NEAR(back0[k], placed0[k], 2e-4) << k;
        EXPECT_NEAR(back1[k], placed1[k], 2e-4) << k;
    }
}

TEST_F(Layout7, UnequalResolutionsStopItAndNothingChanges) {
    G_Module[kLink][1].B_OutputSize[0] = {1280, 1024};
    W_ControlWnd& w = Make();
    const std::vector<double> before = Rates(0);
    guikit::DialogAnswers answers;
    Command(w);
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].text, "The Resolution of each ID is differently!!");
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    EXPECT_EQ(G_LinkInUse[kLink], 0);
    EXPECT_EQ(Rates(0), before);
    EXPECT_FALSE(std::filesystem::exists(GroupLayoutFilePath(kLink)));
}

// Without group mode, a master of board class 2: one group of every found module in discovery order.
TEST_F(Layout7, BoardClass2BuildsOneGroupOfTheFoundModules) {
    G_ZOLNet[kLink].m_BoardClass[1] = 2;
    W_ControlWnd& w = Make();
    Command(w);
    EXPECT_EQ(G_IsSystem_agi, 1);
    ASSERT_EQ(G_GroupHeader.groupCount, 1);
    ASSERT_EQ(G_GroupHeader.memberCount[0], 2);
    for (int k = 0; k < 2; ++k) {
        const tgroupmember& e = G_GroupMember[0][k];
        const BYTE id = k == 0 ? 1 : 0;
        EXPECT_EQ(
            std::vector<BYTE>(reinterpret_cast<const BYTE*>(&e), reinterpret_cast<const BYTE*>(&e) + 14),
            (std::vector<BYTE>{0x00, 0x0E, 1, 0, 192, 168, 0, 10, 0, id, 0, 17, 0, 4}))
            << k;
        EXPECT_EQ(G_Module[kLink][id].B_GroupIndex[0], 0);
    }
    EXPECT_EQ(w.m_pOption->m_GroupCombo.GetCount(), 1);
    EXPECT_EQ(w.m_pOption->m_GroupCombo.GetCurSel(), 0);
    EXPECT_EQ(w.m_pOption->SetToMenu()->GetMenuString(1, MF_BYPOSITION), "New Group");
    EXPECT_EQ(G_V.G_nID, 1); // the group's first member
}

// Switched on, the modules of families 13 and 18 whose fourth audio byte of the first output is 1 (their
// images side by side) have the canvas laid out again; the others keep theirs.
TEST_F(Layout7, FamiliesWithSideBySideImagesAreRelaidOut) {
    G_ZOLNet[kLink].m_BoardClass[1] = 1;
    for (const auto& [id, type, audio] : {std::tuple{2, 13, 1}, {3, 13, 0}, {4, 18, 1}, {5, 18, 2}}) {
        Add(id, type);
        Aspect169(kLink, id);
        G_Module[kLink][id].B_AudioChannel[0][3] = static_cast<BYTE>(audio);
    }
    W_ControlWnd& w = Make();
    MarkWindowRects();
    Command(w);
    ASSERT_EQ(G_LinkInUse[kLink], 1);
    const auto kept = [](int id) {
        const RECT& r = G_Module[kLink][id].B_CanvasRect[0];
        return r.left == kMarkedRect.left && r.right == kMarkedRect.right && r.bottom == kMarkedRect.bottom;
    };
    for (int id : {0, 1, 3, 5})
        EXPECT_TRUE(kept(id)) << id;
    for (int id : {2, 4})
        EXPECT_FALSE(kept(id)) << id;
}

// The same on link 2: its entries name link 2 and its own address, not link 1's; its file is
// "Group2.ncom" and its INI section "COM_IP2".
TEST_F(Layout7, OnLink2TheOneGroupNamesLink2AndItsOwnFile) {
    constexpr int kLink2 = 2;
    const DWORD savedIP = G_LinkIP[kLink2];
    const int savedMode = G_ZOLNet[kLink2].m_LinkMode;
    G_LinkIP[kLink2] = 0xC0A80014; // 192.168.0.20; link 1 keeps 192.168.0.10
    G_MasterID[kLink2] = 1;
    G_ZOLNet[kLink2].m_BoardClass[1] = 2;
    for (int k = 0; k < 2; ++k) { // link 1's modules moved to link 2
        const int id = G_FoundID[kLink][k];
        G_Module[kLink2][id] = G_Module[kLink][id];
        G_Module[kLink][id].I_Style = 255;
        G_FoundID[kLink2][k] = id;
        G_ZOLNet[kLink2].m_BIOSver[id] = G_ZOLNet[kLink2].m_MBDBIOSver[id] = 0x20120101;
        Aspect169(kLink2, id);
    }
    G_FoundCount[kLink2] = 2;
    G_FoundCount[kLink] = 0;
    G_LinkList[0] = kLink2;
    G_V.G_nCom = kLink2;
    W_ControlWnd& w = Make();
    Command(w);
    EXPECT_EQ(G_LinkInUse[kLink2], 1);
    EXPECT_EQ(G_LinkInUse[kLink], 0);
    EXPECT_EQ(G_IsSystem_agi, 1);
    ASSERT_EQ(G_GroupHeader.memberCount[0], 2);
    for (int k = 0; k < 2; ++k) {
        const tgroupmember& e = G_GroupMember[0][k];
        const BYTE id = k == 0 ? 1 : 0;
        EXPECT_EQ(
            std::vector<BYTE>(reinterpret_cast<const BYTE*>(&e), reinterpret_cast<const BYTE*>(&e) + 14),
            (std::vector<BYTE>{0x00, 0x0E, 1, 1, 192, 168, 0, 20, 0, id, 0, 17, 0, 4}))
            << k;
    }
    EXPECT_EQ(G_V.G_nID, 1);
    for (int id : {0, 1})
        for (int i = 0; i < 4; ++i)
            EXPECT_TRUE(G_pImageWnd[kLink2][id][0][i]->IsWindowVisible()) << id << " " << i;
    Command(w);
    EXPECT_EQ(G_LinkInUse[kLink2], 0);
    EXPECT_EQ(GetProfileSectionNames(GroupLayoutFilePath(kLink2)), (std::vector<std::string>{"ID1", "ID0"}));
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "COM_IP2", "HadUseGroup", ""), "1");
    EXPECT_EQ(GetProfileText(G_InitialDataIni, "COM_IP1", "HadUseGroup", ""), "");
    EXPECT_FALSE(std::filesystem::exists(GroupLayoutFilePath(kLink)));
    w.DestroyWindow();
    guikit::ProcessEvents();
    G_LinkIP[kLink2] = savedIP;
    G_ZOLNet[kLink2].m_LinkMode = savedMode;
    G_ZOLNet[kLink2].m_BoardClass[1] = 0;
    G_MasterID[kLink2] = 0;
    for (int id : {0, 1})
        G_ZOLNet[kLink2].m_BIOSver[id] = G_ZOLNet[kLink2].m_MBDBIOSver[id] = 0;
}

// In group mode with a master of another board class than 1, 2 or 3, every found module gets the short
// form: the first group with members becomes current, crop mode ends, bit 7 of the readback byte is
// cleared and, on family 8 alone, the two bytes before the open flag of the odd images.
TEST_F(Layout7, TheShortFormClearsTheFamily8OddImagesStateWord) {
    for (int id : {2, 3}) {
        Add(id, id == 2 ? 8 : 9);
        Aspect169(kLink, id);
    }
    SetGroupMember(1, 2, 0, kLink);
    SetGroupMember(1, 3, 0, kLink);
    for (int id : {0, 1, 2, 3})
        for (int i = 0; i < 4; ++i) {
            Image(id, i).I_LabelBytes[0] = 0x12;
            Image(id, i).I_LabelBytes[1] = 0x34;
            Image(id, i).B_ImageState = 0xA0;
        }
    W_ControlWnd& w = Make();
    for (int id : {0, 1, 2, 3})
        for (int i = 0; i < 4; ++i)
            G_pImageWnd[kLink][id][0][i]->m_IsCropMode = 1;
    G_IsSystem_agi = 1;
    Command(w);
    EXPECT_EQ(G_LinkInUse[kLink], 1);
    EXPECT_EQ(G_CurGroup.current, 1);
    for (int id : {0, 1, 2, 3}) {
        EXPECT_EQ(G_Module[kLink][id].B_LayoutNumber, 8) << id;
        for (int i = 0; i < 4; ++i) {
            const timage& im = Image(id, i);
            const bool cleared = id == 2 && (i & 1);
            EXPECT_EQ(std::vector<int>({im.I_LabelBytes[0], im.I_LabelBytes[1]}),
                      cleared ? std::vector<int>({0, 0}) : std::vector<int>({0x12, 0x34}))
                << id << " " << i;
            EXPECT_EQ(im.I_IsOpen, 1) << id << " " << i;
            EXPECT_EQ(im.B_ImageState, 0x20) << id << " " << i;
            EXPECT_EQ(G_pImageWnd[kLink][id][0][i]->m_IsCropMode, 0) << id << " " << i;
        }
    }
}

// The one-group entry of a module on link 2 names link 2 and its own address.
TEST(OneGroupEntry, NamesTheModulesOwnLink) {
    ClearModuleTable();
    ResetGroupTable();
    G_CommMode = 1;
    G_LinkIP[2] = 0x0A000002;
    G_Module[2][3].I_Style = 0x8F;
    AppendGroupMember(0, 3, 0, 2);
    AppendGroupMember(0, 1, 0, 2);
    const tgroupmember& e = G_GroupMember[0][0];
    EXPECT_EQ(std::vector<BYTE>(reinterpret_cast<const BYTE*>(&e), reinterpret_cast<const BYTE*>(&e) + 14),
              (std::vector<BYTE>{0x00, 0x0E, 1, 1, 10, 0, 0, 2, 0, 3, 0, 0x8F, 0, 4}));
    EXPECT_EQ(G_GroupMember[0][1].id, 1); // appended, not sorted
    ResetGroupTable();
}

// ---- Layout 7 on the wire.

struct StackCase {
    const char* name;
    int type;
    std::vector<int> raised; // the images of the ZOL_BringToTop frames, in order
};

class Layout7Wire : public GroupLayoutTest,
                    public TwinLinks,
                    public ::testing::WithParamInterface<StackCase> {
  protected:
    void SetUp() override {
        GroupLayoutTest::SetUp();
        m_style = G_ZOLNet[kLink].m_Style[0];
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
    }
    void TearDown() override {
        G_ZOLNet[kLink].m_BoardClass[0] = 0;
        G_ZOLNet[kLink].m_Style[0] = m_style; // the link's own view of the module, for the next test
        CloseTwinLinks(G_ZOLNet[kLink]);
        GroupLayoutTest::TearDown();
    }
    uint8_t m_style = 0;
};

// A module of a class-1 master switched into the group view, with no stored layout: its open images
// are stacked at the module in index order (not families 8, 9, 11 and 13), the older families'
// series windows (the one named by B_WndSeries_Slave1[1], then B_WndSeries_Slave2[1]), the default
// series' selected window (not family 13), then the raise's top window.
TEST_P(Layout7Wire, StacksTheImagesAtTheModule) {
    const StackCase& c = GetParam();
    tmodule& m = Add(0, c.type);
    m.B_OutputMode[0] = 2;
    m.B_Image[0][2].I_IsOpen = 0;
    m.B_WndSeries_Slave1[0] = 0, m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
    m.B_SlaveSeries[0] = 0, m.B_SlaveSeries[1] = 1;
    G_ZOLNet[kLink].m_Style[0] = twin.m_Style[0] = static_cast<uint8_t>(c.type);
    G_ZOLNet[kLink].m_BoardClass[0] = 1;
    W_ControlWnd& w = Make();
    std::vector<std::vector<uint8_t>> stacking;
    for (int i = 0; i < 4; ++i)
        stacking.push_back(
            FramesOf([&](CZOL_Net& n) { n.ZOL_BringToTop(0, G_OutputModeCode[2], i, 0); }).at(0));
    emu.ClearRecords();
    w.SendMessage(WM_COMMAND, kLayout7, 0);
    guikit::ProcessEvents();
    ASSERT_EQ(G_LinkInUse[kLink], 1);
    std::vector<int> raised;
    for (const auto& f : Settled(emu))
        for (int i = 0; i < 4; ++i)
            if (f == stacking[size_t(i)]) raised.push_back(i);
    EXPECT_EQ(raised, c.raised);
}

INSTANTIATE_TEST_SUITE_P(Families, Layout7Wire,
                         ::testing::Values(StackCase{"Type16", 16, {0, 1, 3, 3, 3}},
                                           StackCase{"Family13", 13, {3}},
                                           StackCase{"Family8BySeries", 8, {1, 3, 3, 3}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---- RaiseGroupWindows.

struct RaiseCase {
    const char* name;
    int type;
    std::vector<int> topFirst; // the module's images on the canvas, highest first
};

class RaiseGroupWindows : public GroupLayoutTest, public ::testing::WithParamInterface<RaiseCase> {};

TEST_P(RaiseGroupWindows, RaisesInTheStoredOrder) {
    tmodule& m = Add(0, GetParam().type);
    const BYTE layers[8] = {2, 0, 3, 1, 4, 5, 6, 7};
    std::copy(layers, layers + 8, m.B_LayerOrder);
    m.B_WndTop_ZOL4x[0] = 1;
    m.B_WndSeries_Slave1[1] = 0;
    m.B_WndSeries_Slave2[1] = 3;
    W_ControlWnd& w = Make();
    w.RaiseGroupWindows(0, FALSE);
    std::vector<int> order;
    for (CWnd* c : guikit::ZOrder(&w))
        for (int i = 0; i < 4; ++i)
            if (c == G_pImageWnd[kLink][0][0][i]) order.push_back(i);
    EXPECT_EQ(order, GetParam().topFirst);
}

INSTANTIATE_TEST_SUITE_P(Families, RaiseGroupWindows,
                         ::testing::Values(RaiseCase{"Type17ByItsLayerList", 17, {2, 0, 3, 1}},
                                           RaiseCase{"OthersWithTheTopWindowLast", 16, {1, 0, 2, 3}},
                                           RaiseCase{"Family8ByPairs", 8, {3, 2, 0, 1}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

class RaiseWithSend : public GroupLayoutTest, public TwinLinks {
  protected:
    void SetUp() override {
        GroupLayoutTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], 3000));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        GroupLayoutTest::TearDown();
    }
};

TEST_F(RaiseWithSend, TellsTheModuleItsTopWindow) {
    tmodule& m = Add(0, 16);
    m.B_WndTop_ZOL4x[0] = 2;
    m.B_OutputMode[0] = 2;
    G_ZOLNet[kLink].m_Style[0] = twin.m_Style[0] = 16;
    W_ControlWnd& w = Make();
    emu.ClearRecords();
    w.RaiseGroupWindows(0, TRUE);
    twin.ZOL_BringToTop(0, G_OutputModeCode[2], 2, 0);
    twinEmu.WaitFrames(1, 500);
    emu.WaitFrames(twinEmu.Frames().size(), 800);
    EXPECT_EQ(Raw(emu), Raw(twinEmu));
    emu.ClearRecords();
    w.RaiseGroupWindows(0, FALSE);
    emu.WaitFrames(1, 300);
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace
} // namespace layout_group_test::layout7_group_tests
