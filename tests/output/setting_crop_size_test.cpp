// "Setting Crop Size" in crop mode over emulated modules: opening, the slider protocol by real input,
// arrows, typed percentages, other module kinds, lock aspect, OK and Cancel, and the window group.
#include <QElapsedTimer>
#include <QMouseEvent>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "controlwnd/trace_capture.h"
#include "crop_dialog_fixture.h"
#include "output/setting_crop_size.h"
#include "platform/c_number_text.h"

namespace output_dialogs::setting_crop_size_tests {
namespace {

using D = D_SettingCropSize;
using Bytes = std::vector<uint8_t>;
const Bytes kCropHead = {0x00};
constexpr size_t kCropLength = 11;

class CropSize : public OutputDialogs {
  protected:
    // Image 0 of module 1 on the whole output, cropped to 0.1 / 0.2 / 0.9 / 0.8.
    timage& WholeOutputImage(Kind kind = {}) {
        tmodule& m = Module(kind);
        timage& im = m.B_Image[0][0];
        Window(im, 0, 0, 1, 1);
        Crop(im, 0.1, 0.2, 0.9, 0.8);
        Windows();
        return im;
    }
    INT_PTR Open(const std::function<void(D&)>& script, int image = 0) {
        D dialog(Wnd(image), image, 0, 0);
        return Run<D>(dialog, script);
    }
    static std::vector<int> Positions(D& d) {
        return {d.m_Slider[D::kLeft].GetPos(), d.m_Slider[D::kTop].GetPos(), d.m_Slider[D::kRight].GetPos(),
                d.m_Slider[D::kBottom].GetPos()};
    }
    static std::vector<std::string> Texts(D& d) {
        return {d.GetDlgItemText(D::IDC_EDIT_L), d.GetDlgItemText(D::IDC_EDIT_T),
                d.GetDlgItemText(D::IDC_EDIT_R), d.GetDlgItemText(D::IDC_EDIT_B)};
    }
    static std::vector<Bytes> CropFrames() { return FramesOf(kCropHead, kCropLength); }
    // The crop frame of module 1, image 0: left, top, width, height, flags.
    static Bytes CropFrame(int l, int t, int w, int h, int flags, int image = 0) {
        return {0x55,           0xAA,
                0x1F,           0xE0,
                0x0B,           0xF4,
                0x00,           uint8_t(image),
                uint8_t(l),     uint8_t(l >> 8),
                uint8_t(t),     uint8_t(t >> 8),
                uint8_t(w),     uint8_t(w >> 8),
                uint8_t(h),     uint8_t(h >> 8),
                uint8_t(flags), 0x00};
    }
};

TEST_F(CropSize, OpensOnTheStoredCropInSourcePixelsAndPercent) {
    WholeOutputImage();
    Open([&](D& d) {
        EXPECT_EQ(Positions(d), (std::vector<int>{192, 216, 1728, 864}));
        EXPECT_EQ(Texts(d), (std::vector<std::string>{"10.00", "20.00", "90.00", "80.00"}));
        EXPECT_EQ(d.m_Slider[D::kLeft].GetRangeMax(), kOutW);
        EXPECT_EQ(d.m_Slider[D::kTop].GetRangeMax(), kOutH);
        for (const int id : {D::IDC_ENABLE, D::IDC_MARKERS, D::IDC_FRAME})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowVisible()) << id;
        EXPECT_FALSE(d.GetDlgItem(D::IDC_DEFAULT)->IsWindowEnabled());
        EXPECT_EQ(d.GetWindowText(), "Setting Crop Size");
        EXPECT_EQ(d.m_nMinWidth, 128);
        EXPECT_EQ(d.m_nHStep, 16);
        EXPECT_EQ(d.m_bChanged, 0);
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "setting_crop_size_crop_mode");
    });
    EXPECT_TRUE(Frames().empty());
}

