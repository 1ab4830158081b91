// "Setting Layout" over emulated modules: the rectangles of both dialogs and the mode corrections,
// family 8's disabled choices and skipped odd images, a full-screen output brought back, the layout
// bitmaps checked by ImageMagick and the PNGs.
#include <QStyle>

#include <cstdio>
#include <string>
#include <vector>

#include "crop_dialog_fixture.h"
#include "output/setting_layout.h"

namespace output_dialogs::setting_layout_tests {
namespace {

using Rect = std::vector<double>;

class SettingLayout : public OutputDialogs {
  protected:
    template <class D> INT_PTR Open(UINT choice, const std::string& shot = {}) {
        D dialog(nullptr);
        return Run<D>(dialog, [&](D& d) {
            if (!shot.empty()) {
                guikit::ProcessEvents(30);
                guikit::SaveScreenshot(&d, shot);
            }
            if (choice) guikit::Click(&d, static_cast<int>(choice));
            guikit::Click(&d, IDOK);
        });
    }
    static void ExpectNear(const Rect& got, const Rect& want, const std::string& what, double within = 1e-9) {
        ASSERT_EQ(got.size(), want.size());
        for (size_t k = 0; k < got.size(); ++k)
            EXPECT_NEAR(got[k], want[k], within) << what << " [" << k << "]";
    }
};

TEST_F(SettingLayout, LargeImageBesideThreeOn16x9) {
    tmodule& m = Module({17, 0});
    Windows();
    for (int i = 0; i < 4; ++i)
        Crop(m.B_Image[0][i], 0.1, 0.1, 0.9, 0.9);
    m.B_Image[0][3].I_IsOpen = 0;
    double r[kImagesPerOutput][4] = {};
    LayoutRects16x9(2, 4, r);
    const Rect want[4] = {{0.7496339678, 0, 1.0, 0.333333333},
                          {0.7496339678, 0.333333333, 1.0, 0.666666666},
                          {0, 0, 0.7496339678, 1.0},
                          {0.7496339678, 0.666666666, 1.0, 1.0}};
    for (int i = 0; i < 4; ++i)
        ExpectNear(Rect(r[i], r[i] + 4), want[i], "image " + std::to_string(i));
    EXPECT_EQ(Open<D_SettingLayout16x9>(1347, "setting_layout_16x9"), IDOK);
    // The windows as ApplyGeometry fitted them to the canvas's pixels.
    for (int i = 0; i < 4; ++i)
        ExpectNear(Goal(m.B_Image[0][i]), want[i], "window " + std::to_string(i), 2.0 / kCanvasH);
    EXPECT_EQ(Source(m.B_Image[0][1]), (Rect{0, 0, 1, 1}));
    EXPECT_EQ(m.B_Image[0][3].I_IsOpen, 1);
    EXPECT_TRUE(Wnd(3)->IsWindowVisible());
    EXPECT_FALSE(Frames().empty()) << "the windows sent";
}

// Rows and columns of the grid with the corrections of the output mode (mode indexes).
TEST_F(SettingLayout, GridRowsColumnsAndModeCorrections) {
    tmodule& m = Module({17, 0});
    double r[kImagesPerOutput][4] = {};
    m.B_OutputMode[0] = 20;
    LayoutRectsGrid(m, 2, 4, r);
    ExpectNear(Rect(r[2], r[2] + 4), {0.505747, 0.5, 0.75, 0.75}, "row 2, mode 20");
    m.B_OutputMode[0] = 38;
    LayoutRectsGrid(m, 7, 4, r);
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(r[i][0], 0.75, 1e-12) << i;
        EXPECT_NEAR(r[i][2], 1.01, 1e-12) << i;
        EXPECT_NEAR(r[i][1], i * 0.25, 1e-12) << i;
    }
    m.B_OutputMode[0] = 9;
    LayoutRectsGrid(m, 0, 4, r);
    EXPECT_NEAR(r[2][2], 0.755, 1e-12) << "mode 9";
    m.B_OutputMode[0] = 14;
    LayoutRectsGrid(m, 1, 4, r);
    EXPECT_NEAR(r[1][2], 0.51, 1e-12) << "row, odd image, mode 14";
    EXPECT_NEAR(r[2][2], 0.75, 1e-12);
    // A type-18 module keeps image 4's rectangle.
    m.I_Style = 18;
    m.B_OutputMode[0] = 0;
    r[4][0] = 0.123;
    LayoutRectsGrid(m, 0, 6, r);
    EXPECT_EQ(r[4][0], 0.123);
    EXPECT_NEAR(r[5][0], 1.25, 1e-12) << "beyond the edge, passed on";
}

TEST_F(SettingLayout, Family8DisablesTheGridAndSkipsOddImagesOn16x9) {
    tmodule& m = Module({8, 0});
    Windows();
    const Rect before = Goal(m.B_Image[0][0]);
    D_SettingLayout grid(nullptr);
    Run<D_SettingLayout>(grid, [&](D_SettingLayout& d) {
        for (int id = 1325; id <= 1332; ++id)
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_EQ(d.m_bApply, 0);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(Goal(m.B_Image[0][0]), before) << "OK changes nothing";
    EXPECT_TRUE(Frames().empty());
    m.B_Image[0][1].I_IsOpen = 0;
    m.B_Image[0][2].I_IsOpen = 0;
    Open<D_SettingLayout16x9>(0);
    ExpectNear(Goal(m.B_Image[0][1]), {0.7496339678, 0, 1.0, 0.333333333}, "odd image written");
    EXPECT_EQ(m.B_Image[0][1].I_IsOpen, 0) << "not opened";
    EXPECT_EQ(m.B_Image[0][2].I_IsOpen, 1);
    EXPECT_EQ(m.B_WndSeries_Slave2[0], 2);
    EXPECT_EQ(m.B_SlaveSeries[1], 1);
}

// A full-screen output comes out of full screen; the windows get their sizing border back; the
// border byte of the full-screen image goes whole (an off border stays off).
TEST_F(SettingLayout, FullScreenOutputComesBack) {
    tmodule& m = Module({15, 0});
    Windows();
    m.B_FullScreen[0] = 1;
    m.B_FullScreenImage[0] = 1;
    m.B_Image[0][1].I_IsFullScreen = 1;
    m.B_Image[0][1].I_Border = 0x83;
    for (int i = 0; i < 4; ++i)
        Wnd(i)->ModifyStyle(WS_THICKFRAME, 0);
    Open<D_SettingLayout>(1330, "setting_layout");
    EXPECT_EQ(m.B_FullScreenImage[0], 99);
    EXPECT_EQ(m.B_FullScreen[0], 0);
    EXPECT_EQ(m.B_Image[0][1].I_IsFullScreen, 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Wnd(i)->GetStyle() & WS_THICKFRAME) << i;
    for (int i = 0; i < 4; ++i) {
        const Rect g = Goal(m.B_Image[0][i]);
        EXPECT_NEAR(g[0], 0.25, 2.0 / kCanvasW) << "column 1, image " << i;
        EXPECT_LE(g[2], 1.0) << i;
        EXPECT_LE(g[3], 1.0) << i;
    }
    int borders = 0;
    for (const auto& f : Frames())
        if (!f.data.empty() && f.data[0] == 0x65) {
            ++borders;
            EXPECT_EQ(f.data[1], 1) << "the full-screen image";
            EXPECT_EQ(f.data[2], 0x83) << "the whole byte";
        }
    EXPECT_EQ(borders, 4) << "once per image";
}

// Families 8, 9 and 11 set the layer lists and raise images 1 and 3, each raise followed by its
// fade level; an image count of 0 still does.
TEST_F(SettingLayout, OlderFamiliesRaiseImages1And3WithNoImages) {
    tmodule& m = Module({9, 0});
    m.B_ImageCount[0] = 0;
    m.B_OutputMode[0] = 0;
    Open<D_SettingLayout>(0);
    EXPECT_EQ(m.B_WndSeries_Slave1[1], 1);
    EXPECT_EQ(m.B_WndSeries_Slave2[1], 3);
    std::vector<std::vector<uint8_t>> data;
    for (const auto& f : Frames())
        data.push_back(f.data);
    ASSERT_EQ(data.size(), 4u);
    EXPECT_EQ(data[0], (std::vector<uint8_t>{0x45, 0x41}));
    EXPECT_EQ(data[2], (std::vector<uint8_t>{0x45, 0x43}));
    EXPECT_NE(data[1][0], 0x45) << "the fade level after each raise";
    EXPECT_EQ(data[1].back(), 32);
    EXPECT_EQ(data[3].back(), 0);
}

// Families 15 and 16: the clock's rectangle follows image 0's new right edge, 80 lines high.
TEST_F(SettingLayout, ClockFollowsImage0) {
    tmodule& m = Module({16, 0});
    Windows();
    m.B_Clock[0].ClockFlags = 1;
    double* c = m.B_Clock[0].ClockRate;
    c[0] = 0.1, c[1] = 0.2, c[2] = 0.9, c[3] = 0.9;
    Open<D_SettingLayout>(0);
    EXPECT_DOUBLE_EQ(c[2], 0.25);
    EXPECT_DOUBLE_EQ(c[3], 0.2 + 80.0 / kOutH);
    EXPECT_DOUBLE_EQ(c[0], 0.1);
}

// The layout pictures: 16-colour bitmaps, 24 x 24 and 32 x 18.
TEST_F(SettingLayout, BitmapsAreSixteenColours) {
    for (int n : {296, 300, 301, 302, 303, 304, 305, 306, 307, 308, 309, 310}) {
        const std::string path =
            std::string(QUILLON_SOURCE_DIR) + "/resources/bitmaps/" + std::to_string(n) + ".bmp";
        const std::string cmd = "identify -format '%w %h %k %z' " + path;
        char out[64] = {};
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_TRUE(p);
        const size_t got = std::fread(out, 1, sizeof out - 1, p);
        pclose(p);
        EXPECT_GT(got, 0u) << n;
        const std::string want = n >= 307 ? "32 18" : "24 24";
        EXPECT_EQ(std::string(out).substr(0, 5), want) << n;
        int w = 0, h = 0, colours = 0, depth = 0;
        ASSERT_EQ(std::sscanf(out, "%d %d %d %d", &w, &h, &colours, &depth), 4) << out;
        EXPECT_LE(colours, 16) << n;
        EXPECT_GE(colours, 5) << n << ": grey and four frames";
    }
}

} // namespace
} // namespace output_dialogs::setting_layout_tests
