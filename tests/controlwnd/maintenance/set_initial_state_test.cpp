// Set Initial State (32812, through the message map): the older models' initial settings to the program
// INI, written and read back with Python's configparser.
#include <cstdlib>
#include <fstream>

#include "common/temp_dir.h"
#include "control_wnd_fixture.h"
#include "moduledb/tables/initial_state.h"

namespace controlwnd_test::set_initial_state_tests {
namespace {

// Sends command 32812 to a real control window and checks the INI file it leaves behind. A test
// may first write an INI through Python, then Run sends the command, and Dump reads the result
// back through Python as lines that Has can search. The S_DataIsExist marker in that file decides
// whether its values are loaded or replaced by the defaults. The INI path and G_InitialState are
// globals, so each test starts by resetting them.
class SetInitialState : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        SetInitialStateDefaults();
        // Cleared so that the 1 expected after the command can only come from the command.
        G_InitialState.active = 0;
    }
    void TearDown() override {
        ControlWndTest::TearDown();
        G_InitialDataIni.clear();
    }
    void Python(const std::string& body) {
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the interpreter starts. Setting optionxform to str keeps the case of the
        // keys, which configparser would otherwise lower.
        std::ofstream(dir.file("p.py")) << "import configparser\ncfg = configparser.ConfigParser()\n"
                                        << "cfg.optionxform = str\nini = '" << G_InitialDataIni << "'\n"
                                        << body;
        ASSERT_EQ(
            std::system(
                (std::string(DEBIAN_PYTHON) + " " + dir.file("p.py") + " > " + dir.file("p.out")).c_str()),
            0);
    }
    // "section key=value" lines of the INI, as configparser reads them.
    std::string Dump() {
        Python("cfg.read(ini)\nfor s in cfg.sections():\n    for k, v in cfg[s].items():\n"
               "        print(s, k + '=' + v)\n");
        std::ifstream in(dir.file("p.out"));
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    void Run() {
        W_ControlWnd& w = Make();
        StalePanel();
        w.SendMessage(WM_COMMAND, 32812);
    }
    // The added newline makes the value match to its end: "S_Sorel_Input0=1" does not match a line
    // ending in "=10", and "S_Sorel_FilePath=" matches only an empty path.
    static bool Has(const std::string& dump, const std::string& line) {
        return dump.find(line + "\n") != std::string::npos;
    }
    TempDir dir;
};

TEST_F(SetInitialState, WithoutTheMarkerTheDefaultsAreWritten) {
    Run();
    const std::string d = Dump();
    for (const char* line : {"AllDVI S_DataIsExist=1", "Sorel S_Sorel_Input0=0", "Sorel S_Sorel_Input1=1",
                             "Sorel S_Sorel_Input2=2", "Sorel S_Sorel_Input3=3", "Pravo S_Pravo_Video0=1",
                             "Pravo S_Pravo_Video1=1", "Marcato S_Marcato_Video0=1",
                             "Marcato S_Marcato_Video1=1", "Duxel S_Duxel_VGA0=0", "Sorel S_Sorel_FilePath="})
        EXPECT_TRUE(Has(d, line)) << line << "\n" << d;
    EXPECT_EQ(d.find("SUBVGA"), std::string::npos);
    EXPECT_EQ(G_InitialState.active, 1);
    EXPECT_TRUE(PanelRefreshed()); // the bracket around the command
    // Written as key=value, without blanks.
    std::ifstream in(G_InitialDataIni);
    // Read raw because configparser strips blanks around "=", so Dump could not show them.
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    EXPECT_NE(text.find("S_Pravo_Video0=1"), std::string::npos);
}

// A key absent from a loaded file becomes 0, not its default: S_Sorel_Input1 and S_Pravo_Video0
// default to 1 but come back as 0. S_Marcato_Video0 is written as 1 although the file says 0, and
// SUBVGA keys survive as text, even "9x".
TEST_F(SetInitialState, MarkerOneLoadsTheSetAndWritesMarcatoVideoAsOne) {
    Python("cfg['AllDVI'] = {'S_DataIsExist': '1'}\n"
           "cfg['Sorel'] = {'S_Sorel_Input0': '7', 'S_Sorel_FilePath': '/p/a.n04'}\n"
           "cfg['Duxel'] = {'S_Duxel_SUBVGA0': 'keep me'}\n"
           "cfg['Pravo'] = {'S_Pravo_VGA1': '5', 'S_Pravo_SUBVGA1': '9x'}\n"
           "cfg['Marcato'] = {'S_Marcato_Video0': '0', 'S_Marcato_VGA0': '4'}\n"
           "with open(ini, 'w') as f:\n    cfg.write(f, space_around_delimiters=False)\n");
    Run();
    const std::string d = Dump();
    for (const char* line :
         {"Sorel S_Sorel_Input0=7", "Sorel S_Sorel_Input1=0", "Sorel S_Sorel_FilePath=/p/a.n04",
          "Pravo S_Pravo_VGA1=5", "Pravo S_Pravo_Video0=0", "Marcato S_Marcato_Video0=1",
          "Marcato S_Marcato_VGA0=4", "Duxel S_Duxel_SUBVGA0=keep me", "Pravo S_Pravo_SUBVGA1=9x"})
        EXPECT_TRUE(Has(d, line)) << line << "\n" << d;
}

// Any 7 read from the file would show in S_Sorel_Input0; the default 0 replaces it, and the marker
// goes from 2 to 1.
TEST_F(SetInitialState, MarkerTwoReadsNothing) {
    Python("cfg['AllDVI'] = {'S_DataIsExist': '2'}\ncfg['Sorel'] = {'S_Sorel_Input0': '7'}\n"
           "with open(ini, 'w') as f:\n    cfg.write(f)\n");
    Run();
    const std::string d = Dump();
    EXPECT_TRUE(Has(d, "Sorel S_Sorel_Input0=0")) << d;
    EXPECT_TRUE(Has(d, "AllDVI S_DataIsExist=1")) << d;
}

} // namespace
} // namespace controlwnd_test::set_initial_state_tests
