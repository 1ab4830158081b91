// The raise buttons at the emulator: the plain raise, full screen moved on a Halvard 4H output, the
// layer-lock pulse and the pair state of the older families.
#include "image_switch_fixture.h"

namespace optionpanel_test::raise_button_tests {
namespace {

using D = D_Option;

class RaiseButtons : public ImageSwitchTest {
  protected:
    D_Option& Press(int n) {
        D_Option& p = m_panel ? *m_panel : Make();
        ClearFrames();
        EXPECT_TRUE(p.GetDlgItem(D::RaiseButtonId(n))->IsWindowEnabled()) << "button " << n;
        guikit::Click(&p, D::RaiseButtonId(n));
        guikit::ProcessEvents(20);
        return p;
    }
    // A type 17 in product mode 2 whose output 0 shows image 1 full screen.
    tmodule& Halvard(int subType, DWORD bios) {
        G_ProductMode = 2;
        tmodule& m = Module(0, 17, 4, subType, bios);
        m.B_FullScreen[0] = 1;
        m.B_FullScreenImage[0] = 0;
        m.B_Image[0][0].I_IsFullScreen = 1;
        return m;
    }
};

struct FullScreenCase {
    const char* name;
    int subType;
    BYTE flags; // byte 4 of the type-24 block
    int selector;
};
class FullScreenMove : public RaiseButtons, public ::testing::WithParamInterface<FullScreenCase> {};

// Button 2 makes image 2 the full-screen image; a Halvard 4H or 2H2U whose board keeps a selector
// (bit 7 of byte 4) writes the image into its low two bits.
TEST_P(FullScreenMove, Button2MakesImage2FullScreen) {
    const FullScreenCase& c = GetParam();
    tmodule& m = Halvard(c.subType, 0x20130610);
    m.B_ExtOutput[4] = c.flags;
    G_ModulePanelFields[kLink][0].B_FullScreenSelector = 0xF0;
    Press(2);
    ExpectFramesOfKind([&](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 1, 0); });
    EXPECT_EQ(m.B_FullScreenImage[0], 1);
    EXPECT_EQ(m.B_Image[0][0].I_IsFullScreen, 0);
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 1);
    EXPECT_TRUE(Wnd(0, 1)->IsWindowVisible());
    EXPECT_EQ(G_ModulePanelFields[kLink][0].B_FullScreenSelector, c.selector);
}

