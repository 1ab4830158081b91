// The Check Audio Source dialog's buttons: "Update" sends the shown values, OK stores and sends them,
// Cancel after an Update sends the stored values again.
#include <algorithm>
#include <cstring>

#include "audio/check_audio_source.h"
#include "audio/teq_monitor_marker.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "platform/input.h"

namespace {

// Carries out the dialog's three buttons. OnUpdate and OnOK choose a send routine by module type
// and product mode and pass it a flag: false sends the dialog's values only, true also stores them
// in the module record. OnCancel takes back a moved fade-in and, if m_bUpdated shows that an
// Update went out, calls the matching cancel routine to send the earlier values again. The same
// monitor command serves the send routines here except for type 19, but the meaning of its
// arguments differs between them, so a change to one call does not carry over to another.
constexpr UINT kBusyCursor = 186;
// From this firmware on, a monitor that is off keeps its process number, with bit 2 added.
constexpr DWORD kProcessBitsDate = 0x20110615;
constexpr BYTE kNoSourceSubType = 0x78;
constexpr char kTypeSound = 20, kTypeSetting = 24, kTypeHDMISource = 37;

// The delay block as the command reads it: eight words in host order.
struct Delays {
    unsigned short w[8] = {};
    explicit Delays(const BYTE* block) {
        for (int i = 0; i < 8; ++i)
            w[i] = audiomon::DelayWord(block, i);
    }
    // The words not given, 3 to 7, are zero.
    Delays(WORD line, WORD hdmiEnable, WORD hdmiDelay) : w{line, hdmiEnable, hdmiDelay} {}
};

int SendSound(CZOL_Net& net, int id, BYTE sound, BYTE sid) {
    // The library clears bits 0-1 of the byte it is given: a copy.
    BYTE copy = sound;
    return net.RUV_ANY(id, kTypeSound, &copy, sid);
}

} // namespace

void D_CheckAudioSource::SendModuleSetting() {
    if (G_ProductMode == 2 || Halvard2Series())
        G_ZOLNet[m_nCom].RUV_ANY(m_nID, kTypeSetting, Module().B_ExtOutput, 0);
}

// Product mode 3: the arguments carry volume, line enable, sound, source and {line delay, HDMI enable,
// HDMI delay}.
void D_CheckAudioSource::SendBrennic(bool ok) {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_nCom];
    // While the HDMI audio is being edited, word 0 of m_Delay is the HDMI delay, so the line delay
    // has to come from the record.
    const WORD line = audiomon::DelayWord(m.B_AudioDelay, 0);
    if (m_bHDMIAudio == 1) {
        // For this subtype the stored channel is sent unchanged and no source command follows.
        const bool source = m.B_SubType != kNoSourceSubType;
        if (ok) {
            m.B_HDMIAudioEnable = m_Monitor;
            m.B_HDMIAudioDelay = static_cast<BYTE>(DelayWord(0));
            if (source) m.B_AudioChannel[m_nSID][0] = m_nChannel;
        }
        // OK sends what it has just stored. Update sends the dialog's values and leaves the record
        // as it was, which CancelBrennic relies on.
        Delays block = ok ? Delays(line, m.B_HDMIAudioEnable, m.B_HDMIAudioDelay)
                          : Delays(line, m_Monitor, DelayWord(0));
        const BYTE channel = source ? m_nChannel : m.B_AudioChannel[m_nSID][0];
        net.RUV_AudioMonitor_8000(m_nID, m.B_AudioVolume, audiomon::AudioProcess(m, 0), m.B_SoundMode,
                                  channel, block.w, 0, nullptr);
        if (source) {
            // Wider values are cut to their low byte: a display value of 0x0123 goes out as 0x23.
            BYTE info[4] = {m.B_ExtOutput[5], static_cast<BYTE>(m.B_Image[0][0].I_DisplayValue & 0xFF),
                            static_cast<BYTE>(m.B_OutputMode[0] & 0xFF), m_nChannel};
            net.RUV_ANY(m_nID, kTypeHDMISource, info, 0);
        }
        // Ends here so that the line settings handled below stay as stored.
        return;
    }
    if (ok) {
        m.B_AudioVolume = m_Volume;
        audiomon::AudioProcess(m, m_nSID) = m_Monitor;
        m.B_AudioChannel[m_nSID][0] = m_nChannel;
        std::memcpy(m.B_AudioDelay, m_Delay, sizeof m.B_AudioDelay);
        m.B_SoundMode = m_Sound;
    }
    // Only the line delay comes from the dialog in this case; both HDMI words are the stored ones.
    Delays block(ok ? audiomon::DelayWord(m.B_AudioDelay, 0) : DelayWord(0), m.B_HDMIAudioEnable,
                 m.B_HDMIAudioDelay);
    net.RUV_AudioMonitor_8000(m_nID, m_Volume, m_Monitor, m_Sound, m_nChannel, block.w, 0, nullptr);
}

