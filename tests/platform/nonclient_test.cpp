// Framed child windows on a canvas: hit codes, the move and sizing loops, cursors and capture,
// frames changed at run time, all driven by real mouse events.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "platform/dc.h"
#include "platform/input.h"
#include "platform/wnd.h"

namespace nonclient_tests {

void PrintTo(const CRect& r, std::ostream* os) {
    *os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}
void PrintTo(const CPoint& p, std::ostream* os) {
    *os << "(" << p.x << ", " << p.y << ")";
}
void PrintTo(const CSize& s, std::ostream* os) {
    *os << s.cx << " x " << s.cy;
}

namespace {

// WS_CAPTION contains the WS_BORDER bit, so taking the caption off later takes the thin border off
// with it unless WS_BORDER is added back in the same call.
constexpr DWORD kFramed = WS_CHILD | WS_VISIBLE | WS_THICKFRAME | WS_CAPTION | WS_SYSMENU;

class Canvas : public CWnd {};

// A child window that records what reaches it and changes its behaviour through public flags. The
// handlers append to log in the order they run, so a test can compare a whole move or size loop
// with one list of strings. With the flags at their defaults it adds no behaviour of its own to a
// drag.
class FramedWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        // The map is static, so it is built once, shared by all windows of the class, and its
        // address stays valid after the return.
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<WM_NCLBUTTONDOWN, &FramedWnd::OnNcLButtonDown>(),
                                        OnMessage<WM_NCMOUSEMOVE, &FramedWnd::OnNcMouseMove>(),
                                        OnMessage<WM_NCLBUTTONDBLCLK, &FramedWnd::OnNcLButtonDblClk>(),
                                        OnMessage<WM_MOUSEMOVE, &FramedWnd::OnMouseMove>(),
                                        OnMessage<WM_LBUTTONDOWN, &FramedWnd::OnLButtonDown>(),
                                        OnMessage<WM_LBUTTONUP, &FramedWnd::OnLButtonUp>(),
                                        OnMessage<WM_SETCURSOR, &FramedWnd::OnSetCursor>(),
                                        OnMessage<WM_ENTERSIZEMOVE, &FramedWnd::OnEnterSizeMove>(),
                                        OnMessage<WM_EXITSIZEMOVE, &FramedWnd::OnExitSizeMove>(),
                                        OnMessage<WM_MOVING, &FramedWnd::OnMoving>(),
                                        OnMessage<WM_SIZING, &FramedWnd::OnSizing>(),
                                        OnMessage<WM_MOVE, &FramedWnd::OnMove>(),
                                        OnMessage<WM_SIZE, &FramedWnd::OnSize>(),
                                    }};
        return &map;
    }
    void OnNcLButtonDown(UINT hit, CPoint point) {
        // The entry is written before the base call because that call runs the whole modal loop.
        // Written afterwards, it would stand behind "exit" instead of before "enter".
        log.push_back("ncdown " + std::to_string(hit));
        // The caption is let through even with eatBorders set, so such a window can still be moved
        // but not sized.
        if (eatBorders && hit != UINT(HTCAPTION)) return; // no default: no sizing loop
        CWnd::OnNcLButtonDown(hit, point);
    }
    void OnNcMouseMove(UINT hit, CPoint) { lastHit = int(hit); }
    // The entry carries the x of the point as well as the hit code, so a test can check that the
    // coordinates arrive unshifted. The base class is not called, so a double click has no default
    // effect here.
    void OnNcLButtonDblClk(UINT hit, CPoint point) {
        log.push_back("ncdbl " + std::to_string(hit) + " " + std::to_string(point.x));
    }
    void OnMouseMove(UINT, CPoint point) {
        // WM_MOUSEMOVE brings no hit code, so the client code is filled in by hand. That lets
        // lastHit answer for client and frame alike. During capture it also reads HTCLIENT while
        // the mouse is outside the window.
        lastHit = HTCLIENT;
        moves.push_back(point);
    }
    void OnLButtonDown(UINT, CPoint) {
        if (captureOnPress) SetCapture();
    }
    void OnLButtonUp(UINT, CPoint) {
        // Capture is given back only if this window holds it, so a release without a captured
        // press changes nothing.
        if (GetCapture() == this) ReleaseCapture();
    }
    BOOL OnSetCursor(CWnd* wnd, UINT hit, UINT message) {
        // Only the client area gets the window's own cursor. Over the frame the base class
        // decides, so the sizing cursors appear even with ownCursor set.
        if (hit == UINT(HTCLIENT) && ownCursor) {
            SetCursor(LoadAppCursor(149));
            return TRUE;
        }
        return CWnd::OnSetCursor(wnd, hit, message);
    }
    void OnEnterSizeMove() { log.push_back("enter"); }
    void OnExitSizeMove() { log.push_back("exit"); }
    // The rectangle is left untouched, so the window goes exactly where the loop proposes.
    void OnMoving(UINT, LPRECT) {
        log.push_back("moving");
        // With deleteOnDestroy set, the object may be gone when this call returns. It has to stay
        // the last statement, with no member used after it.
        if (destroyWhileMoving) DestroyWindow();
    }
    void OnSizing(UINT side, LPRECT r) {
        log.push_back("sizing " + std::to_string(side));
        // The loop takes over the rectangle as the handler leaves it. The left edge is the anchor:
        // with maxWidth 260, a proposal from 50 to 350 is 300 wide and its right edge becomes 50 +
        // 260 = 310. The default of 10000 leaves the drags in these tests alone.
        if (r->right - r->left > maxWidth) r->right = r->left + maxWidth;
    }
    void OnMove(int x, int y) {
        log.push_back("move");
        // This is the origin of the client area, not of the window, so it lies inside the frame
        // and below the caption.
        lastMove = {x, y};
    }
    void OnSize(UINT, int cx, int cy) {
        log.push_back("size");
        // The size is that of the client area, without frame and caption.
        lastSize = {cx, cy};
    }
    void PostNcDestroy() override {
        // Deletion has to be asked for, because the other windows here are fixture members or
        // locals, on which delete would be invalid. Only an object made with new may set the flag.
        if (deleteOnDestroy) delete this;
    }

    std::vector<std::string> log;
    std::vector<CPoint> moves;
    // The start value matches no hit code the tests expect, so a check cannot pass when no mouse
    // message arrived.
    int lastHit = -100;
    bool eatBorders = false, captureOnPress = false, ownCursor = false, destroyWhileMoving = false;
    bool deleteOnDestroy = false;
    int maxWidth = 10000;
    CPoint lastMove;
    CSize lastSize;
};

