// What the pointer tells and arms: the swap handle and the two-click swap, the hover blink, and the
// double click that toggles full screen in pan mode; with screenshots of a drag and a blink.
#include <QElapsedTimer>

#include <utility>
#include <vector>

#include "controlwnd/swap_state.h"
#include "controlwnd/trace_capture.h"
#include "moduledb/tables/swap_pending.h"
#include "mouse_fixture.h"
#include "startup/output_resolutions.h"

namespace imagewnd_test::pointer_states_tests {
namespace {

class Pointer : public MouseTest {
  protected:
    void TearDown() override {
        G_IsFlashWnd = 0;
        G_LinkInUse[kLink] = 0;
        G_SwapPending[kLink] = 0;
        MouseTest::TearDown();
    }
    static QPoint ClientAt(CWnd* w, int x, int y) {
        POINT p{x, y};
        w->ClientToScreen(&p);
        return QPoint(p.x, p.y);
    }
    static int ClientHeight(CWnd* w) {
        RECT c{};
        w->GetClientRect(&c);
        return c.bottom;
    }
    // A press at a client point, its move loop (if any) released where it started.
    void Press(W_ImageWnd* w, int x, int y) {
        const QPoint p = ClientAt(w, x, y);
        guikit::LoopDrive drive({p});
        guikit::MouseMove(w, p);
        guikit::MousePress(w, p);
        loops = drive.loops;
        guikit::MouseRelease(w, p);
        guikit::ProcessEvents(20);
    }
};

TEST_F(Pointer, SwapHandleCursorOnlyInsideTheCorner) {
    Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const int h = ClientHeight(w);
    struct Case {
        int x, y;
        UINT cursor;
        int armed;
    };
    for (const Case& c : {Case{2, h - 5, 234, 1}, Case{15, h - 17, 234, 1}, Case{16, h - 5, 390, 0},
                          Case{8, h - 18, 390, 0}, Case{1, h - 5, 390, 0}, Case{8, h - 1, 390, 0}}) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        guikit::MouseMove(w, ClientAt(w, c.x, c.y));
        EXPECT_EQ(CursorNow(), c.cursor);
        EXPECT_EQ(w->m_SwapArmed, c.armed);
    }
}

TEST_F(Pointer, MeterCornerOfAFamily15Image) {
    tmodule& m = Module(0, 15);
    I_MetersEnabled(m) = 1;
    Show(0);
    W_ImageWnd* w = Wnd(0, 2);
    guikit::MouseMove(w, ClientAt(w, 5, 5));
    EXPECT_EQ(CursorNow(), 30989u);
    EXPECT_EQ(w->m_MeterCornerHit, 1);
    guikit::MouseMove(w, ClientAt(w, 12, 5));
    EXPECT_EQ(CursorNow(), 390u);
    EXPECT_EQ(w->m_MeterCornerHit, 0);
}

TEST_F(Pointer, RightPressClearsTheMouseModeOfTheOutput) {
    Module(0, 17);
    Show(0);
    for (int i = 0; i < 4; ++i)
        Wnd(0, i)->m_MouseMode = 1;
    const QPoint p = ClientAt(Wnd(0, 1), 40, 40);
    guikit::DialogAnswers answers; // the image menu the release opens: nothing chosen
    guikit::MousePress(Wnd(0, 1), p, Qt::RightButton);
    guikit::MouseRelease(Wnd(0, 1), p, Qt::RightButton);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Wnd(0, i)->m_MouseMode, 0) << i;
    EXPECT_EQ(answers.Unanswered(), 1) << "the image menu was tracked";
}

TEST_F(Pointer, PressOnTheHandleArmsTheSwapAndOnTheSourceCancelsIt) {
    tmodule& m = Module(0, 17, 8);
    Show(0);
    W_ImageWnd* source = Wnd(0, 5); // image 5 of eight is a real source
    const int h = ClientHeight(source);
    guikit::MouseMove(source, ClientAt(source, 8, h - 5));
    Press(source, 8, h - 5);
    EXPECT_EQ(loops, 0);
    EXPECT_EQ(m.B_SwapImages[kSwapPending], 1);
    EXPECT_EQ(m.B_SwapImages[kSwapSource], 5);
    EXPECT_EQ(source->m_SwapArmed, 0);
    // Anywhere over an open image the pending swap shows its cursor.
    guikit::MouseMove(Wnd(0, 2), ClientAt(Wnd(0, 2), 60, 40));
    EXPECT_EQ(CursorNow(), 234u);
    // The source pressed again: cancelled, and the press goes on as a move.
    Press(source, 60, 40);
    EXPECT_EQ(m.B_SwapImages[kSwapPending], 0);
    EXPECT_EQ(m.B_SwapImages[kSwapSource], kSwapSourceNone);
    EXPECT_EQ(loops, 1);
}

