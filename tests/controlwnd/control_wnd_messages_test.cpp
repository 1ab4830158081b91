// The control window's messages: sizing within the canvas limits, the relayout timer, the progress
// relay, the rubber band and hovering, and closing.
#include <thread>

#include "control_wnd_fixture.h"
#include "ctrl_zol/private_messages.h"
#include "guikit/mouse.h"
#include "moduledb/image_geometry.h"
#include "moduledb/mirror/transfer_progress.h"
#include "platform/clock.h"
#include "platform/input.h"

namespace controlwnd_test::control_wnd_messages_tests {
namespace {

constexpr int VK_LBUTTON_ = 0x01;

class Sizing : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        tmodule& m = Add(0, 17);
        m.B_CanvasRect[0] = RECT{600, 100, 1400, 600}; // 800 x 500
        mx = GetSystemMetrics(SM_CXSCREEN) / 120;
        my = GetSystemMetrics(SM_CYSCREEN) / 120;
    }
    void TearDown() override {
        SetTestKeyState(VK_LBUTTON_, std::nullopt);
        ControlWndTest::TearDown();
    }
    // Drags the window's point (x, y) by (dx, dy) with the left button, through the layer's loop.
    int Drag(W_ControlWnd& w, int x, int y, int dx, int dy) {
        const QPoint grab = guikit::WindowPoint(&w, x, y);
        guikit::LoopDrive drive({grab + QPoint(dx / 2, dy / 2), grab + QPoint(dx, dy)});
        guikit::MousePress(&w, grab);
        guikit::ProcessEvents(10);
        return drive.loops;
    }
    int mx = 0, my = 0;
};

// The margins of the sizing rule on a 1920 x 1080 screen (the run on Xvfb).
TEST_F(Sizing, MarginsAreTheScreenOver120) {
    if (GetSystemMetrics(SM_CXSCREEN) == 1920) {
        EXPECT_EQ(mx, 16);
        EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
        EXPECT_EQ(my, 9);
    }
    EXPECT_EQ(mx, GetSystemMetrics(SM_CXSCREEN) / 120);
}

TEST_F(Sizing, LeftBorderStopsAtTheMaximumWidthPlusTheMargin) {
    W_ControlWnd& w = Make();
    w.m_bStartingUp = 0;
    const RECT before = Rect(&w);
    EXPECT_EQ(Drag(w, 1, 200, -600, 0), 1);
    const RECT after = Rect(&w);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.right - after.left, 1000 + mx);
    EXPECT_EQ(CursorId(GetCursor()), 149u);
    EXPECT_EQ(w.m_nSizeEdge, 0x80);
}

TEST_F(Sizing, WithinTheLimitsTheSizingCursorOfTheEdge) {
    struct Case {
        int x, y, dx, dy, edge;
        UINT cursor;
    } cases[] = {
        {1, 200, -50, 0, 0x80, IDC_SIZEWE},  {799, 200, 50, 0, 0x20, IDC_SIZEWE},
        {300, 499, 0, 40, 0x10, IDC_SIZENS}, {300, 1, 0, -40, 0x40, IDC_SIZENS},
        {799, 499, 20, 20, 1, IDC_SIZENWSE}, {1, 1, -20, -20, 8, IDC_SIZENWSE},
        {799, 1, 20, -20, 4, IDC_SIZENESW},  {1, 499, -20, 20, 2, IDC_SIZENESW},
    };
    for (const Case& c : cases) {
        W_ControlWnd& w = Make();
        w.m_bStartingUp = 0;
        Drag(w, c.x, c.y, c.dx, c.dy);
        EXPECT_EQ(w.m_nSizeEdge, c.edge);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.cursor)) << c.edge;
        const RECT r = Rect(&w);
        EXPECT_EQ(r.right - r.left, 800 + std::abs(c.dx)) << c.edge;
        EXPECT_EQ(r.bottom - r.top, 500 + std::abs(c.dy)) << c.edge;
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
}

TEST_F(Sizing, NoClampWhileStartingUp) {
    W_ControlWnd& w = Make();
    w.m_bStartingUp = 1; // the start-up checks end it; this drag comes before
    ASSERT_EQ(w.m_bStartingUp, 1);
    Drag(w, 1, 200, -600, 0);
    const RECT r = Rect(&w);
    EXPECT_EQ(r.right - r.left, 1400);
}

TEST_F(Sizing, ProductMode2BordersDoNotSizeButTheCaptionMoves) {
    G_ProductMode = 2;
    W_ControlWnd& w = Make();
    w.m_bStartingUp = 0;
    const RECT before = Rect(&w);
    EXPECT_EQ(Drag(w, 1, 200, -100, 0), 0);
    EXPECT_EQ(CursorId(GetCursor()), 390u);
    RECT r = Rect(&w);
    EXPECT_EQ(r.left, before.left);
    EXPECT_EQ(r.right, before.right);
    EXPECT_EQ(Drag(w, 300, 8, -40, 30), 1);
    r = Rect(&w);
    EXPECT_EQ(r.left, before.left - 40);
    EXPECT_EQ(r.top, before.top + 30);
    EXPECT_EQ(r.right - r.left, before.right - before.left);
}

