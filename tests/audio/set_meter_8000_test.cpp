// The positioned Set Meter dialog against emulated family-13 modules: opening by the stored meter, the
// 0VU slider's stops, the scroll edits written to the record and sent by the image window (compared
// with the library calls on a twin link), the SDI channel list, Show and Hide, the position radios,
// Cancel, the group spread across two links and without System.agi, the preview, and both openers.
#include <gtest/gtest.h>

#include <cmath>

#include "audio/set_meter_8000_dialog.h"
#include "moduledb/helpers.h"
#include "set_meter_fixture.h"

namespace set_meter_8000_tests {
namespace {

using namespace set_meter_test;

// The stored meter of every image: shown, mode 3 (both inside on the left), source 1 (AD / AES), channel
// set 0 with channels 1 and 0, 0VU level 2, width 8 (2 steps), X 40, Y 20, height 50 percent.
struct Stored {
    BYTE posMode = 3, source = 1, set = 0, zeroVU = 2, width = 8;
    int on = 1, x = 40, y = 20, height = 50;
};

class Positioned : public SetMeterFixture {
  protected:
    // A family-13 module: sources 0 and 1 AD / AES, 2 and 3 SDI in groups 2 and 3.
    tmodule& Family13(BYTE inputBoard = 0) {
        tmodule& m = Meters(13, 0x20120101, 0, Flags{1, inputBoard, 0, 0, 0});
        Fill13(m);
        return m;
    }
    static void Fill13(tmodule& m, Stored s = {}) {
        I_MetersEnabled(m) = 1;
        for (int i = 0; i < 6; ++i) {
            meter::AudioSourceType(m)[i] = i >= 2;
            meter::AudioGroup(m)[i] = static_cast<BYTE>(i);
        }
        for (int i = 0; i < 4; ++i) {
            timage& im = m.B_Image[0][i];
            im.I_Meter = {};
            meter::PosMode(im) = s.posMode;
            meter::Source(im) = s.source;
            meter::ChannelSet(im) = s.set;
            meter::ZeroVU(im) = s.zeroVU;
            const BYTE channels[4] = {1, 0, 3, 2};
            std::copy_n(channels, 4, meter::Channels(im));
            meter::Width(im) = s.width;
            meter::PosX(im) = s.x;
            meter::PosY(im) = s.y;
            meter::Height(im) = s.height;
            meter::Meter1PosYPx(im) = meter::Meter2PosYPx(im) = 86;
            meter::HeightPx(im) = 216;
            meter::Offset(im) = 0x12345678;
            meter::IsMeterOn(im) = s.on;
            im.I_Border = 0;
        }
    }
    // The image's pixel rectangle on output 0.
    static RECT Area(int link, int id, int image) {
        const tmodule& m = G_Module[link][id];
        const timage& im = m.B_Image[0][image];
        RECT r{};
        ModuleRateToRect(link, id, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                         im.I_CropGoalBottomRate, m.B_OutputSize[0].width, m.B_OutputSize[0].height, &r);
        return r;
    }
    // The older meter command of image `image` as the record stands, for the modes the tests use: 0 the
    // free position, 3 both inside on the left, 5 inside on each side, 6 outside on each side.
    static void Older(CZOL_Net& t, int link, int id, int image) {
        timage& im = G_Module[link][id].B_Image[0][image];
        const RECT a = Area(link, id, image);
        const int w = meter::Width(im), inner = a.right - a.left;
        int x1 = 0, x2 = w;
        switch (meter::PosMode(im)) {
        case 0:
            x1 = std::max(std::min(meter::PosX(im) * inner / 100, inner - 2 * w), 0);
            x2 = x1 + w;
            break;
        case 5:
            x2 = inner - w;
            break;
        case 6:
            x1 = -w;
            x2 = inner;
            break;
        default:
            break;
        }
        const BYTE* pair = meter::Channels(im) + 2 * meter::ChannelSet(im);
        t.RUV_SetMeter(id, image, meter::ZeroVU(im), meter::Source(im), 0, pair[0], pair[1],
                       static_cast<unsigned char>(w), meter::Meter1PosYPx(im), x1, a.top, a.bottom, x2,
                       static_cast<char>(meter::IsMeterOn(im)));
    }
    static double P() {
        const RECT a = Area(kLink, 0, kImage);
        return (a.bottom - a.top) * 0.01;
    }
    static timage& Im() { return G_Module[kLink][0].B_Image[0][kImage]; }
    static CComboBox* Combo(CDialog& d, int id) { return d.Control<CComboBox>(id); }
};

struct OpenCase {
    const char* name;
    int mode;
    Stored stored;
    const char* checked;   // Show, Hide, Meter1, 1431, 1434
    const char* enabled;   // X bar, X edit, source, SDI channel, AD channel, 1431, 0VU slider, Meter1
    int source, ad, sdi;   // selections
    const char* widthText; // and the group and 0VU texts
    const char* group;
    const char* level;
};

class PositionedOpening : public Positioned, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(PositionedOpening, ControlsFollowTheStoredMeter) {
    const OpenCase& c = GetParam();
    Fill13(Family13(), c.stored);
    D_SetMeter8000 d(nullptr, kLink, 0, kImage, c.mode);
    Run(d, [&](D_SetMeter8000& s) {
        EXPECT_EQ(s.GetWindowText(), c.mode ? "Meter Properties - Group" : "Meter Properties - Process");
        EXPECT_EQ(States(s, {1364, 1365, 1353, 1431, 1434}, true), c.checked);
        EXPECT_EQ(States(s, {1372, 1006, 1357, 1359, 1360, 1431, 1439, 1353}), c.enabled);
        EXPECT_EQ(Combo(s, 1357)->GetCurSel(), c.source);
        EXPECT_EQ(Combo(s, 1360)->GetCurSel(), c.ad);
        EXPECT_EQ(Combo(s, 1359)->GetCurSel(), c.sdi);
        EXPECT_EQ(s.GetDlgItemText(1004), c.widthText);
        EXPECT_EQ(s.GetDlgItemText(1367), c.group);
        EXPECT_EQ(s.GetDlgItemText(1030), c.level);
        EXPECT_EQ(Slider(s, 1439)->value(), std::min<int>(c.stored.zeroVU, 20) + 4);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(meter::PosMode(Im()), c.stored.posMode) << "kept as stored";
    EXPECT_EQ(meter::Source(Im()), c.stored.source);
    ClearWire();
}

INSTANTIATE_TEST_SUITE_P(
    Table, PositionedOpening,
    ::testing::Values(
        OpenCase{"ShownBothLeftInside", 0, {}, "10101", "00101111", 1, 1, -1, "8", "Group: 2", "0VU:0"},
        OpenCase{
            "ShownFreePosition", 0, {.posMode = 0}, "10110", "11101111", 1, 1, -1, "8", "Group: 2", "0VU:0"},
        OpenCase{"ShownSDISource",
                 0,
                 {.source = 3, .set = 1},
                 "10101",
                 "00110111",
                 3,
                 -1,
                 3,
                 "8",
                 "Group: 4",
                 "0VU:0"},
        OpenCase{
            "Hidden", 0, {.zeroVU = 7, .on = 0}, "01000", "00000000", 1, 1, -1, "8", "Group: 2", "0VU:-10"},
        OpenCase{"GroupKeepsTheSource", 1, {}, "10101", "00001111", 1, 1, -1, "8", "Group: 2", "0VU:0"},
        // Stored values outside their lists select nothing.
        OpenCase{"OutOfRange",
                 0,
                 {.posMode = 9, .source = 7, .set = 3, .width = 16},
                 "10100",
                 "00101111",
                 -1,
                 -1,
                 -1,
                 "16",
                 "Group",
                 "0VU:0"}),
    [](const ::testing::TestParamInfo<OpenCase>& c) { return std::string(c.param.name); });

// The slider's range is 0..24 but it stops at 4 and 11: levels 0..7, "0VU:%d" of (2 - level) x 2; each
// new level is stored and sent.
TEST_F(Positioned, LevelSliderStopsAt4And11) {
    Family13();
    struct Step {
        int pos, held;
        const char* text;
    };
    D_SetMeter8000 d(nullptr, kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter8000& s) {
        EXPECT_EQ(Slider(s, 1439)->minimum(), 0);
        EXPECT_EQ(Slider(s, 1439)->maximum(), 24);
        ClearWire();
        std::vector<int> sent;
        for (const Step& st : {Step{0, 4, "0VU:4"}, Step{24, 11, "0VU:-10"}, Step{9, 9, "0VU:-6"},
                               Step{13, 11, "0VU:-10"}, Step{6, 6, "0VU:0"}, Step{3, 4, "0VU:4"}}) {
            Slider(s, 1439)->setSliderPosition(st.pos);
            EXPECT_EQ(Slider(s, 1439)->value(), st.held) << st.pos;
            EXPECT_EQ(meter::ZeroVU(Im()), st.held - 4) << st.pos;
            EXPECT_EQ(s.GetDlgItemText(1030), st.text) << st.pos;
            if (sent.empty() || sent.back() != st.held - 4) sent.push_back(st.held - 4);
        }
        EXPECT_EQ(sent, (std::vector<int>{0, 7, 5, 7, 2, 0}));
        ExpectWire([&](CZOL_Net& t) {
            for (int level : sent) {
                meter::ZeroVU(Im()) = static_cast<BYTE>(level);
                Older(t, kLink, 0, kImage);
            }
        });
        ClearWire();
        guikit::Click(&s, IDOK);
    });
    ClearWire();
}

// Each scroll edit writes X, both pixel positions, the width (steps x 4), the height in lines, Y and the
// height, then resends; the width edit shows four times the step; a clamped, unchanged value sends
// nothing.
TEST_F(Positioned, ScrollEditsWriteTheRecordAndResend) {
    Family13();
    const double p = P();
    D_SetMeter8000 d(nullptr, kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter8000& s) {
        ClearWire();
        const auto step = [&](int bar, QAbstractSlider::SliderAction action) {
            Bar(s, bar)->triggerAction(action);
        };
        std::vector<std::array<int, 6>> records;
        const auto record = [&] {
            timage& im = Im();
            records.push_back({meter::PosX(im), meter::Meter1PosYPx(im), meter::Meter2PosYPx(im),
                               meter::Width(im), meter::HeightPx(im), meter::Height(im)});
        };
        step(1370, QAbstractSlider::SliderPageStepAdd); // width 2 -> 3 steps
        EXPECT_EQ(s.GetDlgItemText(1004), "12");
        record();
        step(1370, QAbstractSlider::SliderSingleStepAdd); // 4 steps: 16
        EXPECT_EQ(s.GetDlgItemText(1004), "16");
        EXPECT_EQ(meter::Width(Im()), 16);
        record();
        Bar(s, 1370)->triggerAction(QAbstractSlider::SliderSingleStepAdd); // at its end: nothing
        step(1373, QAbstractSlider::SliderPageStepAdd);                    // Y 20 -> 22
        EXPECT_EQ(s.GetDlgItemText(1007), "22");
        record();
        step(1371, QAbstractSlider::SliderPageStepSub); // height 50 -> 46
        EXPECT_EQ(s.GetDlgItemText(1005), "46");
        record();
        EXPECT_EQ(meter::PosY(Im()), 22);
        EXPECT_EQ(meter::Meter1PosYPx(Im()), static_cast<int>(std::floor(22 * p)));
        EXPECT_EQ(meter::Meter2PosYPx(Im()), static_cast<int>(std::floor(22 * p)));
        EXPECT_EQ(meter::HeightPx(Im()), static_cast<int>(std::floor(46 * p)));
        EXPECT_EQ(meter::Height(Im()), 46);
        EXPECT_EQ(meter::PosX(Im()), 40);
        // The frames: what the image window sends for each record in turn.
        ExpectWire([&](CZOL_Net& t) {
            timage saved = Im();
            for (const auto& r : records) {
                timage& im = Im();
                meter::PosX(im) = r[0];
                meter::Meter1PosYPx(im) = r[1];
                meter::Meter2PosYPx(im) = r[2];
                meter::Width(im) = static_cast<BYTE>(r[3]);
                meter::HeightPx(im) = r[4];
                meter::Height(im) = r[5];
                Older(t, kLink, 0, kImage);
            }
            Im() = saved;
        });
        ClearWire();
        guikit::Click(&s, IDOK);
    });
    ClearWire();
}

// An SDI source switches to the four master / secondary channel names and shows its group; a channel
// choice is stored for the selected meter of the channel set. Neither sends.
TEST_F(Positioned, SDISourceSwitchesTheChannelList) {
    Family13();
    D_SetMeter8000 d(nullptr, kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter8000& s) {
        ClearWire();
        EXPECT_EQ(Combo(s, 1359)->GetCount(), 4);
        EXPECT_EQ(Combo(s, 1360)->GetCount(), 2);
        guikit::PickRow(&s, 1357, 2);
        EXPECT_EQ(meter::Source(Im()), 2);
        EXPECT_EQ(States(s, {1359, 1360}), "10");
        EXPECT_EQ(s.GetDlgItemText(1367), "Group: 3");
        EXPECT_EQ(Combo(s, 1359)->GetCurSel(), 1);
        EXPECT_EQ(Combo(s, 1359)->GetLBText(3), "Secondary Right Channel");
        guikit::Click(&s, 1354); // Meter2
        EXPECT_EQ(Combo(s, 1359)->GetCurSel(), 0);
        guikit::PickRow(&s, 1359, 3);
        EXPECT_EQ(meter::Channels(Im())[1], 3);
        guikit::PickRow(&s, 1357, 0);
        EXPECT_EQ(States(s, {1359, 1360}), "01");
        EXPECT_EQ(Combo(s, 1360)->GetCurSel(), -1) << "channel 3 is not in the AD / AES list";
        EXPECT_TRUE(Settled(emu, 50).empty());
        guikit::Click(&s, IDOK);
    });
    ClearWire();
}

// Hide stores 0, disables the edits and sends; Show stores 1, enables them by the position mode, sends;
// the position radios store the mode, enable X only for mode 0 and send. A picture of each state.
TEST_F(Positioned, ShowHideAndPositionRadios) {
    Family13();
    D_SetMeter8000 d(nullptr, kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter8000& s) {
        guikit::ProcessEvents(30);
        EXPECT_FALSE(guikit::SaveScreenshot(&s, "set_meter_8000_show").empty());
        ClearWire();
        const char* ids = "Meter1, 1431, width bar, Y bar, X bar, source, AD, 0VU";
        const std::initializer_list<int> set = {1353, 1431, 1370, 1373, 1372, 1357, 1360, 1439};
        guikit::Click(&s, 1365);
        EXPECT_EQ(meter::IsMeterOn(Im()), 0);
        EXPECT_EQ(States(s, set), "00000000") << ids;
        ExpectWire([&](CZOL_Net& t) { Older(t, kLink, 0, kImage); });
        guikit::ProcessEvents(30);
        EXPECT_FALSE(guikit::SaveScreenshot(&s, "set_meter_8000_hide").empty());
        ClearWire();
        guikit::Click(&s, 1364);
        EXPECT_EQ(meter::IsMeterOn(Im()), 1);
        EXPECT_EQ(States(s, set), "11110111") << ids;
        ExpectWire([&](CZOL_Net& t) { Older(t, kLink, 0, kImage); });
        ClearWire();
        guikit::Click(&s, 1431);
        EXPECT_EQ(meter::PosMode(Im()), 0);
        EXPECT_EQ(States(s, {1372, 1006}), "11");
        EXPECT_EQ(s.GetDlgItemText(1006), "40");
        Bar(s, 1372)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        EXPECT_EQ(meter::PosX(Im()), 42);
        guikit::Click(&s, 1437);
        EXPECT_EQ(meter::PosMode(Im()), 6);
        EXPECT_EQ(States(s, {1372, 1006}), "00");
        ExpectWire([&](CZOL_Net& t) {
            meter::PosMode(Im()) = 0;
            meter::PosX(Im()) = 40;
            Older(t, kLink, 0, kImage);
            meter::PosX(Im()) = 42;
            Older(t, kLink, 0, kImage);
            meter::PosMode(Im()) = 6;
            Older(t, kLink, 0, kImage);
        });
        ClearWire();
        guikit::Click(&s, IDOK);
    });
    ClearWire();
}

