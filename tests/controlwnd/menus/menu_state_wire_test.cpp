// What the menu refresh and the Map Structure commands send to an emulated module: each frame is
// compared with the frame the same library call makes on a twin link.
#include <QDir>
#include <QMenu>

#include <functional>

#include "common/twin_link.h"
#include "control_wnd_fixture.h"
#include "controlwnd/swap_state.h"
#include "trace_capture.h"
#include "zolemu/emulator.h"
#include "zolemu/module_model.h"

namespace controlwnd_test::menu_state_wire_tests {
namespace {

// Plays a control window and a directly called twin link against two emulated modules, so that no
// frame bytes have to be written out by hand. The Make helpers give both sides the same style,
// versions and module setup, create the window and then empty the frame records. A test next
// triggers a refresh or a menu command on the window, replays the expected library calls through
// ExpectSameFrames, and reads the menu flags or the stored module bytes. Anything set on one side
// only would make the comparison meaningless.
constexpr int kWaitMs = 3000;

// Zero-pads the text to the 46 bytes that ReadsOf requests: "NO SYNC" fills bytes 0 to 6 and 39
// zeros follow. The text may have at most 46 characters, since std::copy checks no bounds.
std::vector<uint8_t> Text46(const std::string& s) {
    std::vector<uint8_t> out(46, 0);
    std::copy(s.begin(), s.end(), out.begin());
    return out;
}

class MenuWire : public ControlWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        // A fatal failure in SetUp makes the test framework skip the test body, while TearDown
        // still runs.
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        // The product mode is global; left at 3 it would reach the next test.
        G_ProductMode = 0;
        ControlWndTest::TearDown();
    }
    W_ControlWnd& MakeBrennic(int subType) {
        G_ProductMode = 3;
        G_ZOLNet[kLink].m_Style[0] = twin.m_Style[0] = 17;
        tmodule& m = Add(0, 17);
        m.B_SubType = BYTE(subType);
        twin.m_BIOSver[0] = G_ZOLNet[kLink].m_BIOSver[0];
        for (zolemu::ModuleModel* model : {&model, &twinModel}) {
            zolemu::ModuleSetup setup;
            setup.style = 17;
            model->SetModule(0, setup);
        }
        // Created last, so that the window starts with the mode, style and sub-type already in
        // place.
        W_ControlWnd& w = Make();
        // Drops the traffic of window creation, which the twin has no counterpart for.
        emu.ClearRecords();
        twinEmu.ClearRecords();
        return w;
    }
    // Both models hold the same data, so the window's reads and the twin's replay get the same
    // answers.
    void SetInput(const std::string& text, std::vector<uint8_t> state) {
        for (zolemu::ModuleModel* m : {&model, &twinModel}) {
            m->SetMemory(0, 128, 0, 0, Text46(text));
            m->SetMemory(0, 248, 0, 0, state);
        }
    }
    // Call it after the window has acted. It compares everything recorded since the last
    // ClearRecords, not just the latest action.
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
        // Two empty records would also compare equal.
        EXPECT_FALSE(emu.Frames().empty());
    }
    // Text first, then state, the order in which the refresh is expected to read. The 47-byte
    // buffer keeps a final zero after 46 bytes, and char(248) has the bit pattern 0xF8 whether or
    // not char is signed.
    static void ReadsOf(CZOL_Net& t) {
        char text[47] = {};
        char state[3] = {};
        t.RUV_8000_Parameter(0, 0, 1, char(128), 0, 46, text, 0);
        t.RUV_8000_Parameter(0, 0, 1, char(248), 0, 3, state, 0);
    }
    UINT State(W_ControlWnd& w, UINT id) { return w.m_MainMenu.GetMenuState(id, MF_BYCOMMAND); }
    zolemu::ModuleModel model{emu}, twinModel{twinEmu};
};

