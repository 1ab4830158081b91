// Window classes, the window DC, erasing, fonts of a pinned family, wide text, pattern fills,
// layered windows and typed handlers of plain windows.
#include <QCursor>
#include <QDir>
#include <QFontInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRawFont>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "guikit/gui_kit.h"
#include "guikit/mouse.h"
#include "platform/dc.h"
#include "platform/dialog.h"
#include "platform/input.h"
#include "platform/window_class.h"
#include "platform/wnd.h"

namespace window_paint_tests {

namespace {

// Records the messages it receives in counters and lists, which the tests compare after sending
// input. Its WM_PAINT handler draws nothing, so the pixels seen in a grab come from the class
// background, the frame or the test's own drawing.
class PaintWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        // Built on the first call and shared by all instances; the entries hold member function
        // pointers, so the counts still land in the object that gets the message.
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<WM_CREATE, &PaintWnd::OnCreate>(),
                                        OnMessage<WM_ERASEBKGND, &PaintWnd::OnEraseBkgnd>(),
                                        OnMessage<WM_PAINT, &PaintWnd::OnPaint>(),
                                        OnMessage<WM_LBUTTONDOWN, &PaintWnd::OnLButtonDown>(),
                                        OnMessage<WM_LBUTTONDBLCLK, &PaintWnd::OnLButtonDblClk>(),
                                        OnMessage<WM_TIMER, &PaintWnd::OnTimer>(),
                                        OnMessage<WM_CONTEXTMENU, &PaintWnd::OnContextMenu>(),
                                        OnMessage<WM_CLOSE, &PaintWnd::OnClose>(),
                                        OnMessage<WM_NCDESTROY, &PaintWnd::OnNcDestroy>(),
                                    }};
        return &map;
    }
    int OnCreate(LPCREATESTRUCT cs) {
        // Keeps the width from the create data: 0 means the handler has not run, -1 that it ran
        // without data. Returning 0 lets the creation go on.
        created = cs ? cs->cx : -1;
        return 0;
    }
    BOOL OnEraseBkgnd(CDC* dc) {
        ++erases;
        // Without the forwarded default the erase would be counted but the background colour would
        // never be drawn, and its result tells the sender whether erasing was done.
        return static_cast<BOOL>(Default()); // the class background
    }
    void OnPaint() { ++paints; }
    // The x position is noted with the kind of click, so one comparison checks the order, the kind
    // and the client coordinate.
    void OnLButtonDown(UINT, CPoint p) { clicks.push_back("down " + std::to_string(p.x)); }
    void OnLButtonDblClk(UINT, CPoint p) { clicks.push_back("dbl " + std::to_string(p.x)); }
    void OnTimer(UINT_PTR id) { timers.push_back(id); }
    void OnContextMenu(CWnd* wnd, CPoint screen) {
        contextFrom = wnd;
        contextAt = screen;
    }
    void OnClose() { ++closes; } // kept open: no default
    void OnNcDestroy() { ++ncDestroys; }
    int created = 0, erases = 0, paints = 0, closes = 0, ncDestroys = 0;
    std::vector<std::string> clicks;
    std::vector<UINT_PTR> timers;
    CWnd* contextFrom = nullptr;
    CPoint contextAt;
};

// Registers a class with a white background and cursor 390, the number the test below looks for.
// The colour is static, so the pointer passed on stays valid after the return.
const char* WhiteClass(UINT style) {
    static const COLORREF white = RGB(255, 255, 255);
    return AfxRegisterWndClass(style, LoadAppCursor(390), &white);
}

