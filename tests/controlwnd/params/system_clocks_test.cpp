// Settings > System Parameter > All Clocks against an emulated board: which modules take part, the
// clock box with its label allowance, and the RUV_Clock frames in ShowClock's argument order.
#include <cstring>

#include "controlwnd/clock_wnd.h"
#include "module_params_fixture.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "startup/detection_state.h"

namespace controlwnd_test::system_clocks_tests {
namespace {

class SystemClocks : public ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        G_LinkScanCount = kLink;
    }
    tmodule& Clocked(int id, int type, DWORD bios, BYTE optionBits = 0) {
        G_ZOLNet[kLink].m_Style[id] = twin.m_Style[id] = static_cast<BYTE>(type);
        tmodule& m = Add(id, type, 1, 4);
        G_ZOLNet[kLink].m_BIOSver[id] = twin.m_BIOSver[id] = bios;
        G_ZOLNet[kLink].m_MBDBIOSver[id] = twin.m_MBDBIOSver[id] = bios;
        G_ZOLNet[kLink].m_OSDBIOSver[id] = twin.m_OSDBIOSver[id] = 0x20070101;
        zolemu::ModuleSetup s;
        s.style = static_cast<uint8_t>(type);
        model.SetModule(id, s);
        twinModel.SetModule(id, s);
        m.ModuleOptionBits() = optionBits;
        m.B_GroupIndex[0] = 0;
        tclock& c = m.B_Clock[0];
        c.ClockRate[0] = 0.25;
        c.ClockRate[1] = 0.25;
        c.ClockRate[2] = 0.5;
        c.ClockRate[3] = 0.75;
        c.ClockFontColor[0] = 0x11;
        c.ClockCount = 2;
        std::strcpy(reinterpret_cast<char*>(c.ClockText), "Studio");
        return m;
    }
    // The expected frame of module id's clock entry with that box.
    static void Clock(CZOL_Net& t, int id, RECT box) {
        tclock& c = G_Module[kLink][id].B_Clock[0];
        BYTE time[3] = {0, 0, 0};
        char text[42] = {};
        std::memcpy(text, c.ClockText, sizeof c.ClockText);
        t.RUV_Clock(id, 0, box, c.ClockFontColor, c.ClockBackColor, 0, c.ClockCount, time, text,
                    c.ClockLabelFore, c.ClockLabelBack, c.ClockLabelSize, static_cast<BYTE>(c.ClockFlags),
                    c.ClockLabelFlags, c.ClockBorder, 0, c.ClockExtend);
    }
};

TEST_F(SystemClocks, OnSkipsAFixedLayoutFamily15ModuleAndOffDoesNot) {
    tmodule& fixed = Clocked(0, 15, 0x20070628, 0x40);
    tmodule& before = Clocked(1, 15, 0x20070627, 0x40); // the day before the fixed layout
    tmodule& plain = Clocked(2, 15, 0x20070628);        // no fixed-layout bit
    Clocked(3, 18, 0x20120101);                         // no clock module
    Window();
    Command(33099);
    EXPECT_EQ(fixed.B_Clock[0].ClockFlags & 1, 0u);
    EXPECT_EQ(before.B_Clock[0].ClockFlags & 1, 1u);
    EXPECT_EQ(plain.B_Clock[0].ClockFlagsCopy & 1, 1u);
    // Box: 1920 x (1080 - 4) at the rates.
    ExpectSameFrames([](CZOL_Net& t) {
        Clock(t, 1, RECT{480, 269, 960, 807});
        Clock(t, 2, RECT{480, 269, 960, 807});
    });
    emu.ClearRecords();
    twinEmu.ClearRecords();
    Command(33100);
    for (tmodule* m : {&fixed, &before, &plain}) {
        EXPECT_EQ(m->B_Clock[0].ClockFlags & 1, 0u);
        EXPECT_EQ(m->B_Clock[0].ClockFlagsCopy & 1, 0u);
    }
    ExpectSameFrames([](CZOL_Net& t) {
        for (int id : {0, 1, 2})
            Clock(t, id, RECT{480, 269, 960, 807});
    });
    EXPECT_TRUE(PanelRefreshed());
}

// A label box: the allowance by size (older, or newer OSD from 0x20070723 on ON only), the height
// kept at 17 above the allowance, the allowance taken off the sent box on ON only.
struct LabelCase {
    const char* name;
    double bottomRate;
    BYTE size;
    DWORD osd;
    LONG onBottom, offBottom;
    double storedBottom; // after OFF
};

class SystemClockLabels : public SystemClocks, public ::testing::WithParamInterface<LabelCase> {};

