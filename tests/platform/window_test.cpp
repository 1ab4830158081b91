/*
 * Exercises a Win32-style window layer that runs on Qt: message maps, sent and posted messages,
 * timers, host hooks, minimise and restore, owned windows, placement and waits that go on running
 * messages. The probe windows store what their handlers receive in public fields, and the tests
 * read those fields back. Test bodies run on the user-interface thread, so a posted message shows
 * in a probe after the test has run messages, through guikit::WaitFor, guikit::ProcessEvents or
 * PumpWaitingMessages. A worker that just posts may be joined before that; one that sends must be
 * waited for with messages running, or both threads block.
 */
#include <QApplication>
#include <QCoreApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "guikit/gui_kit.h"
#include "platform/clock.h"
#include "platform/console_hooks.h"
#include "platform/timer_state.h"
#include "platform/user_dialogs.h"
#include "platform/wnd.h"

namespace window_tests {

namespace {

// Root of the handler chain: its map has no parent. It answers WM_USER + 1 with a constant 1, so a
// caller can tell from the result whether this handler or a derived one ran.
class BaseWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        // The map is built on the first call and shared by all instances, so it names handlers and
        // holds no per-window state.
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<&BaseWnd::OnPing>(WM_USER + 1),
                                        OnMessage<&BaseWnd::OnBaseOnly>(WM_USER + 9),
                                    }};
        return &map;
    }
    LRESULT OnPing(WPARAM w, LPARAM) {
        pings.push_back(static_cast<int>(w));
        return 1;
    }
    void OnBaseOnly() { ++baseOnly; }
    std::vector<int> pings;
    int baseOnly = 0;
};

// Overrides WM_USER + 1 and leaves WM_USER + 9 to the base, which gives the tests one message for
// each path through the chain.
class ProbeWnd : public BaseWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        // The base's map is the parent searched for messages not listed here. The call must stay
        // qualified: an unqualified one would re-enter this override while its static is still
        // being initialised.
        static const MessageMap map{BaseWnd::GetMessageMap(),
                                    {
                                        OnMessage<&ProbeWnd::OnPing2>(WM_USER + 1),
                                        OnMessage<&ProbeWnd::OnText>(WM_USER + 2),
                                        OnMessage<&ProbeWnd::OnTimer>(WM_TIMER),
                                        OnCommand<&ProbeWnd::OnButton>(40, BN_CLICKED),
                                        OnMessage<&ProbeWnd::OnCreate>(WM_CREATE),
                                    }};
        return &map;
    }
    // Returns lParam plus one, so the sender can check that the argument went in and the result
    // came back: 10 gives 11, 41 gives 42.
    LRESULT OnPing2(WPARAM w, LPARAM l) {
        pings.push_back(static_cast<int>(w));
        // Latches: one call on a wrong thread leaves it false for the rest of the test.
        onUiThread = onUiThread && QThread::currentThread() == QCoreApplication::instance()->thread();
        return l + 1;
    }
    // wParam carries the address of a std::string, which is copied here so the record does not
    // depend on that string's lifetime. Posting this message with a plain number would make the
    // handler dereference it.
    LRESULT OnText(WPARAM w, LPARAM) {
        texts.push_back(*reinterpret_cast<const std::string*>(w));
        return 1;
    }
    // Slot 0 counts timer 7 and slot 1 any other id; the tests use 8 for the second.
    void OnTimer(WPARAM id, LPARAM) { ++ticks[id == 7 ? 0 : 1]; }
    void OnButton() { ++buttons; }
    // A result of -1 to WM_CREATE makes Create fail.
    LRESULT OnCreate(WPARAM, LPARAM) { return failCreate ? -1 : 0; }
    std::vector<std::string> texts;
    int ticks[2] = {};
    int buttons = 0;
    bool onUiThread = true;
    bool failCreate = false;
};

// The rectangle holds edges, not a size: {40, 50, 240, 170} is a window 200 wide and 120 high.
BOOL MakeTopLevel(CWnd& w) {
    return w.Create("probe", WS_POPUP | WS_VISIBLE, {40, 50, 240, 170}, nullptr);
}

} // namespace

TEST(Window, MessageMapsChainToTheBaseAndTheDerivedEntryWins) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    EXPECT_EQ(w.SendMessage(WM_USER + 1, 5, 10), 11); // the derived handler
    w.SendMessage(WM_USER + 9);
    EXPECT_EQ(w.baseOnly, 1);
    // Of these three commands just the first matches the map entry; the second has another id and
    // the third another notification code, so the count ends at 1.
    w.SendMessage(WM_COMMAND, MAKEWPARAM(40, BN_CLICKED), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(41, BN_CLICKED), 0);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(40, 3), 0);
    EXPECT_EQ(w.buttons, 1);
    ProbeWnd failing;
    // Must be set before Create, because WM_CREATE is handled inside that call.
    failing.failCreate = true;
    EXPECT_FALSE(MakeTopLevel(failing));
    EXPECT_EQ(failing.GetSafeHwnd(), nullptr);
}

