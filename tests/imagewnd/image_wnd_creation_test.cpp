// Creation of the image windows: placement, titles, frames, restored state, label font.
#include <cmath>
#include <cstdio>
#include <fstream>

#include "common/temp_dir.h"
#include "image_wnd_fixture.h"
#include "imagewnd/image_wnd_frame.h"

namespace imagewnd_test::image_wnd_creation_tests {
namespace {

// One module to create windows for. The name becomes the suffix of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct CreationCase {
    const char* name;
    int type, subType, images;
    DWORD bios;
    int productMode;
};

class Creation : public ImageWndTest, public ::testing::WithParamInterface<CreationCase> {};

TEST_P(Creation, OneHiddenWindowPerImageAtItsRates) {
    const CreationCase& c = GetParam();
    G_ProductMode = c.productMode;
    tmodule& m = Add(0, c.type, c.images, c.subType, c.bios);
    // The last image gets the rates 0 to 1 in place of those from Add, so its window has to cover
    // the whole canvas exactly. The others keep their small rectangles, and both extremes of the
    // conversion are seen.
    m.B_Image[0][c.images - 1].I_CropGoalLeftRate = m.B_Image[0][c.images - 1].I_CropGoalTopRate = 0;
    m.B_Image[0][c.images - 1].I_CropGoalRightRate = m.B_Image[0][c.images - 1].I_CropGoalBottomRate = 1;
    Create(0);
    for (int i = 0; i < c.images; ++i) {
        W_ImageWnd* w = G_pImageWnd[kLink][0][0][i];
        ASSERT_NE(w, nullptr) << i;
        // Creation leaves the window hidden although its canvas is shown; CanvasScreenshot
        // therefore has to show the windows itself.
        EXPECT_FALSE(w->IsWindowVisible());
        char title[16];
        std::snprintf(title, sizeof title, "Process %d:", i);
        EXPECT_EQ(w->GetWindowText(), title);
        EXPECT_EQ(w->m_IsCreating, 0);
        EXPECT_EQ(w->m_ImageSlot, i);
        const timage& im = m.B_Image[0][i];
        const RECT r = Rect(w);
        // Each edge is rounded to the nearest pixel by itself, not derived from a position and a
        // size. For image 0 the left edge is 0.05 x 816 = 40.8, which becomes 41.
        EXPECT_EQ(r.left, int(im.I_CropGoalLeftRate * kCanvasW + 0.5)) << i;
        EXPECT_EQ(r.top, int(im.I_CropGoalTopRate * kCanvasH + 0.5)) << i;
        EXPECT_EQ(r.right, int(im.I_CropGoalRightRate * kCanvasW + 0.5)) << i;
        EXPECT_EQ(r.bottom, int(im.I_CropGoalBottomRate * kCanvasH + 0.5)) << i;
    }
    // The entry after the last image must stay null, so creation made no window beyond the image
    // count.
    EXPECT_EQ(G_pImageWnd[kLink][0][0][c.images], nullptr);
    const RECT whole = Rect(G_pImageWnd[kLink][0][0][c.images - 1]);
    EXPECT_EQ(whole.right - whole.left, kCanvasW);
    EXPECT_EQ(whole.bottom - whole.top, kCanvasH);
}

// The two Family15 rows differ by one in the firmware word. That step changes the frame in the
// Frames table below, and here it must leave the placement alone.
INSTANTIATE_TEST_SUITE_P(Fixtures, Creation,
                         ::testing::Values(CreationCase{"Type17FourImages", 17, 0, 4, 0x20120101, 0},
                                           CreationCase{"Family8", 8, 0, 4, 0x20120101, 0},
                                           CreationCase{"Family15Before", 15, 0, 4, 0x20070627, 0},
                                           CreationCase{"Family15From", 15, 0, 4, 0x20070628, 0},
                                           CreationCase{"Type18Cascade", 18, 0x80, 5, 0x20120101, 0},
                                           CreationCase{"Type20Sub0", 20, 0, 4, 0x20120101, 0},
                                           CreationCase{"Type20Sub1", 20, 1, 4, 0x20120101, 0},
                                           CreationCase{"Type20Sub3", 20, 3, 4, 0x20120101, 0},
                                           CreationCase{"BrennicY", 17, 'y', 2, 0x20120101, 3}),
                         [](const auto& p) { return std::string(p.param.name); });

// One module state and the frame it should give. The keying value always goes into image 0's
// record, whichever window is looked at, and cascade goes into B_DVIFullScreen.
struct FrameCase {
    const char* name;
    int type, subType;
    DWORD bios;
    int featureBits, productMode, keying, image, cascade;
    bool sizable;
};

class Frames : public ImageWndTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(Frames, FollowTheModule) {
    const FrameCase& c = GetParam();
    G_ProductMode = c.productMode;
    // Five images are made for every row so that window 4 exists for the Type18 rows that look at
    // it.
    tmodule& m = Add(0, c.type, 5, c.subType, c.bios);
    // The option bits, keying and cascade values are set before Create because the style is
    // expected to be settled while the window is being made.
    m.ModuleOptionBits() = static_cast<BYTE>(c.featureBits);
    m.B_Image[0][0].I_ROI.on = static_cast<BYTE>(c.keying);
    m.B_DVIFullScreen = static_cast<BYTE>(c.cascade);
    Create(0);
    W_ImageWnd* w = G_pImageWnd[kLink][0][0][c.image];
    // WS_THICKFRAME is the sizing border. The test reduces it to a bool, so the other style bits
    // have no influence on the comparison.
    EXPECT_EQ((w->GetStyle() & WS_THICKFRAME) != 0, c.sizable);
    EXPECT_TRUE(w->GetStyle() & WS_CHILD);
}

// Several rows come in pairs that change one input: Type18FixedImage4 and Type18Image4NoCascade
// differ in the cascade value, the Family15Feature rows in the firmware word, Mode3YKeying and
// Mode3YNoKeying in the keying value. Mode3ZKeying expects a sizing border on window 1 although
// keying was switched on in image 0's record.
INSTANTIATE_TEST_SUITE_P(
    Table, Frames,
    ::testing::Values(FrameCase{"Type17", 17, 0, 0x20120101, 0, 0, 0, 0, 0, true},
                      FrameCase{"Type17X", 17, 'x', 0x20120101, 0, 0, 0, 0, 0, false},
                      FrameCase{"Type18NoBit7", 18, 0x40, 0x20120101, 0, 0, 0, 0, 0, false},
                      FrameCase{"Type18Bit7", 18, 0x80, 0x20120101, 0, 0, 0, 0, 0, true},
                      FrameCase{"Type18FixedImage4", 18, 0x80, 0x20120101, 0, 0, 0, 4, 1, false},
                      FrameCase{"Type18Image4NoCascade", 18, 0x80, 0x20120101, 0, 0, 0, 4, 0, true},
                      FrameCase{"Type20Sub0", 20, 0, 0x20120101, 0, 0, 0, 0, 0, false},
                      FrameCase{"Type20Sub1AtCreation", 20, 1, 0x20120101, 0, 0, 0, 0, 0, false},
                      FrameCase{"Type20Sub2", 20, 2, 0x20120101, 0, 0, 0, 0, 0, true},
                      FrameCase{"Family15FeatureBefore", 15, 0, 0x20070627, 0x40, 0, 0, 0, 0, true},
                      FrameCase{"Family15FeatureFrom", 15, 0, 0x20070628, 0x40, 0, 0, 0, 0, false},
                      FrameCase{"Family15NoFeature", 15, 0, 0x20070628, 0, 0, 0, 0, 0, true},
                      FrameCase{"Mode3YKeying", 17, 'y', 0x20120101, 0, 3, 1, 0, 0, true},
                      FrameCase{"Mode3ZKeying", 17, 'z', 0x20120101, 0, 3, 1, 1, 0, true},
                      FrameCase{"Mode3YNoKeying", 17, 'y', 0x20120101, 0, 3, 0, 0, 0, false},
                      FrameCase{"Mode3OtherKeying", 17, 0, 0x20120101, 0, 3, 1, 0, 0, false},
                      FrameCase{"Mode2Type17", 17, 0, 0x20120101, 0, 2, 0, 0, 0, true}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ImageWndTest, StoredFullScreenComesBackWithTheLastWindow) {
    tmodule& m = Add(0, 15, 4);
    // The output is marked full screen before any window exists, as stored settings would leave
    // it, while Add has set B_FullScreenImage to "none". The test follows how that second value
    // catches up.
    m.B_FullScreen[0] = 1;
    m.B_WndTop_ZOL4x[0] = 2;
    // The windows are made by hand and not through Create, so the state can be checked between the
    // third and the last one. They are reached through G_pImageWnd, and TearDown deletes them from
    // there.
    for (int i = 0; i < 3; ++i)
        new W_ImageWnd(canvas.get(), kLink, 0, 0, i);
    EXPECT_EQ(m.B_FullScreen[0], 1);
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage) << "not re-entered before the last window";
    EXPECT_EQ(G_pImageWnd[kLink][0][0][2]->m_IsFullScreen, 0);
    new W_ImageWnd(canvas.get(), kLink, 0, 0, 3);
    // Re-entered for the stored top image: every open window covers the canvas without its frame.
    EXPECT_EQ(m.B_FullScreen[0], 1);
    // The image entered is the stored top one, 2, and not image 3, whose creation triggered the
    // restore.
    EXPECT_EQ(m.B_FullScreenImage[0], 2);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][3]->m_IsFullScreen, 1);
    for (int i = 0; i < 4; ++i) {
        const RECT r = Rect(G_pImageWnd[kLink][0][0][i]);
        EXPECT_EQ(r.right - r.left, kCanvasW) << i;
        EXPECT_EQ(r.bottom - r.top, kCanvasH) << i;
        EXPECT_EQ(G_pImageWnd[kLink][0][0][i]->GetStyle() & WS_THICKFRAME, 0u) << i;
    }
    EXPECT_EQ(CanvasOrder(0).front(), 2) << "the stored top image raised";
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 2);
}

