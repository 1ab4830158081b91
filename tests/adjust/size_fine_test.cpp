// The Size Fine Adjustment dialog over emulated modules, driven by clicks and typed numbers: the size
// buttons by family and product mode, the maximum and minimum, Update's trace lines, and the full send.
#include <cstdlib>

#include "adjust/size_fine_adjustment.h"
#include "controlwnd/trace_capture.h"
#include "fine_adjustment_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"

namespace adjust_test::size_fine_tests {
namespace {

using S = D_SizeFineAdjustment;

class SizeFine : public FineAdjustmentTest<S> {
  protected:
    // The trace lines seen within a second that start with `prefix`.
    static std::vector<std::string> Traced(TraceCapture& trace, const std::string& prefix, size_t want) {
        std::vector<std::string> out;
        for (int k = 0; k < 100 && out.size() < want; ++k) {
            guikit::ProcessEvents(10);
            out.clear();
            for (const auto& l : trace.Lines())
                if (l.rfind(prefix, 0) == 0) out.push_back(l);
        }
        return out;
    }
    // Every image's limits in canvas pixels out of the way.
    static void WideLimits(tmodule& m) {
        for (auto& im : m.B_Image[0])
            im.I_InputSize = {4000, 4000, 0, 0, 1.0};
    }
};

struct ButtonCase {
    const char* name;
    ModuleKind kind;
    int productMode;
    int image;
    RECT at;
    UINT button;
    int dw, dh; // the change of width and height the boxes show
    BYTE aspectMode = 0;
    int aspectX = 0, aspectY = 0;
    bool held = false; // product mode 2: the module holds the window with aspect terms 16 and 9
};

class SizeButton : public SizeFine, public ::testing::WithParamInterface<ButtonCase> {};

TEST_P(SizeButton, ChangesTheSizeByItsRule) {
    const ButtonCase& c = GetParam();
    G_ProductMode = c.productMode;
    G_SimulationMode = 1;
    tmodule& m = Module(c.kind);
    WideLimits(m);
    timage& im = m.B_Image[0][c.image];
    im.I_AspectMode = c.aspectMode;
    im.I_AspectX = c.aspectX, im.I_AspectY = c.aspectY;
    if (c.held) {
        m.B_ParamBlock[0] = BYTE(1 << c.image);
        model->SetMemory(kID, 130, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 16, 9});
    }
    for (int i = 0; i < m.B_ImageCount[0]; ++i)
        m.B_Image[0][i].I_IsOpen = i == c.image;
    m.B_LayerOrder[4] = BYTE(c.image);
    Put(c.image, c.at);
    RunFine([&](S& d) {
        ASSERT_EQ(d.m_SelImage, c.image);
        const int w = Box(d, S::IDC_W), h = Box(d, S::IDC_H);
        guikit::Click(&d, c.button);
        EXPECT_NEAR(Box(d, S::IDC_W) - w, c.dw, 8) << "on the 16-pixel grid";
        EXPECT_EQ(Box(d, S::IDC_H) - h, c.dh);
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

constexpr UINT kHPlus = S::IDC_HEIGHT_PLUS, kHMinus = S::IDC_HEIGHT_MINUS, kWPlus = S::IDC_WIDTH_PLUS,
               kWMinus = S::IDC_WIDTH_MINUS;

INSTANTIATE_TEST_SUITE_P(
    Rules, SizeButton,
    ::testing::Values(
        ButtonCase{"HPlusFamily13Grows", {13}, 0, 0, {96, 100, 416, 300}, kHPlus, 0, 1},
        ButtonCase{"HMinusFamily13AtTheMinimumStays", {13}, 0, 0, {96, 100, 416, 173}, kHMinus, 0, 0},
        ButtonCase{"HMinusFamily16Shrinks", {16}, 0, 0, {96, 100, 416, 173}, kHMinus, 0, -1},
        ButtonCase{"WPlusHeldWindowGrowsByTwiceTheTerm",
                   {17, 0, 0, 0x20150101},
                   2,
                   0,
                   {96, 100, 416, 280},
                   kWPlus,
                   32,
                   0,
                   0x20,
                   0,
                   0,
                   true},
        ButtonCase{"WPlusFamily18Image4GrowsByTheStep",
                   {18, 0, 0, 0x20120101, 5},
                   0,
                   4,
                   {96, 100, 916, 400},
                   kWPlus,
                   16,
                   0},
        ButtonCase{"WMinusFamily18At832ShrinksBy16",
                   {18, 0, 0, 0x20120101, 5},
                   0,
                   4,
                   {96, 100, 928, 400},
                   kWMinus,
                   -16,
                   0},
        ButtonCase{"WMinusFamily13ShrinksByTheStep", {13}, 0, 0, {96, 100, 416, 300}, kWMinus, -16, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SizeFine, HMinusAtTheMinimumTracesTheComparison) {
    TraceCapture trace;
    G_SimulationMode = 1;
    tmodule& m = Module({13});
    WideLimits(m);
    Put(0, {96, 100, 416, 173});
    RunFine([&](S& d) {
        guikit::Click(&d, kHMinus);
        EXPECT_EQ(Box(d, S::IDC_H), 73);
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
    EXPECT_EQ(Traced(trace, " 172", 1), std::vector<std::string>{" 172 - 100 < 73+0 "});
}

TEST_F(SizeFine, WPlusAtTheMaximumMovesTheBoxLeft) {
    G_SimulationMode = 1;
    tmodule& m = Module({13});
    WideLimits(m);
    Put(0, {400, 100, 816, 300}); // right edge at the maximum width 816
    RunFine([&](S& d) {
        guikit::Click(&d, kWPlus);
        EXPECT_LE(Box(d, S::IDC_X) + Box(d, S::IDC_W), 816);
        EXPECT_LT(Box(d, S::IDC_X), 400);
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

TEST_F(SizeFine, UpdateRaisesTheWidthToTheMinimumWithThreeTraceLines) {
    TraceCapture trace;
    tmodule& m = Module({17});
    WideLimits(m);
    RunFine([&](S& d) {
        guikit::TypeText(&d, S::IDC_W, "100");
        guikit::Click(&d, S::IDC_UPDATE);
        EXPECT_EQ(d.m_MinWidth, 144);
        EXPECT_EQ(Box(d, S::IDC_W), 144);
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(Traced(trace, "qq ", 3), std::vector<std::string>({"qq 100 96 ", "qq 100 96 ", "qq 100 90 "}));
}

TEST_F(SizeFine, TheSizeButtonsSendTheFullPlacement) {
    G_SimulationMode = 1;
    tmodule& m = Module({13});
    WideLimits(m);
    RunFine([&](S& d) {
        guikit::Click(&d, kWPlus);
        const timage& im = m.B_Image[0][0];
        RECT w{}, crop{};
        ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, kW, kH, &w);
        ModuleRateToRect(kLink, kID, 0, 0, 1, 1, kW, kH, &crop);
        ExpectFrames([&](CZOL_Net& n) {
            n.RUV_Insidevari(kID, 0, 2, im.I_DisplayValue);
            n.Tessel_Set_VideoPos(kID, 0, 0, G_OutputModeCode[kMode], w.left, w.top, w.right, w.bottom, 0, 0,
                                  0, 0, 0, crop.left, crop.top, crop.right, crop.bottom, 0, m.I_SDAspect,
                                  m.I_HDAspect, 0, nullptr);
        });
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

TEST_F(SizeFine, ScreenshotOfTheDialog) {
    tmodule& m = Module({15});
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 6; ++k)
            m.B_Image[0][i].I_BorderColor[k][0] = BYTE(40 * k),
            m.B_Image[0][i].I_BorderColor[k][1] = BYTE(60 * i),
            m.B_Image[0][i].I_BorderColor[k][2] = BYTE(200 - 30 * k);
    G_SimulationMode = 1;
    RunFine([&](S& d) {
        d.Invalidate();
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "size_fine_adjustment_family15").empty());
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

} // namespace
} // namespace adjust_test::size_fine_tests
