// "Layout 1 (Default 2x2)" on a real control window against an emulated board: the quarters, the
// right-column corrections, the older label rows, the family-8 odd images, the full-screen output
// and the product-mode-2 aspect state.
#include "../../controlwnd/trace_capture.h"
#include "layout/module_windows.h"
#include "moduledb/helpers.h"
#include "screen_layouts_fixture.h"

namespace screen_layouts_test::default_2x2_wire_tests {
namespace {

constexpr UINT kLayout1 = 32861;

class Layout1 : public SpecialLayouts {};

TEST_F(Layout1, FourImagesTakeTheQuartersAndEightRepeatThem) {
    for (const int images : {4, 8}) {
        tmodule& m = Plain(0, 16, 1920, 1080, images);
        W_ControlWnd& w = Window();
        {
            Detached detached(0);
            for (int i = 0; i < images; ++i) {
                m.B_Image[0][i].I_IsOpen = i % 3 != 0; // closed ones are opened
                m.B_Image[0][i].I_AspectMode = 0x81;
            }
            w.SendMessage(WM_COMMAND, kLayout1, 0);
            const Rates quarters[4] = {
                {0, 0, 0.5, 0.5}, {0.5, 0, 1, 0.5}, {0, 0.5, 0.5, 1}, {0.5, 0.5, 1, 1}};
            for (int i = 0; i < images; ++i) {
                const timage& im = m.B_Image[0][i];
                const std::string what = std::to_string(images) + " images, image " + std::to_string(i);
                ExpectRates(GoalOf(im), quarters[i % 4], what);
                ExpectRates(SourceOf(im), {0, 0, 1, 1}, what);
                EXPECT_EQ(im.I_IsOpen, 1) << what;
                EXPECT_EQ(im.I_AspectMode, 0x01) << what << ": the lock is cleared";
            }
        }
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
}

// The right column by the output-mode entry of 1392 x 1050, 1360 x 768 and 1680 x 1050 outputs, and
// none of it in product mode 2.
TEST_F(Layout1, RightColumnFollowsTheOutputMode) {
    struct Case {
        int mode, W, H, productMode;
        double left, right;
    } cases[] = {
        {20, 1392, 1050, 0, 0.49425287, 1}, {43, 1392, 1050, 0, 0.49425287, 1},
        {9, 1360, 768, 0, 0.49411765, 1},   {31, 1360, 768, 0, 0.49411765, 1},
        {33, 1680, 1050, 0, 0.5, 1.001},    {46, 1680, 1050, 0, 0.5, 1.001},
        {20, 1392, 1050, 2, 0.5, 1},        {33, 1680, 1050, 2, 0.5, 1},
    };
    for (const Case& c : cases) {
        G_ProductMode = c.productMode;
        tmodule& m = Plain(0, 16, c.W, c.H);
        m.B_OutputMode[0] = c.mode;
        W_ControlWnd& w = Window();
        {
            Detached detached(0);
            w.SendMessage(WM_COMMAND, kLayout1, 0);
            const std::string what =
                "mode " + std::to_string(c.mode) + ", product mode " + std::to_string(c.productMode);
            for (const int i : {1, 3}) {
                EXPECT_NEAR(m.B_Image[0][i].I_CropGoalLeftRate, c.left, 1e-9) << what;
                EXPECT_NEAR(m.B_Image[0][i].I_CropGoalRightRate, c.right, 1e-9) << what;
            }
            EXPECT_NEAR(m.B_Image[0][0].I_CropGoalLeftRate, 0, 1e-9) << what;
        }
        w.DestroyWindow();
        guikit::ProcessEvents();
        G_ProductMode = 0;
    }
}

// Family 14 on 1280 x 1024 with the old-layout flag: images 0 and 1 get the label rows of their size.
TEST_F(Layout1, OlderLabelRowsOn1280x1024) {
    struct Case {
        BYTE dirty;
        int size;
        Rates zero, one;
    } cases[] = {
        {1, 0, {0, 0.022461, 0.5, 0.6484}, {0.5, 0.022461, 1, 0.6484}},
        {1, 1, {0, 0.01172, 0.5, 0.63672}, {0.5, 0.01172, 1, 0.6484}},
        {1, 3, {0, 0, 0.5, 0.5}, {0.5, 0, 1, 0.5}},
        {1, 4, {0, 0, 0.5, 0.5}, {0.5, 0, 1, 0.5}},
        {0, 4, {0, 0.052734, 0.5, 0.5}, {0.5, 0.052734, 1, 0.5}},
    };
    for (const Case& c : cases) {
        tmodule& m = Plain(0, 14, 1280, 1024);
        m.B_OutputMode[0] = 22;
        m.B_BoardClass = 1; // old = 1 whatever the date
        for (const int i : {0, 1}) {
            m.B_Image[0][i].I_LabelDirty = c.dirty;
            m.B_Image[0][i].I_LabelSize = c.size;
        }
        W_ControlWnd& w = Window();
        {
            Detached detached(0);
            w.SendMessage(WM_COMMAND, kLayout1, 0);
            const std::string what = "dirty " + std::to_string(c.dirty) + " size " + std::to_string(c.size);
            ExpectRates(GoalOf(m.B_Image[0][0]), c.zero, what);
            ExpectRates(GoalOf(m.B_Image[0][1]), c.one, what);
        }
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
}

TEST_F(Layout1, OldFlagIsTracedWithTheFirmwareDate) {
    struct Case {
        BYTE revision;
        DWORD date;
        int old;
    } cases[] = {
        {0, 0x20050818, 1}, {0, 0x20050819, 0}, {1, 0x20120101, 1}, {2, 0x20050818, 1}, {3, 0x20120101, 0}};
    for (const Case& c : cases) {
        tmodule& m = Plain(0, 16);
        m.B_BoardClass = c.revision;
        G_ZOLNet[kLink].m_BIOSver[0] = c.date;
        W_ControlWnd& w = Window();
        TraceCapture trace;
        w.SendMessage(WM_COMMAND, kLayout1, 0);
        char line[64];
        std::snprintf(line, sizeof line, "data %x old %d", static_cast<unsigned>(c.date), c.old);
        const auto lines = trace.Lines();
        EXPECT_NE(std::find(lines.begin(), lines.end(), line), lines.end()) << line;
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
}

// Family 8 leaves its odd images closed and in place, but ends their crop, full screen and lock.
TEST_F(Layout1, Family8OddImagesAreClearedButNeitherOpenedNorPlaced) {
    tmodule& m = Plain(0, 8, 1024, 768);
    for (int i = 0; i < 4; ++i) {
        timage& im = m.B_Image[0][i];
        im.I_IsOpen = 0;
        im.I_IsCrop = 1;
        im.I_IsFullScreen = 1;
        im.I_AspectMode = 0x80;
    }
    W_ControlWnd& w = Window();
    w.SendMessage(WM_COMMAND, kLayout1, 0);
    for (int i = 0; i < 4; ++i) {
        const timage& im = m.B_Image[0][i];
        EXPECT_EQ(im.I_IsOpen, i % 2 == 0 ? 1 : 0) << i;
        EXPECT_EQ(im.I_IsCrop, 0) << i;
        EXPECT_EQ(im.I_IsFullScreen, 0) << i;
        EXPECT_EQ(im.I_AspectMode & 0x80, 0) << i;
    }
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
    for (const auto& f : Windows0())
        EXPECT_EQ(f % 2, 0) << "odd image " << f << " placed";
    EXPECT_EQ(m.B_SlaveSeries[0], 0);
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
    // The pair tops 1 and 3 go to the front, the last frames of the command.
    const int code = G_OutputModeCode[m.B_OutputMode[0]];
    const auto tops = FramesOf([&](CZOL_Net& t) {
        t.ZOL_BringToTop(0, code, 1, 0);
        t.ZOL_BringToTop(0, code, 3, 0);
    });
    const auto got = Raw(emu);
    ASSERT_GE(got.size(), tops.size());
    EXPECT_EQ(
        std::vector<std::vector<uint8_t>>(got.end() - static_cast<std::ptrdiff_t>(tops.size()), got.end()),
        tops);
}

TEST_F(Layout1, OutputInFullScreenEndsWithEveryImageOpen) {
    tmodule& m = Plain(0, 16);
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 2;
    for (int i = 0; i < 4; ++i)
        m.B_Image[0][i].I_IsOpen = i == 2;
    m.B_Image[0][2].I_IsFullScreen = 1;
    W_ControlWnd& w = Window();
    w.SendMessage(WM_COMMAND, kLayout1, 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.B_Image[0][i].I_IsOpen, 1) << i;
        EXPECT_EQ(m.B_Image[0][i].I_IsFullScreen, 0) << i;
        EXPECT_TRUE(G_pImageWnd[kLink][0][0][i]->GetStyle() & WS_THICKFRAME) << i;
    }
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_EQ(m.B_FullScreenImage[0], kNoFullScreenImage);
}

// Product mode 2 from 0x20140212 on: each image's automatic aspect is switched off on the module.
TEST_F(Layout1, ProductMode2SendsTheAspectStateOfEachImage) {
    G_ProductMode = 2;
    tmodule& m = Plain(0, 16);
    G_ZOLNet[kLink].m_BIOSver[0] = twin.m_BIOSver[0] = 0x20140212;
    m.B_ParamBlock[0] = 0x0F;
    for (int i = 0; i < 4; ++i)
        m.B_Image[0][i].I_AspectMode = 0x30;
    W_ControlWnd& w = Window();
    w.SendMessage(WM_COMMAND, kLayout1, 0);
    EXPECT_EQ(m.B_ParamBlock[0], 0);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(m.B_Image[0][i].I_AspectMode, 0x10) << i;
        BYTE mask = static_cast<BYTE>(0x0F & ~((2u << i) - 1));
        BYTE state[3] = {static_cast<BYTE>(i), 0, 1};
        EXPECT_EQ(Occurrences([&](CZOL_Net& t) {
                      t.RUV_ANY(0, 0, &mask, static_cast<unsigned char>(i));
                      t.RUV_ANY(0, 46, state, static_cast<unsigned char>(i));
                  }),
                  1)
            << i;
    }
}

// Family 13 and family 15 of the first board variant take the centred quarters of the
// canvas layout in its native mode, and write no "Latest".
TEST_F(Layout1, Families13And15TakeTheCentredQuarters) {
    for (const int type : {13, 15}) {
        tmodule& a = Plain(0, type);
        tmodule& b = Plain(1, type);
        W_ControlWnd& w = Window();
        int counter = 0;
        w.PlaceQuadAroundCentre(1, 0, 3, &counter);
        emu.ClearRecords();
        w.SendMessage(WM_COMMAND, kLayout1, 0);
        for (int i = 0; i < 4; ++i) {
            const Rates got = GoalOf(a.B_Image[0][i]), want = GoalOf(b.B_Image[0][i]);
            EXPECT_NEAR(got.left, want.left, 0.01) << type << ", " << i;
            EXPECT_NEAR(got.top, want.top, 0.01) << type << ", " << i;
            EXPECT_NEAR(got.right, want.right, 0.01) << type << ", " << i;
            EXPECT_NEAR(got.bottom, want.bottom, 0.01) << type << ", " << i;
        }
        EXPECT_EQ(LatestFrames(), 0) << type;
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
}

// Type 18 takes the centred quarters too, every image at its native size bounded by its size limits
// (I_WD2, I_HD2 in canvas pixels, scaled to the output) and by half the output's height. The windows
// are held so that the rates stay as the layout computed them.
TEST_F(Layout1, Type18TakesTheCentredQuartersWithinItsSizeLimits) {
    struct Case {
        const char* name;
        int subType, WD2, HD2;
    } cases[] = {{"unbounded", 0, 4000, 4000}, {"narrow", 0, 200, 4000}, {"sub-type 64", 64, 4000, 4000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tmodule& m = Plain(0, 18);
        m.B_SubType = static_cast<BYTE>(c.subType);
        W_ControlWnd& w = Window();
        Hold(0);
        for (timage& im : m.B_Image[0])
            im.I_InputSize.I_WD2 = c.WD2, im.I_InputSize.I_HD2 = c.HD2;
        const RECT canvas = SnappedClientRect(&w, kLink, 0);
        w.SendMessage(WM_COMMAND, kLayout1, 0);
        // 816 x 465 native (600 lines on sub-type 64, which the 540 of half the output cuts), centred
        // on x = 960 of 1920; the narrow limit gives 200 canvas pixels of the canvas's width.
        const double U = (c.WD2 == 200 ? 200 * 1920 / canvas.Width() : 816) / 1920.0;
        const double H = (c.subType == 64 ? 540 : 465) / 1080.0;
        const double right = c.subType == 64 ? 1 : 0.5 + U;
        const Rates want[4] = {{0.5 - U, 0.5 - H, 0.5, 0.5},
                               {0.5, 0.5 - H, right, 0.5},
                               {0.5 - U, 0.5, 0.5, 0.5 + H},
                               {0.5, 0.5, right, 0.5 + H}};
        for (int i = 0; i < 4; ++i)
            ExpectRates(GoalOf(m.B_Image[0][i]), want[i], "image " + std::to_string(i));
        EXPECT_EQ(LatestFrames(), 0);
        w.DestroyWindow();
        guikit::ProcessEvents();
    }
}

// Type 17 writes its "Latest" once.
TEST_F(Layout1, Type17WritesLatest) {
    Plain(0, 17);
    W_ControlWnd& w = Window();
    w.SendMessage(WM_COMMAND, kLayout1, 0);
    EXPECT_EQ(LatestFrames(), 1);
}

// The quarters reach a family-13 board as 512 x 384 each on a 1024 x 768 output: the bottom row ends
// on the output's last line and keeps its full height.
TEST_F(Layout1, Family13QuartersKeepTheirFullHeightOnTheBoard) {
    Plain(0, 13, 1024, 768);
    W_ControlWnd& w = Window();
    emu.ClearRecords();
    w.SendMessage(WM_COMMAND, kLayout1, 0);
    guikit::ProcessEvents();
    const auto frames = FramesOfGroup(ctrl_zol::kGroupWindowPosition);
    ASSERT_EQ(frames.size(), 4u);
    const auto word = [](const std::vector<uint8_t>& d, size_t at) { return d[at] | d[at + 1] << 8; };
    for (const auto& f : frames) {
        ASSERT_GE(f.data.size(), 9u);
        const int image = f.data[0];
        SCOPED_TRACE("image " + std::to_string(image));
        EXPECT_EQ(word(f.data, 1), image % 2 * 512); // X
        EXPECT_EQ(word(f.data, 3), image / 2 * 384); // Y
        EXPECT_EQ(word(f.data, 5), 512);             // W
        EXPECT_EQ(word(f.data, 7), 384);             // H
    }
    w.DestroyWindow();
    guikit::ProcessEvents();
}
} // namespace
} // namespace screen_layouts_test::default_2x2_wire_tests
