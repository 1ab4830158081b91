// Dragging, selecting and sizing meter windows with real mouse input through the layer's move and
// sizing loops: the records each window ends with, the frames each emulated module received (meters,
// then label), and the group drag over TEQ members on two links.
#include <string>
#include <vector>

#include "../controlwnd/trace_capture.h"
#include "meter_links_fixture.h"
#include "platform/input.h"
#include "platform/timer_state.h"

namespace audio_test::meter_drag_tests {
namespace {

constexpr DWORD kNew = 0x20090101, kOld = 0x20080100;

// A 4-meter window of link 1, module 3 on a 640 x 360 canvas for its 1920 x 1080 output: a new-layout
// window with its label at X 96 and meters at Y 100 (box 256), or an old-layout one with meter 0 at
// (104, 101), 200 lines high.
class MeterDrag : public MeterLinks {
  protected:
    W_AnalogMeterWnd& One(bool oldLayout, int fontSize = 0) {
        Module(kLink, kID, oldLayout ? kOld : kNew);
        Member(kLink, kID);
        if (!oldLayout) {
            W_AnalogMeterWnd& w = NewWindow(kLink, kID, 0, 4, 96, 100);
            w.Label().FontSize = static_cast<BYTE>(fontSize);
            return Register(w);
        }
        W_AnalogMeterWnd& w = WindowOn(kLink, kID, 0, 0, 4, 104, 101, 200, 104, 306, 56);
        w.Label().FontSize = static_cast<BYTE>(fontSize);
        return Register(w);
    }
};

struct DragCase {
    const char* name;
    bool oldLayout;
    int dx, dy; // canvas pixels
    int x0;     // meter 0 X stored from elsewhere before the drag (0: as placed)
    int labX, m0X, m0Y, labY, m1X, m1Y;
};

class SingleDrag : public MeterDrag, public ::testing::WithParamInterface<DragCase> {};

TEST_P(SingleDrag, RecordsAndFrames) {
    const DragCase& c = GetParam();
    W_AnalogMeterWnd& w = One(c.oldLayout);
    if (c.x0) w.Meter(0).X = c.x0;
    ClearFrames();
    EXPECT_EQ(Drag(w, c.dx, c.dy), 1);
    EXPECT_EQ(w.LabelX(), c.labX);
    EXPECT_EQ(w.LabelX() % 8, 0);
    EXPECT_EQ(w.MeterX(0), c.m0X);
    EXPECT_EQ(w.MeterY(0), c.m0Y);
    EXPECT_EQ(w.LabelY(), c.labY);
    EXPECT_EQ(w.MeterX(1), c.m1X);
    EXPECT_EQ(w.MeterY(1), c.m1Y);
    EXPECT_EQ(Kinds(kLink, kID), (std::vector<std::string>{"meters 4", "label"}));
    EXPECT_EQ(Uploaded(kLink, kID, 4), MeterBytes(w));
    // Re-placed from the records, inside the canvas.
    const RECT r = InCanvas(w);
    EXPECT_GE(r.left, 0);
    EXPECT_LE(r.right, 640);
    EXPECT_EQ(r.left, (640 * c.labX + 960) / 1920);
    EXPECT_EQ(CursorId(GetCursor()), 186u);
}

// Canvas pixels are three output pixels. The new layout rounds dx to 16 (a negative quotient first
// one toward zero) and snaps the label to 8; the old layout snaps meter 0 to 8 and sets meter 0 to
// line 12 when it would go above the output.
INSTANTIATE_TEST_SUITE_P(
    Table, SingleDrag,
    ::testing::Values(DragCase{"NewThreePixelsMoveNothing", false, 1, 0, 0, 96, 100, 100, 347, 116, 100},
                      DragCase{"NewNinePixelsMoveSixteen", false, 3, 0, 0, 112, 116, 100, 347, 132, 100},
                      DragCase{"NewMinusNineMovesMinusSixteen", false, -3, 0, 0, 80, 84, 100, 347, 100, 100},
                      DragCase{"NewMinusThreeMovesNothing", false, -1, 0, 0, 96, 100, 100, 347, 116, 100},
                      DragCase{"NewThirtyLinesDown", false, 0, 10, 0, 96, 100, 130, 377, 116, 130},
                      DragCase{"NewDroppedPastTheRightPushedBack", false, 700, 0, 0, 1856, 1860, 100, 347,
                               1876, 100},
                      DragCase{"OldNinePixelsMoveSixteen", true, 3, 0, 0, 120, 120, 101, 306, 136, 101},
                      DragCase{"OldSnapsMeter0To8", true, 3, 0, 107, 120, 120, 101, 306, 133, 101},
                      DragCase{"OldAboveTheTopTakesLine12", true, 0, -40, 0, 104, 104, 12, 217, 120, 0}),
    [](const auto& p) { return std::string(p.param.name); });

// A single window by the right edge of a 1400-pixel output (label X 1328, width 64: 8 to spare):
// a drag of 8 output pixels would step 16 and end 8 past the output, so it steps back to 0; with
// 24 to spare (X 1312) it steps 16.
TEST_F(MeterDrag, SingleDragStaysInsideTheOutputOnTheRight) {
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{1328, 1328}, {1312, 1328}}) {
        SCOPED_TRACE(from);
        TearDown();
        SetUp();
        Module(kLink, kID, kNew);
        G_Module[kLink][kID].B_OutputSize[0] = {1400, 1050};
        Member(kLink, kID);
        W_AnalogMeterWnd& w = NewWindow(kLink, kID, 0, 4, from, 100);
        ASSERT_EQ(w.LabelX(), from);
        ClearFrames();
        EXPECT_EQ(Drag(w, 4, 0), 1);
        EXPECT_EQ(w.LabelX(), to);
        EXPECT_EQ(w.MeterX(0), to + 4);
        EXPECT_LE(w.LabelX() + w.LabelW(), 1400);
        EXPECT_LE(w.MeterX(3) + w.MeterW(3) + 4, 1400);
        EXPECT_EQ(Kinds(kLink, kID), (std::vector<std::string>{"meters 4", "label"}));
        EXPECT_EQ(Uploaded(kLink, kID, 4), MeterBytes(w));
        EXPECT_LE(InCanvas(w).right, 640);
    }
}