// A stored crop of no width or height opens one unit wide, at the right edge inward; the source frame
// stays finite.
TEST_F(CropSize, ZeroSizeCropsOpenOneUnitWide) {
    const struct {
        double l, r, t, b;
        std::vector<int> want;
    } cases[] = {{0, 0, 0, 0, {0, 0, 1, 1}},
                 {50.0 / kOutW, 50.0 / kOutW, 0.5, 0.5, {50, 540, 51, 541}},
                 {1, 1, 1, 1, {1919, 1079, 1920, 1080}}};
    timage& im = WholeOutputImage();
    for (const auto& c : cases) {
        Crop(im, c.l, c.t, c.r, c.b);
        Open([&](D& d) {
            EXPECT_EQ(Positions(d), c.want);
            EXPECT_EQ(d.m_dOrgRight, c.want[2]);
            EXPECT_TRUE(std::isfinite(d.m_dSrcLeft) && std::isfinite(d.m_dSrcWidth));
            EXPECT_TRUE(std::isfinite(d.m_dSrcTop) && std::isfinite(d.m_dSrcHeight));
        });
    }
}

TEST_F(CropSize, HalfSizeWindowHasItsMinimumAndStep) {
    tmodule& m = Module();
    Windows();
    Open([&](D& d) {
        EXPECT_EQ(d.m_nMinWidth, 256);
        EXPECT_EQ(d.m_nMinHeight, 232);
        EXPECT_EQ(d.m_nHStep, 32);
        EXPECT_EQ(d.m_Slider[D::kLeft].GetLineSize(), 32);
        EXPECT_EQ(d.m_Slider[D::kTop].GetLineSize(), 1);
    });
    timage& im = m.B_Image[0][0];
    im.I_AspectMode = 0x80;
    im.I_AspectX = 16;
    im.I_AspectY = 9;
    Open([&](D& d) {
        EXPECT_EQ(d.m_nMinWidth, 416);
        EXPECT_EQ(d.m_nMinHeight, 234);
        EXPECT_EQ(d.GetWindowText(), "Setting Crop size (Lock Aspect Ratio 16:9)");
        for (const int id : {D::IDC_SLIDER_T, D::IDC_SLIDER_B, D::IDC_EDIT_T, D::IDC_EDIT_B, D::IDC_T_MINUS,
                             D::IDC_T_PLUS, D::IDC_B_MINUS, D::IDC_B_PLUS})
            EXPECT_FALSE(d.GetDlgItem(id)->IsWindowEnabled()) << id;
        EXPECT_TRUE(d.GetDlgItem(D::IDC_SLIDER_L)->IsWindowEnabled());
        guikit::ProcessEvents(30);
        guikit::SaveScreenshot(&d, "setting_crop_size_lock_aspect");
        // After Update B follows L and R: (R - L) x H / W, rounded.
        Type(d, D::IDC_EDIT_R, "40");
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(d.m_Slider[D::kBottom].GetPos(), int((768 - 0) * 100.0 / kOutW * kOutH * 0.01 + 0.5));
        EXPECT_EQ(d.GetDlgItemText(D::IDC_EDIT_B), CFormat("%.2f", 432 / 1080.0 * 100));
    });
}

// Locked at 16:9, a crop that starts below the top: after Update the height follows the width from T
// (480 wide: 270 high from 540), and a height that would leave the source moves T up so B is its
// bottom.
TEST_F(CropSize, LockedAspectKeepsTheHeightBelowTopInsideTheSource) {
    timage& im = WholeOutputImage({17, 0});
    Crop(im, 0, 0.5, 0.25, 1.0);
    im.I_AspectMode = 0x80;
    im.I_AspectX = 16;
    im.I_AspectY = 9;
    Open([&](D& d) {
        EXPECT_EQ(Positions(d), (std::vector<int>{0, 540, 480, 1080}));
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(Positions(d), (std::vector<int>{0, 540, 480, 810}));
        EXPECT_EQ(CropFrames(), (std::vector<Bytes>{CropFrame(0, 540, 480, 270, 1)}));
        Type(d, D::IDC_EDIT_R, "100");
        link.emu->ClearRecords();
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(Positions(d), (std::vector<int>{0, 0, 1920, 1080}));
        EXPECT_EQ(CropFrames(), (std::vector<Bytes>{CropFrame(0, 0, 1920, 1080, 1)}));
        guikit::Click(&d, IDCANCEL);
    });
}

