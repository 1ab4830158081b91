// The Setting Window Size Ratio dialog over an emulated module: the window reshaped to the typed ratio
// and sent, Cancel putting aspect and window back, and the 1-to-99 rule on Apply and OK.
#include <string>

#include "adjust/window_size_ratio.h"
#include "adjustment_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"

namespace adjust_test::window_size_ratio_tests {
namespace {

using R = D_WindowSizeRatio;

class SizeRatio : public AdjustmentTest {
  protected:
    static constexpr int kImage = 1;
    INT_PTR RunRatio(const std::function<void(R&)>& script, bool* leftOpen = nullptr) {
        R dialog(G_pImageWnd[kLink][kID][0][kImage]);
        return guikit::RunModal(
            dialog,
            [&](CDialog& d) {
                guikit::ProcessEvents(20);
                ClearFrames();
                script(static_cast<R&>(d));
            },
            leftOpen);
    }
    // The module of that kind with the canvas its record keeps, so that a placement reaches the module.
    tmodule& Placed(const ModuleKind& k) {
        tmodule& m = Module(k);
        m.B_CanvasRect[0] = RECT{0, 0, 816 + G_HorzMargin, 465 + G_VertMargin};
        W_ImageWnd* w = G_pImageWnd[kLink][kID][0][kImage];
        w->ApplyGeometry(kLink, kID, kImage, 1, 0, 0); // the window as the canvas holds it
        return m;
    }
    static timage& Im() { return G_Module[kLink][kID].B_Image[0][kImage]; }
    static std::vector<double> Rates() {
        const timage& im = Im();
        return {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate};
    }
    // The window in output pixels.
    static SIZE OutputSize() {
        const timage& im = Im();
        return {LONG((im.I_CropGoalRightRate - im.I_CropGoalLeftRate) * kW + 0.5),
                LONG((im.I_CropGoalBottomRate - im.I_CropGoalTopRate) * kH + 0.5)};
    }
    static void Type(R& d, const std::string& w, const std::string& h) {
        d.SetDlgItemText(R::IDC_W, w);
        d.SetDlgItemText(R::IDC_H, h);
    }
    // The window's placement went to the module: the video position of image kImage among the frames.
    void ExpectPlacementSent() {
        guikit::ProcessEvents(20);
        Settled(emu, 50);
        EXPECT_FALSE(emu.Frames().empty()) << "the window goes to the module";
        ClearFrames();
    }
};

// 16 : 9 stores the ratio and fits the window to it inside the output at once; Cancel afterwards puts
// the ratio and the window back, on the canvas and on the module.
TEST_F(SizeRatio, ApplyReshapesAndCancelRestores) {
    Placed({13});
    Im().I_AspectX = 4, Im().I_AspectY = 3;
    const std::vector<double> before = Rates();
    ClearFrames();
    RECT canvasBefore{};
    G_pImageWnd[kLink][kID][0][kImage]->GetWindowRect(&canvasBefore);
    RunRatio([&](R& d) {
        EXPECT_EQ(d.GetDlgItemText(R::IDC_W), "4");
        EXPECT_EQ(d.GetDlgItemText(R::IDC_H), "3");
        Type(d, "16", "9");
        guikit::Click(&d, R::IDC_APPLY);
        EXPECT_EQ(Im().I_AspectX, 16);
        EXPECT_EQ(Im().I_AspectY, 9);
        const SIZE s = OutputSize();
        EXPECT_NEAR(double(s.cx) / double(s.cy), 16.0 / 9.0, 0.05) << s.cx << " x " << s.cy;
        EXPECT_LE(Im().I_CropGoalRightRate, 1.0);
        EXPECT_LE(Im().I_CropGoalBottomRate, 1.0);
        ExpectPlacementSent();
        guikit::Click(&d, IDCANCEL);
        ExpectPlacementSent();
    });
    EXPECT_EQ(Rates(), before);
    EXPECT_EQ(Im().I_AspectX, 4);
    EXPECT_EQ(Im().I_AspectY, 3);
    RECT canvasAfter{};
    G_pImageWnd[kLink][kID][0][kImage]->GetWindowRect(&canvasAfter);
    EXPECT_EQ(canvasAfter.right - canvasAfter.left, canvasBefore.right - canvasBefore.left);
    EXPECT_EQ(canvasAfter.bottom - canvasAfter.top, canvasBefore.bottom - canvasBefore.top);
}

struct BadCase {
    const char* name;
    const char *w, *h;
    UINT button;
};

class BadRatio : public SizeRatio, public ::testing::WithParamInterface<BadCase> {};

// Outside 1 to 99, on Apply and on OK: the warning, nothing stored or sent, the dialog stays open.
TEST_P(BadRatio, WarnsAndAppliesNothing) {
    const BadCase& c = GetParam();
    Placed({13});
    Im().I_AspectX = 4, Im().I_AspectY = 3;
    const std::vector<double> before = Rates();
    guikit::DialogAnswers answers;
    bool leftOpen = false;
    RunRatio(
        [&](R& d) {
            Type(d, c.w, c.h);
            guikit::Click(&d, c.button);
            guikit::ProcessEvents(20);
            ExpectFrames([](CZOL_Net&) {});
        },
        &leftOpen);
    EXPECT_TRUE(leftOpen) << "the dialog stays open";
    ASSERT_EQ(answers.Asked().size(), 1u);
    EXPECT_EQ(answers.Asked()[0].caption, "WARNING");
    EXPECT_EQ(answers.Asked()[0].text, "Please enter an integer between 1 and 99.");
    EXPECT_EQ(answers.Asked()[0].flags & 0xF0, UINT(MB_ICONEXCLAMATION));
    EXPECT_EQ(Im().I_AspectX, 4);
    EXPECT_EQ(Rates(), before);
}

INSTANTIATE_TEST_SUITE_P(Boxes, BadRatio,
                         ::testing::Values(BadCase{"EmptyOnApply", "", "9", R::IDC_APPLY},
                                           BadCase{"ZeroOnApply", "16", "0", R::IDC_APPLY},
                                           BadCase{"HundredOnApply", "100", "9", R::IDC_APPLY},
                                           BadCase{"HundredOnOK", "16", "100", IDOK},
                                           BadCase{"ZeroOnOK", "0", "9", IDOK}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(SizeRatio, OKAppliesAndCloses) {
    Placed({13});
    bool leftOpen = true;
    const INT_PTR result = RunRatio(
        [&](R& d) {
            Type(d, "4", "3");
            guikit::Click(&d, IDOK);
        },
        &leftOpen);
    EXPECT_EQ(result, IDOK);
    EXPECT_FALSE(leftOpen);
    const SIZE s = OutputSize();
    EXPECT_NEAR(double(s.cx) / double(s.cy), 4.0 / 3.0, 0.05) << s.cx << " x " << s.cy;
}

TEST_F(SizeRatio, ScreenshotOfTheDialog) {
    Placed({13});
    Im().I_AspectX = 16, Im().I_AspectY = 9;
    RunRatio([&](R& d) {
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "window_size_ratio").empty());
        guikit::Click(&d, IDCANCEL);
    });
}

} // namespace
} // namespace adjust_test::window_size_ratio_tests
