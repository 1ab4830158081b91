// The Ostrell Set Meter dialog against emulated type-18 modules: opening by firmware and sub-type, the
// width and 0VU edits and what they send (compared with the library calls on a twin link), group mode
// across two links, OK, Cancel, the preview by location and both openers.
#include <gtest/gtest.h>

#include "audio/ostrell_set_meter_dialog.h"
#include "set_meter_fixture.h"

namespace ostrell_set_meter_tests {
namespace {

using namespace set_meter_test;

class OstrellSetMeter : public SetMeterFixture {
  protected:
    // An Ostrell of that date and sub-type; image meters: group 2, secondary channel, 0VU 100, width 8,
    // meter on each side, PPM.
    tmodule& Ostrell(DWORD bios, BYTE subType = 0x40, BYTE audioBoard = 1) {
        tmodule& m = Meters(18, bios, 0, Flags{audioBoard, 0, 0, 0, 0});
        m.B_SubType = subType;
        for (int i = 0; i < 4; ++i) {
            timage& im = m.B_Image[0][i];
            meter::OstrellGroup(im) = 2;
            meter::OstrellChannel(im) = 1;
            meter::Level0VU(im) = 100;
            meter::Width8000(im) = 8;
            meter::IsMeterOn(im) = 0x01;
            meter::OstrellBallistics(im) = 0;
        }
        return m;
    }
    // The Ostrell form of the meter command.
    static void Meter(CZOL_Net& t, int id, int image, int level, int width, int show, int ballistics = 0) {
        t.RUV_SetMeter_8000(id, image, static_cast<BYTE>(level), 0, static_cast<BYTE>(width), 0,
                            static_cast<char>(show), 0, 0, 0, static_cast<char>(ballistics), 2, 1, 0, 0);
    }
};

struct OpenCase {
    const char* name;
    int mode;
    DWORD bios;
    BYTE subType, switchByte;
    const char* caption;
    const char* checked; // 2156, 2157, 2158, "Meter outside", "Meter SW"
    const char* enabled; // 2156, "Meter outside", ballistics, group, 0VU slider
};

class OstrellOpening : public OstrellSetMeter, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OstrellOpening, CaptionLocationAndGates) {
    const OpenCase& c = GetParam();
    tmodule& m = Ostrell(c.bios, c.subType);
    meter::IsMeterOn(m.B_Image[0][kImage]) = c.switchByte;
    D_OstrellSetMeter d(Wnd(), kLink, 0, kImage, c.mode);
    Run(d, [&](D_OstrellSetMeter& s) {
        EXPECT_EQ(s.GetWindowText(), c.caption);
        EXPECT_EQ(States(s, {2156, 2157, 2158, 1751, 1711}, true), c.checked);
        EXPECT_EQ(States(s, {2156, 1751, 2042, 1358, 1439}), c.enabled);
        EXPECT_EQ(s.GetDlgItemText(1030), "0VU:0.0");
        EXPECT_EQ(s.GetDlgItemText(1548), "8");
        guikit::Click(&s, IDCANCEL);
    });
    ClearWire();
}

INSTANTIATE_TEST_SUITE_P(
    Table, OstrellOpening,
    ::testing::Values(
        OpenCase{"ProcessLeft", 0, 0x20090814, 0x40, 0x83, "Meter Properties- Process", "01011", "11111"},
        OpenCase{"GroupRight", 1, 0x20090814, 0x40, 0x05, "Meter Properties- Group", "00101", "11111"},
        OpenCase{"BothBitsNoRadio", 0, 0x20090814, 0x40, 0x07, "Meter Properties- Process", "00001", "11111"},
        OpenCase{"LocationBefore20090814", 0, 0x20090813, 0x40, 0x03, "Meter Properties- Process", "00001",
                 "00111"},
        OpenCase{"NoSubTypeBit6", 0, 0x20090814, 0x00, 0x03, "Meter Properties- Process", "01001", "00011"},
        OpenCase{"BallisticsOnly0x40", 0, 0x20090814, 0x41, 0x01, "Meter Properties- Process", "10001",
                 "11011"},
        OpenCase{"BallisticsBefore20081225", 0, 0x20081224, 0x40, 0x01, "Meter Properties- Process", "00001",
                 "00011"},
        OpenCase{"MeterOff", 0, 0x20090814, 0x40, 0x00, "Meter Properties- Process", "10000", "00100"}),
    [](const ::testing::TestParamInfo<OpenCase>& c) { return std::string(c.param.name); });

// Width in steps of 4 (a thumb at 13 gives 12), 0VU held within 10..255: each edit is sent at once.
TEST_F(OstrellSetMeter, WidthAndLevelEditsAreSentAtOnce) {
    Ostrell(0x20090814);
    D_OstrellSetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_OstrellSetMeter& s) {
        ClearWire();
        Bar(s, 1520)->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        EXPECT_EQ(s.m_Width, 12);
        Bar(s, 1520)->setSliderDown(true);
        Bar(s, 1520)->setSliderPosition(13);
        Bar(s, 1520)->setSliderDown(false);
        EXPECT_EQ(s.m_Width, 12) << "13 rounds down to 12: unchanged, not sent";
        Bar(s, 1520)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(s.GetDlgItemText(1548), "16");
        Slider(s, 1439)->setSliderPosition(300);
        EXPECT_EQ(s.m_Level0VU, 255);
        Slider(s, 1439)->setSliderPosition(3);
        EXPECT_EQ(s.m_Level0VU, 10);
        EXPECT_EQ(Slider(s, 1439)->value(), 10);
        ExpectWire([](CZOL_Net& t) {
            Meter(t, 0, kImage, 100, 12, 0x01);
            Meter(t, 0, kImage, 100, 16, 0x01);
            Meter(t, 0, kImage, 255, 16, 0x01);
            Meter(t, 0, kImage, 10, 16, 0x01);
        });
        ClearWire();
        guikit::PickRow(&s, 2042, 1); // VU: stored, sent with the next edit
        guikit::Click(&s, 2157);      // both on the left
        EXPECT_EQ(s.m_Switch, 0x03);
        EXPECT_TRUE(Settled(emu, 50).empty()) << "combos and radios do not send";
        ClearWire();
        guikit::Click(&s, IDOK);
    });
    const timage& im = G_Module[kLink][0].B_Image[0][kImage];
    EXPECT_EQ(im.I_MeterWordA, 0x03);
    EXPECT_EQ(im.I_Meter.Bytes[1], 16);
    EXPECT_EQ(im.I_Meter.Bytes[6], 1);
    ExpectWire([](CZOL_Net& t) { Meter(t, 0, kImage, 10, 16, 0x03, 1); });
}

