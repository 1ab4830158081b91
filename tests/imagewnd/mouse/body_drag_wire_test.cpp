// Body drags and frame-drag releases at the emulator: the move commit's one placement, the refused
// presses of an image kept behind, the product-mode-2 read-back of the module's own rectangle, and
// the resize commit's half-size flag, aspect lock and old-firmware caps.
#include <algorithm>

#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"
#include "mouse_fixture.h"

namespace imagewnd_test::body_drag_wire_tests {
namespace {

// The tests here share two helpers: VideoPos builds the placement a type 17 module should receive,
// and Count tells how often the emulator received it. The parameterised fixtures below derive from
// this class to reuse MouseTest's drag.
class BodyDrag : public MouseTest {
  protected:
    // The placement frame the geometry hub sends for image `image` of module 0 (type 17).
    void VideoPos(CZOL_Net& t, tmodule& m, int image) {
        const timage& im = m.B_Image[0][image];
        RECT d{};
        // The expected rectangle comes from the rates stored in the image at this moment, so the
        // helper has to run after the drag has committed.
        ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, 1920, 1080, &d);
        t.Tessel_Set_VideoPos(0, image, 0, G_OutputModeCode[0], d.left, d.top, d.right, d.bottom, 0, 0, 0, 0,
                              0, 0, 0, 1920, 1080, 0, POINT{}, POINT{}, 0, nullptr);
    }
    size_t Count(const std::function<void(CZOL_Net&)>& calls) {
        // The last recorded frame is counted among those the emulator received. Calls that yield
        // no frame count as 0, so an expected 1 cannot be met by an empty recording.
        const Frames one = FramesOf(calls), got = Settled(emu);
        return one.empty() ? 0 : size_t(std::count(got.begin(), got.end(), one.back()));
    }
};

TEST_F(BodyDrag, OneCommitWithRatesAlignmentAndOnePlacement) {
    tmodule& m = Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const RECT r = Rect(w);
    // The press point is relative to the window but the path is in canvas coordinates, hence
    // r.left and r.top in the path alone. Both steps are measured from the press: the window must
    // end 60 right and 40 down, not 90 and 60.
    const QPoint mid((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    Drag(w, mid,
         {QPoint(r.left + mid.x() + 30, r.top + mid.y() + 20),
          QPoint(r.left + mid.x() + 60, r.top + mid.y() + 40)});
    EXPECT_EQ(loops, 1);
    const timage& im = m.B_Image[0][1];
    EXPECT_NEAR(im.I_CropGoalLeftRate * kCanvasW, r.left + 60, 4.0); // the hardware grid
    EXPECT_NEAR(im.I_CropGoalTopRate * kCanvasH, r.top + 40, 1.0);
    // The left edge lies on the hardware grid in output pixels.
    RECT aligned{};
    ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &aligned);
    // Aligning an already aligned rectangle must not move it, so a copy is aligned again and its
    // left edge compared.
    RECT check = aligned;
    AlignRectToHardware(kLink, 0, &check, aligned.right - aligned.left, aligned.bottom - aligned.top, 0, 0);
    EXPECT_EQ(check.left, aligned.left);
    EXPECT_EQ(Count([&](CZOL_Net& t) { VideoPos(t, m, 1); }), 1u);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.RUV_Insidevari(0, 1, 2, 0);
        VideoPos(t, m, 1);
    }));
    EXPECT_EQ(w->m_IsSizeTracking, 1);
    EXPECT_EQ(w->m_DragHandle, 255);
}

TEST_F(BodyDrag, FourWindowFamilySendsPositionAndCrop) {
    tmodule& m = Module(0, 9);
    Show(0);
    W_ImageWnd* w = Wnd(0, 2);
    const RECT r = Rect(w);
    Drag(w, QPoint(40, 40), {QPoint(r.left + 40 - 50, r.top + 40 + 30)});
    const timage& im = m.B_Image[0][2];
    RECT source{}, window{};
    // The picture is not cropped, so its whole input, rates 0 to 1, is the expected source. The
    // source takes the 1366 conversion and the window the plain one; swapping them would build a
    // different expectation.
    ModuleRateToRect1366(kLink, 0, 0, 0, 1, 1, 1920, 1080, &source);
    ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &window);
    EXPECT_NEAR(im.I_CropGoalLeftRate * kCanvasW, r.left - 50, 1.0);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.PLOX_Set_PosCrop(0, 2, 0, POINT{1920, 1080}, source, window, RECT{}, RECT{}, 1);
    }));
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 2) << "the pressed image tops its pair";
}