TEST(WindowClass, BackgroundCursorAndDoubleClicksComeFromTheClass) {
    for (const bool doubleClicks : {true, false}) {
        PaintWnd w;
        ASSERT_TRUE(w.CreateEx(0, WhiteClass(doubleClicks ? CS_DBLCLKS : 0), "classy", WS_POPUP | WS_VISIBLE,
                               {20, 20, 220, 120}, nullptr));
        // The rectangle holds edges, not a size: 220 - 20 gives the width of 200 that WM_CREATE
        // must report.
        EXPECT_EQ(w.created, 200);
        const QImage image = guikit::Grab(&w);
        EXPECT_GT(w.erases, 0);
        EXPECT_EQ(guikit::PixelAt(image, 100, 50), RGB(255, 255, 255));
        const QPoint at = guikit::WindowPoint(&w, 30, 30);
        // The pointer has to be moved over the client area first, since that is what puts the
        // class cursor in place.
        guikit::MouseMove(&w, at);
        EXPECT_EQ(CursorId(GetCursor()), 390u); // the class cursor over the client area
        guikit::MouseDoubleClick(&w, at);
        // Without CS_DBLCLKS the second press must arrive as another WM_LBUTTONDOWN; with it, that
        // press is WM_LBUTTONDBLCLK and not both.
        EXPECT_EQ(w.clicks, doubleClicks ? (std::vector<std::string>{"down 30", "dbl 30"})
                                         : (std::vector<std::string>{"down 30", "down 30"}));
    }
    // An unregistered class name makes the creation fail instead of falling back to a default
    // class.
    EXPECT_FALSE(PaintWnd().CreateEx(0, "NoSuchClass", "x", WS_POPUP, {0, 0, 10, 10}, nullptr));
}

TEST(WindowClass, RegisteredByName) {
    WindowClass c;
    c.name = "ImageWindowTest";
    c.background = RGB(0, 0, 0);
    c.cursor = LoadCursor(nullptr, IDC_CROSS);
    ASSERT_TRUE(RegisterWindowClass(c));
    // The class is found by its name, and the creation below uses that same name, not a returned
    // handle. A black pixel then proves that the registered background was used.
    ASSERT_NE(FindWindowClass("ImageWindowTest"), nullptr);
    PaintWnd w;
    ASSERT_TRUE(w.CreateEx(0, "ImageWindowTest", "black", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr));
    EXPECT_EQ(guikit::PixelAt(guikit::Grab(&w), 25, 25), RGB(0, 0, 0));
}

// Draws outside WM_PAINT. The pixels must survive until the grab although PaintWnd's own paint
// handler would not draw them again.
TEST(WindowDC, DrawsAtAnyTimeAndUpdateWindowShowsIt) {
    PaintWnd w;
    ASSERT_TRUE(w.Create("dc", WS_POPUP | WS_VISIBLE | WS_BORDER, {0, 0, 120, 80}, nullptr));
    guikit::ProcessEvents();
    CDC* dc = w.GetDC();
    ASSERT_NE(dc, nullptr);
    // The arguments are position and size: this covers x 10 to 39 and y 10 to 29, and the PatBlt
    // below x 50 to 69. The sampled client points (15, 15) and (55, 15) lie inside them.
    dc->FillSolidRect(10, 10, 30, 20, RGB(200, 0, 0));
    CBrush brush(RGB(0, 0, 180));
    dc->SelectObject(&brush);
    dc->PatBlt(50, 10, 20, 20, PATCOPY);
    EXPECT_EQ(w.ReleaseDC(dc), 1);
    // The first release gives the DC back; a second one with the same pointer is refused with 0.
    EXPECT_EQ(w.ReleaseDC(dc), 0);
    w.UpdateWindow();
    const QImage image = w.GetWidget()->grab().toImage();
    EXPECT_EQ(guikit::PixelAt(image, 1 + 15, 1 + 15), RGB(200, 0, 0)); // client (0, 0) is inside the border
    EXPECT_EQ(guikit::PixelAt(image, 1 + 55, 1 + 15), RGB(0, 0, 180));
    EXPECT_EQ(guikit::PixelAt(image, 0, 40), GetSysColor(COLOR_3DDKSHADOW)); // the border, non-client
}