// Gives each test a fresh canvas of 600 x 400 with one framed window of 200 x 150 at (50, 40). The
// canvas has no frame, so its client origin is its window origin, and pixel positions in a grabbed
// image equal canvas coordinates.
class NonClientTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(canvas.Create("canvas", WS_POPUP | WS_VISIBLE, {100, 100, 700, 500}, nullptr));
        ASSERT_TRUE(framed.Create("Framed", kFramed, {50, 40, 250, 190}, &canvas, 5));
        // Pending events are handled before the log is cleared, so that entries from creating the
        // window do not mix with those of the test.
        guikit::ProcessEvents();
        framed.log.clear();
    }
    // Moves the mouse to a point of the framed window (window coordinates).
    void Hover(int x, int y) { guikit::MouseMove(&canvas, guikit::WindowPoint(&framed, x, y)); }
    // Returns the window rectangle in canvas coordinates, the same ones used in Create. Expected
    // values can then be written without the position of the canvas on the screen.
    CRect Placement() {
        CRect r;
        framed.GetWindowRect(&r);
        canvas.ScreenToClient(&r);
        return r;
    }
    // The canvas is declared first because members are destroyed in reverse order: the child goes
    // before its parent.
    Canvas canvas;
    FramedWnd framed;
};

TEST_F(NonClientTest, FrameIsNonClientWithTheWindowsMetrics) {
    EXPECT_EQ(GetSystemMetrics(SM_CXFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CYFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CXBORDER), 1);
    CRect window, client;
    framed.GetWindowRect(&window);
    framed.GetClientRect(&client);
    EXPECT_EQ(window.Size(), CSize(200, 150));
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The sizing frame takes 3 pixels on each side, hence 6 in each direction, and the caption
    // comes off the height only.
    EXPECT_EQ(client, CRect(0, 0, 200 - 6, 150 - 6 - caption));
    CPoint origin(0, 0);
    framed.ClientToScreen(&origin);
    EXPECT_EQ(origin, CPoint(window.left + 3, window.top + 3 + caption));
    // Client coordinates of mouse messages exclude the frame.
    Hover(3 + 10, 3 + caption + 12);
    // An assertion that stops the test, since back() on an empty vector is undefined.
    ASSERT_FALSE(framed.moves.empty());
    EXPECT_EQ(framed.moves.back(), CPoint(10, 12));
}

