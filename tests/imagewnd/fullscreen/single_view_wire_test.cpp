// "Full Screen" of one module's image on the wire of an emulated board: records, canvas and every
// frame, compared with the frames the same library calls make on a twin link.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>

#include "../image_wnd_fixture.h"
#include "common/twin_link.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"
#include "platform/clock.h"
#include "zolemu/emulator.h"

namespace imagewnd_test::single_view_wire_tests {
namespace {

constexpr int kWaitMs = 3000;

// Runs each command on G_ZOLNet[kLink], whose frames arrive at emu, then makes the expected
// library calls on twin, whose frames arrive at twinEmu, and compares the raw bytes in order. A
// test therefore acts first and describes the expected calls afterwards, when the module data
// already holds the new state.
class FullScreenWire : public ImageWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ImageWndTest::SetUp();
        // These tables are globals that outlast a single test, so they are put back to a known
        // state before the links open.
        std::fill(std::begin(G_LinkInUse), std::end(G_LinkInUse), 0);
        ResetGroupTable();
        ResetGroupLayoutState();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        ImageWndTest::TearDown();
    }
    // Fills the image data before Create and clears the records last, so frames sent while the
    // windows are built don't count. The twin keeps its own type and BIOS fields and must be given
    // the same values by hand.
    tmodule& Module(int type, int images = 4, int boardClass = 0) {
        tmodule& m = Add(0, type, images);
        twin.m_Style[0] = static_cast<BYTE>(type);
        twin.m_BIOSver[0] = twin.m_OSDBIOSver[0] = 0x20120101;
        m.B_BoardClass = static_cast<BYTE>(boardClass);
        m.B_OutputMode[0] = 3;
        m.B_VideoStandard[0] = 1;
        m.B_BorderSwitch[0] = 4;
        for (int i = 0; i < images; ++i) {
            timage& im = m.B_Image[0][i];
            im.I_DisplayValue = 2;
            // Every image and slot gets a different number: image 1 holds 51, 61, 71 and 81. A
            // swapped argument or the wrong image then changes the frame.
            im.I_Adjust[0] = 50 + i;
            im.I_Adjust[1] = 60 + i;
            im.I_Adjust[2] = 70 + i;
            im.I_Adjust[6] = 80 + i;
            // Image 2 gets the bytes 20 to 28, which the HD register case below expects as
            // literals.
            for (int k = 0; k < 9; ++k)
                im.I_AdjustBytes[k] = static_cast<BYTE>(10 * i + k);
            im.I_Border = 3;
            im.I_BorderColor[0][0] = 0x11;
            im.I_BorderColor[0][1] = 0x22;
            im.I_BorderColor[0][2] = 0x33;
        }
        Create(0);
        m.B_WndTop_ZOL4x[0] = 1;
        // Copied after Create, so that whatever Create leaves on the link is included.
        PrimeTwin();
        emu.ClearRecords();
        return m;
    }
    // Waits for one frame more than the twin recorded. When the lists match, that wait runs to its
    // timeout, which gives a surplus frame time to show up; if nothing is expected the timeout is
    // 300 ms instead of 800. Both sides are cleared at the end, so a test can check entering and
    // leaving separately.
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        twinEmu.WaitFrames(twinEmu.Frames().empty() ? 0 : 1, 500);
        emu.WaitFrames(twinEmu.Frames().size() + 1, twinEmu.Frames().empty() ? 300 : 800);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
        emu.ClearRecords();
        twinEmu.ClearRecords();
    }
    W_ImageWnd* Wnd(int image) { return G_pImageWnd[kLink][0][0][image]; }
    // The per-window values the link keeps from earlier commands (a hidden window's frame carries them).
    void PrimeTwin() {
        std::memcpy(twin.m_AdjA, G_ZOLNet[kLink].m_AdjA, sizeof twin.m_AdjA);
        std::memcpy(twin.m_AdjB, G_ZOLNet[kLink].m_AdjB, sizeof twin.m_AdjB);
        std::memcpy(twin.m_SourceMap, G_ZOLNet[kLink].m_SourceMap, sizeof twin.m_SourceMap);
    }
    // Reads the rates at the moment of the call. Used inside an expectation, it gives the
    // rectangle the command settled on, not the one the test started from.
    static RECT Pixels(const timage& im) {
        RECT r{};
        ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, 1920, 1080, &r);
        return r;
    }
    // What the geometry hub sends for an open image of a video family at its goal rectangle.
    static void Place(CZOL_Net& t, const tmodule& m, int i) {
        const timage& im = m.B_Image[0][i];
        const RECT d = Pixels(im);
        // The display value goes ahead of the position; the order counts because frames are
        // compared as a list.
        t.RUV_Insidevari(0, i, 2, im.I_DisplayValue);
        t.Tessel_Set_VideoPos(0, i, m.B_VideoStandard[0], G_OutputModeCode[m.B_OutputMode[0]], d.left, d.top,
                              d.right, d.bottom, 0, 0, 0, 0, 0, 0, 0, 1920, 1080, 0, POINT{}, POINT{}, 0,
                              nullptr);
    }
    static void VideoAdj(CZOL_Net& t, const tmodule& m, int i, int height, int fullScreen) {
        const timage& im = m.B_Image[0][i];
        // Slot 2 is passed before slot 1, so image 1 sends 51, 71, 61, 81. The height is the
        // output's on entering and the image's own on leaving.
        t.Tessel_Set_VideoAdj(0, i, im.I_DisplayValue, m.B_VideoStandard[0], im.I_Adjust[0], im.I_Adjust[2],
                              im.I_Adjust[1], im.I_Adjust[6], static_cast<char>(fullScreen), height, 0);
    }
    static void HideAll(CZOL_Net& t, const tmodule& m) {
        // Goes up in image order and skips closed images, but includes the image that is about to
        // fill the screen.
        for (int i = 0; i < m.B_ImageCount[0]; ++i)
            if (m.B_Image[0][i].I_IsOpen) t.ZOL_HideVideo(0, i, m.B_VideoStandard[0], 0);
    }
    static bool Framed(CWnd* w) { return (w->GetStyle() & WS_THICKFRAME) != 0; }
};

