// One monitor per speaker: a monitor switched on in the Check Audio Source dialog switches off the
// others of its speaker ID (the group table in group mode, else the modules found on the link), and
// Cancel after an Update gives them back what their records hold.
#include <algorithm>

#include "audio/check_audio_source.h"
#include "audio/teq_monitor_marker.h"
#include "controlwnd/group_walk.h"
#include "moduledb/groups/group_table.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"
#include "startup/detection_state.h"

namespace {

bool ProcessFamily(const tmodule& r) {
    return (r.I_Style & 0x7F) == 15 || r.I_Style == 18 || r.I_Style == 19;
}

// The members whose monitor is switched: family 15 and the Ostrells of a sub-type with audio.
bool SwitchedMember(const tmodule& r) {
    const int sub = r.B_SubType & 0x7F;
    return (r.I_Style & 0x7F) == 15 || (r.I_Style == 18 && sub != 0 && sub != 0x42);
}

// Every member (link, ID, sub-ID) of every group whose record has audio and the speaker given.
template <class F> void ForEachSpeakerMember(BYTE speaker, F visit) {
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g)
        ForEachGroupMember(g, [&](int link, int id, int sid) {
            tmodule& r = G_Module[link][id];
            if (!ProcessFamily(r)) return;
            if (!audiomon::AudioPresent(r, 0) && r.I_Style != 19) return;
            if (r.B_SpeakerID[sid] != speaker) return;
            visit(link, id, sid, r);
        });
}

} // namespace

void D_CheckAudioSource::SpeakerWalk(bool ok) {
    const BYTE speaker = Module().B_SpeakerID[m_nSID];
    if (G_IsSystem_agi == 1 && G_LinkInUse[m_nCom] == 1) {
        // Members on another link are switched there.
        ForEachSpeakerMember(speaker, [&](int link, int id, int sid, tmodule& r) {
            const bool own = link == m_nCom && id == m_nID;
            if (!own && SwitchedMember(r)) {
                if (ok) audiomon::ClearMonitor(r, sid);
                G_ZOLNet[link].RUV_AudioMonitor_8000(id, 0, 0, m_nMeterPair, m_nChannel, nullptr, 0, nullptr);
            }
            if (r.I_Style == 19 && (!own || sid != m_nSID)) {
                if (ok) teq_monitor::MarkOff(link, id, sid, ModuleBIOSDate(link, id));
                G_ZOLNet[link].TEQ_AudioMonitor_8000(id, teq_monitor::kOff, static_cast<BYTE>(sid));
            }
        });
        return;
    }
    ForEachFoundModule(m_nCom, [&](int id) {
        tmodule& r = G_Module[m_nCom][id];
        if (ok) audiomon::AudioMonitor(r, 0) = 0;
        if (!((r.I_Style & 0x7F) == 15 || r.I_Style == 18) || id == m_nID) return;
        if (ok) {
            audiomon::AudioMeterPair(r, 0) = m_nMeterPair;
            audiomon::AudioChannel(r, 0, m_nProcess) = m_nChannel;
        }
        G_ZOLNet[m_nCom].RUV_AudioMonitor_8000(id, m_nProcess, 0, m_nMeterPair, m_nChannel, nullptr, 0,
                                               nullptr);
    });
}

// Cancel after an Update: the members of the speaker, and always the dialog's own module, get what
// their records hold.
void D_CheckAudioSource::CancelProcessFamilies() {
    const tmodule& own = Module();
    const bool soundUB = m_UBFirmwareDate > 0x2007121F;
    const bool ostrellSound = Type() == 18 && CurrentSubType0x40();
    const auto restore = [&](int link, int id, int sid, tmodule& r) {
        CZOL_Net& net = G_ZOLNet[link];
        if (SwitchedMember(r)) {
            const int process = std::clamp<int>(audiomon::AudioProcess(r, sid), 0, 3);
            const BYTE monitor = audiomon::AudioMonitor(r, sid);
            unsigned short delays[8];
            for (int i = 0; i < 8; ++i)
                delays[i] = audiomon::DelayWord(r.B_AudioDelay, i);
            net.RUV_AudioMonitor_8000(id, process, audiomon::MonitorOn(monitor) ? monitor : 0,
                                      audiomon::AudioMeterPair(r, sid),
                                      audiomon::AudioChannel(r, sid, process), delays, 0, nullptr);
        }
        if ((soundUB && (r.I_Style & 0x7F) == 15) || ostrellSound) {
            BYTE sound = r.B_SoundMode;
            net.RUV_ANY(id, 20, &sound, 0);
        }
        if (r.I_Style == 19)
            if (const BYTE* b = teq_monitor::MonitorByte(link, id, sid, ModuleBIOSDate(link, id)))
                net.TEQ_AudioMonitor_8000(id, *b, static_cast<BYTE>(sid));
    };
    bool ownRestored = false;
    ForEachSpeakerMember(own.B_SpeakerID[m_nSID], [&](int link, int id, int sid, tmodule& r) {
        if (link == m_nCom && id == m_nID && sid == m_nSID) ownRestored = true;
        restore(link, id, sid, r);
    });
    if (!ownRestored) restore(m_nCom, m_nID, m_nSID, Module());
}