// One point and the hit code expected there. The name becomes part of the test's name, so it must
// be unique and hold only letters, digits or underscores.
struct HitCase {
    const char* name;
    int x, y; // window coordinates of the 200 x 150 window
    int hit;
};

// Joins the fixture with the parameter, so every point is tried on newly created windows and
// lastHit never carries over from another row.
class HitTable : public NonClientTest, public ::testing::WithParamInterface<HitCase> {};

TEST_P(HitTable, MouseOverThePointGivesTheHitCode) {
    const HitCase& c = GetParam();
    Hover(c.x, c.y);
    EXPECT_EQ(framed.lastHit, c.hit);
}

// A corner reaches further along the edge than the frame is thick: (1, 15) is still top left and
// (180, 148), 20 pixels from the right side, is still bottom right. Only further away, as at (1,
// 80), does the plain edge code come.
INSTANTIATE_TEST_SUITE_P(
    Points, HitTable,
    ::testing::Values(HitCase{"Client", 100, 90, HTCLIENT}, HitCase{"Caption", 60, 10, HTCAPTION},
                      HitCase{"Close", 190, 12, HTCLOSE}, HitCase{"Left", 1, 80, HTLEFT},
                      HitCase{"Right", 198, 80, HTRIGHT}, HitCase{"Top", 100, 1, HTTOP},
                      HitCase{"Bottom", 100, 148, HTBOTTOM}, HitCase{"TopLeft", 1, 1, HTTOPLEFT},
                      HitCase{"TopLeftAlongTheEdge", 1, 15, HTTOPLEFT},
                      HitCase{"TopRight", 198, 2, HTTOPRIGHT}, HitCase{"BottomLeft", 2, 147, HTBOTTOMLEFT},
                      HitCase{"BottomRight", 198, 148, HTBOTTOMRIGHT},
                      HitCase{"BottomRightAlongTheEdge", 180, 148, HTBOTTOMRIGHT}),
    [](const auto& point) { return std::string(point.param.name); });

TEST_F(NonClientTest, BorderOnlyWindowHitsHtBorder) {
    FramedWnd thin;
    ASSERT_TRUE(thin.Create("thin", WS_CHILD | WS_VISIBLE | WS_BORDER, {300, 40, 400, 140}, &canvas));
    // Column 0 is the whole left border, since this border is one pixel wide. For the same reason
    // the client area is 100 - 2 = 98 in both directions.
    guikit::MouseMove(&canvas, guikit::WindowPoint(&thin, 0, 50));
    EXPECT_EQ(thin.lastHit, HTBORDER);
    CRect client;
    thin.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(98, 98));
}

TEST_F(NonClientTest, CaptionDragRunsTheMoveLoopInWindowsOrder) {
    const QPoint grab = guikit::WindowPoint(&framed, 60, 10);
    // The script must exist before the press, because the press does not return until the loop is
    // over. Each point is an offset from the grab point, not from the previous step.
    guikit::LoopDrive drive({grab + QPoint(10, 5), grab + QPoint(30, 20)});
    guikit::MousePress(&canvas, grab);
    EXPECT_EQ(drive.loops, 1);
    // Every step asks through WM_MOVING first and reports WM_MOVE after the window has moved. The
    // 2 is HTCAPTION.
    EXPECT_EQ(framed.log,
              (std::vector<std::string>{"ncdown 2", "enter", "moving", "move", "moving", "move", "exit"}));
    // Only the last offset counts for the result: (50 + 30, 40 + 20) is (80, 60), and the size
    // stays 200 x 150.
    EXPECT_EQ(Placement(), CRect(80, 60, 280, 210));
    EXPECT_EQ(framed.lastMove, CPoint(80 + 3, 60 + 3 + GetSystemMetrics(SM_CYCAPTION))); // the client origin
}

