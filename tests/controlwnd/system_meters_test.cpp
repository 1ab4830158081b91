// Settings > System Parameter > All Meters: the meter bytes of every online module by family and
// firmware date, the meter rule, the SendMeter calls and the top window raised.
#include "module_params_fixture.h"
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

class SystemMeters : public SystemMeterWalk, public ::testing::WithParamInterface<MeterCase> {};

TEST_P(SystemMeters, WordsAndCalls) {
    const MeterCase& p = GetParam();
    tmodule& m = Module(p.type, p.bios, p.images);
    m.BoardOptions(0)[kSlotBoard] = 1;
    m.B_WndTop_ZOL4x[0] = 2;
    for (int d = 0; d < p.images; ++d) {
        m.B_Image[0][d].I_MeterWordA = 0x02;
        m.B_Image[0][d].I_MeterWordB = 0x05;
        m.B_Image[0][d].I_Meter.Bytes[0] = static_cast<BYTE>(7 + d);
    }
    Window();
    Command(33052);
    for (int d = 0; d < p.images; ++d) {
        const timage& im = m.B_Image[0][d];
        const bool changed = d < p.onImages;
        EXPECT_EQ(im.I_MeterWordA, changed ? p.onA : 0x02) << d;
        EXPECT_EQ(im.I_MeterWordB, changed ? p.onB : 0x05) << d;
    }
    std::vector<std::string> sends;
    for (int d = 0; d < p.onImages; ++d)
        sends.push_back("SendMeter 1 0 0 " + std::to_string(d) + " " + std::to_string(7 + d));
    EXPECT_EQ(CallsStarting("SendMeter"), sends);
    // The top image raised: by the layer list for family 17.
    EXPECT_EQ(TopImageOf(G_pControlWnd, kLink, 0), (m.I_Style & 0x7F) == 17 ? m.B_LayerOrder[0] : 2);
    EXPECT_EQ(m.B_WndTop_ZOL4x[0], 2);
    EXPECT_TRUE(PanelRefreshed());
    ContractCalls().clear();
    Command(33053);
    for (int d = 0; d < p.images; ++d) {
        EXPECT_EQ(m.B_Image[0][d].I_MeterWordA, p.offA) << d;
        EXPECT_EQ(m.B_Image[0][d].I_MeterWordB, p.offB) << d;
    }
    EXPECT_EQ(CallsStarting("SendMeter").size(), static_cast<size_t>(p.images));
    if (p.type == 18) {
        // Only the panel refreshes of the Ostrell read anything, once after each command.
        ExpectSameFrames([](CZOL_Net& t) {
            OstrellRefreshRead(t);
            OstrellRefreshRead(t);
        });
    } else {
        EXPECT_TRUE(emu.Frames().empty());
    }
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
        m.B_HDOption[0] = r.hd;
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
