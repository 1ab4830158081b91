// The image swap: inside one module's canvas, across two modules of a group canvas, with full screen,
// the four-window stacking, the product-mode-2 read-back and the "Latest" rewrite.
#include <string>

#include "controlwnd/module_command_steps.h"
#include "controlwnd/trace_capture.h"
#include "crop_swap_fixture.h"
#include "moduledb/preset/preset_build.h"

namespace imagewnd_test::swap_wire_tests {
namespace {

// The helpers write by hand the state that choosing a source leaves behind and then call
// SwapImages on the target's window, so no mouse or menu takes part. A swap within one module
// keeps that state in the module's B_SwapImages, a group swap in globals indexed by link plus the
// two image numbers. The windows must already exist, so View has to run before either helper.
class Swap : public CropSwap {
  protected:
    // A pending single-module swap from image `source`, carried out on `target`'s window.
    static void SwapInModule(int source, int target) {
        // Fixed to module 0, so tests that use this helper have to create their module with that
        // id.
        tmodule& m = G_Module[kLink][0];
        m.B_SwapImages[kSwapPending] = 1;
        m.B_SwapImages[kSwapSource] = source;
        // The source window carries its own mark besides the module's pending entry, and a
        // finished swap must clear both.
        Wnd(0, source)->m_SwapArmed = 1;
        Wnd(0, target)->SwapImages();
        guikit::ProcessEvents();
    }
    // A pending group-canvas swap from image F of module f, carried out on image T of module t.
    static void SwapAcross(int f, int F, int t, int T) {
        // The source is the pair (f, F) and the target the pair (t, T). SwapImages is called on
        // the target's window, so the last two must name that same window.
        G_SwapPending[kLink] = 1;
        G_SwapFromModule[kLink] = f;
        G_SetSwapWndFromWnd = F;
        G_SwapToModule[kLink] = t;
        G_SetSwapWndToIDWnd = T;
        Wnd(t, T)->SwapImages();
        guikit::ProcessEvents();
    }
    static void Aspect(timage& im, int x, int y, BYTE mode) {
        im.I_AspectX = x;
        im.I_AspectY = y;
        im.I_AspectMode = mode;
    }
    // The "Latest" the module holds: its own preset image, as long as its big-endian length says.
    void ExpectLatest(int id) {
        // Lets outstanding traffic finish before the stored file is read. The ASSERT checks below
        // end only this helper; the calling test goes on.
        Settled(emu);
        const auto file = store.File(id, "Latest");
        ASSERT_TRUE(file.has_value()) << "ID " << id;
        std::vector<BYTE> image(10240, 0);
        // The expected content is built afresh from the module's present state, so this must be
        // called before a test changes the module again.
        UpdataSaveIDImageData_ZOL8000(kLink, id, 0, image.data());
        // High byte first: 0x01, 0x2C would mean 300, and then only the first 300 bytes of the
        // buffer are compared.
        const size_t length = (image[0] << 8) | image[1];
        ASSERT_GE(file->size(), 2u);
        EXPECT_EQ(size_t((*file)[0] << 8 | (*file)[1]), length);
        EXPECT_EQ(*file, std::vector<uint8_t>(image.begin(), image.begin() + long(length)));
    }
};

// Image 5 of an eight-image output works as the source and as the target.
struct PairCase {
    const char* name;
    // Zero-based indices into the output's images, both below `images`. Index 5 is therefore the
    // sixth image, labelled "Image 6" on screen.
    int images, source, target;
};

class SwapPair : public Swap, public ::testing::WithParamInterface<PairCase> {};

TEST_P(SwapPair, ExchangesRatesAndAspectsAndEndsIdle) {
    const PairCase& c = GetParam();
    tmodule& m = Member(0, 17, c.images);
    // Without this difference the two heights could be equal, and a swap that forgot the bottom
    // edge would go unnoticed.
    m.B_Image[0][c.source].I_CropGoalBottomRate = 0.9; // a taller source, to see the exchange
    for (int i = 0; i < c.images; ++i)
        m.B_Image[0][i].OSDString[0] = "Image " + std::to_string(i + 1);
    View();
    if (c.source == 1) guikit::SaveScreenshot(G_pControlWnd, "image_wnd_swap_before");
    timage& s = m.B_Image[0][c.source];
    timage& t = m.B_Image[0][c.target];
    Aspect(s, 4, 3, 0x40);
    Aspect(t, 16, 9, 0x01);
    // Copies, because s and t refer to the live images and hold each other's values once the swap
    // is done.
    const auto goalS = Goal(s), goalT = Goal(t);
    // All windows start hidden, so the visibility check below shows that the swap brought back
    // every one of them, not just the two it exchanged.
    for (int i = 0; i < c.images; ++i)
        Wnd(0, i)->ShowWindow(SW_HIDE);
    SwapInModule(c.source, c.target);
    EXPECT_EQ(s.I_AspectX, 16);
    EXPECT_EQ(s.I_AspectY, 9);
    EXPECT_EQ(s.I_AspectMode, 0x01);
    EXPECT_EQ(t.I_AspectX, 4);
    EXPECT_EQ(t.I_AspectMode, 0x40);
    // Crosswise on purpose: the source must now have the target's former rectangle and the target
    // the source's.
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Goal(s)[k], goalT[k], 0.01) << k;
        EXPECT_NEAR(Goal(t)[k], goalS[k], 0.01) << k;
    }
    EXPECT_EQ(m.B_SwapImages[kSwapPending], 0);
    EXPECT_EQ(m.B_SwapImages[kSwapSource], kSwapSourceNone);
    EXPECT_EQ(Wnd(0, c.source)->m_SwapArmed, 0);
    for (int i = 0; i < c.images; ++i)
        EXPECT_TRUE(Wnd(0, i)->IsWindowVisible()) << "every open window shown: " << i;
    ExpectLatest(0);
    if (c.source == 1 && c.target == 2) guikit::SaveScreenshot(G_pControlWnd, "image_wnd_swapped");
}

