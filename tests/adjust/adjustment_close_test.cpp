// OK and Cancel: what the records keep, what Cancel re-sends, the command log line and the window
// group's visibility across links.
#include <cstring>

#include "adjust/vga_router.h"
#include "adjustment_fixture.h"
#include "platform/console_hooks.h"
#include "startup/command_log.h"

namespace adjust_test::adjustment_close_tests {
namespace {

class Closing : public AdjustmentTest {};

// Cancel re-sends every open image as it was found (PLOX even images without sharpness, no Cb or
// Cr), and the keys always.
TEST_F(Closing, CancelResendsEveryOpenImageAndTheKeys) {
    tmodule& m = Module({8});
    m.B_Image[0][3].I_IsOpen = 0;
    const timage found[4] = {m.B_Image[0][0], m.B_Image[0][1], m.B_Image[0][2], m.B_Image[0][3]};
    BYTE keys[6];
    std::memcpy(keys, m.B_ColorKey[0], 6);
    Run([&](D& d) {
        ClickArrow(d, D::kSlider[D::kHue]);
        ClickArrow(d, D::IDC_KEY_HIGH);
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 1);
        ClickArrow(d, D::kSlider[D::kSharpness]);
        ClearFrames();
        guikit::Click(&d, IDCANCEL);
    });
    const auto sent = FramesOfKinds([&](CZOL_Net& t) {
        t.ZOL_SetColorKEY(kID, reinterpret_cast<const char*>(keys), 0);
        for (int j = 0; j < 3; ++j) {
            const timage& im = found[j];
            const int values[5] = {im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1], im.I_Adjust[6],
                                   im.I_Adjust[7]};
            for (int reg = 0; reg <= (j % 2 ? 4 : 3); ++reg)
                t.PLOX_Adjustment(kID, j, reg, values[reg]);
        }
    });
    EXPECT_EQ(sent.first, sent.second);
    for (int j = 0; j < 4; ++j)
        EXPECT_EQ(std::memcmp(m.B_Image[0][j].I_Adjust, found[j].I_Adjust, sizeof found[j].I_Adjust), 0) << j;
    EXPECT_EQ(std::memcmp(m.B_ColorKey[0], keys, 6), 0);
}

// Default clears the VGA gain flag, yet Cancel puts the gain back; gamma too, on families 15 and 16
// with or without a changed image.
TEST_F(Closing, CancelAfterDefaultPutsBackTheVgaGainAndTheGamma) {
    tmodule& m = Module({15, 0, 1, 0x20061201});
    std::fill(m.B_VGAGain[0], m.B_VGAGain[0] + 3, BYTE(50));
    std::fill(m.B_Gamma[0], m.B_Gamma[0] + 3, BYTE(40));
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_DEFAULT);
        EXPECT_EQ(m.B_VGAGain[0][0], 68);
        ClearFrames();
        guikit::Click(&d, IDCANCEL);
    });
    BYTE gain[3] = {50, 50, 50};
    char gamma[3] = {40, 40, 40};
    const auto sent = FramesOfKinds([&](CZOL_Net& t) {
        t.RUV_VGA_Gain(kID, 255, gain, 0);
        t.RUV_Gamma(kID, gamma, 0);
    });
    EXPECT_EQ(sent.first, sent.second);
    EXPECT_EQ(m.B_VGAGain[0][2], 50);
    EXPECT_EQ(m.B_Gamma[0][1], 40);
}

TEST_F(Closing, Family16GammaMovedAloneIsPutBackByCancel) {
    tmodule& m = Module({16, 0, 1, 0x20061201});
    std::fill(m.B_Gamma[0], m.B_Gamma[0] + 3, BYTE(30));
    m.B_Image[0][0].I_IsOpen = m.B_Image[0][1].I_IsOpen = m.B_Image[0][2].I_IsOpen =
        m.B_Image[0][3].I_IsOpen = 0;
    Run([&](D& d) {
        ClickArrow(d, D::IDC_GAMMA);
        EXPECT_EQ(m.B_Gamma[0][0], 31);
        ClearFrames();
        guikit::Click(&d, IDCANCEL);
    });
    char gamma[3] = {30, 30, 30};
    const auto sent = FramesOfKinds([&](CZOL_Net& t) { t.RUV_Gamma(kID, gamma, 0); });
    EXPECT_EQ(sent.first, sent.second);
    EXPECT_EQ(m.B_Gamma[0][0], 30);
}