TEST(WindowDC, InvalidateWithoutEraseSkipsWmEraseBkgnd) {
    PaintWnd w;
    ASSERT_TRUE(w.Create("erase", WS_POPUP | WS_VISIBLE, {0, 0, 60, 60}, nullptr));
    // Lets the paints caused by the creation run before the counters are cleared, or they would be
    // counted with those the test asks for.
    guikit::ProcessEvents();
    w.erases = w.paints = 0;
    w.Invalidate(FALSE);
    w.UpdateWindow();
    EXPECT_EQ(w.paints, 1);
    EXPECT_EQ(w.erases, 0);
    RECT r{0, 0, 10, 10};
    w.InvalidateRect(&r, TRUE);
    // Asks for no new area itself, it only carries out what is pending. The erase request left by
    // InvalidateRect therefore shows up as one erase together with one paint.
    w.RedrawWindow(RDW_UPDATENOW);
    EXPECT_EQ(w.paints, 2);
    EXPECT_EQ(w.erases, 1);
    w.Invalidate();
    // A null rectangle validates the whole client area and so cancels the paint just requested;
    // the short wait gives a wrongly kept paint time to show itself.
    w.ValidateRect(nullptr); // nothing left to paint
    guikit::ProcessEvents(20);
    EXPECT_EQ(w.paints, 2);
}

// A framed child that paints as the image windows do: its WM_PAINT draws the box through a client DC
// and the frame ring through a window DC, its WM_NCPAINT invalidates the client, and optionally its
// WM_PAINT asks for itself once more.
class SelfDrawingWnd : public CWnd {
  public:
    const MessageMap* GetMessageMap() const override {
        static const MessageMap map{nullptr,
                                    {
                                        OnMessage<WM_NCPAINT, &SelfDrawingWnd::OnNcPaint>(),
                                        OnMessage<WM_PAINT, &SelfDrawingWnd::OnPaint>(),
                                    }};
        return &map;
    }
    void OnNcPaint() {
        ++ncPaints;
        // Invalidating from here is what could start an endless cycle, if painting the client
        // brought on another WM_NCPAINT in turn.
        Invalidate(FALSE);
    }
    void OnPaint() {
        // Stays open for the whole handler, so the drawing through the other two DCs happens
        // inside this paint.
        CPaintDC paint(this);
        ++paints;
        {
            // The extra block closes the client DC before the window DC is opened.
            CClientDC box(this);
            box.FillSolidRect(0, 0, 20, 20, RGB(0, 160, 0));
        }
        CWindowDC ring(this);
        RECT r;
        GetWindowRect(&r);
        // GetWindowRect answers in screen coordinates while the window DC starts at the window's
        // own corner, so only the differences are used. The ring then lies on the outermost
        // pixels, over the border.
        ring.Draw3dRect(CRect(0, 0, r.right - r.left, r.bottom - r.top), RGB(200, 0, 0), RGB(200, 0, 0));
        if (askAgain) Invalidate(FALSE);
    }
    int paints = 0, ncPaints = 0;
    bool askAgain = false;
};

// Drawing through a window DC inside the window's own paint lands in that paint and asks for no
// other; nor does the paint handler's own Invalidate: left alone, the window is painted once.
TEST(WindowDC, DrawnInsideTheWindowsOwnPaintSchedulesNoPaint) {
    for (const bool askAgain : {false, true}) {
        SCOPED_TRACE(askAgain ? "and the handler invalidates" : "window DCs alone");
        CWnd canvas;
        // The parent gives the child a surface to appear on; grabbing the canvas later shows what
        // really reached the screen.
        ASSERT_TRUE(canvas.Create("canvas", WS_POPUP | WS_VISIBLE, {100, 100, 400, 300}, nullptr));
        SelfDrawingWnd w;
        w.askAgain = askAgain;
        ASSERT_TRUE(w.Create("self", WS_CHILD | WS_VISIBLE | WS_BORDER, {40, 30, 160, 110}, &canvas));
        ASSERT_TRUE(guikit::WaitFor([&] { return w.paints > 0; }));
        // The first wait lets the creation settle, where up to two paints are allowed. The second,
        // longer one must add none: a window that keeps repainting itself would raise the count
        // here.
        guikit::ProcessEvents(300);
        const int settled = w.paints, ncSettled = w.ncPaints;
        EXPECT_LE(settled, 2);
        guikit::ProcessEvents(1000);
        EXPECT_EQ(w.paints, settled) << "painted again without input";
        EXPECT_EQ(w.ncPaints, ncSettled);
        // What the client DC drew is on the screen, the ring too, without another WM_PAINT.
        const QImage shown = canvas.GetWidget()->grab().toImage();
        // The child sits at (40, 30) in the canvas and has a border of 1, so the point 5 pixels
        // into the green box is (46, 36). The next point, (40, 70), is on the child's left edge,
        // where the ring covers the border.
        EXPECT_EQ(guikit::PixelAt(shown, 40 + 1 + 5, 30 + 1 + 5), RGB(0, 160, 0));
        EXPECT_EQ(guikit::PixelAt(shown, 40, 30 + 40), RGB(200, 0, 0));
        // A paint the program asks for from outside a paint handler still comes.
        const int before = w.paints;
        // Exactly one more paint is expected, also in the pass where the handler invalidates
        // again: that inner request must be dropped without losing this outer one.
        w.Invalidate(FALSE);
        ASSERT_TRUE(guikit::WaitFor([&] { return w.paints > before; }));
        guikit::ProcessEvents(300);
        EXPECT_EQ(w.paints, before + 1);
    }
}

