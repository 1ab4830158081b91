// Frame drags with real mouse input: the size limits computed as the press starts, the clamp and
// the cursors of every size step, the four-window minimum and the release timer.
#include <algorithm>
#include <tuple>

#include "moduledb/helpers.h"
#include "moduledb/tables/name_tables.h"
#include "mouse_fixture.h"

namespace imagewnd_test::frame_drag_tests {
namespace {

// Expected limits made by drag_limits_table.py (Debian's Python, single-precision factors) over the
// client area snapped to the 1920 x 1080 screen's 64 x 36 grid; 2000 and 0 are the stored values
// a listed width or height does not replace.
struct LimitCase {
    const char* name;
    int type, subType, image, W, H, noSignalRefer, canvasW, canvasH;
    int WD2, HD2, MinWD, MinHD;
};

class DragLimits : public MouseTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(DragLimits, ComputedAtTheFramePress) {
    const LimitCase& c = GetParam();
    canvas->MoveWindow(0, 0, c.canvasW, c.canvasH);
    G_NoSignalSizeReferto = c.noSignalRefer;
    tmodule& m = Module(0, c.type, 5, c.subType);
    m.B_OutputSize[0] = {c.W, c.H};
    m.B_CanvasRect[0] = RECT{0, 0, c.canvasW, c.canvasH};
    B_HDOption(m, 0) = 1;
    m.I_DetectSignal = 1;
    m.B_Image[0][4].I_CropGoalLeftRate = 0.3;
    m.B_Image[0][4].I_CropGoalRightRate = 0.5;
    Show(0);
    W_ImageWnd* w = Wnd(0, c.image);
    RECT r = Rect(w);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // Read as the sizing loop starts, before the release commits (whose geometry hub has its own rules).
    std::vector<int> got;
    SetSizeMoveLoopObserver([&](CWnd& wnd) {
        const tinputsize& lim = m.B_Image[0][c.image].I_InputSize;
        got = {lim.I_WD2, lim.I_HD2, lim.I_MinWD, lim.I_MinHD};
        QWindow* q = wnd.GetWidget()->window()->windowHandle();
        QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier,
                            q->mapFromGlobal(At(w, width - 1, height / 2)));
    });
    guikit::MouseMove(w, At(w, width - 1, height / 2));
    guikit::MousePress(w, At(w, width - 1, height / 2));
    SetSizeMoveLoopObserver(nullptr);
    guikit::ProcessEvents(100);
    EXPECT_EQ(got, (std::vector<int>{c.WD2, c.HD2, c.MinWD, c.MinHD}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, DragLimits,
    ::testing::Values(LimitCase{"F15Pal1080", 15, 0x00, 0, 1920, 1080, 1, 816, 465, 354, 243, 0, 69},
                      LimitCase{"F15Ntsc1080", 15, 0x00, 0, 1920, 1080, 0, 816, 465, 354, 201, 0, 69},
                      LimitCase{"F15Ch540", 15, 0x00, 0, 1920, 1080, 0, 816, 540, 354, 232, 0, 80},
                      LimitCase{"F15W2048", 15, 0x00, 1, 2048, 1200, 1, 816, 465, 332, 218, 0, 62},
                      LimitCase{"F15W1360", 15, 0x00, 2, 1360, 768, 1, 816, 465, 497, 341, 0, 98},
                      LimitCase{"F15W800", 15, 0x00, 0, 800, 600, 1, 816, 465, 832, 437, 0, 0},
                      LimitCase{"F15Unlisted", 15, 0x00, 0, 1000, 1080, 1, 816, 465, 2000, 243, 0, 69},
                      LimitCase{"T18Image4", 18, 0x80, 4, 1920, 1080, 1, 816, 465, 832, 468, 55, 114},
                      LimitCase{"T18Large", 18, 0xC0, 0, 1920, 1080, 1, 816, 465, 416, 234, 0, 0},
                      LimitCase{"F13HDMinHD", 13, 0x00, 0, 1920, 1080, 1, 816, 465, 2000, 2000, 0, 69}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MouseTest, AZeroOutputSizeKeepsTheLimits) {
    tmodule& m = Module(0, 15);
    m.B_OutputSize[0] = {0, 0};
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    Drag(w, QPoint(r.right - r.left - 1, 20), {QPoint(r.right + 30, r.top + 20)});
    const tinputsize& lim = m.B_Image[0][0].I_InputSize;
    EXPECT_EQ((std::vector<int>{lim.I_WD2, lim.I_HD2, lim.I_MinWD, lim.I_MinHD}),
              (std::vector<int>{2000, 2000, 0, 0}));
    EXPECT_NEAR(Rect(w).right, r.right + 30, 1) << "nothing clamped without an output size";
    EXPECT_EQ(w->m_IsSizeTracking, 1) << "the commit that ends early tracks again";
    EXPECT_TRUE(Settled(emu).empty());
}

// Limits set by hand (a family-17 module keeps them); each step is clamped on the dragged edges.
struct ClampCase {
    const char* name;
    int hitX, hitY; // press point as fractions x 100 of the window
    int dx, dy;
    RECT expected; // on the canvas
    UINT cursor;
};

class SizeStep : public MouseTest, public ::testing::WithParamInterface<ClampCase> {};

TEST_P(SizeStep, ClampsTheDraggedEdgesWithTheirCursor) {
    const ClampCase& c = GetParam();
    tmodule& m = Module(0, 17);
    timage& im = m.B_Image[0][1];
    im.I_CropGoalLeftRate = 200.0 / kCanvasW;
    im.I_CropGoalTopRate = 100.0 / kCanvasH;
    im.I_CropGoalRightRate = 400.0 / kCanvasW;
    im.I_CropGoalBottomRate = 250.0 / kCanvasH;
    im.I_InputSize = {300, 200, 120, 80, 1.0};
    m.I_ModuleOSDOn = 0;
    m.B_Image[0][0].I_CropGoalRightRate = 0.1; // clear of image 1's left and top frames
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const RECT r = Rect(w);
    const int width = r.right - r.left, height = r.bottom - r.top;
    // The left and top frames from their second pixel: the first is shared with the neighbours' edges.
    const int x = std::clamp(width * c.hitX / 100, 1, width - 1),
              y = std::clamp(height * c.hitY / 100, 1, height - 1);
    const StepResult step = StepDrag(w, QPoint(x, y), QPoint(r.left + x + c.dx, r.top + y + c.dy));
    EXPECT_EQ(step.cursor, c.cursor);
    const RECT got = step.rect;
    EXPECT_EQ((std::vector<LONG>{got.left, got.top, got.right, got.bottom}),
              (std::vector<LONG>{c.expected.left, c.expected.top, c.expected.right, c.expected.bottom}));
}

INSTANTIATE_TEST_SUITE_P(
    Table, SizeStep,
    ::testing::Values(ClampCase{"RightPastTheLargestWidth", 100, 50, 250, 0, {200, 100, 500, 250}, 149},
                      ClampCase{"RightBetweenTheLimits", 100, 50, 50, 0, {200, 100, 450, 250}, IDC_SIZEWE},
                      ClampCase{"LeftBelowTheSmallestWidth", 0, 50, 150, 0, {280, 100, 400, 250}, 149},
                      ClampCase{"BottomPastTheLargestHeight", 50, 100, 0, 120, {200, 100, 400, 300}, 149},
                      ClampCase{"BottomBetweenTheLimits", 50, 100, 0, 20, {200, 100, 400, 270}, IDC_SIZENS},
                      ClampCase{"CornerBothBetween", 100, 100, 30, 30, {200, 100, 430, 280}, IDC_SIZENWSE},
                      ClampCase{"TopLeftCornerBelowTheMinimum", 0, 0, 100, 100, {280, 170, 400, 250}, 149}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MouseTest, LeftEdgeAtTheCanvasEdgeStopsAtZeroWithTheMinimumWidth) {
    tmodule& m = Module(0, 17);
    timage& im = m.B_Image[0][0];
    im.I_CropGoalLeftRate = 0;
    im.I_CropGoalRightRate = 200.0 / kCanvasW;
    im.I_InputSize = {600, 400, 120, 80, 1.0};
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    const RECT got =
        StepDrag(w, QPoint(0, (r.bottom - r.top) / 2), QPoint(-40, r.top + (r.bottom - r.top) / 2)).rect;
    EXPECT_EQ(got.left, 0);
    EXPECT_EQ(got.right - got.left, 120);
}

// Sub-type 0x41 with its meter at the side: the smallest width grows by the meter's bars (unit 6, one
// bar pair: 3 x 6 + 22 = 40 output pixels, 17 on the 816-pixel canvas); a meter inside the picture
// adds nothing.
TEST_F(MouseTest, SideMeterOfSubType65WidensTheSmallestWidth) {
    for (const auto& [id, place, width] : {std::tuple{0, 0x80, 137}, std::tuple{1, 0xC0, 120}}) {
        tmodule& m = Module(id, 17, 4, 0x41);
        m.I_ModuleOSDOn = 1;
        timage& im = m.B_Image[0][0];
        im.I_Border = 0x80;
        im.I_MeterWordA = 0x01;
        im.I_MeterWordB = place;
        im.I_Meter.Bytes[1] = 6;
        im.I_CropGoalLeftRate = 0;
        im.I_CropGoalRightRate = 200.0 / kCanvasW;
        im.I_InputSize = {600, 400, 120, 80, 1.0};
        Show(id);
        W_ImageWnd* w = Wnd(id, 0);
        const RECT r = Rect(w);
        const RECT got = StepDrag(w, QPoint(r.right - r.left - 1, (r.bottom - r.top) / 2),
                                  QPoint(r.left + 20, r.top + (r.bottom - r.top) / 2))
                             .rect;
        EXPECT_EQ(got.right - got.left, width) << place;
    }
}

// The per-image caps of the clamp: type 18's height cap K = round(ch x 600 / H) for images other
// than 4, and family 15's label minimum L = round((h_l + label position + 6) x ch / H), h_l by the
// module's OSD date, with ch the 465-line canvas. Both lie outside the limits the cursor is chosen
// by: held at either, the handle's size cursor shows while the height is between those limits.
struct CapCase {
    const char* name;
    int type, subType, image, H;
    DWORD osdDate;
    int labelSize; // -1: label off
    int handle;    // kHandleBottom (bottom frame) or kHandleTop
    int dy;        // frame moved by this many pixels
    int height;    // window height after the step
    UINT cursor;
};

class SizeCap : public MouseTest, public ::testing::WithParamInterface<CapCase> {};

TEST_P(SizeCap, HoldsTheHeightAtTheCap) {
    const CapCase& c = GetParam();
    tmodule& m = Module(0, c.type, 5, c.subType);
    m.B_OutputSize[0] = {1920, c.H};
    m.B_HDBoard() = 0;
    G_ZOLNet[kLink].m_OSDBIOSver[0] = twin.m_OSDBIOSver[0] = c.osdDate;
    timage& im = m.B_Image[0][c.image];
    im.I_CropGoalTopRate = c.image == 4 ? 0.5 : 0.1;
    im.I_CropGoalBottomRate = im.I_CropGoalTopRate + 0.35;
    if (c.labelSize >= 0) {
        im.I_Flags = 1;
        im.I_LabelSize = c.labelSize;
        im.I_LabelValues[0] = 100; // label position
    }
    Show(0);
    W_ImageWnd* w = Wnd(0, c.image);
    const RECT r = Rect(w);
    const int width = r.right - r.left, height = r.bottom - r.top;
    const bool bottom = c.handle == kHandleBottom;
    const int y = bottom ? height - 1 : 1;
    const StepResult step = StepDrag(w, QPoint(width / 2, y), QPoint(r.left + width / 2, r.top + y + c.dy));
    EXPECT_EQ(step.rect.bottom - step.rect.top, c.height);
    EXPECT_EQ(bottom ? step.rect.top : step.rect.bottom, bottom ? r.top : r.bottom) << "the other edge stays";
    EXPECT_EQ(step.cursor, c.cursor);
}

INSTANTIATE_TEST_SUITE_P(
    Table, SizeCap,
    ::testing::Values(
        // 465 x 600 / 1000 = 279; 1000 lines are not in the height list: the largest height stays 2000.
        CapCase{"Type18HeightCap", 18, 0x80, 0, 1000, 0x20120101, -1, kHandleBottom, 250, 279, IDC_SIZENS},
        CapCase{"Type18Image4Uncapped", 18, 0x80, 4, 1000, 0x20120101, -1, kHandleTop, -200, 362, IDC_SIZENS},
        // 465 x 600 / 600 = 465 is above the largest height round(280 x 468 x 2 / 600) = 437.
        CapCase{"Type18CapAboveTheLargest", 18, 0x80, 0, 600, 0x20120101, -1, kHandleBottom, 400, 437, 149},
        // (86 + 100 + 6) x 465 / 1080 = 82.7; before the OSD date the plain height 76: 78.4.
        CapCase{"Family15LabelMinimum", 15, 0x00, 0, 1080, 0x20070723, 4, kHandleBottom, -150, 83,
                IDC_SIZENS},
        CapCase{"Family15LabelMinimumOldOSD", 15, 0x00, 0, 1080, 0x20070722, 4, kHandleBottom, -150, 78,
                IDC_SIZENS},
        // Bit 7 of the label size: the label allowance 86 x 465 / 1080 = 37 instead, over a minimum of 0.
        CapCase{"Family15LabelAllowance", 15, 0x00, 0, 1080, 0x20070723, 0x84, kHandleBottom, -150, 37,
                IDC_SIZENS},
        CapCase{"Family15LabelOff", 15, 0x00, 0, 1080, 0x20070723, -1, kHandleBottom, -100, 62, IDC_SIZENS}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MouseTest, FourWindowMinimumIsAnEighthOfTheLargestPlusTheScaledSixteen) {
    tmodule& m = Module(0, 9);
    timage& im = m.B_Image[0][2];
    im.I_InputSize = {400, 320, 0, 0, 1.5}; // minimum 400 / 8 + 24 = 74 by 320 / 8 + 24 = 64
    Show(0);
    W_ImageWnd* w = Wnd(0, 2);
    const RECT r = Rect(w);
    const RECT got =
        StepDrag(w, QPoint(r.right - r.left - 1, r.bottom - r.top - 1), QPoint(r.left + 10, r.top + 10)).rect;
    EXPECT_EQ(got.right - got.left, 74);
    EXPECT_EQ(got.bottom - got.top, 64);
}

// The release timer: nothing is committed while the button is held; the release commits once.
TEST_F(MouseTest, ResizeCommitsOnlyAfterTheRelease) {
    tmodule& m = Module(0, 17);
    m.B_Image[0][0].I_InputSize = {600, 400, 20, 20, 1.0};
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    SetTestKeyState(VK_LBUTTON, true);
    {
        guikit::LoopDrive drive({CanvasPoint(QPoint(r.right + 40, r.top + 30))});
        guikit::MousePress(w, At(w, r.right - r.left - 1, 30));
    }
    guikit::ProcessEvents(200);
    EXPECT_TRUE(emu.Frames().empty()) << "sent while the button is held";
    EXPECT_EQ(w->m_IsFrameDrag, 1);
    SetTestKeyState(VK_LBUTTON, false);
    ASSERT_TRUE(guikit::WaitFor([&] { return w->m_IsFrameDrag == 0; }, kWaitMs));
    EXPECT_EQ(CursorNow(), 186u);
    const timage& im = m.B_Image[0][0];
    EXPECT_NEAR(im.I_CropGoalRightRate * kCanvasW, r.right + 40, 3.0);
    RECT d{};
    ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                     im.I_CropGoalBottomRate, 1920, 1080, &d);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        t.RUV_Insidevari(0, 0, 2, 0);
        t.Tessel_Set_VideoPos(0, 0, 0, G_OutputModeCode[0], d.left, d.top, d.right, d.bottom, 0, 0, 0, 0, 0,
                              0, 0, 1920, 1080, 0, POINT{}, POINT{}, 0, nullptr);
    }));
    EXPECT_EQ(w->m_IsSizeTracking, 1);
}

} // namespace
} // namespace imagewnd_test::frame_drag_tests
