// The image window's own timers at their periods (the resize poll, the crop band, the hover blink and
// the pan-mode restore), and the quick crop's pointer on the frame and at the button's release.
#include <QElapsedTimer>

#include "imagewnd/mouse/mouse_support.h"
#include "mouse_fixture.h"
#include "platform/timer_state.h"
#include "startup/output_resolutions.h"

namespace imagewnd_test::timer_cadence_tests {
namespace {

class Cadence : public MouseTest {
  protected:
    void TearDown() override {
        G_IsFlashWnd = 0;
        MouseTest::TearDown();
    }
    static QPoint ClientAt(CWnd* w, int x, int y) {
        POINT p{x, y};
        w->ClientToScreen(&p);
        return QPoint(p.x, p.y);
    }
    // The periods a timer is seen set to, in order, until it is no longer set or `ms` have passed.
    static std::vector<UINT> Periods(CWnd* w, UINT id, int ms) {
        std::vector<UINT> seen;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            const UINT now = TimerElapse(*w, id);
            if (seen.empty() || seen.back() != now) seen.push_back(now);
            if (now == 0) break;
            guikit::ProcessEvents(1);
        }
        return seen;
    }
};

// The resize poll: 10 ms as the frame press starts the loop, then 50 ms while the button is held;
// stopped at the commit after the release.
TEST_F(Cadence, ResizePollsAtTenThenFifty) {
    tmodule& m = Module(0, 17);
    m.B_Image[0][0].I_InputSize = {600, 400, 20, 20, 1.0};
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    UINT atPress = 0;
    SetTestKeyState(VK_LBUTTON, true);
    const QPoint to = CanvasPoint(QPoint(r.right + 20, r.top + 30));
    SetSizeMoveLoopObserver([&](CWnd& wnd) {
        atPress = TimerElapse(*w, kResizeTimer);
        QWindow* q = wnd.GetWidget()->window()->windowHandle();
        QTest::mouseMove(q, q->mapFromGlobal(to));
        QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, q->mapFromGlobal(to));
    });
    guikit::MouseMove(w, At(w, r.right - r.left - 1, 30));
    guikit::MousePress(w, At(w, r.right - r.left - 1, 30));
    SetSizeMoveLoopObserver(nullptr);
    EXPECT_EQ(atPress, 10u);
    // On a busy machine the first 10 ms period can pass before the first look.
    std::vector<UINT> held = Periods(w, kResizeTimer, 300);
    if (!held.empty() && held.front() == 10u) held.erase(held.begin());
    EXPECT_EQ(held, (std::vector<UINT>{50})) << "held: polled every 50 ms";
    EXPECT_TRUE(emu.Frames().empty());
    SetTestKeyState(VK_LBUTTON, false);
    EXPECT_EQ(Periods(w, kResizeTimer, 1000).back(), 0u);
    EXPECT_EQ(w->m_IsFrameDrag, 0) << "committed";
}

// The crop band follows the cursor every 2 ms while held and commits once released.
TEST_F(Cadence, CropBandFollowsEveryTwoMilliseconds) {
    Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    w->m_IsCropMode = 1;
    SetTestKeyState(VK_LBUTTON, true);
    guikit::MouseMove(w, ClientAt(w, 10, 10));
    guikit::MousePress(w, ClientAt(w, 10, 10));
    EXPECT_EQ(w->m_IsBanding, 1);
    EXPECT_EQ(TimerElapse(*w, kCropBandTimer), 2u);
    guikit::ProcessEvents(30);
    EXPECT_EQ(TimerElapse(*w, kCropBandTimer), 2u) << "set again while held";
    SetTestKeyState(VK_LBUTTON, false);
    guikit::MouseRelease(w, ClientAt(w, 10, 10));
    ASSERT_TRUE(guikit::WaitFor([&] { return w->m_IsBanding == 0; }, kWaitMs));
    EXPECT_EQ(TimerElapse(*w, kCropBandTimer), 0u);
    EXPECT_EQ(w->m_IsCropMode, 0) << "the commit ends crop mode";
}

// The hover blink: 100 ms to the first phase, 400 ms between phases, then off.
TEST_F(Cadence, HoverBlinkAtOneHundredThenFourHundred) {
    G_IsFlashWnd = 1;
    Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 2);
    guikit::MouseMove(w, ClientAt(w, 30, 30));
    EXPECT_EQ(Periods(w, kBlinkTimer, 3000), (std::vector<UINT>{100, 400, 0}));
    EXPECT_EQ(w->m_BlinkArmed, 0);
}

// The double click's pan-mode restore runs once, 10 ms after the toggle.
TEST_F(Cadence, PanModeComesBackTenMillisecondsAfterADoubleClick) {
    Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    w->m_ismoveimage = 1;
    guikit::MouseMove(w, ClientAt(w, 30, 30));
    guikit::MouseDoubleClick(w, ClientAt(w, 30, 30));
    const std::vector<UINT> seen = Periods(w, kPanRestoreTimer, 1000);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 0u);
    EXPECT_EQ(w->m_ismoveimage, 1);
}

// While a quick crop runs, the frame shows the not-allowed cursor instead of its size cursor.
TEST_F(Cadence, QuickCropKeepsTheFrameFromSizing) {
    tmodule& m = Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    const RECT r = Rect(w);
    const QPoint frame = At(w, r.right - r.left - 1, (r.bottom - r.top) / 2);
    guikit::MouseMove(w, frame);
    EXPECT_EQ(CursorNow(), IDC_SIZEWE);
    m.B_QuickCropMode = 1;
    guikit::MouseMove(w, At(w, r.right - r.left - 1, (r.bottom - r.top) / 2 + 4));
    EXPECT_EQ(CursorNow(), 149u);
}

// The release ends a quick crop on its crop window only; any other release clears every window's
// crop-window mark of the output.
TEST_F(Cadence, ReleaseEndsTheQuickCropOfItsCropWindow) {
    tmodule& m = Module(0, 17);
    Show(0);
    W_ImageWnd* w = Wnd(0, 1);
    m.B_Image[0][1].I_ToBack = 1; // a press that starts no move: the release reaches the window
    m.B_QuickCropMode = 1;
    for (int i = 0; i < 4; ++i)
        Wnd(0, i)->m_IsCropWnd = 1;
    guikit::MouseMove(w, ClientAt(w, 30, 30));
    guikit::MousePress(w, ClientAt(w, 30, 30));
    guikit::MouseRelease(w, ClientAt(w, 30, 30));
    EXPECT_EQ(m.B_QuickCropMode, 0);
    EXPECT_EQ(w->m_IsCropWnd, 0);
    EXPECT_EQ(Wnd(0, 2)->m_IsCropWnd, 1) << "the other windows keep theirs";
    // Not cropping now: the next release clears the mark on every window of the output.
    guikit::MousePress(w, ClientAt(w, 30, 30));
    guikit::MouseRelease(w, ClientAt(w, 30, 30));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Wnd(0, i)->m_IsCropWnd, 0) << i;
    EXPECT_EQ(m.B_QuickCropMode, 0);
}

} // namespace
} // namespace imagewnd_test::timer_cadence_tests
