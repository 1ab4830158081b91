// The Check Audio Source dialog on opening: the state of the controls per family.
#include <algorithm>
#include <cstring>

#include "audio/check_audio_source.h"
#include "audio/teq_monitor_marker.h"
#include "moduledb/groups/group_layout_state.h"
#include "moduledb/helpers.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "platform/c_number_text.h"

namespace {

// On opening, an Open method for the family loads the dialog's working values from the module's
// record, or for older family 17 firmware from the module itself, and sets up lists, bars and
// buttons to match. Controls end up enabled according to whether the monitor is on and what the
// model supports. Much is loaded even with the monitor off, because the Check methods rely on it
// when the box is ticked later. The saved copies keep the opening state beside the values that the
// handlers change.
constexpr DWORD kOwnMonitorDate = 0x20110102;  // from here the record holds the monitor state
constexpr DWORD kProcessBitsDate = 0x20110615; // from here bits 0-1 process, bit 2 off
constexpr BYTE kOffBit = 0x04;
constexpr int kBrennicDelayMax = 170;
constexpr int kStepDelayMax = 9;
// With HDMI audio, this sub-type gets no source list.
constexpr BYTE kNoSourceSubType = 0x78;

// The number serves as a list index and as a shift count into m_Switches, so values read from a
// record or a module are tested with this first.
bool ValidProcess(int p) {
    return p >= 0 && p <= 3;
}

} // namespace

void D_CheckAudioSource::OpenTEQ() {
    tmodule& m = Module();
    // A missing first meter window counts as monitoring off.
    const BYTE* b = teq_monitor::MonitorByte(m_nCom, m_nID, m_nSID, m_FirmwareDate);
    const BYTE source = b ? *b : teq_monitor::kOff;
    // One byte holds the state: bit 7 set is off, and the low five bits are the channel counted
    // from 0. So 0x03 means on with the fourth entry, shown as 4.
    m_Monitor = (source & 0x80) ? 0 : 1;
    m_nChannel = source & 0x1F;
    // Enabled here, then disabled again below if the monitor is off. m_Sound takes the whole
    // header byte, since OnSoundChange replaces just its low two bits and keeps the rest.
    if (m_FirmwareDate >= teq_monitor::kPerSubIdDate) {
        Enable({IDC_SOUND, IDC_SOUND_LABEL}, true);
        FillSound();
        if (const BYTE* h = teq_monitor::OwnHeader(m_nCom, m_nID, m_nSID)) {
            m_SoundCombo.SetCurSel(h[teq_monitor::kSoundByte] & 3);
            m_Sound = h[teq_monitor::kSoundByte];
        }
    }
    // With the monitor off the channel list stays empty; CheckTEQ fills it when the box is ticked.
    if (m_Monitor == 1) {
        for (int i = 1; i <= m.B_TEQInputCount; ++i)
            m_ChannelCombo.AddString(CFormat("%d", i));
        Enable({IDC_CHANNEL_LABEL}, true);
    } else {
        Enable({IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_SOUND, IDC_SOUND_LABEL}, false);
    }
    Enable({IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_PROCESS, IDC_PROCESS_LABEL, IDC_METER_PAIR, IDC_METER_LABEL,
            IDC_MUTE, IDC_DELAY_TEXT, IDC_DELAY_BAR},
           false);
    if (m_Monitor == 1) {
        m_Check.SetCheck(BST_CHECKED);
        m_ChannelCombo.SetCurSel(m_nChannel);
    }
}

void D_CheckAudioSource::OpenOstrell() {
    tmodule& m = Module();
    m_Monitor = audiomon::AudioMonitor(m, m_nSID);
    m_nProcess = audiomon::AudioProcess(m, m_nSID);
    if (!ValidProcess(m_nProcess)) m_nProcess = 0;
    Enable({IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_MUTE, IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_PROCESS,
            IDC_PROCESS_LABEL, IDC_METER_PAIR, IDC_METER_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR},
           false);
    // The list is filled even with the monitor off, because CheckOstrell selects an entry without
    // filling the list first.
    const bool sound = CurrentSubType0x40();
    if (sound) {
        FillSound();
        m_Sound = m.B_SoundMode;
    }
    if (audiomon::MonitorOn(m_Monitor)) {
        m_Check.SetCheck(BST_CHECKED);
        m_ProcessCombo.SetCurSel(m_nProcess);
        Enable({IDC_PROCESS, IDC_PROCESS_LABEL}, true);
        if (sound) {
            Enable({IDC_SOUND, IDC_SOUND_LABEL}, true);
            m_SoundCombo.SetCurSel(m.B_SoundMode & 3);
        }
    }
}

