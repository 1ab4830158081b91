// The geometry hub on the wire of an emulated board: every frame is compared with the frame the
// same library call makes on a twin link.
#include <functional>

#include "common/twin_link.h"
#include "controlwnd/module_layout_wnd.h"
#include "controlwnd/trace_capture.h"
#include "image_wnd_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_export_zol4.h"
#include "moduledb/preset/preset_zol4.h"
#include "moduledb/tables/name_tables.h"
#include "zolemu/emulator.h"

namespace imagewnd_test::image_geometry_wire_tests {
namespace {

constexpr int kWaitMs = 3000;

// Drives ApplyGeometry on one image window and checks both of its results: the frames on the
// emulated link, against the same library calls made on the twin, and the window rectangle on the
// canvas. Expected rectangles are computed after the pass, because the pass may change the goal
// rates.
class Hub : public ImageWndTest, public TwinLinks {
  protected:
    void SetUp() override {
        ImageWndTest::SetUp();
        ASSERT_TRUE(OpenTwinLinks(G_ZOLNet[kLink], kWaitMs));
    }
    void TearDown() override {
        CloseTwinLinks(G_ZOLNet[kLink]);
        ImageWndTest::TearDown();
    }
    // The id is free, so one test can hold several modules side by side. The twin's type and BIOS
    // are set for that id, and the records are cleared after Create so that only later frames
    // count.
    tmodule& Module(int id, int type, int images, int subType = 0, DWORD bios = 0x20120101) {
        tmodule& m = Add(id, type, images, subType, bios);
        twin.m_Style[id] = static_cast<BYTE>(type);
        twin.m_BIOSver[id] = twin.m_OSDBIOSver[id] = bios;
        Create(id);
        emu.ClearRecords();
        return m;
    }
    // For passes that send at least one frame: it waits for the twin's first frame and then for as
    // many on the real link. The records are kept, so a second use in one test needs a clear in
    // between.
    void ExpectSameFrames(const std::function<void(CZOL_Net&)>& expected) {
        expected(twin);
        twinEmu.WaitFrames(1, kWaitMs);
        emu.WaitFrames(twinEmu.Frames().size(), kWaitMs);
        EXPECT_EQ(Raw(emu), Raw(twinEmu));
    }
    // Takes the output size from the caller and reads the goal rates as they stand after the pass.
    static RECT Pixels(int id, const timage& im, int w, int h) {
        RECT r{};
        ModuleRateToRect(kLink, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, w, h, &r);
        return r;
    }
    W_ImageWnd* Wnd(int id, int image) { return G_pImageWnd[kLink][id][0][image]; }
};

TEST_F(Hub, VideoTypePlacementInOutputPixels) {
    tmodule& m = Module(0, 17, 4);
    m.B_OutputMode[0] = 3;
    m.B_VideoStandard[0] = 1;
    // Differs from the 0 that the other placement tests expect in this argument, which shows that
    // the image's own value is sent.
    m.B_Image[0][2].I_DisplayValue = 5;
    Wnd(0, 2)->ApplyGeometry(kLink, 0, 2, 0, 0, 0);
    const timage& im = m.B_Image[0][2];
    const RECT d = Pixels(0, im, 1920, 1080);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_Insidevari(0, 2, 2, 5);
        t.Tessel_Set_VideoPos(0, 2, 1, G_OutputModeCode[3], d.left, d.top, d.right, d.bottom, 0, 0, 0, 0, 0,
                              0, 0, 1920, 1080, 0, POINT{}, POINT{}, 0, nullptr);
    });
    const RECT r = Rect(Wnd(0, 2));
    // Window edges are the rate times the canvas size, rounded to the nearest pixel by adding 0.5
    // before the cut to int.
    EXPECT_EQ(r.left, int(im.I_CropGoalLeftRate * kCanvasW + 0.5));
    EXPECT_EQ(r.bottom, int(im.I_CropGoalBottomRate * kCanvasH + 0.5));
    // The pass leaves no drag handle selected; 255 is the value it ends on.
    EXPECT_EQ(Wnd(0, 2)->m_DragHandle, 255);
    // Brought up without a device command: the two-image rule keeps the list, the windows follow it.
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 2);
    EXPECT_EQ(CanvasOrder(0).front(), m.B_LayerOrder[0]);
}

