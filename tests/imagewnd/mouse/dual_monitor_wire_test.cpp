// The dual-monitor layout: the split of one window over the two modules of the link, and a drag
// that shows the image on both, or on one with the other hiding it.
#include <optional>
#include <string>

#include "controlwnd/layout_cell_stamps.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/module_params_fixture.h"
#include "moduledb/helpers.h"
#include "mouse_fixture.h"
#include "startup/detection_state.h"

namespace imagewnd_test::dual_monitor_wire_tests {
namespace {

// The rates l, t, r, b span both screens together, with the middle at 0.5. Goals and sources are
// left, top, right, bottom within one module's screen; they stay empty for a module that shows
// nothing.
struct SplitCase {
    const char* name;
    double l, t, r, b;
    bool left, right;
    std::vector<double> leftGoal, leftSource, rightGoal, rightSource;
};

class DualSplit : public ::testing::TestWithParam<SplitCase> {};

TEST_P(DualSplit, GivesEachModuleItsPart) {
    const SplitCase& c = GetParam();
    const tdualsplit s = SplitDualRates(c.l, c.t, c.r, c.b);
    EXPECT_EQ(s.left, c.left);
    EXPECT_EQ(s.right, c.right);
    const auto v = [](const double(&a)[4]) { return std::vector<double>(a, a + 4); };
    // Compares four elements without checking sizes, so both vectors must hold them. That is why
    // the empty expectations are skipped below. The small tolerance absorbs binary rounding of
    // values such as 0.4.
    const auto near = [](const std::vector<double>& a, const std::vector<double>& b) {
        for (size_t i = 0; i < 4; ++i)
            if (std::abs(a[i] - b[i]) > 1e-12) return false;
        return true;
    };
    if (c.left) {
        // A goal on the left is the joint rate doubled, so 0.1 to 0.4 becomes 0.2 to 0.8. On the
        // right 0.5 is taken off first: 0.6 becomes (0.6 - 0.5) x 2 = 0.2.
        EXPECT_TRUE(near(v(s.leftGoal), c.leftGoal));
        EXPECT_TRUE(near(v(s.leftSource), c.leftSource));
    }
    if (c.right) {
        EXPECT_TRUE(near(v(s.rightGoal), c.rightGoal));
        EXPECT_TRUE(near(v(s.rightSource), c.rightSource));
    }
}

// Across the middle f = (0.5 - l) / (r - l): 0.2 .. 0.7 gives f = 0.6.
INSTANTIATE_TEST_SUITE_P(
    Table, DualSplit,
    ::testing::Values(
        SplitCase{
            "LeftHalfOnly", 0.1, 0.2, 0.4, 0.6, true, false, {0.2, 0.2, 0.8, 0.6}, {0, 0, 1, 1}, {}, {}},
        SplitCase{
            "RightHalfOnly", 0.6, 0.1, 0.9, 0.5, false, true, {}, {}, {0.2, 0.1, 0.8, 0.5}, {0, 0, 1, 1}},
        SplitCase{"AcrossTheMiddle",
                  0.2,
                  0.3,
                  0.7,
                  0.9,
                  true,
                  true,
                  {0.4, 0.3, 1, 0.9},
                  {0, 0, 0.6, 1},
                  {0, 0.3, 0.4, 0.9},
                  {0.6, 0, 1, 1}},
        SplitCase{"EndingAtTheMiddle", 0.25, 0, 0.5, 1, true, false, {0.5, 0, 1, 1}, {0, 0, 1, 1}, {}, {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Makes the link report two found modules, 0 and 1, which the dual layout needs. The count is
// global, so it is cleared again before the base fixture is torn down.
class DualMonitor : public MouseTest {
  protected:
    void SetUp() override {
        MouseTest::SetUp();
        G_FoundCount[kLink] = 2;
        G_FoundID[kLink][0] = 0;
        G_FoundID[kLink][1] = 1;
    }
    void TearDown() override {
        G_FoundCount[kLink] = 0;
        MouseTest::TearDown();
    }
    static void PosCrop(CZOL_Net& t, int id, int image, const double (&source)[4], const double (&goal)[4],
                        bool map1366) {
        // The goal takes the plain conversion for either module, but the source does not: the
        // tests expect the 1366 mapping for module 0 and the plain one for module 1.
        RECT s{}, w{};
        if (map1366)
            ModuleRateToRect1366(kLink, id, source[0], source[1], source[2], source[3], 1920, 1080, &s);
        else
            ModuleRateToRect(kLink, id, source[0], source[1], source[2], source[3], 1920, 1080, &s);
        ModuleRateToRect(kLink, id, goal[0], goal[1], goal[2], goal[3], 1920, 1080, &w);
        t.PLOX_Set_PosCrop(id, image, 0, POINT{1920, 1080}, s, w, RECT{}, RECT{}, 1);
    }
};

TEST_F(DualMonitor, AcrossTheMiddleBothModulesShowTheirPart) {
    tmodule& m = Module(0, 9);
    Module(1, 9);
    m.I_IsDualMonitor() = 1;
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    // Puts the left edge 40 pixels before the middle of the canvas, so a window wider than 40
    // pixels lies on both modules. The two assertions after the drag confirm this before the split
    // is compared.
    Drag(w, QPoint(30, 30), {QPoint(kCanvasW / 2 - 40 + 30, r.top + 30)});
    EXPECT_EQ(loops, 1);
    const timage& im = m.B_Image[0][0];
    ASSERT_LT(im.I_CropGoalLeftRate, 0.5);
    ASSERT_GT(im.I_CropGoalRightRate, 0.5);
    const tdualsplit s = SplitDualRates(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                                        im.I_CropGoalBottomRate);
    // Index 2 is the right edge of the left module's source, the fraction of the window lying
    // before the middle.
    EXPECT_DOUBLE_EQ(w->m_DualLeftSource[0][2],
                     (0.5 - im.I_CropGoalLeftRate) / (im.I_CropGoalRightRate - im.I_CropGoalLeftRate));
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        PosCrop(t, 0, 0, s.leftSource, s.leftGoal, true);
        PosCrop(t, 1, 0, s.rightSource, s.rightGoal, false);
    }));
    EXPECT_EQ(w->m_IsSizeTracking, 1);
}

TEST_F(DualMonitor, WhollyOnOneSideTheOtherModuleHidesIt) {
    tmodule& m = Module(0, 9);
    Module(1, 9);
    m.I_IsDualMonitor() = 1;
    Show(0);
    W_ImageWnd* w = Wnd(0, 3); // from about 0.74 to 0.94: the right half
    const RECT r = Rect(w);
    Drag(w, QPoint(30, 30), {QPoint(r.left + 30 - 10, r.top + 30)});
    const timage& im = m.B_Image[0][3];
    ASSERT_GT(im.I_CropGoalLeftRate, 0.5);
    const tdualsplit s = SplitDualRates(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                                        im.I_CropGoalBottomRate);
    EXPECT_TRUE(ReceivedInOrder([&](CZOL_Net& t) {
        // The hide goes to module 0 before the placement goes to module 1, and the order is part
        // of the expectation.
        t.ZOL_HideVideo(0, 3, 0, 0);
        PosCrop(t, 1, 3, s.rightSource, s.rightGoal, false);
    }));
}

TEST_F(DualMonitor, ALinkWithoutExactlyTwoModulesSendsNothing) {
    // The flag and the family would allow a dual layout, so the third found module is the one
    // reason for the silence expected below.
    G_FoundCount[kLink] = 3;
    G_FoundID[kLink][2] = 2;
    tmodule& m = Module(0, 17); // a family that sends nothing else for the press
    m.I_IsDualMonitor() = 1;
    Show(0);
    W_ImageWnd* w = Wnd(0, 0);
    const RECT r = Rect(w);
    Drag(w, QPoint(30, 30), {QPoint(r.left + 60, r.top + 30)});
    EXPECT_EQ(loops, 1);
    EXPECT_NEAR(m.B_Image[0][0].I_CropGoalLeftRate * kCanvasW, r.left + 30, 1.0)
        << "the canvas still follows";
    EXPECT_TRUE(Settled(emu).empty());
}

// On the control window, the press's commit ends by marking the module in the module layout window,
// outside product modes 2 and 3, with the window left size-tracking and the canvas cursor.
struct MarkCase {
    const char* name;
    BYTE productMode;
    bool marked;
};

class DualMonitorMark : public controlwnd_test::ModuleParams, public ::testing::WithParamInterface<MarkCase> {
  protected:
    void TearDown() override {
        // The key state and the observer outlive a test. They are cleared before the base fixture
        // takes the windows down, and clearing the observer here covers a test that stopped early.
        SetTestKeyState(VK_LBUTTON, std::nullopt);
        SetSizeMoveLoopObserver(nullptr);
        ModuleParams::TearDown();
        G_ProductMode = 0;
        G_FoundCount[kLink] = 0; // the window tests after this one find no second module
    }
};

TEST_P(DualMonitorMark, EndsWithTheLayoutWindowMark) {
    const MarkCase& c = GetParam();
    tmodule& m = Module(17, 0x20120101);
    Add(1, 17);
    G_ZOLNet[kLink].m_Style[1] = twin.m_Style[1] = 17;
    ASSERT_EQ(G_FoundCount[kLink], 2);
    m.I_IsDualMonitor() = 1;
    Window();
    ASSERT_NE(G_pControlWnd->m_pModuleLayoutWnd, nullptr);
    // Set after the windows are built, so each case starts from the same control window and the
    // mode affects just the press and its commit.
    G_ProductMode = c.productMode;
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][1];
    w->BringWindowToTop();
    const QPoint p = guikit::WindowPoint(w, 30, 30);
    int loops = 0;
    std::optional<LayoutCellStamps> stamps;
    SetSizeMoveLoopObserver([&](CWnd& wnd) {
        ++loops;
        // The stamps are taken when the move loop starts, so cells redrawn earlier by the press
        // are not counted; what Redrawn reports comes from after this point.
        stamps.emplace(*G_pControlWnd->m_pModuleLayoutWnd);
        QWindow* q = wnd.GetWidget()->window()->windowHandle();
        // The button is released from inside the loop, at the press point, so that the loop can
        // end and the press call return without moving the window.
        QTest::mouseRelease(q, Qt::LeftButton, Qt::NoModifier, q->mapFromGlobal(p));
    });
    guikit::MouseMove(w, p);
    guikit::MousePress(w, p);
    // The observer refers to local variables of this test, so it is removed as soon as the press
    // has returned.
    SetSizeMoveLoopObserver(nullptr);
    guikit::ProcessEvents(100);
    EXPECT_EQ(loops, 1);
    ASSERT_TRUE(stamps);
    if (c.marked)
        EXPECT_EQ(stamps->Redrawn(), std::vector<int>{0});
    else
        EXPECT_TRUE(stamps->Redrawn().empty());
    EXPECT_EQ(w->m_IsSizeTracking, 1);
    EXPECT_EQ(CursorId(GetCursor()), kCursorCanvas);
}

INSTANTIATE_TEST_SUITE_P(Modes, DualMonitorMark,
                         ::testing::Values(MarkCase{"Mode0", 0, true}, MarkCase{"Mode1", 1, true},
                                           MarkCase{"Mode2", 2, false}, MarkCase{"Mode3", 3, false}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace imagewnd_test::dual_monitor_wire_tests