// Cancel after live changes sends the stored meter again and keeps the record.
TEST_F(OstrellSetMeter, CancelSendsTheStoredMeter) {
    Ostrell(0x20090814);
    D_OstrellSetMeter d(Wnd(), kLink, 0, kImage, 0);
    Run(d, [&](D_OstrellSetMeter& s) {
        Slider(s, 1439)->setSliderPosition(200);
        ClearWire();
        guikit::Click(&s, IDCANCEL);
    });
    ExpectWire([](CZOL_Net& t) { Meter(t, 0, kImage, 100, 8, 0x01); });
    EXPECT_EQ(G_Module[kLink][0].B_Image[0][kImage].I_Meter.Bytes[0], 100);
}

// The image window's own resend of a stored VU choice (after Underscan OK or the system meters command)
// carries the ballistics where the dialog sends it.
TEST_F(OstrellSetMeter, TheWindowsResendKeepsTheBallistics) {
    tmodule& m = Ostrell(0x20090814);
    meter::OstrellBallistics(m.B_Image[0][kImage]) = 1;
    ClearWire();
    Wnd()->SendMeter(0);
    ExpectWire([](CZOL_Net& t) { Meter(t, 0, kImage, 100, 8, 0x01, 1); });
}

// Group mode: nothing without the group-mode rule; else images 0..3 of each Ostrell member with an
// audio board, each on its own link; others are skipped. OK stores into every member image.
TEST_F(OstrellSetMeter, GroupAcrossTwoLinks) {
    Ostrell(0x20090814);
    Member(kLink, 0, 18, 0x20090814);
    SecondLink();
    Member(2, 3, 18, 0x20090814, Flags{1, 0, 0, 0, 0});
    Member(2, 4, 18, 0x20090814); // no audio board
    Member(2, 5, 17, 0x20090814, Flags{1, 0, 0, 0, 0});
    for (int id : {3, 4, 5})
        for (int i = 0; i < 4; ++i) {
            meter::OstrellGroup(G_Module[2][id].B_Image[0][i]) = 2;
            meter::OstrellChannel(G_Module[2][id].B_Image[0][i]) = 1;
        }
    for (const bool guard : {false, true}) {
        G_IsSystem_agi = guard ? 1 : 0;
        G_LinkInUse[kLink] = 1;
        D_OstrellSetMeter d(G_pControlWnd, kLink, 0, kImage, 1);
        Run(d, [&](D_OstrellSetMeter& s) {
            ClearWire();
            second->ClearRecords();
            Slider(s, 1439)->setSliderPosition(150);
            const auto images = [](int id) {
                return [id](CZOL_Net& t) {
                    for (int i = 0; i < 4; ++i)
                        Meter(t, id, i, 150, 8, 0x01);
                };
            };
            if (!guard) {
                EXPECT_TRUE(Settled(emu, 50).empty());
                EXPECT_TRUE(Settled(*second, 50).empty());
            } else {
                TwinAs(0, 18, 0x20090814);
                EXPECT_EQ(Settled(emu, 50), FramesOf(images(0), 50));
                TwinAs(3, 18, 0x20090814);
                EXPECT_EQ(Settled(*second, 50), FramesOf(images(3), 50));
            }
            guikit::Click(&s, IDOK);
        });
        EXPECT_EQ(G_Module[2][3].B_Image[0][2].I_Meter.Bytes[0], guard ? 150 : 100);
        EXPECT_EQ(G_Module[2][4].B_Image[0][2].I_Meter.Bytes[0], 100) << "no audio board: skipped";
        EXPECT_EQ(G_Module[2][5].B_Image[0][2].I_Meter.Bytes[0], 100) << "not an Ostrell: skipped";
    }
}

