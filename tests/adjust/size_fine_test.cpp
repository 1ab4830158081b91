// The Size Fine Adjustment dialog over emulated modules, driven by clicks and typed numbers: the size
// buttons by family and product mode, the maximum and minimum, Update's trace lines, and the full send.
#include <cstdlib>

#include "adjust/size_fine_adjustment.h"
#include "controlwnd/trace_capture.h"
#include "fine_adjustment_fixture.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"

namespace adjust_test::size_fine_tests {
namespace {

using S = D_SizeFineAdjustment;

class SizeFine : public FineAdjustmentTest<S> {
  protected:
    // The trace lines seen within a second that start with `prefix`.
    static std::vector<std::string> Traced(TraceCapture& trace, const std::string& prefix, size_t want) {
        // The list is rebuilt in each round, since trace.Lines() is read from its start again and
        // appending would count lines twice. The loop stops once `want` lines match or after 100
        // rounds of 10 ms; on a timeout the shorter list comes back and the caller's comparison
        // fails.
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
        // Covers the images of output 0, the output these tests work on. With 4000 by 4000 as
        // input size, the tests' windows of up to 820 pixels stay far below it, so what stops a
        // button is the rule under test.
        for (auto& im : m.B_Image[0])
            im.I_InputSize = {4000, 4000, 0, 0, 1.0};
    }
};

// The cases fill this by position, so a new field belongs at the end with a default. A short row
// can stop after `dh`; a row that needs `signal` has to spell out every field before it.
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
    bool held = false;  // product mode 2: the module holds the window with aspect terms 16 and 9
    bool label = false; // the label shown (size 0, 24 pixels)
    std::vector<uint8_t> signal = {}; // the signal types the module answers; none: simulation
};

class SizeButton : public SizeFine, public ::testing::WithParamInterface<ButtonCase> {};

// Sets up one image from the case, opens the dialog, clicks one button and compares the boxes
// before and after. The globals and the module record are set before RunFine, so the dialog opens
// on the finished state.
TEST_P(SizeButton, ChangesTheSizeByItsRule) {
    const ButtonCase& c = GetParam();
    G_ProductMode = c.productMode;
    G_SimulationMode = c.signal.empty() ? 1 : 0;
    tmodule& m = Module(c.kind);
    if (!c.signal.empty()) AnswerSignalTypes(c.kind.type, c.signal);
    WideLimits(m);
    timage& im = m.B_Image[0][c.image];
    if (c.label) im.I_Flags = 1, im.I_LabelSize = 0;
    im.I_AspectMode = c.aspectMode;
    im.I_AspectX = c.aspectX, im.I_AspectY = c.aspectY;
    // The module is marked as holding the window by the image's own bit, 1 for image 0, and the
    // ten bytes put at 130 carry 16 and 9 as the last two. The held case expects 32 more pixels of
    // width, twice the 16, although the record's own aspect terms are 0.
    if (c.held) {
        m.B_ParamBlock[0] = BYTE(1 << c.image);
        model->SetMemory(kID, 130, 0, 0, {0, 0, 0, 0, 0, 0, 0, 0, 16, 9});
    }
    // The case's image is the one open image and also takes entry 4 of the layer order. The dialog
    // is expected to pick it as its selection, and the boxes then show that image's size.
    for (int i = 0; i < m.B_ImageCount[0]; ++i)
        m.B_Image[0][i].I_IsOpen = i == c.image;
    m.B_LayerOrder[4] = BYTE(c.image);
    Put(c.image, c.at);
    RunFine([&](S& d) {
        // A failed ASSERT leaves just this lambda, so the clicks below are skipped: the size
        // checks would mean nothing for another image.
        ASSERT_EQ(d.m_SelImage, c.image);
        const int w = Box(d, S::IDC_W), h = Box(d, S::IDC_H);
        guikit::Click(&d, c.button);
        // The width may be off by 8, half a grid step, yet a button that does nothing still fails
        // where 16 is expected. The height is compared exactly, since its steps are single pixels.
        EXPECT_NEAR(Box(d, S::IDC_W) - w, c.dw, 8) << "on the 16-pixel grid";
        EXPECT_EQ(Box(d, S::IDC_H) - h, c.dh);
        guikit::Click(&d, IDCANCEL);
    });
    // The mode is a global that outlives the dialog, so it is put back for the tests that follow.
    G_SimulationMode = 0;
}

constexpr UINT kHPlus = S::IDC_HEIGHT_PLUS, kHMinus = S::IDC_HEIGHT_MINUS, kWPlus = S::IDC_WIDTH_PLUS,
               kWMinus = S::IDC_WIDTH_MINUS;

// The rectangles are left, top, right, bottom, and the rows sit on both sides of a limit. 173 -
// 100 is 73 high: family 13 stays there, family 16 goes on to 72. For type 18 a height of 599
// grows to 600 and 600 stays, but image 4 passes 600. In family 18 a width of 820 grows by 32
// while 800 grows by 16. The type 18 height rows supply signal types and so run outside
// simulation.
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
        ButtonCase{"WPlusFamily18At820GrowsBy32",
                   {18, 0x40, 0, 0x20120101, 5},
                   0,
                   0,
                   {0, 100, 820, 400},
                   kWPlus,
                   32,
                   0},
        ButtonCase{"WPlusFamily18NarrowGrowsByTheStep",
                   {18, 0x40, 0, 0x20120101, 5},
                   0,
                   0,
                   {0, 100, 800, 400},
                   kWPlus,
                   16,
                   0},
        ButtonCase{"HPlusType18At600Stays",
                   {18, 0, 0, 0x20120101, 5},
                   0,
                   0,
                   {96, 100, 416, 700},
                   kHPlus,
                   0,
                   0,
                   0,
                   0,
                   0,
                   false,
                   true,
                   {3, 3, 3, 3}},
        ButtonCase{"HPlusType18At599GrowsTo600",
                   {18, 0, 0, 0x20120101, 5},
                   0,
                   0,
                   {96, 100, 416, 699},
                   kHPlus,
                   0,
                   1,
                   0,
                   0,
                   0,
                   false,
                   true,
                   {3, 3, 3, 3}},
        ButtonCase{"HPlusType18Image4At600Grows",
                   {18, 0, 0, 0x20120101, 5},
                   0,
                   4,
                   {96, 100, 416, 700},
                   kHPlus,
                   0,
                   1,
                   0,
                   0,
                   0,
                   false,
                   true,
                   {3, 3, 3, 3}},
        ButtonCase{"WMinusFamily13ShrinksByTheStep", {13}, 0, 0, {96, 100, 416, 300}, kWMinus, -16, 0}),
    [](const auto& tc) { return std::string(tc.param.name); });

