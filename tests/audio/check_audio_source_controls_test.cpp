// The Check Audio Source dialog's controls driven by input: the TEQ Check box, the meter pair on an AES
// source, the bars' steps and what they write, Mute and the sound codings per family.
#include <gtest/gtest.h>

#include <string>

#include "audio/teq_monitor_marker.h"
#include "check_audio_source_fixture.h"
#include "common/meter_windows.h"

namespace check_audio_source_test::check_audio_source_controls_tests {
namespace {

using Action = QAbstractSlider::SliderAction;

class Controls : public CheckAudioSourceTest {
  public:
    // Family 15 with its monitor on process `process`, the delay capable, the signal family 2.
    tmodule& Family15On(int process = 0) {
        tmodule& m = Open(15, 0x20080101, 0, 0x20080101);
        m.BoardOptions(0)[kSlotDigital] = 4;
        m.B_AudioSetting[0].H = 1;
        m.B_AudioSetting[0].A = static_cast<BYTE>(process);
        m.B_DelayCapable = 1;
        SignalTypes({0x1C, 0x1C, 0x1C, 0x1C});
        return m;
    }
    // A Halvard 4H of product mode 2 with its monitor on process 0.
    tmodule& Halvard4HOn() {
        tmodule& m = Open(17, 0x20110704, 0x40);
        G_ProductMode = 2;
        m.B_AudioSetting[0].A = 0;
        m.B_AudioVolume = 0x85;
        m.B_ExtOutput[3] = 0x18; // fade-in 1, HDCP bit kept
        return m;
    }
};

// A TEQ output opened off: Check lists "1" .. "N" and selects "1", whatever channel was stored.
TEST_F(Controls, TEQCheckListsTheInputsFromOne) {
    Open(19, 0x20090101).B_TEQInputCount = 3;
    Meter(0, 0, {1}, 0)->m_PresetHeader[8] = 0x85;
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        guikit::Click(&s, D::IDC_CHECK);
        EXPECT_EQ(Items(s, D::IDC_CHANNEL), "1,2,3@0");
        EXPECT_EQ(s.m_nChannel, 0);
        EXPECT_EQ(s.m_Monitor, 1);
        EXPECT_TRUE(Enabled(s, D::IDC_CHANNEL));
        EXPECT_TRUE(Enabled(s, D::IDC_SOUND));
        guikit::Click(&s, D::IDC_CHECK);
        EXPECT_FALSE(Enabled(s, D::IDC_CHANNEL));
        guikit::Click(&s, IDCANCEL);
    });
}

// Meters 3-4 of a process fed from the AES input: no channel; meters 1-2 again list both channels.
TEST_F(Controls, MeterPairOnTheAESSourceEmptiesTheChannels) {
    tmodule& m = Family15On(2);
    meter::M34Group(m.B_Image[0][2]) = 16;
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        EXPECT_TRUE(Enabled(s, D::IDC_RATE_FIRST));
        Pick(s, D::IDC_METER_PAIR, 1);
        EXPECT_EQ(Items(s, D::IDC_CHANNEL), "@-1");
        EXPECT_FALSE(Enabled(s, D::IDC_CHANNEL));
        EXPECT_FALSE(Enabled(s, D::IDC_RATE_FIRST));
        EXPECT_EQ(s.m_nChannel, 1);
        Pick(s, D::IDC_METER_PAIR, 0);
        EXPECT_EQ(Items(s, D::IDC_CHANNEL), "Master Channel,Secondary Channel@0");
        EXPECT_EQ(s.m_nChannel, 0);
        EXPECT_TRUE(Enabled(s, D::IDC_RATE_FIRST));
        guikit::Click(&s, IDCANCEL);
    });
}

// The family-15 delay bar steps by 5 a page, shows the family-15 text and writes words 0 and 1
// big-endian with the others cleared; its edges (Home, End) keep the position; at its end a further
// step changes nothing.
TEST_F(Controls, Family15DelayBarWritesBothWordsBigEndian) {
    tmodule& m = Family15On();
    m.B_AudioDelay[5] = 7;
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        Scroll(s, D::IDC_DELAY_BAR, Action::SliderPageStepAdd);
        EXPECT_EQ(Text(s, D::IDC_DELAY_TEXT), "0.106");
        const BYTE expected[16] = {0, 5, 0, 5};
        EXPECT_EQ(std::string(s.m_Delay, s.m_Delay + 16), std::string(expected, expected + 16));
        for (Action edge : {Action::SliderToMaximum, Action::SliderToMinimum}) {
            Scroll(s, D::IDC_DELAY_BAR, edge);
            EXPECT_EQ(Bar(s, D::IDC_DELAY_BAR)->value(), 5);
            EXPECT_EQ(Text(s, D::IDC_DELAY_TEXT), "0.106");
            EXPECT_EQ(std::string(s.m_Delay, s.m_Delay + 16), std::string(expected, expected + 16));
        }
        Bar(s, D::IDC_DELAY_BAR)->setSliderPosition(Bar(s, D::IDC_DELAY_BAR)->maximum());
        guikit::ProcessEvents();
        EXPECT_EQ(Text(s, D::IDC_DELAY_TEXT), "340.997");
        s.m_Delay[15] = 1;
        Scroll(s, D::IDC_DELAY_BAR, Action::SliderPageStepAdd);
        EXPECT_EQ(s.m_Delay[15], 1) << "an equal position changes nothing";
        EXPECT_EQ(m.B_AudioDelay[5], 7) << "the record waits for OK";
        guikit::Click(&s, IDCANCEL);
    });
}