// The first notification only tracks; the drag shows the value without sending; the release sends one
// crop and moves the window.
TEST_F(CropSize, ReleasingTheLeftSliderSendsOneCropAndMovesTheWindow) {
    timage& im = WholeOutputImage();
    Open([&](D& d) {
        DragSlider(d, D::IDC_SLIDER_L, {400, 300, 200}, [&] {
            EXPECT_EQ(d.m_dLeft, 200);
            EXPECT_EQ(d.GetDlgItemText(D::IDC_EDIT_L), "10.42");
            EXPECT_EQ(d.m_bChanged, 1);
            EXPECT_TRUE(CropFrames().empty()) << "nothing sent while dragging";
            EXPECT_EQ(im.I_CropSourceLeftRate, 0.1);
        });
        EXPECT_EQ(CropFrames(), (std::vector<Bytes>{CropFrame(200, 216, 1528, 648, 1)}));
        EXPECT_EQ(CropFrames().front(), (Bytes{0x55, 0xAA, 0x1F, 0xE0, 0x0B, 0xF4, 0x00, 0x00, 0xC8, 0x00,
                                               0xD8, 0x00, 0xF8, 0x05, 0x88, 0x02, 0x01, 0x00}));
        EXPECT_EQ(im.I_CropGoalLeftRate, 192.0 / kOutW);
        EXPECT_EQ(im.I_CropSourceLeftRate, 200.0 / kOutW);
        guikit::Click(&d, IDCANCEL);
    });
}

TEST_F(CropSize, FirstNotificationOfADragOnlyStartsTracking) {
    WholeOutputImage();
    Open([&](D& d) {
        QSlider* s = SliderOf(d, D::IDC_SLIDER_R);
        QPoint at = HandleCentre(s);
        QTest::mousePress(s, Qt::LeftButton, {}, at);
        for (int i = 0; i < 3 && !d.m_bTracking; ++i)
            QTest::mouseMove(s, at += QPoint(-1, 0));
        EXPECT_EQ(d.m_bTracking, 1);
        EXPECT_EQ(d.m_dRight, 1728) << "the first notification only tracks";
        QTest::mouseMove(s, at += QPoint(-3, 0));
        EXPECT_EQ(d.m_dRight, s->sliderPosition()) << "the next ones show the value";
        EXPECT_LT(d.m_dRight, 1728);
        EXPECT_TRUE(CropFrames().empty());
        QTest::mouseRelease(s, Qt::LeftButton, {}, at);
        EXPECT_EQ(d.m_bTracking, 0);
        EXPECT_EQ(d.m_dRight, s->sliderPosition()) << "the release takes the slider's own position";
        EXPECT_EQ(CropFrames().size(), 1u);
    });
}

TEST_F(CropSize, LeftStopsAtRightLessTheMinimum) {
    WholeOutputImage();
    Open([&](D& d) {
        DragSlider(d, D::IDC_SLIDER_L, {1000, 1700});
        EXPECT_EQ(d.m_dLeft, 1728 - 128);
        EXPECT_EQ(d.m_Slider[D::kLeft].GetPos(), 1600);
        ASSERT_EQ(CropFrames().size(), 1u);
        EXPECT_EQ(CropFrames().front(), CropFrame(1600, 216, 128, 648, 1));
    });
}