TEST_F(Hub, Family13DeductsTheLabelHeight) {
    tmodule& m = Module(0, 13, 2);
    m.B_Image[0][1].I_Flags = 1;
    m.B_Image[0][1].I_LabelSize = 1;
    // The label is deducted with the HD flag set as well.
    m.B_HDBoard() = 1;
    Wnd(0, 1)->ApplyGeometry(kLink, 0, 1, 0, 0, 0);
    // The goal rectangle itself keeps its full height. The label comes off only in the frame,
    // where the bottom edge is d.bottom minus the font height of size 1.
    const RECT d = Pixels(0, m.B_Image[0][1], 1920, 1080);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_Insidevari(0, 1, 2, 0);
        t.Tessel_Set_VideoPos(0, 1, 0, G_OutputModeCode[0], d.left, d.top, d.right,
                              d.bottom - G_LabelFontHeight[1], 0, 0, 0, 0, 0, 0, 0, 1920, 1080, 0, POINT{},
                              POINT{}, 0, nullptr);
    });
}

class PosCrop : public Hub, public ::testing::WithParamInterface<DWORD> {};

// The BIOS decides the width in which the source crop is expressed. Two neighbouring values are
// used, so the test fails if the limit moves by one in either direction.
TEST_P(PosCrop, FourWindowFamilyCropSourceBy1366) {
    tmodule& m = Module(0, 8, 4, 0, GetParam());
    timage& im = m.B_Image[0][1];
    im.I_CropSourceLeftRate = 0.25;
    im.I_CropSourceRightRate = 0.75;
    // Comes back as the left edge of the last rectangle in the expected call.
    im.I_InputArea[0] = 3;
    Wnd(0, 1)->ApplyGeometry(kLink, 0, 1, 1, 0, 0);
    RECT x{};
    // Top and bottom rates were not set by the test, so the crop is expected over the full height,
    // 0 to 1.
    ModuleRateToRect1366(kLink, 0, 0.25, 0, 0.75, 1, 1920, 1080, &x);
    // A quarter of 1366 is 341.5, rounded to 342; a quarter of 1920 is 480. The older width
    // applies up to and including 0x20050907.
    EXPECT_EQ(x.left, GetParam() <= 0x20050907 ? 342 : 480);
    const RECT d = Pixels(0, im, 1920, 1080);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.PLOX_Set_PosCrop(0, 1, 0, POINT{1920, 1080}, x, d, RECT{}, RECT{3, 0, 0, 0}, 1);
    });
}

INSTANTIATE_TEST_SUITE_P(Bios, PosCrop, ::testing::Values(0x20050907, 0x20050908),
                         [](const auto& p) { return "Bios" + std::to_string(p.index); });

TEST_F(Hub, BrennicBlockOfImage0WhateverImageChanged) {
    G_ProductMode = 3;
    tmodule& m = Module(0, 17, 2, 'y');
    timage& first = m.B_Image[0][0];
    first.I_ROI.on = 1;
    first.I_CropGoalRightRate = 1.5; // bounded to 1 before it becomes a word
    // Image 1 is the one changed, yet the words checked below and the block sent belong to image
    // 0.
    Wnd(0, 1)->ApplyGeometry(kLink, 0, 1, 0, 0, 0);
    EXPECT_EQ(first.I_ROI.Word(4), WORD(first.I_CropGoalLeftRate * 10000));
    // Rates are stored in ten-thousandths: the bounded 1 gives 10000, where 1.5 would have given
    // 15000.
    EXPECT_EQ(first.I_ROI.Word(6), 10000);
    BYTE block[19];
    // Copied after the pass, because the pass writes the words that the frame must carry.
    std::memcpy(block, &first.I_ROI, 19);
    ExpectSameFrames([&](CZOL_Net& t) { t.RUV_ANY(0, 38, block, 0); });
}

