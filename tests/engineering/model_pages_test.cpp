// The four model start-up pages in a property sheet: the lists as the settings give them, the
// controls a preset path or the module's own last preset disable, the preset file checks, and
// Apply's keys in the program INI (read back with Python's configparser).
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "common/temp_dir.h"
#include "engineering/model_pages.h"
#include "guikit/gui_kit.h"
#include "moduledb/tables/globals.h"
#include "platform/property_sheet.h"
#include "presets/module/open_save_file.h"

namespace model_pages_tests {

namespace {

// The pages work on global settings and on the INI file named by a global, so the fixture points
// that name into a temporary folder and resets the settings on both sides of a test. A test fills
// G_InitialState first, then calls Open, then drives the controls.
class ModelPages : public ::testing::Test {
  protected:
    void SetUp() override {
        savedIni = G_InitialDataIni;
        G_InitialDataIni = root.path() + "/Initial.ini";
        SetInitialStateDefaults();
        // Cleared so that the 1 expected after Apply can come from Apply alone.
        G_InitialStateActive = 0;
        sheet = std::make_unique<CPropertySheet>("Initial settings");
        // The order here fixes the page indices the tests use: 0 Duxel, 1 Pravo, 2 Sorel, 3
        // Marcato.
        for (CPropertyPage* p : std::initializer_list<CPropertyPage*>{&duxel, &pravo, &sorel, &marcato})
            sheet->AddPage(p);
    }
    void TearDown() override {
        // The sheet goes first, while its pages still exist and the INI name still points into the
        // temporary folder.
        sheet.reset();
        G_InitialDataIni = savedIni;
        SetInitialStateDefaults();
    }
    // Separate from SetUp because the pages show the settings as they stand when the sheet is
    // created; values put into G_InitialState must be there before this call.
    void Open() {
        ASSERT_TRUE(sheet->Create());
        guikit::ProcessEvents();
    }
    // The section's keys and values in file order, as configparser reads them.
    std::vector<std::string> Section(const std::string& name) {
        // optionxform is replaced because configparser otherwise turns keys into lower case, and
        // interpolation is off so that a percent sign in a path stays plain text. A section that
        // is not in the file prints nothing and gives an empty list.
        const std::string script = root.path() + "/read.py";
        std::ofstream(script) << "import configparser, sys\n"
                                 "c = configparser.ConfigParser(interpolation=None)\n"
                                 "c.optionxform = str\n"
                                 "c.read(sys.argv[1])\n"
                                 "if sys.argv[2] in c:\n"
                                 "    for k, v in c[sys.argv[2]].items(): print(k + '=' + v)\n";
        const std::string command = "python3 " + script + " " + G_InitialDataIni + " " + name;
        std::vector<std::string> out;
        if (FILE* p = popen(command.c_str(), "r")) {
            char line[512];
            while (std::fgets(line, sizeof line, p)) {
                std::string s = line;
                if (!s.empty() && s.back() == '\n') s.pop_back();
                out.push_back(s);
            }
            pclose(p);
        }
        return out;
    }
    static bool Enabled(CWnd& page, UINT id) { return page.GetDlgItem(id)->IsWindowEnabled(); }
    // Browse with the file dialog answering `path`; the boxes asked.
    std::vector<std::string> Browse(D_ModelPage& page, UINT browse, const std::string& path) {
        // The recorder has to live across the click to catch the message boxes the page raises
        // while checking the path.
        guikit::DialogAnswers boxes;
        CDialog::SetModalObserver([&](CDialog& d) {
            // Removed at once, so it answers the first dialog and no later one. The cast relies on
            // that first dialog being the file dialog.
            CDialog::SetModalObserver(nullptr);
            static_cast<D_OpenSaveFile&>(d).m_strSelectedPath = path;
            d.EndDialog(IDOK);
        });
        guikit::Click(&page, browse);
        // Clears the observer also when the click opened no dialog; it would otherwise keep
        // references to locals of this call.
        CDialog::SetModalObserver(nullptr);
        std::vector<std::string> asked;
        for (const auto& a : boxes.Asked())
            asked.push_back(a.text);
        return asked;
    }