// Ctrl+click (exactly left button and Ctrl) toggles the selection and moves nothing; with Shift too it
// drags.
TEST_F(MeterDrag, CtrlClickSelectsAndCtrlShiftClickDrags) {
    W_AnalogMeterWnd& w = One(false);
    ClearFrames();
    EXPECT_EQ(Drag(w, 30, 0, Qt::ControlModifier), 0);
    EXPECT_EQ(w.m_bSelected, 1);
    EXPECT_EQ(w.LabelX(), 96);
    EXPECT_EQ(Drag(w, 30, 0, Qt::ControlModifier), 0);
    EXPECT_EQ(w.m_bSelected, 0);
    EXPECT_TRUE(Kinds(kLink, kID).empty());
    EXPECT_EQ(Drag(w, 3, 0, Qt::ControlModifier | Qt::ShiftModifier), 1);
    EXPECT_EQ(w.m_bSelected, 0);
    EXPECT_EQ(w.LabelX(), 112);
    EXPECT_EQ(Kinds(kLink, kID), (std::vector<std::string>{"meters 4", "label"}));
}

// The left and right edges show cursor 149 and start no loop; the top and bottom edges size.
TEST_F(MeterDrag, SideEdgesCannotBeDragged) {
    W_AnalogMeterWnd& w = One(false);
    const RECT before = Placed(w);
    const int h = before.bottom - before.top, wd = before.right - before.left;
    for (const int x : {0, wd - 1}) {
        const QPoint edge(before.left + x, before.top + h / 2);
        guikit::MouseMove(&w.m_Wnd, edge);
        EXPECT_EQ(CursorId(GetCursor()), 149u) << x;
        guikit::LoopDrive drive({edge + QPoint(30, 0)});
        guikit::MousePress(&w.m_Wnd, edge);
        guikit::MouseRelease(&w.m_Wnd, edge);
        EXPECT_EQ(drive.loops, 0) << x;
        EXPECT_EQ(CursorId(GetCursor()), 149u) << x;
        const RECT now = Placed(w);
        EXPECT_EQ(std::vector<LONG>({now.left, now.top, now.right, now.bottom}),
                  std::vector<LONG>({before.left, before.top, before.right, before.bottom}))
            << x;
    }
    guikit::MouseMove(&w.m_Wnd, QPoint(before.left + wd / 2, before.bottom - 1));
    EXPECT_NE(CursorId(GetCursor()), 149u);
}

