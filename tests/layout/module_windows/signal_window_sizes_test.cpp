// Default window sizes, signal flags and the largest image sizes by the signal of each input, for a
// group and for one module, with the signal query answered by an emulated board.
#include <string>

#include "../../optionpanel/trace_lines.h"
#include "module_windows_fixture.h"

namespace module_windows_test::signal_window_sizes_tests {
namespace {

// A signal size v on a canvas side of `side` pixels over an output side of `output` pixels: v x side /
// (output / 2) rounded.
int OnCanvas(double v, int side, int output) {
    return static_cast<int>(v * side * (1.0 / (output / 2)) + 0.5);
}

struct SizeCase {
    const char* name;
    int W, H;
    uint8_t code;
    int noSignalRefer;
    int width, height; // default window size
    BYTE flag;         // signal flag
    double Ws, Hs;     // signal size behind I_WD2 and I_HD2
};

class SignalSizes : public ModuleWindows, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(SignalSizes, GroupMemberTakesTheDefaultSizeAndLimitsOfItsSignal) {
    const SizeCase& c = GetParam();
    G_NoSignalSizeReferto = c.noSignalRefer;
    tmodule& m = Signalled(0, 13, 0, {c.code, c.code, c.code, c.code}, c.W, c.H);
    Member(0, 0);
    W_ControlWnd& w = Window();
    w.RefreshCanvasAndInputStatus(0);
    const RECT R = Snapped(0);
    const int cw = R.Width() - m.B_CanvasOddWidth[0], ch = R.Height() - m.B_CanvasOddHeight[0];
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DefaultSize(0, i).cx, c.width) << i;
        EXPECT_EQ(DefaultSize(0, i).cy, c.height) << i;
        EXPECT_EQ(m.B_GeometryFlags[i], c.flag) << i;
        EXPECT_EQ(m.B_Image[0][i].I_InputSize.I_WD2, OnCanvas(c.Ws, cw, c.W)) << i;
        EXPECT_EQ(m.B_Image[0][i].I_InputSize.I_HD2, OnCanvas(c.Hs, ch, c.H)) << i;
    }
    // One query for the member, as its twin asks it.
    ExpectSameFrames([](CZOL_Net& t) {
        unsigned char codes[4] = {};
        t.RUV_Check_SignalType(0, codes, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, SignalSizes,
    ::testing::Values(SizeCase{"Hd1080Pal", 1920, 1080, 2, 1, 816, 560, 1, 408, 280},
                      SizeCase{"Hd1080Ntsc", 1920, 1080, 1, 1, 816, 465, 0, 408, 232.5},
                      SizeCase{"Sxga1024Ntsc", 1280, 1024, 64, 1, 640, 465, 0, 408, 232.5},
                      SizeCase{"Sxga1024Pal", 1280, 1024, 128, 1, 640, 512, 1, 408, 280},
                      SizeCase{"NoSignalAsNtsc", 1920, 1080, 0, 0, 816, 465, 0, 408, 232.5},
                      SizeCase{"NoSignalAsPal", 1680, 1050, 0, 1, 816, 525, 1, 408, 280},
                      // Neither class: half the output, the signal flag left as it was.
                      SizeCase{"UnknownCode", 1920, 1080, 3, 1, 960, 540, 0, 408, 232.5}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ModuleWindows, UnknownCodeIsNamedByTheLastEntryInTheGroupAndNullForOneModule) {
    optionpanel_test::Traces traces;
    Signalled(0, 13, 0, {3, 2, 64, 8});
    Member(0, 0);
    W_ControlWnd& w = Window();
    w.RefreshCanvasAndInputStatus(0);
    w.RefreshInputStatusForImageAdjust(0);
    guikit::ProcessEvents();
    EXPECT_EQ(traces.Count("Input source : 1035i_60Hz  SD_SDI_PAL  Composite_NTSC  1080i_50Hz"), 1);
    EXPECT_EQ(traces.Count("Input source : Null  SD_SDI_PAL  Composite_NTSC  1080i_50Hz"), 1);
}

TEST_F(ModuleWindows, OneModuleMarksNoSignalAndSdiInputs) {
    tmodule& m = Signalled(0, 18, 0x05, {0, 1, 2, 8});
    W_ControlWnd& w = Window();
    w.RefreshInputStatusForImageAdjust(0);
    // Sub-type bit 7 clear: every code sized PAL-like; no signal flag 2; SDI bit 6 on codes 1 and 2.
    EXPECT_EQ(m.B_GeometryFlags[0], 2);
    EXPECT_EQ(m.B_GeometryFlags[1], 0x41);
    EXPECT_EQ(m.B_GeometryFlags[2], 0x41);
    EXPECT_EQ(m.B_GeometryFlags[3], 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(DefaultSize(0, i).cy, 560) << i;
}

TEST_F(ModuleWindows, InSimulationEveryInputReadsNoSignalAndNothingIsAsked) {
    optionpanel_test::Traces traces;
    G_SimulationMode = 1;
    G_NoSignalSizeReferto = 0;
    tmodule& m = Signalled(0, 15, 0, {2, 2, 2, 2});
    Member(0, 0);
    W_ControlWnd& w = Window();
    w.RefreshCanvasAndInputStatus(0);
    guikit::ProcessEvents();
    G_SimulationMode = 0;
    EXPECT_EQ(traces.Count("Input source : No_Signal  No_Signal  No_Signal  No_Signal"), 1);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DefaultSize(0, i).cy, 465) << i;
        EXPECT_EQ(m.B_GeometryFlags[i], 0) << i;
    }
    EXPECT_TRUE(emu.Frames().empty());
}

TEST_F(ModuleWindows, OstrellHighDefinitionSubTypesGetTheirOwnSize) {
    tmodule& hd = Signalled(0, 18, 0xC0, {4, 0, 1, 2});
    hd.B_ImageCount[0] = 5;
    tmodule& h64 = Signalled(1, 18, 64, {4, 4, 4, 4});
    Member(0, 0);
    Member(0, 1);
    W_ControlWnd& w = Window();
    w.RefreshCanvasAndInputStatus(0);
    const RECT R = Snapped(0);
    const int cw = R.Width() - hd.B_CanvasOddWidth[0], ch = R.Height() - hd.B_CanvasOddHeight[0];
    // Low bits 64 with bit 7: high definition and no signal give 960 x 540 and bit 7; SD stays PAL-like.
    EXPECT_EQ(DefaultSize(0, 0).cx, 960);
    EXPECT_EQ(DefaultSize(0, 0).cy, 540);
    EXPECT_EQ(hd.B_GeometryFlags[0], 0x80);
    EXPECT_EQ(hd.B_GeometryFlags[1], 0x81);
    EXPECT_EQ(DefaultSize(0, 2).cy, 465);
    EXPECT_EQ(hd.B_Image[0][0].I_InputSize.I_WD2, OnCanvas(480, cw, 1920));
    EXPECT_EQ(hd.B_Image[0][0].I_InputSize.I_HD2, OnCanvas(270, ch, 1080));
    // The fifth window of a sub-type with bit 7 takes the whole output.
    EXPECT_EQ(DefaultSize(0, 4).cx, 1920);
    EXPECT_EQ(DefaultSize(0, 4).cy, 1080);
    // Sub-type 64 exactly: 960 x 600, signal 480 x 300.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DefaultSize(1, i).cx, 960) << i;
        EXPECT_EQ(DefaultSize(1, i).cy, 600) << i;
        EXPECT_EQ(h64.B_GeometryFlags[i], 0x81) << i;
        EXPECT_EQ(h64.B_Image[0][i].I_InputSize.I_HD2, OnCanvas(300, ch, 1080)) << i;
    }
}

TEST_F(ModuleWindows, GroupEndsFamily17AndFamily15InModeOneAtTheirFixedSizes) {
    Signalled(0, 17, 0, {1, 1, 1, 1});
    tmodule& f15 = Signalled(1, 15, 0, {1, 1, 1, 1}, 1024, 768);
    f15.BoardVariant = 1;
    Member(0, 0);
    Member(0, 1);
    W_ControlWnd& w = Window();
    w.RefreshCanvasAndInputStatus(0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(DefaultSize(0, i).cx, 1280) << i;
        EXPECT_EQ(DefaultSize(0, i).cy, 900) << i;
        EXPECT_EQ(DefaultSize(1, i).cx, 1024) << i;
        EXPECT_EQ(DefaultSize(1, i).cy, 768) << i;
    }
    // One module alone keeps what it had.
    Wnd(0, 0).m_DefaultWidth = 5;
    w.RefreshInputStatusForImageAdjust(0);
    EXPECT_EQ(DefaultSize(0, 0).cx, 5);
}

} // namespace
} // namespace module_windows_test::signal_window_sizes_tests