// OK stores the working values into the selected image and hands the log line to the link's window.
TEST_F(Closing, OkStoresTheImageAndLogsTheLine) {
    tmodule& m = Module({8});
    const ctrl_zol::HostHooks before = ctrl_zol::GetHostHooks();
    ctrl_zol::SetHostHooks(ConsoleHostHooks());
    ToggleCommandStates(kLink, [](int, HWND) {});
    ASSERT_NE(G_pCommandStates[kLink], nullptr);
    Run([&](D& d) {
        ClickArrow(d, D::kSlider[D::kBrightness]);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.B_Image[0][0].I_Adjust[0], 6);
    guikit::ProcessEvents(50);
    CListCtrl* list = G_pCommandStates[kLink]->m_List;
    ASSERT_GE(list->GetItemCount(), 1);
    const std::string line = list->GetItemText(list->GetItemCount() - 1, 0);
    EXPECT_EQ(line, "w0: 6 15 25 65 75\tw1: 6 16 26 66 76 w2: 7 17 27 67 77 w3: 8 18 28 68 78");
    ToggleCommandStates(kLink, [](int, HWND) {});
    ctrl_zol::SetHostHooks(before);
}

// The window group shows the open images of every member, each on its own link.
TEST_F(Closing, WindowGroupVisibilityReachesMembersOnOtherLinks) {
    constexpr int kOtherLink = 2, kOtherID = 5;
    tmodule& m = Module({15, 0, 1, 0x20061201});
    m.B_GroupIndex[0] = 0;
    G_GroupLayoutFullScreen[0] = 1;
    tmodule& other = G_Module[kOtherLink][kOtherID];
    other.I_Style = 15;
    other.B_ImageCount[0] = 2;
    other.B_Image[0][0].I_IsOpen = 1;
    other.B_Image[0][1].I_IsOpen = 0;
    other.B_GroupIndex[0] = 0;
    for (int i = 0; i < 2; ++i) {
        timage& im = other.B_Image[0][i];
        im.I_CropGoalRightRate = im.I_CropGoalBottomRate = 0.3;
        new W_ImageWnd(canvas.get(), kOtherLink, kOtherID, 0, i);
    }
    G_pImageWnd[kOtherLink][kOtherID][0][1]->ShowWindow(SW_SHOW);
    G_GroupMember[0][0] = MakeGroupMember(0, kID, 0, kLink);
    G_GroupMember[0][1] = MakeGroupMember(0, kOtherID, 0, kOtherLink);
    G_GroupHeader.memberCount[0] = 2;
    G_GroupHeader.groupCount = 1;
    Run([&](D& d) { guikit::Click(&d, IDOK); });
    EXPECT_TRUE(G_pImageWnd[kOtherLink][kOtherID][0][0]->IsWindowVisible());
    EXPECT_FALSE(G_pImageWnd[kOtherLink][kOtherID][0][1]->IsWindowVisible());
    EXPECT_TRUE(G_pImageWnd[kLink][kID][0][3]->IsWindowVisible());
    for (auto& w : G_pImageWnd[kOtherLink][kOtherID][0]) {
        delete w;
        w = nullptr;
    }
}

// Under the router layout, closing restores the router's top image and fade level through the
// module's router panel.
TEST_F(Closing, RouterRestoreSendsTheSavedFadeLevelThroughThePanel) {
    tmodule& m = Module({11});
    m.I_IsVgaRouterLayout() = 1;
    m.I_VgaRouterLayoutImage = 1;
    m.I_FadeLevel = 20;
    D_VGARouter router(canvas.get(), kLink, kID);
    m.m_pVGARouterDlg = &router;
    Run([&](D& d) {
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 2);
        EXPECT_EQ(m.I_FadeLevel, 0);
        ClearFrames();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.I_FadeLevel, 20);
    const auto sent = FramesOfKinds([&](CZOL_Net& t) {
        t.ZOL_BringToTop(kID, code, 1, 0);
        t.PLOX_Ali_FadeLevel(kID, 20);
    });
    EXPECT_EQ(sent.first, sent.second);
    m.m_pVGARouterDlg = nullptr;
}

} // namespace
} // namespace adjust_test::adjustment_close_tests