void D_CheckAudioSource::CancelBrennic() {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_nCom];
    if (m_bHDMIAudio == 1) {
        // Update stored nothing here, so the record still holds the values to send back.
        Delays block(audiomon::DelayWord(m.B_AudioDelay, 0), m.B_HDMIAudioEnable, m.B_HDMIAudioDelay);
        net.RUV_AudioMonitor_8000(m_nID, m.B_AudioVolume, audiomon::AudioProcess(m, 0), m.B_SoundMode,
                                  m.B_AudioChannel[m_nSID][0], block.w, 0, nullptr);
        return;
    }
    // Process and channel come from the record, which Update left alone, while delay and volume
    // come from the saved copies.
    m_MonitorSaved = audiomon::AudioProcess(m, 0);
    m_nChannel = m.B_AudioChannel[m_nSID][0];
    std::memcpy(m.B_AudioDelay, m_DelaySaved, sizeof m.B_AudioDelay);
    m.B_AudioVolume = m_VolumeSaved;
    Delays block(audiomon::DelayWord(m.B_AudioDelay, 0), m.B_HDMIAudioEnable, m.B_HDMIAudioDelay);
    net.RUV_AudioMonitor_8000(m_nID, m_VolumeSaved, m_MonitorSaved, m.B_SoundMode, m_nChannel, block.w, 0,
                              nullptr);
}

void D_CheckAudioSource::SendZOL8000(bool ok) {
    tmodule& m = Module();
    const bool on = m_Monitor == 1;
    const bool bits = m_FirmwareDate >= kProcessBitsDate;
    // With process 2 switched off, newer firmware is sent 6 and the record gets 6. Older firmware
    // is sent 2, with m_Monitor carrying the state, and the record gets 4.
    const int process = bits && !on ? m_nProcess | 4 : m_nProcess;
    if (ok) {
        audiomon::AudioProcess(m, m_nSID) = static_cast<BYTE>(bits ? process : on ? m_nProcess : 4);
        m.B_AudioVolume = m_Volume;
        m.B_AudioSwitch = m_Switches;
        std::memcpy(m.B_AudioDelay, m_Delay, sizeof m.B_AudioDelay);
    }
    Delays block(m_Delay);
    G_ZOLNet[m_nCom].RUV_AudioMonitor_8000(m_nID, process, m_Monitor, m_Switches, m_Volume, block.w, 0,
                                           nullptr);
    SendModuleSetting();
}

void D_CheckAudioSource::CancelZOL8000() {
    tmodule& m = Module();
    std::memcpy(m.B_AudioDelay, m_DelaySaved, sizeof m.B_AudioDelay);
    const BYTE current =
        G_Module[std::clamp(G_V.G_nCom, 0, kLinkSlots - 1)][std::clamp(G_V.G_nID, 0, kModuleIDs - 1)]
            .B_SubType;
    // The subtype compared is that of the module selected in G_V, while Halvard2Series asks about
    // this dialog's module. If neither matches, the delays alone are put back in the record.
    if (current == 0x40 || current == 0x41 || Halvard2Series()) {
        m.B_AudioSwitch = m_SwitchesSaved;
        m.B_AudioVolume = m_VolumeSaved;
        audiomon::AudioProcess(m, m_nSID) = static_cast<BYTE>(m_nProcessSaved);
        audiomon::SetAudioFadeIn(m, m_FadeInSaved);
    }
    Delays block(m_DelaySaved);
    // The saved values go out for each subtype, whatever was restored above.
    G_ZOLNet[m_nCom].RUV_AudioMonitor_8000(m_nID, m_nProcessSaved, m_MonitorSaved, m_SwitchesSaved,
                                           m_VolumeSaved, block.w, 0, nullptr);
    SendModuleSetting();
}