INSTANTIATE_TEST_SUITE_P(Table, SwapPair,
                         ::testing::Values(PairCase{"FourImages", 4, 1, 2},
                                           PairCase{"FromImage5Of8", 8, 5, 2},
                                           PairCase{"ToImage5Of8", 8, 2, 5}),
                         [](const auto& p) { return std::string(p.param.name); });

// The swap still has to end the pending state on this type; only the "Latest" file is left out.
TEST_F(Swap, OnAType16ModuleNothingIsWritten) {
    Member(0, 16);
    View();
    SwapInModule(0, 3);
    Settled(emu);
    EXPECT_FALSE(store.File(0, "Latest").has_value());
    EXPECT_EQ(G_Module[kLink][0].B_SwapImages[kSwapPending], 0);
}

TEST_F(Swap, FullScreenPassesToTheWindowedImageWithItsSavedRectangle) {
    tmodule& m = Member(0, 17);
    timage& p = m.B_Image[0][1];
    // The windowed rectangle kept for leaving full screen. It differs from the full 0 to 1 goal,
    // so the test can tell which of the two was handed over.
    const std::vector<double> saved{0.1, 0.2, 0.4, 0.6};
    std::copy(saved.begin(), saved.end(), p.I_SavedRate);
    p.I_CropGoalLeftRate = p.I_CropGoalTopRate = 0;
    p.I_CropGoalRightRate = p.I_CropGoalBottomRate = 1;
    p.I_IsFullScreen = 1;
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 1;
    View();
    // The full-screen state lives in the image, in two module fields and in the window. The
    // window's flag can be set only after View has created the window.
    Wnd(0, 1)->m_IsFullScreen = 1;
    // The image that leaves full screen takes this rectangle, the target's old place, and not its
    // own saved one, which goes to the target.
    const auto goalT = Goal(m.B_Image[0][2]);
    SwapInModule(1, 2);
    const timage& t = m.B_Image[0][2];
    EXPECT_EQ(t.I_IsFullScreen, 1);
    EXPECT_EQ(p.I_IsFullScreen, 0);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], 2);
    EXPECT_EQ(std::vector<double>(t.I_SavedRate, t.I_SavedRate + 4), saved);
    EXPECT_EQ(Wnd(0, 2)->m_IsFullScreen, 1);
    EXPECT_EQ(Wnd(0, 1)->m_IsFullScreen, 0);
    // The sizing border follows the state: the window that fills the canvas loses it and the one
    // that becomes windowed gets it back.
    EXPECT_FALSE(Wnd(0, 2)->GetStyle() & WS_THICKFRAME);
    EXPECT_TRUE(Wnd(0, 1)->GetStyle() & WS_THICKFRAME);
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(Goal(p)[k], goalT[k], 0.01) << k;
    RECT client{};
    G_pControlWnd->GetClientRect(&client);
    EXPECT_EQ(Edges(Rect(Wnd(0, 2))), Edges(client)) << "the new full-screen window covers the canvas";
}