TEST_F(NonClientTest, CornerDragSizesWithTheClampOfWmSizing) {
    framed.maxWidth = 260;
    const QPoint grab = guikit::WindowPoint(&framed, 198, 148);
    // The first step gives 240 x 180, below the limit. The second proposes 300 x 200, and OnSizing
    // cuts the width to 260 while the height of 200 stands.
    guikit::LoopDrive drive({grab + QPoint(40, 30), grab + QPoint(100, 50)});
    guikit::MousePress(&canvas, grab);
    // The press reports the hit code HTBOTTOMRIGHT, 17, but WM_SIZING has its own numbering of
    // sides, in which the same corner is 8.
    EXPECT_EQ(framed.log, (std::vector<std::string>{"ncdown 17", "enter", "sizing 8", "size", "sizing 8",
                                                    "size", "exit"}));
    EXPECT_EQ(Placement(), CRect(50, 40, 50 + 260, 190 + 50));
    EXPECT_EQ(framed.lastSize, CSize(260 - 6, 200 - 6 - GetSystemMetrics(SM_CYCAPTION)));
}

TEST_F(NonClientTest, LeftEdgeDragMovesTheLeftEdgeOnly) {
    const QPoint grab = guikit::WindowPoint(&framed, 1, 80);
    // The 7 pixels downwards must have no effect, as a side edge follows the mouse only
    // horizontally. The left edge goes from 50 to 30 and the window grows to 220.
    guikit::LoopDrive drive({grab + QPoint(-20, 7)});
    guikit::MousePress(&canvas, grab);
    EXPECT_EQ(Placement(), CRect(30, 40, 250, 190));
}

TEST_F(NonClientTest, WindowThatEatsNcLButtonDownIsNotSized) {
    framed.eatBorders = true;
    const QPoint grab = guikit::WindowPoint(&framed, 198, 80);
    guikit::LoopDrive drive({grab + QPoint(40, 0)});
    guikit::MousePress(&canvas, grab);
    // With no loop started, the press returns at once, and the move and the release have to be
    // sent as ordinary events. The log shows that they cause no sizing either.
    guikit::MouseMove(&canvas, grab + QPoint(40, 0));
    guikit::MouseRelease(&canvas, grab + QPoint(40, 0));
    EXPECT_EQ(drive.loops, 0);
    EXPECT_EQ(framed.log, (std::vector<std::string>{"ncdown 11"}));
    EXPECT_EQ(Placement(), CRect(50, 40, 250, 190));
}

TEST_F(NonClientTest, SysCommandMoveStartsTheSameLoop) {
    // The window is 200 wide, so x = 260 lies 60 pixels to the right of it. The press therefore
    // reaches the canvas, and the loop counted below can only come from WM_SYSCOMMAND.
    const QPoint from = guikit::WindowPoint(&framed, 260, 10); // on the canvas, the button held
    guikit::MousePress(&canvas, from);
    guikit::LoopDrive drive({from + QPoint(-10, -10)});
    // The start point travels in the low and high words of the second parameter, and the loop
    // measures its offsets from there. SendMessage returns only when the loop has ended.
    framed.SendMessage(WM_SYSCOMMAND, SC_MOVE, MAKELPARAM(unsigned(from.x()), unsigned(from.y())));
    EXPECT_EQ(drive.loops, 1);
    EXPECT_EQ(Placement(), CRect(40, 30, 240, 180));
}

TEST_F(NonClientTest, LoopWithoutScriptInATestEndsAtOnce) {
    guikit::DialogAnswers answers; // a test run: nothing may block
    const QPoint grab = guikit::WindowPoint(&framed, 60, 10);
    guikit::MousePress(&canvas, grab); // would wait for the release in a real run
    guikit::MouseRelease(&canvas, grab);
    // No point was scripted, so the window must still be where it was created.
    EXPECT_EQ(Placement(), CRect(50, 40, 250, 190));
}

