// Initial Settings, constructed as an opener would: the link and module lists (a link that is not
// online is not taken), the resolution lists by module kind, the all-module choices written to
// [AllDVI] (read back with Python's configparser) and the enabling of the check boxes.
#include <algorithm>
#include <cstring>

#include "common/python_script.h"
#include "common/temp_dir.h"
#include "engineering/initial_setting.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "moduledb/tables/mode_lists.h"
#include "moduledb/tables/name_tables.h"
#include "moduledb/text_helpers.h"
#include "startup/detection_state.h"

namespace engineering_test::initial_setting_tests {
namespace {

using D = D_InitialSetting;

// Link 1 online with a family-13 module (ID 1, 1280x1024), a family-9 one (ID 5) and a family-12
// one (ID 7) whose mode is none of the three Lumbo items; link 2 offline with one module.
class InitialSetting : public ::testing::Test {
  protected:
    void SetUp() override {
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        G_CommMode = 1;
        std::fill(std::begin(G_LinkList), std::end(G_LinkList), 99);
        G_LinkList[0] = 1;
        G_LinkList[1] = 2;
        G_LinkCount = 2;
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        Found(1, 0, 13, G_OutputResolutionChoice[1]);
        Found(1, 4, 9, 2);
        Found(1, 6, 12, 5);
        Found(2, 3, 13, 0);
        G_ZOLNet[1].m_IsOnline = 1;
        G_ZOLNet[2].m_IsOnline = 0;
        G_HasLumboModules = 1;
        G_HasPloxModules = 0;
    }
    void TearDown() override {
        G_ZOLNet[1].m_IsOnline = 0;
        for (int link : {1, 2})
            for (tmodule& m : G_Module[link])
                m = tmodule{};
        std::memset(G_FoundCount, 0, sizeof G_FoundCount);
        G_LinkCount = 0;
        G_CommMode = 0;
        G_HasLumboModules = G_HasPloxModules = 0;
        G_InitialDataIni.clear();
    }
    static void Found(int link, int id, int type, int mode) {
        G_FoundID[link][G_FoundCount[link]++] = id;
        G_Module[link][id].I_Style = type;
        G_Module[link][id].B_OutputMode[0] = mode;
    }
    static CComboBox& Combo(CDialog& d, UINT id) { return *d.Control<CComboBox>(static_cast<int>(id)); }
    static bool On(CDialog& d, UINT id) { return d.GetDlgItem(static_cast<int>(id))->IsWindowEnabled(); }
    void Run(const std::function<void(D&)>& script) {
        D d;
        guikit::RunModal(d, [&](CDialog&) {
            script(d);
            d.EndDialog(IDOK);
        });
    }
    TempDir dir;
};

TEST_F(InitialSetting, ModulesAndTheirResolutionLists) {
    Run([&](D& d) {
        EXPECT_EQ(d.m_nLink, 1);
        ASSERT_EQ(Combo(d, D::IDC_ID).GetCount(), 3);
        EXPECT_EQ(Combo(d, D::IDC_ID).GetLBText(1), "05");
        // Lumbo kind: two items, the module's mode selected.
        EXPECT_EQ(Combo(d, D::IDC_RESOLUTION).GetCount(), 2);
        EXPECT_EQ(Combo(d, D::IDC_RESOLUTION).GetCurSel(), 1);
        guikit::PickRow(&d, D::IDC_RESOLUTION, 0);
        EXPECT_EQ(G_Module[1][0].B_OutputMode[0], G_OutputResolutionChoice[0]);
        EXPECT_EQ(G_Module[1][0].B_OutputSize[0].width, G_OutputModeSize[G_OutputResolutionChoice[0]].width);
        guikit::PickRow(&d, D::IDC_STANDARD, 1);
        EXPECT_EQ(G_Module[1][0].B_VideoStandard[0], 1);
        // PLOX kind: the first 17 names, selected by the mode's name index; item i is G_NameToModeIndex[i].
        guikit::PickRow(&d, D::IDC_ID, 1);
        EXPECT_EQ(d.m_nID, 4);
        EXPECT_EQ(Combo(d, D::IDC_RESOLUTION).GetCount(), 17);
        EXPECT_EQ(Combo(d, D::IDC_RESOLUTION).GetCurSel(), G_ModeNameIndex[2]);
        EXPECT_EQ(Combo(d, D::IDC_STANDARD).GetCurSel(), 0);
        guikit::PickRow(&d, D::IDC_RESOLUTION, 14);
        EXPECT_EQ(G_Module[1][4].B_OutputMode[0], G_NameToModeIndex[14]);
        // Family 12: three Lumbo items, and a mode among none of them selects nothing.
        guikit::PickRow(&d, D::IDC_ID, 2);
        EXPECT_EQ(Combo(d, D::IDC_RESOLUTION).GetCount(), 3);
        EXPECT_EQ(Combo(d, D::IDC_RESOLUTION).GetCurSel(), -1);
        guikit::SaveScreenshot(&d, "initial_setting");
        // A link that is not online: its modules are not taken.
        guikit::PickRow(&d, D::IDC_COM, 1);
        EXPECT_EQ(Combo(d, D::IDC_ID).GetCount(), 0);
        EXPECT_EQ(d.m_nLink, 1);
        guikit::PickRow(&d, D::IDC_RESOLUTION, 0);
        EXPECT_EQ(G_Module[2][3].B_OutputMode[0], 0);
    });
}

TEST_F(InitialSetting, AllModuleChoicesAreWrittenToAllDVI) {
    G_HasPloxModules = 1;
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_ALL_RESOLUTION);
        guikit::PickRow(&d, D::IDC_LUMBO_ALL, 1);
        guikit::PickRow(&d, D::IDC_PLOX_ALL, 5);
        EXPECT_EQ(d.m_nLumboChoice, G_OutputResolutionChoice[1]);
        EXPECT_EQ(d.m_nPloxChoice, G_NameToModeIndex[5]);
    });
    const std::string out = RunPythonScript(
        "import configparser,sys; c=configparser.ConfigParser(); c.read(\"" + G_InitialDataIni +
        "\"); print(c[\"AllDVI\"][\"S_AllLumbo_IniSel\"], c[\"AllDVI\"][\"S_AllPLOX_IniSel\"])");
    EXPECT_EQ(out, "1 5\n");
}

