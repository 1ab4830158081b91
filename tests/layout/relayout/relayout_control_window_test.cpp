// The re-layout of a real control window: frame measurement and margins, the canvas by aspect and
// display scale, the stored window rectangle and the image windows re-placed inside their limits.
#include <QGuiApplication>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "common/emulator_link.h"
#include "common/temp_dir.h"
#include "controlwnd/control_wnd_fixture.h"
#include "controlwnd/trace_capture.h"
#include "layout/output_geometry.h"
#include "layout/relayout_control_window.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/image_geometry.h"
#include "moduledb/preset/preset_work_areas.h"
#include "platform/win_gui_types.h"
#include "relayout_fixture.h"
#include "startup/startup_state.h"
#include "zolemu/emulator.h"

namespace relayout_test::relayout_control_window_tests {
namespace {

// The frame comes from the layer's metrics: the margins follow, and ten re-layouts in a row leave the
// window where the first put it (a frame measured larger than drawn crept a pixel each time). Run on
// the offscreen platform and, by its own registration, on Xvfb.
TEST_F(Relayout, FrameMeasurementSetsTheMarginsAndTenRelayoutsKeepTheRectangle) {
    if (const char* expected = std::getenv("QUILLON_EXPECT_PLATFORM")) {
        ASSERT_EQ(QGuiApplication::platformName().toStdString(), expected);
    }
    RecordProperty("platform", QGuiApplication::platformName().toStdString());
    Module(0, kModeFullHD);
    W_ControlWnd& w = Make();
    Run(w);
    const int frame = GetSystemMetrics(SM_CXFRAME);
    EXPECT_EQ(G_monitorinfo.framewidth, frame);
    EXPECT_EQ(G_monitorinfo.frameheight, GetSystemMetrics(SM_CYFRAME));
    EXPECT_EQ(G_monitorinfo.menuheight, GetSystemMetrics(SM_CYMENU));
    EXPECT_EQ(G_LeftOffset, frame);
    EXPECT_EQ(G_RightOffset, frame);
    EXPECT_EQ(G_FrameHeight, frame);
    EXPECT_EQ(G_TopOffset, GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION) + frame);
    EXPECT_EQ(G_HorzMargin, 2 * frame);
    EXPECT_EQ(G_VertMargin, GetSystemMetrics(SM_CYMENU) + GetSystemMetrics(SM_CYCAPTION) + 2 * frame);