    TempDir root;
    std::string savedIni;
    D_DuxelPage duxel;
    D_PravoPage pravo;
    D_SorelPage sorel;
    D_MarcatoPage1 marcato;
    // Declared after the pages, which it refers to by address, so it would be destroyed before
    // them even without TearDown.
    std::unique_ptr<CPropertySheet> sheet;
};

// List positions are not the stored codes. For the Pravo video lists code 0 is item 1 and code 1
// is item 0, and output mode 14 is item 0. The loop makes every page active once before its
// controls are read.
TEST_F(ModelPages, EachPageShowsItsModelInTheSheet) {
    G_InitialState.Pravo.Video0 = 0;                // "Y/C"
    G_InitialState.Pravo.OutputResolutionMode = 14; // the first name, 800x600
    G_InitialState.Sorel.OutputResolutionMode = 1;
    Open();
    const char* names[] = {"model_page_duxel", "model_page_pravo", "model_page_sorel", "model_page_marcato"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(sheet->SetActivePage(i));
        guikit::ProcessEvents();
        guikit::SaveScreenshot(sheet.get(), names[i]);
    }
    EXPECT_EQ(pravo.Control<CComboBox>(1119)->GetCurSel(), 1);
    EXPECT_EQ(pravo.Control<CComboBox>(1112)->GetCurSel(), 0) << "code 1: CV";
    EXPECT_EQ(pravo.Control<CComboBox>(1123)->GetCurSel(), 0);
    EXPECT_EQ(pravo.Control<CComboBox>(1123)->GetCount(), 17);
    EXPECT_EQ(marcato.Control<CComboBox>(1225)->GetCount(), 8);
    EXPECT_EQ(sorel.Control<CComboBox>(1113)->GetCurSel(), 1);
    EXPECT_EQ(sorel.Control<CComboBox>(1121)->GetCurSel(), 3);
    EXPECT_EQ(sheet->GetPage(1)->GetWindowText(), "4-Tarn");
}

// A stored mode selects the item of its name, also a mode that is not one of the list's own (15 has
// the name of 18); a mode whose name is past the list selects none.
TEST_F(ModelPages, AStoredModeSelectsTheItemOfItsName) {
    // Modes 15 and 18 share one name, so both are expected at item 15, here on two different
    // pages. Mode 13 has no item on the Duxel page, and -1 means no selection.
    G_InitialState.Pravo.OutputResolutionMode = 15;
    G_InitialState.Duxel.OutputResolutionMode = 13;
    G_InitialState.Marcato.OutputResolutionMode = 18;
    Open();
    EXPECT_EQ(pravo.Control<CComboBox>(1123)->GetCurSel(), 15);
    EXPECT_EQ(duxel.Control<CComboBox>(1122)->GetCurSel(), -1);
    EXPECT_EQ(marcato.Control<CComboBox>(1227)->GetCurSel(), 15);
}

// Three of the four pages are changed, and one Apply must write those three. The vectors compare
// order as well as values: Pravo has VideoStandard before ImbededUseLastFile, while Marcato and
// Duxel have them the other way round.
TEST_F(ModelPages, ApplyWritesTheFamilyKeysInOrder) {
    Open();
    sheet->SetActivePage(1);
    guikit::PickRow(&pravo, 1119, 2); // Y/Cb/Cr: code 2
    guikit::PickRow(&pravo, 1112, 0); // CV: code 1
    guikit::PickRow(&pravo, 1123, 14);
    guikit::Click(&pravo, 1129); // PAL
    sheet->SetActivePage(3);
    guikit::PickRow(&marcato, 1226, 7);
    sheet->SetActivePage(0);
    guikit::PickRow(&duxel, 1110, 1);
    EXPECT_TRUE(Enabled(*sheet, CPropertySheet::ID_APPLY_NOW));
    guikit::Click(sheet.get(), CPropertySheet::ID_APPLY_NOW);
    EXPECT_EQ(G_InitialStateActive, 1);
    EXPECT_EQ(G_InitialState.Pravo.Video0, 2);
    // Item 14 was picked and 17 is stored, so the page turns the list position into a mode code
    // before saving.
    EXPECT_EQ(G_InitialState.Pravo.OutputResolutionMode, 17);
    EXPECT_EQ(Section("Pravo"),
              (std::vector<std::string>{"S_Pravo_IsUseInit=0", "S_Pravo_VGA0=0", "S_Pravo_SUBVGA0=0",
                                        "S_Pravo_Video0=2", "S_Pravo_VGA1=0", "S_Pravo_SUBVGA1=0",
                                        "S_Pravo_Video1=1", "S_Pravo_OutputResolutionMode=17",
                                        "S_Pravo_VideoStandard=1", "S_Pravo_ImbededUseLastFile=0",
                                        "S_Pravo_FilePath="}));
    EXPECT_EQ(Section("Marcato"),
              (std::vector<std::string>{"S_Marcato_IsUseInit=0", "S_Marcato_VGA0=0", "S_Marcato_Video0=1",
                                        "S_Marcato_VGA1=7", "S_Marcato_Video1=1",
                                        "S_Marcato_OutputResolutionMode=0", "S_Marcato_ImbededUseLastFile=0",
                                        "S_Marcato_VideoStandard=0", "S_Marcato_FilePath="}));
    EXPECT_EQ(Section("Duxel"),
              (std::vector<std::string>{"S_Duxel_IsUseInit=0", "S_Duxel_VGA0=0", "S_Duxel_SUBVGA0=0",
                                        "S_Duxel_VGA1=1", "S_Duxel_SUBVGA1=0",
                                        "S_Duxel_OutputResolutionMode=0", "S_Duxel_ImbededUseLastFile=0",
                                        "S_Duxel_VideoStandard=0", "S_Duxel_FilePath="}));
    EXPECT_TRUE(Section("Sorel").empty()) << "an unchanged page is not applied";
}

TEST_F(ModelPages, APathOrTheModulesLastPresetDisablesTheChoices) {
    // This file is never created: a path that is not empty is enough to disable the choices.
    G_InitialState.Duxel.FilePath = root.path() + "/a.N08";
    Open();
    for (UINT id : {1116u, 1110u, 1122u, 1126u, 1127u})
        EXPECT_FALSE(Enabled(duxel, id)) << id;
    // The path field must stay usable, since emptying it is what brings the choices back.
    EXPECT_TRUE(Enabled(duxel, 1134));
    guikit::TypeText(&duxel, 1134, "");
    for (UINT id : {1116u, 1110u, 1122u, 1126u, 1127u})
        EXPECT_TRUE(Enabled(duxel, id)) << id;
    // Using the module's last preset goes further than a path: it also disables the path field
    // 1134 and the browse button 1133. The check box itself stays enabled so that the choice can
    // be undone.
    guikit::Click(&duxel, D_ModelPage::IDC_USE_LATEST);
    EXPECT_EQ(duxel.m_Work.ImbededUseLastFile, 1);
    for (UINT id : {1116u, 1110u, 1122u, 1126u, 1127u, 1134u, 1133u})
        EXPECT_FALSE(Enabled(duxel, id)) << id;
    EXPECT_TRUE(Enabled(duxel, D_ModelPage::IDC_USE_LATEST));
}

TEST_F(ModelPages, BrowseTakesOnlyAnExistingFileOfTheModelsKind) {
    // Two files whose names differ in the case of the extension only, so the temporary folder must
    // be on a file system that tells them apart.
    const std::string good = root.path() + "/wall.N08", lower = root.path() + "/wall.n08";
    std::ofstream(good) << "x";
    std::ofstream(lower) << "x";
    G_InitialState.Duxel.FilePath = root.path() + "/old.ZOL2V";
    Open();
    // The two refusals end differently: a missing file puts the earlier path back, while an
    // existing file with the wrong extension leaves the path empty. The earlier path names no real
    // file, so putting it back does not depend on its existence.
    EXPECT_EQ(Browse(duxel, 1133, root.path() + "/none.N08"),
              (std::vector<std::string>{root.path() + "/none.N08\nFile not found."}));
    EXPECT_EQ(duxel.m_Work.FilePath, root.path() + "/old.ZOL2V") << "the old path back";
    EXPECT_EQ(Browse(duxel, 1133, lower), (std::vector<std::string>{lower + "\nFile can not open."}))
        << "the extension is case-sensitive";
    EXPECT_EQ(duxel.m_Work.FilePath, "");
    EXPECT_TRUE(Browse(duxel, 1133, good).empty());
    EXPECT_EQ(duxel.m_Work.FilePath, good);
    EXPECT_EQ(duxel.GetDlgItemText(1134), good);
    // Typing reaches the working copy without the file dialog, so the line break has to be refused
    // on this way too, and the last good path is kept.
    guikit::TypeText(&duxel, 1134, "a\nb");
    EXPECT_EQ(duxel.m_Work.FilePath, good) << "a path with a line break is not taken";
}

} // namespace

} // namespace model_pages_tests
