// The Image Adjustment dialog's sliders and controls at opening by module kind: ranges, what is
// enabled, the type-17 HD captions, the lower colour key's firmware gate, gamma shown and drawn.
#include <cmath>

#include "adjust/gamma_scale.h"
#include "adjustment_fixture.h"

namespace adjust_test::adjustment_controls_tests {
namespace {

// Opens the adjustment dialog on one module's records and checks its controls against what that
// kind of module allows. Each test fills the record through Module, then passes Run a lambda that
// inspects the dialog and ends by clicking OK or Cancel. Where a control is moved, the frames sent
// are compared with those a direct call for the same value produces. Tests that set up a module
// more than once delete the image windows in G_pImageWnd in between.
class Controls : public AdjustmentTest {};

// Sub-types 64 and 65 work in signed ranges; a thumb dragged below zero sends the signed value.
TEST_F(Controls, Type17ColourSubTypesUseSignedRangesAndNegativeThumbs) {
    Module({17, 64});
    model->SetMemory(kID, 7, 0, 0xCC82, {0x00, 0x04}); // image 0 has colour
    // The twin sends the expected frame further down, so it gets the same memory as the model
    // under test.
    twinModel->SetMemory(kID, 7, 0, 0xCC82, {0x00, 0x04});
    // Starts near the lower end of -1024 to 1023, leaving a wide negative stretch for the drag to
    // land in.
    G_Module[kLink][kID].B_Image[0][0].I_Adjust[6] = -1000; // hue
    Run([&](D& d) {
        EXPECT_EQ(Range(d, D::kSlider[D::kBrightness]), std::make_pair(-128, 127));
        EXPECT_EQ(Range(d, D::kSlider[D::kSaturation]), std::make_pair(0, 2047));
        EXPECT_EQ(Range(d, D::kSlider[D::kContrast]), std::make_pair(0, 1023));
        EXPECT_EQ(Range(d, D::kSlider[D::kHue]), std::make_pair(-1024, 1023));
        EXPECT_TRUE(Enabled(d, D::kSlider[D::kHue]));
        EXPECT_FALSE(Enabled(d, D::IDC_KEY_HIGH));
        DragThumb(d, D::kSlider[D::kHue], {8, 16});
        const int v = d.m_Value[D::kHue];
        // The exact value depends on where the thumb lands, so only bounds are checked: above
        // -1000 proves that it moved, below zero keeps the sign under test.
        ASSERT_LT(v, 0);
        ASSERT_GT(v, -1000);
        auto frames = FramesOfKind([&](CZOL_Net& t) { t.RUV_HD_Adjustment(kID, 0, 3, v, 0); });
        twin.RUV_HD_Adjustment(kID, 0, 3, v, 0);
        ASSERT_FALSE(frames.empty());
        // A drag can send several values on its way; only the last one has to match the value the
        // dialog ended on.
        EXPECT_EQ(frames.back(), Settled(twinEmu, 50).back()) << "the last value, signed";
        ClearFrames();
        guikit::Click(&d, IDOK);
    });
}

// Unlike the test before, this one writes no colour bytes to the model, so only the sliders that
// need colour go off.
TEST_F(Controls, Type17ColourSubTypesWithoutColourTakeSaturationAndHueAway) {
    Module({17, 65});
    Run([&](D& d) {
        EXPECT_FALSE(Enabled(d, D::kSlider[D::kSaturation]));
        EXPECT_FALSE(Enabled(d, D::kSlider[D::kHue]));
        EXPECT_TRUE(Enabled(d, D::kSlider[D::kBrightness]));
        guikit::Click(&d, IDOK);
    });
}

TEST_F(Controls, Type18Image5HasFullRangesAndImage6IsOff) {
    Module({18, 0, 0, 0x20120101, 5});
    Run([&](D& d) {
        EXPECT_EQ(Range(d, D::kSlider[D::kSaturation]), std::make_pair(0, 127));
        EXPECT_EQ(Range(d, D::kSlider[D::kHue]), std::make_pair(-128, 127));
        EXPECT_FALSE(Enabled(d, D::IDC_FIRST_IMAGE_RADIO + 5));
        guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + 4);
        // Ranges follow the selected image: hue ran from -128 to 127 at opening, and after image 5
        // (radio index 4) is picked the sliders from brightness to hue run from 0 to 255.
        for (int c = D::kBrightness; c <= D::kHue; ++c)
            EXPECT_EQ(Range(d, D::kSlider[c]), std::make_pair(0, 255)) << c;
        guikit::Click(&d, IDOK);
    });
}

// Families 8, 9, 11: Sharpness on images 2 and 4, Cb and Cr on images 1 and 3.
TEST_F(Controls, PloxSharpnessOnOddImagesAndCbCrOnEvenOnes) {
    for (int type : {8, 9, 11}) {
        SCOPED_TRACE(type);
        Module({type});
        Run([&](D& d) {
            for (int image : {0, 1, 2, 3}) {
                guikit::Click(&d, D::IDC_FIRST_IMAGE_RADIO + image);
                // Indexes count from 0, so odd ones are the images numbered 2 and 4 on screen.
                const bool odd = image % 2;
                EXPECT_EQ(Enabled(d, D::kSlider[D::kSharpness]), odd) << image;
                EXPECT_EQ(Enabled(d, D::kSlider[D::kCb]), !odd) << image;
                EXPECT_EQ(Enabled(d, D::kSlider[D::kCr]), !odd) << image;
            }
            EXPECT_EQ(Range(d, D::kSlider[D::kBrightness]), std::make_pair(0, 128));
            guikit::Click(&d, IDOK);
        });
        // The next pass sets the module up again, so this pass's windows go first; nulling the
        // slots leaves no dangling pointers in the global table.
        for (auto& w : G_pImageWnd[kLink][kID][0]) {
            delete w;
            w = nullptr;
        }
    }
}

TEST_F(Controls, Type17ShowsTheZol8000CaptionsDisabled) {
    Module({17});
    Run([&](D& d) {
        const char* captions[9] = {"Red Gain",  "", "Red Black Level", "Green Gain", "", "Green Black Level",
                                   "Blue Gain", "", "Blue Black Level"};
        // Captions and HD sliders run in parallel: k = 3 is the "Green Gain" caption and the
        // slider kFirstHD + 3. The text must be there even though the controls are disabled.
        for (int k = 0; k < 9; ++k) {
            EXPECT_EQ(d.GetDlgItemText(D::IDC_FIRST_HD_CAPTION + k), captions[k]) << k;
            EXPECT_FALSE(Enabled(d, D::IDC_FIRST_HD_CAPTION + k));
            EXPECT_FALSE(Enabled(d, D::kSlider[D::kFirstHD + k]));
        }
        EXPECT_EQ(d.GetDlgItemText(D::IDC_HD_GROUP), "ZOL-8000");
        EXPECT_FALSE(Enabled(d, D::IDC_HD_GROUP));
        EXPECT_FALSE(Enabled(d, D::IDC_VGA_GAIN));
        guikit::Click(&d, IDOK);
    });
}

// The lower colour key of family 15 needs both the main and the MBA board date above 0x20061004.
TEST_F(Controls, Family15LowerKeyNeedsBothDatesAboveTheGate) {
    struct Dates {
        DWORD main, mba;
        bool on;
    };
    // The first two cases each leave one date exactly on the gate, which must not be enough
    // because the comparison is strict; only the third has both dates past it.
    for (Dates c : {Dates{0x20061004, 0x20061005, false}, Dates{0x20061005, 0x20061004, false},
                    Dates{0x20061005, 0x20061005, true}}) {
        SCOPED_TRACE(testing::Message() << std::hex << c.main << " " << c.mba);
        Module({15, 0, 1, c.main});
        G_ZOLNet[kLink].m_MBABIOSver[kID] = c.mba;
        Run([&](D& d) {
            EXPECT_EQ(Enabled(d, D::IDC_KEY_LOW), c.on);
            EXPECT_EQ(Enabled(d, D::IDC_KEY_LOW_RADIO), c.on);
            // The upper key stays enabled in all three cases, which shows that the dates gate the
            // lower key alone.
            EXPECT_TRUE(Enabled(d, D::IDC_KEY_HIGH));
            guikit::Click(&d, IDOK);
        });
        for (auto& w : G_pImageWnd[kLink][kID][0]) {
            delete w;
            w = nullptr;
        }
    }
}

TEST_F(Controls, Type19HasOnlyTheVgaGain) {
    tmodule& m = Module({19, 0, 0, 0x20120101, 0});
    // Three equal bytes let the single slider stand for all channels: it shows 40, and one arrow
    // click must send 41 for each of them.
    std::fill(m.B_VGAGain[0], m.B_VGAGain[0] + 3, BYTE(40));
    Run([&](D& d) {
        EXPECT_TRUE(Enabled(d, D::IDC_VGA_GAIN));
        EXPECT_TRUE(Enabled(d, D::IDC_VGA_GAIN_RADIO));
        EXPECT_EQ(Pos(d, D::IDC_VGA_GAIN), 40);
        for (int c = 0; c < D::kCodes; ++c)
            EXPECT_FALSE(Enabled(d, D::kSlider[c])) << c;
        for (UINT id : {UINT(D::IDC_KEY_HIGH), UINT(D::IDC_KEY_LOW), UINT(D::IDC_GAMMA),
                        UINT(D::IDC_FIRST_IMAGE_RADIO), UINT(D::IDC_FIRST_IMAGE_BUTTON)})
            EXPECT_FALSE(Enabled(d, id)) << id;
        EXPECT_TRUE(Enabled(d, D::IDC_DEFAULT));
        ClickArrow(d, D::IDC_VGA_GAIN);
        BYTE gain[3] = {41, 41, 41};
        ExpectFrames([&](CZOL_Net& t) { t.RUV_VGA_Gain(kID, 255, gain, 0); });
        guikit::Click(&d, IDOK);
    });
}

TEST_F(Controls, GammaBoxAndChannelRadios) {
    tmodule& m = Module({15, 0, 1, 0x20061201});
    // Three different bytes make it visible which channel a radio selects; with equal ones a wrong
    // channel would go unnoticed.
    const BYTE gamma[3] = {22, 30, 40};
    std::memcpy(m.B_Gamma[0], gamma, 3);
    Run([&](D& d) {
        EXPECT_EQ(d.IsDlgButtonChecked(D::IDC_GAMMA_RADIO + 1), BST_CHECKED) << "unequal bytes: Red";
        // The text at opening and the text after a radio click come from different formulas, so
        // the test pins both: 0.998 here, 1.000 after the click below.
        EXPECT_EQ(d.GetDlgItemText(D::IDC_GAMMA_BOX), "0.998");
        EXPECT_EQ(Range(d, D::IDC_GAMMA), std::make_pair(1, 90));
        guikit::Click(&d, D::IDC_GAMMA_RADIO);
        EXPECT_EQ(d.GetDlgItemText(D::IDC_GAMMA_BOX), "1.000") << "the radios' plain formula";
        guikit::Click(&d, D::IDC_GAMMA_RADIO + 3);
        EXPECT_EQ(Pos(d, D::IDC_GAMMA), 40);
        ClickArrow(d, D::IDC_GAMMA);
        // With the third channel selected, one step takes only its byte from 40 to 41; the frame
        // still carries all three, so 22 and 30 must go out unchanged.
        char sent[3] = {22, 30, 41};
        ExpectFrames([&](CZOL_Net& t) { t.RUV_Gamma(kID, sent, 0); });
        EXPECT_EQ(d.GetDlgItemText(D::IDC_GAMMA_BOX), GammaText(41));
        guikit::Click(&d, IDOK);
    });
}

// The curve drawn in frame 1577 follows the red channel's table, sampled on the screenshot.
TEST_F(Controls, TheCurveInItsFrameMatchesItsTable) {
    tmodule& m = Module({15, 0, 1, 0x20061201});
    // 90 is the top of the slider's range, where the curve lies far from a straight line, and all
    // channels share it.
    std::fill(m.B_Gamma[0], m.B_Gamma[0] + 3, BYTE(90));
    Run([&](D& d) {
        d.Invalidate();
        guikit::ProcessEvents(50);
        const std::string path = guikit::SaveScreenshot(&d, "image_adjustment_gamma_90");
        ASSERT_FALSE(path.empty());
        QImage shot = guikit::Grab(&d);
        RECT r;
        d.GetDlgItem(D::IDC_GAMMA_FRAME)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        // The frame's rectangle is in client coordinates but the picture covers the outer widget,
        // so each sampled point is shifted by the client area's origin.
        const QPoint origin = d.GetClientWidget()->mapTo(d.GetWidget(), QPoint(0, 0));
        // Takes one pixel of border off each side, leaving the area the 256 table entries are
        // scaled to.
        const int w = int(r.right - r.left) - 2, h = int(r.bottom - r.top) - 2;
        BYTE table[256];
        GammaCurve(90, table);
        int hits = 0, samples = 0;
        // Sixteen samples, at 8, 24 and so on up to 248, which stay clear of both ends of the
        // curve.
        for (int i = 8; i < 256; i += 16) {
            const int x = origin.x() + int(r.left) + 1 + i * w / 256;
            // Screen y grows downwards, so the table value is subtracted from the bottom: 128 lies
            // half the height up.
            const int y = origin.y() + int(r.bottom) - 1 - table[i] * h / 256;
            ++samples;
            bool near = false;
            // One pixel of slack up or down absorbs the rounding of the integer scaling. Below
            // 0x40 counts as the dark line; the grey fill, near 0x80, does not.
            for (int dy = -1; dy <= 1 && !near; ++dy)
                near = GetRValue(guikit::PixelAt(shot, x, y + dy)) < 0x40;
            hits += near;
        }
        EXPECT_EQ(hits, samples);
        // Four pixels in from the bottom right corner, clear of the border and under the high end
        // of the curve.
        const COLORREF below =
            guikit::PixelAt(shot, origin.x() + int(r.right) - 4, origin.y() + int(r.bottom) - 4);
        EXPECT_NEAR(GetRValue(below), 0x80, 4) << "the frame is filled grey below the curve";
        EXPECT_EQ(GetRValue(below), GetBValue(below));
        guikit::Click(&d, IDOK);
    });
}

// Indexes the records give out of their tables count as none.
TEST_F(Controls, IndexesOutOfTheirTablesCountAsNone) {
    const auto closeWindows = [] {
        for (auto& w : G_pImageWnd[kLink][kID][0]) {
            delete w;
            w = nullptr;
        }
    };
    // 200 is no image index, so the dialog must fall back to the first open image instead of
    // indexing with it.
    Module({17}).B_LayerOrder[4] = 200;
    Run([&](D& d) {
        EXPECT_EQ(d.m_SelImage, 0) << "the first open image";
        guikit::Click(&d, IDOK);
    });
    closeWindows();
    tmodule& m = Module({13});
    for (int i : {0, 1})
        m.B_Image[0][i].I_Flags = 1;
    // Both images carry the same flag and differ only in label size: 7 is outside the font height
    // table and leaves the full 378, while 2 is inside and takes G_LabelFontHeight[2] off.
    m.B_Image[0][0].I_LabelSize = 7;
    m.B_Image[0][1].I_LabelSize = 2;
    Run([&](D& d) {
        EXPECT_EQ(d.m_WndHeight[0], 378) << "no label height";
        EXPECT_EQ(d.m_WndHeight[1], 378 - G_LabelFontHeight[2]);
        guikit::Click(&d, IDOK);
    });
    closeWindows();
    tmodule& hd = Module({15, 0, 1, 0x20061201});
    hd.B_FullScreen[0] = 1;
    // Full screen is on but names no image, so nothing can be selected and the four image radios
    // must be disabled.
    hd.B_FullScreenImage[0] = kNoFullScreenImage;
    Run([&](D& d) {
        EXPECT_EQ(d.m_NoImage, 1) << "no full-screen image to select";
        for (int i = 0; i < 4; ++i)
            EXPECT_FALSE(Enabled(d, D::IDC_FIRST_IMAGE_RADIO + i)) << i;
        guikit::Click(&d, IDCANCEL);
    });
}

// Product mode 3, a Brennic of sub-type 120 whose probe reads colour, every image closed: the five
// picture sliders stay disabled, so no step sends zeros for image 0.
TEST_F(Controls, ProductMode3WithoutAnOpenImageKeepsThePictureSlidersDisabled) {
    // This global outlives the test, so it is set back to 0 at the end; the EXPECT checks do not
    // return early, so a failed one still reaches the reset.
    G_ProductMode = 3;
    tmodule& m = Module({17, 120});
    for (auto& im : m.B_Image[0])
        im.I_IsOpen = 0;
    model->SetMemory(kID, 248, 0, 0, {0, 0, 0});
    Run([&](D& d) {
        EXPECT_EQ(d.m_NoImage, 1);
        for (auto code : {D::kBrightness, D::kContrast, D::kSaturation, D::kHue, D::kSharpness})
            EXPECT_FALSE(Enabled(d, D::kSlider[code])) << code;
        guikit::Click(&d, IDCANCEL);
    });
    G_ProductMode = 0;
}

} // namespace
} // namespace adjust_test::adjustment_controls_tests
