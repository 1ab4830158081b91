// "Layout 7 (Group)" switched on and off by its command, the one-group build and the stored raise.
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