// Timer 0xE01 waits while the button is down, then relays out and re-selects.
TEST_F(Sizing, RelayoutAfterTheButtonIsReleased) {
    tmodule& second = Add(3, 13, 2, 1);
    second.B_SubIdMask = 0x02; // output 1 only
    W_ControlWnd& w = Make();
    Aspect169(kLink, 0);
    Aspect169(kLink, 3);
    w.m_bStartingUp = 1; // as before the start-up checks end
    G_LinkInUse[kLink] = 1;
    MarkWindowRects();
    // The menu refresh shows the flag; it is unchecked by hand before the timer.
    G_IsFlashWnd = 1;
    w.m_MainMenu.CheckMenuItem(32868, MF_BYCOMMAND | MF_UNCHECKED);
    StalePanel();
    SetTestKeyState(VK_LBUTTON_, true);
    w.m_nSizeEdge = 0x20;
    w.SetTimer(W_ControlWnd::kRelayoutTimer, 1);
    guikit::ProcessEvents(30);
    EXPECT_FALSE(RelaidOut(kLink, 0, 0));
    EXPECT_EQ(w.m_bStartingUp, 1);
    SetTestKeyState(VK_LBUTTON_, false);
    ASSERT_TRUE(guikit::WaitFor([&] { return w.m_bStartingUp == 0; }));
    // Every output of the found modules: module 0's output 0 and module 3's output 1, not its output 0.
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    EXPECT_TRUE(RelaidOut(kLink, 3, 1));
    EXPECT_FALSE(RelaidOut(kLink, 3, 0));
    // The selection made again: module 0, sub-ID 0 and its radios.
    EXPECT_EQ(G_V.G_nID, 0);
    EXPECT_EQ(G_V.G_nSID, 0);
    EXPECT_EQ(w.m_pOption->GetCheckedRadioButton(1700, 1703), 1700);
    EXPECT_EQ(w.m_MainMenu.GetMenuState(32868, MF_BYCOMMAND), MF_CHECKED); // the menu was refreshed
    EXPECT_TRUE(PanelRefreshed());

    // Link not in use: the current module's output 0 only; circular groups show their chain. Modules
    // 0 and 3 are masters of chains of their own: module 0's hidden image comes back, module 3's
    // goes.
    G_LinkInUse[kLink] = 0;
    G_GroupCircular[0] = 1;
    G_GroupName[0][0] = 0x00;
    G_GroupName[0][1] = 0x03;
    G_GroupNameLen[0] = 2;
    for (int id : {0, 3}) {
        tgroupmember& gm = G_GroupMember[0][G_GroupHeader.memberCount[0]++];
        gm.linkIndex = kLink - 1;
        gm.id = static_cast<BYTE>(id);
        gm.sid = 0;
    }
    second.B_ImageCount[0] = 1;
    second.B_Image[0][0].I_IsOpen = 1;
    W_ImageWnd* own = G_pImageWnd[kLink][0][0][0];
    W_ImageWnd* other = G_pImageWnd[kLink][3][0][0];
    ASSERT_NE(own, nullptr);
    own->ShowWindow(SW_HIDE);
    if (other) other->ShowWindow(SW_SHOW);
    MarkWindowRects();
    w.m_MainMenu.CheckMenuItem(32868, MF_BYCOMMAND | MF_UNCHECKED);
    w.SetTimer(W_ControlWnd::kRelayoutTimer, 1);
    ASSERT_TRUE(
        guikit::WaitFor([&] { return w.m_MainMenu.GetMenuState(32868, MF_BYCOMMAND) == MF_CHECKED; }));
    G_IsFlashWnd = 0;
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    EXPECT_FALSE(RelaidOut(kLink, 3, 1));
    EXPECT_TRUE(own->IsWindowVisible());
    if (other) {
        EXPECT_FALSE(other->IsWindowVisible());
    }
}

