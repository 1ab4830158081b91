// Windows painted while the user-interface thread blocks: a window invalidated during a long sleep
// is painted within 200 ms, again and again while the sleep lasts, and nothing else runs meanwhile
// (the program's posted messages and timer ticks wait for the message loop).
#include <QCloseEvent>
#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <vector>

#include "guikit/gui_kit.h"
#include "platform/blocking_step_painting.h"
#include "platform/clock.h"
#include "platform/dc.h"
#include "platform/wnd.h"

namespace blocking_step_painting_tests {

namespace {

class CountingWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<WM_PAINT, &CountingWnd::OnPaint>(),
                                        OnMessage<WM_TIMER, &CountingWnd::OnTimer>(),
                                        OnMessage<WM_CLOSE, &CountingWnd::OnClose>(),
                                        OnMessage<&CountingWnd::OnPosted>(WM_USER + 7),
                                    }};
        return &map;
    }
    void OnPaint() {
        CPaintDC dc(this);
        RECT r;
        GetClientRect(&r);
        dc.FillSolidRect(r, RGB(0, 128, 255));
        if (clock) paintedAt.push_back(clock->elapsed());
    }
    void OnTimer(UINT_PTR) { ++ticks; }
    void OnClose() { ++closes; } // the window stays
    LRESULT OnPosted(WPARAM, LPARAM) {
        ++posted;
        return 0;
    }
    const QElapsedTimer* clock = nullptr;
    std::vector<qint64> paintedAt;
    int ticks = 0, posted = 0, closes = 0;
};

class BlockingStepPainting : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(wnd.Create("Waiting", WS_POPUP | WS_VISIBLE, {50, 50, 350, 250}, nullptr));
        wnd.UpdateWindow();
        guikit::ProcessEvents(50);
        SetSleepStepHook(&PaintDuringBlockingStep);
    }
    void TearDown() override { SetSleepStepHook(nullptr); }
    // The thread blocked for `ms` in sleeps of `sliceMs`, as a reply wait or a command's sleep blocks it.
    void Block(int ms, int sliceMs) {
        for (QElapsedTimer t; !t.isValid() || t.elapsed() < ms;) {
            if (!t.isValid()) t.start();
            Sleep(static_cast<DWORD>(sliceMs));
        }
    }
    CountingWnd wnd;
};

TEST_F(BlockingStepPainting, AWindowInvalidatedDuringABlockingWaitIsPaintedWithin200Ms) {
    for (const int slice : {20, 1000}) {
        SCOPED_TRACE("sleeps of " + std::to_string(slice) + " ms");
        QElapsedTimer clock;
        clock.start();
        wnd.clock = &clock;
        wnd.paintedAt.clear();
        wnd.Invalidate();
        Block(1500, slice);
        ASSERT_FALSE(wnd.paintedAt.empty()) << "never painted during the wait";
        EXPECT_LE(wnd.paintedAt.front(), 200);
        // Invalidated again from inside the wait (as a drag or a progress text does): painted again.
        const size_t before = wnd.paintedAt.size();
        const qint64 again = clock.elapsed();
        wnd.Invalidate();
        Block(500, slice);
        ASSERT_GT(wnd.paintedAt.size(), before);
        EXPECT_LE(wnd.paintedAt[before] - again, 200);
        guikit::ProcessEvents(20);
    }
}

// A close the window system asks for meanwhile (the title bar's close button) waits as well.
TEST_F(BlockingStepPainting, PostedMessagesTimerTicksAndClosesWaitForTheMessageLoop) {
    wnd.PostMessage(WM_USER + 7);
    wnd.SetTimer(5, 30);
    QCoreApplication::postEvent(wnd.GetWidget(), new QCloseEvent);
    wnd.Invalidate();
    Block(600, 20);
    EXPECT_EQ(wnd.posted, 0);
    EXPECT_EQ(wnd.ticks, 0);
    EXPECT_EQ(wnd.closes, 0);
    guikit::ProcessEvents(100);
    EXPECT_EQ(wnd.posted, 1) << "delivered once the loop runs";
    EXPECT_GT(wnd.ticks, 0);
    EXPECT_EQ(wnd.closes, 1);
    wnd.KillTimer(5);
}

TEST_F(BlockingStepPainting, AShortBlockPaintsNothingAndAFakeClockNeverPaints) {
    guikit::ProcessEvents(20);
    QElapsedTimer clock;
    clock.start();
    wnd.clock = &clock;
    wnd.Invalidate();
    Block(60, 10); // under the bound: the loop paints it after
    EXPECT_TRUE(wnd.paintedAt.empty());
    guikit::ProcessEvents(20);
    EXPECT_FALSE(wnd.paintedAt.empty());

    wnd.paintedAt.clear();
    FakeClock fake;
    wnd.Invalidate();
    Sleep(5000); // instant, and no step
    EXPECT_TRUE(wnd.paintedAt.empty());
}

// Input held: after a second the wait cursor shows over the program's windows, after five the main
// window's title on the screen gains " (Not Responding)" (the program still reads its own), and both
// go once the thread is back at its messages.
TEST_F(BlockingStepPainting, InputHeldShowsTheWaitCursorThenNotRespondingUntilTheLoopRuns) {
    FakeClock fake;
    AfxSetMainWnd(&wnd);
    guikit::ProcessEvents(20); // at its messages: the hold starts here
    QWindow* window = wnd.GetWidget()->windowHandle();
    ASSERT_NE(window, nullptr);
    auto waitCursor = [] {
        const QCursor* c = QGuiApplication::overrideCursor();
        return c && c->shape() == Qt::WaitCursor;
    };
    PaintDuringBlockingStep();
    fake.Advance(900);
    PaintDuringBlockingStep();
    EXPECT_FALSE(waitCursor());
    fake.Advance(200);
    PaintDuringBlockingStep();
    EXPECT_TRUE(waitCursor());
    EXPECT_EQ(window->title().toStdString(), "Waiting");
    fake.Advance(3800);
    PaintDuringBlockingStep();
    EXPECT_EQ(window->title().toStdString(), "Waiting");
    fake.Advance(200);
    PaintDuringBlockingStep();
    EXPECT_EQ(window->title().toStdString(), "Waiting (Not Responding)");
    EXPECT_EQ(wnd.GetWindowText(), "Waiting") << "the program reads the title it gave";
    guikit::ProcessEvents(20);
    EXPECT_FALSE(waitCursor());
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(window->title().toStdString(), "Waiting");
    AfxSetMainWnd(nullptr);
}

} // namespace

} // namespace blocking_step_painting_tests
