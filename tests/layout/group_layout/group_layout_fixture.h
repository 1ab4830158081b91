// A control window over modules of link 1 whose program folder and INI lie in a folder of the test.
#pragma once

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "../../controlwnd/control_wnd_fixture.h"
#include "common/temp_dir.h"
#include "layout/group_layout_file.h"

namespace layout_group_test {

using controlwnd_test::kLink;

class GroupLayoutTest : public controlwnd_test::ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        m_savedDir = G_SoftwareDir;
        m_savedIni = G_InitialDataIni;
        G_SoftwareDir = m_dir.path();
        G_InitialDataIni = m_dir.file("Initial.ini");
    }
    void TearDown() override {
        ControlWndTest::TearDown();
        G_SoftwareDir = m_savedDir;
        G_InitialDataIni = m_savedIni;
        G_IsSystem_agi = 0;
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    // Runs Debian's Python on a script with the arguments; its standard output.
    std::string Python(const std::string& script, const std::string& args = "") {
        const std::string py = m_dir.file("script.py"), out = m_dir.file("out.txt");
        std::ofstream(py) << script;
        const std::string cmd = std::string(DEBIAN_PYTHON) + " " + py + " " + args + " > " + out;
        if (std::system(cmd.c_str()) != 0) return "?";
        return Read(out);
    }
    static timage& Image(int id, int i) { return G_Module[kLink][id].B_Image[0][i]; }

    TempDir m_dir;
    std::string m_savedDir, m_savedIni;
};

} // namespace layout_group_test