// Cancel writes the values of the opening back, the vertical position with both pixel positions
// derived from it again, then sends the meter once more.
TEST_F(Positioned, CancelRestoresTheOpeningValues) {
    Family13();
    Im().I_Meter.Values[3] = Im().I_Meter.Values[4] = 1; // pixel positions not yet derived from Y
    const timage before = Im();
    D_SetMeter8000 d(nullptr, kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter8000& s) {
        Bar(s, 1373)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        Bar(s, 1371)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        Bar(s, 1370)->triggerAction(QAbstractSlider::SliderPageStepAdd);
        Slider(s, 1439)->setSliderPosition(10);
        guikit::PickRow(&s, 1357, 3);
        guikit::PickRow(&s, 1359, 0);
        guikit::Click(&s, 1432);
        guikit::Click(&s, 1365);
        ClearWire();
        guikit::Click(&s, IDCANCEL);
    });
    timage& im = Im();
    EXPECT_EQ(meter::PosY(im), 20);
    const int y = static_cast<int>(std::floor(20 * P()));
    EXPECT_EQ(meter::Meter1PosYPx(im), y);
    EXPECT_EQ(meter::Meter2PosYPx(im), y);
    EXPECT_EQ(meter::Offset(im), 8 << 16) << "the resend places the bars again: 0 and w";
    for (int b = 0; b < 10; ++b)
        EXPECT_EQ(im.I_Meter.Bytes[b], before.I_Meter.Bytes[b]) << b;
    EXPECT_EQ(meter::Height(im), 50);
    EXPECT_EQ(meter::HeightPx(im), 216);
    EXPECT_EQ(meter::IsMeterOn(im), 1);
    ExpectWire([&](CZOL_Net& t) { Older(t, kLink, 0, kImage); });
}