// Three TEQ members, on two links, one selected window each: the same dx and dy for all, old rule
// (dated 0x20080100) and new rule (0x20080102 and later) alike; a member dated exactly 0x20080101
// takes no part, nor does an unselected window.
class GroupDrag : public MeterDrag {
  protected:
    void SetUp() override {
        MeterDrag::SetUp();
        Module(1, 3, kNew);
        Module(2, 5, kOld);
        Module(1, 6, 0x20080102);
        Module(2, 7, 0x20080101);
        for (const auto& [link, id] : modules)
            Member(link, id);
    }
    void Make(int cLabelX, int bMeterX) {
        a = &NewWindow(1, 3, 0, 4, 96, 100);
        idle = &NewWindow(1, 3, 1, 4, 400, 600);
        b = &Register(WindowOn(2, 5, 0, 0, 4, bMeterX, 101, 200, bMeterX, 306, 56));
        c = &NewWindow(1, 6, 0, 4, cLabelX, 300);
        d = &NewWindow(2, 7, 0, 4, 800, 100);
        for (W_AnalogMeterWnd* w : {a, b, c, d})
            w->m_bSelected = 1;
        dBefore = MeterBytes(*d);
        ClearFrames();
    }
    void ExpectSentMetersThenLabel() {
        for (const auto& [link, id] : std::vector<std::pair<int, int>>{{1, 3}, {2, 5}, {1, 6}})
            EXPECT_EQ(Kinds(link, id), (std::vector<std::string>{"meters 4", "label"})) << link << " " << id;
        EXPECT_EQ(Uploaded(2, 5, 4), MeterBytes(*b));
        EXPECT_TRUE(Kinds(2, 7).empty());
        EXPECT_EQ(MeterBytes(*d), dBefore);
        EXPECT_EQ(idle->LabelX(), 400);
    }
    W_AnalogMeterWnd *a = nullptr, *b = nullptr, *c = nullptr, *d = nullptr, *idle = nullptr;
    std::vector<uint8_t> dBefore;
};

TEST_F(GroupDrag, AllMoveByTheSameStep) {
    Make(1200, 504);
    guikit::ProcessEvents(20);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "meter_group_drag_before").empty());
    Drag(*a, 3, 10); // 9 output pixels: dx 16; dy 30
    ExpectSentMetersThenLabel();
    guikit::ProcessEvents(20);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "meter_group_drag_after").empty());
    EXPECT_EQ(a->LabelX(), 112);
    EXPECT_EQ(a->MeterX(0), 116);
    EXPECT_EQ(a->MeterY(0), 130);
    EXPECT_EQ(a->LabelY(), 377);
    EXPECT_EQ(b->MeterX(0), 520);
    EXPECT_EQ(b->MeterX(3), 568);
    EXPECT_EQ(b->MeterY(0), 131);
    EXPECT_EQ(b->LabelX(), 520);
    EXPECT_EQ(b->LabelY(), 336);
    EXPECT_EQ(c->LabelX(), 1216);
    EXPECT_EQ(c->MeterX(0), 1220);
    EXPECT_EQ(c->MeterX(3), 1268);
    EXPECT_EQ(c->MeterY(3), 330);
    EXPECT_EQ(c->LabelY(), 330 + 256 - 9);
}

// Clamped at the top by the highest window, and at the right by the old-layout window whose room
// (40) is no multiple of 16: the step is the multiple of 16 that still fits.
TEST_F(GroupDrag, ClampedSoThatNoneLeavesItsOutput) {
    Make(1200, 1824);
    Drag(*a, 30, -50);
    ExpectSentMetersThenLabel();
    EXPECT_EQ(b->MeterX(0), 1856);
    EXPECT_LE(b->MeterX(3) + b->MeterW(3), 1920);
    EXPECT_EQ(a->LabelX(), 128);
    EXPECT_EQ(c->LabelX(), 1232);
    EXPECT_EQ(a->MeterY(0), 12);
    EXPECT_EQ(b->MeterY(0), 14);
    EXPECT_EQ(c->MeterY(0), 212);
    for (W_AnalogMeterWnd* w : {a, b, c}) {
        EXPECT_LE(w->LabelX() + w->LabelW(), 1920);
        EXPECT_GE(InCanvas(*w).top, 0);
    }
}

// The dragged window itself takes no part (its member is dated 0x20080101): the others move, and
// it goes back where its unchanged records place it.
TEST_F(GroupDrag, ADraggedWindowThatTakesNoPartGoesBack) {
    Make(1200, 504);
    const RECT before = InCanvas(*d);
    Drag(*d, 30, 20);
    EXPECT_EQ(MeterBytes(*d), dBefore);
    EXPECT_TRUE(Kinds(2, 7).empty());
    const RECT after = InCanvas(*d);
    EXPECT_EQ(std::vector<LONG>({after.left, after.top, after.right, after.bottom}),
              std::vector<LONG>({before.left, before.top, before.right, before.bottom}));
    EXPECT_EQ(a->LabelX(), 96 + 96);
}

