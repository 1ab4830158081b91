// The Check Audio Source dialog as it opens on each family: the controls enabled, filled, selected
// and captioned, the rate radios by signal type, and the delay texts.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>

#include "audio/teq_monitor_marker.h"
#include "check_audio_source_fixture.h"
#include "common/meter_windows.h"

namespace check_audio_source_test::open_tests::check_audio_source_open_tests {
namespace {

// Opens the Check Audio Source dialog over prepared module records, emulated board memory and
// meter windows, and checks what its controls show before any input. A table case first puts that
// state in place, then the shared test body builds the dialog, runs its checks while the dialog is
// open, and leaves through Cancel. The rate radios have their own smaller table, driven by the
// signal-type byte and the stored rate bit. The last test needs no dialog: it holds the delay
// formulas against Python's formatting and against fixed texts.
class Opening : public CheckAudioSourceTest {
  public:
    // The first meter window of a TEQ output with its monitor byte and sound byte.
    CountingMeter* TEQWindow(int sid, BYTE at8, BYTE sound = 0) {
        auto* w = Meter(sid, 0, {1}, 0);
        // Byte 8 carries the monitor state in bit 7 (set means off) and the zero-based input in
        // the low bits: 0x02 is on with the third input, 0x82 is the same input switched off.
        w->m_PresetHeader[8] = at8;
        w->m_PresetHeader[teq_monitor::kSoundByte] = sound;
        return w;
    }
};

// One row of the opening table. `setup` runs before the dialog exists and `expect` runs while it
// is open; the trailing members have defaults, so a row names them only when it differs.
struct OpenCase {
    const char* name;
    std::function<void(Opening&)> setup;
    std::function<void(D&)> expect;
    // Sub-ID handed to the dialog's constructor; it selects the output of the module being opened.
    int sid = 0;
    // Null takes no screenshot.
    const char* screenshot = nullptr;
    bool hdmi = false; // opened by "HDMI Audio"
};

class OpensByFamily : public Opening, public ::testing::WithParamInterface<OpenCase> {};

TEST_P(OpensByFamily, ShowsItsControls) {
    const OpenCase& c = GetParam();
    // The state has to be complete here, because the expectations are about what the dialog picks
    // up while opening; nothing is changed in the records afterwards.
    c.setup(*this);
    D d(nullptr, kLink, 0, c.sid);
    // Set between construction and Run, since the caption, the source list and the delay shown at
    // opening depend on it.
    d.m_bHDMIAudio = c.hdmi ? 1 : 0;
    Run(d, [&](D& s) {
        // Lets pending events settle so that the checks and the screenshot see the finished
        // controls.
        guikit::ProcessEvents();
        c.expect(s);
        if (c.screenshot) guikit::SaveScreenshot(&s, c.screenshot);
        // The script has to close the dialog itself. The rows use EXPECT, which does not abort, so
        // Cancel is still reached after a failed check.
        guikit::Click(&s, IDCANCEL);
    });
}

// Process, Check Meter, Channel, Sound, radios, delay, Mute, volume, fade-in: 1 enabled.
std::string Enables(D& d) {
    // The position in the string is the control, so "001101110" reads as Channel, Sound, delay,
    // Mute and volume enabled. The first rate radio stands for the pair; RateRadios looks at both.
    std::string out;
    for (const int id : std::initializer_list<int>{D::IDC_PROCESS, D::IDC_METER_PAIR, D::IDC_CHANNEL,
                                                   D::IDC_SOUND, D::IDC_RATE_FIRST, D::IDC_DELAY_BAR,
                                                   D::IDC_MUTE, D::IDC_VOLUME_BAR, D::IDC_FADE_BAR})
        out += CheckAudioSourceTest::Enabled(d, id) ? "1" : "0";
    return out;
}

// The lambdas capture nothing and reach the fixture through their parameter, which is why the
// helpers they call are public. Firmware dates are hex numbers whose digits read as year, month,
// day, so comparing them as integers compares dates.
const OpenCase kCases[] = {
    {"TEQOnNewFirmware",
     [](Opening& t) {
         t.Open(19, 0x20090101).B_TEQInputCount = 4;
         // Input 2 counted from zero gives the selection "@2", which is the entry "3"; sound byte
         // 1 gives row 1, Mono Left.
         t.TEQWindow(0, 0x02, 1);
     },
     [](D& d) {
         EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_CHECK));
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "1,2,3,4@2");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_SOUND), "Stereo,Mono Left,Mono Right@1");
         EXPECT_EQ(Enables(d), "001100000");
     },
     0, "check_audio_source_teq"},
    {"TEQOffNewFirmware",
     [](Opening& t) {
         t.Open(19, 0x20090101).B_TEQInputCount = 4;
         t.TEQWindow(0, 0x82, 1);
     },
     [](D& d) {
         EXPECT_FALSE(d.IsDlgButtonChecked(D::IDC_CHECK));
         // "@-1" is an empty list without a selection. The stored input 2 is not shown while the
         // monitor is off.
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "@-1");
         EXPECT_EQ(Enables(d), "000000000");
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_CHANNEL_LABEL));
     }},
    {"TEQOldFirmwareSubId1ReadsByte142OfTheAnsweringWindow",
     [](Opening& t) {
         tmodule& m = t.Open(19, 0x20071201);
         m.B_TEQInputCount = 8;
         // Sub-ID 1 is answered by the window of sub-ID 0, the only one created here, so the
         // dialog has to go through this mapping to find its bytes.
         m.B_TEQInNSid[1] = 0;
         // The two bytes disagree on purpose: byte 8 says off with input 5, byte 142 says on with
         // input 6. Monitor 1 and "@6" can therefore only come from byte 142.
         t.TEQWindow(0, 0x85)->m_PresetHeader[142] = 0x06;
     },
     [](D& d) {
         EXPECT_EQ(d.m_Monitor, 1);
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "1,2,3,4,5,6,7,8@6");
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_SOUND)) << "no sound byte before 2008-01-02";
     },
     1},
    {"TEQWithoutMeterWindowIsOff", [](Opening& t) { t.Open(19, 0x20090101).B_TEQInputCount = 4; },
     [](D& d) {
         // With no window there is no header to read a state from, and the dialog opens as off
         // although the firmware is new enough.
         EXPECT_EQ(d.m_Monitor, 0);
         EXPECT_EQ(Enables(d), "000000000");
     }},
    {"OstrellSubType40",
     [](Opening& t) {
         tmodule& m = t.Open(18, 0x20090828, 0x40);
         // H bit 0 switches the monitor on, while A holds the process counted from zero, so A = 2
         // selects "Process 3".
         m.B_AudioSetting[0].H = 1;
         m.B_AudioSetting[0].A = 2;
         m.B_SoundMode = 2;
     },
     [](D& d) {
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_PROCESS),
                   "Process 1,Process 2,Process 3,Process 4@2");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_SOUND), "Stereo,Mono Left,Mono Right@2");
         EXPECT_EQ(Enables(d), "100100000");
     }},
    {"ProductMode3",
     [](Opening& t) {
         tmodule& m = t.Open(17, 0x20090828, 0x79);
         G_ProductMode = 3;
         // In this mode A is the line enable and not a process number, and the channel below
         // counts from one: 2 selects row 1, "Channel 2".
         m.B_AudioSetting[0].A = 1;
         m.B_AudioChannel[0][0] = 2;
         // Bit 7 is Mute and the low seven bits are the volume: 0x85 is muted at 5. This also fits
         // the bar's range of 1..127.
         m.B_AudioVolume = 0x85;
         // The sound code runs against the list order here: 3 is Stereo, 2 Mono Left and 1 Mono
         // Right, so 1 selects row 2.
         m.B_SoundMode = 1;
         m.B_AudioDelay[0] = 120;
     },
     [](D& d) {
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_CHECK), "Enable");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL),
                   "Channel 1,Channel 2,Channel 3,Channel 4@1");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_SOUND), "Stereo,Mono Left,Mono Right@2");
         int lo = 0, hi = 0;
         d.m_DelayBar.GetScrollRange(&lo, &hi);
         EXPECT_EQ(std::to_string(lo) + ".." + std::to_string(hi), "0..170");
         d.m_VolumeBar.GetScrollRange(&lo, &hi);
         EXPECT_EQ(std::to_string(lo) + ".." + std::to_string(hi), "1..127");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_DELAY_TEXT), "120");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_VOLUME_TEXT), "5");
         EXPECT_TRUE(d.IsDlgButtonChecked(D::IDC_MUTE));
         EXPECT_EQ(Enables(d), "001101110");
     }},
    {"HDMISubType78HasNoSource",
     [](Opening& t) {
         t.Open(17, 0x20100120, 0x78);
         G_ProductMode = 3;
         G_Module[kLink][0].B_HDMIAudioEnable = 1;
         // The HDMI form takes its delay from this field and not from B_AudioDelay, hence the text
         // "40".
         G_Module[kLink][0].B_HDMIAudioDelay = 40;
     },
     [](D& d) {
         EXPECT_EQ(d.GetWindowText(), "Check Audio Source");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "@-1");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_DELAY_TEXT), "40");
         EXPECT_EQ(Enables(d), "000001000");
     },
     0, nullptr, true},
    {"HDMISubType79ListsTheSources",
     [](Opening& t) {
         t.Open(17, 0x20090828, 0x79);
         G_ProductMode = 3;
         G_Module[kLink][0].B_HDMIAudioEnable = 1;
         // Sources count from one as channels do: 3 selects row 2, "HDMI".
         G_Module[kLink][0].B_AudioChannel[0][0] = 3;
     },
     [](D& d) {
         EXPECT_EQ(d.GetWindowText(), "Select Input Audio Source");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_CHANNEL_LABEL), "Source");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "Line In,SDI,HDMI@2");
     },
     0, "check_audio_source_brennic_hdmi", true},
    {"HDMISubType7AListsTheSources",
     [](Opening& t) {
         t.Open(17, 0x20090828, 0x7A);
         G_ProductMode = 3;
         // The HDMI enable is not set here, so the list is filled and "Line In" selected, yet the
         // control stays disabled.
         G_Module[kLink][0].B_AudioChannel[0][0] = 1;
     },
     [](D& d) {
         EXPECT_EQ(d.GetWindowText(), "Select Input Audio Source");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "Line In,SDI,HDMI@0");
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_CHANNEL)) << "monitor off";
     },
     0, nullptr, true},
    {"Halvard4HProcessBits",
     [](Opening& t) {
         tmodule& m = t.Open(17, 0x20110704, 0x40);
         G_ProductMode = 2;
         m.B_AudioSetting[0].A = 0x02;
         m.B_AudioSwitch = 0x08 | 0x01; // process 2 digital, HDMI OUT
         // The same byte as in ProductMode3 with the opposite sense of bit 7: here a set bit means
         // sound on, so Mute must be unchecked at volume 5.
         m.B_AudioVolume = 0x85;
         // The fade-in sits in the upper half of this byte, so 0x30 shows "3"; the lower half
         // holds other bits.
         m.B_ExtOutput[3] = 0x30;
     },
     [](D& d) {
         EXPECT_EQ(d.m_nProcess, 2);
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_METER_LABEL), "Input Source");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_CHANNEL_LABEL), "Output");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_METER_PAIR), "Analog,Digital (HDMI)@1");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "Speaker,HDMI OUT@1");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_VOLUME_TEXT), "5");
         EXPECT_FALSE(d.IsDlgButtonChecked(D::IDC_MUTE)) << "bit 7 set: sound on";
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_FADE_TEXT), "3");
         EXPECT_EQ(Enables(d), "111001111");
     }},
    {"Halvard2SeriesHDMIOut",
     [](Opening& t) {
         tmodule& m = t.Open(17, 0x20110531, 16);
         m.B_AudioSetting[0].A = 0x01;
         m.B_AudioSwitch = 0x01;
         // Each process has a two-byte delay word, low byte first, so process 1 starts at byte 2.
         m.B_AudioDelay[2] = 9; // process 1: step 9
     },
     [](D& d) {
         // At opening 9 steps show 9 x 17 = 153. The bar's own rule, StepDelay, gives 170 for the
         // same 9 steps, so the two texts must not be merged without changing this expectation.
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_DELAY_TEXT), "153") << "steps x 17";
         // With HDMI OUT the delay bar is enabled and volume and fade-in are not; the Speaker case
         // below expects the reverse.
         EXPECT_EQ(Enables(d), "101001100");
     }},
    {"Halvard2SeriesSpeaker",
     [](Opening& t) {
         tmodule& m = t.Open(17, 0x20110805, 18);
         m.B_AudioSetting[0].A = 0x00;
         m.B_AudioVolume = 0x86;
         m.B_ExtOutput[3] = 0x20;
     },
     [](D& d) {
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "Speaker,HDMI OUT@0");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_VOLUME_TEXT), "6");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_FADE_TEXT), "2");
         EXPECT_EQ(Enables(d), "101000111");
     },
     0, "check_audio_source_halvard_speaker"},
    {"Halvard2SeriesBeforeItsDateHasNoOutputChoice",
     [](Opening& t) { t.Open(17, 0x20110530, 16).B_AudioSetting[0].A = 0x00; },
     [](D& d) {
         // The date is one day before the one in Halvard2SeriesHDMIOut, which pins the first
         // firmware of sub-type 16 that offers the output list.
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "@-1");
         EXPECT_EQ(Enables(d), "100001000");
     }},
    {"ZOL8000OldFirmwareReadsTheModule",
     [](Opening& t) {
         t.Open(17, 0x20101201, 0);
         t.MonitorState(3);
     },
     [](D& d) {
         EXPECT_EQ(d.m_Monitor, 1);
         EXPECT_EQ(d.m_nProcess, 3);
         // The state read from the module is written into the record during opening, before any
         // OK.
         EXPECT_EQ(G_Module[kLink][0].B_AudioSetting[0].A, 3);
     }},
    {"ZOL8000OldFirmwareOffState",
     [](Opening& t) {
         // A starts at 2 so that the expected 0 proves that the record was cleared and not merely
         // left alone.
         t.Open(17, 0x20101201, 0).B_AudioSetting[0].A = 2;
         t.MonitorState(0xFF);
     },
     [](D& d) {
         EXPECT_EQ(d.m_Monitor, 0);
         EXPECT_EQ(G_Module[kLink][0].B_AudioSetting[0].A, 0);
     }},
    {"ZOL8000FailedReadLeavesTheRecord",
     [](Opening& t) {
         t.Open(17, 0x20101201, 0).B_AudioSetting[0].A = 2;
         t.RefuseMonitorState();
     },
     [](D& d) {
         EXPECT_EQ(d.m_Monitor, 0);
         EXPECT_EQ(d.m_nProcess, 0);
         // A refused read also opens as off with process 0, but unlike the 0xFF answer it must not
         // overwrite the stored process.
         EXPECT_EQ(G_Module[kLink][0].B_AudioSetting[0].A, 2);
     }},
    {"Family15FixedChannelModel",
     [](Opening& t) {
         tmodule& m = t.Open(15, 0x20080101, 0, 0x20080101);
         m.BoardOptions(0)[kSlotOptA] = 1;
         m.B_AudioSetting[0].H = 1;
         t.SignalTypes({0x08, 0x08, 0x08, 0x08});
     },
     [](D& d) {
         EXPECT_EQ(d.m_bFixedChannel, 1);
         // Channel 1 is the secondary one; a fixed-channel model takes it without offering a
         // choice, so the meter pair and the channel list are both disabled.
         EXPECT_EQ(d.m_nChannel, 1);
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_METER_PAIR));
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_CHANNEL));
         EXPECT_TRUE(CheckAudioSourceTest::Enabled(d, D::IDC_SOUND)) << "no audio board: not analog option";
     }},
    {"Family15AnalogOptionModel",
     [](Opening& t) {
         tmodule& m = t.Open(15, 0x20080101, 0, 0x20080101);
         m.BoardOptions(0)[kSlotBoard] = 1;
         m.BoardOptions(0)[kSlotOptD] = 1;
         // The module is marked as delay capable, so the disabled delay bar must come from the
         // board options set above.
         m.B_DelayCapable = 1;
         m.B_AudioSetting[0].H = 1;
         t.SignalTypes({0x08, 0x08, 0x08, 0x08});
     },
     [](D& d) {
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_DELAY_BAR));
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_SOUND));
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_SOUND), "@-1");
     }},
    {"Family15Meters34FromAES",
     [](Opening& t) {
         tmodule& m = t.Open(15, 0x20080101, 0, 0x20080101);
         m.BoardOptions(0)[kSlotDigital] = 4;
         m.B_AudioSetting[0].H = 1;
         m.B_AudioSetting[0].A = 2;
         m.B_AudioSetting[0].I = 1;
         // Group 16 on meters 3-4 of process 2 is the AES source, which has no master or secondary
         // channel; I = 1 above selects that pair, so the channel list is empty.
         meter::M34Group(m.B_Image[0][2]) = 16;
         m.B_DelayCapable = 1;
         m.B_AudioDelay[0] = 0;
         // Family 15 stores the delay high byte first: {0, 96} is 96, shown as "2.010".
         m.B_AudioDelay[1] = 96;
         // 12 is the Mono Right code in bits 2-3, with the low two bits zero; Mono Left would be
         // 4.
         m.B_SoundMode = 12;
         // The third byte belongs to process 2, and it alone differs, so the caption "60Hz" shows
         // that the dialog uses the byte of the selected process.
         t.SignalTypes({0x08, 0x08, 0x1C, 0x08});
     },
     [](D& d) {
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_CHANNEL), "@-1");
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_CHANNEL));
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_METER_PAIR), "Meter 1 Meter 2,Meter 3 Meter 4@1");
         EXPECT_EQ(CheckAudioSourceTest::Items(d, D::IDC_SOUND), "Stereo,Mono Left,Mono Right@2");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_DELAY_TEXT), "2.010");
         EXPECT_EQ(CheckAudioSourceTest::Text(d, D::IDC_RATE_FIRST), "60Hz");
     },
     0, "check_audio_source_family15"},
    {"Family15FullScreenImage99KeepsTheProcess",
     [](Opening& t) {
         tmodule& m = t.Open(15, 0x20080101);
         // Open leaves the module in no group (255), so the group has to be assigned after it for
         // the full-screen flag to apply.
         m.B_GroupIndex[0] = 0;
         G_GroupFullScreen[0] = 1;
         // This value means that no image is in full screen, so the process must come from A;
         // otherwise the image would be taken as the process.
         m.B_FullScreenImage[0] = kNoFullScreenImage;
         m.B_AudioSetting[0].A = 1;
         m.B_AudioSetting[0].H = 1;
     },
     [](D& d) {
         EXPECT_EQ(d.m_nProcess, 1);
         EXPECT_FALSE(CheckAudioSourceTest::Enabled(d, D::IDC_PROCESS)) << "the group is in full screen";
     }},
};

