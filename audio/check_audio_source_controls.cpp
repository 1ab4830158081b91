// The Check Audio Source dialog's controls: the Check box, the rate radios, Mute, the four lists and
// the delay, volume and fade-in bars update the working values and the other controls.
#include <algorithm>

#include "audio/check_audio_source.h"
#include "audio/teq_monitor_marker.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "platform/c_number_text.h"
#include "platform/scroll_position.h"

namespace {

// User actions in the dialog change its working values, such as m_Monitor, m_nProcess, m_nChannel,
// m_Sound and m_Volume, and then enable or refill the controls that depend on them. Button clicks
// arrive in OnCmdMsg, which picks a Check method by module type; the lists and the scroll bars
// have handlers of their own. Within a method a later Enable call overrides an earlier one, so
// their order matters. For family 17, m_Switches packs the output in bit 0 and one input-source
// bit per process above it.
constexpr DWORD kFamily15DelayDate = 0x20070504;

} // namespace

// The states are read back from the buttons; the notification code is not looked at. Types 17 and
// 18 end a Check click here with TRUE, while other types and buttons go on to CDialog.
BOOL D_CheckAudioSource::OnCmdMsg(UINT id, int code, void* extra, void* handlerInfo) {
    if (GetSafeHwnd()) {
        if (id == IDC_CHECK) {
            const bool on = IsDlgButtonChecked(IDC_CHECK) == BST_CHECKED;
            m_Monitor = on ? 1 : 0;
            if (Type() == 19) {
                CheckTEQ(on);
            } else if (Type() == 17) {
                if (Brennic())
                    CheckBrennic(on);
                else
                    CheckZOL8000(on);
                return TRUE;
            } else if (Type() == 18) {
                CheckOstrell(on);
                return TRUE;
            } else {
                CheckFamily15(on);
            }
        } else if (id == IDC_RATE_FIRST || id == IDC_RATE_SECOND) {
            // Bit 1 of m_Monitor repeats the rate choice: with the monitor on, 0x01 becomes 0x03
            // for the second rate. If neither radio is checked, both values stay.
            if (IsDlgButtonChecked(IDC_RATE_FIRST) == BST_CHECKED) {
                m_nRate = 0;
                m_Monitor = static_cast<BYTE>(m_Monitor & ~0x02);
            } else if (IsDlgButtonChecked(IDC_RATE_SECOND) == BST_CHECKED) {
                m_nRate = 1;
                m_Monitor = static_cast<BYTE>(m_Monitor | 0x02);
            }
        } else if (id == IDC_MUTE) {
            // Product mode 3: bit 7 set = muted; the others: bit 7 set = sound on.
            const bool muted = IsDlgButtonChecked(IDC_MUTE) == BST_CHECKED;
            // Bit 7 alone changes and the level below it stays: muting turns 0x32 into 0xB2 in
            // product mode 3, and 0x85 into 0x05 otherwise.
            const bool bit = Brennic() ? muted : !muted;
            m_Volume = static_cast<BYTE>(bit ? m_Volume | 0x80 : m_Volume & ~0x80);
        }
    }
    return CDialog::OnCmdMsg(id, code, extra, handlerInfo);
}

// Opening with the monitor off leaves the channel list empty, so switching on builds it from the
// module's input count. The reset keeps a second click from doubling the entries.
void D_CheckAudioSource::CheckTEQ(bool on) {
    if (on) {
        // The first input, whatever channel was stored: what is shown is what OK sends.
        m_ChannelCombo.ResetContent();
        for (int i = 1; i <= Module().B_TEQInputCount; ++i)
            m_ChannelCombo.AddString(CFormat("%d", i));
        m_ChannelCombo.SetCurSel(0);
        m_nChannel = 0;
        if (m_FirmwareDate >= teq_monitor::kPerSubIdDate)
            if (const BYTE* h = teq_monitor::OwnHeader(m_nCom, m_nID, m_nSID))
                m_SoundCombo.SetCurSel(h[teq_monitor::kSoundByte] & 3);
    }
    Enable({IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_SOUND, IDC_SOUND_LABEL}, on);
    Enable({IDC_PROCESS, IDC_PROCESS_LABEL, IDC_METER_PAIR, IDC_METER_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR},
           false);
}

// Family 17 with the monitor off: everything but the Check box and the buttons.
void D_CheckAudioSource::DisableMonitorControls() {
    // The working values are left alone, so switching the monitor on again can show them.
    Enable({IDC_MUTE, IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_PROCESS,
            IDC_PROCESS_LABEL, IDC_METER_PAIR, IDC_METER_LABEL, IDC_SOUND, IDC_SOUND_LABEL, IDC_DELAY_TEXT,
            IDC_DELAY_BAR, IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_FADE_TEXT, IDC_FADE_BAR},
           false);
}