TEST_F(NonClientTest, HandlerDestroyingItsWindowEndsTheLoop) {
    auto* doomed = new FramedWnd;
    doomed->deleteOnDestroy = true;
    doomed->destroyWhileMoving = true;
    ASSERT_TRUE(doomed->Create("doomed", kFramed, {300, 200, 450, 300}, &canvas));
    // The handle is copied while the object still exists. After the press the pointer dangles, and
    // only the handle can be used to ask whether the window is gone.
    const HWND h = doomed->GetSafeHwnd();
    const QPoint grab = guikit::WindowPoint(doomed, 50, 10);
    // The second point is there to show that the loop does not go on with a window that was
    // destroyed in the first step.
    guikit::LoopDrive drive({grab + QPoint(5, 5), grab + QPoint(10, 10)});
    guikit::MousePress(&canvas, grab); // the object is deleted during the first step
    EXPECT_EQ(drive.loops, 1);
    EXPECT_FALSE(IsWindow(h));
    guikit::MouseRelease(&canvas, grab);
    // Events still queued are handled inside the test, so one that reached the deleted object
    // would show up here and not in a later test.
    guikit::ProcessEvents(20);
}

TEST_F(NonClientTest, WmSetCursorDecidesTheCursorPerHitCode) {
    struct Case {
        int x, y;
        UINT cursor;
    };
    // The two opposite diagonals are both covered: bottom right has the NWSE cursor, top right the
    // NESW one. Caption and client area both show the arrow.
    for (const Case c : {Case{198, 80, IDC_SIZEWE}, Case{100, 148, IDC_SIZENS}, Case{198, 148, IDC_SIZENWSE},
                         Case{198, 1, IDC_SIZENESW}, Case{60, 10, IDC_ARROW}, Case{100, 90, IDC_ARROW}}) {
        Hover(c.x, c.y);
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, c.cursor)) << c.x << "," << c.y;
    }
    framed.ownCursor = true; // a TRUE result keeps the window's own cursor
    // One pixel away from the last point of the table, so the mouse really changes its place and
    // the window is asked for a cursor again.
    Hover(100, 91);
    EXPECT_EQ(CursorId(GetCursor()), 149u);
    Hover(198, 80);
    EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_SIZEWE));
}

TEST_F(NonClientTest, CaptureKeepsMouseMovesComingOutsideTheWindow) {
    framed.captureOnPress = true;
    const QPoint inside = guikit::WindowPoint(&framed, 100, 90);
    guikit::MousePress(&canvas, inside);
    EXPECT_EQ(GetCapture(), &framed);
    // Cleared after the press, so that the single move below is the only one counted.
    framed.moves.clear();
    guikit::MouseMove(&canvas, inside + QPoint(300, 100)); // over the canvas, right of the window
    ASSERT_EQ(framed.moves.size(), 1u);
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    // The point is 400, 190 in window coordinates, outside the 200 x 150 window. Coordinates under
    // capture are still measured from the client origin and are not cut to the client area.
    EXPECT_EQ(framed.moves.back(), CPoint(100 - 3 + 300, 90 - 3 - caption + 100)); // client coordinates
    // The release also reaches the capturing window, and its OnLButtonUp gives the capture back.
    guikit::MouseRelease(&canvas, inside + QPoint(300, 100));
    EXPECT_EQ(GetCapture(), nullptr);
    framed.moves.clear();
    // A new position over the canvas: the mouse does move, but without capture the framed window
    // must hear nothing of it.
    guikit::MouseMove(&canvas, inside + QPoint(310, 100));
    EXPECT_TRUE(framed.moves.empty());
}