TEST(TypedHandlers, TimerContextMenuCloseAndNcDestroy) {
    PaintWnd w;
    ASSERT_TRUE(w.Create("typed", WS_POPUP | WS_VISIBLE, {200, 200, 300, 300}, nullptr));
    w.SetTimer(42, 5);
    // The 5 ms timer may fire more than once before the wait ends, so the test looks at the first
    // entry and not at the number of entries.
    ASSERT_TRUE(guikit::WaitFor([&] { return !w.timers.empty(); }));
    EXPECT_EQ(w.timers.front(), 42u);
    w.KillTimer(42);
    const QPoint at = guikit::WindowPoint(&w, 10, 20);
    guikit::MousePress(&w, at, Qt::RightButton);
    guikit::MouseRelease(&w, at, Qt::RightButton);
    // Pressing and releasing the right button brings WM_CONTEXTMENU, whose point is in screen
    // coordinates: client (10, 20) in a borderless window at (200, 200) is (210, 220).
    EXPECT_EQ(w.contextFrom, &w);
    EXPECT_EQ(w.contextAt.x, 210);
    EXPECT_EQ(w.contextAt.y, 220);
    // PaintWnd handles WM_CLOSE without the default, so the window has to outlive it; only the
    // explicit DestroyWindow below ends it, with a single WM_NCDESTROY.
    w.SendMessage(WM_CLOSE);
    EXPECT_EQ(w.closes, 1);
    EXPECT_TRUE(IsWindow(w.GetSafeHwnd()));
    w.DestroyWindow();
    EXPECT_EQ(w.ncDestroys, 1);
}

TEST(LayeredWindow, AlphaSetsTheOpacity) {
    PaintWnd w;
    ASSERT_TRUE(
        w.CreateEx(WS_EX_LAYERED, nullptr, "layered", WS_POPUP | WS_VISIBLE, {0, 0, 40, 40}, nullptr));
    EXPECT_TRUE(w.SetLayeredWindowAttributes(0, 128, LWA_ALPHA));
    // Alpha runs from 0 to 255 and Qt's opacity from 0 to 1, so 128 becomes about 0.502. The
    // tolerance of 0.01 is worth about two and a half alpha steps.
    EXPECT_NEAR(w.GetWidget()->windowOpacity(), 128 / 255.0, 0.01);
}

// The sign of the height chooses its meaning: negative asks for the character height (the em),
// positive for the height of the whole text cell.
LOGFONT Face(const char* face, LONG height, LONG weight = FW_NORMAL) {
    LOGFONT lf;
    std::strncpy(lf.lfFaceName, face, sizeof lf.lfFaceName - 1);
    lf.lfHeight = height;
    lf.lfWeight = weight;
    return lf;
}

struct FaceCase {
    const char* face;
    const char* family;
};

class FontFaces : public ::testing::TestWithParam<FaceCase> {};

TEST_P(FontFaces, ResolveToThePinnedLiberationFamily) {
    CFont f;
    const LOGFONT lf = Face(GetParam().face, -16);
    ASSERT_TRUE(f.CreateFontIndirect(&lf));
    // QFontInfo reports the family really in use, whereas the QFont alone could just repeat the
    // requested name.
    EXPECT_EQ(QFontInfo(f.GetQFont()).family().toStdString(), GetParam().family);
}