TEST_F(ImageWndTest, StoredTopSlotOutsideTheImagesRaisesNothing) {
    tmodule& m = Add(0, 17, 2);
    // Slot 5 lies outside the two images of this module. The value must neither raise a window nor
    // be corrected.
    m.B_WndTop_ZOL4x[0] = 5;
    Create(0);
    // A later window is put above an earlier one, so image 1 comes first.
    EXPECT_EQ(CanvasOrder(0), (std::vector<int>{1, 0})) << "created order, nothing raised";
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 5);
}

TEST_F(ImageWndTest, FourWindowFullScreenUnderLayout4IsClearedNotToggled) {
    tmodule& m = Add(0, 8, 4);
    m.B_LayoutNumber = 3;
    // This flag belongs to one image, while B_FullScreen belongs to the output. Creation clears
    // the first and must not carry it over into the second.
    m.B_Image[0][1].I_IsFullScreen = 1;
    Create(0);
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 0);
    EXPECT_EQ(m.B_FullScreen[0], 0) << "not toggled";
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][1]->m_IsFullScreen, 0);
}

TEST_F(ImageWndTest, GroupFileFullScreenCoversTheCanvasFrameless) {
    tmodule& m = Add(0, 17, 2);
    G_IsSystem_agi = 1;
    // Add gives image 1 the rates 0.28 to 0.48, about 163 of the 816 canvas pixels. A full-width
    // window can therefore only come from this flag.
    m.B_Image[0][1].I_IsFullScreen = 1;
    Create(0);
    const RECT r = Rect(G_pImageWnd[kLink][0][0][1]);
    EXPECT_EQ(r.right - r.left, kCanvasW);
    EXPECT_EQ(r.bottom - r.top, kCanvasH);
    EXPECT_FALSE(G_pImageWnd[kLink][0][0][1]->IsWindowVisible());
}