// Each row names one condition under which a pass sends no frame. The setUp function runs after
// the module and its window exist, so it alters only what ApplyGeometry reads.
TEST_F(Hub, NothingSent) {
    struct Case {
        const char* name;
        std::function<void(tmodule&, W_ImageWnd&)> setUp;
        int type, subType;
        DWORD bios;
    };
    // The numeric rows sit right at their limits: sub-type 0x20 has bit 5 set but neither bit 6
    // nor 7, and 0x20071126 is one below the first BIOS that places type 20.
    const Case cases[] = {
        {"closed", [](tmodule& m, W_ImageWnd&) { m.B_Image[0][0].I_IsOpen = 0; }, 17, 0, 0x20120101},
        {"canvas only", [](tmodule&, W_ImageWnd& w) { w.m_CanvasOnly = 1; }, 17, 0, 0x20120101},
        {"family 14", [](tmodule&, W_ImageWnd&) {}, 14, 0, 0x20120101},
        {"type 18 without bits 6-7", [](tmodule&, W_ImageWnd&) {}, 18, 0x20, 0x20120101},
        {"type 20 before 0x20071127", [](tmodule&, W_ImageWnd&) {}, 20, 2, 0x20071126},
        {"keying off", [](tmodule&, W_ImageWnd&) { G_ProductMode = 3; }, 17, 'z', 0x20120101},
        {"output width 0", [](tmodule& m, W_ImageWnd&) { m.B_OutputSize[0].width = 0; }, 17, 0, 0x20120101},
        {"empty canvas", [](tmodule& m, W_ImageWnd&) { m.B_CanvasRect[0] = RECT{}; }, 17, 0, 0x20120101},
    };
    int id = 0;
    for (const Case& c : cases) {
        // Reset for every row, since the "keying off" row sets mode 3 and the rows after it would
        // inherit it.
        G_ProductMode = 0;
        tmodule& m = Module(id, c.type, 1, c.subType, c.bios);
        W_ImageWnd& w = *Wnd(id, 0);
        c.setUp(m, w);
        // Read after setUp and before the pass, as the reference for the check below.
        const double right = m.B_Image[0][0].I_CropGoalRightRate;
        w.ApplyGeometry(kLink, id, 0, 0, 0, 0);
        EXPECT_TRUE(emu.Frames().empty()) << c.name;
        // The four rows named here are checked for silence only. In the others the pass must also
        // leave the goal rate exactly as it was, so plain equality is used.
        if (std::string(c.name) != "canvas only" && std::string(c.name) != "keying off" &&
            std::string(c.name) != "family 14" && std::string(c.name) != "type 18 without bits 6-7") {
            EXPECT_EQ(m.B_Image[0][0].I_CropGoalRightRate, right) << c.name;
        }
        // A new module for the next row, so no state carries over from the one before.
        ++id;
    }
}

// The other side of the BIOS limit in the table above: from this value on, type 20 sends the same
// pair of calls as type 17.
TEST_F(Hub, Type20PlacedFrom0x20071127) {
    tmodule& m = Module(0, 20, 1, 2, 0x20071127);
    Wnd(0, 0)->ApplyGeometry(kLink, 0, 0, 0, 0, 0);
    const RECT d = Pixels(0, m.B_Image[0][0], 1920, 1080);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_Insidevari(0, 0, 2, 0);
        t.Tessel_Set_VideoPos(0, 0, 0, G_OutputModeCode[0], d.left, d.top, d.right, d.bottom, 0, 0, 0, 0, 0,
                              0, 0, 1920, 1080, 0, POINT{}, POINT{}, 0, nullptr);
    });
}