// A stored crop narrower than the minimum: the pinned edge stays inside the source (it went
// negative and left the dialog asking for the number again at OK).
TEST_F(CropSize, APinnedEdgeStaysInsideTheSource) {
    timage& im = WholeOutputImage();
    Crop(im, 0, 0, 50.0 / kOutW, 1);
    const INT_PTR r = Open([&](D& d) {
        QTest::mouseClick(d.GetDlgItem(D::IDC_L_PLUS)->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(d.m_dLeft, 0);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_EDIT_L), "0.00");
        guikit::Click(&d, IDOK);
    });
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(answers.Asked().empty());
    EXPECT_EQ(im.I_CropSourceLeftRate, 0);
}

TEST_F(CropSize, AnArrowKeySendsOnlyAtTheEndScrollAfterIt) {
    WholeOutputImage();
    Open([&](D& d) {
        Key(d, D::IDC_SLIDER_L, Qt::Key_Right, true, false);
        guikit::ProcessEvents();
        EXPECT_TRUE(CropFrames().empty());
        EXPECT_EQ(d.m_dLeft, 192);
        Key(d, D::IDC_SLIDER_L, Qt::Key_Right, false, true);
        EXPECT_EQ(d.m_dLeft, 208);
        EXPECT_EQ(CropFrames(), (std::vector<Bytes>{CropFrame(208, 216, 1520, 648, 1)}));
        // The bottom slider: the down key moves towards the bottom (a larger value), as on Windows.
        link.emu->ClearRecords();
        Key(d, D::IDC_SLIDER_B, Qt::Key_Down, true, true);
        EXPECT_EQ(d.m_dBottom, 865);
        EXPECT_EQ(CropFrames().size(), 1u);
    });
}

TEST_F(CropSize, ArrowButtonsApplyAtOnceAndStopAtTheRange) {
    WholeOutputImage();
    Open([&](D& d) {
        QTest::mouseClick(d.GetDlgItem(D::IDC_L_PLUS)->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(d.m_dLeft, 208);
        EXPECT_EQ(CropFrames().size(), 1u);
        QTest::mouseClick(d.GetDlgItem(D::IDC_T_MINUS)->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(d.m_dTop, 215);
        EXPECT_EQ(CropFrames().size(), 2u);
        d.m_Slider[D::kRight].SetPos(kOutW);
        d.m_dRight = kOutW;
        QTest::mouseClick(d.GetDlgItem(D::IDC_R_PLUS)->GetWidget(), Qt::LeftButton);
        EXPECT_EQ(d.m_Slider[D::kRight].GetPos(), kOutW) << "at the edge the slider stays";
        EXPECT_EQ(CropFrames().size(), 3u) << "and the apply still runs";
    });
}

TEST_F(CropSize, TypedPercentagesApplyOnUpdate) {
    timage& im = WholeOutputImage();
    Open([&](D& d) {
        Type(d, D::IDC_EDIT_L, "12.5");
        EXPECT_TRUE(CropFrames().empty());
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(d.m_dLeft, 240);
        EXPECT_EQ(d.m_Slider[D::kLeft].GetPos(), 240);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_EDIT_L), "12.50");
        EXPECT_EQ(im.I_CropSourceLeftRate, 240.0 / kOutW);
        EXPECT_EQ(CropFrames(), (std::vector<Bytes>{CropFrame(240, 216, 1488, 648, 1)}));
        EXPECT_EQ(im.I_CropGoalLeftRate, 240.0 / kOutW) << "240 is on the 16-pixel grid";
    });
}

TEST_F(CropSize, BadTextsAskForTheNumberAgainAndSendNothing) {
    WholeOutputImage();
    for (const char* text : {"1.2.3", "-5", "5a"}) {
        const size_t asked = answers.Asked().size();
        const INT_PTR r = Open([&](D& d) {
            Type(d, D::IDC_EDIT_T, text);
            guikit::Click(&d, D::IDC_UPDATE);
            guikit::Click(&d, IDOK);
            EXPECT_TRUE(d.IsWindowVisible()) << "OK keeps the dialog open after the prompt";
            link.emu->ClearRecords();
        });
        EXPECT_EQ(r, IDCANCEL);
        ASSERT_EQ(answers.Asked().size(), asked + 2) << text;
        const UserDialogRequest& box = answers.Asked()[asked];
        EXPECT_EQ(box.text, "Check input number again...");
        EXPECT_EQ(box.caption, "Error");
        EXPECT_EQ(box.flags & MB_ICONMASK, MB_ICONHAND);
    }
}