// Label font keys as Python's configparser writes them.
struct FontCase {
    const char* name;
    const char* keys; // Python dict literal of the [Label] section
    // The face, weight and italic are the expected results, which may differ from the values
    // written to the keys.
    const char* face;
    int weight, italic;
};

class LabelFont : public ImageWndTest, public ::testing::WithParamInterface<FontCase> {};

TEST_P(LabelFont, FromTheLabelSection) {
    const FontCase& c = GetParam();
    TempDir dir;
    const std::string ini = dir.path() + "/initial.ini";
    // Setting optionxform to str keeps the capitals of the key names, which configparser would
    // otherwise turn into lower case. Without interpolation a percent sign in a value stays an
    // ordinary character.
    const std::string script = "import configparser\nc = configparser.ConfigParser(interpolation=None)\n"
                               "c.optionxform = str\nc['Label'] = " +
                               std::string(c.keys) + "\nwith open('" + ini +
                               "', 'w') as f:\n    c.write(f)\n";
    const std::string py = dir.path() + "/w.py";
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before Python opens it.
    std::ofstream(py) << script;
    ASSERT_EQ(std::system(("/usr/bin/python3 " + py).c_str()), 0);
    // The path has to be in place before Create, because the font is checked as creation left it.
    // It is cleared at the end since the global outlives the test.
    G_InitialDataIni = ini;
    tmodule& m = Add(0, 15, 1, 0, 0x20080101);
    m.B_Image[0][0].I_Flags = 3;
    m.B_Image[0][0].I_LabelSize = 2;
    Create(0);
    const LOGFONT& lf = G_pImageWnd[kLink][0][0][0]->m_LabelLogFont;
    EXPECT_STREQ(lf.lfFaceName, c.face);
    EXPECT_EQ(lf.lfWeight, c.weight);
    EXPECT_EQ(lf.lfItalic, c.italic);
    // The height is the same in all four rows, so it follows the module type and I_LabelSize and
    // not the INI keys.
    EXPECT_EQ(lf.lfHeight, 43);
    G_InitialDataIni.clear();
}