// Four-window family: the kept-behind state moves with the swap (through "Order (To Back)"), and the
// OSD position of each pair's top image is re-sent, at its cell of the window's grid.
TEST_F(Swap, FourWindowHandsTheBehindStateOverAndResendsThePairTops) {
    tmodule& m = Member(0, 9);
    m.B_Image[0][1].I_ToBack = 1;
    m.B_WndSeries_Slave1[1] = 1;
    m.B_WndSeries_Slave2[1] = 2;
    // The horizontal offset counts twice and the vertical one once, so 4 and 3 become the 8 and 3
    // in the expected position below.
    m.B_InputOffset[0][0] = 4;
    m.B_InputOffset[0][1] = 3;
    for (timage& im : m.B_Image[0]) {
        im.I_Flags = 1;
        im.OSDString[0] = "CAM";
        im.I_LabelValues[0] = 2; // column 2 of 10
        im.I_LabelValues[1] = 5; // row 5 of 10
    }
    View();
    SwapInModule(0, 1);
    EXPECT_EQ(m.B_Image[0][0].I_ToBack, 1);
    EXPECT_EQ(m.B_Image[0][1].I_ToBack, 0);
    std::vector<int> at;
    const Frames got = Settled(emu);
    // Both tops are read after the swap, so the expected positions follow the order that the swap
    // left in the two series.
    for (const int top : {m.B_WndSeries_Slave1[1], m.B_WndSeries_Slave2[1]}) {
        RECT r{};
        const timage& im = m.B_Image[0][top];
        ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
        // A tenth is cut to whole pixels before it is multiplied. For a window at 0, 0 of 960 by
        // 540, x is 8 + 2 * 96 = 200 and y is 3 + 5 * 54 = 273.
        const int x = r.left + 8 + 2 * int((r.right - r.left) * 0.1),
                  y = r.top + 3 + 5 * int((r.bottom - r.top) * 0.1);
        const Frames pos = FramesOf([&](CZOL_Net& t) { t.PLOX_Set_OSDPos1(0, top, x, y); });
        ASSERT_EQ(pos.size(), 1u);
        const auto it = std::find(got.begin(), got.end(), pos.front());
        ASSERT_NE(it, got.end()) << "image " << top;
        // Keeps the place of the frame in the received sequence, so that the order of the two
        // commands can be compared after the loop.
        at.push_back(int(it - got.begin()));
    }
    EXPECT_LT(at[0], at[1]) << "the first pair's top first";
    EXPECT_FALSE(store.File(0, "Latest").has_value());
}

TEST_F(Swap, AcrossTwoModulesTracesAndRewritesBothLatestFiles) {
    tmodule& a = Member(0, 17);
    tmodule& b = Member(1, 17);
    Aspect(a.B_Image[0][1], 4, 3, 0x21);
    Aspect(b.B_Image[0][2], 16, 9, 0x40);
    for (timage& im : b.B_Image[0]) { // module 2 on a lower row of the group canvas
        im.I_CropGoalTopRate = 0.55;
        im.I_CropGoalBottomRate = 0.85;
    }
    View(true);
    guikit::SaveScreenshot(G_pControlWnd, "image_wnd_swap_across_before");
    const auto goalF = Goal(a.B_Image[0][1]), goalT = Goal(b.B_Image[0][2]);
    // Must exist before the swap, since the trace line is written while the swap runs.
    TraceCapture trace;
    SwapAcross(0, 1, 1, 2);
    // The modes appear in hexadecimal as they were before the exchange: target image 2 with 0x40,
    // then source image 1 with 0x21.
    EXPECT_TRUE(trace.Has("G_SetSwapWndToIDWnd 2  40 G_SetSwapWndFromWnd 1 21"));
    EXPECT_EQ(a.B_Image[0][1].I_AspectX, 16);
    EXPECT_EQ(b.B_Image[0][2].I_AspectX, 4);
    EXPECT_EQ(a.B_Image[0][1].I_AspectMode, 0x40) << "exchanged outside product mode 2";
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Goal(a.B_Image[0][1])[k], goalT[k], 0.01) << k;
        EXPECT_NEAR(Goal(b.B_Image[0][2])[k], goalF[k], 0.01) << k;
    }
    EXPECT_EQ(G_SwapPending[kLink], 0);
    EXPECT_EQ(G_SetSwapWndFromWnd, kSwapSourceNone);
    EXPECT_TRUE(Wnd(0, 1)->IsWindowVisible());
    EXPECT_TRUE(Wnd(1, 2)->IsWindowVisible());
    ExpectLatest(1);
    ExpectLatest(0);
    guikit::SaveScreenshot(G_pControlWnd, "image_wnd_swapped_across");
}

