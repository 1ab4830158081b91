// An image's audio meters on the module: the older command's pixel placement by layout, full screen,
// the low-window and 1280 x 1024 rules; the 8000-line forms; and the cases that send nothing. The
// frames at the emulator are compared with hand-computed library calls on the twin link.
#include <cstring>

#include "../labels/label_wire_fixture.h"

namespace imagewnd_test::send_meter_wire_tests {
namespace {

constexpr int kId = 0;

class SendMeterWire : public LabelWire {
  protected:
    // A module of that type with its meters enabled and image 1 at (left, top, width, height) on a
    // W x H output: meter width 8, border 3, 0VU 5, source 2, channel pair 1 (channels 6 and 7), the
    // vertical position 100 and the height 50 lines.
    timage& Meter(int type, int left, int top, int width, int height, int W = 1920, int H = 1080) {
        tmodule& m = Module(kId, type);
        I_MetersEnabled(m) = 1;
        m.B_OutputSize[0] = {W, H};
        G_ZOLNet[kLink].m_AudioStateKnown[kId] = twin.m_AudioStateKnown[kId] = 1;
        timage& im = m.B_Image[0][1];
        SetRect(im, left, top, width, height, W, H);
        im.I_MeterWordA = 1;
        im.I_Border = 3;
        BYTE* b = im.I_Meter.Bytes;
        b[1] = 2, b[2] = 1, b[3] = 5;
        b[4] = 4, b[5] = 5, b[6] = 6, b[7] = 7;
        b[8] = 8;
        im.I_Meter.Values[1] = 50; // free position: half the width
        im.I_Meter.Values[3] = 100;
        im.I_Meter.Values[5] = 50;
        return im;
    }
    // The older command for image 1 as SendMeter should build it.
    static void Older(CZOL_Net& t, int vertical, int x1, int top, int lower, int x2) {
        t.RUV_SetMeter(kId, 1, 5, 2, 0, 6, 7, 8, vertical, x1, top, lower, x2, 1);
    }
    void ExpectNothing() {
        guikit::ProcessEvents();
        EXPECT_TRUE(emu.Frames().empty());
    }
    tmodule& M() { return G_Module[kLink][kId]; }
};

struct LayoutCase {
    const char* name;
    int layout, posX, x1, x2;
};

class MeterLayouts : public SendMeterWire, public ::testing::WithParamInterface<LayoutCase> {};

// A 400 x 300 window at (300, 200): w = 8, b = 3, so right - 2w - b - left = 381.
TEST_P(MeterLayouts, PlacesBothMetersAndKeepsThem) {
    const LayoutCase& c = GetParam();
    timage& im = Meter(13, 300, 200, 400, 300);
    im.I_Meter.Values[1] = c.posX;
    EXPECT_NE(Wnd(kId, 1)->SendMeter(c.layout), 0);
    ExpectSameFrames([&](CZOL_Net& t) { Older(t, 100, c.x1, 203, 500, c.x2 + 3); });
    EXPECT_EQ(static_cast<short>(im.I_Meter.Values[0] & 0xFFFF), c.x1);
    EXPECT_EQ(im.I_Meter.Values[0] >> 16, c.x2);
}

INSTANTIATE_TEST_SUITE_P(Table, MeterLayouts,
                         ::testing::Values(LayoutCase{"FreeHalfWay", 0, 50, 200, 208},
                                           LayoutCase{"FreeAtLeastTheBorder", 0, 0, 3, 11},
                                           LayoutCase{"FreeAtMostInsideTheRightEdge", 0, 100, 381, 389},
                                           LayoutCase{"BothLeftOutside", 1, 50, -16, -8},
                                           LayoutCase{"BothRightOutside", 2, 50, 400, 408},
                                           LayoutCase{"BothLeftInside", 3, 50, 3, 11},
                                           LayoutCase{"BothRightInside", 4, 50, 381, 389},
                                           LayoutCase{"EachSideInside", 5, 50, 3, 389},
                                           LayoutCase{"EachSideOutside", 6, 50, -8, 400}),
                         [](const ::testing::TestParamInfo<LayoutCase>& c) {
                             return std::string(c.param.name);
                         });

// In full screen the area is the whole output; 1392 x 1050 counts as 1400 x 1050.
TEST_F(SendMeterWire, FullScreenTakesTheWholeOutput) {
    Meter(13, 300, 200, 400, 300, 1392, 1050);
    M().B_FullScreen[0] = 1;
    Wnd(kId, 1)->SendMeter(4);
    ExpectSameFrames([](CZOL_Net& t) { Older(t, 100, 1381, 3, 1050, 1392); });
    Clear();
    M().B_OutputSize[0] = {1920, 1080};
    Wnd(kId, 1)->SendMeter(4);
    ExpectSameFrames([](CZOL_Net& t) { Older(t, 100, 1901, 3, 1080, 1912); });
}

// Under 40 pixels high the lower edge comes up by 3; at 40 it stays.
TEST_F(SendMeterWire, ALowWindowLiftsTheLowerEdge) {
    timage& im = Meter(13, 300, 200, 400, 39);
    Wnd(kId, 1)->SendMeter(3);
    ExpectSameFrames([](CZOL_Net& t) { Older(t, 100, 3, 203, 236, 14); });
    Clear();
    SetRect(im, 300, 200, 400, 40);
    Wnd(kId, 1)->SendMeter(3);
    ExpectSameFrames([](CZOL_Net& t) { Older(t, 100, 3, 203, 240, 14); });
}

struct LimitCase {
    const char* name;
    int top, width, height, labelSize; // labelSize < 0: label off
    bool fullScreen;
    int vertical;
};

class MeterLimit1280 : public SendMeterWire, public ::testing::WithParamInterface<LimitCase> {};

// On 1280 x 1024 the meters (100 down, 50 high) end above line 460 - 3 when the window is at most
// 291 lines higher than its label or under 337 wide: at top 350 that is a position of at most 57.
TEST_P(MeterLimit1280, EndAboveLine460LessTheBorder) {
    const LimitCase& c = GetParam();
    timage& im = Meter(13, 100, c.top, c.width, c.height, 1280, 1024);
    if (c.labelSize >= 0) {
        im.I_Flags = 1;
        im.I_LabelSize = c.labelSize;
    }
    M().B_FullScreen[0] = c.fullScreen ? 1 : 0;
    Wnd(kId, 1)->SendMeter(3);
    RECT r = Pixels(kId, im, 1280, 1024);
    if (c.fullScreen) r = RECT{0, 0, 1280, 1024};
    ExpectSameFrames([&](CZOL_Net& t) { Older(t, c.vertical, 3, r.top + 3, r.bottom, 14); });
}

INSTANTIATE_TEST_SUITE_P(Cases, MeterLimit1280,
                         ::testing::Values(LimitCase{"Narrow", 350, 336, 400, -1, false, 57},
                                           LimitCase{"LowWindow", 350, 400, 291, -1, false, 57},
                                           LimitCase{"TallAndWide", 350, 400, 292, -1, false, 100},
                                           LimitCase{"LowerThanItsLabelAllows", 350, 400, 346, 2, false, 57},
                                           LimitCase{"TallerThanItsLabel", 350, 400, 347, 2, false, 100},
                                           LimitCase{"HighUpNotLimited", 10, 336, 400, -1, false, 100},
                                           LimitCase{"PastTheLineStopsAtZero", 440, 336, 400, -1, false, 0},
                                           LimitCase{"NotInFullScreen", 350, 336, 400, -1, true, 100}),
                         [](const ::testing::TestParamInfo<LimitCase>& c) {
                             return std::string(c.param.name);
                         });

// The 8000 line: the record's meter values by argument.
struct Form8000Case {
    const char* name;
    int type, subType, productMode;
    BYTE source, last;
};

class Meter8000 : public SendMeterWire, public ::testing::WithParamInterface<Form8000Case> {};

TEST_P(Meter8000, SendsTheRecordsMeterValues) {
    const Form8000Case& c = GetParam();
    G_ProductMode = c.productMode;
    timage& im = Meter(c.type, 300, 200, 400, 300);
    tmodule& m = M();
    m.B_SubType = static_cast<BYTE>(c.subType);
    m.B_MeterTransparency[0] = 0x21;
    m.B_MeterSetting[0] = 1;
    m.B_MeterBallisticsBits = 0xF2;
    im.I_MeterWordA = 0x3F;
    im.I_MeterWordB = 0x85;
    BYTE* b = im.I_Meter.Bytes;
    b[0] = 3, b[1] = 12, b[2] = 0x44;
    for (int k = 5; k < 9; ++k)
        im.I_MeterBytes[k] = static_cast<BYTE>(0x10 * k);
    im.I_MeterExtra[1] = 0x66;
    Wnd(kId, 1)->SendMeter(0);
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_SetMeter_8000(kId, 1, 3, c.source, 12, 0x21, 0x3F, static_cast<char>(0x85), 0x50, 0x60, 1, 0x70,
                            0x80, c.last, 0);
    });
}