// Without a usable face name the other keys are ignored as well: EmptyFace and NoFace both write a
// weight of 700 and still expect Arial with weight 0.
INSTANTIATE_TEST_SUITE_P(
    Ini, LabelFont,
    ::testing::Values(FontCase{"FaceAndWeight",
                               "{'lfFaceName': 'DejaVu Sans', 'lfWeight': '700', 'lfItalic': '1'}",
                               "DejaVu Sans", 700, 1},
                      FontCase{"NoWeight", "{'lfFaceName': 'DejaVu Sans'}", "DejaVu Sans", 0, 0},
                      FontCase{"EmptyFace", "{'lfFaceName': '', 'lfWeight': '700'}", "Arial", 0, 0},
                      FontCase{"NoFace", "{'lfWeight': '700'}", "Arial", 0, 0}),
    [](const auto& p) { return std::string(p.param.name); });

struct HeightCase {
    int type, labelSize, height;
};

class LabelHeights : public ImageWndTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(LabelHeights, BoundedBySizeIndex) {
    const HeightCase& c = GetParam();
    tmodule& m = Add(0, c.type, 1);
    m.B_Image[0][0].I_LabelSize = c.labelSize;
    Create(0);
    EXPECT_EQ(G_pImageWnd[kLink][0][0][0]->m_LabelLogFont.lfHeight, c.height);
}

// The largest valid size index depends on the type. Index 4 still gives 59 for type 15 but falls
// back to 20 for type 17, and 14 and 0x8E are beyond the sizes of the types they are tried on.
INSTANTIATE_TEST_SUITE_P(Table, LabelHeights,
                         ::testing::Values(HeightCase{17, 1, 33}, HeightCase{17, 3, 57},
                                           HeightCase{17, 4, 20}, HeightCase{17, 0x8E, 20},
                                           HeightCase{15, 4, 59}, HeightCase{15, 3, 48},
                                           HeightCase{15, 14, 20}, HeightCase{13, 2, 46}),
                         [](const auto& p) {
                             return "Type" + std::to_string(p.param.type) + "Size" +
                                    std::to_string(p.param.labelSize);
                         });

TEST_F(ImageWndTest, CanvasScreenshot) {
    Add(0, 17, 4);
    Create(0);
    // Entries past the image count are null, hence the check.
    for (W_ImageWnd* w : G_pImageWnd[kLink][0][0])
        if (w) w->ShowWindow(SW_SHOW);
    // The event loop has to run before the picture is taken, so that the shown windows get
    // painted.
    guikit::ProcessEvents(20);
    EXPECT_FALSE(guikit::SaveScreenshot(canvas.get(), "imagewnd_canvas").empty());
}

} // namespace
} // namespace imagewnd_test::image_wnd_creation_tests

namespace imagewnd_test::image_wnd_creation_tests {
namespace {

TEST_F(ImageWndTest, OutputsShareTitlesEachOnItsOwnCanvas) {
    // Add describes output 0 only, so the count, mask, size, canvas and rates of the second output
    // are filled in here. Mask 3 has bits 0 and 1 set, one for each output.
    tmodule& m = Add(0, 17, 2);
    m.B_SubIdCount = 2;
    m.B_SubIdMask = 3;
    m.B_ImageCount[1] = 2;
    m.B_OutputSize[1] = {1280, 720};
    m.B_CanvasRect[1] = RECT{10, 10, 410, 310};
    // The rates are copied from output 0, so any difference in placement comes from the smaller
    // canvas.
    m.B_Image[1][1] = m.B_Image[0][1];
    for (int s = 0; s < 2; ++s)
        for (int i = 0; i < 2; ++i)
            new W_ImageWnd(canvas.get(), kLink, 0, s, i);
    W_ImageWnd* a = G_pImageWnd[kLink][0][0][1];
    W_ImageWnd* b = G_pImageWnd[kLink][0][1][1];
    EXPECT_EQ(a->GetWindowText(), "Process 1:");
    EXPECT_EQ(b->GetWindowText(), a->GetWindowText());
    // The slot counts on through the outputs: image 1 of output 1 has slot 9, so the eight slots
    // before image 0 belong to output 0.
    EXPECT_EQ(b->m_ImageSlot, 9);
    const timage& im = m.B_Image[1][1];
    const RECT r = Rect(b);
    // The canvas rectangle is 400 x 300, from 10 to 410 and 10 to 310. Its origin is not added:
    // the left edge is 0.28 x 400 = 112, not 122.
    EXPECT_EQ(r.left, int(im.I_CropGoalLeftRate * 400 + 0.5));
    EXPECT_EQ(r.bottom, int(im.I_CropGoalBottomRate * 300 + 0.5));
}

} // namespace
} // namespace imagewnd_test::image_wnd_creation_tests