// Group OK copies the meter into images 0..3 of the family-13 members of the group, each on its own
// link, and each image window sends it; without System.agi groups every family-13 module of the link.
TEST_F(Positioned, GroupOKSpreadsTheMeter) {
    SecondLink();
    for (const bool groups : {true, false}) {
        Family13();
        G_Module[kLink][0].B_Image[0][kImage].I_Meter.Bytes[2] = 1; // the dialog image shows channel set 1
        Member(kLink, 0, 13, 0x20120101);
        tmodule& far = Member(2, 3, 13, 0x20120101);
        Member(2, 4, 17, 0x20120101);
        tmodule& near = G_Module[kLink][2];
        near.I_Style = 13;
        near.B_OutputSize[0] = {1920, 1080};
        G_FoundID[kLink][G_FoundCount[kLink]++] = 2;
        G_FoundID[kLink][G_FoundCount[kLink]++] = 20; // an ID outside the table: skipped
        G_Module[kLink][5].I_Style = 17;
        G_FoundID[kLink][G_FoundCount[kLink]++] = 5;
        for (tmodule* m : {&far, &near}) {
            Fill13(*m, Stored{.posMode = 5, .source = 0, .set = 0, .zeroVU = 6, .width = 4, .on = 1});
            for (int i = 0; i < 4; ++i) {
                m->B_Image[0][i].I_CropGoalLeftRate = G_Module[kLink][0].B_Image[0][i].I_CropGoalLeftRate;
                m->B_Image[0][i].I_CropGoalTopRate = 0.1;
                m->B_Image[0][i].I_CropGoalRightRate = G_Module[kLink][0].B_Image[0][i].I_CropGoalRightRate;
                m->B_Image[0][i].I_CropGoalBottomRate = 0.5;
            }
        }
        for (int i = 0; i < 4; ++i) {
            G_pImageWnd[2][3][0][i] = new W_ImageWnd(G_pControlWnd, 2, 3, 0, i);
            G_pImageWnd[kLink][2][0][i] = new W_ImageWnd(G_pControlWnd, kLink, 2, 0, i);
        }
        G_IsSystem_agi = groups ? 1 : 0;
        G_LinkInUse[kLink] = 1;
        D_SetMeter8000 d(nullptr, kLink, 0, kImage, 1);
        Run(d, [&](D_SetMeter8000& s) {
            Bar(s, 1373)->triggerAction(QAbstractSlider::SliderPageStepAdd);
            ClearWire();
            second->ClearRecords();
            guikit::Click(&s, IDOK);
        });
        timage& from = Im();
        const auto copied = [&](int link, int id) {
            for (int i = 0; i < 4; ++i) {
                timage& to = G_Module[link][id].B_Image[0][i];
                if (meter::PosY(to) != 22 || meter::Meter1PosYPx(to) != meter::Meter1PosYPx(from) ||
                    meter::Width(to) != 8 || meter::ZeroVU(to) != 2 || meter::PosMode(to) != 3 ||
                    meter::Channels(to)[0] != 3 || meter::Channels(to)[1] != 2 || meter::Source(to) != 0)
                    return false;
            }
            return true;
        };
        EXPECT_EQ(copied(2, 3), groups) << "the member on the second link";
        EXPECT_EQ(copied(kLink, 2), !groups) << "a module of the link";
        EXPECT_EQ(meter::PosY(G_Module[2][4].B_Image[0][0]), 0) << "not family 13";
        EXPECT_EQ(meter::Width(G_Module[kLink][5].B_Image[0][0]), 0) << "not family 13";
        const auto images = [](int link, int id) {
            return [link, id](CZOL_Net& t) {
                for (int i = 0; i < 4; ++i)
                    Older(t, link, id, i);
            };
        };
        if (groups) {
            ExpectWire(images(kLink, 0));
            TwinAs(3, 13, 0x20120101);
            EXPECT_EQ(Settled(*second, 50), FramesOf(images(2, 3), 50));
        } else {
            ExpectWire([&](CZOL_Net& t) {
                images(kLink, 0)(t);
                images(kLink, 2)(t);
            });
            EXPECT_TRUE(Settled(*second, 50).empty());
        }
        ResetGroupTable();
        ClearWire();
    }
}

