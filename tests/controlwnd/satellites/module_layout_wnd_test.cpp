// The module layout window: grid by module count and Layout command, cells compared with references
// drawn by ImageMagick, the back-to-front order, clicks and SelectModule.
#include <QColor>
#include <QImage>

#include <cstdio>

#include "common/temp_dir.h"
#include "control_wnd_fixture.h"
#include "guikit/mouse.h"
#include "moduledb/preset/preset_host.h"
#include "startup/startup_state.h"

namespace controlwnd_test::module_layout_wnd_tests {
namespace {

// The tests add modules first, then call Layout(), which builds the window from them, and check
// its fields or its bitmap. Table-driven tests call SetUp and TearDown again for their cases, on
// top of the calls made by the test framework, so both must stand being repeated within one test.
class ModuleLayoutTest : public ControlWndTest {
  protected:
    void SetUp() override {
        ControlWndTest::SetUp();
        // Frame metrics of the layer's caption window, so that the client area is the grid.
        const int border = GetSystemMetrics(SM_CXDLGFRAME);
        // The window-size test adds the 2 back: framewidth + 2 is 2 * border, the frame on both
        // sides. With a border of 3 this stores 4 and the test expects 6 pixels more than the
        // grid.
        G_monitorinfo.framewidth = G_monitorinfo.frameheight = 2 * border - 2;
        G_monitorinfo.captionheight = GetSystemMetrics(SM_CYCAPTION);
        G_monitorinfo.menuheight = GetSystemMetrics(SM_CYMENU);
    }
    // `n` modules without images on link 1, output 0 of `width` x `height`.
    void Modules(int n, int width = 1920, int height = 1080, int images = 0) {
        for (int id = 0; id < n; ++id) {
            tmodule& m = Add(id, 17, 1, images);
            for (auto& s : m.B_OutputSize)
                s = {width, height};
        }
    }
    // Make() has to run before G_pControlWnd is read. Modules added after this call are not part
    // of what the window was built from.
    W_ModuleLayoutWnd& Layout() {
        Make();
        return *G_pControlWnd->m_pModuleLayoutWnd;
    }
    // Returns standard output and ignores the exit status. If the command can't run, the result is
    // empty or an error text, which CompareCell's callers see as a mismatch because they expect
    // exactly "0".
    static std::string Run(const std::string& cmd) {
        std::string out;
        if (FILE* p = popen(cmd.c_str(), "r")) {
            char buf[256];
            while (fgets(buf, sizeof buf, p))
                out += buf;
            pclose(p);
        }
        return out;
    }
    // Pixels that differ between cell (column, row) and the reference, with the label corner masked.
    std::string CompareCell(W_ModuleLayoutWnd& w, int column, int row, const std::string& draw) {
        const QImage cell =
            w.Picture().Image().copy(96 * column, 72 * row, 96, 72).convertToFormat(QImage::Format_RGB32);
        cell.save(QString::fromStdString(dir.file("cell.png")));
        // The label's text depends on the font rendering, so the same magenta rectangles are
        // painted over the cell and the reference, and pixels below them can't count as
        // differences.
        const std::string mask = " -fill magenta -draw 'rectangle 0,0 1,71' -draw 'rectangle 0,0 30,16' "
                                 "-draw 'rectangle 17,13 45,34'";
        // The mask comes after `draw`, so it covers the same pixels in the reference even where
        // the drawn box reaches into the label corner.
        Run("convert -size 96x72 xc:'rgb(128,128,128)' " + draw + mask + " " + dir.file("ref.png"));
        Run("convert " + dir.file("cell.png") + mask + " " + dir.file("cellm.png"));
        // The AE metric is the number of differing pixels. ImageMagick prints it on standard
        // error, hence the redirection into what Run reads; null: drops the difference image.
        return Run("compare -metric AE " + dir.file("cellm.png") + " " + dir.file("ref.png") + " null: 2>&1");
    }
    TempDir dir;
};

// One to four modules get one row with a column for each. Seven keep four columns and need a
// second row, and a link where nothing was found still gets a 4 x 1 grid.
TEST_F(ModuleLayoutTest, GridByModuleCount) {
    struct Case {
        int modules, code, columns, rows;
    } cases[] = {{1, 1, 1, 1}, {2, 2, 2, 1}, {3, 3, 3, 1}, {4, 4, 4, 1}, {7, 4, 4, 2}, {0, 4, 4, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules);
        ControlWndTest::SetUp();
        Modules(c.modules);
        // The comma keeps both expressions under the if. The count is zeroed after Add, so
        // whatever Add does to it can't undo the case.
        if (c.modules == 0) Add(0, 17), G_FoundCount[kLink] = 0; // a record, but nothing found
        W_ModuleLayoutWnd& w = Layout();
        EXPECT_EQ(w.m_LayoutCode[kLink], c.code);
        EXPECT_EQ(w.m_IsTopToBottom[kLink], 0);
        EXPECT_EQ(w.m_Columns[kLink], c.columns);
        EXPECT_EQ(w.m_Rows[kLink], c.rows);
        EXPECT_EQ(w.m_GridWidth[kLink], 96 * c.columns);
        EXPECT_EQ(w.m_GridHeight[kLink], 72 * c.rows);
        EXPECT_EQ(w.GetWindowText(), " Module Layout ");
        ControlWndTest::TearDown();
    }
}

// A square layout is offered while it can hold the modules: 2x2 up to 4, 3x3 up to 9, then 4x4
// alone. So 5 greys the first entry and 10 the second, while a single module greys all three.
TEST_F(ModuleLayoutTest, LayoutSubMenusByModuleCount) {
    struct Case {
        int modules;
        bool m2, m3, m4;
    } cases[] = {{1, false, false, false}, {2, true, true, true},  {4, true, true, true},
                 {5, false, true, true},   {9, false, true, true}, {10, false, false, true},
                 {15, false, false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modules);
        ControlWndTest::SetUp();
        Modules(c.modules);
        W_ModuleLayoutWnd& w = Layout();
        // The entries are addressed by position. The state is masked with MF_GRAYED because
        // GetMenuState returns other bits too, for a sub menu also its item count.
        const auto on = [&](UINT pos) {
            return !(w.m_pLayoutMenu->GetMenuState(pos, MF_BYPOSITION) & MF_GRAYED);
        };
        EXPECT_EQ(on(0), c.m2);
        EXPECT_EQ(on(1), c.m3);
        EXPECT_EQ(on(2), c.m4);
        EXPECT_EQ(w.m_pLayoutMenu->GetMenuString(0, MF_BYPOSITION), "2x2");
        ControlWndTest::TearDown();
    }
}

// The code bounds the direction that is filled first, and the other direction grows with the five
// modules. Code 2 gives 2 columns and 3 rows when filled by rows, but 3 columns and 2 rows when
// filled top to bottom.
TEST_F(ModuleLayoutTest, LayoutCommandsChangeCodeOrderAndWindowSize) {
    Modules(5);
    W_ModuleLayoutWnd& w = Layout();
    struct Case {
        UINT command;
        int code, topToBottom, columns, rows;
    } cases[] = {{32910, 2, 1, 3, 2}, {32909, 2, 0, 2, 3}, {32911, 3, 0, 3, 2},
                 {32912, 3, 1, 2, 3}, {32913, 4, 0, 4, 2}, {32914, 4, 1, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // SendMessage returns after the command was handled, so the fields and the window size can
        // be read at once.
        w.SendMessage(WM_COMMAND, c.command);
        EXPECT_EQ(w.m_LayoutCode[kLink], c.code);
        EXPECT_EQ(w.m_IsTopToBottom[kLink], c.topToBottom);
        EXPECT_EQ(w.m_Columns[kLink], c.columns);
        EXPECT_EQ(w.m_Rows[kLink], c.rows);
        RECT r;
        w.GetWindowRect(&r);
        EXPECT_EQ(r.right - r.left, 96 * c.columns + G_monitorinfo.framewidth + 2);
        EXPECT_EQ(r.bottom - r.top, 72 * c.rows + G_monitorinfo.menuheight + G_monitorinfo.captionheight +
                                        G_monitorinfo.frameheight + 2);
    }
    // Five in 2x2 Top -> Bottom: down the first column first.
    w.SendMessage(WM_COMMAND, 32910);
    // CellOf takes the zero-based module ID. With two rows filled downwards, ID k is in column k /
    // 2 and row k % 2: ID 1 at (0, 1), ID 2 at (1, 0) and ID 4 in column 2.
    EXPECT_EQ(w.CellOf(1).x, 0);
    EXPECT_EQ(w.CellOf(1).y, 1);
    EXPECT_EQ(w.CellOf(2).x, 1);
    EXPECT_EQ(w.CellOf(2).y, 0);
    EXPECT_EQ(w.CellOf(4).x, 2);
}

// ImageMagick rectangles include both corners, so the fill is 62 x 34 for the 16:9 output and 62 x
// 46 for the 4:3 one: the same width, with the height following the output's aspect ratio.
TEST_F(ModuleLayoutTest, CellsMatchImageMagickReferences) {
    struct Case {
        const char* name;
        int width, height;
        const char* draw;
    } cases[] = {{"1920x1080", 1920, 1080, "-fill 'rgb(10,10,80)' -draw 'rectangle 17,19 78,52'"},
                 {"1024x768", 1024, 768, "-fill 'rgb(10,10,80)' -draw 'rectangle 17,13 78,58'"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlWndTest::SetUp();
        Modules(2, c.width, c.height);
        W_ModuleLayoutWnd& w = Layout();
        EXPECT_EQ(CompareCell(w, 0, 0, c.draw), "0");
        // Module 2 is not current: black.
        std::string black = c.draw;
        // 13 is the length of "rgb(10,10,80)". The quotes around it stay, so the fill becomes
        // 'black' and the rectangle is unchanged.
        black.replace(black.find("rgb(10,10,80)"), 13, "black");
        EXPECT_EQ(CompareCell(w, 1, 0, black), "0");
        ControlWndTest::TearDown();
    }
}

// A size of 0 x 0 has no aspect ratio to scale by. The empty draw string leaves the reference
// plain grey outside the mask, so no filled rectangle may appear in the cell.
TEST_F(ModuleLayoutTest, AnOutputWithoutASizeDrawsAnEmptyBox) {
    Modules(2, 0, 0);
    W_ModuleLayoutWnd& w = Layout();
    EXPECT_EQ(CompareCell(w, 0, 0, ""), "0");
}

// Element k of the order is the slot drawn at step k, the front one last. Without a to-back image
// the slots go down from 3 with the top one moved to the end. With image 0 at the back, 0 and 1
// come first and the series value 2 fills the last two steps.
TEST_F(ModuleLayoutTest, BackToFrontOrder) {
    struct Case {
        const char* name;
        int style, top, toBack, series;
        std::vector<int> order;
    } cases[] = {
        {"top 1 last", 17, 1, -1, 0, {3, 2, 0, 1}},
        {"top 3 last", 17, 3, -1, 0, {2, 1, 0, 3}},
        {"image 0 to back, slave2 = 2", 17, 1, 0, 2, {0, 1, 2, 2}},
        {"image 3 to back, slave1 = 0", 17, 1, 3, 0, {3, 2, 0, 0}},
        {"family 8, slave2 first", 8, 0, -1, 0, {3, 2, 1, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmodule m{};
        m.I_Style = c.style;
        m.B_ImageCount[0] = 4;
        m.B_WndTop_ZOL4x[0] = c.top;
        // -1 stands for no image sent to the back, so no flag is set.
        if (c.toBack >= 0) m.B_Image[0][c.toBack].I_ToBack = 1;
        m.B_WndSeries_Slave1[0] = m.B_WndSeries_Slave1[1] = c.series;
        m.B_WndSeries_Slave2[0] = m.B_WndSeries_Slave2[1] = c.series;
        // Four different values replace the common one, so the result shows which entry each step
        // reads: Slave2[0], Slave2[1], Slave1[0], Slave1[1] give 3, 2, 1, 0.
        if (c.style == 8) {
            m.B_WndSeries_Slave2[0] = 3, m.B_WndSeries_Slave2[1] = 2;
            m.B_WndSeries_Slave1[0] = 1, m.B_WndSeries_Slave1[1] = 0;
        }
        std::vector<int> got;
        for (int k = 0; k < 4; ++k)
            got.push_back(BackToFrontSlot(m, 0, k));
        EXPECT_EQ(got, c.order);
    }
}

// The label starts with the ID plus one and gets a "Layout" part per flag, in ascending order of
// the numbers and not in the order the flags were set: 4 and 5 land between 3 and 7.
TEST_F(ModuleLayoutTest, LabelWithSplitScreenAndDualMonitor) {
    tmodule m{};
    m.I_IsSplitScreenLayout() = 1;
    m.I_IsDualMonitor() = 1;
    EXPECT_EQ(ModuleLayoutLabel(m, 0), "1: Layout 3: Layout 7");
    m.I_IsFullScreenLayout() = m.I_IsVgaRouterLayout() = 1;
    EXPECT_EQ(ModuleLayoutLabel(m, 4), "5: Layout 3: Layout 4: Layout 5: Layout 7");
}

// The blocked cases click column 2, the same cell that selects module ID 2 in the first case, so
// an unchanged ID 0 can come only from the state made by `setup`.
TEST_F(ModuleLayoutTest, ClicksSelectTheModuleOfTheCell) {
    struct Case {
        const char* name;
        std::function<void(W_ModuleLayoutWnd&)> setup;
        int column;
        int selected; // the current module ID after the click
    } cases[] = {
        {"module 3", [](W_ModuleLayoutWnd&) {}, 2, 2},
        {"empty cell", [](W_ModuleLayoutWnd&) {}, 3, 0},
        {"system agi", [](W_ModuleLayoutWnd&) { G_IsSystem_agi = 1; }, 2, 0},
        {"dual monitor", [](W_ModuleLayoutWnd&) { G_Module[kLink][0].I_IsDualMonitor() = 1; }, 2, 0},
        {"briefing", [](W_ModuleLayoutWnd&) { G_Module[kLink][0].I_IsBriefingLayout() = 1; }, 2, 0},
        {"preset load", [](W_ModuleLayoutWnd&) { G_pControlWnd->m_pOption->m_bLoadingPreset = 1; }, 2, 0},
        {"full-screen lock", [](W_ModuleLayoutWnd& w) { w.m_IsFullScreenLock = 1; }, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlWndTest::SetUp();
        Modules(3);
        W_ModuleLayoutWnd& w = Layout();
        // Three modules alone would give three columns and no empty cell to click. The command
        // goes out before `setup`, so the blocking states can't interfere with it.
        w.SendMessage(WM_COMMAND, 32913); // 4x4: a fourth, empty cell
        c.setup(w);
        POINT p{96 * c.column + 40, 30};
        // The mouse helpers are given screen coordinates. The point is 40, 30 inside the cell,
        // which for column 3 is client position 328, 30.
        w.ClientToScreen(&p);
        guikit::MousePress(&w, QPoint(p.x, p.y));
        guikit::MouseRelease(&w, QPoint(p.x, p.y));
        guikit::ProcessEvents(20);
        EXPECT_EQ(G_V.G_nID, c.selected);
        // The radio buttons 1001 to 1015 stand for module IDs 0 to 14. The option window has to
        // agree with the global ID, also when the click was refused.
        EXPECT_EQ(G_pControlWnd->m_pOption->GetCheckedRadioButton(1001, 1015), 1001 + c.selected);
        // This global is set by one of the cases and would block the clicks of those after it.
        G_IsSystem_agi = 0;
        ControlWndTest::TearDown();
    }
}

TEST_F(ModuleLayoutTest, SelectModuleRedrawsOnlyModulesOfTheLink) {
    Modules(2);
    W_ModuleLayoutWnd& w = Layout();
    // A deep copy, which keeps its pixels whatever is drawn into the window's bitmap later.
    const QImage before = w.Picture().Image().copy();
    EXPECT_EQ(w.SelectModule(kLink, 9), 0);
    EXPECT_EQ(w.Picture().Image(), before);
    // The highlight moves with the current module.
    G_V.G_nID = 1;
    EXPECT_EQ(w.SelectModule(kLink, 0), 1);
    // Both modules are redrawn after the ID changed: module 0 has to lose the highlight and module
    // 1 has to gain it.
    EXPECT_EQ(w.SelectModule(kLink, 1), 1);
    EXPECT_EQ(CompareCell(w, 0, 0, "-fill black -draw 'rectangle 17,19 78,52'"), "0");
    EXPECT_EQ(CompareCell(w, 1, 0, "-fill 'rgb(10,10,80)' -draw 'rectangle 17,19 78,52'"), "0");
}

// Two modules make a grid of 192 x 72, so the pixel at 300, 200 lies outside both cells. It turns
// grey only if the whole bitmap is cleared and not just the module's cell.
TEST_F(ModuleLayoutTest, SelectModuleIn1x1ClearsTheWholeBitmap) {
    Modules(2);
    W_ModuleLayoutWnd& w = Layout();
    w.Picture().Image().setPixel(300, 200, qRgb(1, 2, 3));
    w.m_LayoutCode[kLink] = 1;
    EXPECT_EQ(w.SelectModule(kLink, 0), 1);
    EXPECT_EQ(w.Picture().Image().pixel(300, 200), qRgb(128, 128, 128));
}

TEST_F(ModuleLayoutTest, TEQMetersAndQuadrantNumbers) {
    tmodule& m = Add(0, 19, 1, 0);
    G_ZOLNet[kLink].m_BIOSver[0] = 0x20090101;
    Add(1, 17, 1, 0);
    W_ModuleLayoutWnd& w = Layout();
    AnalogMeterWindow* meter = G_pTEQMeterWnd[kLink][0][0][0].get();
    ASSERT_NE(meter, nullptr);
    meter->m_PresetHeader[9] = 0, meter->m_PresetHeader[10] = 1;
    // Sizes are stored high byte first: 960 is 3, 0xC0 and 500 is 1, 0xF4. In a 32 x 18 quadrant
    // for 1920 x 1080 this gives 960 * 32 / 1920 = 16 and 500 * 18 / 1080 = 8 after rounding down.
    meter->m_LabelInfo[6] = 960 >> 8, meter->m_LabelInfo[7] = 960 & 0xFF; // W 960
    meter->m_MeterInfo[8] = 500 >> 8, meter->m_MeterInfo[9] = 500 & 0xFF; // H 500
    // Cleared before SelectModule here and in the type 20 test, the two that look for meters or
    // image rings in the cell.
    G_pControlWnd->m_bStartingUp = 0;
    ASSERT_EQ(w.SelectModule(kLink, 0), 1);
    const QImage& p = w.Picture().Image();
    // A 64 x 36 box at 17, 19: the meter 16 x 8 in the first quadrant.
    int yellow = 0, outside = 0;
    // The conditional yields one of the two counters itself, so the increment goes to `yellow`
    // inside the expected rectangle and to `outside` elsewhere.
    for (int y = 0; y < 72; ++y)
        for (int x = 0; x < 96; ++x)
            if (QColor(p.pixel(x, y)) == QColor(255, 255, 0))
                ++(x >= 17 && x < 33 && y >= 19 && y < 27 ? yellow : outside);
    EXPECT_GT(yellow, 10); // the outline, partly under the numbers
    EXPECT_EQ(outside, 0);
    EXPECT_EQ(QColor(p.pixel(47, 30)), QColor(128, 128, 128)); // the cross
    // One grey pixel in this area of the second quadrant is enough, so the check doesn't depend on
    // the exact shape of the digit.
    bool number2 = false;
    for (int y = 20; y < 35; ++y)
        for (int x = 60; x < 70; ++x)
            number2 = number2 || QColor(p.pixel(x, y)) == QColor(128, 128, 128);
    EXPECT_TRUE(number2);
    (void)m;
}

TEST_F(ModuleLayoutTest, Type20RingsPerOutputQuadrant) {
    tmodule& m = Add(0, 20, 4, 1);
    // The red value tells the outputs apart: 202 for output 2 and 203 for output 3, so a quadrant
    // drawn from the wrong output fails.
    for (int j = 0; j < 4; ++j)
        m.B_Image[j][0].I_BorderColor[0][0] = static_cast<BYTE>(200 + j);
    W_ModuleLayoutWnd& w = Layout();
    G_pControlWnd->m_bStartingUp = 0;
    ASSERT_EQ(w.SelectModule(kLink, 0), 1);
    const QImage& p = w.Picture().Image();
    // Output 3's quadrant at 49, 37: the image at 1, 1 of it, ring 0 in its first border colour.
    EXPECT_EQ(QColor(p.pixel(50, 41)), QColor(203, 0, 0));
    // Output 2 is one quadrant of 32 pixels to the left of output 3, so the same point of its ring
    // is at x 50 - 32 = 18.
    EXPECT_EQ(QColor(p.pixel(18, 41)), QColor(202, 0, 0));
}

TEST_F(ModuleLayoutTest, Screenshots) {
    struct Case {
        const char* name;
        int modules;
    } cases[] = {{"module_layout_1", 1}, {"module_layout_4", 4}, {"module_layout_9", 9}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControlWndTest::SetUp();
        // Indexed by module ID, so the nine-module picture shows a mix of types. Type 20 gets four
        // outputs below, the others one.
        const int types[] = {17, 15, 20, 13, 8, 16, 17, 18, 11};
        for (int id = 0; id < c.modules; ++id) {
            tmodule& m = Add(id, types[id], types[id] == 20 ? 4 : 1, 4);
            if (id % 3 == 1) m.B_OutputSize[0] = {1024, 768};
            for (auto& out : m.B_Image)
                for (int i = 0; i < kImagesPerOutput; ++i)
                    for (int k = 0; k < 3; ++k)
                        out[i].I_BorderColor[k][0] = static_cast<BYTE>(255 - 60 * k),
                        out[i].I_BorderColor[k][2] = 80;
        }
        G_Module[kLink][0].I_IsSplitScreenLayout() = 1;
        W_ModuleLayoutWnd& w = Layout();
        w.Invalidate();
        // Lets the pending paint run before the picture is taken. The pictures aren't compared
        // with a reference; the test requires just that a file was saved.
        guikit::ProcessEvents(30);
        EXPECT_FALSE(guikit::SaveScreenshot(&w, c.name).empty());
        ControlWndTest::TearDown();
    }
}

} // namespace
} // namespace controlwnd_test::module_layout_wnd_tests