TEST(Window, PostedMessagesFromWorkerThreadsArriveInOrderOnTheUiThread) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    const HWND h = w.GetSafeHwnd();
    // The worker captures the handle by value and leaves the window object alone, whose fields
    // have no lock.
    std::thread worker([h] {
        for (int i = 0; i < 200; ++i)
            PostMessage(h, WM_USER + 1, WPARAM(i), 0);
        for (int i = 0; i < 3; ++i)
            PostTextMessage(h, WM_USER + 2, "line " + std::to_string(i));
    });
    worker.join();
    EXPECT_TRUE(w.pings.empty()); // queued, not sent
    // The texts were posted after the 200 pings, so with order kept, the third text's arrival
    // means the pings are all in and need no wait of their own.
    ASSERT_TRUE(guikit::WaitFor([&] { return w.texts.size() == 3; }));
    ASSERT_EQ(w.pings.size(), 200u);
    for (int i = 0; i < 200; ++i)
        EXPECT_EQ(w.pings[std::size_t(i)], i);
    EXPECT_EQ(w.texts, (std::vector<std::string>{"line 0", "line 1", "line 2"}));
    EXPECT_TRUE(w.onUiThread);
}

TEST(Window, SendFromAnotherThreadWaitsForTheUiThread) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    const HWND h = w.GetSafeHwnd();
    std::atomic<LRESULT> result{0};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        // OnPing2 adds one to the 41 sent as lParam, which gives the 42 checked below.
        result.store(SendMessage(h, WM_USER + 1, 3, 41), std::memory_order_release);
        done.store(true, std::memory_order_release);
    });
    // Messages have to run here before the join. Joining first would deadlock: the worker waits
    // for this thread to handle the message while this thread waits for the worker.
    ASSERT_TRUE(guikit::WaitFor([&] { return done.load(std::memory_order_acquire); }));
    worker.join();
    EXPECT_EQ(result.load(std::memory_order_acquire), 42);
    EXPECT_TRUE(w.onUiThread);
}

TEST(Window, PumpingWaitingMessagesRunsAWorkersPostsAndTimersDuringAWait) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    const HWND h = w.GetSafeHwnd();
    w.SetTimer(7, 1);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            PostMessage(h, WM_USER + 1, WPARAM(i), 0);
        // Keeps the wait going long enough for the 1 ms timer to fire while messages are pumped.
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        done.store(true, std::memory_order_release);
    });
    // The user-interface thread waits on the worker as a long operation does.
    while (!done.load(std::memory_order_acquire))
        PumpWaitingMessages(5);
    worker.join();
    w.KillTimer(7);
    EXPECT_EQ(w.pings, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_GT(w.ticks[0], 0);
}

TEST(Window, MessagesToAGoneWindowGoNowhere) {
    // On the heap, so the object can be deleted while messages for its handle are still queued.
    auto* w = new ProbeWnd;
    ASSERT_TRUE(MakeTopLevel(*w));
    const HWND h = w->GetSafeHwnd();
    EXPECT_TRUE(PostMessage(h, WM_USER + 1, 1, 0));
    EXPECT_TRUE(PostTextMessage(h, WM_USER + 2, "late"));
    w->DestroyWindow();
    delete w; // the queued messages are still pending
    // Runs the queue with the window gone; a message delivered now would reach a deleted object.
    guikit::ProcessEvents(20);
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(PostMessage(h, WM_USER + 1, 1, 0));
    EXPECT_EQ(SendMessage(h, WM_USER + 1, 1, 0), 0);
}

TEST(Window, HostHooksQueueTraceLinesByValue) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    const ctrl_zol::HostHooks hooks = ConsoleHostHooks();
    ASSERT_TRUE(hooks.traceLine && hooks.postMessage && hooks.messageBox);
    const HWND h = w.GetSafeHwnd();
    std::thread link([&] {
        std::string text = "IP:192.168.0.100 ID 1 ---ZOL_Setmode";
        hooks.traceLine(h, WM_USER + 2, text);
        // The string changes, and then goes away with the thread, before the message is handled.
        // The expected text can therefore arrive only if the hook took its own copy.
        text = "overwritten after the call";
        hooks.postMessage(h, WM_USER + 1, 77, 0);
    });
    link.join();
    ASSERT_TRUE(guikit::WaitFor([&] { return !w.pings.empty(); }));
    EXPECT_EQ(w.texts, (std::vector<std::string>{"IP:192.168.0.100 ID 1 ---ZOL_Setmode"}));
    EXPECT_EQ(w.pings, (std::vector<int>{77}));
}