INSTANTIATE_TEST_SUITE_P(Families, OpensByFamily, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<OpenCase>& c) {
                             return std::string(c.param.name);
                         });

// `type` is the signal byte of process 0 and `stored` the rate bit in the record; `expect` packs
// the enabled and checked states into four digits.
struct RateCase {
    const char* name;
    BYTE type, stored;
    const char* first;
    const char* second;
    const char* expect; // enabled first, enabled second, checked first, checked second
};

class RateRadios : public Opening, public ::testing::WithParamInterface<RateCase> {};

TEST_P(RateRadios, FollowTheSignalFamily) {
    const RateCase& c = GetParam();
    tmodule& m = Open(15, 0x20080101);
    // Bit 0 turns the monitor on and bit 1 is the second rate: stored 1 gives 3, stored 0 gives 1.
    m.B_AudioSetting[0].H = static_cast<BYTE>(1 | (c.stored << 1));
    SignalTypes({c.type, 0x08, 0x08, 0x08});
    D d(nullptr, kLink, 0, 0);
    Run(d, [&](D& s) {
        const std::string got = std::string(Enabled(s, D::IDC_RATE_FIRST) ? "1" : "0") +
                                (Enabled(s, D::IDC_RATE_SECOND) ? "1" : "0") +
                                std::to_string(s.IsDlgButtonChecked(D::IDC_RATE_FIRST)) +
                                std::to_string(s.IsDlgButtonChecked(D::IDC_RATE_SECOND));
        EXPECT_EQ(got, c.expect);
        EXPECT_EQ(Text(s, D::IDC_RATE_FIRST), c.first);
        EXPECT_EQ(Text(s, D::IDC_RATE_SECOND), c.second);
        guikit::Click(&s, IDCANCEL);
    });
}