// After the relayout timer 0xE01 raises the group's full-screen images, the clocks that stay in group
// full screen, the current module's clock with its top image, or a current TEQ's meter windows.
TEST_F(Sizing, RelayoutRaisesTheFullScreenImagesAndTheClocks) {
    Add(2, 13);
    tmodule& logo = Add(4, 0x8F, 1, 1);
    Add(5, 0x8F, 1, 1);
    Add(7, 19, 1, 0); // its default meter window
    for (int id : {0, 2, 4, 5})
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
    W_ControlWnd& w = Make();
    G_LinkInUse[kLink] = 1;
    SetTestKeyState(VK_LBUTTON_, false);
    const auto image = [](int id, int i) -> CWnd* { return G_pImageWnd[kLink][id][0][i]; };
    const auto clock = [](int id) -> CWnd* { return G_pClockWnd[kLink][id][0]; };
    ASSERT_NE(clock(4), nullptr);
    ASSERT_NE(clock(5), nullptr);
    // Runs the timer with `under` raised last before it; the children topmost first after it.
    const auto tick = [&](CWnd* under) {
        under->BringWindowToTop();
        w.m_bStartingUp = 1;
        w.SendMessage(WM_TIMER, W_ControlWnd::kRelayoutTimer);
        EXPECT_EQ(w.m_bStartingUp, 0);
        return guikit::ZOrder(&w);
    };

    // A member in full screen: its full-screen image.
    tmodule& full = G_Module[kLink][2];
    full.B_FullScreen[0] = 1;
    full.B_FullScreenImage[0] = 1;
    EXPECT_EQ(tick(image(0, 0)).front(), image(2, 1));

    // Sent to back: every image of output 0 not sent to back of the members other than type 17.
    full.B_Image[0][1].I_ToBack = 1;
    std::vector<CWnd*> order = tick(image(0, 0));
    std::vector<CWnd*> top(order.begin(), order.begin() + 5);
    std::sort(top.begin(), top.end());
    std::vector<CWnd*> raised{image(2, 0), image(2, 2), image(2, 3), image(4, 0), image(5, 0)};
    std::sort(raised.begin(), raised.end());
    EXPECT_EQ(top, raised);
    full.B_FullScreen[0] = 0;

    // The group in full screen: the family-15 clocks with flag bits 0 and 1, not the one with bit 0 only.
    G_IsSystem_agi = 1;
    G_GroupFullScreen[0] = 1;
    logo.B_Clock[0].ClockFlags = 3;
    G_Module[kLink][5].B_Clock[0].ClockFlags = 1;
    clock(5)->BringWindowToTop();
    order = tick(image(0, 0));
    EXPECT_EQ(order[0], clock(4));
    EXPECT_EQ(order[1], image(0, 0));
    G_GroupFullScreen[0] = 0;
    G_IsSystem_agi = 0;

    // Otherwise the current module's shown clock, then its top image through BringToTop(0).
    G_V = {kLink, 4, 0};
    logo.B_WndTop_ZOL4x[0] = 0;
    logo.B_Clock[0].ClockFlags = 1;
    order = tick(image(0, 0));
    EXPECT_EQ(order[0], clock(4));
    EXPECT_EQ(order[1], image(4, 0));
    logo.B_Clock[0].ClockFlags = 0;
    // No clock: the re-selection's group raise (SelectSubID in the group view) leaves the module's
    // window on top.
    EXPECT_EQ(tick(image(0, 0)).front(), image(4, 0)) << "no clock raised";

    // A current TEQ module: the meter windows of its answering sub-ID.
    G_V = {kLink, 7, 0};
    auto* meters = dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[kLink][7][0][0].get());
    ASSERT_NE(meters, nullptr);
    EXPECT_EQ(tick(image(0, 0)).front(), &meters->m_Wnd);
    G_V = {kLink, 0, 0};
}

// Group mode: every member on its own link; a TEQ member dated exactly 0x20080101 takes no part.
TEST_F(Sizing, GroupRelayoutWalksTheMembersOnTheirLinks) {
    Add(5, 19, 1, 0);
    Add(6, 19, 1, 0);
    Add(7, 19, 1, 0);
    G_ZOLNet[kLink].m_BIOSver[5] = 0x20080101;
    G_ZOLNet[kLink].m_BIOSver[6] = 0x20070101; // answers on itself below
    G_ZOLNet[kLink].m_BIOSver[7] = 0x20070101; // answers on sub-ID 1
    G_IsSystem_agi = 1;
    SetGroupMember(0, 0, 0, kLink);
    SetGroupMember(0, 5, 0, kLink);
    SetGroupMember(0, 6, 0, kLink);
    SetGroupMember(0, 7, 0, kLink);
    SetGroupMember(0, 2, 1, 4); // on link 4
    tmodule& far = G_Module[4][2];
    far.I_Style = 13;
    far.B_OutputSize[1] = {1920, 1080};
    for (int id : {0, 6})
        Aspect169(kLink, id);
    Aspect169(4, 2);
    far.CanvasMinWidth = 400; // the window limits of the modules of link 1
    far.CanvasMaxWidth = 1000;
    far.CanvasMinHeight = 300;
    far.CanvasMaxHeight = 700;
    W_ControlWnd& w = Make();
    G_Module[kLink][6].B_TEQInNSid[0] = 0;
    G_Module[kLink][7].B_TEQInNSid[0] = 1;
    G_LinkInUse[kLink] = 1;
    MarkWindowRects();
    MarkWindowRects(4);
    SetTestKeyState(VK_LBUTTON_, false);
    w.SendMessage(WM_TIMER, W_ControlWnd::kRelayoutTimer);
    EXPECT_TRUE(RelaidOut(kLink, 0, 0));
    EXPECT_TRUE(RelaidOut(kLink, 6, 0));
    EXPECT_TRUE(RelaidOut(4, 2, 1));
    EXPECT_FALSE(RelaidOut(kLink, 5, 0));
    EXPECT_FALSE(RelaidOut(kLink, 7, 0));
    far.I_Style = kEmptyStyle;
}