// A link thread's box asked while another box is on the screen comes once that one is answered: one
// box at a time, as a user answers them.
TEST(Window, ALinkThreadsBoxWaitsForTheBoxOnTheScreen) {
    const ctrl_zol::HostHooks hooks = ConsoleHostHooks();
    std::vector<std::string> answered;
    int most = 0, ticks = 0;
    QTimer user; // looks at the screen every 20 ms; answers the box shown after ten looks
    QObject::connect(&user, &QTimer::timeout, [&] {
        std::vector<QMessageBox*> open;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(w); box && box->isVisible()) open.push_back(box);
        // Keeps the highest number of boxes seen on the screen in one look.
        most = std::max(most, static_cast<int>(open.size()));
        // The short circuit leaves the tick count alone while no box is open. Counting goes on
        // from one box to the next, so the first is answered on look 10 and the second on look 20.
        if (open.empty() || ++ticks % 10 != 0) return;
        answered.push_back(open.back()->text().toStdString());
        open.back()->button(QMessageBox::Ok)->click();
    });
    user.start(20);
    // Fires once events run, which is inside the modal loop of the MessageBox call below. The join
    // holds up the user-interface thread, so the hook has to return without waiting for its box to
    // be answered.
    QTimer::singleShot(
        0, [&] { std::thread([&] { hooks.messageBox("Error", "from the link", MB_ICONHAND); }).join(); });
    EXPECT_EQ(MessageBox(nullptr, "on the screen", "Error", MB_OK), IDOK);
    EXPECT_TRUE(guikit::WaitFor([&] { return answered.size() == 2; }, 5000));
    EXPECT_EQ(answered, (std::vector<std::string>{"on the screen", "from the link"}));
    EXPECT_EQ(most, 1) << "never two boxes at once";
}

// Records the progress messages it gets, with the text of a status-text one (lParam 3).
class ProgressProbe : public BaseWnd {
  public:
    // For lParam 3 the wParam is an address, so it is stored as 0 and the characters go into the
    // text instead.
    struct Got {
        UINT msg;
        WPARAM wParam;
        LPARAM lParam;
        std::string text;
    };
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{BaseWnd::GetMessageMap(),
                                    {
                                        OnMessage<&ProgressProbe::OnReboot>(WM_USER + 4),
                                        OnMessage<&ProgressProbe::OnMain>(WM_USER + 5),
                                        OnMessage<&ProgressProbe::OnLink>(WM_USER + 1),
                                    }};
        return &map;
    }
    LRESULT Record(UINT msg, WPARAM w, LPARAM l) {
        // A message with wParam 30 and lParam 1 is kept as 30 with an empty text. With lParam 3,
        // wParam must point to a null-terminated string, whichever of the three messages it is.
        got.push_back({msg, l == 3 ? 0 : w, l, l == 3 ? std::string(reinterpret_cast<const char*>(w)) : ""});
        return 1;
    }
    // Handlers are not told which message they serve, so each passes its own number on to Record.
    LRESULT OnReboot(WPARAM w, LPARAM l) { return Record(WM_USER + 4, w, l); }
    LRESULT OnMain(WPARAM w, LPARAM l) { return Record(WM_USER + 5, w, l); }
    LRESULT OnLink(WPARAM w, LPARAM l) { return Record(WM_USER + 1, w, l); }
    std::vector<Got> got;
};