TEST_F(BodyDrag, AnImageKeptBehindIsNeitherMovedNorSized) {
    tmodule& m = Module(0, 17);
    m.B_Image[0][1].I_ToBack = 1;
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const RECT r = Rect(w);
    // Saved before the presses, since a press can also change which image is on top; the order
    // must survive both of them.
    const std::vector<int> order = CanvasOrder(0);
    Drag(w, QPoint(50, 50), {QPoint(r.left + 120, r.top + 90)});
    EXPECT_EQ(loops, 0) << "a body press starts no move";
    Drag(w, QPoint(r.right - r.left - 1, 40), {QPoint(r.right + 50, r.top + 40)});
    EXPECT_EQ(loops, 0) << "a frame press does nothing";
    EXPECT_EQ(w->m_IsFrameDrag, 0);
    EXPECT_EQ(CanvasOrder(0), order);
    const RECT now = Rect(w);
    EXPECT_EQ((std::vector<LONG>{now.left, now.top, now.right, now.bottom}),
              (std::vector<LONG>{r.left, r.top, r.right, r.bottom}));
    EXPECT_TRUE(Settled(emu).empty());
}

// Product mode 2 after 0x20140211: the module reports the window it made; bytes 8 and 9 are its
// aspect. Blocks made with Python struct.pack('>4H2B', x, y, w, h, ax, ay).
struct ReadBackCase {
    const char* name;
    std::vector<uint8_t> block;
    bool used;
};

class ReadBack : public BodyDrag, public ::testing::WithParamInterface<ReadBackCase> {};

TEST_P(ReadBack, MovesTheWindowToTheModulesRectangle) {
    const ReadBackCase& c = GetParam();
    G_ProductMode = 2;
    tmodule& m = Module(0, 17, 4, 0, 0x20140212);
    // The block has to be in the emulator's memory before the drag, because the move's commit
    // reads it back.
    model.SetMemory(0, 130, 1, 0, c.block);
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const RECT r = Rect(w);
    Drag(w, QPoint(50, 50), {QPoint(r.left + 70, r.top + 60)});
    const timage& im = m.B_Image[0][1];
    EXPECT_EQ(w->m_DetectedAspectX, c.block[8]);
    EXPECT_EQ(w->m_DetectedAspectY, c.block[9]);
    if (c.used) {
        EXPECT_DOUBLE_EQ(im.I_CropGoalLeftRate, 0.25);
        EXPECT_DOUBLE_EQ(im.I_CropGoalBottomRate, 0.75);
        const RECT now = Rect(w);
        // On the 816 x 465 canvas, rates 0.25 and 0.75 give 204 and 612 across (816 x 0.25, 816 x
        // 0.75), and 116 and 349 down (465 x 0.25, 465 x 0.75, rounded).
        EXPECT_EQ((std::vector<LONG>{now.left, now.top, now.right, now.bottom}),
                  (std::vector<LONG>{204, 116, 612, 349}));
    } else {
        EXPECT_NEAR(im.I_CropGoalLeftRate * kCanvasW, r.left + 20, 2.0) << "the dragged rates are kept";
    }
}