// The empty face stands for a font asked for without a name and must resolve like the sans faces.
INSTANTIATE_TEST_SUITE_P(Faces, FontFaces,
                         ::testing::Values(FaceCase{"Arial", "Liberation Sans"},
                                           FaceCase{"MS Sans Serif", "Liberation Sans"},
                                           FaceCase{"MS Shell Dlg", "Liberation Sans"},
                                           FaceCase{"Times New Roman", "Liberation Serif"},
                                           FaceCase{"Courier New", "Liberation Mono"},
                                           FaceCase{"", "Liberation Sans"}),
                         [](const auto& c) {
                             // Test names may not be empty or contain spaces, so "MS Shell Dlg"
                             // becomes MSShellDlg and the empty face becomes Default.
                             std::string n = c.param.face;
                             std::erase(n, ' ');
                             return n.empty() ? std::string("Default") : n;
                         });

TEST(Fonts, HeightWeightStyleAndQualityAreHonoured) {
    CFont character, cell;
    LOGFONT lf = Face("Arial", -20);
    character.CreateFontIndirect(&lf);
    EXPECT_EQ(character.GetQFont().pixelSize(), 20); // character height: the em
    lf.lfHeight = 20;
    cell.CreateFontIndirect(&lf);
    EXPECT_NEAR(QFontMetrics(cell.GetQFont()).height(), 20, 1); // cell height: the line
    // The cell also has to hold the descent, so for the same number the em is smaller than with a
    // negative height.
    EXPECT_LT(cell.GetQFont().pixelSize(), 20);
    for (const LONG weight : {FW_THIN, FW_LIGHT, FW_NORMAL, FW_MEDIUM, FW_SEMIBOLD, FW_BOLD, FW_HEAVY}) {
        CFont f;
        const LOGFONT w = Face("Arial", -12, weight);
        f.CreateFontIndirect(&w);
        // Both scales run from 100 to 900, so the Win32 weight must arrive in the QFont unchanged.
        EXPECT_EQ(f.GetQFont().weight(), weight);
    }
    lf.lfItalic = 1;
    lf.lfUnderline = 1;
    lf.lfQuality = NONANTIALIASED_QUALITY;
    CFont styled;
    styled.CreateFontIndirect(&lf);
    EXPECT_TRUE(styled.GetQFont().italic());
    EXPECT_TRUE(styled.GetQFont().underline());
    // The strategy is a set of bits; masking leaves other preferences out of the comparison.
    EXPECT_EQ(styled.GetQFont().styleStrategy() & QFont::NoAntialias, QFont::NoAntialias);
}

TEST(Fonts, APositiveHeightIsTheCellOfTheLargestSizeThatFits) {
    // Liberation Sans in whole pixels: 32 px is 36 high, 64 px 72, 77 px 86; no whole size is 24 or
    // 55 high (21 px: 23, 22 px: 25; 49 px: 54, 50 px: 56): the Qt font is the size below and the
    // cell font (below) gives the exact cell.
    const std::pair<LONG, int> exact[] = {{20, 18}, {36, 32}, {72, 64}, {86, 77}, {24, 21}, {55, 49}};
    for (const auto& [cell, pixels] : exact) {
        CFont f;
        const LOGFONT lf = Face("Arial", cell);
        f.CreateFontIndirect(&lf);
        EXPECT_EQ(f.GetQFont().pixelSize(), pixels) << cell;
    }
    // Checks the rule over a range: the chosen size fits, falls short by 2 pixels at most, and one
    // pixel more no longer fits.
    for (LONG cell = 8; cell <= 120; ++cell) {
        CFont f;
        const LOGFONT lf = Face("Arial", cell, FW_BOLD);
        f.CreateFontIndirect(&lf);
        QFont font = f.GetQFont();
        const QFontMetrics fm(font);
        EXPECT_LE(fm.ascent() + fm.descent(), cell);
        EXPECT_GE(fm.ascent() + fm.descent(), cell - 2);
        // Trying the next whole size proves that the chosen one is the largest. For the normal
        // weight and a cell of 24, 21 px gives 23 and is taken, because 22 px gives 25.
        font.setPixelSize(font.pixelSize() + 1);
        const QFontMetrics bigger(font);
        EXPECT_GT(bigger.ascent() + bigger.descent(), cell) << cell;
    }
}