struct KeepAspectCase {
    const char* name;
    ModuleKind kind;
    int productMode;
    BYTE aspectMode; // bit 7 keeps the input aspect; the low bits are its kind
    int dw;          // the width's change "W+" makes
};

class KeepAspect : public SizeFine, public ::testing::WithParamInterface<KeepAspectCase> {};

// A window that keeps its 16 : 9 input aspect: "W+" grows it by the kind's step, the height follows
// the aspect, and the height's controls stay fixed.
TEST_P(KeepAspect, WPlusGrowsByTheKindAndTheHeightFollows) {
    const KeepAspectCase& c = GetParam();
    G_ProductMode = c.productMode;
    G_SimulationMode = 1;
    tmodule& m = Module(c.kind);
    WideLimits(m);
    for (int i = 0; i < m.B_ImageCount[0]; ++i)
        m.B_Image[0][i].I_IsOpen = i == 0;
    timage& im = m.B_Image[0][0];
    im.I_AspectMode = c.aspectMode;
    im.I_AspectX = 16, im.I_AspectY = 9;
    // 320 by 180 is exactly 16 : 9, so the window starts on its aspect and a later deviation comes
    // from the click.
    Put(0, {96, 100, 416, 280});
    RunFine([&](S& d) {
        EXPECT_FALSE(d.GetDlgItem(S::IDC_H)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(kHPlus)->IsWindowEnabled());
        EXPECT_FALSE(d.GetDlgItem(kHMinus)->IsWindowEnabled());
        const int w = Box(d, S::IDC_W);
        guikit::Click(&d, kWPlus);
        const int w2 = Box(d, S::IDC_W), h2 = Box(d, S::IDC_H);
        EXPECT_NEAR(w2 - w, c.dw, 2);
        // Cross-multiplied to avoid a division; one pixel of height counts 16, so the tolerance is
        // two pixels. For 324 wide the exact height is 182.25: 182 gives 2912 against 2916 and
        // passes.
        EXPECT_NEAR(h2 * 16, w2 * 9, 16 * 2) << w2 << " x " << h2;
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

// The same mode byte 0x80 gives a step of 4 for family 17 in product mode 2 and of 16 for family
// 13 in product mode 0; 0x81 differs from 0x80 by the kind alone and doubles the step to 8.
INSTANTIATE_TEST_SUITE_P(Kinds, KeepAspect,
                         ::testing::Values(KeepAspectCase{"ProductMode2Kind0By4", {17}, 2, 0x80, 4},
                                           KeepAspectCase{"ProductMode2Kind1By8", {17}, 2, 0x81, 8},
                                           KeepAspectCase{"Family13ByTheStep", {13}, 0, 0x80, 16}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// A size step in a window group shows the open images of every member, on its own link, hides the
// closed ones, and raises a member's full-screen image in its layer order at its own module.
TEST_F(SizeFine, AStepInAWindowGroupShowsTheMembersOnTheirOwnLinks) {
    constexpr int kLink2 = 2, kID2 = 5;
    // The second link gets an emulator of its own, so frames for the member can be told from those
    // for the module being adjusted.
    zolemu::Emulator emu2;
    ASSERT_TRUE(emu2.Start());
    ASSERT_TRUE(ConnectDataLink(G_ZOLNet[kLink2], emu2, kWaitMs));
    G_SimulationMode = 1;
    tmodule& m = Module({13});
    WideLimits(m);
    // The member's record is filled by hand. Its full-screen image is 0, which is also its one
    // open image; image 1 stays closed and is the one to be hidden.
    tmodule& other = G_Module[kLink2][kID2];
    other.I_Style = 17;
    other.B_SubIdCount = 1;
    other.B_ImageCount[0] = 2;
    other.B_OutputSize[0] = {kW, kH};
    other.B_OutputMode[0] = kMode;
    other.B_FullScreen[0] = 1;
    other.B_FullScreenImage[0] = 0;
    for (int j = 0; j < kImagesPerOutput; ++j)
        other.B_LayerOrder[j] = BYTE(j);
    other.B_Image[0][0].I_IsOpen = 1;
    other.B_Image[0][0].I_CropGoalRightRate = other.B_Image[0][0].I_CropGoalBottomRate = 0.5;
    G_ZOLNet[kLink2].m_Style[kID2] = 17;
    m.B_GroupIndex[0] = other.B_GroupIndex[0] = 0;
    // Both modules join group 0, each entry with its own link, which is what sends the member's
    // frame to kLink2.
    SetGroupMember(0, kID, 0, kLink);
    SetGroupMember(0, kID2, 0, kLink2);
    G_GroupLayoutFullScreen[0] = 1;
    auto* open = new W_ImageWnd(canvas.get(), kLink2, kID2, 0, 0);
    auto* closed = new W_ImageWnd(canvas.get(), kLink2, kID2, 0, 1);
    // Shown on purpose although its image is closed: otherwise the later check for a hidden window
    // could pass without the step hiding anything.
    closed->ShowWindow(SW_SHOW);
    guikit::ProcessEvents();
    RunFine([&](S& d) {
        // Drops the frames from connecting and opening the dialog, so the comparison sees those of
        // the click alone.
        emu2.ClearRecords();
        guikit::Click(&d, kWPlus);
        EXPECT_TRUE(open->IsWindowVisible());
        EXPECT_FALSE(closed->IsWindowVisible());
        std::vector<std::vector<uint8_t>> want;
        const auto raise = [&](CZOL_Net& n) { n.ZOL_BringToTop(kID2, G_OutputModeCode[kMode], 0, 0); };
        // The expected bytes come from making the same raise call through FramesOf. The whole
        // lists are compared, so an extra frame that has arrived fails as well as a missing one.
        want = FramesOf(raise);
        emu2.WaitFrames(want.size(), 300);
        EXPECT_EQ(Raw(emu2), want) << "the member's raise goes to its own link";
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
    // Teardown runs backwards: the windows go once the dialog is done, then the link is
    // disconnected before its emulator stops, and the global style entry is cleared last.
    delete open;
    delete closed;
    DisconnectDataLink(G_ZOLNet[kLink2]);
    emu2.Stop();
    G_ZOLNet[kLink2].m_Style[kID2] = 0;
}

// The window is 73 high, from 100 to 173. One pixel less would put the bottom at 172, and 172 -
// 100 = 72 is below 73, so the box keeps 73 and the comparison appears in the trace.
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

// Family 13 without the HD board on a 1920-wide output (maximum width 816): "W+" widens by the step
// and keeps X, right of 816 as with the right edge at 816; a box already 816 wide stays so.
TEST_F(SizeFine, WPlusWidensUpToTheMaximumWidthAndKeepsX) {
    G_SimulationMode = 1;
    tmodule& m = Module({13});
    WideLimits(m);
    // `x` and `w` are the boxes expected after one click. The starting widths are 304, 416 and
    // 816: the first two gain 16, to 320 and 432, and the third is already at the maximum.
    const struct {
        RECT at;
        int x, w;
    } cases[] = {{{1008, 100, 1312, 300}, 1008, 320},
                 {{400, 100, 816, 300}, 400, 432},
                 {{400, 100, 1216, 300}, 400, 816}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.at.left);
        Put(0, c.at);
        RunFine([&](S& d) {
            EXPECT_EQ(d.m_MaxWidth, 816);
            guikit::Click(&d, kWPlus);
            EXPECT_EQ(Box(d, S::IDC_X), c.x);
            EXPECT_EQ(Box(d, S::IDC_W), c.w);
            guikit::Click(&d, IDCANCEL);
        });
    }
    G_SimulationMode = 0;
}

// A board held to half-size windows (board class 1): a typed size past half the output stops at half,
// the top left where it was.
TEST_F(SizeFine, AHalfSizeBoardHoldsTheBoxToHalfTheOutput) {
    tmodule& m = Module({17});
    WideLimits(m);
    m.B_BoardClass = 1;
    // Starts at 400 by 200, below the half-size limit, so the clamp comes from the typed numbers:
    // 1500 is cut to 960 and 800 to 540, while 96 and 100 stay.
    Put(0, {96, 100, 496, 300});
    RunFine([&](S& d) {
        guikit::TypeText(&d, S::IDC_W, "1500");
        guikit::TypeText(&d, S::IDC_H, "800");
        guikit::Click(&d, S::IDC_UPDATE);
        EXPECT_EQ(Box(d, S::IDC_X), 96);
        EXPECT_EQ(Box(d, S::IDC_Y), 100);
        EXPECT_EQ(Box(d, S::IDC_W), 960);
        EXPECT_EQ(Box(d, S::IDC_H), 540);
        guikit::Click(&d, IDCANCEL);
    });
}

// The typed 100 lies below the minimum of 144, and Update writes 144 into the box. The trace lines
// are compared in order and do not contain 144, so the minimum is checked on the dialog itself.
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
        // The record is read after the click, so the expected frames are built from the rates the
        // dialog has just stored. The test thus shows that what is sent agrees with what is kept;
        // the crop rectangle, from rates 0 to 1, spans the whole output.
        const timage& im = m.B_Image[0][0];
        RECT w{}, crop{};
        ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, kW, kH, &w);
        ModuleRateToRect(kLink, kID, 0, 0, 1, 1, kW, kH, &crop);
        // The order counts: the display value goes out first, then the video position.
        ExpectFrames([&](CZOL_Net& n) {
            n.RUV_Insidevari(kID, 0, 2, im.I_DisplayValue);
            n.Tessel_Set_VideoPos(kID, 0, 0, G_OutputModeCode[kMode], w.left, w.top, w.right, w.bottom, 0, 0,
                                  0, 0, 0, crop.left, crop.top, crop.right, crop.bottom, 0, im.I_SDAspect,
                                  im.I_HDAspect, 0, nullptr);
        });
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

TEST_F(SizeFine, ScreenshotOfTheDialog) {
    tmodule& m = Module({15});
    // Gives each of the four images six distinct border colours, so they can be told apart in the
    // picture. The components stay within a byte: at most 200, 180 and 200.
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