// The preview by location: on each side at 0 and 213, left 0 and 15, right 198 and 213, both bits 0 and
// 0; red and yellow d each; a picture of each.
TEST_F(OstrellSetMeter, PreviewByLocation) {
    struct Case {
        const char* shot;
        BYTE switchByte;
        int first, second;
    };
    for (const Case& c :
         {Case{"ostrell_set_meter_each_side", 0x01, 0, 213}, Case{"ostrell_set_meter_left", 0x03, 0, 15},
          Case{"ostrell_set_meter_right", 0x05, 198, 213}, Case{"ostrell_set_meter_both_bits", 0x07, 0, 0}}) {
        tmodule& m = Ostrell(0x20090814);
        meter::IsMeterOn(m.B_Image[0][kImage]) = c.switchByte;
        D_OstrellSetMeter d(nullptr, kLink, 0, kImage, 0);
        Run(d, [&](D_OstrellSetMeter& s) {
            guikit::ProcessEvents(30);
            const QImage shot = guikit::Grab(&s);
            EXPECT_FALSE(guikit::SaveScreenshot(&s, c.shot).empty());
            const RECT f = s.PreviewRect();
            EXPECT_EQ(s.BarRect(0).left - f.left - 9, c.first) << c.shot;
            EXPECT_EQ(s.BarRect(1).left - f.left - 9, c.second) << c.shot;
            const RECT bar = s.BarRect(1);
            const int x = (bar.left + bar.right) / 2, d0 = ((f.bottom - f.top - 22) * 100 / 368 + 1) / 2;
            int red = 0, yellow = 0, green = 0;
            for (int y = bar.top; y < bar.bottom; ++y) {
                const COLORREF p = guikit::PixelAt(shot, x, y);
                red += Near(p, RGB(255, 0, 0));
                yellow += Near(p, RGB(255, 255, 0));
                green += Near(p, RGB(0, 255, 0));
            }
            EXPECT_EQ(red, d0) << c.shot;
            EXPECT_EQ(yellow, d0) << c.shot;
            EXPECT_EQ(green, bar.bottom - bar.top - 2 * d0) << c.shot;
            guikit::Click(&s, IDCANCEL);
        });
        ClearWire();
    }
}

// Both openers run the Ostrell dialog for a type-18 module, inside the panel bracket.
TEST_F(OstrellSetMeter, BothOpenersRunIt) {
    Ostrell(0x20090814);
    EXPECT_EQ(OpenFromBothOpeners<D_OstrellSetMeter>(),
              (std::vector<std::string>{"1 0 bracketed parent", "0 1 bracketed parent"}));
    ClearWire();
}

} // namespace
} // namespace ostrell_set_meter_tests
