// What creation sends for the four-window family, the whole-output commit, the re-show after a reset
// and the owner's destruction.
#include <algorithm>
#include <functional>

#include "common/twin_link.h"
#include "image_wnd_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"
#include "zolemu/emulator.h"

namespace imagewnd_test::image_wnd_lifecycle_tests {
namespace {

constexpr int kWaitMs = 3000;

// The link under test talks to one emulated board, emu, and a second link, twin, to another,
// twinEmu. A test runs the real code on the first, makes the expected library calls on the second
// and compares the raw frames.
class Lifecycle : public ImageWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ImageWndTest::SetUp();
        // The links are opened after the base SetUp, which sets the link mode to no I/O and would
        // undo the opening if it ran later.
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
    }
    void TearDown() override {
        // The reverse of SetUp: the links are closed first, and then the base class deletes the
        // windows and the canvas.
        CloseTwinLinks(G_ZOLNet[kLink]);
        ImageWndTest::TearDown();
    }
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        for (int id = 0; id < kModuleIDs; ++id) {
            // The twin gets the same module styles and firmware words, so that library calls
            // depending on them build the same frames on both links.
            twin.m_Style[id] = G_ZOLNet[kLink].m_Style[id];
            twin.m_BIOSver[id] = G_ZOLNet[kLink].m_BIOSver[id];
        }
        expected(twin);
        twinEmu.WaitFrames(1, kWaitMs);
        emu.WaitFrames(twinEmu.Frames().size(), kWaitMs);
        std::vector<std::vector<uint8_t>> a, b;
        for (const auto& f : emu.Frames())
            a.push_back(f.raw);
        for (const auto& f : twinEmu.Frames())
            b.push_back(f.raw);
        // Whole lists are compared, so an extra, missing or reordered frame fails as well as a
        // wrong byte.
        EXPECT_EQ(a, b);
    }
};

TEST_F(Lifecycle, FourWindowCreationHidesClosedImages) {
    tmodule& m = Add(0, 8, 3);
    m.B_VideoStandard[0] = 1;
    m.B_Image[0][1].I_IsOpen = 0;
    for (int k = 0; k < 3; ++k) {
        m.B_Image[0][k].I_Flags = 1;
        m.B_Image[0][k].OSDString[0] = "CAM " + std::to_string(k);
    }
    Create(0);
    // The open images send their labels, the closed one is hidden.
    ExpectSameFrames([&](CZOL_Net& t) {
        // The expected calls follow the order of creation, image 0 to 2. The label position is the
        // image's corner in output pixels, not in canvas pixels.
        for (int k = 0; k < 3; ++k) {
            const timage& im = m.B_Image[0][k];
            RECT d{};
            ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                             im.I_CropGoalBottomRate, 1920, 1080, &d);
            if (k == 1)
                t.ZOL_HideVideo(0, 1, 1, 0);
            else
                t.PLOX_Set_OSD1(0, k, d.left, d.top, 0, 0, 0, im.OSDString[0].c_str(), "", "", "", 0);
        }
    });
}

TEST_F(Lifecycle, FourWindowGroupFileFullScreenToBack) {
    tmodule& m = Add(0, 9, 2);
    G_IsSystem_agi = 1;
    timage& im = m.B_Image[0][1];
    im.I_IsFullScreen = 1;
    im.I_ToBack = 1;
    // Creation overwrites the rates of this image through the same record, so the old left edge is
    // copied first. It must turn up again in I_SavedRate.
    const double left = im.I_CropGoalLeftRate;
    Create(0);
    // One frame is expected in all: sending the image to the back, with no position command for
    // the full-screen rectangle.
    ExpectSameFrames([](CZOL_Net& t) { t.PLOX_BringToBottom(0, 1, 1); });
    EXPECT_EQ(im.I_SavedRate[0], left);
    EXPECT_EQ(im.I_CropGoalLeftRate, 0);
    EXPECT_EQ(im.I_CropGoalBottomRate, 1);
    G_IsSystem_agi = 0;
}