// Other kinds: type 18 takes no crop command, its window follows the whole-source frame; firmware up
// to 0x20050907 crops on a 1366-wide x scale.
TEST_F(CropSize, Type18MovesOnlyTheWindowAndOldFirmwareCropsOn1366) {
    timage& im18 = WholeOutputImage({18, 0, 0x20120101});
    Window(im18, 0.25, 0.25, 0.75, 0.75);
    Crop(im18, 0, 0, 1, 1);
    Open([&](D& d) {
        DragSlider(d, D::IDC_SLIDER_L, {480, 384});
        EXPECT_TRUE(CropFrames().empty());
        // Whole source on the window: 384 / 1920 of the source lies at 0.25 + 0.2 x 0.5.
        EXPECT_DOUBLE_EQ(im18.I_CropGoalLeftRate, 0.25 + 0.2 * 0.5);
        EXPECT_EQ(im18.I_CropSourceLeftRate, 0.2);
    });
    TearDown();
    SetUp();
    WholeOutputImage({17, 0, 0x20050907});
    Open([&](D& d) {
        DragSlider(d, D::IDC_SLIDER_L, {300, 384});
        // 0.2 of 1366 is 273.2: 273, even 272; the right edge 0.9 x 1366 = 1229.4: width 1229 - 273.
        EXPECT_EQ(CropFrames(), (std::vector<Bytes>{CropFrame(272, 216, 956, 648, 1)}));
    });
}

TEST_F(CropSize, OkWithoutAChangeSendsNothing) {
    WholeOutputImage();
    const INT_PTR r = Open([&](D& d) { guikit::Click(&d, IDOK); });
    EXPECT_EQ(r, IDOK);
    EXPECT_TRUE(Frames().empty());
}

TEST_F(CropSize, CancelAfterAChangeResendsTheOpeningCrop) {
    timage& im = WholeOutputImage();
    im.I_IsCrop = 0;
    const std::vector<double> goal = Goal(im), source = Source(im);
    const INT_PTR r = Open([&](D& d) {
        DragSlider(d, D::IDC_SLIDER_L, {300, 400});
        link.emu->ClearRecords();
        guikit::Click(&d, IDCANCEL);
    });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_EQ(CropFrames(), (std::vector<Bytes>{CropFrame(192, 216, 1536, 648, 0)})) << "I_IsCrop as it is";
    EXPECT_EQ(Goal(im), goal);
    EXPECT_EQ(Source(im), source);
}

// Two members of a window group behind the group's full screen: Cancel without a change sends nothing
// but shows the open windows and hides the closed ones of both members, up to their image counts.
TEST_F(CropSize, CancelWithoutAChangeRefreshesTheWindowGroup) {
    for (int id : {1, 2}) {
        tmodule& m = Module({}, id);
        m.B_GroupIndex[0] = 0;
        m.B_Image[0][3].I_IsOpen = 0;
        Windows(id);
        SetGroupMember(0, static_cast<BYTE>(id), 0, kLink);
        Wnd(1, id)->ShowWindow(SW_HIDE);
        Wnd(3, id)->ShowWindow(SW_SHOW);
        new W_ImageWnd(canvas.get(), kLink, id, 0, 5); // a window past the output's image count
        Wnd(5, id)->ShowWindow(SW_HIDE);
    }
    G_GroupLayoutFullScreen[0] = 1;
    const INT_PTR r = Open([&](D& d) { guikit::Click(&d, IDCANCEL); });
    EXPECT_EQ(r, IDCANCEL);
    EXPECT_TRUE(Frames().empty());
    for (int id : {1, 2}) {
        EXPECT_TRUE(Wnd(1, id)->IsWindowVisible()) << id;
        EXPECT_FALSE(Wnd(3, id)->IsWindowVisible()) << id;
        EXPECT_FALSE(Wnd(5, id)->IsWindowVisible()) << "the walk stops at the image count";
    }
}