void D_CheckAudioSource::CheckBrennic(bool on) {
    if (!on) {
        DisableMonitorControls();
        return;
    }
    m_Check.SetCheck(BST_CHECKED);
    Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR}, true);
    // With HDMI audio the delay, and for two sub-types the source list, become usable. The early
    // return leaves volume, mute and sound disabled, as they were on opening.
    if (m_bHDMIAudio == 1) {
        const BYTE s = Module().B_SubType;
        Enable({IDC_CHANNEL_LABEL, IDC_CHANNEL}, s == 0x79 || s == 0x7A);
        return;
    }
    Enable({IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_VOLUME_TEXT, IDC_VOLUME_BAR, IDC_SOUND, IDC_SOUND_LABEL,
            IDC_MUTE},
           true);
    ShowVolume(m_Volume & 0x7F);
    // Channels are stored from 1 and list entries count from 0: channel 3 is entry 2. A stored 0
    // gives -1, which clears the selection.
    m_ChannelCombo.SetCurSel(m_nChannel - 1);
    // The delay of product mode 3 is in milliseconds, as the bar shows it.
    m_DelayText.SetWindowText(CFormat("%d", DelayWord(0)));
    m_Mute.SetCheck((m_Volume & 0x80) ? BST_CHECKED : BST_UNCHECKED);
}

void D_CheckAudioSource::CheckZOL8000(bool on) {
    if (!on) {
        DisableMonitorControls();
        return;
    }
    m_Check.SetCheck(BST_CHECKED);
    m_ProcessCombo.SetCurSel(m_nProcess);
    Enable({IDC_PROCESS}, !FullScreenFollows());
    Enable({IDC_PROCESS_LABEL, IDC_DELAY_TEXT, IDC_DELAY_BAR}, true);
    // Has to precede the Halvard4H2U block, which turns these controls on again.
    Enable({IDC_CHANNEL_LABEL, IDC_VOLUME_TEXT, IDC_VOLUME_BAR}, false);
    if (Halvard4H2U()) {
        Enable({IDC_MUTE, IDC_METER_PAIR, IDC_METER_LABEL, IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_VOLUME_TEXT,
                IDC_VOLUME_BAR},
               true);
        ShowVolume(m_Volume & 0x0F);
        // Bit 0 of m_Switches is the output and bit 1 + process the input source. With process 2
        // and m_Switches 0x09, the shift by 3 gives 1, the digital entry, and bit 0 selects HDMI
        // OUT.
        m_MeterPairCombo.SetCurSel((m_Switches >> (1 + m_nProcess)) & 1);
        m_ChannelCombo.SetCurSel(m_Switches & 1);
    }
    if (G_ProductMode == 2) Enable({IDC_FADE_TEXT, IDC_FADE_BAR}, true);
    ShowStepDelay(false);
    // Halvard2SeriesOutput may disable the delay enabled above. The fade-in shown at the end comes
    // from the module record, where OnHScroll writes each change of that bar.
    if (Halvard2Series()) {
        Halvard2SeriesOutput();
        if (m_Switches & 1) ShowStepDelay(false);
        ShowFadeIn(audiomon::AudioFadeIn(Module()));
    }
}

void D_CheckAudioSource::CheckOstrell(bool on) {
    if (on) {
        m_Check.SetCheck(BST_CHECKED);
        m_ProcessCombo.SetCurSel(m_nProcess);
        Enable({IDC_PROCESS, IDC_PROCESS_LABEL}, true);
        Enable({IDC_CHANNEL_LABEL}, false);
        if (CurrentSubType0x40()) {
            Enable({IDC_SOUND, IDC_SOUND_LABEL}, true);
            m_SoundCombo.SetCurSel(Module().B_SoundMode & 3);
        }
    } else {
        Enable({IDC_CHANNEL, IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_PROCESS, IDC_PROCESS_LABEL, IDC_METER_PAIR,
                IDC_METER_LABEL, IDC_SOUND, IDC_SOUND_LABEL},
               false);
    }
    Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR}, false);
}

