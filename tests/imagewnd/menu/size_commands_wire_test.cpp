// The "Size" cascade: fixed fractions of the canvas with the "1/4" width correction, the clamp, the
// family-17 "Latest" rewrite, the aspect commands, the product-mode-3 paths and the product-mode-2
// read-back of the active area.
#include <string>

#include "adjust/window_size_ratio.h"
#include "image_menu_fixture.h"
#include "moduledb/preset/preset_build.h"

namespace imagewnd_test::size_commands_wire_tests {
namespace {

class SizeCommands : public ImageMenuTest {
  protected:
    // The control window's client area made w x h.
    static void ClientSize(int w, int h) {
        RECT outer{}, client{};
        G_pControlWnd->GetWindowRect(&outer);
        G_pControlWnd->GetClientRect(&client);
        G_HorzMargin = (outer.right - outer.left) - client.right;
        G_VertMargin = (outer.bottom - outer.top) - client.bottom;
        G_pControlWnd->MoveWindow(outer.left, outer.top, w + G_HorzMargin, h + G_VertMargin, TRUE);
        guikit::ProcessEvents();
    }
    // The image's window placed at (x, y) of the canvas, w x h.
    static void Place(W_ImageWnd* w, int x, int y, int width, int height) {
        w->MoveWindow(x, y, width, height, TRUE);
        guikit::ProcessEvents();
    }
    // The "Latest" the module holds: its preset image, as long as its big-endian length says.
    void ExpectLatest() {
        Settled(emu);
        const auto file = store.File(0, "Latest");
        ASSERT_TRUE(file.has_value());
        std::vector<BYTE> image(10240, 0);
        UpdataSaveIDImageData_ZOL8000(kLink, 0, 0, image.data());
        const size_t length = (image[0] << 8) | image[1];
        ASSERT_GE(file->size(), 2u);
        EXPECT_EQ(size_t((*file)[0] << 8 | (*file)[1]), length);
        EXPECT_EQ(*file, std::vector<uint8_t>(image.begin(), image.begin() + long(length)));
    }
};

// The window held, so that the record shows the rectangle the command stored (a type-17 module has no
// commit that would take the window's place back). 683 x 0.0044117649f + 0.5 = 3.51 (Python:
// struct.unpack('f', struct.pack('f', 6/1360))[0] is 0.004411764908581972), so C = 3 and the width (683 - 3)
// / 2 = 340; 1392: 8/1392 gives 0.005747126415371895, C = trunc(683 x that + 0.5) = 4, width 339.
TEST_F(SizeCommands, QuarterCorrectsTheWidthOf1360And1392Outputs) {
    for (const auto& [W, width] : {std::pair{1360, 340}, std::pair{1392, 339}, std::pair{1920, 341}}) {
        tmodule& m = Member(0, 17, 4);
        m.B_OutputSize[0] = {W, 768};
        View();
        ClientSize(683, 400);
        Place(Wnd(0, 0), 10, 20, 100, 80);
        Wnd(0, 0)->m_IsHeld = 1; // the record as the command stores it, before the hub fits it
        Send(Wnd(0, 0), kCmdSize4);
        const timage& im = m.B_Image[0][0];
        EXPECT_NEAR((im.I_CropGoalRightRate - im.I_CropGoalLeftRate) * 683, width, 1.0) << W;
        EXPECT_NEAR((im.I_CropGoalBottomRate - im.I_CropGoalTopRate) * 400, 200, 1.0) << W;
        EXPECT_NEAR(im.I_CropGoalLeftRate * 683, 10, 1.0) << W;
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        ClearModuleTable();
        MarkAllModulesEmpty();
    }
}

TEST_F(SizeCommands, WholeCanvasIsClampedBackInside) {
    tmodule& m = Member(0, 17, 4);
    View();
    ClientSize(800, 450);
    Place(Wnd(0, 1), 100, 50, 200, 100);
    Wnd(0, 1)->m_IsHeld = 1;
    m.B_Image[0][1].I_AspectMode = 0x81;
    Send(Wnd(0, 1), kCmdSize1);
    const timage& im = m.B_Image[0][1];
    EXPECT_EQ(im.I_AspectMode, 0x01) << "unlocked";
    EXPECT_GE(im.I_CropGoalLeftRate, 0.0);
    EXPECT_LE(im.I_CropGoalRightRate, 1.0 + 1e-9);
    EXPECT_NEAR(im.I_CropGoalLeftRate, 0.0, 1e-9) << "moved back left";
    EXPECT_NEAR(im.I_CropGoalRightRate, 1.0, 1e-9);
    EXPECT_EQ(im.I_LabelDirty, 0) << "type 17: no OSD position refresh places the label";
    ExpectLatest();
}

TEST_F(SizeCommands, Type17TwentyFifthSendsNoOSDPositionButRewritesLatest) {
    tmodule& m = Member(0, 17, 4);
    View();
    Send(Wnd(0, 2), kCmdSize25);
    const timage& im = m.B_Image[0][2];
    EXPECT_EQ(im.I_LabelDirty, 0) << "no OSD position refresh places the label";
    EXPECT_NEAR(im.I_CropGoalBottomRate - im.I_CropGoalTopRate, 0.2, 0.02);
    ExpectLatest();
}

TEST_F(SizeCommands, SetAspectOnAFullScreenImage) {
    tmodule& m = Member(0, 17, 4);
    View();
    timage& im = m.B_Image[0][0];
    im.I_IsFullScreen = 1;
    im.I_AspectX = 16, im.I_AspectY = 9, im.I_AspectMode = 0x91;
    Send(Wnd(0, 0), kCmdSetAspect4x3);
    EXPECT_EQ(im.I_AspectX, 16) << "family 17 in full screen: nothing";
    EXPECT_EQ(im.I_AspectMode, 0x91);
    EXPECT_FALSE(store.File(0, "Latest").has_value());

    tmodule& p = Member(1, 8, 4);
    View();
    timage& four = p.B_Image[0][0];
    four.I_IsFullScreen = 1;
    four.I_AspectX = 16, four.I_AspectY = 9, four.I_AspectMode = 0x91;
    Send(Wnd(1, 0), kCmdSetAspect4x3);
    EXPECT_EQ(four.I_AspectX, 4) << "family 8 still applies";
    EXPECT_EQ(four.I_AspectY, 3);
    EXPECT_EQ(four.I_AspectMode, 0x90);
    Send(Wnd(1, 0), kCmdSetAspect16x9);
    EXPECT_EQ(four.I_AspectX, 16);
    EXPECT_EQ(four.I_AspectMode, 0x81);
}

TEST_F(SizeCommands, LockTwiceLeavesTheAspectByteAndRewritesLatest) {
    tmodule& m = Member(0, 17, 4);
    View();
    timage& im = m.B_Image[0][3];
    im.I_AspectMode = 0x21;
    // The OSD position refresh places an unplaced label (and sends its settings), also for type 17.
    Send(Wnd(0, 3), kCmdLockAspect);
    EXPECT_EQ(im.I_AspectMode, 0xA1);
    EXPECT_EQ(im.I_LabelDirty, 1);
    im.I_LabelDirty = 0;
    Send(Wnd(0, 3), kCmdLockAspect);
    EXPECT_EQ(im.I_AspectMode, 0x21);
    EXPECT_EQ(im.I_LabelDirty, 1);
    ExpectLatest();
}

// Product mode 3, sub-types 'y' and 'z': half the client area from the window's corner, no read-back,
// no raise and no "Latest".
TEST_F(SizeCommands, BrennicYZTakesAFractionOfTheClientArea) {
    tmodule& m = Member(0, 17, 1, 'z');
    G_ProductMode = 3;
    View();
    ClientSize(800, 450);
    Place(Wnd(0, 0), 40, 30, 200, 100);
    m.B_Image[0][0].I_AspectMode = 0x80;
    Send(Wnd(0, 0), kCmdSize4);
    const timage& im = m.B_Image[0][0];
    EXPECT_EQ(im.I_AspectMode, 0);
    EXPECT_NEAR(im.I_CropGoalLeftRate * 800, 40, 1.0);
    EXPECT_NEAR((im.I_CropGoalRightRate - im.I_CropGoalLeftRate) * 800, 400, 2.0);
    EXPECT_FALSE(store.File(0, "Latest").has_value());
    Send(Wnd(0, 0), kCmdSetAspect16x9);
    EXPECT_EQ(im.I_AspectX, 16);
    EXPECT_EQ(im.I_AspectMode, 0x01);
}

// Product mode 2 from 0x20140212 with aspect detect on: the module's active area is read back and
// becomes the window. Block: Python struct.pack('>4H2B', 480, 270, 960, 540, 16, 9).
TEST_F(SizeCommands, ProductMode2ReadsBackTheActiveArea) {
    tmodule& m = Member(0, 17, 4, 0, 0x20140212);
    G_ProductMode = 2;
    m.B_ParamBlock[0] = 0x02;
    m.B_Image[0][1].I_AspectMode = 0x20;
    model.SetMemory(0, 130, 1, 0, {0x01, 0xE0, 0x01, 0x0E, 0x03, 0xC0, 0x02, 0x1C, 0x10, 0x09});
    View();
    Send(Wnd(0, 1), kCmdSize9);
    EXPECT_EQ(Wnd(0, 1)->m_DetectedAspectX, 16);
    EXPECT_EQ(Wnd(0, 1)->m_DetectedAspectY, 9);
    const timage& im = m.B_Image[0][1];
    EXPECT_NEAR(im.I_CropGoalLeftRate, 0.25, 0.01);
    EXPECT_NEAR(im.I_CropGoalRightRate, 0.75, 0.01);
    EXPECT_NEAR(im.I_CropGoalBottomRate, 0.75, 0.01);
    // A rectangle that leaves the output is not taken: (1500, 0, 960, 540).
    model.SetMemory(0, 130, 1, 0, {0x05, 0xDC, 0x00, 0x00, 0x03, 0xC0, 0x02, 0x1C, 0x04, 0x03});
    Send(Wnd(0, 1), kCmdSize4);
    EXPECT_EQ(Wnd(0, 1)->m_DetectedAspectX, 4);
    EXPECT_LT(im.I_CropGoalRightRate, 0.78);
}

// "Input  Aspect Ratio" runs the window size ratio dialog for this window: 16 : 9 typed and OK store
// the ratio and reshape the window; then the window is raised and its OSD position sent.
TEST_F(SizeCommands, InputAspectRatioRunsTheSizeRatioDialog) {
    tmodule& m = Member(0, 9, 4);
    ShowOSD(0, 1);
    View();
    const double before = m.B_Image[0][1].I_CropGoalRightRate - m.B_Image[0][1].I_CropGoalLeftRate;
    CDialog::SetModalObserver([](CDialog& d) {
        CDialog::SetModalObserver(nullptr);
        EXPECT_EQ(d.GetTemplateId(), UINT(D_WindowSizeRatio::IDD));
        d.SetDlgItemText(D_WindowSizeRatio::IDC_W, "16");
        d.SetDlgItemText(D_WindowSizeRatio::IDC_H, "9");
        guikit::Click(&d, IDOK);
    });
    Send(Wnd(0, 1), kCmdInputAspect);
    CDialog::SetModalObserver(nullptr);
    const timage& im = m.B_Image[0][1];
    EXPECT_EQ(im.I_AspectX, 16);
    EXPECT_EQ(im.I_AspectY, 9);
    EXPECT_NE(im.I_CropGoalRightRate - im.I_CropGoalLeftRate, before);
    EXPECT_EQ(OSDPositions(0, 1), 1);
}

// The full-screen images of a window group are raised, last member first; in product mode 2 they are
// not.
TEST_F(SizeCommands, LockRaisesTheGroupsFullScreenImagesUnlessProductMode2) {
    for (int mode : {0, 2}) {
        for (int id : {0, 1, 2}) {
            tmodule& m = Member(id, 17, 4);
            m.B_FullScreen[0] = id == 1 ? 0 : 1;
            m.B_FullScreenImage[0] = 2;
        }
        G_GroupLayoutFullScreen[kGroup] = 1;
        G_ProductMode = mode;
        View(true);
        emu.ClearRecords();
        Send(Wnd(1, 0), kCmdLockAspect);
        // Short frames to the other members (the group's preset file writes left out).
        Settled(emu);
        std::vector<int> others;
        for (const auto& f : emu.Frames())
            if ((f.id == 0 || f.id == 2) && f.data.size() < 64) others.push_back(f.id);
        if (mode == 0) {
            ASSERT_FALSE(others.empty());
            EXPECT_EQ(others.front(), 2) << "last member first";
            EXPECT_NE(std::find(others.begin(), others.end(), 0), others.end());
        } else {
            EXPECT_TRUE(others.empty()) << others.size();
        }
        G_pControlWnd->DestroyWindow();
        guikit::ProcessEvents();
        ClearModuleTable();
        MarkAllModulesEmpty();
        ResetGroupTable();
    }
}

} // namespace
} // namespace imagewnd_test::size_commands_wire_tests