// With the module answering the first crop after 3 s, a release that comes meanwhile waits: its crop
// goes out only after the first one's answer and that apply's window position.
TEST_F(CropSize, ASecondReleaseWaitsForTheFirstCommand) {
    WholeOutputImage();
    link.emu->QueueReply(zolemu::Reply{zolemu::AckBytes(1), {}, 3000});
    QElapsedTimer clock;
    Open([&](D& d) {
        QSlider* r = SliderOf(d, D::IDC_SLIDER_R);
        DragSlider(d, D::IDC_SLIDER_L, {300, 400}, [&] {
            // The second drag, on R, queued behind the first release.
            const QPoint at = HandleCentre(r);
            for (auto [type, p] : {std::pair{QEvent::MouseButtonPress, at},
                                   {QEvent::MouseMove, at + QPoint(-2, 0)},
                                   {QEvent::MouseMove, at + QPoint(-6, 0)},
                                   {QEvent::MouseButtonRelease, at + QPoint(-6, 0)}})
                QCoreApplication::postEvent(
                    r,
                    new QMouseEvent(type, QPointF(p), r->mapToGlobal(QPointF(p)),
                                    type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                                    type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, {}));
            clock.start();
        });
        EXPECT_GE(clock.elapsed(), 2900) << "the first release waited for its answer";
        EXPECT_TRUE(guikit::WaitFor([&] { return CropFrames().size() == 2; }, 5000));
    });
    std::vector<int> order; // 0: a crop, 1: anything else
    for (const auto& f : Frames())
        order.push_back(f.data.size() == kCropLength && f.data[0] == 0x00 ? 0 : 1);
    ASSERT_GE(order.size(), 3u);
    EXPECT_EQ(order.front(), 0);
    EXPECT_EQ(order[1], 1) << "the first apply's window position comes before the second crop";
    const auto crops = CropFrames();
    ASSERT_EQ(crops.size(), 2u);
    EXPECT_EQ(crops[0][8] | crops[0][9] << 8, 400);
    EXPECT_EQ(crops[1][8] | crops[1][9] << 8, 400) << "the second one moves R only";
    EXPECT_LT(crops[1][12] | crops[1][13] << 8, 1728 - 400);
}

TEST_F(CropSize, AFailedCropIsTracedAndTheRecordsKeepTheNewValues) {
    timage& im = WholeOutputImage();
    TraceCapture trace;
    link.emu->SetAckStatus(0);
    Open([&](D& d) { DragSlider(d, D::IDC_SLIDER_L, {300, 400}); });
    EXPECT_EQ(im.I_CropSourceLeftRate, 400.0 / kOutW);
    EXPECT_TRUE(guikit::WaitFor([&] { return trace.Has("ZOL_8000_Crop ID1 Link5 failed, result 0"); }));
}

// Under a comma-decimal locale the texts keep their point and a typed point still reads.
TEST_F(CropSize, TextsAreTheSameUnderAGermanLocale) {
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "de_DE.UTF-8 (locales, locale-gen)";
    WholeOutputImage();
    Open([&](D& d) {
        EXPECT_EQ(Texts(d), (std::vector<std::string>{"10.00", "20.00", "90.00", "80.00"}));
        Type(d, D::IDC_EDIT_L, "12.5");
        guikit::Click(&d, D::IDC_UPDATE);
        EXPECT_EQ(d.m_dLeft, 240);
    });
    std::setlocale(LC_ALL, previous.c_str());
}

} // namespace
} // namespace output_dialogs::setting_crop_size_tests
