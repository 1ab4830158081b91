// The audio channel fed to the meters (the meter-corner popup): "Meter12 Master Channel" to
// "Meter34 Secondary Channel". The frame rate of the image's signal is asked first where it has a
// choice; the other modules of the audio group stop monitoring; this image becomes the monitored one.
//
// The audio monitor values in the module record: B_FrameRateBits bits 1-2 the frame-rate choice,
// B_AudioMonitorEnable[1] the monitor state, B_AudioMonitorByte the monitored image, and
// B_AudioMonitorImage[image] the master (0) or secondary (1) channel of the monitored image.
#include <algorithm>
#include <cstring>

#include "controlwnd/dialog_contracts.h"
#include "controlwnd/group_walk.h"
#include "imagewnd/image_wnd.h"
#include "moduledb/preset/preset_apply.h"
#include "moduledb/preset/preset_host.h"
#include "moduledb/tables/globals.h"

namespace {

constexpr UINT kMeter12Master = 33079;
constexpr int kSignalTypeBytes = 8;
// TEQ firmware from this date keeps the monitor marker per sub-ID in byte 8 of its first meter window.
constexpr DWORD kTEQMarkerPerSubIdDate = 0x20080102;
constexpr BYTE kMonitorOff = 0x80;

// The frame-rate choice a signal type offers: 2 to 5, or 1 for none.
int FrameRateCode(BYTE type) {
    switch (type) {
    case 0x04:
    case 0x1C:
        return 2;
    case 0x10:
    case 0x24:
        return 3;
    case 0x0C:
        return 4;
    case 0x18:
    case 0x2C:
        return 5;
    default:
        return 1;
    }
}

bool NoFrameRateChoice(BYTE type) {
    return type == 0 || type == 1 || type == 2 || type == 0x40 || type == 0x80;
}

int FrameRateBits(const tmodule& m) {
    return (m.B_FrameRateBits >> 1) & 3;
}

bool MetersEnabled(const tmodule& m) {
    return m.I_Style == 19 || m.I_MetersEnabled == 1;
}

void ClearMonitor(tmodule& m) {
    m.B_AudioMonitorEnable[1] = 0;
    m.B_AudioMonitorByte = 0;
    std::fill(std::begin(m.B_AudioMonitorImage), std::begin(m.B_AudioMonitorImage) + kImagesPerOutput, 0);
}

// A TEQ output no longer monitored: the marker in the header of its meter window. Older firmware
// keeps the markers in the window of the sub-ID that answers for it: byte 8 for sub-ID 0, byte
// 141 + sub-ID for the others.
void MarkTEQMonitorOff(int link, int id, int sid) {
    const tmodule& m = G_Module[link][id];
    int window = sid, at = 8;
    if (ModuleBIOSDate(link, id) < kTEQMarkerPerSubIdDate) {
        window = m.B_TEQInNSid[sid];
        if (sid != 0) at = 141 + sid;
    }
    if (window < 0 || window >= kOutputs) return;
    if (AnalogMeterWindow* w = G_pTEQMeterWnd[link][id][window][0].get()) w->m_PresetHeader[at] = kMonitorOff;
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
                    MarkTEQMonitorOff(l, mid, sid);
                    G_ZOLNet[l].TEQ_AudioMonitor_8000(mid, kMonitorOff, sid);
                }
                return;
            }
            if (l == link && mid == id) return;
            if (m.I_Style == 18 && (m.B_SubType == 0 || m.B_SubType == 0x42)) return;
            ClearMonitor(m);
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
    int code = 1;
    if (known && !NoFrameRateChoice(type)) code = FrameRateCode(type);
    if (code > 1) {
        const DialogResult r = OpenDialogByName("D_SelectFrameRate", FrameRateBits(m), code);
        if (r.result == IDOK)
            m.B_FrameRateBits = static_cast<BYTE>((m.B_FrameRateBits & ~0x06) | ((r.choice & 3) << 1));
    }

    StopOtherMonitors(m_Link, m_ModuleID, m_Output);

    const BYTE state = code == 1 || FrameRateBits(m) == 1 ? 3 : 1;
    ClearMonitor(m);
    m.B_AudioMonitorEnable[1] = state;
    m.B_AudioMonitorByte = static_cast<BYTE>(m_Image);
    m.B_AudioMonitorImage[m_Image] = secondary;
    const BYTE channel = pair34 ? m.B_AudioMonitorImage[m_Image] : secondary;
    net.RUV_AudioMonitor_8000(m_ModuleID, m_Image, state, pair34, channel, nullptr, 0, nullptr);
}