void D_CheckAudioSource::OpenBrennic() {
    tmodule& m = Module();
    m_Check.SetWindowText("Enable");
    m_nProcess = 0;
    if (m_bHDMIAudio == 1) {
        // The HDMI delay has its own field in the record. It goes into word 0 of both the working
        // and the saved delays, and with m_nProcess at 0 OnHScroll updates that same word.
        SetDelayWord(0, m.B_HDMIAudioDelay);
        audiomon::SetDelayWord(m_DelaySaved, 0, m.B_HDMIAudioDelay);
        m_Monitor = m.B_HDMIAudioEnable;
        m_DelayBar.SetScrollRange(0, kBrennicDelayMax, FALSE);
        ShowDelay(m.B_HDMIAudioDelay, CFormat("%d", m.B_HDMIAudioDelay));
        m_nDelayShown = m.B_HDMIAudioDelay;
        if (m_Monitor != 0)
            m_Check.SetCheck(BST_CHECKED);
        else
            Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR, IDC_CHANNEL_LABEL, IDC_CHANNEL}, false);
        Enable({IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_PROCESS, IDC_PROCESS_LABEL, IDC_METER_PAIR,
                IDC_METER_LABEL, IDC_MUTE, IDC_SOUND_LABEL, IDC_SOUND, IDC_VOLUME_TEXT, IDC_VOLUME_BAR},
               false);
        if (m.B_SubType == kNoSourceSubType) {
            Enable({IDC_CHANNEL, IDC_CHANNEL_LABEL}, false);
            return;
        }
        SetWindowText("Select Input Audio Source");
        m_ChannelLabel.SetWindowText("Source");
        for (const char* s : {"Line In", "SDI", "HDMI"})
            m_ChannelCombo.AddString(s);
        // Sources are stored from 1: 1 is Line In, 2 SDI and 3 HDMI, hence the minus 1 for the
        // list.
        m_nChannel = m.B_AudioChannel[0][0];
        m_ChannelCombo.SetCurSel(m_nChannel - 1);
        return;
    }
    // Here the byte read through AudioProcess is the on/off state, nonzero for on, and not a
    // process number.
    m_Monitor = m_MonitorSaved = audiomon::AudioProcess(m, 0);
    m_nChannel = m.B_AudioChannel[m_nSID][0];
    Enable({IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_PROCESS, IDC_PROCESS_LABEL, IDC_METER_PAIR, IDC_METER_LABEL},
           false);
    for (const char* s : {"Channel 1", "Channel 2", "Channel 3", "Channel 4"})
        m_ChannelCombo.AddString(s);
    m_ChannelCombo.SetCurSel(m_nChannel - 1);
    FillSound();
    m_Sound = m.B_SoundMode;
    // Read: 0 and 3 Stereo, 1 Mono Right, 2 Mono Left; other values select nothing.
    static constexpr int kShown[4] = {0, 2, 1, 0};
    // A stored 2 selects entry 1, and OnSoundChange writes 2 back for it. The test guards the
    // table: 0x32 would index past its end, so -1 clears the selection instead.
    m_SoundCombo.SetCurSel(m_Sound < 4 ? kShown[m_Sound] : -1);
    std::memcpy(m_DelaySaved, m.B_AudioDelay, sizeof m_DelaySaved);
    m_DelayBar.SetScrollRange(0, kBrennicDelayMax, FALSE);
    ShowDelay(DelayWord(0), CFormat("%d", DelayWord(0)));
    m_nDelayShown = DelayWord(0);
    m_Volume = m_VolumeSaved = m.B_AudioVolume;
    m_nVolumeShown = m_Volume & 0x7F;
    m_Mute.SetCheck((m_Volume & 0x80) ? BST_CHECKED : BST_UNCHECKED);
    m_VolumeBar.SetScrollRange(1, 127, FALSE);
    ShowVolume(m_nVolumeShown);
    const bool on = m_Monitor != 0;
    if (on) m_Check.SetCheck(BST_CHECKED);
    Enable({IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_SOUND, IDC_SOUND_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR,
            IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_MUTE},
           on);
}