TEST_F(Lifecycle, CommitKeepsTheHeightInOutputPixels) {
    tmodule& m = Add(0, 17, 2);
    m.B_Image[0][0].I_CropGoalTopRate = 0.1;
    m.B_Image[0][0].I_CropGoalBottomRate = 0.4; // 324 output lines
    Create(0);
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][0];
    RECT r = Rect(w);
    w->MoveWindow(r.left, r.top + 7, r.right - r.left, r.bottom - r.top, TRUE); // a move by canvas pixels
    canvas->MoveWindow(0, 0, kCanvasW, kCanvasH, TRUE);
    // Frames sent by creation and by the move are dropped, so the comparison sees the commit
    // alone.
    emu.ClearRecords();
    w->CommitOutputGeometry();
    RECT d{};
    const timage& im = m.B_Image[0][0];
    ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &d);
    // The height must not be recomputed from the window. 324 lines are 139.5 canvas pixels, and a
    // window 139 or 140 pixels high would convert back to about 323 or 325 lines.
    EXPECT_EQ(d.bottom - d.top, 324);
    EXPECT_EQ(d.top, int((r.top + 7) * 1080.0 / kCanvasH + 0.5));
    EXPECT_EQ(w->m_IsSizeTracking, 1);
    EXPECT_EQ(w->m_DragHandle, 255);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_Insidevari(0, 0, 2, 0);
        t.Tessel_Set_VideoPos(0, 0, 0, G_OutputModeCode[0], d.left, d.top, d.right, d.bottom, 0, 0, 0, 0, 0,
                              0, 0, 1920, 1080, 0, POINT{}, POINT{}, 0, nullptr);
    });
}

TEST_F(Lifecycle, ShowAtStoredGeometryAfterAReset) {
    tmodule& m = Add(0, 17, 4, 2);
    m.B_WndTop_ZOL4x[0] = 1;
    const BYTE order[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    std::copy(order, order + 8, m.B_LayerOrder);
    Create(0);
    // Set only after Create, since creation would otherwise restore the full screen itself.
    m.B_FullScreen[0] = 1; // stored by the reset's "Latest" load
    G_pImageWnd[kLink][0][0][3]->BringWindowToTop();
    for (int i = 0; i < 3; ++i)
        G_pImageWnd[kLink][0][0][i]->ShowAtStoredGeometry(kLink, 0);
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage) << "re-entered only with image 3";
    G_pImageWnd[kLink][0][0][3]->ShowAtStoredGeometry(kLink, 0);
    // Image 1 brought up in the layer list, then the window of image 3 raised as it fills the output.
    EXPECT_EQ(CanvasOrder(0), (std::vector<int>{3, 1, 0, 2}));
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 1);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    // Image 3, whose call triggered the restore, is the one entered, although the stored top image
    // is 1. Creation does it differently and enters the stored top image.
    EXPECT_EQ(m.B_FullScreenImage[0], 3);
    const RECT r = Rect(G_pImageWnd[kLink][0][0][3]);
    EXPECT_EQ(r.right - r.left, kCanvasW);
    EXPECT_EQ(r.bottom - r.top, kCanvasH);
    twin.Tessel_Set_FullScreen(0, 3, 0);
    ASSERT_TRUE(twinEmu.WaitFrames(1, kWaitMs));
    // The result is not checked because the number of frames is left open; the wait just gives
    // them time to arrive. The full-screen command is then searched for among them.
    emu.WaitFrames(5, 800);
    const auto sent = emu.Frames();
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(), [&](const auto& f) {
        return f.raw == twinEmu.Frames().front().raw;
    })) << "the module told to show image 3 full screen";
}

TEST_F(ImageWndTest, DestroyingLeavesTheObjectToItsOwner) {
    Add(0, 8, 4);
    Create(0);
    for (W_ImageWnd* w : G_pImageWnd[kLink][0][0])
        if (w) {
            w->DrawingDC();
            w->StripBitmap();
            EXPECT_NE(w->ScreenBitmap(), nullptr);
            w->DestroyWindow();
        }
    guikit::ProcessEvents();
    // The table still holds the objects after DestroyWindow, and TearDown deletes them. If
    // destroying the window also deleted the object, the reads below would touch freed memory.
    for (W_ImageWnd* w : G_pImageWnd[kLink][0][0])
        if (w) {
            EXPECT_EQ(w->GetSafeHwnd(), nullptr);
            EXPECT_EQ(w->m_Image, w->m_ImageSlot); // still a whole object
        }
}

TEST_F(ImageWndTest, VideoTypesMakeNoWholeScreenSurface) {
    Add(0, 17, 1);
    Create(0);
    // Type 8 in the test above does get this surface; type 17 must return null.
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->ScreenBitmap(), nullptr);
}

} // namespace
} // namespace imagewnd_test::image_wnd_lifecycle_tests