INSTANTIATE_TEST_SUITE_P(SubTypes, FullScreenMove,
                         ::testing::Values(FullScreenCase{"Halvard2x2v", 3, 0x80, 0xF0},
                                           FullScreenCase{"Halvard4HWithSelector", 64, 0x80, 0xF1},
                                           FullScreenCase{"Halvard2H2UWithSelector", 65, 0x80, 0xF1},
                                           FullScreenCase{"Halvard4HWithoutSelector", 64, 0x00, 0xF0}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// Before 2012-05-31, or outside product mode 2, the full-screen image stays.
TEST_F(RaiseButtons, FullScreenStaysOnOlderFirmwareAndOutsideProductMode2) {
    tmodule& m = Halvard(0, 0x20120530);
    Press(2);
    EXPECT_EQ(m.B_FullScreenImage[0], 0);
    ExpectNoFramesOfKind([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 1, 0); });
    m.B_Image[0][0].I_IsFullScreen = 1;
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20130610;
    G_ProductMode = 1;
    Press(2);
    EXPECT_EQ(m.B_FullScreenImage[0], 0);
    ExpectNoFramesOfKind([](CZOL_Net& t) { t.Tessel_Set_FullScreen(0, 1, 0); });
}

// With the layer lock bit (bit 6 of byte 4) set, a press in product mode 2 from 2013-06-10 sends the
// type-24 block twice: with the bit cleared, then with it set again.
TEST_F(RaiseButtons, LayerLockBitIsPulsedAroundTheRaise) {
    tmodule& m = Halvard(0, 0x20130610);
    m.B_FullScreen[0] = 0;
    m.B_ExtOutput[4] = 0x41;
    m.B_ExtOutput[0] = 0x12;
    Press(3);
    ExpectFramesOfKind([&](CZOL_Net& t) {
        BYTE block[24];
        std::copy(std::begin(m.B_ExtOutput), std::end(m.B_ExtOutput), block);
        block[4] = 0x01;
        t.RUV_ANY(0, 24, block, 0);
        block[4] = 0x41;
        t.RUV_ANY(0, 24, block, 0);
    });
    EXPECT_EQ(m.B_ExtOutput[4], 0x41);
    EXPECT_EQ(CanvasOrder(0).front(), 2);
    // The day before, nothing is pulsed.
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20130609;
    Press(4);
    ExpectNoFramesOfKind([&](CZOL_Net& t) { t.RUV_ANY(0, 24, m.B_ExtOutput, 0); });
    EXPECT_EQ(CanvasOrder(0).front(), 3);
}

// An older-family image 1 that lies behind the others: the flag goes, the module brings it back,
// and the pair is raised with image 1 on top, on the canvas and on the module.
TEST_F(RaiseButtons, OlderFamilyToBackImageIsBroughtBackThenRaised) {
    tmodule& m = Module(0, 8, 4);
    m.B_Image[0][0].I_ToBack = 1;
    m.B_WndSeries_Slave1[0] = 0;
    m.B_WndSeries_Slave1[1] = 1;
    m.B_SlaveSeries[0] = 0;
    m.B_SlaveSeries[1] = 1;
    ShowOSD(m, 0);
    Wnd(0, 3)->BringWindowToTop();
    Press(1);
    // The label placement and then the OSD text each send the text of image 1.
    ExpectFrames([&](CZOL_Net& t) {
        t.PLOX_BringToBottom(0, 0, 0);
        t.ZOL_BringToTop(0, code, 0, 0);
        SendOSDOn(t, 0, 0);
        SendOSDOn(t, 0, 0);
    });
    EXPECT_EQ(m.B_Image[0][0].I_ToBack, 0);
    EXPECT_EQ((std::vector<int>{m.B_WndSeries_Slave1[0], m.B_WndSeries_Slave1[1], m.B_SlaveSeries[0],
                                m.B_SlaveSeries[1]}),
              (std::vector<int>{1, 0, 1, 0}));
    const std::vector<int> order = CanvasOrder(0);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 2), (std::vector<int>{0, 1}));
    EXPECT_EQ(m.I_FadeLevel, 32);
    EXPECT_EQ(m.B_Image[0][0].I_LabelDirty, 1);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "raise_button_older_pair").empty());
}

// In the Full Screen layout the pressed image becomes the layout's image: the old one's label
// settings are sent again, the new one comes to the top on the module; no OSD text is sent.
TEST_F(RaiseButtons, FullScreenLayoutTakesThePressedImage) {
    tmodule& m = Module(0, 9, 4);
    m.I_IsFullScreenLayout() = 1;
    m.I_FullScreenLayoutImage = 0;
    m.B_Image[0][0].I_LabelDirty = 1;
    ShowOSD(m, 2);
    D_Option& p = Make();
    p.EnableDlgItem(D::RaiseButtonId(3), TRUE);
    Press(3);
    // The old image's label switched off, the new one raised, its label placed once: no OSD text.
    ExpectFramesOfKind([&](CZOL_Net& t) {
        ClearOSDOn(t, 0, 0);
        t.ZOL_BringToTop(0, code, 2, 0);
        SendOSDOn(t, 0, 2);
    });
    EXPECT_EQ(m.I_FullScreenLayoutImage, 2);
    EXPECT_EQ(CanvasOrder(0).front(), 2);
    EXPECT_EQ(m.B_Image[0][0].I_LabelDirty, 0);
    EXPECT_EQ(m.B_Image[0][2].I_LabelDirty, 1);
}

// The layer lists and fade level of buttons 1 to 4 on an older family, without a to-back image.
struct OlderCase {
    int n;
    std::vector<int> lists; // Slave1[0..1], Slave2[0..1], SlaveSeries[0..1]
    int fade;
};
class OlderRaise : public RaiseButtons, public ::testing::WithParamInterface<OlderCase> {};

TEST_P(OlderRaise, FollowsTheButtonTable) {
    const OlderCase& c = GetParam();
    tmodule& m = Module(0, 11, 4);
    for (int* f : {m.B_WndSeries_Slave1, m.B_WndSeries_Slave2, m.B_SlaveSeries})
        f[0] = f[1] = 7;
    Press(c.n);
    EXPECT_EQ((std::vector<int>{m.B_WndSeries_Slave1[0], m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[0],
                                m.B_WndSeries_Slave2[1], m.B_SlaveSeries[0], m.B_SlaveSeries[1]}),
              c.lists);
    EXPECT_EQ(m.I_FadeLevel, c.fade);
    ExpectNoFramesOfKind([](CZOL_Net& t) { t.PLOX_BringToBottom(0, 0, 0); });
}