TEST_F(ControlWndTest, ProgressRelayDrivesTheProgressWindow) {
    FakeClock clock;
    Add(0, 17);
    W_ControlWnd& w = Make();
    EXPECT_EQ(G_pControlProgress, nullptr);
    D_Progress* p = w.OpenProgress(2, "Uploading ... ");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(w.m_pProgress, p);
    EXPECT_NE(G_pControlProgress, nullptr);
    CProgressCtrl* bar = p->m_Progress;
    const HWND h = w.GetSafeHwnd();
    std::thread worker([h] {
        PostMessage(h, ctrl_zol::kMsgMainProgress, 200, 0);
        PostMessage(h, ctrl_zol::kMsgMainProgress, 40, 1);
    });
    worker.join();
    ASSERT_TRUE(guikit::WaitFor([&] { return bar->GetPos() == 40; }));
    int lo = -1, hi = -1;
    bar->GetRange(lo, hi);
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 200);

    for (const int pos : {0, 49, 50, 51, 100}) {
        p->SetWindowPos(HWND_NOTOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
        ASSERT_FALSE(p->IsTopmost());
        EXPECT_EQ(w.SendMessage(ctrl_zol::kMsgMainProgress, static_cast<WPARAM>(pos), 2), 1);
        EXPECT_EQ(p->IsTopmost(), pos % 50 == 0) << pos;
        EXPECT_EQ(bar->GetPos(), pos);
    }
    clock.Advance(7400);
    w.SendMessage(ctrl_zol::kMsgMainProgress, 60, 2);
    EXPECT_EQ(p->GetDlgItemText(1014), "Uploading ... 7 seconds");
    // The progress window's own operation 2 reads the same clock.
    clock.Advance(2000);
    p->SendMessage(ctrl_zol::kMsgProgressWindow, 61, 2);
    EXPECT_EQ(p->GetDlgItemText(1014), "Uploading ... 9 seconds");
    EXPECT_EQ(w.SendMessage(ctrl_zol::kMsgMainProgress, 5, 3), 1); // other operations change nothing
    EXPECT_EQ(bar->GetPos(), 61);

    w.CloseProgress();
    EXPECT_EQ(w.m_pProgress, nullptr);
    EXPECT_EQ(G_pControlProgress, nullptr);
    EXPECT_EQ(w.SendMessage(ctrl_zol::kMsgMainProgress, 5, 1), 1); // nothing open: still answered
}

// A progress window opened inside a long operation (a resolution read-back in a group rebuild) stands
// over the operation's own, which takes its lines and elapsed time back when the inner one closes.
TEST_F(ControlWndTest, AnInnerProgressWindowGivesTheOuterOneBackItsPlace) {
    FakeClock clock;
    Add(0, 17);
    W_ControlWnd& w = Make();
    D_Progress* outer = w.OpenProgress(5, "Outer ... ");
    G_pControlProgress->SetStatusText("outer line");
    clock.Advance(3000);
    D_Progress* inner = w.OpenProgress(32, "");
    ASSERT_NE(inner, outer);
    EXPECT_EQ(w.m_pProgress, inner);
    G_pControlProgress->SetStatusText("inner line");
    EXPECT_EQ(outer->m_Status->GetWindowText(), "outer line") << "the inner window's lines are its own";
    clock.Advance(2000);
    w.CloseProgress();
    ASSERT_EQ(w.m_pProgress, outer);
    ASSERT_NE(G_pControlProgress, nullptr);
    G_pControlProgress->SetFileText("after");
    EXPECT_EQ(outer->m_Second->GetWindowText(), "after");
    EXPECT_EQ(ProgressElapsedText(), "Outer ... 5 seconds") << "the outer clock, started first";
    w.CloseProgress();
    EXPECT_EQ(w.m_pProgress, nullptr);
    EXPECT_EQ(G_pControlProgress, nullptr);
    // Nested and left open: the window's end closes both.
    w.OpenProgress(5, "");
    w.OpenProgress(32, "");
    w.DestroyWindow();
    guikit::ProcessEvents();
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_EQ(G_pControlProgress, nullptr);
}