// The preview: green, with red and yellow segments of e = (h - floor(h log10(L) / log10(176)) + 1) / 2
// from the top for the level's L.
TEST_F(Positioned, PreviewSegmentsByLevel) {
    constexpr int kL[8] = {71, 58, 47, 37, 29, 23, 18, 14};
    for (int level = 0; level < 8; ++level) {
        const int h = 170;
        EXPECT_EQ(D_SetMeter8000::PreviewSegment(h, level),
                  (h - static_cast<int>(std::floor(h * std::log10(kL[level]) / std::log10(176.0))) + 1) / 2)
            << level;
    }
    EXPECT_EQ(D_SetMeter8000::PreviewSegment(170, 0), 15);
    EXPECT_EQ(D_SetMeter8000::PreviewSegment(170, 7), 42);
    EXPECT_EQ(D_SetMeter8000::PreviewSegment(170, 8), 0);
    Family13();
    meter::ZeroVU(Im()) = 5;
    D_SetMeter8000 d(nullptr, kLink, 0, kImage, 0);
    Run(d, [&](D_SetMeter8000& s) {
        guikit::ProcessEvents(30);
        const QImage shot = guikit::Grab(&s);
        const RECT f = s.PreviewRect();
        const int e = D_SetMeter8000::PreviewSegment(f.bottom - f.top, 5), x = (f.left + f.right) / 2;
        int red = 0, yellow = 0, green = 0;
        for (int y = f.top; y < f.bottom; ++y) {
            const COLORREF p = guikit::PixelAt(shot, x, y);
            red += Near(p, RGB(255, 0, 0));
            yellow += Near(p, RGB(255, 255, 0));
            green += Near(p, RGB(0, 255, 0));
        }
        // The frame's own border covers the first and the last line.
        EXPECT_EQ(red, e - 1);
        EXPECT_EQ(yellow, e);
        EXPECT_EQ(green, f.bottom - f.top - 2 * e - 1);
        guikit::Click(&s, IDCANCEL);
    });
    ClearWire();
}

// Both openers run the positioned dialog for a family-13 and a type-17 module, without a parent, inside
// the panel bracket: the image window for its image, Group Parameter > Meter for the group.
TEST_F(Positioned, BothOpenersRunIt) {
    for (const int type : {13, 17}) {
        Fill13(Meters(type, 0x20120101));
        EXPECT_EQ(OpenFromBothOpeners<D_SetMeter8000>(),
                  (std::vector<std::string>{"1 0 bracketed", "0 1 bracketed"}))
            << type;
        ClearWire();
    }
}

} // namespace
} // namespace set_meter_8000_tests
