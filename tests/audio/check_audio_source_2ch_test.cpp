// The Halvard 2H2U's Check Audio Source against an emulated 2H2U: the monitor state by firmware date,
// the process byte OK stores, the 12-byte payload, Update then Cancel, and the full-screen process.
#include <gtest/gtest.h>

#include <string>

#include "audio/check_audio_source_2ch.h"
#include "check_audio_source_fixture.h"

namespace check_audio_source_test::check_audio_source_2ch_tests {
namespace {

using H = D_CheckAudioSource2Ch;

class TwoChannel : public CheckAudioSourceTest {
  public:
    tmodule& Halvard2H2U(DWORD date, BYTE process) {
        tmodule& m = Open(17, date, 0x41);
        m.B_AudioSetting[0].A = process;
        return m;
    }
    void Run(H& d, const std::function<void(H&)>& script) {
        ClearWire();
        guikit::RunModal(d, [&](CDialog&) {
            guikit::ProcessEvents();
            script(d);
        });
    }
    // Process list, Input Source, Output, Channel, Sound, delay, Mute, volume: 1 enabled.
    static std::string Enables(H& d) {
        std::string out;
        for (const int id :
             std::initializer_list<int>{H::IDC_PROCESS, H::IDC_INPUT, H::IDC_OUTPUT, H::IDC_CHANNEL,
                                        H::IDC_SOUND, H::IDC_DELAY_BAR, H::IDC_MUTE, H::IDC_VOLUME_BAR})
            out += Enabled(d, id) ? "1" : "0";
        return out;
    }
};

struct StateCase {
    const char* name;
    DWORD date;
    BYTE stored;
    int chip; // -1: no read
    BYTE check;
    int process;
    const char* enables;
};

class OpensByFirmware : public TwoChannel, public ::testing::WithParamInterface<StateCase> {};

TEST_P(OpensByFirmware, ReadsTheMonitorState) {
    const StateCase& c = GetParam();
    tmodule& m = Halvard2H2U(c.date, c.stored);
    if (c.chip >= 0) MonitorState(static_cast<BYTE>(c.chip));
    H d(nullptr, kLink, 0, 0);
    Run(d, [&](H& s) {
        EXPECT_EQ(s.m_Check, c.check);
        EXPECT_EQ(s.m_Process, c.process);
        EXPECT_EQ(Enables(s), c.enables);
        if (c.check) guikit::SaveScreenshot(&s, "check_audio_source_2ch_on");
        if (c.chip < 0 && !c.check) guikit::SaveScreenshot(&s, "check_audio_source_2ch_off");
        guikit::Click(&s, IDCANCEL);
    });
    if (c.chip >= 0) {
        EXPECT_EQ(m.B_AudioSetting[0].A, c.process) << "the state read is stored";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Dates, OpensByFirmware,
    ::testing::Values(StateCase{"Bits0x06From20110615", 0x20110615, 0x06, -1, 0, 2, "00000000"},
                      StateCase{"Byte2Before20110615", 0x20110614, 0x02, -1, 1, 2, "11101111"},
                      StateCase{"Byte4Before20110615", 0x20110102, 0x04, -1, 0, 0, "00000000"},
                      StateCase{"ReadBefore20110102", 0x20110101, 0x00, 1, 1, 1, "11101111"},
                      StateCase{"ReadOffBefore20110102", 0x20110101, 0x02, 0xFF, 0, 0, "00000000"}),
    [](const ::testing::TestParamInfo<StateCase>& c) { return std::string(c.param.name); });

// A refused state read before 2011-01-02 opens with the monitor off on process 0 and keeps the stored
// process byte: a failed read is no state of the module.
TEST_F(TwoChannel, AFailedStateReadOpensOffAndKeepsTheRecord) {
    tmodule& m = Halvard2H2U(0x20110101, 0x02);
    RefuseMonitorState();
    H d(nullptr, kLink, 0, 0);
    Run(d, [&](H& s) {
        EXPECT_EQ(s.m_Check, 0);
        EXPECT_EQ(s.m_Process, 0);
        EXPECT_EQ(Enables(s), "00000000");
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(m.B_AudioSetting[0].A, 0x02);
}

// OK with the monitor off on process 1: 0x05 from 2011-06-15, 4 before.
TEST_F(TwoChannel, OKStoresTheProcessByteByFirmware) {
    for (const DWORD date : {DWORD(0x20110615), DWORD(0x20110614)}) {
        tmodule& m = Halvard2H2U(date, 0x01);
        H d(nullptr, kLink, 0, 0);
        Run(d, [&](H& s) {
            guikit::Click(&s, H::IDC_CHECK);
            guikit::Click(&s, IDOK);
        });
        EXPECT_EQ(m.B_AudioSetting[0].A, date >= 0x20110615 ? 0x05 : 4) << std::hex << date;
    }
}

// Process 2 monitored, on, Speaker, process 2 digital, volume 5 unmuted, process 2 "Mono Right" on
// "Channel 3": process 2, IsCheckAudio 1, MeterLR 0x08, MSChannel 0x85, source byte 0x0A.
TEST_F(TwoChannel, PayloadOfTheMonitoredProcess) {
    tmodule& m = Halvard2H2U(0x20110615, 0x02);
    m.B_AudioSwitch = 0x08;
    m.B_AudioVolume = 0x85;
    m.B_AudioDelay[4] = 9;
    H d(nullptr, kLink, 0, 0);
    Run(d, [&](H& s) {
        EXPECT_EQ(Text(s, H::IDC_DELAY_TEXT), "170");
        EXPECT_TRUE(Enabled(s, H::IDC_CHANNEL)) << "digital input";
        Pick(s, H::IDC_CHANNEL, 2);
        Pick(s, H::IDC_SOUND, 2);
        guikit::Click(&s, IDOK);
    });
    EXPECT_EQ(m.B_AudioChannel[0][2], 0x0A);
    ExpectWire([](CZOL_Net& t) {
        unsigned short delays[8] = {0, 0, 9};
        BYTE sources[4] = {0, 0, 0x0A, 0};
        t.RUV_AudioMonitor_8000(0, 2, 1, 0x08, 0x85, delays, 0, sources);
    });
    const auto frames = Settled(emu, 50);
    ASSERT_EQ(frames.size(), 1u);
    const std::vector<uint8_t> payload(frames[0].begin() + 7, frames[0].begin() + 19);
    EXPECT_EQ(payload, (std::vector<uint8_t>{2, 1, 0x08, 0x85, 0, 0, 9, 0, 0, 0, 0x0A, 0}));
}

// The bars' edges (Home, End) keep each value: nothing is written or sent.
TEST_F(TwoChannel, EdgeCodesKeepEachBar) {
    tmodule& m = Halvard2H2U(0x20110615, 0x01);
    G_ProductMode = 2;
    m.B_AudioVolume = 0x83;
    m.B_ExtOutput[3] = 0x10;
    const tmodule before = m;
    H d(nullptr, kLink, 0, 0);
    Run(d, [&](H& s) {
        for (int id : {int(H::IDC_DELAY_BAR), int(H::IDC_VOLUME_BAR), int(H::IDC_FADE_BAR)}) {
            QScrollBar* bar = Bar(s, id);
            const int at = bar->value();
            for (auto edge : {QAbstractSlider::SliderToMinimum, QAbstractSlider::SliderToMaximum}) {
                Scroll(s, id, edge);
                EXPECT_EQ(bar->value(), at) << id;
            }
        }
        EXPECT_EQ(m.B_AudioVolume, 0x83);
        EXPECT_EQ(m.B_ExtOutput[3], 0x10);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(std::memcmp(m.B_ExtOutput, before.B_ExtOutput, 24), 0);
}

// Update then Cancel in product mode 2: two monitor commands each followed by the setting block, and
// the record as it was opened (the fade-in too).
TEST_F(TwoChannel, UpdateThenCancelPutsTheModuleBack) {
    tmodule& m = Halvard2H2U(0x20110615, 0x01);
    G_ProductMode = 2;
    m.B_AudioVolume = 0x83;
    m.B_ExtOutput[3] = 0x10;
    m.B_AudioChannel[0][1] = 0x05;
    const tmodule before = m;
    H d(nullptr, kLink, 0, 0);
    Run(d, [&](H& s) {
        Scroll(s, H::IDC_VOLUME_BAR, QAbstractSlider::SliderPageStepAdd);
        Scroll(s, H::IDC_FADE_BAR, QAbstractSlider::SliderPageStepAdd);
        Pick(s, H::IDC_SOUND, 0);
        guikit::Click(&s, H::IDC_UPDATE);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(m.B_AudioVolume, 0x83);
    EXPECT_EQ(m.B_ExtOutput[3], 0x10);
    EXPECT_EQ(m.B_AudioChannel[0][1], 0x05);
    EXPECT_EQ(m.B_AudioSetting[0].A, 0x01);
    ExpectWire([&](CZOL_Net& t) {
        unsigned short delays[8] = {};
        BYTE edited[4] = {0, 0x01, 0, 0}, found[4] = {0, 0x05, 0, 0};
        BYTE moved[24];
        std::memcpy(moved, before.B_ExtOutput, 24);
        moved[3] = 0x30;
        t.RUV_AudioMonitor_8000(0, 1, 1, 0, 0x85, delays, 0, edited);
        t.RUV_ANY(0, 24, moved, 0);
        BYTE setting[24];
        std::memcpy(setting, before.B_ExtOutput, 24);
        t.RUV_AudioMonitor_8000(0, 1, 1, 0, 0x83, delays, 0, found);
        t.RUV_ANY(0, 24, setting, 0);
    });
}

// Product mode 2 with the audio following the full-screen image of output 0: the Process list stays
// disabled although the monitor is on.
TEST_F(TwoChannel, FollowFullScreenKeepsTheProcessListDisabled) {
    tmodule& m = Halvard2H2U(0x20110615, 0x00);
    G_ProductMode = 2;
    m.SetFollowFullScreen(true);
    m.B_FullScreen[0] = 1;
    H d(nullptr, kLink, 0, 0);
    Run(d, [&](H& s) {
        EXPECT_EQ(s.m_Check, 1);
        EXPECT_FALSE(Enabled(s, H::IDC_PROCESS));
        EXPECT_TRUE(Enabled(s, H::IDC_OUTPUT));
        guikit::Click(&s, IDCANCEL);
    });
}

} // namespace
} // namespace check_audio_source_test::check_audio_source_2ch_tests