TEST_F(NonClientTest, ModifyStyleChangesTheFrameAtTheNextMove) {
    framed.ModifyStyle(WS_THICKFRAME | WS_CAPTION, WS_BORDER);
    // Position and size are the old ones. The call only makes the window work out its frame again,
    // which ModifyStyle without SWP_FRAMECHANGED leaves undone.
    framed.MoveWindow(50, 40, 200, 150);
    CRect client;
    framed.GetClientRect(&client);
    EXPECT_EQ(client.Size(), CSize(198, 148));
    // This point was in the caption before the style changed.
    Hover(100, 10);
    EXPECT_EQ(framed.lastHit, HTCLIENT);
    framed.ModifyStyle(0, WS_THICKFRAME, SWP_FRAMECHANGED);
    framed.GetClientRect(&client);
    // The sizing frame replaces the thin border and is not added to it: 200 - 6 = 194, not 192.
    // With SWP_FRAMECHANGED no move is needed.
    EXPECT_EQ(client.Size(), CSize(194, 144));
    Hover(1, 80);
    EXPECT_EQ(framed.lastHit, HTLEFT);
}

TEST_F(NonClientTest, CaptionDoubleClickAndTheMouseStateAsTheInputLeftIt) {
    framed.eatBorders = true;
    const QPoint at = guikit::WindowPoint(&framed, 60, 10);
    {
        guikit::DialogAnswers answers; // the press's move loop ends at once
        guikit::MouseDoubleClick(&canvas, at);
    }
    // Searched for instead of comparing the whole log, because the presses of the double click
    // leave entries of their own.
    EXPECT_NE(std::find(framed.log.begin(), framed.log.end(), "ncdbl 2 " + std::to_string(at.x())),
              framed.log.end());
    const QPoint client = guikit::WindowPoint(&framed, 100, 90);
    guikit::MousePress(&canvas, client, Qt::RightButton);
    POINT p;
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(CPoint(p), CPoint(client.x(), client.y()));
    // A key that is down has the top bit of its SHORT set, which makes the value negative.
    EXPECT_LT(GetKeyState(VK_RBUTTON), 0);
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    guikit::MouseRelease(&canvas, client, Qt::RightButton);
    EXPECT_EQ(GetKeyState(VK_RBUTTON), 0);
    SetTestKeyState(VK_LBUTTON, true); // set by the test
    EXPECT_LT(GetKeyState(VK_LBUTTON), 0);
    EXPECT_LT(GetAsyncKeyState(VK_LBUTTON), 0);
    // An empty value withdraws the override, and the state left by the real input, button up,
    // shows again.
    SetTestKeyState(VK_LBUTTON, std::nullopt);
    EXPECT_EQ(GetKeyState(VK_LBUTTON), 0);
    ASSERT_TRUE(SetCursorPos(20, 30));
    ASSERT_TRUE(GetCursorPos(&p));
    EXPECT_EQ(CPoint(p), CPoint(20, 30));
}

TEST_F(NonClientTest, ZOrderOfTheCanvasChildren) {
    FramedWnd second;
    ASSERT_TRUE(second.Create("second", kFramed, {300, 40, 450, 140}, &canvas));
    // The list runs from top to bottom, and a newly created sibling is put on top.
    EXPECT_EQ(guikit::ZOrder(&canvas), (std::vector<CWnd*>{&second, &framed}));
    framed.BringWindowToTop();
    EXPECT_EQ(guikit::ZOrder(&canvas), (std::vector<CWnd*>{&framed, &second}));
}

TEST_F(NonClientTest, ScreenshotOfFramedChildWindows) {
    FramedWnd plain;
    ASSERT_TRUE(plain.Create("Border only", WS_CHILD | WS_VISIBLE | WS_BORDER, {300, 40, 450, 140}, &canvas));
    FramedWnd thickOnly;
    ASSERT_TRUE(
        thickOnly.Create("Thick", WS_CHILD | WS_VISIBLE | WS_THICKFRAME, {300, 170, 450, 270}, &canvas));
    const QImage image = guikit::Grab(&canvas);
    ASSERT_FALSE(image.isNull());
    // The caption band is dark blue at its left end, the sizing frame button-face grey.
    const COLORREF caption = guikit::PixelAt(image, 50 + 5, 40 + 8);
    EXPECT_LT(GetRValue(caption), 30);
    EXPECT_GT(GetBValue(caption), 100);
    // The third pixel column is the innermost of the 3 pixel frame, and at half height it is clear
    // of the corners.
    EXPECT_EQ(guikit::PixelAt(image, 300 + 2, 170 + 50), GetSysColor(COLOR_BTNFACE));
    EXPECT_FALSE(guikit::SaveScreenshot(&canvas, "framed_child_windows").empty());
}

} // namespace

