// The audio channel fed to the meters (the meter-corner popup): "Meter12 Master Channel" to
// "Meter34 Secondary Channel". The frame rate of the image's signal is asked first where it has a
// choice; the other modules of the audio group stop monitoring; this image becomes the monitored one.
// The monitor values are the record's process view (moduledb/tables/audio_monitor_fields.h).
#include <algorithm>
#include <cstring>

#include "audio/frame_rate_family.h"
#include "audio/select_frame_rate.h"
#include "audio/teq_monitor_marker.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/audio_monitor_fields.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr UINT kMeter12Master = 33079;
constexpr int kSignalTypeBytes = 8;

bool MetersEnabled(const tmodule& m) {
    return m.I_Style == 19 || I_MetersEnabled(m) == 1;
}

// Every other module of the audio group (this module's group of output O) stops monitoring.
void StopOtherMonitors(int link, int id, int output) {
    const int group = G_Module[link][id].B_GroupIndex[output];
    const int groups = std::min<int>(G_GroupHeader.groupCount, kMaxGroups);
    for (int g = 0; g < groups; ++g)
        ForEachGroupMember(g, [&](int l, int mid, int sid) {
            tmodule& m = G_Module[l][mid];
            const int family = m.I_Style & 0x7F;
            const bool teq = m.I_Style == 19;
            if (!(family == 15 || m.I_Style == 18 || teq) || !MetersEnabled(m)) return;
            if (m.B_GroupIndex[sid] != group) return;
            if (teq) {
                if (l != link || mid != id || sid != output) {
                    teq_monitor::MarkOff(l, mid, sid, ModuleBIOSDate(l, mid));
                    G_ZOLNet[l].TEQ_AudioMonitor_8000(mid, teq_monitor::kOff, sid);
                }
                return;
            }
            if (l == link && mid == id) return;
            if (m.I_Style == 18 && (m.B_SubType == 0 || m.B_SubType == 0x42)) return;
            audiomon::ClearMonitor(m, sid);
            G_ZOLNet[l].RUV_AudioMonitor_8000(mid, 0, 0, 0, 0, nullptr, 0, nullptr);
        });
}

} // namespace

void W_ImageWnd::OnMeterChannel(UINT id) {
    const int member = static_cast<int>(id - kMeter12Master);
    if (member < 0 || member > 3) return;
    const BYTE pair34 = member >= 2 ? 1 : 0, secondary = member % 2 == 1 ? 1 : 0;
    tmodule& m = G_Module[m_Link][m_ModuleID];
    CZOL_Net& net = G_ZOLNet[m_Link];

    // Images 4 to 7 count as type 0.
    BYTE types[kSignalTypeBytes] = {};
    const bool known = net.RUV_Check_SignalType(m_ModuleID, types, 0) != 0;
    const BYTE type = known && m_Image >= 0 && m_Image < kSignalTypeBytes ? types[m_Image] : 0;
    const int family = std::max(frame_rate::Family(known, type), 1);
    if (family > 1) {
        D_SelectFrameRate dialog(this, static_cast<BYTE>(audiomon::RateChoice(m, m_Output)),
                                 static_cast<BYTE>(family));
        if (dialog.DoModal() == IDOK) audiomon::SetRateChoice(m, m_Output, dialog.m_nChoice);
    }

    StopOtherMonitors(m_Link, m_ModuleID, m_Output);

    const int rate = audiomon::RateChoice(m, m_Output);
    const BYTE state = family == 1 || rate == 1 ? 3 : 1;
    audiomon::ClearMonitor(m, m_Output);
    // The record keeps a stored choice the command does not carry (2 or 3).
    audiomon::AudioMonitor(m, m_Output) = state;
    if (state == 1) audiomon::SetRateChoice(m, m_Output, rate);
    audiomon::AudioMeterPair(m, m_Output) = pair34;
    audiomon::AudioProcess(m, m_Output) = static_cast<BYTE>(m_Image);
    if (m_Image >= 0 && m_Image < 6) audiomon::AudioChannel(m, m_Output, m_Image) = secondary;
    net.RUV_AudioMonitor_8000(m_ModuleID, m_Image, state, pair34, secondary, nullptr, 0, nullptr);
}
