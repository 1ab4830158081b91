// Settings > System Parameter > All Meters: the meter bytes of every online module by family and
// firmware date, the meter rule, the meter frames of every changed image and the top window raised.
#include <algorithm>

#include "module_params_fixture.h"
#include "moduledb/helpers.h"
#include "startup/detection_state.h"

namespace controlwnd_test::system_meters_tests {
namespace {

struct MeterCase {
    const char* name;
    int type;
    DWORD bios;
    int images;
    int onA, onB, offA, offB; // every image's words after ON and after OFF
    int onImages;             // images that ON changes and sends
};

class SystemMeterWalk : public ModuleParams {
  protected:
    void SetUp() override {
        ModuleParams::SetUp();
        G_LinkScanCount = kLink;
    }
};

class SystemMeters : public SystemMeterWalk, public ::testing::WithParamInterface<MeterCase> {
  protected:
    // Distinct meter values per image, so that a value in the wrong argument shows on the wire.
    static void Fill(tmodule& m, int d) {
        timage& im = m.B_Image[0][d];
        im.I_MeterWordA = 0x02;
        im.I_MeterWordB = 0x05;
        BYTE* b = im.I_Meter.Bytes;
        b[0] = 3; // layout 3 of the older command; the 0VU level of the 8000 line
        b[1] = static_cast<BYTE>(10 + d);
        b[2] = static_cast<BYTE>(d % 2);
        b[3] = static_cast<BYTE>(2 + d);
        b[4] = 1, b[5] = 2, b[6] = 3, b[7] = 0;
        b[8] = 8;
        im.I_Meter.Values[3] = 12 + d;
        for (int k = 5; k < 9; ++k)
            im.I_MeterBytes[k] = static_cast<BYTE>(20 + 4 * d + k);
        im.I_MeterExtra[1] = 0x55;
        im.I_Border = 2;
    }
    // The meter command of image d as the record holds it now.
    static void ExpectedMeter(CZOL_Net& t, tmodule& m, int d) {
        timage& im = m.B_Image[0][d];
        const BYTE* b = im.I_Meter.Bytes;
        const BYTE* mb = im.I_MeterBytes;
        const auto on = static_cast<char>(im.I_MeterWordA);
        if ((m.I_Style & 0x7F) == 15) {
            t.RUV_SetMeter_8000(0, d, b[0], 0, b[1], m.B_MeterTransparency[0], on,
                                static_cast<char>(im.I_MeterWordB), mb[5], mb[6],
                                static_cast<char>(m.B_MeterSetting[0]), mb[7], mb[8], b[2], 0);
        } else if (m.I_Style == 18) {
            // The stored ballistics (byte 6: 0 PPM, 1 VU) travel with the Ostrell's meters.
            t.RUV_SetMeter_8000(0, d, b[0], 0, b[1], 0, on, 0, 0, 0, static_cast<char>(b[6]), b[4], b[5], 0,
                                0);
        } else {
            RECT r{};
            ModuleRateToRect(kLink, 0, im.I_CropGoalLeftRate, im.I_CropGoalTopRate, im.I_CropGoalRightRate,
                             im.I_CropGoalBottomRate, 1920, 1080, &r);
            const int pair = 4 + 2 * b[2];
            t.RUV_SetMeter(0, d, b[3], b[1], 0, b[pair], b[pair + 1], 8, 12 + d, 2, r.top + 2, r.bottom,
                           2 + 8 + 2, on);
        }
    }
};

// ON and OFF: the words of every image by family and firmware date, and each changed image's meters
// placed on the module; the top window raised.
TEST_P(SystemMeters, WordsAndMeterFrames) {
    const MeterCase& p = GetParam();
    tmodule& m = Module(p.type, p.bios, p.images);
    m.BoardOptions(0)[kSlotBoard] = 1;
    I_MetersEnabled(m) = 1;
    m.B_MeterTransparency[0] = 0x33;
    m.B_MeterSetting[0] = 1;
    G_ZOLNet[kLink].m_AudioStateKnown[0] = twin.m_AudioStateKnown[0] = 1;
    m.B_WndTop_ZOL4x[0] = 2;
    for (int d = 0; d < p.images; ++d)
        Fill(m, d);
    Window();
    Command(33052);
    for (int d = 0; d < p.images; ++d) {
        const timage& im = m.B_Image[0][d];
        const bool changed = d < p.onImages;
        EXPECT_EQ(im.I_MeterWordA, changed ? p.onA : 0x02) << d;
        EXPECT_EQ(im.I_MeterWordB, changed ? p.onB : 0x05) << d;
    }
    // Image 4 of an Ostrell has no meters: OFF sends four.
    const int sent = std::min(p.images, p.type == 18 ? 4 : kImagesPerOutput);
    ExpectSameFrames([&](CZOL_Net& t) {
        for (int d = 0; d < p.onImages; ++d)
            ExpectedMeter(t, m, d);
        if (p.type == 18) OstrellRefreshRead(t);
    });
    // The top image raised: by the layer list for family 17.
    EXPECT_EQ(TopImageOf(G_pControlWnd, kLink, 0), (m.I_Style & 0x7F) == 17 ? m.B_LayerOrder[0] : 2);
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 2);
    EXPECT_TRUE(PanelRefreshed());
    emu.ClearRecords();
    twinEmu.ClearRecords();
    Command(33053);
    for (int d = 0; d < p.images; ++d) {
        EXPECT_EQ(m.B_Image[0][d].I_MeterWordA, p.offA) << d;
        EXPECT_EQ(m.B_Image[0][d].I_MeterWordB, p.offB) << d;
    }
    ExpectSameFrames([&](CZOL_Net& t) {
        for (int d = 0; d < sent; ++d)
            ExpectedMeter(t, m, d);
        if (p.type == 18) OstrellRefreshRead(t);
    });
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SystemMeters,
    ::testing::Values(MeterCase{"Family15Before20051221", 15, 0x20051220, 4, 255, 15, 0, 0, 4},
                      MeterCase{"Family15From20051221", 15, 0x20051221, 4, 0x02, 0x85, 0x02, 0x05, 4},
                      MeterCase{"Type18ImagesZeroToThree", 18, 0x20120101, 5, 0x03, 0x05, 0x02, 0x05, 4},
                      MeterCase{"Family13", 13, 0x20120101, 4, 1, 0x05, 0, 0x05, 4},
                      MeterCase{"Family14", 14, 0x20120101, 4, 1, 0x05, 0, 0x05, 4}),
    [](const ::testing::TestParamInfo<MeterCase>& c) { return std::string(c.param.name); });

// The meter rule: meters enabled, and no HD option, or HD with both meter option bytes, or HD on a
// family-15/16 or type-18 module.
TEST_F(SystemMeterWalk, OnlyModulesOfTheMeterRuleChange) {
    tmodule& m = Module(13, 0x20120101, 4);
    Window();
    struct Rule {
        bool enabled;
        BYTE hd, flag2, flag3;
        int type;
        bool changes;
    };
    const Rule rules[] = {
        {false, 0, 0, 0, 13, false}, {true, 0, 0, 0, 13, true},  {true, 1, 0, 0, 13, false},
        {true, 1, 1, 0, 13, false},  {true, 1, 1, 1, 13, true},  {true, 1, 0, 0, 15, true},
        {true, 1, 0, 0, 18, true},   {true, 2, 1, 1, 15, false}, {false, 0, 0, 0, 15, false},
    };
    for (const Rule& r : rules) {
        m.I_Style = r.type;
        m.BoardOptions(0)[kSlotBoard] = r.enabled ? 1 : 0;
        B_HDOption(m, 0) = r.hd;
        m.BoardOptions(0)[kUBFlag3] = r.flag2;
        m.BoardOptions(0)[kSlotOptD] = r.flag3;
        m.B_Image[0][0].I_MeterWordA = 0;
        m.B_Image[0][0].I_MeterWordB = 0;
        Command(33052);
        const bool changed = m.B_Image[0][0].I_MeterWordA != 0 || m.B_Image[0][0].I_MeterWordB != 0;
        EXPECT_EQ(changed, r.changes) << r.type << " enabled " << r.enabled << " hd " << int(r.hd)
                                      << " flags " << int(r.flag2) << int(r.flag3);
    }
}

} // namespace
} // namespace controlwnd_test::system_meters_tests