// The check boxes: each all-mode swaps its lists; both lock the link and module; a kind that was not
// found keeps its list off; Use Saved Initial Data locks everything else and gives it back.
TEST_F(InitialSetting, CheckBoxesEnableAndDisableTheLists) {
    Run([&](D& d) {
        EXPECT_TRUE(On(d, D::IDC_RESOLUTION));
        EXPECT_FALSE(On(d, D::IDC_LUMBO_ALL));
        EXPECT_FALSE(On(d, D::IDC_NTSC));
        guikit::Click(&d, D::IDC_ALL_RESOLUTION);
        EXPECT_TRUE(On(d, D::IDC_LUMBO_ALL));
        EXPECT_FALSE(On(d, D::IDC_PLOX_ALL)) << "no module of the PLOX kind";
        EXPECT_FALSE(On(d, D::IDC_RESOLUTION));
        EXPECT_TRUE(On(d, D::IDC_COM));
        EXPECT_EQ(Combo(d, D::IDC_LUMBO_ALL).GetCurSel(), 0) << "the kept choice";
        guikit::Click(&d, D::IDC_ALL_STANDARD);
        EXPECT_TRUE(On(d, D::IDC_NTSC));
        EXPECT_TRUE(On(d, D::IDC_PAL));
        EXPECT_FALSE(On(d, D::IDC_STANDARD));
        EXPECT_FALSE(On(d, D::IDC_COM));
        EXPECT_FALSE(On(d, D::IDC_ID));
        guikit::Click(&d, D::IDC_USE_SAVED);
        for (const UINT id : {1008u, 1016u, 1103u, 1104u, 1087u, 1099u, 1100u, 1088u, 1009u, 1010u})
            EXPECT_FALSE(On(d, id)) << id;
        guikit::Click(&d, D::IDC_USE_SAVED);
        EXPECT_TRUE(On(d, D::IDC_ALL_RESOLUTION));
        EXPECT_TRUE(On(d, D::IDC_ALL_STANDARD));
        EXPECT_TRUE(On(d, D::IDC_LUMBO_ALL));
        EXPECT_TRUE(On(d, D::IDC_NTSC));
        EXPECT_FALSE(On(d, D::IDC_COM));
        guikit::Click(&d, D::IDC_ALL_RESOLUTION);
        EXPECT_TRUE(On(d, D::IDC_RESOLUTION));
        EXPECT_EQ(Combo(d, D::IDC_RESOLUTION).GetCount(), 2) << "refilled";
        EXPECT_FALSE(On(d, D::IDC_LUMBO_ALL));
        EXPECT_TRUE(On(d, D::IDC_COM));
    });
}

} // namespace
} // namespace engineering_test::initial_setting_tests