TEST(Fonts, EveryPositiveHeightMeasuresAndDrawsItsCell) {
    CBitmap bitmap;
    // A memory DC needs a bitmap to draw on; 130 rows leave room below the tallest cell of 120.
    ASSERT_TRUE(bitmap.CreateBitmap(400, 130));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&bitmap);
    for (const LONG weight : {FW_NORMAL, FW_BOLD})
        for (LONG cell = 8; cell <= 120; ++cell) {
            CFont f;
            LOGFONT lf = Face("Arial", cell, weight);
            lf.lfQuality = NONANTIALIASED_QUALITY;
            f.CreateFontIndirect(&lf);
            dc.SelectObject(&f);
            // The narrow, the wide and the extended measurement must agree on the exact cell, also
            // for heights that no whole pixel size gives. The extended call accepts null for the
            // results the caller doesn't want.
            EXPECT_EQ(dc.GetTextExtent(std::string("Hg")).cy, cell) << cell;
            EXPECT_EQ(dc.GetTextExtent(u"Hg\u00e9").cy, cell) << cell;
            SIZE size;
            ASSERT_TRUE(GetTextExtentExPointW(&dc, u"Hg", 2, 400, nullptr, nullptr, &size));
            EXPECT_EQ(size.cy, cell) << cell;
            // The font is destroyed at the end of this pass, so it must leave the DC first. The
            // cast chooses among the SelectObject overloads, as a bare nullptr would fit several.
            dc.SelectObject(static_cast<CFont*>(nullptr));
        }

    // The cells no whole size gives: the ink stays within the cell, one bit deep, and a size
    // between the neighbours' (21 and 22 px for 24; 49 and 50 px for 55).
    for (const auto& [cell, below] : {std::pair<LONG, int>{24, 21}, {55, 49}}) {
        CFont f;
        LOGFONT lf = Face("Arial", cell);
        lf.lfQuality = NONANTIALIASED_QUALITY;
        f.CreateFontIndirect(&lf);
        // A cell font exists where no whole size gives the cell. Its size is a fraction, above 21
        // and below 22 for a cell of 24.
        ASSERT_NE(f.GetCellFont(), nullptr);
        EXPECT_GT(f.GetCellFont()->pixelSize(), below);
        EXPECT_LT(f.GetCellFont()->pixelSize(), below + 1);
        // Clears the ink of the previous cell, which would otherwise spoil the bounds measured
        // below.
        dc.FillSolidRect(0, 0, 400, 130, RGB(0, 0, 0));
        dc.SelectObject(&f);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(RGB(255, 255, 255));
        // The accented capital reaches high and the letters j, g and y reach low, so the ink spans
        // most of the cell and clipping or overflow would show.
        const std::u16string text = u"\u00c9jgy|";
        ASSERT_TRUE(dc.TextOut(0, 0, text));
        int top = -1, bottom = -1, right = -1;
        for (int y = 0; y < 130; ++y)
            for (int x = 0; x < 400; ++x) {
                const COLORREF c = dc.GetPixel(x, y);
                // Without antialiasing a pixel is either text or background; a grey one would mean
                // that the quality setting was lost with the fractional size.
                ASSERT_TRUE(c == RGB(0, 0, 0) || c == RGB(255, 255, 255)) << x << "," << y;
                if (c == 0) continue;
                // Rows are scanned downwards, so the first inked row stays as top and the last one
                // overwrites bottom.
                if (top < 0) top = y;
                bottom = y;
                right = std::max(right, x);
            }
        EXPECT_GE(top, 0);
        EXPECT_LT(bottom, cell);
        // Guards against text drawn too small or cut off: for a cell of 24 the lowest inked row
        // has to lie between 18 and 23.
        EXPECT_GE(bottom, cell * 3 / 4);
        // Leaves a little room for a glyph whose ink reaches past its advance width.
        EXPECT_LT(right, dc.GetTextExtent(text).cx + 2);
        dc.SelectObject(static_cast<CFont*>(nullptr));
    }
    // Whole sizes that give the cell keep the Qt font alone.
    CFont exact;
    const LOGFONT lf = Face("Arial", 36);
    exact.CreateFontIndirect(&lf);
    // 32 px already gives 36, so no second font is made; code that uses GetCellFont has to expect
    // null here.
    EXPECT_EQ(exact.GetCellFont(), nullptr);
}

