// The simulation save of the exit sequence (simulation mode 2): the chosen folder's link folder
// replaced, the backup, and "Simulator.ini" read back with Python's struct.
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "common/temp_dir.h"
#include "control_wnd_fixture.h"
#include "params/simulation_folders.h"
#include "startup/simulation.h"

namespace controlwnd_test::exit_simulation_save_tests {
namespace {

namespace fs = std::filesystem;

class SimulationSave : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_SimulationMode = 2;
        G_DataRoot = dir.path();
        G_TempFolder = "/Korvane_ZOL/Temporary";
        G_InitialDataIni = dir.file("JRPInitialdata.ini");
        G_LinkIP[1] = 0x7F000001;
        for (tsimmodule& r : G_SimModule)
            r = tsimmodule{};
        for (tsimmodule& r : G_SimModule)
            r.moduleID = 255;
        for (int i = 0; i < kSimHeaderSize; ++i)
            G_SimHeader[i] = static_cast<BYTE>(i);
        for (int id : {0, 2}) {
            Add(id, 17).B_GroupIndex[0] = static_cast<BYTE>(id + 3);
            SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
            G_SimModule[id].moduleID = static_cast<BYTE>(id);
            G_SimModule[id].type = 17;
        }
        // The simulated modules' mirror folders.
        for (const char* module : {"ZOLH1_1", "ZOLH1_3"})
            fs::create_directories(dir.path() + "/Korvane_ZOL/Temporary/" + module);
        // The chosen folder holds an older save with a link to a file outside it.
        folder = dir.path() + "/saves/one";
        fs::create_directories(folder + "/IP127.0.0.1/ZOLH1_1");
        std::ofstream(folder + "/IP127.0.0.1/old.txt") << "old";
        std::ofstream(dir.file("sentinel")) << "keep";
        fs::create_symlink(dir.file("sentinel"), folder + "/IP127.0.0.1/link");
        CDialog::SetModalObserver([this](CDialog& d) {
            auto& sim = static_cast<D_Simulation&>(d);
            EXPECT_EQ(sim.m_nMode, 0);
            sim.m_szResultFolder = folder;
            d.EndDialog(IDOK);
        });
    }
    void TearDown() override {
        CDialog::SetModalObserver(nullptr);
        G_SimulationMode = 0;
        ControlWndTest::TearDown();
        G_InitialDataIni.clear();
    }
    TempDir dir;
    std::string folder;
    guikit::DialogAnswers answers;
};

TEST_F(SimulationSave, ReplacesTheLinkFolderAndWritesSimulatorIni) {
    Make();
    G_pControlWnd->SendMessage(WM_CLOSE);
    guikit::ProcessEvents(20);
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_TRUE(answers.Asked().empty()); // no question in simulation
    // The older save is gone, the backup of the modules is in its place.
    EXPECT_FALSE(fs::exists(folder + "/IP127.0.0.1/old.txt"));
    EXPECT_FALSE(fs::is_symlink(folder + "/IP127.0.0.1/link"));
    EXPECT_TRUE(fs::exists(dir.file("sentinel")));
    for (const char* module : {"ZOLH1_1", "ZOLH1_3"})
        for (const char* name : {"System.agi", "Software.inf", "Latest"})
            EXPECT_TRUE(fs::exists(folder + "/IP127.0.0.1/" + module + "/" + name)) << module << "/" << name;
    // Python's struct: the header's first word, each entry's first word and its group byte.
    std::ofstream(dir.file("p.py")) << "import struct\nb = open('" << folder
                                    << "/Simulator.ini', 'rb').read()\n"
                                    << "print(len(b), struct.unpack_from('<H', b, 0)[0], b[2])\n"
                                    << "for i in range(203, len(b), 19):\n"
                                    << "    print(struct.unpack_from('<H', b, i)[0], b[i + 7], b[i + 12])\n";
    ASSERT_EQ(std::system(
                  (std::string(DEBIAN_PYTHON) + " " + dir.file("p.py") + " > " + dir.file("p.out")).c_str()),
              0);
    std::ifstream in(dir.file("p.out"));
    const std::string out((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(out, "241 203 2\n19 0 3\n19 2 5\n");
}

TEST_F(SimulationSave, AFailedBackupKeepsTheWindow) {
    folder = dir.path() + "/saves/a|b"; // not a folder name
    Make();
    G_pControlWnd->SendMessage(WM_CLOSE);
    guikit::ProcessEvents(20);
    ASSERT_NE(G_pControlWnd, nullptr);
    EXPECT_EQ(G_pControlWnd->m_pProgress, nullptr);
    EXPECT_EQ(G_pControlWnd->m_Exiting, 0);
    EXPECT_FALSE(fs::exists(folder + "/Simulator.ini"));
    ASSERT_FALSE(answers.Asked().empty());
    EXPECT_EQ(answers.Asked().back().caption, "WARNING");
}

} // namespace
} // namespace controlwnd_test::exit_simulation_save_tests