struct ResizeCase {
    const char* name;
    bool oldLayout;
    int fontSize;
    bool top;
    int delta; // canvas lines the edge moves
    int y, h, code;
};

class Resize : public MeterDrag, public ::testing::WithParamInterface<ResizeCase> {};

// The timer polls while the button is down, then computes once: meters, then label.
TEST_P(Resize, TopAndBottomEdges) {
    const ResizeCase& c = GetParam();
    TraceCapture trace;
    W_AnalogMeterWnd& w = One(c.oldLayout, c.fontSize);
    const RECT r = Placed(w);
    const QPoint edge((r.left + r.right) / 2, c.top ? r.top + 1 : r.bottom - 2);
    const std::string shot = std::string("meter_resize_") + c.name;
    guikit::ProcessEvents(20);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), shot + "_before").empty());
    ClearFrames();
    SetTestKeyState(VK_LBUTTON, true);
    {
        guikit::LoopDrive drive({edge + QPoint(0, c.delta / 2), edge + QPoint(0, c.delta)});
        guikit::MouseMove(&w.m_Wnd, edge);
        guikit::MousePress(&w.m_Wnd, edge);
        ASSERT_EQ(drive.loops, 1);
    }
    EXPECT_EQ(w.m_nHitCode >= 12 && w.m_nHitCode <= 14, c.top) << w.m_nHitCode;
    guikit::ProcessEvents(30);
    EXPECT_EQ(TimerElapse(w.m_Wnd, W_AnalogMeterWnd::kResizeTimer), 1u);
    EXPECT_TRUE(Kinds(kLink, kID).empty());
    SetTestKeyState(VK_LBUTTON, false);
    ASSERT_TRUE(guikit::WaitFor([&] { return Kinds(kLink, kID).size() == 2; }));
    guikit::ProcessEvents(20);
    EXPECT_EQ(Kinds(kLink, kID), (std::vector<std::string>{"meters 4", "label"}));
    EXPECT_EQ(TimerElapse(w.m_Wnd, W_AnalogMeterWnd::kResizeTimer), 0u);
    EXPECT_EQ(w.MeterY(0), c.y);
    EXPECT_EQ(w.MeterH(0), c.h);
    EXPECT_EQ(w.MeterH(3), c.h);
    if (!c.oldLayout) {
        EXPECT_EQ(w.Label().BMP_BK_Size & 15, c.code);
        EXPECT_EQ(w.LabelY(), c.y + w.BoxHeight() - 9);
    } else {
        EXPECT_EQ(w.LabelY(), c.y + c.h + 5);
    }
    EXPECT_EQ(Uploaded(kLink, kID, 4), MeterBytes(w));
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), shot + "_after").empty());
    const std::string m0 = "m_MeterInfo[0] control=80, X=" + std::to_string(w.MeterX(0)) +
                           ", Y=" + std::to_string(c.y) + " W=8 H=" + std::to_string(c.h) +
                           " Source=0 Source2=0";
    const std::string label = "m_LabelInfo ID 0--------control 80 X=" + std::to_string(w.LabelX()) +
                              ", Y=" + std::to_string(w.LabelY()) + ", W=" + std::to_string(w.LabelW()) +
                              ", H=" + std::to_string(w.LabelHeight2()) +
                              ", BMP_BK_Size=" + std::to_string(w.Label().BMP_BK_Size) +
                              " BK H=" + std::to_string(w.BoxHeight());
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has(label); })) << label;
    EXPECT_TRUE(trace.Has(m0)) << m0;
    EXPECT_TRUE(trace.Has(std::string(41, '*')));
}

// Canvas lines are three output lines; the bottom edge rounds, the top edge truncates.
INSTANTIATE_TEST_SUITE_P(
    Table, Resize,
    ::testing::Values(ResizeCase{"NewBottom39LinesDownTakesBox288", false, 0, false, 13, 100, 272, 5},
                      ResizeCase{"NewTop39LinesUpKeepsTheLabel", false, 0, true, -13, 68, 272, 5},
                      ResizeCase{"OldBottomStopsAt140", true, 0, false, -30, 101, 140, 0},
                      ResizeCase{"OldTopStopsAt26", true, 3, true, 60, 281, 26, 0},
                      ResizeCase{"OldTopUnder96TakesHundredLessLabel", true, 0, true, 50, 251, 76, 0}),
    [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace audio_test::meter_drag_tests