// Families 15, 18 and 19: the speaker walk when on, the rate bit, then the module's own commands.
void D_CheckAudioSource::SendProcessFamilies(bool ok) {
    tmodule& m = Module();
    CZOL_Net& net = G_ZOLNet[m_nCom];
    const bool on = audiomon::MonitorOn(m_Monitor);
    const int type = Type();
    if (!ok) {
        // Only family 15 reads the signal again on Update. The && keeps other types from the call,
        // so they count as unread and their radios are greyed.
        const bool read = (type & 0x7F) == 15 && RateRadioUpdate(true);
        if (!read || m_nRateFamily == 1) Enable({IDC_RATE_FIRST, IDC_RATE_SECOND}, false);
        if (on) SpeakerWalk(false);
    } else {
        if (on) SpeakerWalk(true);
        // OK needs just the family for the test below; the dialog is about to close, so the radios
        // are left alone.
        RateRadioUpdate(false);
    }
    // The rate read has to come before this test, because it sets m_nRateFamily. Family 0 keeps
    // bit 1 of m_Monitor as it was.
    if (m_nRateFamily != 0 && type != 18) {
        // Bit 1 carries the rate: the first radio clears it and the second sets it, so 0x01
        // becomes 0x03. Family 1 has no choice and clears it without looking at the radios.
        if (m_nRateFamily == 1)
            m_Monitor = static_cast<BYTE>(m_Monitor & ~0x02);
        else if (IsDlgButtonChecked(IDC_RATE_FIRST) == BST_CHECKED)
            m_nRate = 0, m_Monitor = static_cast<BYTE>(m_Monitor & ~0x02);
        else if (IsDlgButtonChecked(IDC_RATE_SECOND) == BST_CHECKED)
            m_nRate = 1, m_Monitor = static_cast<BYTE>(m_Monitor | 0x02);
    }

    if ((type & 0x7F) == 15 || type == 18) {
        // Where neither condition holds, no sound command goes out and the record keeps its sound
        // mode.
        if (((type & 0x7F) == 15 && m_UBFirmwareDate > 0x2007121F) || (type == 18 && CurrentSubType0x40())) {
            if (ok) m.B_SoundMode = m_Sound;
            SendSound(net, m_nID, ok ? m.B_SoundMode : m_Sound, 0);
        }
        // Only OK writes the record. The channel is stored for the current process alone, the
        // delays as a whole block.
        if (ok) {
            audiomon::AudioMonitor(m, m_nSID) = m_Monitor;
            audiomon::AudioMeterPair(m, m_nSID) = m_nMeterPair;
            audiomon::AudioChannel(m, m_nSID, m_nProcess) = m_nChannel;
            audiomon::AudioProcess(m, m_nSID) = static_cast<BYTE>(m_nProcess);
            std::memcpy(m.B_AudioDelay, m_Delay, sizeof m.B_AudioDelay);
        }
        Delays block(m_Delay);
        net.RUV_AudioMonitor_8000(m_nID, m_nProcess, m_Monitor, m_nMeterPair, m_nChannel, block.w, 0,
                                  nullptr);
    } else if (type == 19) {
        // A monitor that is off still sends its channel, marked with kOff, so the choice travels
        // with the off state.
        const BYTE source = static_cast<BYTE>(on ? m_nChannel : m_nChannel | teq_monitor::kOff);
        // Newer firmware keeps sound and source in the header found for this output; for older
        // firmware only the source is stored, in a single byte, and no sound command is sent.
        if (m_FirmwareDate >= teq_monitor::kPerSubIdDate) {
            if (ok) {
                m.B_SoundMode = m_Sound;
                // If no header is found, nothing is stored in it, but the commands below still go
                // out.
                if (BYTE* h = teq_monitor::OwnHeader(m_nCom, m_nID, m_nSID)) {
                    h[teq_monitor::kSoundByte] = m_Sound;
                    h[8] = source;
                }
            }
            SendSound(net, m_nID, ok ? m.B_SoundMode : m_Sound, static_cast<BYTE>(m_nSID));
        } else if (ok) {
            if (BYTE* b = teq_monitor::MonitorByte(m_nCom, m_nID, m_nSID, m_FirmwareDate)) *b = source;
        }
        net.TEQ_AudioMonitor_8000(m_nID, source, static_cast<BYTE>(m_nSID));
    }
}

void D_CheckAudioSource::OnUpdate() {
    SetCursor(LoadAppCursor(kBusyCursor));
    if (Type() == 17 && Brennic())
        SendBrennic(false);
    else if (Type() == 17)
        SendZOL8000(false);
    else
        SendProcessFamilies(false);
    // Set after whichever send ran, without regard to its outcome, so that OnCancel sends the
    // earlier values.
    m_bUpdated = 1;
}

void D_CheckAudioSource::OnOK() {
    SetCursor(LoadAppCursor(kBusyCursor));
    // The same choice as in OnUpdate, but with true, so the values are stored as well as sent.
    if (Type() == 17 && Brennic())
        SendBrennic(true);
    else if (Type() == 17)
        SendZOL8000(true);
    else
        SendProcessFamilies(true);
    CDialog::OnOK();
}

void D_CheckAudioSource::OnCancel() {
    tmodule& m = Module();
    // The fade-in the bar wrote at once goes back; the module gets it again where Update sent it.
    const bool fadeMoved = audiomon::AudioFadeIn(m) != m_FadeInSaved && m_FadeIn != m_FadeInSaved;
    if (fadeMoved) audiomon::SetAudioFadeIn(m, m_FadeInSaved);
    if (m_bUpdated) {
        SetCursor(LoadAppCursor(kBusyCursor));
        // Must follow the same choice as OnUpdate, since each cancel routine answers one send
        // routine and its argument order.
        if (Type() == 17 && Brennic())
            CancelBrennic();
        else if (Type() == 17)
            CancelZOL8000();
        else
            CancelProcessFamilies();
    }
    CDialog::OnCancel();
}