void D_CheckAudioSource::CheckFamily15(bool on) {
    const tmodule& m = Module();
    const bool family15 = (Type() & 0x7F) == 15;
    if (on) {
        // A first grant that the firmware test below can take back: the delay needs family 15, the
        // capability flag and a firmware date that is not too old.
        if (family15 && m.B_DelayCapable == 1) Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR}, true);
        if (m_bFixedChannel) {
            Enable({IDC_METER_PAIR, IDC_CHANNEL}, false);
        } else {
            Enable({IDC_METER_PAIR}, true);
            Enable({IDC_CHANNEL}, !Meters34FromAES());
            m_MeterPairCombo.SetCurSel(m_nMeterPair);
            m_ChannelCombo.SetCurSel(m_nChannel);
        }
        m_ProcessCombo.SetCurSel(m_nProcess);
        Enable({IDC_PROCESS}, !GroupFullScreen());
        RateRadioUpdate(true);
        if (!family15 || m_FirmwareDate < kFamily15DelayDate) Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR}, false);
        if (SoundFirmware()) {
            Enable({IDC_SOUND, IDC_SOUND_LABEL}, true);
            SelectFamily15Sound(m_Sound);
        }
    } else {
        Enable({IDC_METER_PAIR, IDC_CHANNEL, IDC_PROCESS, IDC_DELAY_TEXT, IDC_DELAY_BAR, IDC_RATE_FIRST,
                IDC_RATE_SECOND, IDC_SOUND, IDC_SOUND_LABEL},
               false);
    }
    // Has to stay last: it overrides whatever the branches above enabled for delay and sound.
    if (AnalogOptionModel()) Enable({IDC_DELAY_TEXT, IDC_DELAY_BAR, IDC_SOUND, IDC_SOUND_LABEL}, false);
}

void D_CheckAudioSource::OnProcessChange() {
    const int selected = m_ProcessCombo.GetCurSel();
    // GetCurSel gives -1 with nothing selected. Choosing the same process again also stops here,
    // so the meter pair and channel are not reset.
    if (selected < 0 || selected == m_nProcess) return;
    // Set before the rest: the input-source bit below is looked up with the new process, and
    // OnHScroll stores family 17 delays under it.
    m_nProcess = selected;
    if (Type() == 17) {
        Enable({IDC_RATE_FIRST, IDC_RATE_SECOND}, false);
        if (!Halvard4H2U())
            Enable({IDC_CHANNEL, IDC_CHANNEL_LABEL, IDC_METER_PAIR, IDC_METER_LABEL, IDC_PROCESS_LABEL},
                   false);
        m_MeterPairCombo.SetCurSel((m_Switches >> (1 + m_nProcess)) & 1);
        ShowStepDelay(false);
        if (Halvard2Series()) {
            Halvard2SeriesOutput();
            if (m_Switches & 1) ShowStepDelay(false);
        }
    } else if (Type() == 18) {
        Enable({IDC_CHANNEL, IDC_RATE_FIRST, IDC_RATE_SECOND, IDC_METER_PAIR, IDC_CHANNEL_LABEL,
                IDC_METER_LABEL, IDC_PROCESS_LABEL},
               false);
    } else if (m_bFixedChannel) {
        Enable({IDC_METER_PAIR, IDC_CHANNEL}, false);
        m_nMeterPair = m_nChannel = 1;
    } else {
        FillMasterChannels();
        Enable({IDC_CHANNEL}, true);
        m_MeterPairCombo.SetCurSel(0);
        m_ChannelCombo.SetCurSel(0);
        m_nMeterPair = m_nChannel = 0;
        RateRadioUpdate(true);
    }
}

void D_CheckAudioSource::OnMeterPairChange() {
    const int selected = m_MeterPairCombo.GetCurSel();
    if (selected < 0) return;
    m_nMeterPair = static_cast<BYTE>(selected);
    // The choice is kept per process as one bit: process 1 uses 1 << 2, so the digital entry sets
    // 0x04 and Analog clears it, while the other processes keep theirs.
    if (Type() == 17 && Halvard4H2U()) {
        const BYTE bit = static_cast<BYTE>(1 << (1 + m_nProcess));
        m_Switches = static_cast<BYTE>(selected == 1 ? m_Switches | bit : m_Switches & ~bit);
        return;
    }
    // No channel can be chosen in this case: the list is emptied and the number fixed at 1. The
    // code below refills the list for other pairs.
    if (Meters34FromAES()) {
        m_ChannelCombo.ResetContent();
        Enable({IDC_CHANNEL, IDC_RATE_FIRST, IDC_RATE_SECOND}, false);
        m_nChannel = 1;
        return;
    }
    FillMasterChannels();
    Enable({IDC_CHANNEL}, true);
    m_ChannelCombo.SetCurSel(0);
    m_nChannel = 0;
    RateRadioUpdate(true);
}