// The 2-series' output on opening: "HDMI OUT" shows the delay, "Speaker" the volume and fade-in.
void D_CheckAudioSource::Halvard2SeriesOutput() {
    // Bit 0 of m_Switches alone decides, so a caller has to update it first, as OnChannelChange
    // does.
    const bool hdmiOut = m_Switches & 1;
    m_ChannelCombo.SetCurSel(hdmiOut ? 1 : 0);
    Enable({IDC_MUTE, IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_METER_LABEL}, true);
    Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR}, hdmiOut);
    Enable({IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_FADE_TEXT, IDC_FADE_BAR}, !hdmiOut);
    if (hdmiOut) {
        // The control handlers call ShowStepDelay again with false after this method; on opening
        // this call stands.
        ShowStepDelay(true);
    } else {
        ShowVolume(m_Volume & 0x0F);
        ShowFadeIn(m_FadeIn);
    }
}

void D_CheckAudioSource::OpenZOL8000() {
    tmodule& m = Module();
    if (m_FirmwareDate >= kOwnMonitorDate) {
        const int image = m.B_FullScreenImage[0];
        // While the process follows the full-screen image, the record is changed before it is read
        // below. The upper six bits stay: 0x06 with image 1 becomes 0x05, process 1 and still off.
        if (FullScreenFollows() && ValidProcess(image))
            audiomon::AudioProcess(m, 0) = static_cast<BYTE>((audiomon::AudioProcess(m, 0) & 0xFC) | image);
        const BYTE b = audiomon::AudioProcess(m, m_nSID);
        m_Monitor = (b & kOffBit) ? 0 : 1;
        m_nProcess = m_FirmwareDate < kProcessBitsDate ? b : b & 3;
        m_nProcessSaved = b;
        if (!m_Monitor && m_FirmwareDate < kProcessBitsDate) m_nProcess = 0;
        // With the older format, a byte of 0x08 has bit 2 clear and would count as on, yet it
        // names no valid process, so the monitor is shown off.
        if (!ValidProcess(m_nProcess)) m_Monitor = 0, m_nProcess = 0;
    } else {
        // The module keeps the state: 0xFF off, else the process. A failed read leaves the record and
        // shows the monitor off.
        char state = 0;
        const bool read =
            G_ZOLNet[m_nCom].RUV_8000_Parameter(m_nID, 0, 1, static_cast<char>(0xFA), 0, 1, &state, 0) == 1;
        const BYTE v = static_cast<BYTE>(state);
        // A reply of 2 means on with process 2. The reply 0xFF, a number out of range or a failed
        // read all mean off with process 0.
        m_Monitor = read && v != 0xFF && ValidProcess(v) ? 1 : 0;
        m_nProcess = m_Monitor ? v : 0;
        if (read) audiomon::AudioProcess(m, m_nSID) = static_cast<BYTE>(m_nProcess);
        m_nProcessSaved = m_nProcess;
    }

    m_MonitorSaved = m_Monitor;
    std::memcpy(m_DelaySaved, m.B_AudioDelay, sizeof m_DelaySaved);
    m_DelayBar.SetScrollRange(0, kStepDelayMax, FALSE);
    ShowStepDelay(false);

    Enable({IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_PROCESS, IDC_PROCESS_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR,
            IDC_METER_PAIR, IDC_METER_LABEL, IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_SOUND, IDC_SOUND_LABEL},
           false);
    m_MeterLabel.SetWindowText("Input Source");
    m_ChannelLabel.SetWindowText("Output");

    // Fills both lists and takes working and saved copies of the fade-in, switches and volume. The
    // entry order matters: the index is the bit value in m_Switches, so Analog and Speaker are 0.
    const auto copies = [&](const char* digital, bool trace) {
        m_MeterPairCombo.ResetContent();
        m_MeterPairCombo.AddString("Analog");
        m_MeterPairCombo.AddString(digital);
        m_ChannelCombo.ResetContent();
        m_ChannelCombo.AddString("Speaker");
        m_ChannelCombo.AddString("HDMI OUT");
        m_FadeIn = m_FadeInSaved = audiomon::AudioFadeIn(m);
        m_Switches = m_SwitchesSaved = m.B_AudioSwitch;
        m_Volume = m_VolumeSaved = m.B_AudioVolume;
        m_nVolumeShown = m_Volume & 0x0F;
        if (trace) TraceDataEx(0, CFormat("%d ", m_nVolumeShown).c_str(), 0, nullptr, 0);
        // The opposite of OpenBrennic: 0x05 is level 5 with Mute ticked, and 0x85 is level 5 with
        // the sound on.
        m_Mute.SetCheck((m_Volume & 0x80) ? BST_UNCHECKED : BST_CHECKED);
        m_VolumeBar.SetScrollRange(0, 9, FALSE);
    };
    if (Halvard4H2U()) copies(m.B_SubType == 0x40 ? "Digital (HDMI)" : "Digital (HDMI/SDI)", true);
    Enable({IDC_MUTE}, false);
    if (G_ProductMode == 2) {
        ShowFadeIn(m_FadeIn);
    } else if (Halvard2Series()) {
        copies("Digital (HDMI)", false);
        ShowFadeIn(m_FadeIn);
    }

    // With the monitor off, the controls disabled above stay so until CheckZOL8000 enables them.
    if (m_Monitor != 1) return;
    m_Check.SetCheck(BST_CHECKED);
    m_ProcessCombo.SetCurSel(m_nProcess);
    Enable({IDC_PROCESS}, !FullScreenFollows());
    Enable({IDC_PROCESS_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR}, true);
    if (Halvard4H2U()) {
        Enable({IDC_MUTE, IDC_METER_PAIR, IDC_METER_LABEL, IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_VOLUME_TEXT,
                IDC_VOLUME_BAR},
               true);
        ShowVolume(m_nVolumeShown);
        m_MeterPairCombo.SetCurSel((m_SwitchesSaved >> (1 + m_nProcess)) & 1);
        m_ChannelCombo.SetCurSel(m_SwitchesSaved & 1);
    }
    if (G_ProductMode == 2) Enable({IDC_FADE_TEXT, IDC_FADE_BAR}, true);
    // Comes last because it may disable the delay enabled a few lines above.
    if (Halvard2Series()) Halvard2SeriesOutput();
}