// A routine that blocks the user-interface thread moves its progress at once; from other threads the
// messages queue as before. A reboot text comes as its characters with lParam 3.
TEST(Window, HostHooksSendProgressAtOnceOnTheUserInterfaceThread) {
    ProgressProbe w;
    ASSERT_TRUE(MakeTopLevel(w));
    const ctrl_zol::HostHooks hooks = ConsoleHostHooks();
    const HWND h = w.GetSafeHwnd();
    hooks.postMessage(h, WM_USER + 4, 10, 1);
    hooks.postMessage(h, WM_USER + 5, 20, 2);
    hooks.traceLine(h, WM_USER + 4, "Reboot module...");
    hooks.postMessage(h, WM_USER + 1, 5, 0); // not progress: queued
    // No messages have been run yet, so these three entries were handled inside the hook calls.
    ASSERT_EQ(w.got.size(), 3u);
    EXPECT_EQ(w.got[0].msg, UINT(WM_USER + 4));
    EXPECT_EQ(w.got[0].wParam, 10u);
    EXPECT_EQ(w.got[0].lParam, 1);
    EXPECT_EQ(w.got[1].msg, UINT(WM_USER + 5));
    EXPECT_EQ(w.got[1].lParam, 2);
    EXPECT_EQ(w.got[2].lParam, 3);
    EXPECT_EQ(w.got[2].text, "Reboot module...");
    std::thread worker([&] {
        std::string text = "Timeout 14 seconds";
        hooks.traceLine(h, WM_USER + 4, text);
        text = "overwritten after the call";
        hooks.postMessage(h, WM_USER + 4, 30, 1);
    });
    worker.join();
    EXPECT_EQ(w.got.size(), 3u); // queued, not yet handled
    // Six is the three handled at once, the WM_USER + 1 queued earlier and the worker's two. The
    // earlier one was queued first and so comes at index 3.
    ASSERT_TRUE(guikit::WaitFor([&] { return w.got.size() == 6; }));
    EXPECT_EQ(w.got[3].msg, UINT(WM_USER + 1));
    EXPECT_EQ(w.got[4].text, "Timeout 14 seconds");
    EXPECT_EQ(w.got[4].lParam, 3);
    EXPECT_EQ(w.got[5].wParam, 30u);
    w.DestroyWindow();
    hooks.postMessage(h, WM_USER + 4, 1, 1); // the window is gone: nothing, no crash
    hooks.traceLine(h, WM_USER + 4, "gone");
}

// Restore brings a minimised top-level window back; both minimise commands minimise; the foreground
// call raises the window's top-level window and makes it the active one.
TEST(Window, RestoreUndoesAMinimise) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    for (int minimise : {SW_SHOWMINIMIZED, SW_MINIMIZE}) {
        w.ShowWindow(minimise);
        EXPECT_TRUE(w.GetWidget()->isMinimized());
        EXPECT_TRUE(w.IsIconic());
        w.ShowWindow(SW_RESTORE);
        EXPECT_FALSE(w.GetWidget()->isMinimized());
        EXPECT_FALSE(w.IsIconic());
        EXPECT_TRUE(w.IsWindowVisible());
    }
    // A second window is put on top first, so the foreground call has something to change.
    ProbeWnd other;
    ASSERT_TRUE(MakeTopLevel(other));
    other.BringWindowToTop();
    EXPECT_TRUE(w.SetForegroundWindow());
    // Activation is reported by the window system through events, hence the wait.
    EXPECT_TRUE(guikit::WaitFor([&] { return w.GetWidget()->isActiveWindow(); }));
}

// A window restored brings back the window it owns that the window system minimised with it (as a
// window manager iconifies a dialog with its owner); a window owned by another stays as it is.
TEST(Window, RestoreBringsBackTheOwnedWindowsMinimisedWithIt) {
    ProbeWnd owner, other;
    ASSERT_TRUE(MakeTopLevel(owner));
    ASSERT_TRUE(MakeTopLevel(other));
    ProbeWnd owned, notOurs;
    // A popup given a parent window is owned by it, not placed inside it as a child.
    ASSERT_TRUE(owned.Create("Owned", WS_POPUP | WS_VISIBLE, {60, 60, 200, 160}, &owner));
    ASSERT_TRUE(notOurs.Create("Not ours", WS_POPUP | WS_VISIBLE, {80, 80, 220, 180}, &other));
    owner.ShowWindow(SW_MINIMIZE);
    owned.GetWidget()->showMinimized(); // what the window system did with it
    notOurs.GetWidget()->showMinimized();
    owner.ShowWindow(SW_RESTORE);
    EXPECT_FALSE(owner.IsIconic());
    EXPECT_FALSE(owned.IsIconic()) << "back with its owner";
    EXPECT_TRUE(owned.IsWindowVisible());
    EXPECT_TRUE(notOurs.IsIconic()) << "another window's";
}

TEST(Window, TimersRepeatByIdUntilKilled) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    EXPECT_EQ(w.SetTimer(7, 5), 7u);
    w.SetTimer(8, 5);
    // Three ticks from each timer show that they repeat and do not fire just once.
    ASSERT_TRUE(guikit::WaitFor([&] { return w.ticks[0] >= 3 && w.ticks[1] >= 3; }));
    EXPECT_TRUE(w.KillTimer(7));
    EXPECT_FALSE(w.KillTimer(7));
    const int seven = w.ticks[0], eight = w.ticks[1];
    // Timer 8 serves as the clock: after at least three more of its ticks, an unchanged count for
    // 7 shows that the kill held.
    EXPECT_TRUE(guikit::WaitFor([&] { return w.ticks[1] > eight + 2; }));
    EXPECT_EQ(w.ticks[0], seven);
}