void D_CheckAudioSource::OnChannelChange() {
    const int selected = m_ChannelCombo.GetCurSel();
    if (selected < 0) return;
    m_nChannel = static_cast<BYTE>(Brennic() ? selected + 1 : selected);
    if (Type() != 17) return;
    // For these sub-types entry 1 sets bit 0 of m_Switches and any other entry clears it.
    // Halvard2SeriesOutput reads that bit, so it must be current before the call.
    const BYTE s = Module().B_SubType;
    if (s == 0x40 || s == 0x41 || s == 16 || s == 18 || s == 20)
        m_Switches = static_cast<BYTE>(m_nChannel == 1 ? m_Switches | 1 : m_Switches & ~1);
    if (Halvard2Series()) {
        Halvard2SeriesOutput();
        if (m_Switches & 1) ShowStepDelay(false);
    }
}

void D_CheckAudioSource::OnSoundChange() {
    const int selected = m_SoundCombo.GetCurSel();
    if (selected < 0 || selected > 2) return;
    if (Type() == 19) {
        m_Sound = static_cast<BYTE>((m_Sound & ~3) | selected);
    } else if (Type() == 18 && CurrentSubType0x40()) {
        m_Sound = static_cast<BYTE>(selected);
    } else if (Brennic()) {
        // The inverse of kShown in OpenBrennic: entry 1 is stored as 2 and comes back as entry 1.
        // Entry 0 is written as 3, and the high four bits are kept.
        static constexpr BYTE kCodes[3] = {3, 2, 1};
        m_Sound = static_cast<BYTE>((m_Sound & 0xF0) | kCodes[selected]);
    } else {
        // Bits 2 and 3 carry the choice and the others survive: 0x03 with entry 2 becomes 0x0F.
        static constexpr BYTE kBits[3] = {0, 4, 12};
        m_Sound = static_cast<BYTE>((m_Sound & ~0x0C) | kBits[selected]);
    }
}

void D_CheckAudioSource::OnHScroll(UINT code, UINT pos, CScrollBar* bar) {
    if (!bar) return;
    const bool family17 = Type() == 17;
    int lower = 0, upper = 0;
    bar->GetScrollRange(&lower, &upper);
    const int p =
        ScrollPosition(code, static_cast<int>(pos), bar->GetScrollPos(), 1, family17 ? 2 : 5, lower, upper);
    bar->SetScrollPos(p, TRUE);
    const HWND hwnd = bar->GetSafeHwnd();
    if (hwnd == m_DelayBar.GetSafeHwnd()) {
        if (p == m_nDelayShown) return;
        m_nDelayShown = static_cast<WORD>(p);
        if (family17) {
            m_DelayText.SetWindowText(CFormat("%d", Brennic() ? p : StepDelay(p)));
            // The stored word is the bar position itself, even where the text shows a converted
            // number. Brennic has m_nProcess at 0 from opening, so its delay lands in word 0.
            SetDelayWord(m_nProcess, static_cast<WORD>(p));
        } else {
            m_DelayText.SetWindowText(CFormat("%.3f", Family15Delay(p)));
            // Words 0 and 1 big-endian, the others cleared.
            std::fill(std::begin(m_Delay), std::end(m_Delay), 0);
            // Position 300 is 0x012C, so the first four bytes become 01 2C 01 2C.
            for (int w = 0; w < 2; ++w) {
                m_Delay[2 * w] = static_cast<BYTE>(p >> 8);
                m_Delay[2 * w + 1] = static_cast<BYTE>(p);
            }
        }
    } else if (family17 && hwnd == m_VolumeBar.GetSafeHwnd()) {
        if (p == m_nVolumeShown) return;
        m_nVolumeShown = static_cast<WORD>(p);
        m_VolumeText.SetWindowText(CFormat("%d", p));
        // The mute bit outlives a volume change. The bar ranges set on opening, up to 127 or up to
        // 9, keep p clear of the retained bits: 0x85 moved to 7 gives 0x87.
        m_Volume = static_cast<BYTE>(Brennic() ? (m_Volume & 0x80) | p : (m_Volume & 0xF0) | p);
    } else if (family17 && GetDlgItem(IDC_FADE_BAR) && hwnd == GetDlgItem(IDC_FADE_BAR)->GetSafeHwnd()) {
        if (p == ((m_FadeIn & 0xFF) >> 4)) return;
        // The fade-in step sits in bits 4 to 7: 0x0123 with position 5 becomes 0x0153. Unlike
        // volume and delay, it goes into the module record at once.
        m_FadeIn = static_cast<WORD>((m_FadeIn & ~0xF0) | (p << 4));
        audiomon::SetAudioFadeIn(Module(), m_FadeIn);
        SetDlgItemText(IDC_FADE_TEXT, CFormat("%d", p));
    } else {
        return;
    }
    Default();
}