namespace {

// A window that never lets the layer draw its frame (WM_NCPAINT handled without default) and
// draws the band itself through a window DC, as the image windows do.
class OwnFrameWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<WM_NCPAINT, &OwnFrameWnd::OnNcPaint>(),
                                        OnMessage<WM_PAINT, &OwnFrameWnd::OnPaint>(),
                                    }};
        return &map;
    }
    // Either hands the frame to the base class or invalidates the window, so that OnPaint follows
    // and draws the band. Each call is counted, which proves that the message arrived at all.
    void OnNcPaint() {
        ++ncPaints;
        if (layerFrame)
            CWnd::OnNcPaint();
        else
            Invalidate(FALSE);
    }
    void OnPaint() {
        // Constructed before the early return, so painting is begun and ended even when nothing is
        // drawn.
        CPaintDC paint(this);
        if (layerFrame) return;
        CWindowDC dc(this);
        RECT r;
        GetWindowRect(&r);
        // A window DC has its origin at the window's top left corner, frame included, while
        // GetWindowRect gives screen coordinates. So only the differences are used, and the fill
        // covers caption and borders too.
        dc.FillSolidRect(0, 0, r.right - r.left, r.bottom - r.top, RGB(200, 0, 0));
    }
    int ncPaints = 0;
    bool layerFrame = false;
};

TEST_F(NonClientTest, WmNcPaintHandlerReplacesTheLayerFrame) {
    OwnFrameWnd own;
    ASSERT_TRUE(own.Create("own", kFramed, {300, 200, 450, 300}, &canvas));
    guikit::Grab(&canvas); // the first paint draws the band, the next shows it
    const QImage image = guikit::Grab(&canvas);
    EXPECT_GT(own.ncPaints, 0);
    EXPECT_EQ(guikit::PixelAt(image, 300 + 1, 200 + 1), RGB(200, 0, 0));  // drawn by the window
    EXPECT_EQ(guikit::PixelAt(image, 300 + 60, 200 + 8), RGB(200, 0, 0)); // no caption of the layer
    // The next window takes the same rectangle, so this one must go first or both would stand in
    // the same place.
    own.DestroyWindow();
    OwnFrameWnd passing; // CWnd::OnNcPaint: the layer's frame after all
    passing.layerFrame = true;
    ASSERT_TRUE(passing.Create("passing", kFramed, {300, 200, 450, 300}, &canvas));
    const COLORREF caption = guikit::PixelAt(guikit::Grab(&canvas), 300 + 5, 200 + 8);
    EXPECT_GT(GetBValue(caption), 100);
    EXPECT_LT(GetRValue(caption), 30);
}

} // namespace

namespace {

// Uses no fixture, so it has to handle the creation events and clear the log itself. The window
// has no parent, and all rectangles are in screen coordinates.
TEST(TopLevelFrame, CaptionDragMovesATopLevelWindowOfTheLayer) {
    FramedWnd top;
    ASSERT_TRUE(top.Create("Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {300, 300, 500, 450}, nullptr));
    guikit::ProcessEvents();
    top.log.clear();
    const QPoint grab = guikit::WindowPoint(&top, 50, 10);
    guikit::LoopDrive drive({grab + QPoint(25, 15), grab + QPoint(40, 30)});
    guikit::MousePress(&top, grab);
    EXPECT_EQ(top.log,
              (std::vector<std::string>{"ncdown 2", "enter", "moving", "move", "moving", "move", "exit"}));
    CRect r;
    top.GetWindowRect(&r);
    // The last offset is (40, 30), so 300 becomes 340 and 330, with the size unchanged.
    EXPECT_EQ(r, CRect(340, 330, 540, 480));
    EXPECT_EQ(top.lastMove,
              CPoint(340 + 3, 330 + 3 + GetSystemMetrics(SM_CYCAPTION))); // screen: client origin
}

} // namespace

} // namespace nonclient_tests