TEST(Fonts, WideTextExtentsMatchTheNarrowOnesAndCountWhatFits) {
    CBitmap bitmap;
    ASSERT_TRUE(bitmap.CreateBitmap(200, 40));
    CDC dc;
    ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
    dc.SelectObject(&bitmap);
    CFont font;
    const LOGFONT lf = Face("Arial", -14);
    font.CreateFontIndirect(&lf);
    dc.SelectObject(&font);
    const std::u16string wide = u"Gr\u00fc\u00dfe 12";
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32W(&dc, wide.data(), int(wide.size()), &size));
    // The narrow text is UTF-8, 10 bytes for the same 8 characters, so equal widths show that it
    // is decoded and not measured byte by byte. The literal is split because the hex escape would
    // otherwise take in the letter e that follows.
    EXPECT_EQ(size.cx, dc.GetTextExtent(std::string("Gr\xc3\xbc\xc3\x9f"
                                                    "e 12"))
                           .cx);
    int fit = 0;
    std::vector<int> dx(wide.size());
    // With a limit of 0 nothing fits, yet dx and size are still filled for the whole text.
    ASSERT_TRUE(GetTextExtentExPointW(&dc, wide.data(), int(wide.size()), 0, &fit, dx.data(), &size));
    EXPECT_EQ(fit, 0);
    // The entries of dx are running totals: index 3 holds the width of the first four characters.
    EXPECT_EQ(dx[3], dc.GetTextExtent(u"Gr\u00fc\u00df").cx);
    // One pixel beyond the first four characters is not enough for the fifth, so the count is 4.
    ASSERT_TRUE(GetTextExtentExPointW(&dc, wide.data(), int(wide.size()), dx[3] + 1, &fit, nullptr, nullptr));
    EXPECT_EQ(fit, 4);
    // size still comes from the call before, since the last one was given null for it.
    EXPECT_EQ(dx.back(), size.cx);
    dc.SetTextColor(RGB(0, 0, 0));
    EXPECT_TRUE(TextOutW(&dc, 2, 2, wide.data(), int(wide.size())));
}

} // namespace

namespace {

TEST(EndOfProgram, DestroyingTheMainWindowEndsTheMessageLoop) {
    PaintWnd main;
    ASSERT_TRUE(main.Create("main", WS_POPUP | WS_VISIBLE, {0, 0, 50, 50}, nullptr));
    AfxSetMainWnd(&main);
    // The main window is registered before the loop starts, as its destruction is what has to end
    // exec().
    EXPECT_EQ(AfxGetMainWnd(), &main);
    // The timers fix the order: WM_CLOSE at 10 ms must leave the loop running, and the destruction
    // at 30 ms must end it. If it doesn't, the last timer ends the loop with 99 and the check for
    // 0 fails instead of hanging.
    QTimer::singleShot(10, [&] { main.SendMessage(WM_CLOSE); }); // kept open by its handler
    QTimer::singleShot(30, [&] { main.DestroyWindow(); });
    QTimer::singleShot(3000, [] { QCoreApplication::exit(99); }); // a safety net
    EXPECT_EQ(QCoreApplication::exec(), 0);
    EXPECT_EQ(main.closes, 1);
    // The pointer must be cleared with the window, or later callers would get a window that no
    // longer exists.
    EXPECT_EQ(AfxGetMainWnd(), nullptr);
}

} // namespace