INSTANTIATE_TEST_SUITE_P(Forms, Meter8000,
                         ::testing::Values(Form8000Case{"Family15", 15, 0, 0, 0, 0x44},
                                           Form8000Case{"ProductMode2", 17, 64, 2, 0x66, 0xF2},
                                           Form8000Case{"ProductMode3", 17, 120, 3, 0, 0xF2}),
                         [](const ::testing::TestParamInfo<Form8000Case>& c) {
                             return std::string(c.param.name);
                         });

// Type 18: 0VU, width and the switch byte, the ballistics (1 VU), then the group and the master /
// secondary channel.
TEST_F(SendMeterWire, OstrellForm) {
    timage& im = Meter(18, 300, 200, 400, 300);
    im.I_MeterWordA = 0x83;
    BYTE* b = im.I_Meter.Bytes;
    b[0] = 40, b[1] = 16, b[4] = 2, b[5] = 1, b[6] = 1; // VU
    M().B_MeterTransparency[0] = 0x21;
    Wnd(kId, 1)->SendMeter(0);
    ExpectSameFrames([](CZOL_Net& t) {
        t.RUV_SetMeter_8000(kId, 1, 40, 0, 16, 0, static_cast<char>(0x83), 0, 0, 0, 1, 2, 1, 0, 0);
    });
}