    const RECT first = Rect(&w);
    const RECT& stored = G_Module[kLink][0].B_CanvasRect[0];
    EXPECT_EQ(first.left, stored.left);
    EXPECT_EQ(first.top, stored.top);
    EXPECT_EQ(first.right, stored.right);
    EXPECT_EQ(first.bottom, stored.bottom);
    // The canvas is the window less the non-client sizes, kept at 16:9 by the grid snap.
    const RECT client = Client(&w);
    EXPECT_EQ(client.right, stored.Width() - G_HorzMargin);
    EXPECT_EQ(client.bottom, stored.Height() - G_VertMargin);
    for (int i = 0; i < 9; ++i) {
        Run(w);
        const RECT r = Rect(&w);
        SCOPED_TRACE(i);
        EXPECT_EQ(r.left, first.left);
        EXPECT_EQ(r.top, first.top);
        EXPECT_EQ(r.right, first.right);
        EXPECT_EQ(r.bottom, first.bottom);
    }
}

// The trace lines of steps 1 to 7 reach the trace viewer with their texts.
TEST_F(Relayout, TraceLines) {
    TraceCapture viewer;
    Module(0, kModeFullHD);
    W_ControlWnd& w = Make();
    Run(w);
    const std::string hyphens(21, '-');
    const RECT& stored = G_Module[kLink][0].B_CanvasRect[0];
    const std::string lines[] = {
        "111" + hyphens + "controlsize.top ",
        "333" + hyphens + "controlsize.top ",
        "444" + hyphens + "controlsize.top ",
        hyphens + "controlsize.top ",
        " G_monitorinfo.captionheight 19",
        "G_monitorinfo.menuheight=19",
        std::string(56, '-') + "G_LeftOffset 3 G_TopOffset 41",
        "controwndrect width=" + std::to_string(stored.Width()) +
            " height=" + std::to_string(stored.Height()),
    };
    for (const std::string& line : lines)
        EXPECT_TRUE(guikit::WaitFor([&] { return viewer.Has(line); })) << line;
    EXPECT_FALSE(viewer.Has("*******G_GUI_DisplayNx1")); // product mode 2 only
}

// Product mode 2: the display scale by its three rules, written to the program INI (read back with
// Python's configparser), and the window W / Nx + 2 x frame wide.
struct ScaleCase {
    const char* name;
    int width, height;
    int nxBefore;
    int keep; // m_KeepModuleResolution
    int nxAfter;
};
const ScaleCase kScales[] = {
    {"WideOutputOnNx1", 1920, 1080, 1, 0, 2},
    {"NarrowOutputOnNx4", 800, 600, 4, 0, 2},
    {"KeepModuleResolution", 3840, 2160, 2, 1, 4},
    {"KeepModuleResolutionSmall", 1920, 1080, 2, 1, 2},
    // Mend: a divisor of 0 from the INI divides nothing; it becomes 1.
    {"ZeroFromTheIni", 1280, 720, 0, 0, 1},
};

class DisplayScale : public Relayout, public ::testing::WithParamInterface<ScaleCase> {};

TEST_P(DisplayScale, ProductMode2) {
    const ScaleCase& c = GetParam();
    TraceCapture viewer;
    G_ProductMode = 2;
    tmodule& m = Module(0, kModeFullHD);
    W_ControlWnd& w = Make();
    ASSERT_NE(w.m_pOption, nullptr);
    w.m_pOption->m_PanelWidth = 200;
    G_ScreenWidth = 1920; // the menu refresh of product mode 2 reads the offscreen screen
    G_ScreenHeight = 1080;
    m.B_OutputSize[0] = {c.width, c.height};
    m.B_OutputAspect[0] = {16, 9};
    if (c.width == 800) m.B_OutputAspect[0] = {4, 3};
    G_GUI_DisplayNx = static_cast<BYTE>(c.nxBefore);
    w.m_KeepModuleResolution = c.keep;
    Run(w);
    EXPECT_EQ(G_GUI_DisplayNx, c.nxAfter);
    EXPECT_EQ(IniValue("Halvard-4H", "GUI_DisplayNx"), std::to_string(c.nxAfter));
    const RECT r = Rect(&w);
    EXPECT_EQ(r.right - r.left, c.width / c.nxAfter + 2 * G_monitorinfo.frameheight);
    EXPECT_TRUE(
        guikit::WaitFor([&] { return viewer.Has("*******G_GUI_DisplayNx1 " + std::to_string(c.nxBefore)); }));
    EXPECT_TRUE(viewer.Has("*******G_GUI_DisplayNx2 " + std::to_string(c.nxAfter)));
    w.m_KeepModuleResolution = 0;
}

INSTANTIATE_TEST_SUITE_P(Table, DisplayScale, ::testing::ValuesIn(kScales), CaseName<ScaleCase>);

// The aspect as stored: above 100 both sides are divided by 10, so 160:90 gives the 16:9 canvas and
// 683:384 (a custom 1366 x 768) the canvas of 68:38.
TEST_F(Relayout, AspectAbove100IsDividedBy10) {
    tmodule& m = Module(0, kModeFullHD);
    W_ControlWnd& w = Make();
    const RECT start = Rect(&w);
    const auto canvasOf = [&](taspect aspect) {
        w.MoveWindow(start, TRUE);
        m.B_OutputAspect[0] = aspect;
        Run(w);
        return m.B_CanvasRect[0];
    };
    const RECT r169 = canvasOf({16, 9}), r16090 = canvasOf({160, 90});
    EXPECT_EQ(r16090.Width(), r169.Width());
    EXPECT_EQ(r16090.Height(), r169.Height());
    m.B_OutputSize[0] = {1366, 768};
    const RECT r6838 = canvasOf({68, 38}), r683 = canvasOf({683, 384});
    EXPECT_EQ(r683.Width(), r6838.Width());
    EXPECT_EQ(r683.Height(), r6838.Height());
}

// A custom entry's aspect is W / gcd : H / gcd, checked against Python's math.gcd.
TEST_F(Relayout, CustomEntryAspectAgainstPython) {
    const std::string out = dir.file("gcd.txt");
    ASSERT_EQ(std::system((std::string(DEBIAN_PYTHON) +
                           " -c \"import math; g=math.gcd(1920,1200); print(1920//g, 1200//g)\" > " + out)
                              .c_str()),
              0);
    int ax = 0, ay = 0;
    std::ifstream(out) >> ax >> ay;
    ASSERT_EQ(ax, 8);
    ASSERT_EQ(ay, 5);
    BYTE* e = G_ManualVModeImage[0] + 4 + 32 * 2; // mode index 53
    e[0] = 0xFF;
    e[5] = 1920 >> 8;
    e[6] = 1920 & 0xFF;
    e[7] = 1200 >> 8;
    e[8] = 1200 & 0xFF;
    tmodule& m = Module(0, 53);
    EXPECT_EQ(m.B_OutputAspect[0].x, ax);
    EXPECT_EQ(m.B_OutputAspect[0].y, ay);
    std::memset(G_ManualVModeImage, 0, sizeof G_ManualVModeImage);
}

// An output without a size or with an aspect side of 0 leaves the canvas as it is: the 0 x 0 mode
// row 15, the 1:0 that the ZOL-8000 preset apply keeps for a custom entry of height 0, and a 0:0 read
// from an older preset file.
struct NoAspectCase {
    const char* name;
    tsize size;
    taspect aspect;
};
const NoAspectCase kNoAspect[] = {
    {"ModeRow15", {0, 0}, {0, 0}},
    {"CustomHeight0", {1280, 0}, {1, 0}},
    {"OlderFileZeroAspect", {1920, 1080}, {0, 0}},
};

class NoAspect : public Relayout, public ::testing::WithParamInterface<NoAspectCase> {};

TEST_P(NoAspect, LeavesTheCanvas) {
    TraceCapture viewer;
    tmodule& m = Module(0, kModeFullHD);
    W_ControlWnd& w = Make();
    Run(w);
    const RECT before = Rect(&w), stored = m.B_CanvasRect[0];
    m.B_OutputSize[0] = GetParam().size;
    m.B_OutputAspect[0] = GetParam().aspect;
    Run(w);
    const RECT after = Rect(&w);
    EXPECT_EQ(after.left, before.left);
    EXPECT_EQ(after.right, before.right);
    EXPECT_EQ(after.bottom, before.bottom);
    EXPECT_EQ(m.B_CanvasRect[0].right, stored.right);
    EXPECT_TRUE(
        guikit::WaitFor([&] { return viewer.Has("RelayoutControlWindow: output 0 of module 0 is "); }));
}

INSTANTIATE_TEST_SUITE_P(Table, NoAspect, ::testing::ValuesIn(kNoAspect), CaseName<NoAspectCase>);

// Four image windows through a 4:3 and a 16:9 output: each stands at its rates inside the canvas.
TEST_F(Relayout, FourImagesOn4x3And16x9) {
    tmodule& m = Module(0, kModeXGA);
    W_ControlWnd& w = Make();
    for (int i = 0; i < 4; ++i)
        G_pImageWnd[kLink][0][0][i]->ShowWindow(SW_SHOW);
    for (const auto& [mode, name] :
         {std::pair{kModeXGA, "relayout_4x3"}, std::pair{kModeFullHD, "relayout_16x9"}}) {
        m.B_OutputMode[0] = mode;
        DeriveOutputGeometry(kLink, 0, 0, 0);
        Run(w);
        const RECT client = Client(&w);
        SCOPED_TRACE(name);
        for (int i = 0; i < 4; ++i) {
            const timage& im = m.B_Image[0][i];
            RECT box{};
            RateToRect(im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                       im.I_CropGoalBottomRate, client.right, client.bottom, &box);
            CWnd* iw = G_pImageWnd[kLink][0][0][i];
            RECT r;
            iw->GetWindowRect(&r);
            w.ScreenToClient(&r);
            EXPECT_EQ(r.left, box.left);
            EXPECT_EQ(r.top, box.top);
            EXPECT_EQ(r.right, box.right);
            EXPECT_EQ(r.bottom, box.bottom);
            EXPECT_GE(r.left, 0);
            EXPECT_GE(r.top, 0);
            EXPECT_LE(r.right, client.right);
            EXPECT_LE(r.bottom, client.bottom);
            EXPECT_EQ(static_cast<W_ImageWnd*>(iw)->m_IsPlaced, 1);
        }
        guikit::SaveScreenshot(&w, name);
    }
}

// A closed image's window is hidden; a full-screen image covers the canvas when fillFullScreen is 1
// and keeps its rates with 0.
TEST_F(Relayout, ClosedAndFullScreenImages) {
    tmodule& m = Module(0, kModeFullHD);
    W_ControlWnd& w = Make();
    for (int i = 0; i < 4; ++i)
        G_pImageWnd[kLink][0][0][i]->ShowWindow(SW_SHOW);
    m.B_Image[0][1].I_IsOpen = 0;
    m.B_Image[0][2].I_IsFullScreen = 1;
    Run(w);
    EXPECT_FALSE(G_pImageWnd[kLink][0][0][1]->IsWindowVisible());
    const RECT client = Client(&w);
    RECT full;
    G_pImageWnd[kLink][0][0][2]->GetWindowRect(&full);
    w.ScreenToClient(&full);
    EXPECT_EQ(full.left, 0);
    EXPECT_EQ(full.top, 0);
    EXPECT_EQ(full.right, client.right);
    EXPECT_EQ(full.bottom, client.bottom);
    // With 0 it takes the whole client by the full-screen rule, except in a window group, where it
    // stands at its rates.
    Run(w, 0, 0, 0);
    G_pImageWnd[kLink][0][0][2]->GetWindowRect(&full);
    w.ScreenToClient(&full);
    EXPECT_EQ(full.right, client.right);
    m.B_GroupIndex[0] = 1;
    G_GroupLayoutFullScreen[1] = 1;
    Run(w, 0, 0, 0);
    G_pImageWnd[kLink][0][0][2]->GetWindowRect(&full);
    w.ScreenToClient(&full);
    EXPECT_LT(full.right - full.left, client.right);
    G_GroupLayoutFullScreen[1] = 0;
}

// An audio module whose output 1 shows sub-ID 0's meters: the window runs from the left of output 0's
// rectangle and the top of output 1's to output 1's right and bottom (height less output 0's top); with
// no sub-ID named (255) it is output 1's own rectangle.
TEST_F(Relayout, AudioModuleSpansFromTheMetersSubID) {
    tmodule& m = Add(0, 19, 2, 0);
    W_ControlWnd& w = Make();
    Aspect169(kLink, 0);
    for (const BYTE j : {BYTE{0}, BYTE{255}}) {
        m.B_TEQInNSid[1] = j;
        m.B_CanvasRect[0] = RECT{50, 60, 700, 500};
        RelayoutControlWindow(&w, kLink, 0, 255, 0, 1, 1);
        guikit::ProcessEvents(5);
        const RECT own = m.B_CanvasRect[1], r = Rect(&w);
        const RECT meters = j == 0 ? m.B_CanvasRect[0] : own;
        SCOPED_TRACE(int(j));
        EXPECT_EQ(r.left, meters.left);
        EXPECT_EQ(r.top, own.top);
        EXPECT_EQ(r.right - r.left, own.right - meters.left);
        EXPECT_EQ(r.bottom - r.top, own.bottom - meters.top);
    }
}

// A full-screen group: the first member showing full screen is selected in the panel, and the clocks of
// the family-15 members before the current module in the cascade series are hidden. The series is read
// for at most as many entries as the group has members, and a module ID of 15 is skipped.
TEST_F(Relayout, FullScreenGroupSelectsAndHidesEarlierClocks) {
    Module(0, kModeFullHD);
    Add(4, 0x8F, 1, 1);
    Add(5, 0x8F, 1, 1);
    Add(6, 0x8F, 1, 1);
    for (int id : {4, 5, 6, 0})
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
    W_ControlWnd& w = Make();
    G_GroupFullScreen[0] = 1;
    G_Module[kLink][5].B_FullScreen[0] = 1;
    G_Module[kLink][6].B_FullScreen[0] = 1;
    const char series[] = {0x0F, 0x04, 0x06, 0x01, 0x05, 0x00};
    std::memcpy(G_GroupName[0], series, sizeof series);
    G_GroupNameLen[0] = 0xFF; // more entries than members: four are read
    for (int id : {4, 5, 6}) {
        G_Module[kLink][id].B_Clock[0].ClockFlags = 1; // not kept in group full screen
        ASSERT_NE(G_pClockWnd[kLink][id][0], nullptr);
        G_pClockWnd[kLink][id][0]->ShowWindow(SW_SHOW);
    }
    G_V = {kLink, 0, 0};
    Run(w);
    EXPECT_EQ(G_V.G_nID, 5);
    EXPECT_FALSE(G_pClockWnd[kLink][4][0]->IsWindowVisible());
    EXPECT_FALSE(G_pClockWnd[kLink][6][0]->IsWindowVisible());
    EXPECT_TRUE(G_pClockWnd[kLink][5][0]->IsWindowVisible()); // beyond the member count
    G_GroupFullScreen[0] = 0;
}

// Against an emulated board: a box taller and wider than its limits is cut to both and sent again; a
// box inside them sends nothing.
TEST_F(RelayoutWire, ABoxPastItsLimitsIsCutAndSent) {
    tmodule& m = Module(0, kModeFullHD);
    G_ZOLNet[kLink].m_Style[0] = 13;
    W_ControlWnd& w = Make();
    Run(w);
    guikit::ProcessEvents(20);
    emu.ClearRecords();
    Run(w); // the fixture's boxes are inside their limits
    guikit::ProcessEvents(50);
    EXPECT_TRUE(emu.Frames().empty());

    timage& im = m.B_Image[0][1];
    im.I_CropGoalLeftRate = 0.02;
    im.I_CropGoalTopRate = 0.02;
    im.I_CropGoalRightRate = 0.98;
    im.I_CropGoalBottomRate = 0.98;
    const tinputsize lim = im.I_InputSize;
    const RECT client = Client(&w);
    ASSERT_LT(lim.I_WD2, client.right * 96 / 100);
    ASSERT_LT(lim.I_HD2, client.bottom * 96 / 100);
    Run(w);
    ASSERT_TRUE(emu.WaitFrames(1, 3000));
    RECT r;
    G_pImageWnd[kLink][0][0][1]->GetWindowRect(&r);
    w.ScreenToClient(&r);
    EXPECT_NEAR(r.right - r.left, lim.I_WD2, 1); // the rates round to the canvas again
    EXPECT_NEAR(r.bottom - r.top, lim.I_HD2, 1);
    // The frames were the placement of image 1 only: a second run sends nothing more.
    guikit::ProcessEvents(20);
    emu.ClearRecords();
    Run(w);
    guikit::ProcessEvents(50);
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace
} // namespace relayout_test::relayout_control_window_tests