// A TEQ member with one meter window per font size, label X at 100 k, label Y 500, meter Y 300.
class Band : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        G_IsSystem_agi = 1;
        Add(0, 17);
        for (const int id : {4, 5})
            Add(id, 19, 1, 0);
        G_ZOLNet[kLink].m_BIOSver[4] = 0x20120101;
        G_ZOLNet[kLink].m_BIOSver[5] = 0x20080101;
        SetGroupMember(0, 4, 0, kLink);
        SetGroupMember(0, 5, 0, kLink);
        W_ControlWnd& w = Make();
        for (const int id : {4, 5})
            for (int k = 0; k < 5; ++k) {
                auto& slot = G_pTEQMeterWnd[kLink][id][0][k];
                slot = w.CreateAnalogMeterWnd(kLink, id, 0, k);
                slot->m_PresetHeader.fill(0);
                slot->m_PresetHeader[10] = 5; // windows
                slot->m_PresetHeader[14 + 2 * k] = 1;
                BYTE* label = slot->m_LabelInfo.data();
                label[2] = static_cast<BYTE>((300 * k) >> 8);
                label[3] = static_cast<BYTE>((300 * k) & 0xFF);
                label[5] = static_cast<BYTE>(500 - 256);
                label[4] = 1;
                label[7] = 64;
                label[9] = static_cast<BYTE>(k);
                BYTE* meter = slot->m_MeterInfo.data();
                meter[2] = label[2];
                meter[3] = label[3];
                meter[4] = 1;
                meter[5] = static_cast<BYTE>(300 - 256);
                meter[7] = 64;
                meter[9] = 150;
                slot->InitWindow();
            }
        RECT client;
        w.GetClientRect(&client);
        sx = double(client.right) / 1920;
        sy = double(client.bottom) / 1080;
        // The corner follows the cursor relative to the window, less the frame offsets.
        POINT origin{0, 0};
        w.ClientToScreen(&origin);
        RECT me = Rect(&w);
        G_LeftOffset = origin.x - me.left;
        G_TopOffset = origin.y - me.top;
        clientOrigin = origin;
    }
    void TearDown() override {
        G_LeftOffset = G_TopOffset = 0;
        SetTestKeyState(VK_LBUTTON_, std::nullopt);
        ControlWndTest::TearDown();
    }
    static W_AnalogMeterWnd& M(int id, int k) {
        return *dynamic_cast<W_AnalogMeterWnd*>(G_pTEQMeterWnd[kLink][id][0][k].get());
    }
    // Runs a band from (x0, y0) to (x1, y1) in output pixels to its end, the button up.
    void RunBand(double x0, double y0, double x1, double y1) {
        W_ControlWnd& w = *G_pControlWnd;
        SetTestKeyState(VK_LBUTTON_, false);
        const int cx = static_cast<int>(x1 * sx), cy = static_cast<int>(y1 * sy);
        SetCursorPos(clientOrigin.x + cx, clientOrigin.y + cy);
        w.m_ptBand[0] = static_cast<int>(x0 * sx);
        w.m_ptBand[1] = static_cast<int>(y0 * sy);
        w.m_ptBand[2] = cx;
        w.m_ptBand[3] = cy;
        w.m_bBandActive = 1;
        w.SetTimer(W_ControlWnd::kBandTimer, 1);
        ASSERT_TRUE(guikit::WaitFor([&] { return w.m_bBandActive == 0 && CursorId(GetCursor()) == 149; }));
        guikit::ProcessEvents(20);
    }
    double sx = 1, sy = 1;
    POINT clientOrigin{};
};

TEST_F(Band, SelectsTheWindowsItMeetsByTheirLabelHeight) {
    const int heights[5] = {24, 35, 50, 56, 74};
    std::vector<std::unique_ptr<guikit::EventCounter>> paints4, paints5;
    for (int k = 0; k < 5; ++k) {
        M(4, k).ShowWindow(true);
        paints4.push_back(std::make_unique<guikit::EventCounter>(M(4, k).m_Wnd.GetWidget(), QEvent::Paint));
        paints5.push_back(std::make_unique<guikit::EventCounter>(M(5, k).m_Wnd.GetWidget(), QEvent::Paint));
    }
    for (int k = 0; k < 5; ++k) {
        for (const int id : {4, 5})
            for (int j = 0; j < 5; ++j)
                M(id, j).m_bSelected = 0;
        // A band just inside the bottom of window k, then one just below it.
        const double x = 300 * k + 20;
        RunBand(x, 500 + heights[k] - 6, x + 10, 500 + heights[k] - 3);
        EXPECT_EQ(M(4, k).m_bSelected, 1) << k;
        EXPECT_EQ(M(5, k).m_bSelected, 0) << "dated 0x20080101, " << k;
        M(4, k).m_bSelected = 0;
        RunBand(x, 500 + heights[k] + 6, x + 10, 500 + heights[k] + 9);
        EXPECT_EQ(M(4, k).m_bSelected, 0) << k;
    }
    for (int k = 0; k < 5; ++k) {
        EXPECT_GT(paints4[k]->count, 0) << "repainted with its new frame, " << k;
        EXPECT_EQ(paints5[k]->count, 0) << k;
    }
}