// Nothing with the meters disabled, on the family-13 meter board without meters, or for image 4 of an
// Ostrell; the meter board with meters of its own sends.
TEST_F(SendMeterWire, NothingWithoutMeters) {
    Meter(13, 300, 200, 400, 300);
    I_MetersEnabled(M()) = 0;
    EXPECT_EQ(Wnd(kId, 1)->SendMeter(3), 0);
    ExpectNothing();
    I_MetersEnabled(M()) = 1;
    for (BYTE* flag : {&I_MeterFlag3(M()), &I_MeterFlag4(M())}) {
        *flag = 1;
        EXPECT_EQ(Wnd(kId, 1)->SendMeter(3), 0);
        ExpectNothing();
        I_MeterFlag1(M()) = 1;
        Wnd(kId, 1)->SendMeter(3);
        ExpectSameFrames([](CZOL_Net& t) { Older(t, 100, 3, 203, 500, 14); });
        Clear();
        I_MeterFlag1(M()) = 0;
        *flag = 0;
    }

    tmodule& m = Module(kId + 1, 18, 5);
    I_MetersEnabled(m) = 1;
    G_ZOLNet[kLink].m_AudioStateKnown[kId + 1] = 1;
    m.B_Image[0][4].I_MeterWordA = 1;
    EXPECT_EQ(Wnd(kId + 1, 4)->SendMeter(0), 0);
    ExpectNothing();
}

// A family-13 label with the meter on is followed by the meters.
TEST_F(SendMeterWire, AFamily13LabelIsFollowedByTheMeters) {
    timage& im = Meter(13, 300, 200, 400, 300);
    im.I_Meter.Bytes[0] = 3;
    SetLabel(im, "CAM");
    im.I_Flags = 1;
    im.I_LabelOptions = 2;
    im.I_LabelSize = 2;
    im.I_LabelPos[0] = 4;
    const BYTE colours[7] = {10, 20, 30, 0, 40, 50, 60};
    std::memcpy(im.I_LabelColor, colours, sizeof colours);
    Wnd(kId, 1)->SendLabel(RECT{300, 200, 700, 500});
    char text[33] = "CAM", c1[3] = {10, 20, 30}, c2[3] = {40, 50, 60};
    ExpectSameFrames([&](CZOL_Net& t) {
        t.RUV_SetLabel(kId, 1, text, 2, c1, c2, 2, 4, 0);
        Older(t, 100, 3, 203, 500, 14);
    });
}

} // namespace
} // namespace imagewnd_test::send_meter_wire_tests