TEST_F(Hub, ClampsToTheSizeLimitsAndTraces) {
    // Has to exist before the pass in order to catch its trace text.
    TraceCapture trace;
    tmodule& m = Module(0, 17, 1);
    timage& im = m.B_Image[0][0];
    // A box of only 5% of the canvas height near the lower edge, so growing it downwards would
    // leave the canvas.
    im.I_CropGoalTopRate = 0.9;
    im.I_CropGoalBottomRate = 0.95;
    // The order is largest width, largest height, smallest width, smallest height, as the trace
    // text at the end shows: 300, 400, 100, 100.
    im.I_InputSize = {300, 400, 100, 100, 1.0};
    Wnd(0, 0)->ApplyGeometry(kLink, 0, 0, 0, 0, 0);
    const RECT r = Rect(Wnd(0, 0));
    EXPECT_EQ(r.bottom, kCanvasH); // grown to the minimum height and moved up to the canvas edge
    EXPECT_EQ(r.bottom - r.top, 100);
    EXPECT_TRUE(trace.Has("Size limite I_WD2 300 I_MinWD 100 I_HD2 400 I_MinHD 100 "));
}

TEST_F(Hub, MinimumWidthWinsOverTheMaximum) {
    G_ProductMode = 3; // no hardware grid: the clamped width stays as it is
    tmodule& m = Module(0, 17, 1);
    // The limits contradict each other, with a largest width of 100 and a smallest of 200. The
    // result of 200 shows which one prevails.
    m.B_Image[0][0].I_InputSize = {100, 400, 200, 0, 1.0};
    Wnd(0, 0)->ApplyGeometry(kLink, 0, 0, 0, 0, 0);
    const RECT r = Rect(Wnd(0, 0));
    EXPECT_EQ(r.right - r.left, 200);
}

TEST_F(Hub, DeriveWidthMakesASquareOfTheHeight) {
    tmodule& m = Module(0, 17, 1);
    m.B_CanvasRect[0] = RECT{0, 0, 1920, 1080}; // canvas pixels are output pixels: no rounding
    timage& im = m.B_Image[0][0];
    // The box starts 0.5 x 1920 = 960 output pixels wide and must shrink to 432 to become square.
    im.I_CropGoalLeftRate = 0.1;
    im.I_CropGoalRightRate = 0.6;
    im.I_CropGoalTopRate = 0.1;
    im.I_CropGoalBottomRate = 0.5; // 432 output lines: a side of 432
    // Copied first, because the pass may write to the same fields.
    const double top = im.I_CropGoalTopRate, bottom = im.I_CropGoalBottomRate;
    Wnd(0, 0)->m_DeriveWidth = 1;
    Wnd(0, 0)->ApplyGeometry(kLink, 0, 0, 0, 0, 0);
    // The request holds for one pass; ApplyGeometry clears it.
    EXPECT_EQ(Wnd(0, 0)->m_DeriveWidth, 0);
    RECT d = Pixels(0, im, 1920, 1080);
    EXPECT_EQ(d.right - d.left, 432);
    // Only the width is derived, so the vertical edges must come back unchanged to the last bit.
    EXPECT_EQ(im.I_CropGoalTopRate, top);
    EXPECT_EQ(im.I_CropGoalBottomRate, bottom);
}

} // namespace
} // namespace imagewnd_test::image_geometry_wire_tests

