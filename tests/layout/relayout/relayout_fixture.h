// The re-layout tests' fixture: a real control window over a module of one output, the program INI
// in a folder of its own, and a variant with an emulated board on the link.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "controlwnd/control_wnd_fixture.h"
#include "layout/output_geometry.h"
#include "layout/relayout_control_window.h"
#include "moduledb/image_geometry.h"
#include "startup/startup_state.h"
#include "zolemu/emulator.h"

namespace relayout_test {

using controlwnd_test::ControlWndTest;
using controlwnd_test::kLink;

template <class Case> std::string CaseName(const ::testing::TestParamInfo<Case>& p) {
    return p.param.name;
}

constexpr int kModeFullHD = 13; // 1920 x 1080, 16:9
constexpr int kModeXGA = 0;     // 1024 x 768, 4:3

class Relayout : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        savedIni = G_InitialDataIni;
        G_InitialDataIni = dir.file("initial.ini");
        G_ScreenWidth = 1920;
        G_ScreenHeight = 1080;
        G_GUI_DisplayNx = 2;
    }
    void TearDown() override {
        ControlWndTest::TearDown();
        G_InitialDataIni = savedIni;
        G_ProductMode = 0;
    }
    // A family-13 module in window-size mode 1 (no signal query) on output mode `mode`, derived.
    tmodule& Module(int id, int mode, int images = 4) {
        tmodule& m = Add(id, 13, 1, images);
        m.BoardVariant = 1;
        m.B_OutputMode[0] = mode;
        DeriveOutputGeometry(kLink, id, 0, 0);
        return m;
    }
    void Run(W_ControlWnd& w, int id = 0, int forceSend = 0, int fill = 1) {
        RelayoutControlWindow(&w, kLink, id, 255, forceSend, fill, 0);
        guikit::ProcessEvents(5);
    }
    std::string IniValue(const char* section, const char* key) {
        const std::string out = dir.file("value.txt");
        const std::string cmd =
            std::string(DEBIAN_PYTHON) +
            " -c \"import configparser,sys; c=configparser.ConfigParser(); c.read(sys.argv[1]); "
            "print(c['" +
            section + "']['" + key + "'])\" " + G_InitialDataIni + " > " + out;
        if (std::system(cmd.c_str()) != 0) return "?";
        std::string v;
        std::getline(std::ifstream(out), v);
        return v;
    }
    static RECT Client(CWnd* w) {
        RECT r;
        w->GetClientRect(&r);
        return r;
    }

    TempDir dir;
    std::string savedIni;
};

// Against an emulated board.
class RelayoutWire : public Relayout {
  protected:
    void SetUp() override {
        Relayout::SetUp();
        ASSERT_TRUE(emu.Start());
        ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink], emu, 3000));
    }
    void TearDown() override {
        DisconnectDataLink(G_ZOLNet[kLink]);
        emu.Stop();
        Relayout::TearDown();
    }
    zolemu::Emulator emu;
};

} // namespace relayout_test