void D_CheckAudioSource::OpenFamily15() {
    tmodule& m = Module();
    m_nProcess = audiomon::AudioProcess(m, m_nSID);
    if (!ValidProcess(m_nProcess)) m_nProcess = 0;
    // Bit 0 alone is the on/off state here; the rate is read separately through RateChoice.
    m_Monitor = audiomon::AudioMonitor(m, m_nSID) & 1;
    m_nRate = static_cast<BYTE>(audiomon::RateChoice(m, m_nSID));
    m_nMeterPair = audiomon::AudioMeterPair(m, m_nSID);
    Enable({IDC_MUTE}, false);
    const int group = m.B_GroupIndex[m_nSID];
    const int image = m.B_FullScreenImage[m_nSID];
    // A group in full screen overrides the stored process. This must precede the channel lookup,
    // which is per process: with image 2, the channel of process 2 is loaded. The limit test comes
    // first so that a larger group number does not index the table.
    if (group < kMaxGroups && G_GroupFullScreen[group] == 1 && ValidProcess(image)) m_nProcess = image;
    m_nChannel = audiomon::AudioChannel(m, m_nSID, m_nProcess);

    if (FixedChannelModel()) {
        m_nChannel = 1;
        m_nMeterPair = 1;
        m_bFixedChannel = 1;
    } else if (Meters34FromAES()) {
        Enable({IDC_CHANNEL}, false);
    } else {
        FillMasterChannels();
    }
    const bool sound = SoundFirmware() && !AnalogOptionModel();
    if (sound) FillSound();

    if (m_Monitor == 1) {
        m_Check.SetCheck(BST_CHECKED);
        if (m_bFixedChannel) {
            Enable({IDC_METER_PAIR, IDC_CHANNEL}, false);
        } else {
            m_MeterPairCombo.SetCurSel(m_nMeterPair);
            m_ChannelCombo.SetCurSel(m_nChannel);
        }
        if (sound) SelectFamily15Sound(m.B_SoundMode);
        m_ProcessCombo.SetCurSel(m_nProcess);
        if (GroupFullScreen()) Enable({IDC_PROCESS}, false);
        RateRadioUpdate(true, true);
    } else {
        Enable({IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_METER_PAIR, IDC_CHANNEL, IDC_PROCESS, IDC_DELAY_TEXT,
                IDC_DELAY_BAR, IDC_SOUND, IDC_SOUND_LABEL},
               false);
    }
    // Comes after the branches because a monitor that is on does not make the delay usable without
    // family 15 and the capability flag.
    if (!((Type() & 0x7F) == 15 && m.B_DelayCapable)) Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR}, false);
    if (AnalogOptionModel()) Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR, IDC_SOUND, IDC_SOUND_LABEL}, false);
}
