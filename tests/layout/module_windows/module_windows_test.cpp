// One module's default 2 x 2, the centred 2 x 2 in its size modes, the crop source rates and the
// re-placement after a resolution change, on a real control window against an emulated board.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "layout/crop_source_rates.h"
#include "layout/module_windows.h"
#include "module_windows_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/module_panel_fields.h"
#include "moduledb/tables/name_tables.h"

namespace module_windows_test::module_windows_tests {
namespace {

// The four edges of a window as fractions of the output's width and height, so 0.5 is the centre
// line whatever the resolution. The order left, top, right, bottom matters, because the tests fill
// it by position.
struct Rates {
    double left, top, right, bottom;
};

// Copies the goal rates out by value, so a test can hold them across a call that may rewrite the
// image and compare afterwards.
Rates RatesOf(const timage& im) {
    return {im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate, im.I_CropGoalBottomRate};
}

// For rates computed straight from output pixels: 1e-9 is far below one pixel (1 / 1920 is about
// 0.0005), so a single pixel of rounding fails.
void ExpectRates(const timage& im, Rates r, const std::string& what) {
    EXPECT_NEAR(im.I_CropGoalLeftRate, r.left, 1e-9) << what;
    EXPECT_NEAR(im.I_CropGoalTopRate, r.top, 1e-9) << what;
    EXPECT_NEAR(im.I_CropGoalRightRate, r.right, 1e-9) << what;
    EXPECT_NEAR(im.I_CropGoalBottomRate, r.bottom, 1e-9) << what;
}

void ExpectNear(const timage& im, Rates r, const std::string& what) {
    EXPECT_NEAR(im.I_CropGoalLeftRate, r.left, 0.01) << what;
    EXPECT_NEAR(im.I_CropGoalTopRate, r.top, 0.01) << what;
    EXPECT_NEAR(im.I_CropGoalRightRate, r.right, 0.01) << what;
    EXPECT_NEAR(im.I_CropGoalBottomRate, r.bottom, 0.01) << what;
}

class Layouts : public ModuleWindows {
  protected:
    // A module with sub-type 0 whose board answers the signal query with code 1 for four images.
    // Tests change the returned table entry before they call the layout under test.
    tmodule& Plain(int id, int type, int W, int H) {
        tmodule& m = Signalled(id, type, 0, {1, 1, 1, 1}, W, H);
        m.B_GroupIndex[0] = 255;
        return m;
    }
};

TEST_F(Layouts, DefaultLayoutCountsOpenImagesAndTweaksOddImageNumbers) {
    tmodule& m = Plain(0, 13, 1680, 1050);
    // Closing image 1 makes image number and position differ: images 0, 2 and 3 are the first,
    // second and third open ones. Image 2 also has its flags cleared, yet still takes a quarter.
    m.B_Image[0][1].I_IsOpen = 0;
    m.B_Image[0][2].I_Flags = 0;
    W_ControlWnd& w = Window();
    for (timage& im : m.B_Image[0])
        im.I_InputSize = {5000, 5000, 10, 10, 1}; // limits that keep the quarters
    w.ShowModuleWindows(0);
    // Sending aligns each window to the hardware grid: within 16 output pixels of the quarter.
    ExpectNear(m.B_Image[0][0], {0, 0, 0.5, 0.5}, "image 0 upper left");
    ExpectNear(m.B_Image[0][2], {0.5, 0, 1, 0.5}, "image 2 upper right");
    // Image 3 is the third open image (lower left); its odd number gives the 1680 tweak, past the
    // right edge of image 0 above it.
    ExpectNear(m.B_Image[0][3], {0, 0.5, 0.5015, 1}, "image 3 lower left");
    // The tolerance of ExpectNear cannot tell 0.5015 from 0.5, so the tweak needs this direct
    // comparison. The expected step is 0.0015, about 2.5 pixels of 1680, and the margin of 0.0005
    // is under one pixel.
    EXPECT_GT(m.B_Image[0][3].I_CropGoalRightRate, m.B_Image[0][0].I_CropGoalRightRate + 0.0005);
    // The closed image is parked at (0, 0, 2 / W, 1 / H); the last one sent is image 3.
    ExpectRates(m.B_Image[0][1], {0, 0, 2.0 / 1680, 1.0 / 1050}, "image 1 closed");
    EXPECT_EQ(G_ModulePanelFields[kLink][0].I_LastPlacedImage, 3);
    // Each open image reached the module, in order, as its window geometry.
    for (int i : {0, 2, 3}) {
        EXPECT_TRUE(Wnd(0, i).IsWindowVisible()) << i;
        RECT r{};
        Wnd(0, i).GetWindowRect(&r);
        EXPECT_GT(r.right - r.left, 0) << i;
    }
    EXPECT_FALSE(emu.Frames().empty());
    EXPECT_TRUE(PanelRefreshed());
    guikit::SaveScreenshot(&w, "module_windows_default_2x2");
}

TEST_F(Layouts, DefaultLayoutOfFamily8ClosesTheOddImagesAndSendsThePairTops) {
    tmodule& m = Plain(0, 8, 1024, 768);
    m.B_SlaveSeries[0] = 0;
    // The series entries name images 0 and 2, the same two, in the same order, that the test
    // expects to be raised at the end.
    m.B_WndSeries_Slave1[1] = 0;
    m.B_WndSeries_Slave2[1] = 2;
    W_ControlWnd& w = Window();
    w.ShowModuleWindows(0);
    EXPECT_EQ(m.B_Image[0][0].I_IsOpen, 1);
    EXPECT_EQ(m.B_Image[0][1].I_IsOpen, 0);
    EXPECT_EQ(m.B_Image[0][2].I_IsOpen, 1);
    EXPECT_EQ(m.B_Image[0][3].I_IsOpen, 0);
    // The pair tops are raised on the module in series order, the last frames of the command.
    const int code = G_OutputModeCode[m.B_OutputMode[0]];
    // The expected bytes are not written out by hand: the twin link sends the same two commands to
    // its own emulated board, and the raw frames of both boards are compared.
    twin.ZOL_BringToTop(0, code, 0, 0);
    twin.ZOL_BringToTop(0, code, 2, 0);
    const auto got = Raw(emu), tops = Raw(twinEmu);
    // Must stop the test when it fails: with fewer frames than expected, the subtraction from
    // got.end() below would step before the start of the vector.
    ASSERT_GE(got.size(), tops.size());
    EXPECT_EQ(
        std::vector<std::vector<uint8_t>>(got.end() - static_cast<std::ptrdiff_t>(tops.size()), got.end()),
        tops);
}

// The counter is passed by pointer and not reset between modules. Module 0 has two open images and
// takes counts 0 and 1; module 1 has four and takes 2 to 5. The quadrant is the count modulo 4, so
// count 4, image 2 of module 1, is back at the upper left.
TEST_F(Layouts, QuadAroundCentreContinuesTheCounterAcrossModules) {
    tmodule& a = Plain(0, 13, 1920, 1080);
    tmodule& b = Plain(1, 13, 1920, 1080);
    a.B_Image[0][2].I_IsOpen = a.B_Image[0][3].I_IsOpen = 0;
    W_ControlWnd& w = Window();
    int counter = 0;
    w.PlaceQuadAroundCentre(0, 0, 0, &counter);
    w.PlaceQuadAroundCentre(1, 0, 0, &counter);
    EXPECT_EQ(counter, 6);
    // Native 816 x 465 against the centre h = 960 / 1920.
    const double U = 816.0 / 1920, c = 465.0 / 1080;
    // With U = 0.425 and c = 0.4306 the upper left window runs from (0.075, 0.0694) to the centre.
    // Each window has one corner on the centre and grows away from it.
    ExpectRates(a.B_Image[0][0], {0.5 - U, 0.5 - c, 0.5, 0.5}, "a0 upper left");
    ExpectRates(a.B_Image[0][1], {0.5, 0.5 - c, 0.5 + U, 0.5}, "a1 upper right");
    ExpectRates(b.B_Image[0][0], {0.5 - U, 0.5, 0.5, 0.5 + c}, "b0 lower left");
    ExpectRates(b.B_Image[0][1], {0.5, 0.5, 0.5 + U, 0.5 + c}, "b1 lower right");
    ExpectRates(b.B_Image[0][2], {0.5 - U, 0.5 - c, 0.5, 0.5}, "b2 upper left again");
}

// One size mode with the window it should give on a 1920 x 1080 output. labelSize is a size
// number, not a height: 2 goes with 55 output pixels and 4 with 86.
struct QuadCase {
    const char* name;
    int sizeMode;
    int labelSize; // -1: label off
    int U, c, P;   // window width, height and label height in output pixels
};

class QuadSizes : public Layouts, public ::testing::WithParamInterface<QuadCase> {};

TEST_P(QuadSizes, UpperLeftWindowOfTheSizeMode) {
    const QuadCase& q = GetParam();
    tmodule& m = Plain(0, 13, 1920, 1080);
    m.B_Image[0][0].I_Flags = q.labelSize >= 0 ? 1 : 0;
    m.B_Image[0][0].I_LabelSize = q.labelSize >= 0 ? q.labelSize : 0;
    W_ControlWnd& w = Window();
    int counter = 0;
    w.PlaceQuadAroundCentre(0, 0, q.sizeMode, &counter);
    // The label height is added above the window, so it only moves the top edge. NativeWithLabel:
    // 55 + 465 = 520, top 0.5 - 520 / 1080 = 0.0185. HugeLabel: 86 + 454 = 540, top exactly 0, the
    // edge of the output.
    ExpectRates(m.B_Image[0][0], {0.5 - q.U / 1920.0, 0.5 - (q.P + q.c) / 1080.0, 0.5, 0.5}, q.name);
    // Placing draws nothing and sends nothing.
    EXPECT_TRUE(emu.Frames().empty());
    // Placing has only stored rates, so the windows must be given their geometry before the
    // screenshot can show them. It comes after the check for no frames, which is about placing
    // alone.
    for (int i = 0; i < 4; ++i)
        Wnd(0, i).ApplyGeometry(kLink, 0, i, 0, 0, 0);
    guikit::SaveScreenshot(&w, std::string("module_windows_quad_") + q.name);
}

// Both fixed ratios fit inside the native 816 x 465: 4:3 gives 608 x 456, and 16:9 keeps the
// width, 816 x 9 / 16 = 459.
INSTANTIATE_TEST_SUITE_P(Modes, QuadSizes,
                         ::testing::Values(QuadCase{"Native", 0, -1, 816, 465, 0},
                                           QuadCase{"FourByThree", 1, -1, 608, 456, 0},
                                           QuadCase{"SixteenByNine", 2, -1, 816, 459, 0},
                                           // A label of 55 fits above 465 in half the output; one of 86
                                           // shrinks the window to 540 - 86.
                                           QuadCase{"NativeWithLabel", 0, 2, 816, 465, 55},
                                           QuadCase{"HugeLabel", 0, 4, 816, 454, 86}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Layouts, QuadAroundCentreSkipsAudioModulesAndEmptyOutputs) {
    tmodule& teq = Plain(0, 19, 1920, 1080);
    tmodule& none = Plain(1, 13, 0, 0);
    W_ControlWnd& w = Window();
    // Taken after the window exists, so anything its creation does to the rates is not blamed on
    // the placement.
    const Rates before = RatesOf(teq.B_Image[0][0]), noneBefore = RatesOf(none.B_Image[0][0]);
    int counter = 0;
    w.PlaceQuadAroundCentre(0, 0, 0, &counter);
    w.PlaceQuadAroundCentre(1, 0, 2, &counter);
    // A skipped module must leave the counter alone too, or the next module would start in the
    // wrong quadrant.
    EXPECT_EQ(counter, 0);
    ExpectRates(teq.B_Image[0][0], before, "type 19");
    ExpectRates(none.B_Image[0][0], noneBefore, "0 x 0");
}

TEST(WindowCropSourceRates, SlotOfAnOutputTakesTheFractions) {
    // This test runs without the fixture, so it has to clear the shared module table itself.
    ClearModuleTable();
    // The slot number is 8 x output + image, so 8 + 3 is image 3 of output 1. The rates are 360 /
    // 720 and 288 / 576, both 0.5.
    SetCropSourceRates(kLink, 2, 8 + 3, 0, 0, 360, 288, 720, 576);
    const timage& im = G_Module[kLink][2].B_Image[1][3];
    EXPECT_DOUBLE_EQ(im.I_CropSourceLeftRate, 0);
    EXPECT_DOUBLE_EQ(im.I_CropSourceTopRate, 0);
    EXPECT_DOUBLE_EQ(im.I_CropSourceRightRate, 0.5);
    EXPECT_DOUBLE_EQ(im.I_CropSourceBottomRate, 0.5);
    // No size, or a slot outside the outputs: nothing stored.
    SetCropSourceRates(kLink, 2, 8 + 3, 0, 0, 1, 1, 0, 576);
    SetCropSourceRates(kLink, 2, 32, 0, 0, 1, 1, 720, 576);
    EXPECT_DOUBLE_EQ(im.I_CropSourceRightRate, 0.5);
    RECT a{1, 2, 3, 4}, b{};
    EXPECT_EQ(RectAssign(&b, &a), &b);
    EXPECT_EQ(b.right, 3);
}

// Index of the first mode of that size, or -1 when the table has none. Callers assert on the
// result before using it as an index.
int ModeIndexOf(int W, int H) {
    for (int k = 0; k < kOutputModeCount; ++k)
        if (G_OutputModeSize[k].width == W && G_OutputModeSize[k].height == H) return k;
    return -1;
}

class ResolutionChange : public Layouts, public ::testing::WithParamInterface<int> {};

TEST_P(ResolutionChange, WindowsFollowTheNewOutputWithoutAFrame) {
    const int type = GetParam();
    tmodule& m = Plain(0, type, 1920, 1080);
    m.BoardVariant = 1; // no signal query
    // Gives each window its own left edge, 0, 0.25, 0.5 and 0.75, so a window placed from another
    // image's rates would show. The last one ends at 0.85, still inside the output.
    for (int i = 0; i < 4; ++i) {
        timage& im = m.B_Image[0][i];
        im.I_CropGoalLeftRate = 0.25 * i;
        im.I_CropGoalRightRate = 0.25 * i + 0.1;
        im.I_CropGoalTopRate = 0.1;
        im.I_CropGoalBottomRate = 0.3;
    }
    W_ControlWnd& w = Window();
    const int mode = ModeIndexOf(1280, 1024);
    ASSERT_GE(mode, 0);
    // Only the mode index changes here; B_OutputSize still holds 1920 x 1080 until the call below
    // brings it up to date.
    m.B_OutputMode[0] = mode;
    w.m_KeepModuleResolution = 1; // the re-layout sends nothing either
    ApplyOutputResolutionChange(kLink, 0, 0);
    w.m_KeepModuleResolution = 0;
    guikit::ProcessEvents();
    EXPECT_EQ(m.B_OutputSize[0].width, 1280);
    RECT client{};
    w.GetClientRect(&client);
    for (int i = 0; i < 4; ++i) {
        RECT r{};
        Wnd(0, i).GetWindowRect(&r);
        w.ScreenToClient(&r);
        // The window rectangle is in screen coordinates, hence the conversion above. The rate is
        // read after the change and scaled by the client width, with 3 pixels allowed for
        // rounding.
        EXPECT_NEAR(r.left, m.B_Image[0][i].I_CropGoalLeftRate * client.right, 3) << i;
        EXPECT_EQ(Wnd(0, i).m_CanvasOnly, 0) << i;
    }
    // Only the signal queries of the windows' size limits reach the board (the group-B query, or the
    // family-15 parameter read); nothing moves a window there.
    std::vector<std::vector<uint8_t>> positions;
    for (const auto& f : emu.Frames()) {
        // The length is tested first because a frame may be too short to have a second byte.
        const bool parameterRead = f.data.size() > 1 && f.data[0] == 0x83 && f.data[1] == 'R';
        if (f.group != 0x0B && !parameterRead) positions.push_back(f.raw);
    }
    EXPECT_TRUE(positions.empty()) << positions.size() << " frames";
}

INSTANTIATE_TEST_SUITE_P(Families, ResolutionChange, ::testing::Values(15, 16, 18, 20),
                         [](const auto& p) { return "Type" + std::to_string(p.param); });

// A meter window that keeps the sizes it was rescaled from.
class RescaleRecorder : public CountingMeter {
  public:
    // Records the call instead of rescaling. Size and send flag go into one row, so a test can
    // look for a whole call such as {1280, 1024, 0}.
    int RescaleMeterInfo(int w, int h, BOOL send) override {
        rescales.push_back({w, h, send});
        return 1;
    }
    std::vector<std::vector<int>> rescales;
};

struct MeterCase {
    const char* name;
    DWORD bios;
    BYTE metersOn; // B_TEQInNSid of output 0
    bool rescaled;
};

class AudioResolutionChange : public Layouts, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(AudioResolutionChange, MetersTakeTheModeCodeAndAreRescaledFromThePreviousMode) {
    const MeterCase& c = GetParam();
    W_ControlWnd& w = Window();
    tmodule& m = Plain(0, 19, 1920, 1080);
    G_ZOLNet[kLink].m_BIOSver[0] = c.bios;
    m.B_TEQInNSid[0] = c.metersOn;
    const int now = ModeIndexOf(1920, 1080), before = ModeIndexOf(1280, 1024);
    ASSERT_GE(now, 0);
    ASSERT_GE(before, 0);
    m.B_OutputMode[0] = now;
    // The module already has the new mode while the window still remembers the old one. The size
    // to rescale from, 1280 x 1024, can therefore only come from the window's index.
    w.m_nOutputModeIndex = before;
    std::vector<RescaleRecorder*> meters;
    for (int k = 0; k < 2; ++k) {
        auto meter = std::make_unique<RescaleRecorder>();
        meter->m_PresetHeader[10] = 2; // two windows
        // The raw pointer is kept because ownership moves to the global table on the next line. It
        // is valid until the slots are reset at the end of the test.
        meters.push_back(meter.get());
        G_pTEQMeterWnd[kLink][0][0][k] = std::move(meter);
    }
    ApplyOutputResolutionChange(kLink, 0, 0);
    for (RescaleRecorder* r : meters) {
        const std::vector<int> fromBefore{1280, 1024, 0};
        // Looks for the expected call anywhere in the record, so further rescales of the same
        // meter do not fail the test.
        const bool seen = std::find(r->rescales.begin(), r->rescales.end(), fromBefore) != r->rescales.end();
        EXPECT_EQ(seen, c.rescaled);
        EXPECT_EQ(r->m_PresetHeader[6], c.rescaled ? static_cast<BYTE>(G_OutputModeCode[now]) : BYTE{0});
    }
    for (auto& slot : G_pTEQMeterWnd[kLink][0][0])
        slot.reset();
}

// The first two dates sit on either side of the firmware limit. From 0x20080102 on the meters are
// rescaled even with 255; at 0x20080101 only when the byte is 0, the output's own number, and not
// with 1 or 255.
INSTANTIATE_TEST_SUITE_P(Firmware, AudioResolutionChange,
                         ::testing::Values(MeterCase{"Newer", 0x20080102, 255, true},
                                           MeterCase{"OlderOwnMeters", 0x20080101, 0, true},
                                           MeterCase{"OlderMetersElsewhere", 0x20080101, 1, false},
                                           MeterCase{"OlderNoMeters", 0x20080101, 255, false}),
                         [](const ::testing::TestParamInfo<MeterCase>& p) {
                             return std::string(p.param.name);
                         });

} // namespace
} // namespace module_windows_test::module_windows_tests