// Each member by its own output size: one without a size is passed over; font sizes beyond the
// table take its last height.
TEST_F(Band, MemberWithoutOutputSizeIsPassedOver) {
    EXPECT_EQ(MeterLabelHeight(9), 74);
    EXPECT_EQ(MeterLabelHeight(-1), 24);
    G_Module[kLink][4].B_OutputSize[0] = {0, 0};
    RunBand(0, 0, 1900, 1000);
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(M(4, k).m_bSelected, 0);
}

TEST_F(Band, TrackingGoesOnUntilThePaintClearedTheFlag) {
    W_ControlWnd& w = *G_pControlWnd;
    SetTestKeyState(VK_LBUTTON_, false);
    SetCursor(LoadCursor(nullptr, IDC_ARROW));
    w.m_bBandActive = 1;
    w.SendMessage(WM_TIMER, W_ControlWnd::kBandTimer); // not painted yet: tracking
    EXPECT_EQ(w.m_bBandActive, 1);
    EXPECT_NE(CursorId(GetCursor()), 149u);
    guikit::ProcessEvents(30); // the paint clears it, the next tick ends the band
    EXPECT_EQ(w.m_bBandActive, 0);
    EXPECT_EQ(CursorId(GetCursor()), 149u);
}

// The meter window's popup on another module and sub-ID of the link in group mode makes them the
// panel's current module and sub-ID.
TEST_F(Band, MeterMenuSelectsItsModuleAndSubIDInThePanel) {
    W_ControlWnd& w = *G_pControlWnd;
    G_LinkInUse[kLink] = 1;
    G_V = {kLink, 0, 1};
    CMenu* popup = w.m_MeterMenu.GetSubMenu(0);
    ASSERT_NE(popup, nullptr);
    M(4, 2).m_pPopup = popup;
    M(4, 2).m_Wnd.SendMessage(WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup), 0);
    EXPECT_EQ(G_V.G_nCom, kLink);
    EXPECT_EQ(G_V.G_nID, 4);
    EXPECT_EQ(G_V.G_nSID, 0);
    G_LinkInUse[kLink] = 0;
}

// Opening a menu refreshes it and deselects the group's meters only in group mode, not while closing.
TEST_F(Band, MenuOpeningDeselectsTheGroupMeters) {
    W_ControlWnd& w = *G_pControlWnd;
    M(4, 0).m_bSelected = 1;
    G_IsSystem_agi = 0;
    w.SendMessage(WM_INITMENU, 0, 0);
    EXPECT_EQ(M(4, 0).m_bSelected, 1);
    G_IsSystem_agi = 1;
    w.m_Exiting = 1;
    w.SendMessage(WM_INITMENU, 0, 0);
    EXPECT_EQ(M(4, 0).m_bSelected, 1);
    w.m_Exiting = 0;
    w.SendMessage(WM_INITMENU, 0, 0);
    EXPECT_EQ(M(4, 0).m_bSelected, 0);
}

TEST_F(Band, FrameClickDeselectsAllButTheMemberDated20080101) {
    W_ControlWnd& w = *G_pControlWnd;
    for (const int id : {4, 5})
        for (int k = 0; k < 5; ++k)
            M(id, k).m_bSelected = 1;
    std::vector<std::unique_ptr<guikit::EventCounter>> paints;
    for (const int id : {4, 5})
        for (int k = 0; k < 5; ++k) {
            M(id, k).ShowWindow(true);
            guikit::ProcessEvents();
            paints.push_back(
                std::make_unique<guikit::EventCounter>(M(id, k).m_Wnd.GetWidget(), QEvent::Paint));
        }
    w.SendMessage(WM_NCLBUTTONDOWN, HTNOWHERE, 0);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(M(4, k).m_bSelected, 0);
        EXPECT_EQ(M(5, k).m_bSelected, 1);
        EXPECT_GT(paints[k]->count, 0) << "repainted at once, " << k;
        EXPECT_EQ(paints[5 + k]->count, 0) << k;
    }
    // While the window closes, nothing is deselected.
    M(4, 0).m_bSelected = 1;
    w.m_Exiting = 1;
    w.SendMessage(WM_NCLBUTTONDOWN, HTNOWHERE, 0);
    EXPECT_EQ(M(4, 0).m_bSelected, 1);
}