namespace {

TEST(Decorations, CaptionButtonsFollowTheStyle) {
    std::string error;
    // The two templates differ in the minimize and maximize boxes, which the window flags below
    // must reflect; both have a system menu, which stands behind the close button checked on the
    // first.
    AddDialogTemplates(ParseDialogTemplates(R"(dialog 9101
  size 100 40
  caption "Plain"
  style popup caption sysmenu modalframe
  font 8 "MS Sans Serif"
end
dialog 9102
  size 100 40
  caption "Boxes"
  style popup caption sysmenu minimizebox maximizebox
  font 8 "MS Sans Serif"
end
)",
                                            &error));
    // Stops here when a template can't be read, since the dialogs below could not be created from
    // it.
    ASSERT_EQ(error, "");
    CDialog plain(9101), boxes(9102);
    ASSERT_TRUE(plain.Create(9101));
    ASSERT_TRUE(boxes.Create(9102));
    const Qt::WindowFlags p = plain.GetWidget()->windowFlags(), b = boxes.GetWidget()->windowFlags();
    EXPECT_TRUE(p.testFlag(Qt::WindowCloseButtonHint));
    EXPECT_FALSE(p.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(p.testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(b.testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(b.testFlag(Qt::WindowMaximizeButtonHint));
    // The layer's own top-level frame draws the same buttons.
    PaintWnd framed;
    ASSERT_TRUE(framed.Create("own", WS_OVERLAPPEDWINDOW | WS_VISIBLE, {300, 300, 500, 400}, nullptr));
    // The hit test takes a screen point with x in the low word and y in the high one. Here it is
    // (465, 310), 35 pixels left of the right edge and 10 below the top: caption in this window,
    // the maximize button in the next one, which has the boxes.
    EXPECT_EQ(framed.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(300 + 200 - 3 - 2 - 30, 300 + 10)), HTCAPTION);
    PaintWnd boxed;
    ASSERT_TRUE(boxed.Create("own", WS_OVERLAPPEDWINDOW | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE,
                             {300, 300, 500, 400}, nullptr));
    EXPECT_EQ(boxed.SendMessage(WM_NCHITTEST, 0, MAKELPARAM(300 + 200 - 3 - 2 - 30, 300 + 10)), HTMAXBUTTON);
}

} // namespace

namespace {

TEST(Cursors, OwnCursorsLoadByNumberWithTheirHotSpots) {
    struct Case {
        UINT id;
        int hotX, hotY;
    };
    // Each entry is a cursor number and the hot spot expected for it.
    const std::vector<Case> cases{{148, 15, 15}, {149, 15, 15}, {153, 15, 15}, {186, 0, 0},
                                  {204, 15, 14}, {234, 15, 15}, {390, 0, 0},   {30989, 3, 3}};
    // Each cursor gets a field of 40 pixels: 32 for the image and a margin of 4 on either side.
    // Eight cursors make the strip 320 wide.
    QImage strip(40 * int(cases.size()), 40, QImage::Format_ARGB32);
    strip.fill(QColor(0, 128, 128));
    QPainter p(&strip);
    int x = 4;
    for (const Case& c : cases) {
        const HCURSOR h = LoadAppCursor(c.id);
        ASSERT_NE(h, nullptr) << c.id;
        EXPECT_EQ(CursorId(h), c.id);
        // A second request must return the same handle, so handles can be compared for equality.
        EXPECT_EQ(LoadAppCursor(c.id), h); // loaded once
        const QCursor& q = QCursorOf(h);
        EXPECT_EQ(q.pixmap().size(), QSize(32, 32)) << c.id;
        EXPECT_EQ(q.hotSpot(), QPoint(c.hotX, c.hotY)) << c.id;
        p.drawPixmap(x, 4, q.pixmap());
        x += 40;
    }
    // The painter has to let go of the image before it is saved.
    p.end();
    // An unknown number gives null, not a default cursor, so callers can tell that it is missing.
    EXPECT_EQ(LoadAppCursor(12345), nullptr);
    EXPECT_EQ(QCursorOf(LoadCursor(nullptr, IDC_SIZENESW)).shape(), Qt::SizeBDiagCursor);
    EXPECT_EQ(QCursorOf(LoadCursor(nullptr, IDC_SIZEWE)).shape(), Qt::SizeHorCursor);
    // Creates missing parent folders as well and accepts an existing one; without the folder the
    // save below would fail.
    QDir().mkpath(QUILLON_SCREENSHOT_DIR);
    EXPECT_TRUE(strip.save(QUILLON_SCREENSHOT_DIR "/cursors.png"));
}

} // namespace

} // namespace window_paint_tests