TEST_F(FullScreenWire, Family13EntersAndLeavesWithItsSavedRectangle) {
    tmodule& m = Module(13);
    // Records the requested sleeps, so the 800 ms delay can be checked as a value.
    FakeClock clock;
    timage& im = m.B_Image[0][1];
    // Taken before the first press, because entering overwrites the goal rates of this family.
    const double before[4] = {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                              im.I_CropGoalBottomRate};
    const RECT framed = Rect(Wnd(1));
    for (int i = 0; i < 4; ++i)
        Wnd(i)->ShowWindow(SW_SHOW);
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(canvas.get(), "full_screen_single_before");
    Wnd(1)->OnFullScreen();
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(canvas.get(), "full_screen_single_during");
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], 1);
    EXPECT_EQ(im.I_IsFullScreen, 1);
    EXPECT_EQ(Wnd(1)->m_IsFullScreen, 1);
    // The saved slots run left, top, right, bottom, the same order as the array above.
    for (int k = 0; k < 4; ++k)
        EXPECT_DOUBLE_EQ(im.I_SavedRate[k], before[k]);
    EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0);
    EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 1);
    const RECT whole = Rect(Wnd(1));
    EXPECT_EQ(whole.left, 0);
    EXPECT_EQ(whole.top, 0);
    EXPECT_EQ(whole.right, kCanvasW);
    EXPECT_EQ(whole.bottom, kCanvasH);
    EXPECT_FALSE(Framed(Wnd(1)));
    EXPECT_EQ(CanvasOrder(0).front(), 1);
    ExpectSameFrames([&](CZOL_Net& t) {
        HideAll(t, m);
        t.Tessel_Set_FullScreen(0, 1, 0);
        VideoAdj(t, m, 1, 1080, 1);
    });
    EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{800});

    // The same call leaves full screen when the image is already in it.
    Wnd(1)->OnFullScreen();
    guikit::ProcessEvents(20);
    guikit::SaveScreenshot(canvas.get(), "full_screen_single_after");
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(im.I_IsFullScreen, 0);
    // The saved rectangle back, as the hub fits it to the hardware's steps.
    EXPECT_NEAR(im.I_CropGoalLeftRate, before[0], 0.005);
    // A tolerance of 0.005 is about 5 of 1080 output lines.
    EXPECT_NEAR(im.I_CropGoalBottomRate, before[3], 0.005);
    const RECT back = Rect(Wnd(1));
    EXPECT_NEAR(back.left, framed.left, 4);
    EXPECT_NEAR(back.bottom, framed.bottom, 4);
    EXPECT_TRUE(Framed(Wnd(1)));
    // Entering hid all four images, so leaving places each one again with its adjustments and
    // border, the adjustment height now being that of its own rectangle. Image 1 is brought to the
    // top only after the loop.
    ExpectSameFrames([&](CZOL_Net& t) {
        t.Overlay(0, 2);
        for (int i = 0; i < 4; ++i) {
            Place(t, m, i);
            const RECT d = Pixels(m.B_Image[0][i]);
            VideoAdj(t, m, i, d.bottom - d.top, 0);
            t.RUV_SetBorder(0, i, 3, m.B_Image[0][i].I_BorderColor[0], 4, 0);
        }
        t.ZOL_BringToTop(0, G_OutputModeCode[3], 1, 0);
    });
}

