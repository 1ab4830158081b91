// The Position Fine Adjustment dialog over emulated modules, driven by clicks and typed numbers: its
// steps, the clamp at the output edge, Update's rounding and limits, the module-held window, Cancel.
#include <algorithm>
#include <cstdlib>

#include "adjust/position_fine_adjustment.h"
#include "fine_adjustment_fixture.h"
#include "moduledb/helpers.h"
#include "moduledb/image_geometry.h"
#include "startup/startup_state.h"

namespace adjust_test::position_fine_tests {
namespace {

using P = D_PositionFineAdjustment;

// Clicks arrows and types numbers in the position dialog, then compares three views of the window:
// the edit boxes, the rates stored in the record turned back into pixels, and the frames at the
// emulator. The helpers bring these to one form, a RECT of edges, so they can be set side by side.
// Placement reads the record when it is called, so it must run after the click whose result it
// describes. Most tests change the module first and then open the dialog, since limits, step and
// selected image are settled from it. Globals such as the simulation mode have to be set before
// opening too.
class PositionFine : public FineAdjustmentTest<P> {
  protected:
    // The dialog shows left, top, width and height, and this returns edges: 800, 96, 216, 200
    // becomes {800, 96, 1016, 296}. A box must hold a number for this to mean anything.
    static RECT Boxes(P& d) {
        const int x = Box(d, P::IDC_X), y = Box(d, P::IDC_Y);
        return {x, y, x + Box(d, P::IDC_W), y + Box(d, P::IDC_H)};
    }
    // RECT has no equality operator, so the edges are put in a vector, which the test macros can
    // compare and print.
    static std::vector<long> V(RECT r) { return {r.left, r.top, r.right, r.bottom}; }
    // The record holds the window as fractions of the output, so the pixels are worked out from
    // the current output size and may differ by rounding from what was typed.
    static RECT Stored(int i) {
        const tmodule& m = G_Module[kLink][kID];
        const timage& im = m.B_Image[0][i];
        RECT r{};
        ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
        return r;
    }
    // The family-13 placement of image i as the module's record now holds it, sent on the twin.
    static void Placement(CZOL_Net& n, int i) {
        const tmodule& m = G_Module[kLink][kID];
        const timage& im = m.B_Image[0][i];
        const int W = m.B_OutputSize[0].width, H = m.B_OutputSize[0].height;
        RECT w{}, crop{};
        ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, W, H, &w);
        // Rates 0 to 1 give the whole output as the crop rectangle, so the image itself is not
        // cropped.
        ModuleRateToRect(kLink, kID, 0, 0, 1, 1, W, H, &crop);
        // A placement is two calls, with the video position last. The Cancel test relies on this
        // when it takes the last frame.
        n.RUV_Insidevari(kID, i, 2, im.I_DisplayValue);
        n.Tessel_Set_VideoPos(kID, i, m.B_VideoStandard[0], G_OutputModeCode[kMode], w.left, w.top, w.right,
                              w.bottom, 0, 0, 0, 0, 0, crop.left, crop.top, crop.right, crop.bottom, 0,
                              im.I_SDAspect, im.I_HDAspect, 0, nullptr);
    }
};

// One row for the arrow step: module type, product mode, display scale and the number of pixels
// expected.
struct StepCase {
    const char* name;
    int type, productMode, displayNx, step;
};

class Step : public PositionFine, public ::testing::WithParamInterface<StepCase> {};

TEST_P(Step, ByFamilyAndDisplayScale) {
    const StepCase& c = GetParam();
    G_ProductMode = c.productMode;
    // Set before opening, because the step is checked right after the dialog starts; it is put
    // back to 1 below.
    G_GUI_DisplayNx = BYTE(c.displayNx);
    Module({c.type});
    RunFine([&](P& d) {
        EXPECT_EQ(d.m_Step, c.step);
        guikit::Click(&d, IDCANCEL);
    });
    G_GUI_DisplayNx = 1;
}

// Family 13 moves on a 16-pixel grid and family 8 by 2. In product mode 2 the step is 2 at scales
// 1 and 2 and becomes 4 at scale 4.
INSTANTIATE_TEST_SUITE_P(Kinds, Step,
                         ::testing::Values(StepCase{"Family13", 13, 0, 1, 16},
                                           StepCase{"Family8", 8, 0, 1, 2},
                                           StepCase{"ProductMode2At100", 17, 2, 1, 2},
                                           StepCase{"ProductMode2At50", 17, 2, 2, 2},
                                           StepCase{"ProductMode2At25", 17, 2, 4, 4}),
                         [](const auto& tc) { return std::string(tc.param.name); });

TEST_F(PositionFine, RightArrowAtTheEdgeIsClampedBackAndSent) {
    tmodule& m = Module({13});
    m.B_OutputSize[0] = {1024, 768};
    Put(0, {800, 96, 1016, 296}); // 8 pixels from the right edge
    RunFine([&](P& d) {
        ASSERT_EQ(V(Boxes(d)), V(RECT{800, 96, 1016, 296}));
        // A full step of 16 would put the right edge at 1016 + 16 = 1032, past 1024. With the
        // width kept at 216, the left edge can end at 808 at most.
        guikit::Click(&d, P::IDC_RIGHT);
        const RECT shown = Boxes(d);
        EXPECT_LE(shown.right, 1024);
        EXPECT_EQ(shown.right - shown.left, 216) << "the size never changes";
        EXPECT_GT(shown.left, 800);
        ExpectFrames([](CZOL_Net& n) { Placement(n, 0); });
        guikit::Click(&d, P::IDC_BOTTOM);
        // There is room below, so the whole step counts: 96 + 16 = 112.
        EXPECT_EQ(Boxes(d).top, 112);
        ExpectFrames([](CZOL_Net& n) { Placement(n, 0); });
        guikit::Click(&d, IDOK);
    });
}

TEST_F(PositionFine, UpdateRoundsXAndMovesAWideBoxLeft) {
    tmodule& m = Module({13});
    m.B_OutputSize[0] = {1024, 768};
    // Larger than the output and than each size typed below, so the limits seen come from the
    // output and the minimum.
    m.B_Image[0][0].I_InputSize = {2000, 2000, 0, 0, 1.0};
    RunFine([&](P& d) {
        guikit::TypeText(&d, P::IDC_X, "1000");
        guikit::TypeText(&d, P::IDC_Y, "100");
        guikit::TypeText(&d, P::IDC_W, "160");
        guikit::TypeText(&d, P::IDC_H, "200");
        guikit::Click(&d, P::IDC_UPDATE);
        // X rounds to the nearest multiple of 16: 1000 / 16 = 62.5 goes up to 63, which is 1008.
        // As 1008 + 160 = 1168 is too far right, the box keeps its width and moves to 1024 - 160 =
        // 864. Y stays at 100, off the grid.
        EXPECT_EQ(V(Boxes(d)), V(RECT{864, 100, 1024, 300})) << "1008 + 160 passes 1024";
        guikit::TypeText(&d, P::IDC_X, "1000");
        guikit::TypeText(&d, P::IDC_W, "16");
        guikit::Click(&d, P::IDC_UPDATE);
        // Width 16 is raised to 64 first, then 1008 + 64 = 1072 is still too far, so the left edge
        // becomes 1024 - 64 = 960.
        EXPECT_EQ(V(Boxes(d)), V(RECT{960, 100, 1024, 300})) << "the minimum width 64 from 1008";
        // 504 lies halfway between 496 and 512, so 505 goes up and 503 down; a negative X is held
        // at 0. The width is still 64, so the right edge plays no part.
        for (const auto& [typed, x] :
             std::vector<std::pair<const char*, int>>{{"505", 512}, {"503", 496}, {"-5", 0}}) {
            guikit::TypeText(&d, P::IDC_X, typed);
            guikit::Click(&d, P::IDC_UPDATE);
            EXPECT_EQ(Boxes(d).left, x) << typed;
        }
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(PositionFine, UpdateHoldsALowBoxAtTheMinimumPlusTheLabel) {
    tmodule& m = Module({13});
    m.B_OutputSize[0] = {1920, 1080};
    timage& im = m.B_Image[0][0];
    im.I_InputSize = {2000, 2000, 0, 0, 1.0};
    im.I_Flags = 1;
    im.I_LabelSize = 1; // 36 lines
    G_SimulationMode = 1;
    RunFine([&](P& d) {
        ASSERT_EQ(d.m_MinHeight, 73);
        guikit::TypeText(&d, P::IDC_H, "20");
        guikit::Click(&d, P::IDC_UPDATE);
        // The label's lines come on top of the minimum, so a typed 20 becomes 73 + 36 = 109.
        EXPECT_EQ(Box(d, P::IDC_H), 73 + 36);
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

TEST_F(PositionFine, Type18Image4UpdateTakesTheWideOutputsMinimum) {
    tmodule& m = Module({18, 0, 0, 0x20120101, 5});
    G_SimulationMode = 1;
    // With images 0 to 3 closed, image 4 is the one the dialog selects on opening, which the
    // assertion below confirms.
    for (int i = 0; i < 4; ++i)
        m.B_Image[0][i].I_IsOpen = 0;
    m.B_Image[0][4].I_InputSize = {2000, 2000, 0, 0, 1.0};
    RunFine([&](P& d) {
        ASSERT_EQ(d.m_SelImage, 4);
        guikit::TypeText(&d, P::IDC_H, "100");
        guikit::Click(&d, P::IDC_UPDATE);
        // The limits are read after Update because they belong to the selected image's output. The
        // typed 100 lies below 264 and is raised to it.
        EXPECT_EQ(d.m_MinHeight, 264);
        EXPECT_EQ(d.m_MaxWidth, 1920);
        EXPECT_EQ(Box(d, P::IDC_H), 264);
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

TEST_F(PositionFine, CancelPutsBackEveryMovedImageAndLeavesFullScreenOnes) {
    tmodule& m = Module({13});
    m.B_Image[0][3].I_IsFullScreen = 1;
    // Pixel positions before any click, kept to compare with what Cancel restores.
    const RECT before[2] = {Stored(0), Stored(1)};
    RunFine([&](P& d) {
        guikit::Click(&d, P::IDC_RIGHT);
        guikit::Click(&d, P::IDC_FIRST_IMAGE_RADIO + 1);
        guikit::Click(&d, P::IDC_BOTTOM);
        guikit::Click(&d, P::IDC_BOTTOM);
        // Both images must really have moved, or the comparison after Cancel would pass without
        // any restoring.
        ASSERT_NE(V(Stored(0)), V(before[0]));
        ASSERT_NE(V(Stored(1)), V(before[1]));
        // Drops the frames of the moves, so the ones counted below come from Cancel.
        ClearFrames();
        guikit::Click(&d, IDCANCEL);
    });
    // The canvas round trip of the commit may move an edge by a pixel.
    for (int k : {0, 1}) {
        // Eight pixels is half the 16-pixel grid, the most that rounding to the nearest grid
        // position can shift the left edge.
        EXPECT_NEAR(Stored(k).left, before[k].left, 8) << "image " << k << " on the 16-pixel grid";
        EXPECT_NEAR(Stored(k).top, before[k].top, 1) << "image " << k;
        EXPECT_NEAR(Stored(k).bottom, before[k].bottom, 1) << "image " << k;
    }
    // The video positions re-sent, by image: the frames of each image's kind (group and window byte).
    emu.WaitFrames(1, 100);
    const auto sent = emu.Frames();
    std::vector<int> perImage;
    // For each image its placement is replayed on a cleared twin, and the last frame serves as a
    // pattern. Frames from Cancel match it by group and first data byte, not by coordinates, which
    // may differ by the rounding above.
    for (int i = 0; i < 4; ++i) {
        twinEmu.ClearRecords();
        Placement(twin, i);
        Settled(twinEmu, 50);
        const auto mine = twinEmu.Frames().back();
        perImage.push_back(int(std::count_if(sent.begin(), sent.end(), [&](const auto& f) {
            return f.group == mine.group && !f.data.empty() && f.data[0] == mine.data[0];
        })));
    }
    // Image 2 was not moved and is still sent once, because the re-send goes through the images
    // that are not full screen.
    EXPECT_EQ(perImage, std::vector<int>({1, 1, 1, 0})) << "the full-screen image 3 is not re-sent";
}

TEST_F(PositionFine, CancelWithoutAnApplySendsNoPlacement) {
    Module({13});
    RunFine([&](P& d) { guikit::Click(&d, IDCANCEL); });
    // The loop body runs once for each placement frame found, so the test passes when there are
    // none, and a failure gives the size of each.
    for (const auto& f : FramesOfKind([](CZOL_Net& n) { n.RUV_Insidevari(kID, 0, 2, 0); }))
        ADD_FAILURE() << "re-sent a placement of " << f.size() << " bytes";
}

TEST_F(PositionFine, ClosedImagesAreDisabledAndWithNoneTheArrowsToo) {
    tmodule& m = Module({13});
    // Only image 2 stays open, so it must be selected although it is not the first.
    for (int i = 0; i < 4; ++i)
        m.B_Image[0][i].I_IsOpen = i == 2;
    RunFine([&](P& d) {
        EXPECT_EQ(d.m_SelImage, 2);
        EXPECT_FALSE(Enabled(d, P::IDC_FIRST_IMAGE_RADIO));
        EXPECT_FALSE(Enabled(d, P::IDC_FIRST_IMAGE_BUTTON + 1));
        EXPECT_TRUE(Enabled(d, P::IDC_FIRST_IMAGE_RADIO + 2));
        EXPECT_FALSE(Enabled(d, P::IDC_FIRST_IMAGE_RADIO + 4)) << "beyond the image count";
        EXPECT_TRUE(Enabled(d, P::IDC_RIGHT));
        guikit::Click(&d, IDCANCEL);
    });
    // The dialog is opened a second time on the same record, now without an open image.
    m.B_Image[0][2].I_IsOpen = 0;
    RunFine([&](P& d) {
        EXPECT_EQ(d.m_NoImage, 1);
        // The loop relies on the arrow IDs being consecutive from IDC_TOP to IDC_BOTTOM.
        for (UINT id = P::IDC_TOP; id <= P::IDC_BOTTOM; ++id)
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_EQ(d.GetDlgItemText(P::IDC_X), "");
        guikit::Click(&d, P::IDC_UPDATE);
        EXPECT_EQ(d.GetDlgItemText(P::IDC_X), "") << "Update with no image does nothing";
        guikit::Click(&d, IDCANCEL);
    });
}

// Product mode 2 on newer firmware, image 0 alone and held by the module (aspect byte `aspectMode`):
// the module's window at left 200, top 100, width 640, height 360 with the aspect terms x:y.
void ModuleHeldImage(tmodule& m, BYTE aspectMode, BYTE x, BYTE y, zolemu::ModuleModel& model) {
    m.B_ParamBlock[0] = 1;
    m.B_Image[0][0].I_AspectMode = aspectMode;
    for (int i = 1; i < 4; ++i)
        m.B_Image[0][i].I_IsOpen = 0;
    m.B_LayerOrder[4] = 0;
    // Each window number is two bytes, high byte first: 2, 128 is 2 * 256 + 128 = 640 and 1, 104
    // is 256 + 104 = 360. The two aspect terms follow.
    model.SetMemory(kID, 130, 0, 0, {0, 200, 0, 100, 2, 128, 1, 104, x, y});
    // The image window gets the same terms as the module's memory, so both sources agree.
    G_pImageWnd[kLink][kID][0][0]->m_DetectedAspectX = x;
    G_pImageWnd[kLink][kID][0][0]->m_DetectedAspectY = y;
}

// The module sizes the window; with both aspect terms it fixes "H :".
TEST_F(PositionFine, ModuleHeldWindowWithBothAspectTermsFixesTheHeight) {
    G_ProductMode = 2;
    ModuleHeldImage(Module({17, 0, 0, 0x20150101}), 0x20, 16, 9, *model);
    RunFine([&](P& d) {
        EXPECT_FALSE(Enabled(d, P::IDC_H)) << "after opening";
        guikit::Click(&d, P::IDC_RIGHT);
        EXPECT_FALSE(Enabled(d, P::IDC_H)) << "after an apply";
        // The arrow was clicked, yet the boxes show 200 + 640 = 840 and 100 + 360 = 460: the
        // emulated memory did not change, and the dialog shows what it reads there.
        EXPECT_EQ(V(Boxes(d)), V(RECT{200, 100, 840, 460})) << "the module's window read back";
        guikit::Click(&d, IDCANCEL);
    });
}

// The same module-held window with no detected terms but the input aspect kept (bit 7): "H :" stays
// fixed by that rule.
TEST_F(PositionFine, ModuleHeldWindowKeepingTheAspectFixesTheHeightWithoutDetectedTerms) {
    G_ProductMode = 2;
    // 0xA0 is the 0x20 of the previous test plus bit 7. With both terms 0 the rule of the detected
    // aspect cannot apply, so bit 7 alone must grey the height.
    ModuleHeldImage(Module({17, 0, 0, 0x20150101}), 0xA0, 0, 0, *model);
    RunFine([&](P& d) {
        EXPECT_FALSE(Enabled(d, P::IDC_H));
        guikit::Click(&d, IDCANCEL);
    });
    G_ProductMode = 0;
}

// A type-20 module's window frame carries the output it belongs to as its extension byte (as the mode
// frame carries the sub-ID): on output 1, each step sends 1 there.
TEST_F(PositionFine, Type20StepsCarryTheirOutput) {
    Module({20, 0, 0, 0x20120101, 4, 1});
    RunFine(
        [&](P& d) {
            ClearFrames();
            guikit::Click(&d, P::IDC_RIGHT);
            guikit::ProcessEvents(30);
            std::vector<int> outputs;
            for (const auto& f : emu.Frames())
                if (f.group == 7 && f.data.size() == 12) outputs.push_back(f.data[11]);
            // With no frame found the count below would compare 0 with 0 and pass.
            ASSERT_FALSE(outputs.empty());
            EXPECT_EQ(std::count(outputs.begin(), outputs.end(), 1), std::ptrdiff_t(outputs.size()));
            guikit::Click(&d, IDCANCEL);
        },
        1);
}

// A screenshot row; the name becomes part of the file name, so it has to differ from row to row.
struct ShotCase {
    const char* name;
    ModuleKind kind;
};

class PositionShot : public PositionFine, public ::testing::WithParamInterface<ShotCase> {};

// The dialog with its image buttons' colour bars (build/screenshots/).
TEST_P(PositionShot, OfTheDialog) {
    tmodule& m = Module(GetParam().kind);
    // Gives each of the six border colour entries a different shade, and each image another middle
    // component. The largest values are 200, 180 and 200, so the casts to BYTE lose nothing.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 6; ++k)
            m.B_Image[0][i].I_BorderColor[k][0] = BYTE(40 * k),
            m.B_Image[0][i].I_BorderColor[k][1] = BYTE(60 * i),
            m.B_Image[0][i].I_BorderColor[k][2] = BYTE(200 - 30 * k);
    G_SimulationMode = 1;
    RunFine([&](P& d) {
        // Asks for a repaint so that the picture is taken with the bars drawn in these colours.
        d.Invalidate();
        EXPECT_FALSE(
            guikit::SaveScreenshot(&d, std::string("position_fine_adjustment_") + GetParam().name).empty());
        guikit::Click(&d, IDCANCEL);
    });
    G_SimulationMode = 0;
}

INSTANTIATE_TEST_SUITE_P(Kinds, PositionShot,
                         ::testing::Values(ShotCase{"family8", {8}}, ShotCase{"family15", {15}}),
                         [](const auto& tc) { return std::string(tc.param.name); });

} // namespace
} // namespace adjust_test::position_fine_tests