// Family 17 steps by 2 a page: delay in steps of 18.8888 ms, volume in the low bits.
TEST_F(Controls, Family17BarsStepByTwo) {
    Halvard4HOn();
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        Scroll(s, D::IDC_DELAY_BAR, Action::SliderPageStepAdd);
        EXPECT_EQ(Text(s, D::IDC_DELAY_TEXT), "38");
        EXPECT_EQ(s.m_Delay[0], 2);
        Scroll(s, D::IDC_VOLUME_BAR, Action::SliderPageStepAdd);
        EXPECT_EQ(Text(s, D::IDC_VOLUME_TEXT), "7");
        EXPECT_EQ(s.m_Volume, 0x87);
        for (int i = 0; i < 4; ++i)
            Scroll(s, D::IDC_DELAY_BAR, Action::SliderPageStepAdd);
        EXPECT_EQ(Text(s, D::IDC_DELAY_TEXT), "170") << "step 9 at the end";
        guikit::Click(&s, IDCANCEL);
    });
}

// A Halvard 2-series module with output "HDMI OUT": a Process change shows the new process's delay by
// the bar's rule, round(steps x 18.8888): step 3 shows 57.
TEST_F(Controls, Halvard2SeriesHDMIOutProcessChangeShowsTheBarsDelayRule) {
    tmodule& m = Open(17, 0x20110601, 16);
    audiomon::AudioProcess(m, 0) = 0;
    m.B_AudioSwitch = 1;
    audiomon::SetDelayWord(m.B_AudioDelay, 1, 3);
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        ASSERT_TRUE(Enabled(s, D::IDC_PROCESS));
        Pick(s, D::IDC_PROCESS, 1);
        EXPECT_EQ(Text(s, D::IDC_DELAY_TEXT), "57");
        guikit::Click(&s, IDCANCEL);
    });
}

// The fade-in bar writes the record at once; Cancel without Update puts the value found back and
// sends nothing.
TEST_F(Controls, FadeInWrittenAtOnceAndPutBackByCancel) {
    tmodule& m = Halvard4HOn();
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        Scroll(s, D::IDC_FADE_BAR, Action::SliderPageStepAdd);
        EXPECT_EQ(Text(s, D::IDC_FADE_TEXT), "3");
        EXPECT_EQ(m.B_ExtOutput[3], 0x38);
        guikit::Click(&s, IDCANCEL);
    });
    EXPECT_EQ(m.B_ExtOutput[3], 0x18);
    EXPECT_TRUE(Settled(emu, 50).empty());
}

// Mute: product mode 3 sets bit 7 when checked; the ZOL-8000 clears it.
TEST_F(Controls, MuteBitByProductMode) {
    for (const bool brennic : {true, false}) {
        SCOPED_TRACE(brennic ? "product mode 3" : "Halvard 4H");
        tmodule& m = brennic ? Open(17, 0x20090828, 0x79) : Halvard4HOn();
        G_ProductMode = brennic ? 3 : 2;
        m.B_AudioSetting[0].A = 1;
        m.B_AudioChannel[0][0] = 1;
        m.B_AudioVolume = brennic ? 0x05 : 0x85;
        D d(nullptr, kLink, 0, 0);
        Run(d, [&](D& s) {
            EXPECT_FALSE(s.IsDlgButtonChecked(D::IDC_MUTE));
            guikit::Click(&s, D::IDC_MUTE);
            EXPECT_EQ(s.m_Volume, 0x05 | (brennic ? 0x80 : 0x00));
            guikit::Click(&s, IDCANCEL);
        });
    }
}

struct SoundCase {
    const char* name;
    int type;
    BYTE subType;
    int mode;
    BYTE start;
    BYTE after[3]; // m_Sound after picking Stereo, Mono Left, Mono Right
};

class SoundCoding : public Controls, public ::testing::WithParamInterface<SoundCase> {};

TEST_P(SoundCoding, StoresTheFamilysCode) {
    const SoundCase& c = GetParam();
    tmodule& m = c.type == 15 ? Family15On() : Open(c.type, 0x20090828, c.subType);
    G_ProductMode = c.mode;
    m.B_SoundMode = c.start;
    m.B_AudioSetting[0].H = 1;
    m.B_AudioSetting[0].A = 1;
    m.B_AudioChannel[0][0] = 1;
    if (c.type == 19) {
        m.B_TEQInputCount = 2;
        Meter(0, 0, {1}, 0)->m_PresetHeader[teq_monitor::kSoundByte] = c.start;
    }
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        ASSERT_TRUE(Enabled(s, D::IDC_SOUND));
        for (int row : {2, 0, 1, 2}) {
            Pick(s, D::IDC_SOUND, row);
            EXPECT_EQ(s.m_Sound, c.after[row]) << row;
        }
        guikit::Click(&s, IDCANCEL);
    });
}

INSTANTIATE_TEST_SUITE_P(Families, SoundCoding,
                         ::testing::Values(SoundCase{"Family15", 15, 0, 0, 0x03, {0x03, 0x07, 0x0F}},
                                           SoundCase{"Ostrell40", 18, 0x40, 0, 0x00, {0, 1, 2}},
                                           SoundCase{"TEQ", 19, 0, 0, 0x40, {0x40, 0x41, 0x42}},
                                           SoundCase{"ProductMode3", 17, 0x79, 3, 0x50, {0x53, 0x52, 0x51}}),
                         [](const ::testing::TestParamInfo<SoundCase>& c) {
                             return std::string(c.param.name);
                         });

} // namespace
} // namespace check_audio_source_test::check_audio_source_controls_tests