TEST(Window, TimerElapseReadsThePeriodOfASetTimer) {
    ProbeWnd w;
    ASSERT_TRUE(MakeTopLevel(w));
    // Zero means no timer with that id is set.
    EXPECT_EQ(TimerElapse(w, 7), 0u);
    w.SetTimer(7, 10);
    EXPECT_EQ(TimerElapse(w, 7), 10u);
    w.SetTimer(7, 50); // set again: the new period
    EXPECT_EQ(TimerElapse(w, 7), 50u);
    w.KillTimer(7);
    EXPECT_EQ(TimerElapse(w, 7), 0u);
}

TEST(Window, PlacementVisibilityEnableAndZOrder) {
    CWnd top;
    ASSERT_TRUE(top.Create("top", WS_POPUP, {100, 120, 500, 420}, nullptr));
    EXPECT_FALSE(top.IsWindowVisible());
    top.ShowWindow(SW_SHOW);
    EXPECT_TRUE(top.IsWindowVisible());
    RECT r;
    top.GetWindowRect(&r);
    EXPECT_EQ(r, (RECT{100, 120, 500, 420}));
    top.GetClientRect(&r);
    // The client rectangle starts at the origin and has the size of the window, 500 - 100 by 420 -
    // 120, as this style has no frame.
    EXPECT_EQ(r, (RECT{0, 0, 400, 300}));

    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, WS_CHILD | WS_VISIBLE, {10, 20, 110, 70}, &top, 3));
    EXPECT_EQ(top.GetDlgItem(3), &child);
    // MoveWindow takes a position and a size, unlike the edges given to Create: 30 + 50 and 40 +
    // 60 give the right and bottom edges 80 and 100.
    child.MoveWindow(30, 40, 50, 60);
    child.GetWindowRect(&r);
    top.ScreenToClient(&r);
    EXPECT_EQ(r, (RECT{30, 40, 80, 100}));
    // SWP_NOMOVE makes the two zeros ignored, so the corner stays at 30, 40 and the new size puts
    // the far edges at 50 and 65.
    child.SetWindowPos(nullptr, 0, 0, 20, 25, SWP_NOMOVE | SWP_NOZORDER);
    child.GetWindowRect(&r);
    top.ScreenToClient(&r);
    EXPECT_EQ(r, (RECT{30, 40, 50, 65}));
    // The result tells whether the window was disabled before the call, not whether the call
    // worked.
    EXPECT_FALSE(child.EnableWindow(FALSE));
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_TRUE(child.EnableWindow(TRUE)); // it was disabled

    top.SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_TRUE(top.IsTopmost());
    // Qt hides a widget when its window flags change, so a topmost switch made that way must show
    // the window again.
    EXPECT_TRUE(top.IsWindowVisible());
    top.SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_FALSE(top.IsTopmost());
    // Destroys the windows, not the C++ objects: child is still a live local whose handle can be
    // read.
    top.DestroyWindow();
    EXPECT_EQ(child.GetSafeHwnd(), nullptr); // children go with their parent
}

namespace {

// A long wait of the user-interface thread lets a click that came meanwhile reach its button: on the
// fake clock as one recorded sleep, on the steady clock for the time asked with timers running.
TEST(Window, WaitRunningMessagesRunsInputOnEitherClock) {
    QPushButton button("Stop");
    button.resize(80, 24);
    button.show();
    guikit::ProcessEvents();
    int clicks = 0;
    QObject::connect(&button, &QPushButton::clicked, [&] { ++clicks; });
    {
        // The fake clock is confined to this block, so the second half of the test runs on the
        // steady clock.
        FakeClock clock;
        // The click is posted from within the sleep, so it comes after the wait has begun and must
        // be handled before the wait returns.
        clock.OnSleep([&](DWORD) { guikit::PostClick(&button); });
        WaitRunningMessages(1000);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(clock.Sleeps(), std::vector<DWORD>{1000});
    }
    bool ticked = false;
    QTimer::singleShot(10, [&] { ticked = true; });
    guikit::PostClick(&button);
    const DWORD start = GetTickCount();
    WaitRunningMessages(60);
    // One millisecond of slack covers the rounding of the tick count. The unsigned difference
    // stays right even if the count wraps between the two readings.
    EXPECT_GE(GetTickCount() - start, 59u);
    EXPECT_TRUE(ticked);
    EXPECT_EQ(clicks, 2);
}

} // namespace

} // namespace window_tests