INSTANTIATE_TEST_SUITE_P(Buttons, OlderRaise,
                         ::testing::Values(OlderCase{1, {1, 0, 7, 7, 1, 0}, 32},
                                           OlderCase{2, {0, 1, 7, 7, 1, 0}, 32},
                                           OlderCase{3, {7, 7, 3, 2, 0, 1}, 0},
                                           OlderCase{4, {7, 7, 2, 3, 0, 1}, 0}),
                         [](const auto& tc) { return "Button" + std::to_string(tc.param.n); });

// Buttons 5 to 8 do nothing on the older families: no frame, no restack, no fade level.
class OlderHighButtons : public RaiseButtons, public ::testing::WithParamInterface<int> {};

TEST_P(OlderHighButtons, DoNothing) {
    tmodule& m = Module(0, GetParam(), 8);
    m.I_FadeLevel = 9;
    D_Option& p = Make();
    for (int n = 5; n <= 8; ++n) {
        Wnd(0, n - 1)->ShowWindow(SW_SHOW);
        Wnd(0, 0)->BringWindowToTop();
        ClearFrames();
        p.EnableDlgItem(D::RaiseButtonId(n), TRUE);
        guikit::Click(&p, D::RaiseButtonId(n));
        guikit::ProcessEvents(20);
        EXPECT_TRUE(emu.Frames().empty()) << n;
        EXPECT_EQ(CanvasOrder(0).front(), 0) << n;
    }
    EXPECT_EQ(m.I_FadeLevel, 9);
}

INSTANTIATE_TEST_SUITE_P(Families, OlderHighButtons, ::testing::Values(8, 9, 11),
                         [](const auto& tc) { return "Family" + std::to_string(tc.param); });

// The plain raise of other types, and the type-17 raise of buttons 5 to 8 on output 0.
TEST_F(RaiseButtons, OtherTypesBringTheImageToTheTop) {
    Module(0, 16, 8);
    Module(1, 17, 8, 5);
    D_Option& p = Make();
    ClearFrames();
    guikit::Click(&p, D::RaiseButtonId(3));
    EXPECT_EQ(CanvasOrder(0).front(), 2);
    G_V.G_nID = 1;
    p.RefreshPanel();
    ASSERT_TRUE(p.GetDlgItem(D::RaiseButtonId(6))->IsWindowEnabled());
    guikit::Click(&p, D::RaiseButtonId(6));
    EXPECT_EQ(CanvasOrder(1).front(), 5);
    EXPECT_EQ(G_Module[kLink][1].B_WndTop_ZOL4x[0], 5);
}

// The partners of a to-back image in full screen come up in the order of its pair; an image at index
// 4 or more raises nothing and still counts as found.
TEST_F(RaiseButtons, RaiseFullScreenLayers) {
    tmodule& m = Module(0, 8, 6);
    D_Option& p = Make();
    m.B_WndSeries_Slave2[0] = 3;
    m.B_WndSeries_Slave2[1] = 2;
    m.B_FullScreen[0] = 1;
    EXPECT_EQ(p.RaiseFullScreenLayers(1), 1) << "no to-back image";
    m.B_Image[0][0].I_ToBack = 1;
    Wnd(0, 5)->BringWindowToTop();
    EXPECT_EQ(p.RaiseFullScreenLayers(1), 0);
    const std::vector<int> order = CanvasOrder(0);
    EXPECT_EQ(std::vector<int>(order.begin(), order.begin() + 3), (std::vector<int>{2, 3, 1}));
    m.B_Image[0][0].I_ToBack = 0;
    m.B_Image[0][4].I_ToBack = 1;
    Wnd(0, 5)->BringWindowToTop();
    EXPECT_EQ(p.RaiseFullScreenLayers(1), 0);
    EXPECT_EQ(CanvasOrder(0).front(), 5);
    m.B_FullScreen[0] = 0;
    EXPECT_EQ(p.RaiseFullScreenLayers(1), 1) << "output not in full screen";
}

} // namespace
} // namespace optionpanel_test::raise_button_tests