// A click on the canvas in group mode deselects the members' meter windows and starts the band with
// cursor 390; dragged past the window, the band is clamped to the client area; after the release,
// the paint and the next tick select with cursor 149.
TEST_F(Band, ClickStartsTheBandWhichTracksClampsAndSelects) {
    W_ControlWnd& w = *G_pControlWnd;
    SetTestKeyState(VK_LBUTTON_, std::nullopt);
    M(4, 0).m_bSelected = 1;
    const QPoint start(clientOrigin.x + 5, clientOrigin.y + 5);
    SetCursorPos(start.x(), start.y());
    guikit::MousePress(&w, start);
    EXPECT_EQ(M(4, 0).m_bSelected, 0);
    EXPECT_EQ(w.m_bBandActive, 1);
    EXPECT_EQ(CursorId(GetCursor()), 390u);
    EXPECT_EQ(w.m_ptBand[0], 5);
    EXPECT_EQ(w.m_ptBand[1], 5);
    RECT client;
    w.GetClientRect(&client);
    const RECT me = Rect(&w);
    SetCursorPos(me.right + 200, me.bottom + 200);
    ASSERT_TRUE(
        guikit::WaitFor([&] { return w.m_ptBand[2] == client.right && w.m_ptBand[3] == client.bottom; }));
    EXPECT_EQ(w.m_bBandActive, 1);
    guikit::MouseRelease(&w, QPoint(me.right - 2, me.bottom - 2));
    SetTestKeyState(VK_LBUTTON_, false);
    ASSERT_TRUE(guikit::WaitFor([&] { return w.m_bBandActive == 0 && CursorId(GetCursor()) == 149; }));
    guikit::ProcessEvents(20);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(M(4, k).m_bSelected, 1) << k;
        EXPECT_EQ(M(5, k).m_bSelected, 0) << "dated 0x20080101, " << k;
    }
}

// A click without movement gives a band without area: nothing is selected.
TEST_F(Band, ClickWithoutMovementSelectsNothing) {
    W_ControlWnd& w = *G_pControlWnd;
    SetTestKeyState(VK_LBUTTON_, std::nullopt);
    const QPoint at(clientOrigin.x + 5, clientOrigin.y + 5);
    SetCursorPos(at.x(), at.y());
    guikit::MousePress(&w, at);
    guikit::MouseRelease(&w, at);
    SetTestKeyState(VK_LBUTTON_, false);
    ASSERT_TRUE(guikit::WaitFor([&] { return w.m_bBandActive == 0 && CursorId(GetCursor()) == 149; }));
    for (int k = 0; k < 5; ++k)
        EXPECT_EQ(M(4, k).m_bSelected, 0) << k;
}

TEST_F(Band, OutsideGroupModeAClickDoesNothing) {
    W_ControlWnd& w = *G_pControlWnd;
    G_IsSystem_agi = 0;
    M(4, 0).m_bSelected = 1;
    const QPoint at(clientOrigin.x + 5, clientOrigin.y + 5);
    guikit::MousePress(&w, at);
    EXPECT_EQ(M(4, 0).m_bSelected, 1);
    EXPECT_EQ(w.m_bBandActive, 0);
    guikit::MouseRelease(&w, at);
    // And every paint clears the band flag.
    w.m_bBandActive = 1;
    w.Invalidate(FALSE);
    guikit::ProcessEvents(20);
    EXPECT_EQ(w.m_bBandActive, 0);
}

// Right and bottom edges are exclusive: a band that only shares an edge with a window's rectangle
// does not select it; one pixel over does.
TEST_F(Band, SharedEdgeDoesNotSelect) {
    W_ControlWnd& w = *G_pControlWnd;
    const W_AnalogMeterWnd& m = M(4, 1);
    RECT client;
    w.GetClientRect(&client);
    const tsize out = G_Module[kLink][4].B_OutputSize[0];
    const double mx = double(client.right) / out.width, my = double(client.bottom) / out.height;
    const int right = static_cast<int>((m.MeterX(0) + m.MeterW(0)) * mx);
    const int top = static_cast<int>(m.MeterY(0) * my);
    for (const int overlap : {0, 1}) {
        M(4, 1).m_bSelected = 0;
        SetCursor(LoadCursor(nullptr, IDC_ARROW)); // 149 again only when the band ends
        SetTestKeyState(VK_LBUTTON_, false);
        SetCursorPos(clientOrigin.x + right + 20, clientOrigin.y + top + 20);
        w.m_ptBand[0] = right - overlap;
        w.m_ptBand[1] = top;
        w.m_ptBand[2] = right + 20;
        w.m_ptBand[3] = top + 20;
        w.m_bBandActive = 1;
        w.SetTimer(W_ControlWnd::kBandTimer, 1);
        ASSERT_TRUE(guikit::WaitFor([&] { return w.m_bBandActive == 0 && CursorId(GetCursor()) == 149; }));
        EXPECT_EQ(M(4, 1).m_bSelected, overlap) << overlap;
    }
}