// The two refused blocks each differ from the accepted one in a single field, the first aspect
// byte or x, so each refusal is tied to one cause.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadBack,
    ::testing::Values(
        ReadBackCase{"Inside", {0x01, 0xE0, 0x01, 0x0E, 0x03, 0xC0, 0x02, 0x1C, 0x10, 0x09}, true},
        ReadBackCase{"NoAspect", {0x01, 0xE0, 0x01, 0x0E, 0x03, 0xC0, 0x02, 0x1C, 0x00, 0x09}, false},
        ReadBackCase{"PastTheOutput", {0x04, 0xB0, 0x01, 0x0E, 0x03, 0xC0, 0x02, 0x1C, 0x10, 0x09}, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The resize commit's half-size flag: board class, firmware date either side of 0x20050819, and
// simulation.
struct HalfCase {
    const char* name;
    int type, boardClass;
    DWORD bios;
    int simulation;
    bool half;
};

class HalfLimit : public BodyDrag, public ::testing::WithParamInterface<HalfCase> {};

TEST_P(HalfLimit, KeepsTheWindowWithinHalfTheOutput) {
    const HalfCase& c = GetParam();
    G_SimulationMode = c.simulation;
    tmodule& m = Module(0, c.type, 4, 0, c.bios);
    m.B_BoardClass = static_cast<BYTE>(c.boardClass);
    m.B_HDBoard() = 0;
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    // The right frame is pulled to 600 pixels from the left edge, about 600 / 816 = 0.74 of the
    // canvas. That is well above both bounds checked below, so a width of 0.5 or less can come
    // only from the limit.
    Drag(w, QPoint(r.right - r.left - 1, 40), {QPoint(r.left + 600, r.top + 40)});
    const timage& im = m.B_Image[0][0];
    const double width = im.I_CropGoalRightRate - im.I_CropGoalLeftRate;
    if (c.half)
        EXPECT_LE(width, 0.5 + 1e-9);
    else
        EXPECT_GT(width, 0.65);
}

// Class 1 is limited even with 2012 firmware, while classes 0 and 2 are limited up to 0x20050818
// and free from the next day. Simulation lifts the limit for class 0 with the old date.
INSTANTIATE_TEST_SUITE_P(Table, HalfLimit,
                         ::testing::Values(HalfCase{"Class1", 17, 1, 0x20120101, 0, true},
                                           HalfCase{"Class0Before", 17, 0, 0x20050818, 0, true},
                                           HalfCase{"Class0BeforeSimulated", 17, 0, 0x20050818, 1, false},
                                           HalfCase{"Class0From", 17, 0, 0x20050819, 0, false},
                                           HalfCase{"Class2Before", 17, 2, 0x20050818, 0, true},
                                           HalfCase{"Class2From", 17, 2, 0x20050819, 0, false},
                                           HalfCase{"Class2Family13From", 13, 2, 0x20050819, 0, false}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(BodyDrag, AspectLockSnapsBackToTheSourceAspect) {
    tmodule& m = Module(0, 17);
    timage& im = m.B_Image[0][0];
    im.I_AspectMode = 0x80;
    im.I_AspectX = 4;
    im.I_AspectY = 3;
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    // Only the right frame moves, which alone would change the ratio. The result is measured in
    // 1920 x 1080 output pixels, where 4:3 must hold, not in canvas pixels.
    Drag(w, QPoint(r.right - r.left - 1, 40), {QPoint(r.right + 150, r.top + 40)});
    const double wpx = (im.I_CropGoalRightRate - im.I_CropGoalLeftRate) * 1920;
    const double hpx = (im.I_CropGoalBottomRate - im.I_CropGoalTopRate) * 1080;
    EXPECT_NEAR(wpx / hpx, 4.0 / 3.0, 0.03);
}

// Family 15 on an HD board before 0x20060401: a window at most 288 lines high is held to 0.4 of a
// 1920-wide output (the geometry hub keeps this rule to families 13 and 18).
TEST_F(BodyDrag, OldFirmwareWidthCapAlsoForFamily15) {
    tmodule& m = Module(0, 15, 4, 0, 0x20060101);
    m.B_HDBoard() = 1;
    timage& im = m.B_Image[0][0];
    im.I_CropGoalTopRate = 0.1;
    im.I_CropGoalBottomRate = 0.1 + 100.0 / kCanvasH; // 232 lines
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    // Without the cap the window would be about 500 / 816 = 0.61 wide, so 0.4 shows that the cap
    // was applied.
    Drag(w, QPoint(r.right - r.left - 1, 40), {QPoint(r.left + 500, r.top + 40)});
    EXPECT_NEAR(im.I_CropGoalRightRate - im.I_CropGoalLeftRate, 0.4, 0.01);
}

} // namespace
} // namespace imagewnd_test::body_drag_wire_tests