// A stored second rate counts only where the signal offers both: type 0x08 checks the first radio
// in spite of it, and 0x40 checks neither. In both of these cases the radios are disabled and
// their captions have a space before "Hz".
INSTANTIATE_TEST_SUITE_P(SignalTypes, RateRadios,
                         ::testing::Values(RateCase{"Family2Rate1", 0x1C, 1, "60Hz", "59.94Hz", "1101"},
                                           RateCase{"Family2Rate0", 0x04, 0, "60Hz", "59.94Hz", "1110"},
                                           RateCase{"Family3", 0x24, 1, "30Hz", "29.97Hz", "1101"},
                                           RateCase{"Family4", 0x0C, 0, "24sF", "23.97sF", "1110"},
                                           RateCase{"Family5", 0x2C, 1, "24Hz", "23.97Hz", "1101"},
                                           RateCase{"IntegerOnly08", 0x08, 1, "60 Hz", "59.94 Hz", "0010"},
                                           RateCase{"NoSignal", 0x40, 1, "60 Hz", "59.94 Hz", "0000"}),
                         [](const ::testing::TestParamInfo<RateCase>& c) {
                             return std::string(c.param.name);
                         });

// Python's "%.3f" of each family-15 delay as the dialog computes it, against the text it shows.
TEST(Family15DelayText, MatchesPythonFormatting) {
    const int values[] = {0, 1, 31, 32, 47, 48, 94, 95, 96, 97, 1000, 16376};
    std::string script = "import sys\n";
    for (int v : values) {
        char line[80];
        // The doubled percent signs leave "%.3f" for Python to apply. Seventeen significant digits
        // carry a double through text unchanged, so both sides format the same number.
        std::snprintf(line, sizeof line, "print(\"%%.3f\" %% %.17g)\n", D::Family15Delay(v));
        script += line;
    }
    // The script contains double quotes only, so the single quotes around it hold, and its
    // newlines reach Python intact.
    const std::string cmd = std::string(DEBIAN_PYTHON) + " -c '" + script + "'";
    FILE* p = popen(cmd.c_str(), "r");
    // popen succeeds even if the interpreter cannot be started, because the shell itself runs;
    // that case shows up as missing output at the first fgets.
    ASSERT_NE(p, nullptr);
    for (int v : values) {
        char expected[32] = {};
        // One line per value, read in the order in which the script was built; both loops have to
        // walk the same array.
        ASSERT_NE(std::fgets(expected, sizeof expected, p), nullptr);
        std::string e(expected);
        // Strips the newline that fgets keeps; a line without one is left as it is.
        e.erase(e.find_last_not_of('\n') + 1);
        char got[32];
        std::snprintf(got, sizeof got, "%.3f", D::Family15Delay(v));
        EXPECT_EQ(got, e) << v;
    }
    pclose(p);
    char shown[32];
    // Fixed texts catch an error in the formula itself, which the comparison above cannot, since
    // Python is handed the formula's result. 16376 gives the text that the controls test sees at
    // the end of the bar.
    for (auto [v, text] :
         {std::pair{31, "0.660"}, {47, "1.000"}, {95, "2.000"}, {96, "2.010"}, {16376, "340.997"}}) {
        std::snprintf(shown, sizeof shown, "%.3f", D::Family15Delay(v));
        EXPECT_STREQ(shown, text) << v;
    }
    // Steps of 18.8888 ms are rounded, not cut: 9 steps are 169.9992 and give 170, 1 step gives
    // 19.
    EXPECT_EQ(D::StepDelay(9), 170);
    EXPECT_EQ(D::StepDelay(1), 19);
}

} // namespace
} // namespace check_audio_source_test::open_tests::check_audio_source_open_tests