// While the button is down the paint fills the client area black and outlines the band in grey.
TEST_F(Band, PaintIsBlackWithAGreyOutline) {
    W_ControlWnd& w = *G_pControlWnd;
    SetTestKeyState(VK_LBUTTON_, true);
    w.m_ptBand[0] = 5, w.m_ptBand[1] = 5, w.m_ptBand[2] = 60, w.m_ptBand[3] = 40;
    w.m_bBandActive = 1;
    w.Invalidate(FALSE);
    const QImage shot = guikit::Grab(&w);
    EXPECT_FALSE(guikit::SaveScreenshot(&w, "control_wnd_band").empty());
    const int ox = G_LeftOffset, oy = G_TopOffset;
    const COLORREF grey = RGB(128, 128, 128);
    EXPECT_EQ(guikit::PixelAt(shot, ox + 30, oy + 20), RGB(0, 0, 0));
    EXPECT_EQ(guikit::PixelAt(shot, ox + 2, oy + 2), RGB(0, 0, 0));
    for (const auto& [x, y] : {std::pair{5, 20}, {60, 20}, {30, 5}, {30, 40}, {5, 5}, {60, 40}})
        EXPECT_EQ(guikit::PixelAt(shot, ox + x, oy + y), grey) << x << ", " << y;
    EXPECT_EQ(guikit::PixelAt(shot, ox + 61, oy + 20), RGB(0, 0, 0));
    EXPECT_EQ(w.m_bBandActive, 1);
}

// An arrow key moves the selection one step, once however many members the group has: each
// selected window j takes window j of the first member's output one step further.
TEST_F(Band, ArrowKeysNudgeTheSelectionOncePerPress) {
    W_ControlWnd& w = *G_pControlWnd;
    M(4, 1).m_bSelected = 1;
    M(5, 2).m_bSelected = 1;
    struct Step {
        Qt::Key key;
        int dx, dy;
    } steps[] = {{Qt::Key_Right, 16, 0}, {Qt::Key_Left, -16, 0}, {Qt::Key_Up, 0, -1}, {Qt::Key_Down, 0, 1}};
    for (const Step& s : steps) {
        const int x41 = M(4, 1).MeterX(0), y41 = M(4, 1).MeterY(0);
        const int x42 = M(4, 2).MeterX(0), y42 = M(4, 2).MeterY(0);
        const int x52 = M(5, 2).MeterX(0), y52 = M(5, 2).MeterY(0);
        const int x40 = M(4, 0).MeterX(0), x50 = M(5, 0).MeterX(0);
        guikit::PressKey(w.GetWidget(), s.key);
        guikit::ProcessEvents();
        EXPECT_EQ(M(4, 1).MeterX(0), x41 + s.dx) << s.key;
        EXPECT_EQ(M(4, 1).MeterY(0), y41 + s.dy) << s.key;
        // The moved coordinate comes from window 2 of the first member, the other stays.
        EXPECT_EQ(M(5, 2).MeterX(0), s.dx ? x42 + s.dx : x52) << s.key;
        EXPECT_EQ(M(5, 2).MeterY(0), s.dy ? y42 + s.dy : y52) << s.key;
        EXPECT_EQ(M(4, 1).LabelX(), M(4, 1).MeterX(0) - 4) << s.key;
        EXPECT_EQ(M(4, 0).MeterX(0), x40) << "not selected";
        EXPECT_EQ(M(5, 0).MeterX(0), x50) << "not selected";
    }
}

TEST_F(ControlWndTest, HoverEndsWhenTheCursorLeavesTheWindow) {
    Add(0, 17);
    W_ControlWnd& w = Make();
    for (W_ImageWnd* i : G_pImageWnd[kLink][0][0])
        if (i) i->m_bBlink = 1;
    const RECT r = Rect(&w);
    SetCursorPos(r.right, r.bottom); // the edge counts as inside
    w.StartHoverTimer();
    w.StartHoverTimer();
    EXPECT_EQ(w.m_bHovering, 1);
    guikit::ProcessEvents(40);
    EXPECT_EQ(w.m_bHovering, 1);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->m_bBlink, 1);
    SetCursorPos(r.right + 1, r.bottom);
    ASSERT_TRUE(guikit::WaitFor([&] { return w.m_bHovering == 0; }));
    for (W_ImageWnd* i : G_pImageWnd[kLink][0][0]) {
        if (i) {
            EXPECT_EQ(i->m_bBlink, 0);
        }
    }
}

TEST_F(ControlWndTest, CloseDestroysTheWindowAndItsSatellites) {
    Add(0, 15);
    W_ControlWnd& w = Make();
    EXPECT_EQ(G_pControlWndServices, static_cast<ControlWndServices*>(&w));
    EXPECT_NE(G_pClockWnd[kLink][0][0], nullptr);
    w.SendMessage(WM_CLOSE);
    EXPECT_EQ(G_pControlWnd, nullptr);
    EXPECT_EQ(G_pControlWndServices, nullptr);
    EXPECT_EQ(G_pClockWnd[kLink][0][0], nullptr);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0], nullptr);
}

} // namespace
} // namespace controlwnd_test::control_wnd_messages_tests