namespace imagewnd_test::image_geometry_wire_tests {
namespace {

// Product mode 2: a canvas-only pass still sends when the label minimum height had to grow the box.
class CanvasOnlyFit : public Hub, public ::testing::WithParamInterface<bool> {};

// Both runs share the label, border and limits and differ only in the bottom edge, so the height
// alone decides whether a frame goes out.
TEST_P(CanvasOnlyFit, SendsOnlyWhenTheFitFlagRose) {
    const bool tooLow = GetParam();
    G_ProductMode = 2;
    tmodule& m = Module(0, 17, 1);
    m.I_ModuleOSDOn = 1;
    timage& im = m.B_Image[0][0];
    im.I_Flags = 1;
    im.I_Border = 2;
    // Only the smallest height of 100 can take effect: the largest sizes are far away and the
    // smallest width is 0.
    im.I_InputSize = {2000, 2000, 0, 100, 1.0};
    im.I_CropGoalTopRate = 0.1;
    // Either 5% or 50% of the canvas height.
    im.I_CropGoalBottomRate = tooLow ? 0.15 : 0.6;
    Wnd(0, 0)->m_CanvasOnly = 1;
    Wnd(0, 0)->ApplyGeometry(kLink, 0, 0, 0, 0, 0);
    const RECT r = Rect(Wnd(0, 0));
    if (!tooLow) {
        EXPECT_TRUE(emu.Frames().empty());
        return;
    }
    EXPECT_GT(r.bottom - r.top, 100); // grown past the minimum by the label allowance
    // Read after the box has grown, so the expected frame carries the enlarged rectangle.
    const RECT d = Pixels(0, im, 1920, 1080);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_Insidevari(0, 0, 2, 0);
        t.Tessel_Set_VideoPos(0, 0, 0, G_OutputModeCode[0], d.left, d.top, d.right, d.bottom, 0, 0, 0, 0, 0,
                              0, 0, 1920, 1080, 0, POINT{}, POINT{}, 0, nullptr);
    });
}

INSTANTIATE_TEST_SUITE_P(Mode2, CanvasOnlyFit, ::testing::Bool(),
                         [](const auto& p) { return p.param ? "BelowTheLabelMinimum" : "TallEnough"; });

} // namespace
} // namespace imagewnd_test::image_geometry_wire_tests

namespace imagewnd_test::image_geometry_wire_tests {
namespace {

// The special-layout flags reach the windows from the bytes of an older-family preset file.
struct PresetLayoutCase {
    const char* name;
    int fileByte;      // offset in the preset file; -1: no flag set
    // With -1 no slot matches, and all five flags are expected to be 0.
    int slot;          // B_LayoutValues slot the flag lands in
    const char* label; // the module layout window's cell label
    // False for the dual-monitor row alone, where the pass must send nothing.
    bool sendsPlacement;
};

class PresetLayoutFlag : public Hub, public ::testing::WithParamInterface<PresetLayoutCase> {};

// Follows a flag along its whole path: a byte in the file image, the decoded preset, the module's
// layout values, the label, and finally what a geometry pass sends.
TEST_P(PresetLayoutFlag, PresetBytesSetWhatTheWindowsRead) {
    const PresetLayoutCase& c = GetParam();
    tmodule& m = Module(0, 8, 4);
    BuildPresetZOL4(kLink, 0, "layout");
    // Has to come between building the file image and decoding it: earlier the build would
    // overwrite the byte, later the decoder would miss it.
    if (c.fileByte >= 0) G_PresetFileImage[c.fileByte] = 1;
    // Emptied before decoding, so nothing from an earlier preset can pass for a decoded value.
    G_PresetZOL4 = tpresetzol4{};
    DecodePresetZOL4(kLink, 0);
    UpdataLoadIDImageData_ZOL4(kLink, 0);
    // Emptied again, so the checks below depend on what reached the module and not on the preset
    // buffer.
    G_PresetZOL4 = tpresetzol4{};

    // Listed in slot order, which is not the order in the file: byte 51 lands in slot 0, 49 in
    // slot 1 and 50 in slot 2.
    const int flags[5] = {m.I_IsSplitScreenLayout(), m.I_IsFullScreenLayout(), m.I_IsVgaRouterLayout(),
                          m.I_IsDualMonitor(), m.I_IsBriefingLayout()};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(flags[k], k == c.slot ? 1 : 0) << "flag " << k;
        EXPECT_EQ(m.B_LayoutValues[k], flags[k]);
    }
    // The cell starts with "1". The rows without a layout and with the briefing flag add no text
    // to it.
    EXPECT_EQ(ModuleLayoutLabel(m, 0), std::string("1") + c.label);