TEST_F(Pointer, PressOnAnotherImageCarriesTheSwapOut) {
    Module(0, 17);
    G_LinkInUse[kLink] = 1; // the canvas shows a group: the link's swap state
    Show(0);
    W_ImageWnd* source = Wnd(0, 0);
    const int h = ClientHeight(source);
    guikit::MouseMove(source, ClientAt(source, 8, h - 5));
    Press(source, 8, h - 5);
    EXPECT_EQ(G_SwapPending[kLink], 1);
    EXPECT_EQ(G_SetSwapWndFromWnd, 0);
    EXPECT_EQ(G_SwapFromModule[kLink], 0);
    const double left0 = G_Module[kLink][0].B_Image[0][0].I_CropGoalLeftRate;
    const double left3 = G_Module[kLink][0].B_Image[0][3].I_CropGoalLeftRate;
    Press(Wnd(0, 3), 50, 50);
    EXPECT_EQ(loops, 0) << "the target press moves nothing";
    EXPECT_EQ(G_SetSwapWndToIDWnd, 3);
    EXPECT_EQ(G_SwapToModule[kLink], 0);
    // The swap ran: the two images exchanged their places and the swap is idle again.
    EXPECT_NEAR(G_Module[kLink][0].B_Image[0][3].I_CropGoalLeftRate, left0, 0.01);
    EXPECT_NEAR(G_Module[kLink][0].B_Image[0][0].I_CropGoalLeftRate, left3, 0.01);
    EXPECT_EQ(G_SwapPending[kLink], 0);
    EXPECT_EQ(G_SetSwapWndFromWnd, kSwapSourceNone);
}

TEST_F(Pointer, HoverBlinksFourPhasesThenStops) {
    G_IsFlashWnd = 1;
    Module(0, 9); // rings in the image colours, gray in the blink's on phase
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    QElapsedTimer clock;
    clock.start(); // before the hover arms the timer
    guikit::MouseMove(w, ClientAt(w, 50, 50));
    EXPECT_EQ(w->m_BlinkOn, 1);
    EXPECT_EQ(w->m_BlinkArmed, 1);
    EXPECT_EQ(w->m_BlinkPhase, 0);
    // The phase at each tick, until the blink has disarmed itself.
    std::vector<std::pair<int, int>> ticks;
    qint64 first = -1, fourth = -1;
    while (w->m_BlinkArmed == 1 && clock.elapsed() < 10000) {
        guikit::ProcessEvents(2);
        if (w->m_BlinkCount != 0 && (ticks.empty() || ticks.back().first != w->m_BlinkCount)) {
            ticks.emplace_back(w->m_BlinkCount, w->m_BlinkPhase);
            if (w->m_BlinkCount == 1) {
                first = clock.elapsed();
                guikit::SaveScreenshot(canvas.get(), "image_wnd_blinking");
            }
            if (w->m_BlinkCount == 4) fourth = clock.elapsed();
        }
    }
    EXPECT_EQ(ticks, (std::vector<std::pair<int, int>>{{1, 1}, {2, 0}, {3, 1}, {4, 0}}));
    // Observed ticks may come late on a loaded machine, never early: bounds from the start only.
    EXPECT_GE(first, 98);
    EXPECT_GE(fourth, 98 + 3 * 390);
    EXPECT_EQ(w->m_BlinkOn, 0);
    EXPECT_EQ(w->m_BlinkPhase, 0);
    EXPECT_EQ(w->m_BlinkCount, 0);
}

TEST_F(Pointer, MovingToAnotherImageStopsTheFirstBlink) {
    G_IsFlashWnd = 1;
    Module(0, 17);
    Show(0);
    guikit::MouseMove(Wnd(0, 0), ClientAt(Wnd(0, 0), 40, 40));
    EXPECT_EQ(Wnd(0, 0)->m_BlinkOn, 1);
    guikit::MouseMove(Wnd(0, 2), ClientAt(Wnd(0, 2), 40, 40));
    EXPECT_EQ(Wnd(0, 0)->m_BlinkOn, 0);
    EXPECT_EQ(Wnd(0, 2)->m_BlinkOn, 1);
    ASSERT_TRUE(guikit::WaitFor([&] { return Wnd(0, 0)->m_BlinkArmed == 0; }, 1000));
    EXPECT_EQ(Wnd(0, 0)->m_BlinkPhase, 0);
}

TEST_F(Pointer, DoubleClickInPanModeTogglesFullScreenAndReturnsToPanMode) {
    tmodule& m = Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 2);
    w->m_ismoveimage = 1;
    TraceCapture trace;
    const QPoint p = ClientAt(w, 40, 40);
    guikit::MouseMove(w, p);
    guikit::MouseDoubleClick(w, p);
    EXPECT_EQ(m.B_Image[0][2].I_IsFullScreen, 1);
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("OnLButtonDblClk ----ID 0  process 2 "); }, kWaitMs));
    ASSERT_TRUE(guikit::WaitFor([&] { return w->m_ismoveimage == 1; }, 1000));
    EXPECT_EQ(CursorNow(), 204u);
}

TEST_F(Pointer, ScreenshotMidDrag) {
    Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const RECT r = Rect(w);
    std::string saved;
    SetSizeMoveLoopObserver([&](CWnd& wnd) {
        QWindow* q = wnd.GetWidget()->window()->windowHandle();
        const QPoint to = CanvasPoint(QPoint(r.left + 40 + 80, r.top + 40 + 60));
        QTest::mouseMove(q, q->mapFromGlobal(to));
        saved = guikit::SaveScreenshot(canvas.get(), "image_wnd_mid_drag");
        QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, q->mapFromGlobal(to));
    });
    guikit::MouseMove(w, At(w, 40, 40));
    guikit::MousePress(w, At(w, 40, 40));
    SetSizeMoveLoopObserver(nullptr);
    EXPECT_FALSE(saved.empty());
}

} // namespace
} // namespace imagewnd_test::pointer_states_tests
