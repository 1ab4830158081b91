// The Image Trim dialog over a module of families 8, 9 and 11 on an emulated board, driven by real
// input on its scroll bars and buttons; what it sends is compared with the same library calls on a
// twin link.
#include <QAbstractButton>

#include "adjust/image_trim.h"
#include "adjust/vga_router.h"
#include "adjustment_fixture.h"
#include "controlwnd/shared_bitmaps.h"
#include "moduledb/helpers.h"

namespace adjust_test::image_trim_tests {
namespace {

using T = D_ImageTrim;

class ImageTrim : public AdjustmentTest {
  protected:
    void SetUp() override {
        AdjustmentTest::SetUp();
        for (int s = 0; s < 10; ++s) {
            G_ImageButtonBitmaps[s] = std::make_unique<CBitmap>();
            G_ImageButtonBitmaps[s]->LoadBitmap(UINT(229 + s));
        }
    }
    void TearDown() override {
        DeleteSharedBitmaps();
        AdjustmentTest::TearDown();
    }
    INT_PTR RunTrim(const std::function<void(T&)>& script) {
        T dialog(canvas.get());
        return guikit::RunModal(dialog, [&](CDialog& d) {
            guikit::ProcessEvents(20);
            ClearFrames();
            script(static_cast<T&>(d));
        });
    }
    // The position and crop command of image i as the record has it, with its trim, on the twin.
    static void Placement(CZOL_Net& t, int i) {
        const tmodule& m = G_Module[kLink][kID];
        const timage& im = m.B_Image[0][i];
        RECT crop{}, window{};
        ModuleRateToRect1366(kLink, kID, im.I_CropSourceLeftRate, im.I_CropSourceTopRate,
                             im.I_CropSourceRightRate, im.I_CropSourceBottomRate, kW, kH, &crop);
        ModuleRateToRect(kLink, kID, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, kW, kH, &window);
        const int* off = m.B_InputOffset[0];
        t.PLOX_Set_PosCrop(kID, i, m.B_VideoStandard[0], POINT{kW, kH}, crop, window,
                           RECT{off[0], off[1], off[2], off[3]},
                           RECT{im.TrimLeft(), im.TrimTop(), im.TrimRight(), im.TrimBottom()}, 1);
    }
    // A placement frame since the last check equals the twin's for image i with the record's trim.
    void ExpectPlacement(int i, const std::string& what) {
        const auto want = FramesOf([i](CZOL_Net& t) { Placement(t, i); });
        const auto frames = FramesOfKind([i](CZOL_Net& t) { Placement(t, i); });
        ASSERT_FALSE(frames.empty() || want.empty()) << what;
        EXPECT_NE(std::find(frames.begin(), frames.end(), want.back()), frames.end()) << what;
    }
    static QImage Face(T& d, int button) {
        auto* b = static_cast<QAbstractButton*>(d.GetDlgItem(int(T::IDC_IMAGE1) + button)->GetWidget());
        return b->icon().pixmap(b->iconSize()).toImage();
    }
    static QRgb Swatch(int s) { return G_ImageButtonBitmaps[s]->Image().pixel(7, 5); }
};

// The ranges, steps and live send: an arrow moves 1, a page 2, Top stops at 150 and Left at 200; the
// trim travels in the position and crop command; an unchanged value (the end of a scroll) sends nothing.
TEST_F(ImageTrim, BarsStepAndSendTheTrimLive) {
    tmodule& m = Module({9});
    RunTrim([&](T& d) {
        EXPECT_EQ(Range(d, T::IDC_TOP), (std::pair<int, int>{0, 150}));
        EXPECT_EQ(Range(d, T::IDC_BOTTOM), (std::pair<int, int>{0, 150}));
        EXPECT_EQ(Range(d, T::IDC_LEFT), (std::pair<int, int>{0, 200}));
        EXPECT_EQ(Range(d, T::IDC_RIGHT), (std::pair<int, int>{0, 200}));
        // The command as the record stands before the window's geometry is committed again.
        m.B_Image[0][0].SetTrimLeft(1);
        const auto leftOne = FramesOf([](CZOL_Net& t) { Placement(t, 0); });
        m.B_Image[0][0].SetTrimLeft(0);
        ClickArrow(d, T::IDC_LEFT);
        EXPECT_EQ(m.B_Image[0][0].TrimLeft(), 1);
        EXPECT_EQ(d.GetDlgItemText(T::IDC_LEFT_BOX), "1");
        const auto sent = FramesOfKind([](CZOL_Net& t) { Placement(t, 0); });
        ASSERT_FALSE(sent.empty() || leftOne.empty());
        EXPECT_EQ(sent.front(), leftOne.back()) << "left 1, sent first";
        d.SendMessage(WM_HSCROLL, SB_PAGERIGHT,
                      reinterpret_cast<LPARAM>(d.GetDlgItem(T::IDC_TOP)->GetSafeHwnd()));
        EXPECT_EQ(m.B_Image[0][0].TrimTop(), 2);
        ExpectPlacement(0, "top 2");
        d.SendMessage(WM_HSCROLL, SB_ENDSCROLL,
                      reinterpret_cast<LPARAM>(d.GetDlgItem(T::IDC_TOP)->GetSafeHwnd()));
        guikit::ProcessEvents(20);
        EXPECT_TRUE(Settled(emu, 50).empty()) << "the end of a scroll sends nothing";
        for (const auto& [bar, most] : {std::pair<UINT, int>{T::IDC_TOP, 150}, {T::IDC_LEFT, 200}}) {
            d.Control<CScrollBar>(bar)->SetScrollPos(most - 1);
            d.SendMessage(WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, most - 1),
                          reinterpret_cast<LPARAM>(d.GetDlgItem(bar)->GetSafeHwnd()));
            for (int k = 0; k < 3; ++k)
                d.SendMessage(WM_HSCROLL, SB_PAGERIGHT,
                              reinterpret_cast<LPARAM>(d.GetDlgItem(bar)->GetSafeHwnd()));
            EXPECT_EQ(Pos(d, bar), most) << bar;
        }
        EXPECT_EQ(m.B_Image[0][0].TrimTop(), 150);
        EXPECT_EQ(m.B_Image[0][0].TrimLeft(), 200);
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.B_Image[0][0].TrimTop(), 150) << "OK keeps what was sent";
}

// Cancel after trimming several images puts every image's trim back and sends every open image again.
TEST_F(ImageTrim, CancelRestoresAndResendsEveryOpenImage) {
    tmodule& m = Module({8});
    m.B_Image[0][3].I_IsOpen = 0;
    m.B_Image[0][1].SetTrimLeft(7);
    RunTrim([&](T& d) {
        EXPECT_FALSE(d.GetDlgItem(T::IDC_IMAGE1 + 3)->IsWindowEnabled()) << "a closed image";
        ClickArrow(d, T::IDC_BOTTOM);
        guikit::Click(&d, T::IDC_IMAGE1 + 1);
        EXPECT_EQ(d.GetDlgItemText(T::IDC_LEFT_BOX), "7");
        ClickArrow(d, T::IDC_RIGHT);
        guikit::Click(&d, T::IDC_DEFAULT);
        EXPECT_EQ(m.B_Image[0][1].TrimLeft(), 0);
        ClearFrames();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(m.B_Image[0][0].TrimBottom(), 0);
    EXPECT_EQ(m.B_Image[0][1].TrimLeft(), 7);
    EXPECT_EQ(m.B_Image[0][1].TrimRight(), 0);
    const auto sent = FramesOfKinds([](CZOL_Net& t) {
        for (int i : {0, 1, 2})
            Placement(t, i);
    });
    ASSERT_GE(sent.first.size(), 3u);
    EXPECT_EQ(std::vector<std::vector<uint8_t>>(sent.first.begin(), sent.first.begin() + 3), sent.second);
}

// The faces: red, lime, blue, yellow; on a Marcato Image1 and Image3 show their VGA source's swatch.
TEST_F(ImageTrim, FacesShowTheSourceColours) {
    for (const int family : {9, 11}) {
        SCOPED_TRACE(family);
        tmodule& m = Module({family});
        m.B_Image[0][0].I_VgaInput = 5;
        m.B_Image[0][2].I_VgaInput = 6;
        RunTrim([&](T& d) {
            const int first = family == 11 ? 5 : 0, third = family == 11 ? 6 : 2;
            EXPECT_EQ(Face(d, 0).pixel(7, 5), Swatch(first));
            EXPECT_EQ(Face(d, 1).pixel(7, 5), Swatch(8));
            EXPECT_EQ(Face(d, 2).pixel(7, 5), Swatch(third));
            EXPECT_EQ(Face(d, 3).pixel(7, 5), Swatch(9));
            guikit::Click(&d, IDOK);
        });
        for (auto& w : G_pImageWnd[kLink][kID][0]) {
            delete w;
            w = nullptr;
        }
    }
}

// Under the full-screen layout the dialog opens on the layout's image, and another choice becomes it.
TEST_F(ImageTrim, FullScreenLayoutFollowsTheChoice) {
    tmodule& m = Module({9});
    m.I_IsFullScreenLayout() = 1;
    m.I_FullScreenLayoutImage = 2;
    RunTrim([&](T& d) {
        EXPECT_EQ(d.m_Selected, 2);
        EXPECT_EQ(d.IsDlgButtonChecked(T::IDC_IMAGE1 + 2), UINT(BST_CHECKED));
        guikit::Click(&d, T::IDC_IMAGE1 + 1);
        EXPECT_EQ(m.I_FullScreenLayoutImage, 1);
        guikit::Click(&d, IDOK);
    });
}

// With an image to the back a choice changes neither the stacking nor the stored fade level; without,
// the chosen image goes over its partner and the level follows its pair.
TEST_F(ImageTrim, AnImageToBackKeepsTheStacking) {
    for (const bool toBack : {true, false}) {
        SCOPED_TRACE(toBack);
        tmodule& m = Module({9});
        m.B_Image[0][0].I_ToBack = toBack ? 1 : 0;
        m.B_WndSeries_Slave2[0] = 2, m.B_WndSeries_Slave2[1] = 3;
        m.B_SlaveSeries[0] = 1, m.B_SlaveSeries[1] = 0;
        m.I_FadeLevel = 32;
        RunTrim([&](T& d) {
            guikit::Click(&d, T::IDC_IMAGE1 + 2);
            guikit::Click(&d, IDOK);
        });
        EXPECT_EQ(m.I_FadeLevel, toBack ? 32 : 0);
        EXPECT_EQ(m.B_WndSeries_Slave2[1], toBack ? 3 : 2);
        EXPECT_EQ(m.B_SlaveSeries[1], toBack ? 0 : 1);
        for (auto& w : G_pImageWnd[kLink][kID][0]) {
            delete w;
            w = nullptr;
        }
    }
}

// With the router layout on, closing raises the router's top image and sends the fade level found
// at opening through the module's router panel.
TEST_F(ImageTrim, RouterCloseResendsTheSavedFadeLevel) {
    tmodule& m = Module({11});
    m.I_IsVgaRouterLayout() = 1;
    m.I_VgaRouterLayoutImage = 1;
    m.I_FadeLevel = 20;
    D_VGARouter router(canvas.get(), kLink, kID);
    m.m_pVGARouterDlg = &router;
    RunTrim([&](T& d) {
        guikit::Click(&d, T::IDC_IMAGE1 + 2);
        EXPECT_EQ(m.I_FadeLevel, 0);
        ClearFrames();
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(m.I_FadeLevel, 20);
    const auto sent = FramesOfKinds([&](CZOL_Net& t) {
        t.ZOL_BringToTop(kID, code, 1, 0);
        t.PLOX_Ali_FadeLevel(kID, 20);
    });
    EXPECT_EQ(sent.first, sent.second);
    m.m_pVGARouterDlg = nullptr;
}

// Without an open image the dialog stays inert: bars off, Default and OK send nothing of a trim.
TEST_F(ImageTrim, NoOpenImageLeavesItInert) {
    tmodule& m = Module({9});
    for (int i = 0; i < 4; ++i)
        m.B_Image[0][i].I_IsOpen = 0;
    RunTrim([&](T& d) {
        EXPECT_FALSE(d.GetDlgItem(T::IDC_TOP)->IsWindowEnabled());
        guikit::Click(&d, T::IDC_DEFAULT);
        EXPECT_EQ(d.m_Changed, 0);
        guikit::Click(&d, IDCANCEL);
    });
}

// A screenshot of the dialog on a Marcato, its bars moved.
TEST_F(ImageTrim, Screenshot) {
    tmodule& m = Module({11});
    m.B_Image[0][0].I_VgaInput = 3;
    m.B_Image[0][0].SetTrimTop(40);
    m.B_Image[0][0].SetTrimRight(120);
    RunTrim([&](T& d) {
        d.Invalidate();
        EXPECT_FALSE(guikit::SaveScreenshot(&d, "image_trim").empty());
        guikit::Click(&d, IDOK);
    });
}

} // namespace
} // namespace adjust_test::image_trim_tests