TEST_P(SystemClockLabels, BoxAndAllowance) {
    const LabelCase& p = GetParam();
    tmodule& m = Clocked(0, 15, 0x20120101);
    G_ZOLNet[kLink].m_OSDBIOSver[0] = twin.m_OSDBIOSver[0] = p.osd;
    tclock& c = m.B_Clock[0];
    c.ClockLabelFlags = 1;
    c.ClockLabelSize = p.size;
    Window();
    c.ClockRate[3] = p.bottomRate;
    Command(33099);
    ExpectSameFrames([&p](CZOL_Net& t) { Clock(t, 0, RECT{480, 269, 960, p.onBottom}); });
    emu.ClearRecords();
    twinEmu.ClearRecords();
    c.ClockRate[3] = p.bottomRate;
    Command(33100);
    ExpectSameFrames([&p](CZOL_Net& t) { Clock(t, 0, RECT{480, 269, 960, p.offBottom}); });
    EXPECT_NEAR(c.ClockRate[3], p.storedBottom, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemClockLabels,
    ::testing::Values(
        // 807 - 269 - 23 is room enough: only ON takes the allowance off.
        LabelCase{"TallBoxSize0", 0.75, 0, 0x20070101, 807 - 23, 807, 0.75},
        // A flat box grows to 17 and then by the allowance, which exceeds 17: 269 + 17 + 49.
        LabelCase{"FlatBoxSize2", 0.25, 2, 0x20070101, 269 + 17, 269 + 17 + 49, (269.0 + 17 + 49) / 1076},
        // Newer OSD: ON uses 55 for size 2, OFF keeps the older 49.
        LabelCase{"FlatBoxNewerOSD", 0.25, 2, 0x20070723, 269 + 17, 269 + 17 + 49, (269.0 + 17 + 49) / 1076},
        LabelCase{"TallBoxNewerOSDSize4", 0.75, 4, 0x20070723, 807 - 86, 807, 0.75},
        LabelCase{"TallBoxOlderOSDSize4", 0.75, 4, 0x20070722, 807 - 73, 807, 0.75}),
    [](const ::testing::TestParamInfo<LabelCase>& c) { return std::string(c.param.name); });

TEST_F(SystemClocks, Type17ByModelCodeAndDatesOrSubType) {
    tmodule& z = Clocked(0, 17, 0x20070515);
    z.MBStyle = 0x7A;
    tmodule& early = Clocked(1, 17, 0x20070514);
    early.MBStyle = 0x7A;
    tmodule& sub = Clocked(2, 17, 0x20010101);
    sub.B_SubType = 0x41;
    Clocked(3, 17, 0x20120101); // neither
    Window();
    Command(33100);
    ExpectSameFrames([](CZOL_Net& t) {
        Clock(t, 0, RECT{480, 269, 960, 807});
        Clock(t, 2, RECT{480, 269, 960, 807});
    });
}

TEST_F(SystemClocks, OnHidesAType17ClockBehindAGroupFullScreenAndSendsNothing) {
    tmodule& z = Clocked(0, 17, 0x20120101);
    z.B_SubType = 0x40;
    tmodule& kept = Clocked(1, 17, 0x20120101);
    kept.B_SubType = 0x40;
    kept.B_Clock[0].ClockFlags = 2; // kept over a group full screen
    Window();
    G_GroupLayoutFullScreen[0] = 1;
    Command(33099);
    EXPECT_EQ(z.B_Clock[0].ClockFlags & 1, 0u);
    EXPECT_EQ(z.B_Clock[0].ClockFlagsCopy & 1, 1u);
    EXPECT_EQ(kept.B_Clock[0].ClockFlags, 3u);
    ExpectSameFrames([](CZOL_Net& t) { Clock(t, 1, RECT{480, 269, 960, 807}); });
}

TEST_F(SystemClocks, WideOutputModesUse1360AndTheLogoBoxTheFullHeight) {
    tmodule& wide = Clocked(0, 15, 0x20120101);
    wide.B_OutputMode[0] = 9;
    tmodule& logo = Clocked(1, 15, 0x20060314);
    logo.B_ClockFont = 1;
    logo.B_Clock[0].ClockFlags = 0x40;
    tmodule& early = Clocked(2, 15, 0x20060313); // not after the date: output height less 4
    early.B_ClockFont = 1;
    early.B_Clock[0].ClockFlags = 0x40;
    Window();
    Command(33099);
    ExpectSameFrames([](CZOL_Net& t) {
        Clock(t, 0, RECT{340, 269, 680, 807});
        Clock(t, 1, RECT{480, 270, 960, 810});
        Clock(t, 2, RECT{480, 269, 960, 807});
    });
}

TEST_F(SystemClocks, AnOfflineLinkIsPassedOver) {
    Clocked(0, 15, 0x20120101);
    Window();
    G_ZOLNet[kLink].m_IsOnline = 0;
    Command(33099);
    G_ZOLNet[kLink].m_IsOnline = 1;
    EXPECT_TRUE(emu.Frames().empty());
}

} // namespace
} // namespace controlwnd_test::system_clocks_tests