    // Loading the preset may have sent frames of its own; only those of the pass count.
    emu.ClearRecords();
    Wnd(0, 1)->ApplyGeometry(kLink, 0, 1, 1, 0, 0);
    // The placement frame itself is pinned by the PosCrop cases above.
    EXPECT_EQ(emu.WaitFrames(1, c.sendsPlacement ? kWaitMs : 300), c.sendsPlacement);
    EXPECT_EQ(emu.Frames().size(), c.sendsPlacement ? 1u : 0u)
        << "the dual-monitor press takes the whole pass";
}

INSTANTIATE_TEST_SUITE_P(OlderFile, PresetLayoutFlag,
                         ::testing::Values(PresetLayoutCase{"None", -1, -1, "", true},
                                           PresetLayoutCase{"SplitScreen", 51, 0, ": Layout 3", true},
                                           PresetLayoutCase{"FullScreen", 49, 1, ": Layout 4", true},
                                           PresetLayoutCase{"VgaRouter", 50, 2, ": Layout 5", true},
                                           PresetLayoutCase{"DualMonitor", 370, 3, ": Layout 7", false},
                                           PresetLayoutCase{"Briefing", 371, 4, "", true}),
                         [](const auto& p) { return std::string(p.param.name); });

} // namespace
} // namespace imagewnd_test::image_geometry_wire_tests

namespace imagewnd_test::image_geometry_wire_tests {
namespace {

// Type 17 of sub-type 0x41 with its meter at the side: the smallest width grows by the meter's bars
// (unit 6, one bar pair: 3 x 6 + 22 = 40 output pixels; the exact canvas figure is checked by the
// frame drag); a meter inside the picture or another sub-type adds nothing.
TEST_F(Hub, SideMeterWidensTheSmallestWindow) {
    // The first row is the one that widens. The second differs from it only by bit 6 of the meter
    // place, the third only by the sub-type.
    const struct {
        BYTE subType;
        int place;
    } cases[3] = {{0x41, 0x80}, {0x41, 0xC0}, {0x00, 0x80}};
    int width[3] = {};
    // Each case gets its own module, so all three windows exist together for the screenshot.
    for (int k = 0; k < 3; ++k) {
        tmodule& m = Module(k, 17, 1, cases[k].subType);
        m.I_ModuleOSDOn = 1;
        timage& im = m.B_Image[0][0];
        im.I_Flags = 1;
        im.I_Border = 0x80;
        im.I_MeterWordA = 0x01;
        im.I_MeterWordB = cases[k].place;
        im.I_Meter.Bytes[1] = 6;
        // A smallest width of 100, no smallest height, and largest sizes too big to matter.
        im.I_InputSize = {2000, 2000, 100, 0, 1.0};
        im.I_CropGoalLeftRate = 0.1;
        // The box is 2% of the width, about 38 of 1920 output pixels, so the smallest width sets
        // the result.
        im.I_CropGoalRightRate = 0.12;
        im.I_CropGoalTopRate = 0.1;
        im.I_CropGoalBottomRate = 0.6;
        Wnd(k, 0)->ApplyGeometry(kLink, k, 0, 0, 0, 0);
        const RECT r = Rect(Wnd(k, 0));
        // Measured before the window is moved; the left edges of 20, 180 and 340 below serve the
        // picture only.
        width[k] = r.right - r.left;
        // Side by side on the canvas: the first window the wider.
        Wnd(k, 0)->MoveWindow(20 + 160 * k, 20, width[k], r.bottom - r.top, TRUE);
        Wnd(k, 0)->ShowWindow(SW_SHOW);
    }
    guikit::SaveScreenshot(Wnd(0, 0)->GetParent(), "image_wnd_side_meter_minimum");
    EXPECT_GT(width[0], width[1]) << "widened by the side meter";
    // Equal widths show that neither the meter inside the picture nor the other sub-type adds to
    // the minimum.
    EXPECT_EQ(width[1], width[2]);
}

} // namespace
} // namespace imagewnd_test::image_geometry_wire_tests
