// What the control window's construction sends to the modules, on the wire of an emulated board:
// each frame is compared with the frame the same library call makes on a twin link.
#include <cstring>
#include <functional>

#include "common/emulator_link.h"
#include "common/twin_link.h"
#include "control_wnd_fixture.h"
#include "ctrl_zol/host_hooks.h"
#include "ctrl_zol/link_event_tag.h"
#include "platform/console_hooks.h"
#include "zolemu/emulator.h"

namespace controlwnd_test::control_wnd_wire_tests {
namespace {

constexpr int kWaitMs = 3000;

class Wire : public ControlWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        ControlWndTest::TearDown();
    }
    // A module known to both link objects.
    tmodule& Module(int id, int type, int images) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        return Add(id, type, 1, images);
    }
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
    }
};

TEST_F(Wire, LabelsAndOpenAllImagesByFamily) {
    tmodule& first = Module(0, 17, 2);
    first.B_Image[0][0].I_Flags = 1; // a label: sent once, by the control window
    std::memcpy(first.B_Image[0][0].I_LabelText, "CAM", 3);
    tmodule& old = Module(1, 8, 2);
    old.B_Image[0][0].I_Flags = 1;   // label on: its OSD lines, no OSD-1
    old.B_Image[0][1].I_Source = 0;  // OSD-1 values of input 0
    tmodule& ruv = Module(2, 13, 2); // family 13: nothing per image, its label neither
    ruv.B_Image[0][0].I_Flags = 1;
    tmodule& odd = Module(3, 17, 1);
    odd.B_Image[0][0].I_Source = 9; // an input index outside the images: the image's own
    Make();
    ExpectSameFrames([](CZOL_Net& t) {
        char cam[33] = "CAM", c[3] = {};
        t.RUV_SetLabel_8000(0, 0, cam, 0, c, c, 0, 10, 0, 0, 1);
        t.PLOX_Set_OSD1(0, 0, 0, 0, 0, 10, 20, nullptr, nullptr, nullptr, nullptr, 1);
        t.PLOX_Set_OSD1(0, 1, 0, 0, 0, 11, 21, nullptr, nullptr, nullptr, nullptr, 1);
        // The four-window creation and the control window each send the lines, at the window's corner.
        for (int k = 0; k < 2; ++k)
            t.PLOX_Set_OSD1(1, 0, 96, 108, 0, 10, 20, "", "", "", "", 0);
        t.PLOX_Set_OSD1(1, 1, 0, 0, 0, 10, 20, nullptr, nullptr, nullptr, nullptr, 1);
        t.PLOX_OpenCloseAllImage(1, 1);
        t.PLOX_Set_OSD1(3, 0, 0, 0, 0, 10, 20, nullptr, nullptr, nullptr, nullptr, 1);
    });
    EXPECT_FALSE(emu.Frames().empty());
}

// Product mode 2 reads the signal state of the signal-status images only after 0x20140212.
class SignalReads : public Wire, public ::testing::WithParamInterface<DWORD> {};

TEST_P(SignalReads, OfProductMode2AfterTheFirmwareDate) {
    const DWORD bios = GetParam();
    G_ProductMode = 2;
    tmodule& m = Module(0, 17, 3);
    m.B_SubType = 0x40;
    m.B_Image[0][0].I_AspectMode = 0x20;
    m.B_Image[0][2].I_AspectMode = 0x20;
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = bios;
    Make();
    EXPECT_EQ(G_LinkInUse[kLink], 1);
    ExpectSameFrames([bios](CZOL_Net& t) {
        for (int i = 0; i < 3; ++i)
            t.PLOX_Set_OSD1(0, i, 0, 0, 0, 10 + i, 20 + i, nullptr, nullptr, nullptr, nullptr, 1);
        if (bios <= 0x20140212u) return;
        for (const int i : {0, 2}) {
            char reply[10] = {};
            t.RUV_8000_Parameter(0, i, 1, static_cast<char>(0x82), 0, 10, reply, 0);
        }
    });
    EXPECT_EQ(emu.Frames().empty(), bios <= 0x20140212u);
}

INSTANTIATE_TEST_SUITE_P(Firmware, SignalReads, ::testing::Values(0x20140212u, 0x20140213u),
                         [](const ::testing::TestParamInfo<DWORD>& p) {
                             return p.param == 0x20140212u ? std::string("At20140212")
                                                           : std::string("After20140212");
                         });

// The control window tags each link object it keeps modules on with its link number: a second link
// that loses its data connection arms its own watchdog, not the current link's.
class LinkTag : public ControlWndTest {
  protected:
    static constexpr int kSecond = 2;
    void TearDown() override {
        ControlWndTest::TearDown();
        ctrl_zol::SetHostHooks({});
        for (int l : {kLink, kSecond})
            ctrl_zol::SetLinkEventTag(G_ZOLNet[l], 0);
        DisconnectDataLink(G_ZOLNet[kSecond]);
        emu.Stop();
        G_ZOLNet[kSecond].m_BoardClass[0] = 0;
        G_MasterID[kSecond] = 0;
        G_FoundCount[kSecond] = 0;
    }
    zolemu::Emulator emu;
    guikit::DialogAnswers answers;
};

TEST_F(LinkTag, ALostSecondLinkArmsItsOwnWatchdog) {
    ASSERT_TRUE(emu.Start());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kSecond], emu, kWaitMs));
    Add(0, 17, 1, 1);
    G_Module[kSecond][0] = G_Module[kLink][0];
    G_FoundID[kSecond][G_FoundCount[kSecond]++] = 0;
    G_ZOLNet[kSecond].m_Style[0] = 17;
    G_ZOLNet[kSecond].m_BoardClass[0] = 2;
    G_MasterID[kSecond] = 0;
    G_LinkList[1] = kSecond;
    G_LinkCount = 2;
    ASSERT_EQ(ctrl_zol::LinkEventTag(G_ZOLNet[kSecond]), 0);
    W_ControlWnd& w = Make();
    EXPECT_EQ(ctrl_zol::LinkEventTag(G_ZOLNet[kLink]), kLink);
    EXPECT_EQ(ctrl_zol::LinkEventTag(G_ZOLNet[kSecond]), kSecond);

    ctrl_zol::SetHostHooks(ConsoleHostHooks());
    emu.DropDataLink(true);
    const auto& watchdog = w.m_pOption->m_Watchdog;
    for (int i = 0; i < 200 && !watchdog[kSecond].armed; ++i)
        guikit::ProcessEvents(10);
    EXPECT_EQ(watchdog[kSecond].armed, 1);
    EXPECT_EQ(watchdog[kLink].armed, 0) << "the current link is not the one lost";
}

} // namespace
} // namespace controlwnd_test::control_wnd_wire_tests