TEST_F(Swap, AcrossModulesTheFullScreenImageChangesModule) {
    tmodule& a = Member(0, 17);
    tmodule& b = Member(1, 17);
    timage& f = a.B_Image[0][1];
    f.I_IsFullScreen = 1;
    a.B_FullScreen[0] = 1;
    a.B_FullScreenImage[0] = 1;
    const std::vector<double> saved{0.1, 0.2, 0.4, 0.6};
    std::copy(saved.begin(), saved.end(), f.I_SavedRate);
    View(true);
    SwapAcross(0, 1, 1, 2);
    const timage& t = b.B_Image[0][2];
    EXPECT_EQ(t.I_IsFullScreen, 1);
    EXPECT_EQ(f.I_IsFullScreen, 0);
    EXPECT_EQ(b.B_FullScreen[0], 1);
    EXPECT_EQ(b.B_FullScreenImage[0], 2);
    EXPECT_EQ(a.B_FullScreen[0], 0);
    // The losing module must reset both its flag and its image number; either one left behind
    // would contradict the other.
    EXPECT_EQ(a.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(std::vector<double>(t.I_SavedRate, t.I_SavedRate + 4), saved);
    EXPECT_EQ(Wnd(1, 2)->m_IsFullScreen, 1);
    EXPECT_EQ(Wnd(0, 1)->m_IsFullScreen, 0);
    RECT client{};
    G_pControlWnd->GetClientRect(&client);
    EXPECT_EQ(Edges(Rect(Wnd(1, 2))), Edges(client)) << "re-applied as the full-screen image";
    // The source must no longer fill the canvas, although it was the full-screen image before the
    // swap.
    EXPECT_NE(Edges(Rect(Wnd(0, 1))), Edges(client)) << "re-applied at its new rectangle";
}

// Product mode 2 from 0x20140212: each image keeps its aspect byte and takes the window the module
// made. Blocks made with Python struct.pack('>4H2B', x, y, w, h, ax, ay): (480, 270, 960, 540, 16, 9)
// and (0, 0, 960, 540, 4, 3).
TEST_F(Swap, ProductMode2TakesTheModulesWindowsWithoutSending) {
    // Given to both modules, and Member puts it on the board connection and on the twin alike, so
    // expected frames are built for the same version.
    const DWORD bios = 0x20140212;
    tmodule& a = Member(0, 17, 4, 0, bios);
    tmodule& b = Member(1, 17, 4, 0, bios);
    View(true);
    G_ProductMode = 2;
    // Two different bytes, so an exchange, which the other modes do make, would show up in the
    // checks for "kept".
    Aspect(a.B_Image[0][1], 4, 3, 0x21);
    Aspect(b.B_Image[0][2], 16, 9, 0x22);
    model.SetMemory(0, 130, 1, 0, {0x01, 0xE0, 0x01, 0x0E, 0x03, 0xC0, 0x02, 0x1C, 0x10, 0x09});
    model.SetMemory(1, 130, 2, 0, {0x00, 0x00, 0x00, 0x00, 0x03, 0xC0, 0x02, 0x1C, 0x04, 0x03});
    emu.ClearRecords();
    SwapAcross(0, 1, 1, 2);
    EXPECT_EQ(a.B_Image[0][1].I_AspectMode, 0x21) << "kept";
    EXPECT_EQ(b.B_Image[0][2].I_AspectMode, 0x22) << "kept";
    // The blocks as fractions of 1920 by 1080: 480 / 1920 = 0.25 and (480 + 960) / 1920 = 0.75
    // across, 270 / 1080 = 0.25 and (270 + 540) / 1080 = 0.75 down. The second block ends at 960 /
    // 1920 = 0.5 and 540 / 1080 = 0.5.
    const std::vector<double> wantF{0.25, 0.25, 0.75, 0.75}, wantT{0, 0, 0.5, 0.5};
    for (int k = 0; k < 4; ++k) {
        EXPECT_NEAR(Goal(a.B_Image[0][1])[k], wantF[k], 0.01) << k;
        EXPECT_NEAR(Goal(b.B_Image[0][2])[k], wantT[k], 0.01) << k;
    }
    // 4 to 3 is the aspect in module 1's block, so the source module has to be read first and the
    // target's module last.
    EXPECT_EQ(Wnd(1, 2)->m_DetectedAspectX, 4) << "the clicked window keeps the last read-back";
    EXPECT_EQ(Wnd(1, 2)->m_DetectedAspectY, 3);
    RECT client{};
    G_pControlWnd->GetClientRect(&client);
    const RECT r = Rect(Wnd(0, 1));
    EXPECT_NEAR(r.left, client.right / 4.0, 3.0) << "the canvas follows";
    EXPECT_NEAR(r.right, client.right * 3 / 4.0, 6.0);
    // Each module: the re-apply's placement, then the read-back request, and no placement after it.
    Settled(emu);
    for (const int id : {0, 1}) {
        const Frames read = FramesOf([id](CZOL_Net& t) {
            char block[10] = {};
            // 130 does not fit a signed char; the cast keeps the byte 0x82, which is what goes
            // into the frame.
            t.RUV_8000_Parameter(id, id == 0 ? 1 : 2, 1, static_cast<char>(130), 0, 10, block, 0);
        });
        ASSERT_EQ(read.size(), 1u);
        std::vector<zolemu::ReceivedFrame> mine;
        // Sorted out by module, because the position checked below counts only the frames sent to
        // this one.
        for (const auto& f : emu.Frames())
            if (f.id == id) mine.push_back(f);
        const auto at =
            std::find_if(mine.begin(), mine.end(), [&](const auto& f) { return f.raw == read[0]; });
        ASSERT_NE(at, mine.end()) << id;
        // Index 1 means that exactly one frame, the placement, came before the read-back request.
        EXPECT_EQ(at - mine.begin(), 1) << id;
        // Placements are recognised by their data length, taken from the module's first frame. No
        // frame of that length may follow the request, since the window was taken from the module
        // and must not be sent back to it.
        const size_t placement = mine.front().data.size();
        EXPECT_EQ(std::count_if(at, mine.end(), [&](const auto& f) { return f.data.size() == placement; }), 0)
            << id;
    }
    // Left set, the flag would keep later changes from reaching the board.
    EXPECT_EQ(G_pControlWnd->m_NoDeviceIO, 0) << "the no-send flag given back";
}

// A preset image longer than the 10240-byte buffer is not written as "Latest".
TEST(LatestImage, FitsOnlyWithinTheBuffer) {
    struct Row {
        BYTE high, low;
        bool fits;
    };
    // The limit is inclusive: 0x28, 0x00 is 40 * 256 = 10240 and just fits, while 0x28, 0x01 is
    // 10241 and does not.
    for (const Row& r :
         {Row{0x00, 0x00, true}, Row{0x28, 0x00, true}, Row{0x28, 0x01, false}, Row{0xFF, 0xFF, false}}) {
        const BYTE image[2] = {r.high, r.low};
        int length = -1;
        EXPECT_EQ(LatestImageFits(image, 10240, &length), r.fits) << int(r.high) << " " << int(r.low);
        // The length is reported even when the image does not fit, and the start value of -1 would
        // show if it had not been written.
        EXPECT_EQ(length, (r.high << 8) | r.low);
    }
}

} // namespace
} // namespace imagewnd_test::swap_wire_tests
