/*
 * Drives the per-link window that lists trace lines, from the toggle that opens it to the one that
 * closes it. Opening hands the window's handle to the link object; lines then come from other
 * threads through the host hooks as posted messages and become rows once the GUI thread handles
 * its events. That is why the tests join the sending thread first and then wait for a row count.
 * Closing has to withdraw the handle before the window goes.
 */
#include <gtest/gtest.h>

#include <thread>

#include "ctrl_zol/private_messages.h"
#include "guikit/gui_kit.h"
#include "link_fixture.h"
#include "moduledb/tables/globals.h"
#include "platform/console_hooks.h"
#include "startup/command_log.h"
#include "startup/startup_trace.h"

namespace command_log_tests {

namespace {

HWND g_traceWindow[15];
// The handles in the order they were given, so a test can see that the window was registered once
// and then withdrawn with a null.
std::vector<HWND> g_traceCalls;

// Plays the link object's part: it notes the handle that trace lines for this link should go to.
void SetTrace(int link, HWND wnd) {
    g_traceWindow[link] = wnd;
    g_traceCalls.push_back(wnd);
}

int Rows(D_CommandStates* w) {
    return w->m_List->GetItemCount();
}

} // namespace

TEST(CommandLog, FillsFromTraceLinesPostedThroughTheHostHook) {
    G_LinkAddressText[1] = "192.168.0.100";
    g_traceCalls.clear();
    ToggleCommandStates(1, &SetTrace);
    D_CommandStates* w = G_pCommandStates[1];
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(g_traceWindow[1], w->GetSafeHwnd());
    EXPECT_EQ(w->GetWindowText(), "192.168.0.100");
    EXPECT_EQ(w->m_List->GetColumnHeading(0), "States");
    EXPECT_EQ(w->m_List->GetColumnWidth(0), 800);
    RECT r;
    w->GetWindowRect(&r);
    EXPECT_EQ(r.left, 0);
    EXPECT_EQ(r.top, 100);

    const ctrl_zol::HostHooks hooks = ConsoleHostHooks();
    // Sent from a second thread, as a link would do it. The rows appear only when WaitFor handles
    // the posted messages.
    std::thread link([&] {
        for (int i = 0; i < 40; ++i)
            hooks.traceLine(g_traceWindow[1], ctrl_zol::kMsgNetTraceLine,
                            "IP:192.168.0.100 ID 1 ---Command " + std::to_string(i));
    });
    link.join();
    ASSERT_TRUE(guikit::WaitFor([&] { return Rows(w) == 40; }));
    EXPECT_EQ(w->m_List->GetItemText(0, 0), "IP:192.168.0.100 ID 1 ---Command 0");
    // The last row holds the last line, so the posting order is kept.
    EXPECT_EQ(w->m_List->GetItemText(39, 0), "IP:192.168.0.100 ID 1 ---Command 39");
    guikit::SaveScreenshot(w, "command_states");

    // Off: the link object is told first, then the window goes; a line already queued is dropped.
    hooks.traceLine(g_traceWindow[1], ctrl_zol::kMsgNetTraceLine, "late line");
    ToggleCommandStates(1, &SetTrace);
    EXPECT_EQ(G_pCommandStates[1], nullptr);
    EXPECT_EQ(g_traceCalls, (std::vector<HWND>{g_traceCalls[0], nullptr}));
    // Lets the late line come up after its window is gone; it must do no harm.
    guikit::ProcessEvents(20);
}

TEST(CommandLog, ScrollsFromTheTwelfthRowOnAndEmptiesAfter2000) {
    G_LinkAddressText[3] = "03";
    D_CommandStates w(nullptr, 3);
    ASSERT_TRUE(w.Create());
    EXPECT_EQ(w.GetWindowText(), "03");
    w.MoveWindow(0, 0, 300, 120); // a few rows in view, so every scroll shows
    guikit::ProcessEvents();
    // With 11 or more rows in view the list would not need to scroll and the top index would prove
    // nothing.
    ASSERT_LT(w.m_List->GetCountPerPage(), 11);
    const HWND h = w.GetSafeHwnd();
    // Each round also sends a message with no text. It must add no row, so 11 rounds give 11 rows,
    // not 22.
    for (int i = 0; i < 11; ++i)
        SendMessage(h, ctrl_zol::kMsgComTraceLine, 0, 0),
            PostTextMessage(h, ctrl_zol::kMsgComTraceLine, "COM:3 ID: 1 ---x");
    ASSERT_TRUE(guikit::WaitFor([&] { return Rows(&w) == 11; }));
    EXPECT_EQ(w.m_List->GetTopIndex(), 0);
    PostTextMessage(h, ctrl_zol::kMsgComTraceLine, "row 12");
    ASSERT_TRUE(guikit::WaitFor([&] { return Rows(&w) == 12; }));
    EXPECT_EQ(w.m_List->GetTopIndex(), 1);
    for (int i = 13; i <= 15; ++i)
        PostTextMessage(h, ctrl_zol::kMsgComTraceLine, "row " + std::to_string(i));
    ASSERT_TRUE(guikit::WaitFor([&] { return Rows(&w) == 15; }));
    // From the twelfth row on the top index is the row count less 11: 12 gives 1 and 15 gives 4.
    EXPECT_EQ(w.m_List->GetTopIndex(), 4);

    for (int i = 16; i <= 2000; ++i) {
        const std::string line = "row " + std::to_string(i);
        // SendMessage returns only after the line is handled, so a pointer to the local string is
        // enough and no waiting is needed.
        w.SendMessage(ctrl_zol::kMsgNetTraceLine, reinterpret_cast<WPARAM>(&line), 0);
    }
    EXPECT_EQ(Rows(&w), 2000);
    EXPECT_EQ(w.m_nRows, 2000);
    const std::string last = "row 2001";
    w.SendMessage(ctrl_zol::kMsgNetTraceLine, reinterpret_cast<WPARAM>(&last), 0);
    // The line that comes after 2000 rows empties the list and is not kept itself; the next one
    // becomes row 0.
    EXPECT_EQ(Rows(&w), 0);
    EXPECT_EQ(w.m_nRows, 0);
    const std::string next = "row 2002";
    w.SendMessage(ctrl_zol::kMsgNetTraceLine, reinterpret_cast<WPARAM>(&next), 0);
    EXPECT_EQ(Rows(&w), 1);
    EXPECT_EQ(w.m_List->GetItemText(0, 0), "row 2002");
}

TEST(CommandLog, TheListFillsTheClientArea) {
    D_CommandStates w(nullptr, 2);
    ASSERT_TRUE(w.Create());
    w.MoveWindow(5, 5, 320, 240);
    guikit::ProcessEvents();
    RECT client, list;
    w.GetClientRect(&client);
    w.m_List->GetWindowRect(&list);
    // The list's rectangle is in screen coordinates and has to be converted before it can equal
    // the client area.
    w.ScreenToClient(&list);
    EXPECT_EQ(list, client);
}

TEST(CommandLog, TheLinkObjectsTraceLinesArriveThroughTheInstalledHooks) {
    ctrl_zol::SetHostHooks(ConsoleHostHooks());
    G_LinkAddressText[4] = "10.0.0.4";
    ToggleCommandStates(4); // registers with G_ZOLNet[4]
    D_CommandStates* w = G_pCommandStates[4];
    ASSERT_NE(w, nullptr);
    std::thread command([] { WaitOnOfflineLink(4, 1); });
    command.join();
    ASSERT_TRUE(guikit::WaitFor([&] { return Rows(w) == 3; }));
    // The address in the line is empty although the title text was set above: the line doesn't
    // take it from G_LinkAddressText.
    EXPECT_EQ(w->m_List->GetItemText(0, 0), "IP: ID 1 ---Check_Return");
    EXPECT_EQ(w->m_List->GetItemText(1, 0), "Offline");
    ToggleCommandStates(4); // the link object stops first
    EXPECT_EQ(G_pCommandStates[4], nullptr);
    std::thread after([] { WaitOnOfflineLink(4, 1); }); // no window: nothing is sent
    after.join();
    guikit::ProcessEvents(20);
    // The hooks are global, so they are cleared for the tests that follow.
    ctrl_zol::SetHostHooks({});
}

} // namespace command_log_tests