TEST_F(MenuWire, ProductMode3ReadsTheSignalTextAndState) {
    W_ControlWnd& w = MakeBrennic(0x78);
    TraceCapture trace;
    SetInput("NO SYNC", {9, 1, 0});
    w.RefreshMenuState(kLink, 0, 0);
    ExpectSameFrames(ReadsOf);
    EXPECT_EQ(w.m_InputSignalText, "NO SYNC");
    // The trace line may arrive after the refresh has returned, hence the wait.
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("NO SYNC"); }));
    EXPECT_EQ(State(w, 33348) & MF_GRAYED, 0u);
    CMenu* moduleParameter = w.m_MainMenu.GetSubMenu(1)->GetSubMenu(6);
    ASSERT_NE(moduleParameter, nullptr);
    EXPECT_EQ(moduleParameter->GetMenuState(9, MF_BYPOSITION) & MF_GRAYED, 0u);
    EXPECT_EQ(State(w, 33368) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(State(w, 33367) & MF_CHECKED, 0u);

    QMenu* settings = w.m_MainMenu.GetSubMenu(1)->GetQMenu();
    // The menu was never opened, so it is sized by hand before the grab.
    settings->adjustSize();
    QDir().mkpath(QStringLiteral("screenshots"));
    EXPECT_TRUE(settings->grab().save(QStringLiteral("screenshots/menu_settings_mode3.png")));

    // Any other text greys Color Bar; another state greys Map Structure.
    SetInput("1080i59.94", {3, 0, 0});
    // The records still hold the first round's frames, so this round checks only the text and the
    // menu.
    w.RefreshMenuState(kLink, 0, 0);
    EXPECT_EQ(w.m_InputSignalText, "1080i59.94");
    EXPECT_EQ(State(w, 33348) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(moduleParameter->GetMenuState(9, MF_BYPOSITION) & MF_GRAYED, MF_GRAYED);
}

TEST_F(MenuWire, SilentModuleLeavesTheEmptyTextAndZeroState) {
    W_ControlWnd& w = MakeBrennic(0x78);
    emu.SetSilent(true);
    w.RefreshMenuState(kLink, 0, 0);
    EXPECT_EQ(w.m_InputSignalText, "");
    EXPECT_EQ(w.m_InputState[0], 0);
    // An empty text leaves Color Bar enabled just as "NO SYNC" does, whereas a zero state greys
    // Map Structure.
    EXPECT_EQ(State(w, 33348) & MF_GRAYED, 0u);
    EXPECT_EQ(w.m_MainMenu.GetSubMenu(1)->GetSubMenu(6)->GetMenuState(9, MF_BYPOSITION) & MF_GRAYED,
              MF_GRAYED);
}

TEST_F(MenuWire, MapStructureSendsTheBlockWithType41) {
    W_ControlWnd& w = MakeBrennic(0x79);
    w.SendMessage(WM_COMMAND, 33366, 1);
    EXPECT_EQ(G_Module[kLink][0].B_BrennicBytes[kMapStructureByte], 2);
    ExpectSameFrames([](CZOL_Net& t) {
        // The map structure value 2 travels in the middle byte; the first byte is the video
        // channel, still 0 here.
        unsigned char block[3] = {0, 2, 0};
        t.RUV_ANY(0, 41, block, 0);
    });
}

TEST_F(MenuWire, VideoChannelSendsTheBlockWithType41) {
    W_ControlWnd& w = MakeBrennic(0x78);
    w.SendMessage(WM_COMMAND, 33368, 1);
    EXPECT_EQ(G_Module[kLink][0].B_BrennicBytes[kVideoChannelByte], 1);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char block[3] = {1, 0, 0};
        t.RUV_ANY(0, 41, block, 0);
    });
}

// Family 15, product mode 0: the Safe Area rule asks the module for its signal types, and only
// outside simulation; the top image's type 1 or 2 enables Safe Area.
class SafeAreaWire : public MenuWire {
  protected:
    W_ControlWnd& MakeFamily15(BYTE topType) {
        G_ZOLNet[kLink].m_Style[0] = twin.m_Style[0] = 15;
        tmodule& m = Add(0, 15);
        m.BoardVariant = 0;
        m.BoardOptions(0)[kSlotBoard] = 1;
        // Image 1 is on top, so entry 1 of the type list below decides: topType 2 gives {0x40, 2,
        // 0x40, 0x40}.
        m.B_WndTop_ZOL4x[0] = 1;
        for (CZOL_Net* n : {&G_ZOLNet[kLink], &twin}) {
            n->m_BIOSver[0] = n->m_MBABIOSver[0] = 0x20120101;
        }
        const std::vector<uint8_t> types = {0x40, topType, 0x40, 0x40};
        for (zolemu::ModuleModel* model : {&model, &twinModel}) {
            zolemu::ModuleSetup setup;
            setup.style = 15;
            model->SetModule(0, setup);
            model->SetMemory(0, 8, 0xFF, 41, types);
        }
        W_ControlWnd& w = Make();
        emu.ClearRecords();
        twinEmu.ClearRecords();
        return w;
    }
};

TEST_F(SafeAreaWire, TheTopImagesSignalTypeEnablesSafeArea) {
    W_ControlWnd& w = MakeFamily15(2);
    w.RefreshMenuState(kLink, 0, 0);
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char types[8] = {};
        t.RUV_Check_SignalType(0, types, 0);
    });
    EXPECT_EQ(State(w, 33232) & MF_GRAYED, 0u);
}

TEST_F(SafeAreaWire, AnHDInputKeepsSafeAreaGreyed) {
    W_ControlWnd& w = MakeFamily15(0x40);
    w.RefreshMenuState(kLink, 0, 0);
    // Shows that the module was asked, so the grey comes from its answer and not from a skipped
    // query.
    EXPECT_FALSE(emu.Frames().empty());
    EXPECT_EQ(State(w, 33232) & MF_GRAYED, MF_GRAYED);
}

TEST_F(SafeAreaWire, SimulationAsksNothing) {
    W_ControlWnd& w = MakeFamily15(2);
    // Switched on only after the window exists, and off again before the checks. The module still
    // holds type 2, which would enable Safe Area if it were read.
    G_SimulationMode = 1;
    w.RefreshMenuState(kLink, 0, 0);
    G_SimulationMode = 0;
    EXPECT_TRUE(emu.Frames().empty());
    // The simulated answer gives image 1 the HD type: Safe Area stays greyed.
    EXPECT_EQ(State(w, 33232) & MF_GRAYED, MF_GRAYED);
}

} // namespace
} // namespace controlwnd_test::menu_state_wire_tests