// One row per combination of board and image settings. The use7114 field alone doesn't decide the
// path: the test expects the 7114 command only with a board class below 2.
struct EnterCase {
    const char* name;
    int type;
    int boardClass;
    BYTE hd;
    BYTE use7114;
    int outputMode;
    int labelSize; // -1 label off
};

class FullScreenEnter : public FullScreenWire, public ::testing::WithParamInterface<EnterCase> {};

TEST_P(FullScreenEnter, SendsThePartsTheBoardTakes) {
    const EnterCase& c = GetParam();
    tmodule& m = Module(c.type, 4, c.boardClass);
    m.B_HDBoard() = c.hd;
    // Replaces the mode 3 that Module set, so the expected code must come from the row.
    m.B_OutputMode[0] = c.outputMode;
    timage& im = m.B_Image[0][2];
    im.I_Use7114 = c.use7114;
    // These four values reappear in the same order as the last arguments of the expected 7114
    // command.
    im.I_7114Rect[0] = 8;
    im.I_7114Rect[1] = 700;
    im.I_7114Rect[2] = 12;
    im.I_7114Rect[3] = 500;
    if (c.labelSize >= 0) {
        im.I_Flags = 1;
        im.I_LabelSize = c.labelSize;
    }
    FakeClock clock;
    Wnd(2)->OnFullScreen();
    // Drops the top bit of the type; the types in the table are below 128 and stay as they are.
    const int family = c.type & 0x7F;
    const bool board2 = c.boardClass == 2;
    const int code = G_OutputModeCode[c.outputMode];
    ExpectSameFrames([&](CZOL_Net& t) {
        if (!board2) HideAll(t, m);
        const bool wide = c.outputMode == 2 || c.outputMode == 19 || c.outputMode == 21;
        if (wide && (family == 13 || family == 18) && !board2) {
            // Style 0 replaces the image's border style 3, and both calls come before the
            // full-screen command. Family 15 in mode 21 skips them.
            t.RUV_SetBorder(0, 2, 0, im.I_BorderColor[0], 4, 0);
            t.RUV_SetMeter(0, 2, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0);
        }
        if (c.use7114 && c.boardClass < 2) {
            // The OSD is closed before the 7114 takes over the screen.
            t.RUV_CloseAllOSD(0, 0, 0);
            t.RUV7114_Fullscreen(0, 2, code, 1, 8, 700, 12, 500);
        } else {
            t.Tessel_Set_FullScreen(0, 2, 0);
        }
        // Class 2 ends here: its row has family 17, mode 21 and use7114 set, yet expects just the
        // one Tessel_Set_FullScreen call.
        if (board2) return;
        if (c.hd) {
            // Registers and values pair up by index. For image 2, register 771 gets 52, 770 gets
            // 72 and 772 gets 62; the other nine take the adjust bytes 20 to 28.
            const int regs[12] = {771, 770, 772, 773, 774, 775, 776, 777, 778, 801, 802, 803};
            const int vals[12] = {
                im.I_Adjust[0], im.I_Adjust[2], im.I_Adjust[1], 20, 21, 22, 23, 24, 25, 26, 27, 28};
            for (int k = 0; k < 12; ++k)
                t.RUV_HD_Adjustment(0, 2, regs[k], vals[k], 0);
        } else {
            // Only families 13 and 14 lose the label's height from the 1080 lines; family 15 with
            // label size 2 still sends 1080.
            const int label =
                c.labelSize >= 0 && (family == 13 || family == 14) ? G_LabelFontHeight[c.labelSize] : 0;
            VideoAdj(t, m, 2, 1080 - label, 1);
        }
        if (family != 13 && family != 15 && family != 18) t.ZOL_BringToTop(0, code, 2, 0);
    });
    const RECT whole = Rect(Wnd(2));
    EXPECT_EQ(whole.right - whole.left, kCanvasW);
    EXPECT_EQ(whole.bottom - whole.top, kCanvasH);
    EXPECT_EQ(CanvasOrder(0).front(), 2);
    // The family-13 meter goes again 800 ms after the change.
    EXPECT_EQ(clock.Sleeps(), family == 13 ? std::vector<DWORD>{800} : std::vector<DWORD>{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FullScreenEnter,
    ::testing::Values(EnterCase{"Family13LabelSize0", 13, 0, 0, 0, 3, 0},
                      EnterCase{"Family13LabelSize2", 13, 0, 0, 0, 3, 2},
                      EnterCase{"Family13LabelSize4", 13, 0, 0, 0, 3, 4},
                      EnterCase{"Family15LabelNotDeducted", 15, 0, 0, 0, 3, 2},
                      EnterCase{"HDRegisters", 15, 0, 1, 0, 3, -1},
                      EnterCase{"ThroughThe7114", 15, 1, 0, 1, 3, -1},
                      EnterCase{"Family13Mode2BorderAndMeterOff", 13, 0, 0, 0, 2, -1},
                      EnterCase{"Family18Mode19BorderAndMeterOff", 18, 0, 0, 0, 19, -1},
                      EnterCase{"Family18Mode21BorderAndMeterOff", 18, 0, 0, 0, 21, -1},
                      EnterCase{"Family15Mode21KeepsItsBorder", 15, 0, 0, 0, 21, -1},
                      EnterCase{"Board2Family17OnlyTheDeviceCommand", 17, 2, 0, 1, 21, -1}),
    [](const ::testing::TestParamInfo<EnterCase>& p) { return std::string(p.param.name); });

TEST_F(FullScreenWire, Family12LeavesWithTheScalerResetFirst) {
    tmodule& m = Module(12, 2);
    Wnd(0)->OnFullScreen();
    // Drops the frames of entering, so the list starts with the first frame of leaving.
    emu.ClearRecords();
    Wnd(0)->OnFullScreen();
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    twin.Chip_Gm5020(0, 2, 1);
    twin.Overlay(0, 2);
    twinEmu.WaitFrames(2, kWaitMs);
    // Leaving sends more than the two frames compared here, hence the wait for a third.
    emu.WaitFrames(3, kWaitMs);
    const auto got = Raw(emu), want = Raw(twinEmu);
    // Must stop the test on failure, since the line below takes an iterator two past the start.
    ASSERT_GE(got.size(), 2u);
    EXPECT_EQ(std::vector<std::vector<uint8_t>>(got.begin(), got.begin() + 2), want);
}

TEST_F(FullScreenWire, ClosedImagesAreHiddenOnLeaving) {
    tmodule& m = Module(17);
    m.B_Image[0][3].I_IsOpen = 0;
    Wnd(0)->OnFullScreen();
    // Shows all windows by hand, the closed image's too, so that window 3 can only be hidden
    // because leaving hid it.
    for (int i = 0; i < 4; ++i)
        Wnd(i)->ShowWindow(SW_SHOW);
    Wnd(0)->OnFullScreen();
    EXPECT_TRUE(Wnd(0)->IsWindowVisible());
    EXPECT_FALSE(Wnd(3)->IsWindowVisible());
    // Family 17 keeps its goal rectangle: the whole canvas is only the window's.
    EXPECT_NEAR(m.B_Image[0][0].I_CropGoalRightRate, 0.25, 1e-9);
}

} // namespace
} // namespace imagewnd_test::single_view_wire_tests
